#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvex {

// The outcome of a file operation: empty error means success; otherwise the
// reason, in words, for a message naming the file.
struct FileError {
  std::string reason;
  explicit operator bool() const { return !reason.empty(); }
};

// The reason for the current errno, in words.
std::string errnoReason(int error);

// Writes one of the program's text files, one entry per line, every line
// ended by CR LF. Output is buffered, so a large file costs few system calls.
// Once a write fails, later writes are skipped and the first reason is kept.
class LineFile {
 public:
  // Creates the file, or empties it.
  explicit LineFile(const std::filesystem::path& path);
  // Writes into the existing file from a byte offset on, so that several
  // writers can fill disjoint parts of one file side by side.
  LineFile(const std::filesystem::path& path, std::uint64_t offset);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  void writeLine(std::string_view line) {
    if (buffer_.size() + line.size() + 2 > kBufferSize) flush();
    buffer_.append(line).append("\r\n", 2);
  }
  // Flushes and closes; returns the first failure, if any.
  FileError close();
  const std::filesystem::path& path() const { return path_; }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  void open(const char* mode);
  void flush();
  void fail(int error);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  FileError error_;
};

// Creates path, or empties it; "" on success, otherwise the reason.
FileError createEmptyFile(const std::filesystem::path& path);

// A file written in full or not at all: the bytes go to a temporary file
// beside path, which replaces path only on commit(), so a failed or
// interrupted write never leaves a truncated file at path nor destroys what
// stood there. Without a successful commit the temporary file is removed.
class AtomicFile {
 public:
  explicit AtomicFile(const std::filesystem::path& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  FileError commit();

 private:
  void fail(int error);

  std::filesystem::path path_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  FileError error_;
};

}  // namespace korvex
