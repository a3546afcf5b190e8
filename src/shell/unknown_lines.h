#pragma once

#include <filesystem>
#include <optional>

#include "data/table.h"
#include "recognition/kill_check.h"
#include "io/file_error.h"
#include "io/parallel.h"
#include "io/private_file.h"

namespace korvex {

// The rows List1 holds once the rules have taken theirs, each followed by
// CR LF ("unknown.txt"), written into a private file in the side-file folder
// beside the making of the statistics and the report (io/parallel.h,
// BackgroundTask). The rows the rules took leave List1 there first (the
// recognition stage's sweep): no later stage reads List1, and the bytes are
// those written after the report.
//
// Threads: made, waited for and destroyed on one thread; nothing else may
// read or change the table until wait() has returned or the object is gone.
class UnknownLinesFile {
 public:
  UnknownLinesFile(Table& rows, List1Sweep sweep, const std::filesystem::path& dir);
  UnknownLinesFile(const UnknownLinesFile&) = delete;
  UnknownLinesFile& operator=(const UnknownLinesFile&) = delete;

  // Waits until the rows are written; the first failure, if any. A failure
  // that is no file's (out of memory, say) is rethrown here.
  FileError wait();

  // The side-file folder the private file is in.
  const std::filesystem::path& dir() const { return dir_; }
  // The private file the rows went to; read after wait().
  PrivateFile& file() { return file_; }

 private:
  void write();

  Table& rows_;
  List1Sweep sweep_;
  std::filesystem::path dir_;
  PrivateFile file_;
  FileError error_;
  // Last: it is waited for before the members it writes go.
  std::optional<BackgroundTask> writing_;
};

}  // namespace korvex
