#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "io/log_source.h"
#include "loading/log_pieces.h"

namespace korvex {

// A log of an append sequence opened and walked before its turn, while the
// logs before it are still being loaded: its lines are screened and its kept
// text is held, and its parts of "ignored.txt" and "chat.txt", which hold
// this log's lines only, are already in private files of their own. Its
// turn then only writes the kept text into "logoutput.txt", appends the rows
// and publishes the files, in order (LoadFile).
struct WalkedLog {
  explicit WalkedLog(const std::filesystem::path& path)
      : log(path), opened(path, OpenedLog::Kinds::RegularFilesOnly) {}

  std::filesystem::path log;
  OpenedLog opened;
  std::optional<SideFiles> files;
  std::vector<PieceLoad> loads;
};

// Opens and walks the log, in one piece, side files going to dir. None when
// such a walk cannot stand in for the log's own load: anything but a regular
// file (standard input, a pipe or a device is read only in its turn: what
// it gives is gone once read), a log that cannot be read now (its load says
// why), one whose side files cannot be created now, one that shrank while
// it was read, or a file of more than `largest` bytes (its own load walks it
// on every core; a compressed log's size is that of its file).
std::unique_ptr<WalkedLog> walkAhead(const std::filesystem::path& log, const std::filesystem::path& dir,
                                     std::uint64_t largest);

}  // namespace korvex
