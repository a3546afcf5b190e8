#include "data/page_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// ThreadSanitizer does not follow mremap: a moved block would keep the
// shadow of whatever was mapped at its new place before, and accesses to it
// would pass for races with long-gone threads. Under it a block grows by a
// copy instead.
#if defined(__SANITIZE_THREAD__)
#define KORVEX_NO_MREMAP 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVEX_NO_MREMAP 1
#endif
#endif

namespace korvex::page_memory {

#if defined(__linux__)

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Huge pages for the whole block: one fault per 2 MiB instead of per 4 KiB.
void adviseHuge(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  madvise(block, bytes, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

// The bytes mapped for a block of `bytes`: whole pages, and a whole huge
// page for a block of less than one, which would otherwise be backed by
// pages of 4 KiB only, a fault each (such a block is a column on its way to
// growing past a huge page). The same for every call with the same bytes, so
// that release() and reallocate() unmap just what was mapped.
std::size_t mappedLength(std::size_t bytes) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (serves(bytes) && bytes < kHugePage) return kHugePage;
  return (bytes + page - 1) / page * page;
}

// `length` bytes (whole pages) of new memory; at a huge page's boundary when
// it holds one or more: the system backs only whole aligned huge pages, and
// the rest with pages of 4 KiB. The slack mapped for that is given back at
// once. nullptr when the system refuses.
char* mapAligned(std::size_t length) {
  const std::size_t slack = length >= kHugePage ? kHugePage : 0;
  void* mapped = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(mapped);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head = slack == 0 ? 0 : (kHugePage - at % kHugePage) % kHugePage;
  char* const block = start + head;
  if (head > 0) munmap(start, head);
  if (slack - head > 0) munmap(block + length, slack - head);
  return block;
}

}  // namespace

void* allocate(std::size_t bytes) {
  const std::size_t length = mappedLength(bytes);
  char* const block = mapAligned(length);
  if (block != nullptr) adviseHuge(block, length);
  return block;
}

void* reallocate(void* block, std::size_t oldBytes, std::size_t bytes) {
  const std::size_t oldLength = mappedLength(oldBytes);
  const std::size_t length = mappedLength(bytes);
  if (length == oldLength) return block;
  if (length < oldLength) {
    munmap(static_cast<char*>(block) + length, oldLength - length);
    return block;
  }
#if defined(KORVEX_NO_MREMAP)
  void* copy = allocate(bytes);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, block, oldLength);
  munmap(block, oldLength);
  return copy;
#else
  // In place when the pages after it are free, so it keeps its alignment;
  // else its pages move to new room that begins at a huge page, as a new
  // block would: a block that moved anywhere would be backed past its old
  // end by pages of 4 KiB only.
  if (mremap(block, oldLength, length, 0) != MAP_FAILED) {
    adviseHuge(block, length);
    return block;
  }
  char* const room = mapAligned(length);
  if (room == nullptr) return nullptr;
  void* moved = mremap(block, oldLength, length, MREMAP_MAYMOVE | MREMAP_FIXED, room);
  if (moved == MAP_FAILED) {
    munmap(room, length);
    return nullptr;
  }
  adviseHuge(moved, length);
  return moved;
#endif
}

void release(void* block, std::size_t bytes) {
  if (block != nullptr) munmap(block, mappedLength(bytes));
}

#else

void* allocate(std::size_t bytes) { return std::calloc(bytes, 1); }
void* reallocate(void* block, std::size_t, std::size_t bytes) { return std::realloc(block, bytes); }
void release(void* block, std::size_t) { std::free(block); }

#endif

}  // namespace korvex::page_memory
