#include "data/flag_event_index.h"

namespace korvex {

FlagEventIndex FlagEventIndex::build(const Table& players, const Table& labels) {
  FlagEventIndex index;
  TextAddressCache labelCache;
  const std::size_t events = players.count();
  for (std::size_t r = 0; r < events; ++r) {
    const std::uint32_t label = labelCache.intern(index.labels, labels.row(r));
    const std::uint32_t group = index.players.intern(players.row(r));
    if (group == index.tallies.size()) index.tallies.emplace_back();
    std::vector<Tally>& tallies = index.tallies[group];
    Tally* tally = nullptr;
    for (Tally& t : tallies) {
      if (t.label == label) tally = &t;
    }
    if (tally == nullptr) tally = &tallies.emplace_back(Tally{label});
    ++tally->count;
    tally->last = r;
  }
  return index;
}

}  // namespace korvex
