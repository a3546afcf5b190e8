#pragma once

#include <vector>

#include "data/form1.h"
#include "data/recognized_lines.h"

namespace korvex {

// The second step of the recognition stage: takes out of List1 the rows a
// rule recognised and the empty ones, so that only the lines no rule matched
// remain, in their order. It holds what the rules made of each row.
//
// Threads: may run on another thread than the one that recorded the events,
// while nothing else reads or changes List1.
class List1Sweep {
 public:
  explicit List1Sweep(std::vector<RecognizedLines> runs) : runs_(std::move(runs)) {}
  List1Sweep(List1Sweep&&) = default;
  List1Sweep& operator=(List1Sweep&&) = default;

  void operator()(Table& list1);

 private:
  std::vector<RecognizedLines> runs_;
};

// The first step: every row of List1 against the rules in order, the first
// match recording its event in the tables after List1. List1 keeps every
// row until the sweep returned has run on it.
List1Sweep RecordEvents(Form1& form);

// The recognition stage: both steps.
inline void KillCheck(Form1& form) { RecordEvents(form)(form.List1); }

}  // namespace korvex
