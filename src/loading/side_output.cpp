#include "loading/side_output.h"

#include <algorithm>

#include "io/text_file.h"

namespace korvex {

void SideOutput::writeTo(int fd, std::uint64_t offset) {
  fd_ = fd;
  at_ = offset;
  flush();
}

void SideOutput::makeRoom(std::size_t bytes) {
  if (fd_ >= 0 && size_ > 0) {
    flush();
    if (capacity_ - size_ >= bytes) return;
  }
  // Held bytes grow; written ones need a buffer of the usual size.
  const std::size_t capacity = std::max({bytes + size_, fd_ >= 0 ? kBuffer : capacity_ * 2, kBuffer});
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

void SideOutput::flush() {
  if (fd_ < 0) return;
  if (!error_ && size_ > 0) error_ = writeAt(fd_, at_, {data_.get(), size_});
  at_ += size_;
  size_ = 0;
}

FileError SideOutput::finish() {
  flush();
  // A held part no longer needs its memory.
  if (capacity_ > kBuffer) {
    data_.reset();
    capacity_ = 0;
  }
  return error_;
}

}  // namespace korvex
