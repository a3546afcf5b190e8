#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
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
// after another, with little of the text waiting in memory. Used by one
// thread; the rows it lays out run on several.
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
    // fresh pages cost more than laying out the rows.
    if (texts_.size() < pieces) texts_.resize(pieces);
    for (std::size_t from = first; from < last; from += pieces * kBatchRowsPerPiece) {
      const std::size_t rows = std::min(last - from, pieces * kBatchRowsPerPiece);
      forEachPiece(pieces, [&](std::size_t piece) {
        // Appended apart from the vector, where the texts side by side
        // would share cache lines.
        std::string text = std::move(texts_[piece]);
        text.clear();
        for (std::size_t r = from + rows * piece / pieces; r < from + rows * (piece + 1) / pieces; ++r) {
          row(text, r);
        }
        texts_[piece] = std::move(text);
      });
      for (std::size_t piece = 0; piece < pieces; ++piece) write_(texts_[piece]);
    }
  }

 private:
  static constexpr std::size_t kMinimumRowsPerPiece = 4096;
  static constexpr std::size_t kBatchRowsPerPiece = 4096;

  std::string& out_;
  const std::function<void(std::string_view)>& write_;
  std::size_t chunk_;
  std::vector<std::string> texts_;
};

}  // namespace korvex
