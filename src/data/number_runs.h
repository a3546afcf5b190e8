#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/row_vector.h"

namespace korvex {

// A column of numbers kept as runs of one step each (n, n + s, n + 2s, ...):
// the roster of a log with millions of distinct players is its killers in
// the order they came, then the other names, each numbered where it was
// first seen, so that a few runs may hold millions of numbers. Read in
// O(log runs); built once, then only read.
//
// Threads: const members may be used from several threads at once.
class NumberRuns {
 public:
  NumberRuns() = default;

  // The runs of the numbers, or nothing when there would be more than
  // mostRuns of them (the numbers are then better kept as they are).
  static std::optional<NumberRuns> pack(std::span<const std::uint32_t> numbers, std::size_t mostRuns);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t runs() const { return runs_.size(); }
  std::uint32_t operator[](std::size_t i) const;
  // Every number, in order, appended to `to`.
  void appendTo(CodeVector& to) const;

 private:
  struct Run {
    std::size_t begin;  // the place of its first number
    std::int64_t step;
    std::uint32_t first;
  };
  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

}  // namespace korvex
