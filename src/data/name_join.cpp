#include "data/name_join.h"

#include <algorithm>

#include "data/look_ahead.h"
#include "io/parallel.h"

namespace korvex {
namespace {

// Fewer names than this a thread are joined on one.
constexpr std::size_t kMinimumNamesPerThread = 16 * 1024;
// Pieces a thread: a thread that was busy with other work on joining takes
// its share of the rest.
constexpr std::size_t kPiecesPerThread = 4;
// From this many threads on, the pieces share the placing of into's names
// when its slots grow. With fewer (two, one of them busy with other work
// beside the join), the first piece places them alone, by plain stores
// rather than compare-exchanges, into the slots grown where they are.
constexpr std::size_t kThreadsToShareGrowth = 4;

}  // namespace

NameJoin::NameJoin(NameIds& into, const NameIds& from, std::uint32_t* ids, std::size_t laterNames)
    : NameJoin(into, from, ids, Threads{pieceCount(from.size(), kMinimumNamesPerThread)}, laterNames) {}

NameJoin::NameJoin(NameIds& into, const NameIds& from, std::uint32_t* ids, Threads threads,
                   std::size_t laterNames)
    : into_(into), from_(from), ids_(ids), before_(into.size()) {
  if (threads.count <= 1 || !canShare()) return;
  // Room for every name of `from` (and of the joins to follow), at the
  // table's load: no piece grows it.
  namesAfter_ = before_ + from.size() + std::min(laterNames, std::size_t{UINT32_MAX});
  slotsAfter_ = into.slots_.empty() ? NameIds::kFewestSlots : into.slots_.size();
  while ((namesAfter_ + 1) * 2 > slotsAfter_) slotsAfter_ *= 2;
  if (slotsAfter_ > UINT32_MAX) return;  // (a slot's number takes 32 bits at most)
  const std::size_t count = threads.count * kPiecesPerThread;
  pieces_.resize(count);
  for (std::size_t p = 0; p < count; ++p) {
    pieces_[p].first = from.size() * p / count;
    pieces_[p].last = from.size() * (p + 1) / count;
  }
  shareGrowth_ = threads.count >= kThreadsToShareGrowth;
  sideBySide_ = true;
}

bool NameJoin::prepared() {
  int state = kNotMade;
  if (room_.compare_exchange_strong(state, kMaking)) {
    try {
      prepare();
    } catch (...) {
      room_.store(kFailed);
      room_.notify_all();
      throw;
    }
    room_.store(kMade);
    room_.notify_all();
    return true;
  }
  while (state == kMaking) {
    room_.wait(kMaking);
    state = room_.load();
  }
  return state == kMade;
}

void NameJoin::prepare() {
  into_.names_.reserve(namesAfter_);
  if (into_.slots_.size() >= slotsAfter_) return;
  if (!shareGrowth_) {
    into_.growTo(slotsAfter_);
    return;
  }
  // The slots grow at once to their size after the join, empty; into's
  // names are placed in them again by the pieces, side by side (see
  // placedAgain), before any of from's names is looked up. New slots, not
  // the old ones grown and cleared: a new block comes zero-filled from the
  // system, untouched, so its pages are first written by the pieces too,
  // instead of all of them here, while the other pieces wait.
  into_.slots_ = PageVector<std::uint32_t>();
  into_.slots_ = PageVector<std::uint32_t>::zeroed(slotsAfter_);
  shares_ = before_ == 0 ? 0 : pieces_.size();
}

bool NameJoin::placedAgain() {
  // Each piece takes shares of into's names until none is left, then waits
  // for those other pieces still place.
  for (std::size_t share; (share = nextShare_.fetch_add(1, std::memory_order_relaxed)) < shares_;) {
    placeAgain(before_ * share / shares_, before_ * (share + 1) / shares_);
    if (sharesPlaced_.fetch_add(1, std::memory_order_acq_rel) + 1 == shares_) sharesPlaced_.notify_all();
  }
  for (std::size_t placed = sharesPlaced_.load(std::memory_order_acquire); placed < shares_;
       placed = sharesPlaced_.load(std::memory_order_acquire)) {
    sharesPlaced_.wait(placed, std::memory_order_acquire);
  }
  return !longProbe_.load(std::memory_order_relaxed);
}

void NameJoin::placeAgain(std::size_t first, std::size_t last) {
  std::uint32_t* const slots = into_.slots_.data();
  const std::size_t mask = into_.slots_.size() - 1;
  const std::uint32_t idMask = into_.idMask();
  lookAhead<8>(
      into_.names(), first, last, [this](std::string_view name) { return into_.hash(name); },
      [slots, mask](std::uint64_t h) -> const void* { return slots + (h & mask); },
      [&](std::size_t i, std::uint64_t h) {
        const std::uint32_t mine = NameIds::slotOf(h, static_cast<std::uint32_t>(i), idMask);
        // into's names are distinct: each takes the first empty slot from its home.
        std::size_t at = h & mask;
        for (std::size_t probes = 0;; ++probes, at = (at + 1) & mask) {
          if (probes > NameIds::kLongProbe) {
            longProbe_.store(true, std::memory_order_relaxed);
            return false;
          }
          std::atomic_ref<std::uint32_t> slot(slots[at]);
          std::uint32_t held = slot.load(std::memory_order_relaxed);
          if (held == 0 && slot.compare_exchange_strong(held, mine, std::memory_order_relaxed)) return true;
        }
      });
}

bool NameJoin::canShare() const {
  // Stand-in numbers follow into's names by from's order: they and the
  // final numbers must fit a slot, and none may be kNone.
  return !into_.sip_ && before_ + from_.size() < UINT32_MAX;
}

void NameJoin::piece(std::size_t p) {
  if (!sideBySide_) {
    into_.internAll(from_.names(), ids_);
    return;
  }
  if (!prepared()) return;  // the piece that failed to make room throws
  if (!placedAgain()) return;
  Piece& piece = pieces_[p];
  std::uint32_t* const slots = into_.slots_.data();
  const std::size_t mask = into_.slots_.size() - 1;
  const std::uint32_t idMask = into_.idMask();
  const NameList names = from_.names();
  std::size_t newNames = 0;
  const bool walked = lookAhead<8>(
      names, piece.first, piece.last, [this](std::string_view name) { return into_.hash(name); },
      [slots, mask](std::uint64_t h) -> const void* { return slots + (h & mask); },
      [&](std::size_t i, std::uint64_t h) {
        const std::string_view name = names[i];
        const std::uint32_t mine = NameIds::slotOf(h, static_cast<std::uint32_t>(before_ + i), idMask);
        std::size_t at = h & mask;
        for (std::size_t probes = 0;; ++probes, at = (at + 1) & mask) {
          if (probes > NameIds::kLongProbe) {
            longProbe_.store(true, std::memory_order_relaxed);
            return false;
          }
          std::atomic_ref<std::uint32_t> slot(slots[at]);
          std::uint32_t held = slot.load(std::memory_order_relaxed);
          if (held == 0 && slot.compare_exchange_strong(held, mine, std::memory_order_relaxed)) {
            ids_[i] = NameIds::kNone;
            ++newNames;
            return true;
          }
          // A slot claimed by a piece holds a name of `from`, which differs from this one.
          const std::uint32_t id = NameIds::idOf(held, idMask);
          if (id < before_ && NameIds::sameTag(held, h, idMask) && NameIds::sameText(into_.name(id), name)) {
            ids_[i] = id;
            return true;
          }
        }
      });
  if (!walked) return;  // (a long probe: the names are joined one by one)
  piece.newNames = newNames;
}

void NameJoin::finish() {
  if (!sideBySide_) return;
  // (When there were no names to look up.)
  prepared();
  placedAgain();
  if (longProbe_.load(std::memory_order_relaxed)) {
    // into's slots as they would be with its names alone (the pieces may
    // have placed only some of them again).
    into_.rehash();
    sideBySide_ = false;
    into_.internAll(from_.names(), ids_);
    return;
  }
  std::size_t total = 0;
  std::vector<std::size_t> next(pieces_.size());
  for (std::size_t p = 0; p < pieces_.size(); ++p) {
    next[p] = total;
    total += pieces_[p].newNames;
  }
  into_.names_.growUninitialized(total);  // within the room reserved
  // A name among from's odd names joins into's, which one thread at a time may do.
  if (from_.oddNames_.empty()) {
    forEachPiece(pieces_.size(), [&](std::size_t p) { numberNew(pieces_[p], next[p]); });
  } else {
    for (std::size_t p = 0; p < pieces_.size(); ++p) numberNew(pieces_[p], next[p]);
  }
  if (std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& piece) { return piece.renumbered; })) {
    renumberSlots();
  }
}

