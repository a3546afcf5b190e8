#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "data/table.h"
#include "io/input_files.h"
#include "io/private_file.h"

namespace korvex {

// "logoutput.txt" holds every row of List1, the kept lines of all logs loaded
// since the tables were last emptied. In append mode it grows by each new
// log's lines instead of being written again: two private files take turns.
// The published one holds the rows of logs 1..k; the other lags by exactly
// one log (1..k-1). Loading log k+1 writes into the lagging one the rows it
// lacks (those log k added) and then log k+1's lines, and publishes it; the
// other one becomes the lagging one. So every line is written at most twice
// in all, a single load writes each line once, no published file is ever
// written to, and at every moment logoutput.txt is the whole output of one
// load. The files are held between loads and dropped by clear().
//
// Used from one thread at a time.
class LogOutputFiles {
 public:
  // Where a load writes: into file, from byte `at` on, first the rows of
  // List1 from firstRow up to the rows before this load, then the new log's
  // lines.
  struct Destination {
    const PrivateFile* file;
    std::size_t firstRow;
    std::uint64_t at;
    // Those rows' bytes, CR LF and all, when they are the kept text of the
    // last load, still where it was loaded; none: the rows are to be written
    // one by one.
    const std::vector<std::string_view>* earlierBytes;
  };

  // The file for a load into dir over List1 as it stands before the load:
  // the lagging file when it is still as it was left, else a new one.
  Destination prepare(const std::filesystem::path& dir, const Table& list1);

  // The load has written its lines, ending at byte `size`, and List1 holds
  // its rows: publishes the file at target, unless target is one of inputs.
  // When the sequence goes on (keep), the files are held for the next load,
  // with the bytes of the load's rows, which begin at row keptFrom (`kept`:
  // they must stay where they are while List1 holds the rows); otherwise
  // they are dropped.
  FileError publish(const std::filesystem::path& target, const Table& list1, std::uint64_t size,
                    const InputFiles& inputs, bool keep, std::size_t keptFrom,
                    std::vector<std::string_view> kept);

  // As publish() with keep off, for a load that no load follows: needs no
  // table, so List1 may be changing meanwhile.
  FileError publishAlone(const std::filesystem::path& target, const InputFiles& inputs);

  // Drops both files (their private names go; a published name stays).
  void clear();

 private:
  struct Held {
    PrivateFile file;
    std::size_t rows = 0;    // rows of List1 it holds, from row 0
    std::uint64_t size = 0;  // their bytes
  };

  Held published_;
  Held lagging_;
  Held writing_;
  std::filesystem::path dir_;
  std::uint64_t tableVersion_ = 0;  // List1's version when the last load ended
  std::size_t keptFrom_ = 0;        // the first row of the last load
  std::vector<std::string_view> kept_;  // the bytes of its rows
};

}  // namespace korvex
