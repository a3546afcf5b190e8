#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "data/page_memory.h"

namespace korvex {

// The rows of a table, or a column of records on their way into one: views
// in a block of memory that grows. A large block comes from page_memory, so
// it grows without being copied (a column that grows to hundreds of
// megabytes is never held twice) and costs few page faults; rows made by
// growUninitialized() are left unwritten, so they are first touched by the
// threads that fill them.
//
// Threads: as a std::vector; several threads may write disjoint rows.
class RowVector {
 public:
  using value_type = std::string_view;
  using iterator = std::string_view*;
  using const_iterator = const std::string_view*;

  RowVector() = default;
  RowVector(const RowVector&) = delete;
  RowVector& operator=(const RowVector&) = delete;
  RowVector(RowVector&& other) noexcept { swap(other); }
  RowVector& operator=(RowVector&& other) noexcept {
    RowVector gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~RowVector() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  std::string_view* data() { return rows_; }
  const std::string_view* data() const { return rows_; }
  iterator begin() { return rows_; }
  iterator end() { return rows_ + size_; }
  const_iterator begin() const { return rows_; }
  const_iterator end() const { return rows_ + size_; }
  std::string_view& operator[](std::size_t i) { return rows_[i]; }
  const std::string_view& operator[](std::size_t i) const { return rows_[i]; }
  operator std::span<std::string_view>() { return {rows_, size_}; }
  operator std::span<const std::string_view>() const { return {rows_, size_}; }

  void push_back(std::string_view row) {
    if (size_ == capacity_) reallocate(std::max<std::size_t>(16, capacity_ * 2));
    rows_[size_++] = row;
  }
  // Appends count rows that the caller writes before anyone reads them.
  void growUninitialized(std::size_t count) {
    if (size_ + count > capacity_) reallocate(std::max(size_ + count, capacity_ * 2));
    size_ += count;
  }
  void append(const std::string_view* first, std::size_t count) {
    const std::size_t at = size_;
    growUninitialized(count);
    if (count > 0) std::memcpy(rows_ + at, first, count * sizeof(std::string_view));
  }
  void truncate(std::size_t size) { size_ = std::min(size, size_); }
  void erase(std::size_t at) {
    std::memmove(rows_ + at, rows_ + at + 1, (size_ - at - 1) * sizeof(std::string_view));
    --size_;
  }
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) reallocate(capacity);
  }
  void shrinkToFit() {
    if (size_ < capacity_) reallocate(size_);
  }
  void clear() {
    release();
    rows_ = nullptr;
    size_ = capacity_ = 0;
  }
  void swap(RowVector& other) noexcept {
    std::swap(rows_, other.rows_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  static bool large(std::size_t capacity) {
    return capacity * sizeof(std::string_view) >= page_memory::kSmallest;
  }

  // A view is trivially copyable, so the rows may move as bytes.
  void reallocate(std::size_t capacity) {
    if (capacity == 0) {
      clear();
      return;
    }
    if (capacity > SIZE_MAX / sizeof(std::string_view)) throw std::bad_alloc();
    const std::size_t bytes = capacity * sizeof(std::string_view);
    const std::size_t oldBytes = capacity_ * sizeof(std::string_view);
    void* moved = nullptr;
    if (large(capacity) && large(capacity_)) {
      moved = page_memory::reallocate(rows_, oldBytes, bytes);
    } else if (large(capacity) || large(capacity_)) {
      moved = large(capacity) ? page_memory::allocate(bytes) : std::malloc(bytes);
      // An empty column may have no block yet: nothing to copy then.
      if (moved != nullptr && size_ > 0) {
        std::memcpy(moved, static_cast<void*>(rows_), std::min(size_, capacity) * sizeof(std::string_view));
      }
      if (moved != nullptr) release();
    } else {
      moved = std::realloc(static_cast<void*>(rows_), bytes);
    }
    if (moved == nullptr) throw std::bad_alloc();
    rows_ = static_cast<std::string_view*>(moved);
    capacity_ = capacity;
  }

  void release() {
    if (large(capacity_)) {
      page_memory::release(rows_, capacity_ * sizeof(std::string_view));
    } else {
      std::free(rows_);
    }
  }

  std::string_view* rows_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace korvex
