/*
 * Cuts a column greedily into runs of constant step, then computes single numbers by binary search
 * over the runs or writes them all out run by run.
 */
#include "data/number_runs.h"

#include <algorithm>

namespace korvex {

std::optional<NumberRuns> NumberRuns::pack(std::span<const std::uint32_t> numbers, std::size_t mostRuns) {
  NumberRuns packed;
  const std::size_t n = numbers.size();
  for (std::size_t i = 0; i < n;) {
    // Tested before a run is added, so exactly mostRuns runs still succeed.
    if (packed.runs_.size() == mostRuns) return std::nullopt;
    // A run takes the next number whatever it is, then as many more as
    // keep its step.
    const std::int64_t step = i + 1 < n ? std::int64_t{numbers[i + 1]} - numbers[i] : 0;
    // 5, 6, 7, 20, 21 gives {0, 1, 5} and {3, 1, 20}; a lone last number stays its own run, of
    // step 0.
    std::size_t last = std::min(i + 1, n - 1);
    while (last + 1 < n && std::int64_t{numbers[last + 1]} - numbers[last] == step) ++last;
    packed.runs_.push_back({i, step, numbers[i]});
    i = last + 1;
  }
  packed.size_ = n;
  return packed;
}

std::uint32_t NumberRuns::operator[](std::size_t i) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                      [](std::size_t at, const Run& run) { return at < run.begin; });
  // The first run begins at 0, so `after` is past it for any i below size(), which the caller must
  // ensure.
  const Run& run = *(after - 1);
  return static_cast<std::uint32_t>(std::int64_t{run.first} + run.step * static_cast<std::int64_t>(i - run.begin));
}

void NumberRuns::appendTo(CodeVector& to) const {
  const std::size_t at = to.size();
  to.growUninitialized(size_);
  std::uint32_t* out = to.data() + at;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].begin : size_;
    // Signed, since a falling run may step below 0 after its last number.
    std::int64_t value = runs_[r].first;
    for (std::size_t i = runs_[r].begin; i < end; ++i, value += runs_[r].step) *out++ = static_cast<std::uint32_t>(value);
  }
}

}  // namespace korvex
