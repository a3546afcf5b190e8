#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "io/read_file.h"

struct stat;

namespace korvex {

// The log name that stands for standard input.
inline const std::filesystem::path kStandardInput = "-";

// Reads a log whole: the file at path, or standard input when path is "-".
// A log whose bytes begin with the gzip signature is decompressed; damaged
// or truncated compressed data makes it unreadable, with the reason.
ReadResult readLogSource(const std::filesystem::path& path);

// Reads what standard input holds, to its end.
ReadResult readStandardInput();

// A log opened to be read. A regular file that tells its size and does not
// begin with the gzip signature stays open, to be read block by block (by
// several readers at once, with readBytesAt) up to the size it had when it
// was opened: the bytes [start, start + size) of fd(). Any other log is read
// whole at once, as readLogSource reads it, into read.bytes. Either way,
// read.status and read.reason say whether the log could be opened and why
// not, and read.identity which file it is.
//
// Threads: readers may read through fd() at the same time.
class OpenedLog {
 public:
  // Which logs are opened: any, or only regular files (whose reading takes
  // nothing from anyone; standard input, a pipe or a device is then left
  // unread and the log is Unreadable).
  enum class Kinds { Any, RegularFilesOnly };
  explicit OpenedLog(const std::filesystem::path& path, Kinds kinds = Kinds::Any);
  ~OpenedLog();
  OpenedLog(const OpenedLog&) = delete;
  OpenedLog& operator=(const OpenedLog&) = delete;

  ReadResult read;

  bool inBlocks() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::uint64_t start() const { return start_; }
  std::uint64_t size() const { return size_; }

  // Whether path still leads to the file that was opened, with the size and
  // times it had then: a load of path now would read what this one did. False
  // for standard input and for a log that could not be opened.
  bool stillAt(const std::filesystem::path& path) const;

  // Reads a log opened in blocks whole after all, as it stands now (one that
  // shrank while it was read in blocks): into read.bytes, or read.status
  // Unreadable with the reason. It is no longer read in blocks.
  void readWhole();

 private:
  int fd_ = -1;
  std::uint64_t start_ = 0;
  std::uint64_t size_ = 0;
  // The opened file as it stood then; none for standard input.
  struct Stamp {
    std::uint64_t device, inode, size;
    std::int64_t modified, changed;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  std::optional<Stamp> stamp_;
  static Stamp stampOf(const struct stat& status);
};

}  // namespace korvex
