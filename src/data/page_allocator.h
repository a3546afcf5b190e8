#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "data/page_memory.h"

namespace korvex {

// An allocator for standard containers that takes a block of a megabyte or
// more from page_memory (huge pages: a fault per 2 MiB instead of per
// 4 KiB) and smaller ones from malloc. For the arrays kept per name, which
// with millions of names run to tens of megabytes each.
//
// Threads: as std::allocator.
template <class T>
struct PageAllocator {
  using value_type = T;

  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) {}  // NOLINT: converts as std::allocator does

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    void* block = large(bytes) ? page_memory::allocate(bytes) : std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (large(bytes)) {
      page_memory::release(block, bytes);
    } else {
      std::free(block);
    }
  }

  template <class U>
  bool operator==(const PageAllocator<U>&) const {
    return true;
  }

 private:
  static bool large(std::size_t bytes) { return page_memory::serves(bytes); }
};

// A vector for arrays kept per name.
template <class T>
using PageBackedVector = std::vector<T, PageAllocator<T>>;

}  // namespace korvex
