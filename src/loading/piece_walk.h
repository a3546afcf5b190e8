#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "data/line_rows.h"
#include "data/recognized_lines.h"
#include "data/row_vector.h"
#include "loading/kept_text.h"
#include "loading/side_output.h"

namespace korvex {

// Where a log's bytes come from: a file read block by block (fd, from byte
// start on) or bytes already in memory. `size` bytes in all. Bytes in memory
// that are `given` away are this load's own: each piece's kept text is
// written into them, over the piece's lines once they have been read (a
// kept line is seldom longer than the line it comes from), and what is left
// of them is let go page by page once walked (their pages then read as
// zeros). The log and its kept text are not held at once, and the kept text
// takes no fresh memory; the rows are views into these bytes, which must
// then live as long as the rows. Memory not given away is only read.
struct LogBytes {
  int fd = -1;
  std::uint64_t start = 0;
  char* memory = nullptr;
  std::uint64_t size = 0;
  bool given = false;
};

// What one piece of a log gives: the kept lines (views into its kept text),
// what the rules found in them when a recognizer was at hand, and its parts
// of "ignored.txt" and "chat.txt".
struct PieceLoad {
  enum class Status { Complete, Shrunk, Failed };

  explicit PieceLoad(std::size_t expectedKept) : kept(expectedKept) {}

  LineRows rows;
  KeptText kept;
  RecognizedLines recognized;
  SideOutput ignored, chat;
  Status status = Status::Complete;
  int error = 0;      // errno value, when Failed
  bool placed = false;  // its side-file parts are in their places; later bytes follow as they come
  // Called by the walking thread after each block of the log: where a
  // piece's parts of the side files begin may become known while it walks.
  std::function<void()> betweenBlocks;
};

// Loads the lines of the log that begin in [begin, end) of its bytes: one
// walk, block by block through a buffer that stays in the cache, in which
// each line is screened, and a kept line copied without its colour codes
// into the kept text and, with a recognizer, recognised while it is still in
// the cache. Every CR and every LF ends a line; bytes after the last break
// are no line. A line that begins in the range is read to its end, past the
// range if need be; a file that holds fewer bytes than `size` has shrunk
// (Shrunk), and one that cannot be read, or not held in memory, fails
// (Failed, with the errno value).
void loadPiece(const LogBytes& log, std::uint64_t begin, std::uint64_t end, RowRecognizer* recognizer,
               PieceLoad& into);

}  // namespace korvex
