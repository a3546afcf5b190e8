#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/page_allocator.h"

namespace korvex {

// A record number for each name (its first kill, say), or kNoRecord: in 4
// bytes each while the records number fewer than 2^32 - 1, as in any log
// of fewer than billions of lines, and in 8 beyond that. With millions of
// names, half the memory, and no limit on the records.
//
// Threads: as a std::vector.
class FirstRecords {
 public:
  static constexpr std::uint64_t kNoRecord = UINT64_MAX;

  FirstRecords() = default;
  // Every name without a record; the width follows from the records.
  FirstRecords(std::size_t names, std::size_t records);

  std::size_t size() const { return wide_ ? wideRecords_.size() : narrowRecords_.size(); }
  std::uint64_t operator[](std::size_t name) const {
    if (wide_) return wideRecords_[name];
    const std::uint32_t k = narrowRecords_[name];
    return k == kNarrowNone ? kNoRecord : k;
  }
  void set(std::size_t name, std::uint64_t record) {
    if (wide_) {
      wideRecords_[name] = record;
    } else {
      narrowRecords_[name] = static_cast<std::uint32_t>(record);
    }
  }
  // Where the name's record is kept, for a read ahead.
  const void* address(std::size_t name) const {
    return wide_ ? static_cast<const void*>(&wideRecords_[name]) : &narrowRecords_[name];
  }
  bool wide() const { return wide_; }
  // Every name's record, for comparisons.
  std::vector<std::uint64_t> values() const;

 private:
  static constexpr std::uint32_t kNarrowNone = UINT32_MAX;

  bool wide_ = false;
  PageBackedVector<std::uint32_t> narrowRecords_;  // while !wide_
  PageBackedVector<std::uint64_t> wideRecords_;    // once wide_
};

}  // namespace korvex
