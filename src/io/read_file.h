#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace korvex {

// A file's bytes, as read.
struct Bytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Reading a whole file as bytes, with the reason when it cannot be read.
struct ReadResult {
  enum class Status { Ok, Missing, Unreadable };
  Status status = Status::Ok;
  Bytes bytes;         // the complete content, byte for byte
  std::string reason;  // why it could not be read, in words
};

// Reads the file whole. A large file is read in pieces side by side, which
// spreads the cost of bringing its pages into memory over the cores.
ReadResult readWholeFile(const std::filesystem::path& path);

}  // namespace korvex
