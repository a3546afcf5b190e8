#include "stats/record_counts.h"

#include "io/parallel.h"

namespace korvex {
namespace {

RecordCounts countRun(const KillIndex& index, const CountedPlayers& players, bool tallyInWalk,
                      std::size_t first, std::size_t last, PageBackedVector<char>& taken) {
  RecordCounts run;
  run.kills.assign(players.count(), 0);
  run.deaths.assign(players.count(), 0);
  if (tallyInWalk) {
    run.weapons.assign(players.count() * kWeaponCount, 0);
  } else {
    run.weaponRecords.assign(players.slots + 1, 0);
  }
  for (std::size_t k = first; k < last; ++k) {
    const std::uint32_t killer = players.of(index.killer[k]);
    const std::uint32_t victim = players.of(index.victim[k]);
    if (killer != NameIds::kNone) ++run.kills[killer];
    if (victim != NameIds::kNone) ++run.deaths[victim];
    const std::uint8_t method = index.method[k];
    if (method == KillIndex::kSuicideMethod) {
      if (victim != NameIds::kNone) run.suicides.push_back(static_cast<std::uint32_t>(k));
      continue;
    }
    // Each tally takes only its own records: no other count reads them.
    if (method < kWeaponCount && killer != NameIds::kNone) {
      taken[k] = true;
      if (tallyInWalk) {
        ++run.weapons[killer * kWeaponCount + method];
      } else {
        ++run.weaponRecords[players.firstSlot[killer] + 1];
      }
    }
  }
  return run;
}

}  // namespace

RecordCounts countRecords(const KillIndex& index, const CountedPlayers& players, std::size_t pieces,
                          PageBackedVector<char>& taken) {
  const std::size_t records = index.records();
  const bool tallyInWalk = players.tallyInWalk(records);
  if (!tallyInWalk) pieces = 1;
  std::vector<RecordCounts> runs(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    runs[piece] = countRun(index, players, tallyInWalk, records * piece / pieces,
                           records * (piece + 1) / pieces, taken);
  });
  RecordCounts all = std::move(runs[0]);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const RecordCounts& run = runs[i];
    for (std::size_t p = 0; p < all.kills.size(); ++p) {
      all.kills[p] += run.kills[p];
      all.deaths[p] += run.deaths[p];
    }
    for (std::size_t c = 0; c < all.weapons.size(); ++c) all.weapons[c] += run.weapons[c];
    all.suicides.insert(all.suicides.end(), run.suicides.begin(), run.suicides.end());
  }
  return all;
}

}  // namespace korvex
