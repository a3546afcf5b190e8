#pragma once

#include <string>

namespace korvex {

// The outcome of a file operation: empty reason means success; otherwise the
// reason, in words, for a message naming the file.
struct FileError {
  std::string reason;
  explicit operator bool() const { return !reason.empty(); }
};

// The reason for an errno value, in words.
std::string errnoReason(int error);

}  // namespace korvex
