#include "loading/kept_text.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "data/page_memory.h"
#include "io/text_file.h"

namespace korvex {

KeptText::~KeptText() { release(); }

KeptText::KeptText(KeptText&& other) noexcept
    : blocks_(std::move(other.blocks_)), next_(other.next_), bytes_(other.bytes_), fd_(other.fd_),
      at_(other.at_), error_(std::move(other.error_)) {
  other.blocks_.clear();
  other.bytes_ = 0;
}

KeptText& KeptText::operator=(KeptText&& other) noexcept {
  if (this != &other) {
    release();
    blocks_ = std::move(other.blocks_);
    next_ = other.next_;
    bytes_ = other.bytes_;
    fd_ = other.fd_;
    at_ = other.at_;
    error_ = std::move(other.error_);
    other.blocks_.clear();
    other.bytes_ = 0;
  }
  return *this;
}

void KeptText::grow(std::size_t bytes) {
  // Pages are backed only where written, so a generous block costs nothing
  // it does not use.
  const std::size_t capacity = std::max({next_, bytes + kSpare, std::size_t{64} << 10});
  blocks_.reserve(blocks_.size() + 1);
  if (fd_ >= 0 && !blocks_.empty()) write(blocks_.back());
  // Blocks below a huge page come from the heap: page memory may be backed by
  // huge pages, which would back the unused end of each of many small logs'
  // blocks too. A larger block (a piece of a long log) wastes less than one
  // huge page, and spares the thread filling it a fault per 4 KiB.
  void* block = capacity < kLargeBlock ? std::make_unique_for_overwrite<char[]>(capacity).release()
                                       : page_memory::allocate(capacity);
  if (block == nullptr) throw std::bad_alloc();
  blocks_.push_back({static_cast<char*>(block), 0, capacity, 0, true});
  // A piece that outgrows its first block grows by parts of it.
  next_ = std::max<std::size_t>(next_ / 4, std::size_t{1} << 20);
}

void KeptText::writeInPlace(char* at, char* end) {
  blocks_.push_back({at, 0, static_cast<std::size_t>(end - at), 0, false});
}

void KeptText::writeTo(int fd, std::uint64_t offset) {
  fd_ = fd;
  at_ = offset;
}

void KeptText::write(Block& block, WriteUpTo upTo) {
  const std::size_t length = lengthToWrite(at_, block.used - block.written, upTo);
  if (!error_ && length > 0) error_ = writeAt(fd_, at_, {block.data + block.written, length});
  at_ += length;
  block.written += length;
}

FileError KeptText::finish(int fd, std::uint64_t offset) {
  if (fd_ < 0) writeTo(fd, offset);
  for (Block& block : blocks_) write(block);
  return error_;
}

void KeptText::handTo(TextArena& arena) {
  while (!blocks_.empty()) {
    const Block block = blocks_.back();
    if (!block.owned) {
      // The log's bytes: their owner keeps them.
    } else if (block.capacity < kLargeBlock) {
      arena.adopt(std::unique_ptr<char[]>(block.data));
    } else {
      arena.adoptPages(block.data, block.capacity);
    }
    blocks_.pop_back();
  }
  bytes_ = 0;
}

void KeptText::release() {
  for (const Block& block : blocks_) {
    if (!block.owned) continue;
    if (block.capacity < kLargeBlock) {
      delete[] block.data;
    } else {
      page_memory::release(block.data, block.capacity);
    }
  }
  blocks_.clear();
}

}  // namespace korvex
