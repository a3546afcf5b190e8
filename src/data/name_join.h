#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/name_ids.h"

namespace korvex {

// Joins the names of one NameIds into another and numbers them as
// into.internAll(from.names(), ids) would: a name `into` holds gets its
// number there, every other one the next new number, in from's order. With
// many names the work is cut into pieces that threads take side by side:
//
//   NameJoin join(into, from, ids);
//   forEachPiece(join.pieces(), [&](std::size_t p) { join.piece(p); });
//   join.finish();
//
// Each piece looks its names up in `into` and claims an empty slot for each
// name it lacks, marked with a stand-in number; finish() gives the new names
// their numbers in from's order and their place among into's names. The
// names of one NameIds are distinct, so no two pieces claim a slot for the
// same name, and a piece only compares names `into` held before the join.
// When `into` has given up the quick hash, or has too few names to share
// out, there is one piece: internAll itself. A piece that probes too long
// gives up; finish() then takes the claimed slots back and numbers the names
// with internAll, which changes `into` to SipHash.
//
// Threads: piece() may run on several threads at once, for different pieces;
// the constructor and finish() on one thread, beside no piece. Nothing else
// may use either table from the constructor until finish() has returned.
class NameJoin {
 public:
  // Shares the work among as many threads as from's names are worth.
  NameJoin(NameIds& into, const NameIds& from, std::uint32_t* ids);
  // Shares it among `threads` threads (one: internAll).
  NameJoin(NameIds& into, const NameIds& from, std::uint32_t* ids, std::size_t threads);
  NameJoin(const NameJoin&) = delete;
  NameJoin& operator=(const NameJoin&) = delete;

  std::size_t pieces() const { return sideBySide_ ? pieces_.size() : 1; }
  void piece(std::size_t p);
  void finish();

 private:
  struct Piece {
    std::size_t first = 0, last = 0;  // from's names [first, last)
    std::size_t newNames = 0;         // of them, names `into` lacked
  };

  bool canShare() const;
  // Empties the slots the pieces claimed: `into` is then as before them.
  void takeBackClaims();
  // The numbers and names of the new names of one piece, the first of them
  // number `next`.
  void numberNew(const Piece& piece, std::size_t next);

  NameIds& into_;
  const NameIds& from_;
  std::uint32_t* ids_;
  const std::size_t before_;  // into's names before the join
  bool sideBySide_ = false;
  std::vector<Piece> pieces_;
  std::unique_ptr<std::uint32_t[]> claimed_;  // by from's name: the slot it claimed
  std::atomic<bool> longProbe_{false};
};

}  // namespace korvex
