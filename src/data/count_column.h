#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "data/page_allocator.h"

namespace korvex {

using Count = std::int64_t;  // counts never wrap, however long the log

// One count per slot. The counts take 2 bytes each while every one of them
// fits in 2, 4 while they fit in 4, and 8 from the first that does not
// (the column widens for good): with hundreds of thousands of players, most
// of whom count a few kills, ten columns of counts take a quarter of the
// memory, and no count is ever cut short.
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

  std::size_t size() const { return slots_; }
  // New slots count 0.
  void resize(std::size_t slots);
  Count operator[](std::size_t slot) const {
    switch (width_) {
      case Width::Two:
        return two_[slot];
      case Width::Four:
        return four_[slot];
      case Width::Eight:
        break;
    }
    return eight_[slot];
  }
  Reference operator[](std::size_t slot) { return {*this, slot}; }
  void set(std::size_t slot, Count value) {
    if (widthOf(value) > width_) widenTo(widthOf(value));
    switch (width_) {
      case Width::Two:
        two_[slot] = static_cast<std::int16_t>(value);
        return;
      case Width::Four:
        four_[slot] = static_cast<std::int32_t>(value);
        return;
      case Width::Eight:
        eight_[slot] = value;
        return;
    }
  }
  // Sets every slot's count.
  void fill(Count value);
  // Widens the column now unless counts from -bound to bound (bound >= 0)
  // all fit: called before several threads set its slots at once, since a
  // count that widened the column then would move the slots under them.
  void makeRoomFor(Count bound) {
    const Width needed = std::max(widthOf(bound), widthOf(-bound));
    if (needed > width_) widenTo(needed);
  }
  // The bytes each count takes now: 2, 4 or 8.
  std::size_t bytesPerCount() const { return width_ == Width::Two ? 2 : width_ == Width::Four ? 4 : 8; }

 private:
  enum class Width : std::uint8_t { Two, Four, Eight };
  static Width widthOf(Count value) {
    if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
      return Width::Two;
    }
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
      return Width::Four;
    }
    return Width::Eight;
  }
  void widenTo(Width width);

  Width width_ = Width::Two;
  std::size_t slots_ = 0;
  PageBackedVector<std::int16_t> two_;   // while width_ is Two
  PageBackedVector<std::int32_t> four_;  // while width_ is Four
  PageBackedVector<Count> eight_;        // once width_ is Eight
};

}  // namespace korvex
