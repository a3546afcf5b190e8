#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/kill_index.h"
#include "data/marked_numbers.h"
#include "data/page_allocator.h"
#include "data/player_slots.h"

namespace korvex {

// The team players whose records the statistics count: playerOf numbers
// them among the kill index's names (NameIds::kNone for every other name),
// and firstSlot[p] is the first of the `slots` statistics slots of player p.
struct CountedPlayers {
  const MarkedNumbers& playerOf;
  std::span<const std::uint32_t> firstSlot;
  std::size_t slots;

  std::uint32_t of(std::uint32_t id) const { return playerOf.of(id, NameIds::kNone); }
  std::size_t count() const { return firstSlot.size(); }
  // With few players, a tally for every player and weapon takes less room
  // than the records: the walk then tallies the weapons itself.
  bool tallyInWalk(std::size_t records) const { return count() * kWeaponCount <= records; }
};

// A suicide of a team player: its record, and the players of its victim
// and its killer (NameIds::kNone for a name that is no team player's), so
// that no one reads the record again.
struct Suicide {
  std::uint32_t record;
  std::uint32_t victim;
  std::uint32_t killer;
  friend bool operator==(const Suicide&, const Suicide&) = default;
};

// What the walk over the kill table's records counts.
struct RecordCounts {
  PageBackedVector<Count> kills;   // by player
  PageBackedVector<Count> deaths;  // by player
  // When the walk tallies the weapons: by player and weapon (at
  // player * kWeaponCount + weapon). Otherwise by slot, from 1: how many
  // records each slot's tallies take, for them to be grouped after.
  std::vector<Count> weapons;
  std::vector<std::uint32_t> weaponRecords;
  std::vector<Suicide> suicides;  // of team players, in record order
};

// Counts every record of the index for the players, and marks in taken (by
// record) those that a weapon tally takes: a record with a weapon's method
// whose killer is a team player. When the walk tallies the weapons, the
// records are counted in `pieces` runs side by side and the runs' counts
// added up in order, so the result is the same for any number of pieces;
// otherwise (counts by slot for each run would outgrow the records) in one.
RecordCounts countRecords(const KillIndex& index, const CountedPlayers& players, std::size_t pieces,
                          PageBackedVector<char>& taken);

}  // namespace korvex
