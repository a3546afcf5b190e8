#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace korvex {

// A list of offsets into a text (the ends of its rows, say) in 4 bytes each
// instead of 8, or 2 with kLowBits 16: each offset keeps its low bits, and
// the high bits are kept once for each run of offsets that share them. Any
// offsets may be pushed; offsets that grow, as ends of rows do, make one run
// per 2^kLowBits bytes of text. Where each block of kBlock offsets begins
// among the runs is kept too, so that a read looks at the few runs of one
// block, not at all of them. (The width of the low part is a parameter for
// the tests.)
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
    if (low_.size() % kBlock == 0) blockRuns_.push_back(runs_.size());
    low_.push_back(static_cast<Low>(offset & kMask));
  }

  // The same as push_back of each in turn: a list of millions of offsets
  // spends more on growing its vector for each than on the offsets.
  void append(std::span<const std::size_t> offsets) {
    std::size_t i = low_.size();
    low_.resize(i + offsets.size());
    for (const std::size_t offset : offsets) {
      const std::size_t high = offset >> kLowBits;
      if (high != high_) {
        runs_.push_back({i, high});
        high_ = high;
      }
      if (i % kBlock == 0) blockRuns_.push_back(runs_.size());
      low_[i++] = static_cast<Low>(offset & kMask);
    }
  }

  std::size_t operator[](std::size_t i) const { return (highOf(i) << kLowBits) | low_[i]; }

  std::size_t size() const { return low_.size(); }
  bool empty() const { return low_.empty(); }
  void reserve(std::size_t offsets) {
    low_.reserve(offsets);
    blockRuns_.reserve((offsets + kBlock - 1) / kBlock);
  }
  void clear() {
    low_.clear();
    runs_.clear();
    blockRuns_.clear();
    high_ = 0;
  }

 private:
  using Low = std::conditional_t<(kLowBits <= 8), std::uint8_t,
                                 std::conditional_t<(kLowBits <= 16), std::uint16_t, std::uint32_t>>;
  static constexpr std::size_t kMask = (std::size_t{1} << kLowBits) - 1;
  static constexpr std::size_t kBlock = 256;

  // The offsets from `first` on, up to the next run's, have these high bits.
  struct Run {
    std::size_t first;
    std::size_t high;
  };

  std::size_t highOf(std::size_t i) const {
    if (runs_.empty()) return 0;
    // The runs that began by the block's first offset, then those within
    // the block up to i.
    std::size_t began = blockRuns_[i / kBlock];
    while (began < runs_.size() && runs_[began].first <= i) ++began;
    return began == 0 ? 0 : runs_[began - 1].high;
  }

  std::vector<Low> low_;
  std::vector<Run> runs_;  // where the high bits change, in order; none while they are 0
  // By block of kBlock offsets: how many runs began by its first offset.
  std::vector<std::size_t> blockRuns_;
  std::size_t high_ = 0;  // of the last offset pushed
};

}  // namespace korvex
