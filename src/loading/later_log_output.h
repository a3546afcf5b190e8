#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "io/file_error.h"
#include "io/parallel.h"

namespace korvex {

// The kept text "logoutput.txt" still lacks when a load returns, written on
// a background thread (io/parallel.h, BackgroundTask) while the analysis
// goes on: the analysis needs the kept lines in memory, not in the file.
// finish() waits for the bytes and then publishes the file (or reports why
// it cannot be), as the load would have done before it returned. The bytes
// must stay where they are until then.
//
// Threads: made, started, finished and destroyed on one thread; only the
// writing of the bytes runs on the background thread.
class LaterLogOutput {
 public:
  // `bytes` go to the file from byte `at` on.
  struct Chunk {
    std::uint64_t at;
    std::string_view bytes;
  };
  // Puts the file in place, or reports that it cannot be: given the first
  // failure writing it, if any.
  using Publish = std::function<void(const FileError&)>;

  LaterLogOutput() = default;
  // Finishes what was started and not yet finished; what that throws is
  // dropped (the command is ending already).
  ~LaterLogOutput();
  LaterLogOutput(const LaterLogOutput&) = delete;
  LaterLogOutput& operator=(const LaterLogOutput&) = delete;

  // Writes the chunks into fd beside the caller. Once per object.
  void start(int fd, std::vector<Chunk> chunks, Publish publish);
  // Waits for the chunks, then publishes. Does nothing when nothing was
  // started or it has finished already.
  void finish();

 private:
  void write();

  int fd_ = -1;
  std::vector<Chunk> chunks_;
  FileError error_;
  Publish publish_;
  // Last: it is waited for before the members it writes go.
  std::optional<BackgroundTask> writing_;
};

}  // namespace korvex
