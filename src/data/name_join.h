#pragma once

#include <atomic>
#include <exception>
#include <cstddef>
#include <cstdint>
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
// (the others wait for it meanwhile). When the slots must grow on many
// threads, they grow empty, and the pieces place into's names in them
// again side by side, each taking shares of them until none is left before
// it goes on (so a thread busy with other work on joining only takes what
// is left, and a growth is not on one thread alone). Then each piece looks
// its names up in `into` and claims an empty slot for each name it lacks,
// marked with a stand-in number; finish() gives the new names their numbers
// in from's order and their place among into's names (and, when a known
// name came before a new one, rewrites the stand-ins that differ, in one
// pass over the slots rather than a slot kept for each new name). The names of one
// NameIds are distinct, so no two pieces claim a slot for the same name,
// and a piece only compares names `into` held before the join.
// When `into` has given up the quick hash, or has too few names to share
// out, there is one piece: internAll itself. A piece that probes too long
// gives up; finish() then places into's names alone again and numbers
// from's with internAll, which changes `into` to SipHash.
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
    bool renumbered = false;          // a new name's number differs from its stand-in
  };

  bool canShare() const;
  // Makes the room once, whichever piece comes first; false when that failed.
  bool prepared();
  void prepare();
  // Places into's names in the grown slots, shares of them side by side,
  // once they are all placed; false when a probe was too long.
  bool placedAgain();
  // Places into's names [first, last) in the slots.
  void placeAgain(std::size_t first, std::size_t last);
  // The numbers and names of the new names of one piece, the first of them
  // number `next`.
  void numberNew(Piece& piece, std::size_t next);
  // Puts the numbers of the new names that differ from their stand-ins in
  // their slots: one pass over the slots, side by side.
  void renumberSlots();

  NameIds& into_;
  const NameIds& from_;
  std::uint32_t* ids_;
  const std::size_t before_;  // into's names before the join
  bool sideBySide_ = false;
  bool shareGrowth_ = false;  // the pieces place into's names again (else prepare() does)
  std::vector<Piece> pieces_;
  std::size_t namesAfter_ = 0;  // room for this many names is made
  std::size_t slotsAfter_ = 0;  // into's slots once the room is made
  enum Room : int { kNotMade, kMaking, kMade, kFailed };
  std::atomic<int> room_{kNotMade};
  std::atomic<bool> longProbe_{false};
  // into's names placed again after the growth, in shares_ shares.
  std::size_t shares_ = 0;
  std::atomic<std::size_t> nextShare_{0};
  std::atomic<std::size_t> sharesPlaced_{0};
};

}  // namespace korvex
