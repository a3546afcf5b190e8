#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "data/row_vector.h"

namespace korvex {

// Rows of text that mostly follow one another in memory, each beginning two
// bytes after the end of the one before (the CR LF after a kept line): held
// as the 4-byte offsets of their ends from the start of their run, a
// quarter of the memory of views. A row that does not follow the one before
// (the first of a new block of text, say) begins a new run; so any views
// may be appended, they only take more room. The text is not read.
//
// Threads: as a std::vector.
class LineRows {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }

  std::string_view operator[](std::size_t r) const {
    const Run& run = runOf(r);
    if (r == run.firstRow) return {run.base, run.firstLength};
    const std::size_t start = (r - 1 == run.firstRow ? run.firstLength : ends_[r - 1]) + 2;
    return {run.base + start, ends_[r] - start};
  }

  void push_back(std::string_view row) {
    const auto at = reinterpret_cast<std::uintptr_t>(row.data());
    if (!runs_.empty() && at == lastEnd_ + 2) {
      const std::uintptr_t end = at + row.size() - reinterpret_cast<std::uintptr_t>(runs_.back().base);
      if (end <= UINT32_MAX) {
        ends_.push_back(static_cast<std::uint32_t>(end));
        lastEnd_ = at + row.size();
        return;
      }
    }
    runs_.push_back({ends_.size(), row.data(), row.size()});
    ends_.push_back(0);  // the run's first row is read from the run
    lastEnd_ = at + row.size();
  }

  // Appends every row of more, which is left empty.
  void append(LineRows&& more) {
    if (empty()) {
      swap(more);
    } else {
      const std::size_t shift = size();
      for (Run run : more.runs_) {
        run.firstRow += shift;
        runs_.push_back(run);
      }
      ends_.append(more.ends_.data(), more.ends_.size());
      // A row appended next follows more's last row, not this one's.
      lastEnd_ = more.lastEnd_;
    }
    more.clear();
  }

  void reserve(std::size_t rows) { ends_.reserve(rows); }
  void reserveIn(const std::shared_ptr<ColumnRoom>& room, std::size_t rows) { ends_.reserveIn(room, rows); }
  void shrinkToFit() {
    ends_.shrinkToFit();
    runs_.shrink_to_fit();
  }
  void clear() {
    ends_.clear();
    runs_ = {};
    lastEnd_ = 0;
  }
  void swap(LineRows& other) noexcept {
    ends_.swap(other.ends_);
    runs_.swap(other.runs_);
    std::swap(lastEnd_, other.lastEnd_);
  }

 private:
  // Rows firstRow on, up to the next run's first row, which follow one
  // another from base on.
  struct Run {
    std::size_t firstRow;
    const char* base;
    std::size_t firstLength;  // the first row's; the others' ends are in ends_
  };

  const Run& runOf(std::size_t r) const {
    // Runs are few (one per block of text), so this is a short search.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), r,
                                        [](std::size_t row, const Run& run) { return row < run.firstRow; });
    return *(after - 1);
  }

  CodeVector ends_;        // by row: its end's offset from its run's base
  std::vector<Run> runs_;  // by first row
  std::uintptr_t lastEnd_ = 0;
};

}  // namespace korvex
