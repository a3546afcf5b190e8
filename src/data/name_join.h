#pragma once

#include <atomic>
#include <exception>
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
// The first piece to start makes room in `into` for every name of `from`
// (the others wait for it meanwhile); each piece looks its names up in
// `into` and claims an empty slot for each name it lacks, marked with a
// stand-in number; finish() gives the new names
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
  struct Threads {
    std::size_t count;
  };

  // Shares the work among as many threads as from's names are worth. When
  // more joins are to follow, laterNames says how many names they bring at
  // most: the room is made for them too, at once, rather than in steps.
  NameJoin(NameIds& into, const NameIds& from, std::uint32_t* ids, std::size_t laterNames = 0);
  // Shares it among `threads` threads (one: internAll).
  NameJoin(NameIds& into, const NameIds& from, std::uint32_t* ids, Threads threads, std::size_t laterNames = 0);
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
  // Makes the room once, whichever piece comes first; false when that failed.
  bool prepared();
  void prepare();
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
  std::size_t namesAfter_ = 0;  // room for this many names is made
  std::size_t slotsAfter_ = 0;  // into's slots once the room is made
  enum Room : int { kNotMade, kMaking, kMade, kFailed };
  std::atomic<int> room_{kNotMade};
  std::atomic<bool> longProbe_{false};
};

}  // namespace korvex
