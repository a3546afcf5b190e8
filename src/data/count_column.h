#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "data/page_allocator.h"

namespace korvex {

using Count = std::int64_t;  // counts never wrap, however long the log

// One count per slot. The counts take 4 bytes each while every one of them
// fits in 4, and 8 from the first that does not (the column widens once,
// for good): with hundreds of thousands of players, ten columns of counts
// take half the memory, and no count is ever cut short.
//
// Threads: as a std::vector, and distinct slots may be set from several
// threads at once only with counts that fit (see makeRoomFor): a count that
// does not widens the whole column.
class CountColumn {
 public:
  // A count that may be written in place: slots.intFrags[s] = 3.
  class Reference {
   public:
    Reference(CountColumn& column, std::size_t slot) : column_(column), slot_(slot) {}
    operator Count() const { return std::as_const(column_)[slot_]; }  // NOLINT: reads as the count
    Reference& operator=(Count value) {
      column_.set(slot_, value);
      return *this;
    }
    Reference& operator=(const Reference& other) { return *this = static_cast<Count>(other); }
    Reference& operator+=(Count value) { return *this = static_cast<Count>(*this) + value; }
    Reference& operator-=(Count value) { return *this = static_cast<Count>(*this) - value; }
    Reference& operator++() { return *this += 1; }
    Reference& operator--() { return *this -= 1; }

   private:
    CountColumn& column_;
    std::size_t slot_;
  };

  std::size_t size() const { return wide_ ? wideCounts_.size() : narrowCounts_.size(); }
  // New slots count 0.
  void resize(std::size_t slots) {
    if (wide_) {
      wideCounts_.resize(slots, 0);
    } else {
      narrowCounts_.resize(slots, 0);
    }
  }
  Count operator[](std::size_t slot) const { return wide_ ? wideCounts_[slot] : narrowCounts_[slot]; }
  Reference operator[](std::size_t slot) { return {*this, slot}; }
  void set(std::size_t slot, Count value) {
    if (!wide_ && fitsNarrow(value)) {
      narrowCounts_[slot] = static_cast<std::int32_t>(value);
      return;
    }
    widen();
    wideCounts_[slot] = value;
  }
  // Sets every slot's count.
  void fill(Count value);
  // Widens the column now unless counts from -bound to bound (bound >= 0)
  // all fit: for
  // before several threads set its slots at once.
  void makeRoomFor(Count bound) {
    if (!fitsNarrow(bound) || !fitsNarrow(-bound)) widen();
  }
  bool wide() const { return wide_; }

 private:
  static bool fitsNarrow(Count value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
  }
  void widen();

  bool wide_ = false;
  PageBackedVector<std::int32_t> narrowCounts_;  // while !wide_
  PageBackedVector<Count> wideCounts_;           // once wide_
};

}  // namespace korvex
