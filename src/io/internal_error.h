#pragma once

#include <stdexcept>

namespace korvex {

// A promise between two parts of the program that did not hold (say, a piece
// of a side file that came out longer than it was measured). Never the fault
// of the input: it ends the command with a message, never with a wrong or
// overlapping output.
class InternalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Reports a broken promise: the checking builds (sanitizers, fuzzing;
// KORVEX_CHECKS) stop at once, so that the fault shows where it happens; a
// release build throws InternalError.
[[noreturn]] void internalError(const char* what);

}  // namespace korvex
