#include "data/column_room.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "data/page_memory.h"

namespace korvex {

std::shared_ptr<ColumnRoom> ColumnRoom::make(std::size_t bytes) { return std::make_shared<ColumnRoom>(bytes); }

ColumnRoom::ColumnRoom(std::size_t bytes) {
  // Served by page memory whatever its size: a block that small is the one
  // that gets huge pages all the same.
  const std::size_t size = bytes < page_memory::kSmallest ? page_memory::kSmallest : bytes;
  block_ = static_cast<char*>(page_memory::allocate(size));
  if (block_ != nullptr) size_ = size;
}

ColumnRoom::~ColumnRoom() { page_memory::release(block_, size_); }

void* ColumnRoom::take(std::size_t bytes) {
  constexpr std::size_t kAlign = 64;
  const std::size_t at = (used_ + kAlign - 1) / kAlign * kAlign;
  if (block_ == nullptr || at > size_ || size_ - at < bytes) return nullptr;
  used_ = at + bytes;
  return block_ + at;
}

void ColumnRoom::giveBack(void* from, std::size_t bytes) {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes) / page * page;
  // Only a hint: what the system keeps is still this room's, unused.
  if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace korvex
