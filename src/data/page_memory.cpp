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

// Huge pages for the whole block: one fault per 2 MiB instead of per 4 KiB.
void adviseHuge(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  madvise(block, bytes, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace

constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* allocate(std::size_t bytes) {
  // A block of a huge page or more begins at a huge page's boundary: the
  // system backs only whole aligned huge pages, and the rest with pages of
  // 4 KiB, a fault each. The slack mapped for that is given back at once.
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t length = (bytes + page - 1) / page * page;
  const std::size_t slack = bytes >= kHugePage ? kHugePage : 0;
  void* mapped = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(mapped);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head = slack == 0 ? 0 : (kHugePage - at % kHugePage) % kHugePage;
  char* const block = start + head;
  if (head > 0) munmap(start, head);
  if (slack - head > 0) munmap(block + length, slack - head);
  adviseHuge(block, bytes);
  return block;
}

void* reallocate(void* block, std::size_t oldBytes, std::size_t bytes) {
#if defined(KORVEX_NO_MREMAP)
  void* copy = allocate(bytes);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, block, std::min(oldBytes, bytes));
  munmap(block, oldBytes);
  return copy;
#endif
  void* moved = mremap(block, oldBytes, bytes, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return nullptr;
  adviseHuge(moved, bytes);
  return moved;
}

void release(void* block, std::size_t bytes) {
  if (block != nullptr) munmap(block, bytes);
}

#else

void* allocate(std::size_t bytes) { return std::calloc(bytes, 1); }
void* reallocate(void* block, std::size_t, std::size_t bytes) { return std::realloc(block, bytes); }
void release(void* block, std::size_t) { std::free(block); }

#endif

}  // namespace korvex::page_memory