void NameJoin::numberNew(Piece& piece, std::size_t next) {
  for (std::size_t i = piece.first; i < piece.last; ++i) {
    if (ids_[i] != NameIds::kNone) continue;
    const auto id = static_cast<std::uint32_t>(before_ + next);
    PackedName kept = from_.names_[i];
    if (kept.isOdd()) [[unlikely]] kept = into_.keepOdd(kept.view(from_.oddNames_.data()));
    into_.names_[id] = kept;
    // The stand-in was before_ + i: the same unless a name before this one was found.
    if (next != i) piece.renumbered = true;
    ids_[i] = id;
    ++next;
  }
}

void NameJoin::renumberSlots() {
  // The slot a piece claimed for from's name i holds before_ + i; ids_[i]
  // is now the name's number.
  std::uint32_t* const slots = into_.slots_.data();
  const std::uint32_t idMask = into_.idMask();
  const std::size_t count = into_.slots_.size();
  forEachPiece(pieces_.size(), [&](std::size_t p) {
    const std::size_t last = count * (p + 1) / pieces_.size();
    for (std::size_t at = count * p / pieces_.size(); at < last; ++at) {
      const std::uint32_t slot = slots[at];
      if (slot == 0) continue;
      const std::uint32_t id = NameIds::idOf(slot, idMask);
      if (id < before_) continue;
      const std::uint32_t number = ids_[id - before_];
      if (number != id) slots[at] = NameIds::withId(slot, number, idMask);
    }
  });
}

}  // namespace korvex
