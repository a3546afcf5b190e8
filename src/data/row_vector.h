#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <span>
#include <cstdint>
#include <string_view>
#include <utility>

#include "data/column_room.h"
#include "data/page_memory.h"

namespace korvex {

// The rows of a table, or a column of records on their way into one: views
// (or the numbers of names) in a block of memory that grows. A large block comes from page_memory, so
// it grows without being copied (a column that grows to hundreds of
// megabytes is never held twice) and costs few page faults; rows made by
// growUninitialized() are left unwritten, so they are first touched by the
// threads that fill them. A block from page_memory stays there when the
// column shrinks: it gives back its end in place, where moving the rows to
// a smaller block of the heap would copy them into new memory. A small
// column may also begin in room taken from a ColumnRoom (reserveIn()),
// which it holds until it grows past it (and moves to a block of its own)
// or is let go; either way the pages it wrote there go back to the system,
// though the room's other columns keep the block.
//
// Threads: as a std::vector; several threads may write disjoint rows.
template <class T>
class PageVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  PageVector() = default;
  PageVector(const PageVector&) = delete;
  PageVector& operator=(const PageVector&) = delete;
  PageVector(PageVector&& other) noexcept { swap(other); }
  PageVector& operator=(PageVector&& other) noexcept {
    PageVector gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~PageVector() { release(); }

  // count rows of zero bytes. A large block comes zero-filled from the
  // system: none of its pages is written (or backed) before it is used.
  static PageVector zeroed(std::size_t count) {
    PageVector rows;
    rows.growUninitialized(count);
    if (!rows.paged_ && count > 0) std::memset(static_cast<void*>(rows.rows_), 0, count * sizeof(T));
    return rows;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  T* data() { return rows_; }
  const T* data() const { return rows_; }
  iterator begin() { return rows_; }
  iterator end() { return rows_ + size_; }
  const_iterator begin() const { return rows_; }
  const_iterator end() const { return rows_ + size_; }
  T& operator[](std::size_t i) { return rows_[i]; }
  const T& operator[](std::size_t i) const { return rows_[i]; }
  operator std::span<T>() { return {rows_, size_}; }
  operator std::span<const T>() const { return {rows_, size_}; }

  void push_back(T row) {
    if (size_ == capacity_) reallocate(std::max<std::size_t>(16, capacity_ * 2));
    rows_[size_++] = row;
  }
  // Appends count rows that the caller writes before anyone reads them.
  void growUninitialized(std::size_t count) {
    if (size_ + count > capacity_) reallocate(std::max(size_ + count, capacity_ * 2));
    size_ += count;
  }
  void append(const T* first, std::size_t count) {
    const std::size_t at = size_;
    growUninitialized(count);
    if (count > 0) std::memcpy(rows_ + at, first, count * sizeof(T));
  }
  void truncate(std::size_t size) { size_ = std::min(size, size_); }
  void erase(std::size_t at) {
    std::memmove(rows_ + at, rows_ + at + 1, (size_ - at - 1) * sizeof(T));
    --size_;
  }
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) reallocate(capacity);
  }
  // As reserve(), the room taken from `room` when the column is still
  // without any (and the room has enough left).
  void reserveIn(const std::shared_ptr<ColumnRoom>& room, std::size_t capacity) {
    if (capacity_ == 0 && capacity > 0 && capacity <= SIZE_MAX / sizeof(T)) {
      if (void* taken = room->take(capacity * sizeof(T))) {
        rows_ = static_cast<T*>(taken);
        capacity_ = capacity;
        room_ = room;
        return;
      }
    }
    reserve(capacity);
  }
  void shrinkToFit() {
    if (size_ < capacity_) reallocate(size_);
  }
  // As shrinkToFit() where that moves no row (page memory gives back its
  // pages past the rows, a ColumnRoom its room); elsewhere keeps the room.
  void releaseUnused() {
    if ((paged_ || room_) && size_ > 0 && size_ < capacity_) reallocate(size_);
  }
  void clear() {
    release();
    rows_ = nullptr;
    size_ = capacity_ = 0;
    paged_ = false;
    room_.reset();
  }
  void swap(PageVector& other) noexcept {
    std::swap(rows_, other.rows_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(paged_, other.paged_);
    room_.swap(other.room_);
  }

 private:
  static bool large(std::size_t capacity) {
    return page_memory::serves(capacity * sizeof(T));
  }

  // The rows are trivially copyable, so they may move as bytes.
  void reallocate(std::size_t capacity) {
    if (capacity == 0) {
      clear();
      return;
    }
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = capacity * sizeof(T);
    const std::size_t oldBytes = capacity_ * sizeof(T);
    void* moved = nullptr;
    if (room_) {
      // Room in a ColumnRoom stays where it is until the column outgrows
      // it; room the column gives up goes back to the system.
      if (capacity <= capacity_) {
        room_->giveBack(rows_ + capacity, (capacity_ - capacity) * sizeof(T));
        capacity_ = capacity;
        return;
      }
      moved = large(capacity) ? page_memory::allocate(bytes) : std::malloc(bytes);
      if (moved == nullptr) throw std::bad_alloc();
      if (size_ > 0) std::memcpy(moved, static_cast<void*>(rows_), size_ * sizeof(T));
      // The room stays while other columns use theirs: the pages this one
      // wrote would stay backed until the last of them goes.
      room_->giveBack(rows_, oldBytes);
      rows_ = static_cast<T*>(moved);
      capacity_ = capacity;
      paged_ = large(capacity);
      room_.reset();
      return;
    }
    if (paged_) {
      moved = page_memory::reallocate(rows_, oldBytes, bytes);
    } else if (large(capacity)) {
      moved = page_memory::allocate(bytes);
      // An empty column may have no block yet: nothing to copy then.
      if (moved != nullptr && size_ > 0) std::memcpy(moved, static_cast<void*>(rows_), size_ * sizeof(T));
      if (moved != nullptr) std::free(rows_);
    } else {
      moved = std::realloc(static_cast<void*>(rows_), bytes);
    }
    if (moved == nullptr) throw std::bad_alloc();
    rows_ = static_cast<T*>(moved);
    capacity_ = capacity;
    paged_ = paged_ || large(capacity);
  }

  void release() {
    if (room_) {
      if (room_.use_count() > 1) room_->giveBack(rows_, capacity_ * sizeof(T));
      room_.reset();
    } else if (paged_) {
      page_memory::release(rows_, capacity_ * sizeof(T));
    } else {
      std::free(rows_);
    }
  }

  T* rows_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool paged_ = false;  // the block is page_memory's
  std::shared_ptr<ColumnRoom> room_;  // set: the rows are in room taken from it
};

// The rows of a table stored as views.
using RowVector = PageVector<std::string_view>;
// A column of numbers, as of the names of a NameIds.
using CodeVector = PageVector<std::uint32_t>;

}  // namespace korvex
