#pragma once

#include <filesystem>
#include <string>

namespace korvex {

// Reading a whole file as bytes, with the reason when it cannot be read.
struct ReadResult {
  enum class Status { Ok, Missing, Unreadable };
  Status status = Status::Ok;
  std::string text;    // the complete content, byte for byte
  std::string reason;  // why it could not be read, in words
};

ReadResult readWholeFile(const std::filesystem::path& path);

}  // namespace korvex
