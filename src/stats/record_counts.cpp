#include "stats/record_counts.h"

#include <algorithm>

#include "io/parallel.h"

namespace korvex {
namespace {

// Counts the records [first, last); playerOf(id) is the team player of a
// name's number, or NameIds::kNone.
template <class Tally, class PlayerOf>
RecordCounts countRun(const KillIndex& index, const CountedPlayers& players, PlayerOf playerOf, bool tallyInWalk,
                      std::size_t first, std::size_t last, PageBackedVector<char>& takenColumn) {
  RecordCounts run;
  const std::size_t records = index.records();
  run.kills = PlayerCounts(players.count(), records);
  run.deaths = PlayerCounts(players.count(), records);
  if (tallyInWalk) {
    run.weapons.assign(players.count() * kWeaponCount, 0);
  } else {
    run.weaponRecords.assign(players.slots + 1, 0);
  }
  // Plain pointers: the compiler would otherwise read every vector's start
  // again after each mark of a record, a char that may alias anything.
  const std::uint32_t* const killers = index.killer.data();
  const std::uint32_t* const victims = index.victim.data();
  const std::uint8_t* const methods = index.method.data();
  char* const taken = takenColumn.data();
  Tally* const kills = run.kills.data<Tally>();
  Tally* const deaths = run.deaths.data<Tally>();
  Count* const weapons = run.weapons.data();
  std::uint32_t* const weaponRecords = run.weaponRecords.data();
  const std::uint32_t* const firstSlot = players.firstSlot.data();
  // Room for every suicide at once (see their methods), not grown by steps
  // that each fault in fresh pages.
  run.suicides.reserve(static_cast<std::size_t>(std::count(methods + first, methods + last, KillIndex::kSuicideMethod)));
  for (std::size_t k = first; k < last; ++k) {
    const std::uint32_t killer = playerOf(killers[k]);
    const std::uint32_t victim = playerOf(victims[k]);
    if (killer != NameIds::kNone) ++kills[killer];
    if (victim != NameIds::kNone) ++deaths[victim];
    const std::uint8_t method = methods[k];
    if (method == KillIndex::kSuicideMethod) {
      if (victim != NameIds::kNone) run.suicides.push_back({static_cast<std::uint32_t>(k), victim, killer});
      continue;
    }
    // Each tally takes only its own records: no other count reads them.
    if (method < kWeaponCount && killer != NameIds::kNone) {
      taken[k] = true;
      if (tallyInWalk) {
        ++weapons[killer * kWeaponCount + method];
      } else {
        ++weaponRecords[firstSlot[killer] + 1];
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
  // With names far fewer than the records, a number for every name is
  // quickly made and read at once, where the marks take several steps.
  const std::size_t names = index.names().size();
  std::vector<std::uint32_t> playerOfName;
  if (names <= records / 8) {
    playerOfName.resize(names);
    for (std::uint32_t id = 0; id < names; ++id) playerOfName[id] = players.of(id);
  }
  std::vector<RecordCounts> runs(pieces);
  // Counts in 4 bytes while the records' number fits them (see PlayerCounts).
  const auto countRunOf = [&](auto playerOf, std::size_t first, std::size_t last) {
    if (records <= UINT32_MAX) {
      return countRun<std::uint32_t>(index, players, playerOf, tallyInWalk, first, last, taken);
    }
    return countRun<Count>(index, players, playerOf, tallyInWalk, first, last, taken);
  };
  forEachPiece(pieces, [&](std::size_t piece) {
    const std::size_t first = records * piece / pieces, last = records * (piece + 1) / pieces;
    if (!playerOfName.empty()) {
      const std::uint32_t* const number = playerOfName.data();
      runs[piece] = countRunOf([number](std::uint32_t id) { return number[id]; }, first, last);
    } else {
      // Through plain pointers: the marks of records taken are bytes.
      const MarkedNumbers::Reader playerOf(players.playerOf);
      runs[piece] = countRunOf([playerOf](std::uint32_t id) { return playerOf.of(id, NameIds::kNone); }, first, last);
    }
  });
  RecordCounts all = std::move(runs[0]);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const RecordCounts& run = runs[i];
    all.kills.add(run.kills);
    all.deaths.add(run.deaths);
    for (std::size_t c = 0; c < all.weapons.size(); ++c) all.weapons[c] += run.weapons[c];
    all.suicides.insert(all.suicides.end(), run.suicides.begin(), run.suicides.end());
  }
  return all;
}

}  // namespace korvex
