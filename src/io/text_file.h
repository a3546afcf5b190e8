#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "io/file_error.h"
#include "io/private_file.h"
#include "io/write_boundary.h"

namespace korvex {

// Writes one part of one of the program's text files, one entry per line,
// every line ended by CR LF, into a PrivateFile. Output is buffered, so a
// large file costs few system calls. Once a write fails, later writes are
// skipped and the first reason is kept.
//
// Several writers fill disjoint parts of one file side by side, each from
// its own thread. A writer is given its part exactly (measured beforehand):
// a line that would run past its end, or a writer closed short of it, is an
// internal error (io/internal_error.h), so that a measure and a write that
// disagree never turn into overlapping writes or a hole.
class LineFile {
 public:
  LineFile(const PrivateFile& file, std::uint64_t offset, std::uint64_t length);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  void writeLine(std::string_view line) {
    if (line.size() + 2 > end_ - at_ - buffer_.size()) overrun();
    if (buffer_.size() + line.size() + 2 > kBufferSize) flush(WriteUpTo::Boundary);
    buffer_.append(line).append("\r\n", 2);
  }
  // Flushes; returns the first failure, if any.
  FileError close();

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  [[noreturn]] void overrun();
  // Writes the buffer: all of it, or up to the last boundary it reaches.
  void flush(WriteUpTo upTo = WriteUpTo::End);

  int fd_;
  std::uint64_t at_;   // where the buffer goes
  std::uint64_t end_;  // the end of this writer's part
  std::string buffer_;
  FileError error_;
  bool closed_ = false;
};

// Writes bytes at offset through fd, all of them; "" or the reason.
FileError writeAt(int fd, std::uint64_t offset, std::string_view bytes);

// Copies length bytes of the file `from` at fromOffset to the file `to` at
// toOffset, inside the system where it can (copy_file_range), else through a
// buffer; "" or the reason.
FileError copyBetween(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                      std::uint64_t length);

// Follows symlinks at path (not in its folders) to the file they lead to,
// which need not exist; path itself when it is no symlink.
std::filesystem::path followSymlinks(const std::filesystem::path& path);

// A file written in full or not at all (the report, exports): the bytes go to
// a PrivateFile in the folder of the file that path leads to, which replaces
// that file only on commit(), so a failed or interrupted write never leaves a
// truncated file nor destroys what stood there. A symlink at path is
// followed: its target is replaced, the link stays. A file being replaced
// keeps its permission bits. Without a successful commit nothing is left.
// Callers check beforehand that the file is none of the run's inputs
// (io/input_files.h).
class AtomicFile {
 public:
  explicit AtomicFile(const std::filesystem::path& path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // The same as write() of each part in turn, in one system call for many
  // parts: the file system makes fewer and larger pages of one long write
  // than of many short ones.
  void writeParts(std::span<const std::string_view> parts);
  FileError commit();
  // The file that commit() replaces: path with its symlinks followed.
  const std::filesystem::path& target() const { return target_; }

 private:
  void flush();

  std::filesystem::path target_;
  PrivateFile file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  FileError error_;
};

}  // namespace korvex
