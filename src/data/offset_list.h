#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace korvex {

// A list of offsets into a text (the ends of its rows, say) in 4 bytes each
// instead of 8: each offset keeps its low bits, and the high bits are kept
// once for each run of offsets that share them. Any offsets may be pushed;
// offsets that grow, as ends of rows do, make one run per 4 GiB of text.
// (The width of the low part is a parameter for the tests.)
//
// Threads: as a std::vector.
template <unsigned kLowBits = 32>
class OffsetList {
  static_assert(kLowBits > 0 && kLowBits <= 32);

 public:
  void push_back(std::size_t offset) {
    const std::size_t high = offset >> kLowBits;
    if (high != high_) {
      runs_.push_back({low_.size(), high});
      high_ = high;
    }
    low_.push_back(static_cast<Low>(offset & kMask));
  }

  std::size_t operator[](std::size_t i) const { return (highOf(i) << kLowBits) | low_[i]; }

  std::size_t size() const { return low_.size(); }
  bool empty() const { return low_.empty(); }
  void reserve(std::size_t offsets) { low_.reserve(offsets); }
  void clear() {
    low_.clear();
    runs_.clear();
    high_ = 0;
  }

 private:
  using Low = std::conditional_t<(kLowBits <= 8), std::uint8_t,
                                 std::conditional_t<(kLowBits <= 16), std::uint16_t, std::uint32_t>>;
  static constexpr std::size_t kMask = (std::size_t{1} << kLowBits) - 1;

  // The offsets from `first` on, up to the next run's, have these high bits.
  struct Run {
    std::size_t first;
    std::size_t high;
  };

  std::size_t highOf(std::size_t i) const {
    if (runs_.empty() || i < runs_.front().first) return 0;
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                        [](std::size_t at, const Run& run) { return at < run.first; });
    return (after - 1)->high;
  }

  std::vector<Low> low_;
  std::vector<Run> runs_;  // where the high bits change, in order; none while they are 0
  std::size_t high_ = 0;   // of the last offset pushed
};

}  // namespace korvex
