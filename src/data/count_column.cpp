/*
 * Resizing and filling touch just the array that width_ selects; widening moves the counts to a
 * larger type, and nothing here narrows them again.
 */
#include "data/count_column.h"

#include <algorithm>

namespace korvex {

void CountColumn::resize(std::size_t slots) {
  switch (width_) {
    case Width::Two:
      two_.resize(slots, 0);
      break;
    case Width::Four:
      four_.resize(slots, 0);
      break;
    case Width::Eight:
      eight_.resize(slots, 0);
      break;
  }
  slots_ = slots;
}

// Widening comes first so the casts below lose nothing: 40000 is above 32767, so a Two column
// becomes Four.
void CountColumn::fill(Count value) {
  if (widthOf(value) > width_) widenTo(widthOf(value));
  switch (width_) {
    case Width::Two:
      std::fill(two_.begin(), two_.end(), static_cast<std::int16_t>(value));
      return;
    case Width::Four:
      std::fill(four_.begin(), four_.end(), static_cast<std::int32_t>(value));
      return;
    case Width::Eight:
      std::fill(eight_.begin(), eight_.end(), value);
      return;
  }
}

// Needs width greater than width_: a target of Four takes its counts from two_, while for Eight
// the old width_ picks the source.
void CountColumn::widenTo(Width width) {
  // Each count moves once to the wider array; the narrower one is freed.
  if (width == Width::Four) {
    four_.assign(two_.begin(), two_.end());
  } else if (width_ == Width::Two) {
    eight_.assign(two_.begin(), two_.end());
  } else {
    eight_.assign(four_.begin(), four_.end());
  }
  two_ = PageBackedVector<std::int16_t>();
  if (width == Width::Eight) four_ = PageBackedVector<std::int32_t>();
  width_ = width;
}

}  // namespace korvex
