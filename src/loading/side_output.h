#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "io/file_error.h"
#include "io/private_file.h"
#include "io/write_boundary.h"

namespace korvex {

// The bytes one piece of a log puts into one side file ("ignored.txt",
// "chat.txt"), in line order. The first piece knows where its part of the
// file begins and writes through a buffer as it goes; a later piece holds
// its bytes until the pieces before it are done and its place is known, in a
// private file of its own (spill()) when it has one, so that they take no
// memory, and else in memory. Once a write fails, later ones are skipped and
// the first reason is kept.
//
// Threads: one object per thread; the pieces' objects write disjoint parts
// of one file.
class SideOutput {
 public:
  SideOutput() = default;
  SideOutput(SideOutput&&) noexcept = default;
  SideOutput& operator=(SideOutput&&) noexcept = default;

  // Bytes held from now on go to this file (in the folder of the side file)
  // until writeTo(); none when it could not be created.
  void spill(PrivateFile file);

  // From now on the bytes go to fd from offset on (those held so far first).
  void writeTo(int fd, std::uint64_t offset);

  // Where up to `bytes` more bytes go; commit(count) then says how many were
  // written there. There are 16 bytes to spare after them.
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes + kSpare) makeRoom(bytes + kSpare);
    return data_.get() + size_;
  }
  void commit(std::size_t count) {
    size_ += count;
    total_ += count;
  }
  // Appends the bytes and then CR LF.
  void appendLine(const char* text, std::size_t length) {
    char* to = room(length + 2);
    std::memcpy(to, text, length);
    to[length] = '\r';
    to[length + 1] = '\n';
    commit(length + 2);
  }
  void append(const char* text, std::size_t length) {
    std::memcpy(room(length), text, length);
    commit(length);
  }

  // Writes out what is buffered; the first failure, if any.
  FileError finish();

  // Every byte appended so far.
  std::uint64_t bytes() const { return total_; }

 private:
  static constexpr std::size_t kSpare = 16;
  static constexpr std::size_t kBuffer = 256 * 1024;

  void makeRoom(std::size_t bytes);
  // Writes what is buffered: all of it, or up to the last boundary of the
  // file it reaches.
  void flush(WriteUpTo upTo = WriteUpTo::End);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::uint64_t total_ = 0;
  int fd_ = -1;  // none yet: the bytes are held
  std::uint64_t at_ = 0;
  FileError error_;
  PrivateFile spill_;
  std::uint64_t spilled_ = 0;  // bytes held in spill_
  bool spillFull_ = false;     // it took no more: the rest is held in memory
};

}  // namespace korvex
