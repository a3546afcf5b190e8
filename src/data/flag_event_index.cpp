#include "data/flag_event_index.h"

#include <algorithm>

#include "io/parallel.h"

namespace korvex {
namespace {

using Tally = FlagEventIndex::Tally;

void addTally(std::vector<Tally>& tallies, std::uint32_t label, Count count, std::uint64_t last) {
  for (Tally& tally : tallies) {
    if (tally.label == label) {
      tally.count += count;
      tally.last = std::max(tally.last, last);
      return;
    }
  }
  tallies.push_back(Tally{label, count, last});
}

// Groups the events of rows [first, last).
FlagEventIndex groupRows(const Table& players, const Table& labels, std::size_t first,
                         std::size_t last) {
  FlagEventIndex index;
  TextAddressCache labelCache;
  for (std::size_t r = first; r < last; ++r) {
    const std::uint32_t label = labelCache.intern(index.labels, labels.row(r));
    const std::uint32_t group = index.players.intern(players.row(r));
    if (group == index.tallies.size()) index.tallies.emplace_back();
    addTally(index.tallies[group], label, 1, r);
  }
  return index;
}

constexpr std::size_t kMinimumEventsPerPiece = 32 * 1024;

}  // namespace

FlagEventIndex FlagEventIndex::build(const Table& players, const Table& labels) {
  // Pieces of the table are grouped side by side, then their groups are
  // merged: counts add up, and the last event of a group is the latest of
  // the pieces' last events.
  const std::size_t events = players.count();
  const std::size_t pieces = pieceCount(events, kMinimumEventsPerPiece);
  std::vector<FlagEventIndex> local(pieces);
  forEachPiece(pieces, [&](std::size_t i) {
    local[i] = groupRows(players, labels, events * i / pieces, events * (i + 1) / pieces);
  });
  if (pieces == 1) return std::move(local[0]);

  FlagEventIndex index;
  for (const FlagEventIndex& piece : local) {
    for (std::uint32_t g = 0; g < piece.tallies.size(); ++g) {
      const std::uint32_t group = index.players.intern(piece.players.name(g));
      if (group == index.tallies.size()) index.tallies.emplace_back();
      for (const Tally& tally : piece.tallies[g]) {
        addTally(index.tallies[group], index.labels.intern(piece.labels.name(tally.label)),
                 tally.count, tally.last);
      }
    }
  }
  return index;
}

}  // namespace korvex
