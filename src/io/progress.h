#pragma once

#include <cstdint>

namespace korvex {

// The progress bar a run moves: minimum 0, a maximum that stays set until the
// next change, and a position on that scale.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void setVisible(bool visible) = 0;
  virtual void setMaximum(std::int64_t maximum) = 0;
  virtual std::int64_t maximum() const = 0;
  virtual void setValue(std::int64_t value) = 0;
};

}  // namespace korvex
