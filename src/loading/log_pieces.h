#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "data/recognized_lines.h"
#include "data/table.h"
#include "io/file_error.h"
#include "io/private_file.h"
#include "loading/later_log_output.h"
#include "loading/piece_walk.h"

namespace korvex {

// The side files one load writes: where each goes, and the private file
// "ignored.txt" and "chat.txt" are written to first.
struct SideFiles {
  explicit SideFiles(const std::filesystem::path& folder);

  std::filesystem::path dir;
  std::filesystem::path logOutputPath, ignoredPath, chatPath;
  PrivateFile ignored, chat;
};

// Pieces that are not too small: each costs a thread, private files for its
// side-file bytes and buffers of its own, and every piece after the first
// costs fresh memory the one walk does not touch: its columns grow in pages
// of their own and are copied into the tables' columns, and its parts of the
// side files pass through a private file before they reach theirs. Fresh
// memory costs microseconds a page, on every core at once, so below this a
// further piece costs more time than it saves: a log of 40 MB takes about
// 7% less CPU time in five pieces than in eight. A log of 64 MB or more
// still gets a piece for each of eight cores.
inline constexpr std::size_t kSmallestPieceBytes = 8 << 20;

// How a log is cut into pieces: at most `most`, none (but a short log's
// only one) smaller than `smallest` bytes.
struct PieceCut {
  std::size_t most = 1;
  std::size_t smallest = kSmallestPieceBytes;
};

// Loads the log's bytes in pieces side by side (one per core for a long log,
// so that no piece is small; as cut says), the first piece writing its
// parts of "ignored.txt" and "chat.txt" as it goes, and its kept text too
// when logOutput is open (at logOutputAt). The later pieces write theirs
// once their places are known, except their kept text when keptLater: that
// is left for LaterLogOutput (unwrittenKept). The result is that of one walk
// from the first line to the last.
std::vector<PieceLoad> loadPieces(const LogBytes& log, const RowRecognizerFactory* recognizer,
                                  SideFiles& files, const PrivateFile& logOutput,
                                  std::uint64_t logOutputAt, const PieceCut& cut,
                                  bool keptLater = false);

// The first piece that did not complete, if any.
const PieceLoad* firstIncomplete(const std::vector<PieceLoad>& loads);

// The first failure writing each side file.
struct SideErrors {
  FileError logOutput, ignored, chat;
};

// Writes each piece's part of the three side files at its place: the kept
// text straight from its blocks (from logOutputAt on), the held parts of the
// other two. When keptLater, no more kept text is written: its failure is
// that of the writes so far.
SideErrors writeParts(std::vector<PieceLoad>& loads, const SideFiles& files,
                      const PrivateFile& logOutput, std::uint64_t logOutputAt,
                      bool keptLater = false);

// The kept text not yet written, in order, each part with its place in
// "logoutput.txt" (the first piece's from logOutputAt on).
std::vector<LaterLogOutput::Chunk> unwrittenKept(const std::vector<PieceLoad>& loads,
                                                std::uint64_t logOutputAt);

// Appends the pieces' rows to List1, in order, as the LineRows they are.
void appendRows(Table& list1, std::vector<PieceLoad>& loads);

}  // namespace korvex
