#include "loading/side_output.h"

#include <algorithm>
#include <cstring>

#include "io/text_file.h"

namespace korvex {

void SideOutput::spill(PrivateFile file) {
  if (file.isOpen()) spill_ = std::move(file);
}

void SideOutput::writeTo(int fd, std::uint64_t offset) {
  fd_ = fd;
  at_ = offset;
  if (spilled_ > 0) {
    error_ = copyBetween(spill_.fd(), 0, fd_, at_, spilled_);
    at_ += spilled_;
  }
  spill_.discard();
  flush();
}

void SideOutput::makeRoom(std::size_t bytes) {
  if (fd_ < 0 && spill_.isOpen() && !spillFull_ && size_ > 0) {
    // Held bytes go to the private file while it takes them, then to memory.
    if (!writeAt(spill_.fd(), spilled_, {data_.get(), size_})) {
      spilled_ += size_;
      size_ = 0;
      if (capacity_ - size_ >= bytes) return;
    } else {
      spillFull_ = true;
    }
  }
  if (fd_ >= 0 && size_ > 0) {
    flush(WriteUpTo::Boundary);
    if (capacity_ - size_ >= bytes) return;
  }
  // Held bytes grow; written ones need a buffer of the usual size.
  const bool held = fd_ < 0 && (!spill_.isOpen() || spillFull_);
  const std::size_t capacity = std::max({bytes + size_, held ? capacity_ * 2 : kBuffer, kBuffer});
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

void SideOutput::flush(WriteUpTo upTo) {
  if (fd_ < 0) return;
  const std::size_t length = lengthToWrite(at_, size_, upTo);
  if (!error_ && length > 0) error_ = writeAt(fd_, at_, {data_.get(), length});
  at_ += length;
  size_ -= length;
  if (size_ > 0) std::memmove(data_.get(), data_.get() + length, size_);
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
