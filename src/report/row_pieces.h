#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/parallel.h"

namespace korvex {

// Lays out the rows of a report or an export and hands their text on in
// order. Rows only read what they show, so with many rows, batches of them
// are laid out in pieces side by side, each piece in a text of its own, and
// the pieces' texts handed on one after another: the same bytes as one row
// after another, with little of the text waiting in memory. A batch's texts
// are handed on by a background thread while the next batch is laid out
// (the file system takes one write into a file at a time, and with millions
// of rows those writes would otherwise leave the other cores idle); rows()
// returns once all are handed on. Used by one thread; the rows it lays out
// run on several, and `write` is called on one other thread at a time, never
// at once with another call of it.
class RowPieces {
 public:
  RowPieces(std::string& out, const std::function<void(std::string_view)>& write, std::size_t chunk)
      : out_(out), write_(write), chunk_(chunk) {}

  // Hands out on once it holds chunk bytes or more.
  void flushIfFull() {
    if (out_.size() >= chunk_) flush();
  }
  void flush() {
    write_(out_);
    out_.clear();
  }

  // The rows [first, last) after what out holds: row(text, r) appends the
  // text of row r.
  template <class Row>
  void rows(std::size_t first, std::size_t last, const Row& row) {
    const std::size_t pieces = pieceCount(last - first, kMinimumRowsPerPiece);
    if (pieces == 1) {
      for (std::size_t r = first; r < last; ++r) {
        row(out_, r);
        flushIfFull();
      }
      return;
    }
    flush();
    // The texts keep their memory from batch to batch and call to call:
    // fresh pages cost more than laying out the rows. Two sets: one is
    // handed on while the other is laid out.
    for (std::vector<std::string>& texts : texts_) {
      if (texts.size() < pieces) texts.resize(pieces);
    }
    std::optional<BackgroundTask> handing;
    std::size_t set = 0;
    const std::size_t batchRows = pieces * batchRowsPerPiece(pieces);
    for (std::size_t from = first; from < last; from += batchRows) {
      const std::size_t rows = std::min(last - from, batchRows);
      std::vector<std::string>& texts = texts_[set];
      forEachPiece(pieces, [&](std::size_t piece) {
        // Appended apart from the vector, where the texts side by side
        // would share cache lines.
        std::string text = std::move(texts[piece]);
        text.clear();
        for (std::size_t r = from + rows * piece / pieces; r < from + rows * (piece + 1) / pieces; ++r) {
          row(text, r);
        }
        texts[piece] = std::move(text);
      });
      if (handing) handing->wait();
      handing.emplace([this, &texts, pieces] {
        for (std::size_t piece = 0; piece < pieces; ++piece) write_(texts[piece]);
      }, kWriteLane);
      set ^= 1;
    }
    if (handing) handing->wait();
  }

 private:
  static constexpr std::size_t kMinimumRowsPerPiece = 4096;
  // The lane of "logoutput.txt"'s last part, which is written before the
  // report; "unknown.txt" may still be written on the other.
  static constexpr std::size_t kWriteLane = 1;
  static constexpr std::size_t kBatchRowsPerPiece = 4096;
  // The rows of a batch in all, past four pieces: the two sets of texts
  // wait in memory whole, and on many cores full pieces would hold tens of
  // megabytes of rows at once.
  static constexpr std::size_t kBatchRows = 4 * kBatchRowsPerPiece;
  static std::size_t batchRowsPerPiece(std::size_t pieces) {
    return std::max(kBatchRowsPerPiece / 4, std::min(kBatchRowsPerPiece, kBatchRows / pieces));
  }

  std::string& out_;
  const std::function<void(std::string_view)>& write_;
  std::size_t chunk_;
  std::array<std::vector<std::string>, 2> texts_;
};

}  // namespace korvex
