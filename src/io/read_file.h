#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "io/input_files.h"

namespace korvex {

// A file's bytes, as read: in a block of the heap, or of page memory
// (data/page_memory.h) when they were read to the end of a stream of unknown
// length, whose block grows without being copied.
struct BytesRelease {
  std::size_t pages = 0;  // the page-memory block's size; 0: the heap's
  BytesRelease() = default;
  BytesRelease(std::default_delete<char[]>) {}  // NOLINT: a heap block's, as made
  void operator()(char* block) const;
};

struct Bytes {
  std::unique_ptr<char[], BytesRelease> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Reading a whole file as bytes, with the reason when it cannot be read.
struct ReadResult {
  enum class Status { Ok, Missing, Unreadable };
  Status status = Status::Ok;
  Bytes bytes;            // the complete content, byte for byte
  std::string reason;     // why it could not be read, in words
  FileIdentity identity;  // the file that was read (when it could be opened)
};

// Reads the file whole. A regular file is read up to the size it had when
// it was opened, so a log that a game keeps writing to is read as it stood;
// a large one is read in pieces side by side, which spreads the cost of
// bringing its pages into memory over the cores. Pipes, devices and files
// that tell no size (those under /proc) are read to their end. Running out
// of memory is a reason like any other ("Cannot allocate memory").
ReadResult readWholeFile(const std::filesystem::path& path);

// The same for a file that is already open (standard input, say), from where
// it stands; the descriptor stays open.
ReadResult readOpenFile(int fd);

// Reads up to length bytes at offset into `into`, going on after signals and
// short reads; returns how many arrived before the end of the file, and sets
// error (an errno value) on a failure.
std::size_t readBytesAt(int fd, char* into, std::uint64_t offset, std::size_t length, int& error);

// Reads a regular file from byte start on, size bytes of it as it stood when
// opened (fewer when it shrank meanwhile: then what it holds now, from the
// start). Returns 0 or an errno value.
int readKnownSize(int fd, std::uint64_t start, std::uint64_t size, Bytes& bytes);

}  // namespace korvex
