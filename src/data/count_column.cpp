#include "data/count_column.h"

#include <algorithm>

namespace korvex {

void CountColumn::fill(Count value) {
  if (!wide_ && fitsNarrow(value)) {
    std::fill(narrowCounts_.begin(), narrowCounts_.end(), static_cast<std::int32_t>(value));
    return;
  }
  widen();
  std::fill(wideCounts_.begin(), wideCounts_.end(), value);
}

void CountColumn::widen() {
  if (wide_) return;
  wideCounts_.assign(narrowCounts_.begin(), narrowCounts_.end());
  narrowCounts_ = PageBackedVector<std::int32_t>();
  wide_ = true;
}

}  // namespace korvex
