#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <span>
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
// are handed on by one of the threads while the others lay out the next
// batch, and then it lays out pieces of it too (the file system takes one
// write into a file at a time: with millions of rows, a thread of its own
// for the writes would leave the cores taking turns between it and the
// rows); rows() returns once all are handed on, the texts of a batch in
// one call of `writeParts` when there is one. Used by one thread; the rows
// it lays out run on several, and `write` and `writeParts` are called on
// one thread at a time, never at once with another call of either.
class RowPieces {
 public:
  // writeParts(parts): the same as write() of each part in turn.
  using PartsWriter = std::function<void(std::span<const std::string_view>)>;

  RowPieces(std::string& out, const std::function<void(std::string_view)>& write, std::size_t chunk,
            const PartsWriter* writeParts = nullptr)
      : out_(out), write_(write), writeParts_(writeParts), chunk_(chunk) {}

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
    // The rows of a batch are cut into several pieces for each core, which
    // the threads take as they come free: the one that hands on the last
    // batch's texts takes a share of this batch's pieces after it.
    const std::size_t batchRows = pieces * batchRowsPerPiece(pieces);
    const std::size_t cuts = pieces * std::max<std::size_t>(1, batchRowsPerPiece(pieces) / kRowsPerCut);
    // The texts keep their memory from batch to batch and call to call:
    // fresh pages cost more than laying out the rows. Two sets: one is
    // handed on while the other is laid out.
    for (std::vector<std::string>& texts : texts_) {
      if (texts.size() < cuts) texts.resize(cuts);
    }
    std::size_t set = 0;
    bool waiting = false;  // whether texts_[set ^ 1] holds a batch not handed on yet
    for (std::size_t from = first; from < last; from += batchRows) {
      const std::size_t rows = std::min(last - from, batchRows);
      std::vector<std::string>& texts = texts_[set];
      const std::size_t handing = waiting ? 1 : 0;
      // Piece 0, the first one taken, hands on the last batch: its texts
      // go before the others are done.
      forEachPiece(handing + cuts, [&](std::size_t piece) {
        if (piece < handing) {
          handOn(texts_[set ^ 1], cuts);
          return;
        }
        const std::size_t cut = piece - handing;
        // Appended apart from the vector, where the texts side by side
        // would share cache lines.
        std::string text = std::move(texts[cut]);
        text.clear();
        for (std::size_t r = from + rows * cut / cuts; r < from + rows * (cut + 1) / cuts; ++r) row(text, r);
        texts[cut] = std::move(text);
      });
      waiting = true;
      set ^= 1;
    }
    if (waiting) handOn(texts_[set ^ 1], cuts);
  }

 private:
  static constexpr std::size_t kMinimumRowsPerPiece = 4096;
  // The rows of a batch's piece for each core are cut into pieces of this
  // many: the finer they are, the sooner the thread that hands the texts
  // on catches up with the others; but a text of a few rows costs a write
  // of its own, or a copy into the file's buffer.
  static constexpr std::size_t kRowsPerCut = 1024;
  static constexpr std::size_t kBatchRowsPerPiece = 4096;
  // The rows of a batch in all, past four pieces: the two sets of texts
  // wait in memory whole, and on many cores full pieces would hold tens of
  // megabytes of rows at once.
  static constexpr std::size_t kBatchRows = 4 * kBatchRowsPerPiece;
  static std::size_t batchRowsPerPiece(std::size_t pieces) {
    return std::max(kBatchRowsPerPiece / 4, std::min(kBatchRowsPerPiece, kBatchRows / pieces));
  }

  void handOn(const std::vector<std::string>& texts, std::size_t cuts) {
    parts_.clear();
    for (std::size_t cut = 0; cut < cuts; ++cut) {
      if (!texts[cut].empty()) parts_.emplace_back(texts[cut]);
    }
    if (writeParts_ != nullptr) {
      if (!parts_.empty()) (*writeParts_)(parts_);
      return;
    }
    for (const std::string_view part : parts_) write_(part);
  }

  std::string& out_;
  const std::function<void(std::string_view)>& write_;
  const PartsWriter* writeParts_;
  std::size_t chunk_;
  std::array<std::vector<std::string>, 2> texts_;
  std::vector<std::string_view> parts_;  // of the batch handed on
};

}  // namespace korvex
