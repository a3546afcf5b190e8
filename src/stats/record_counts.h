#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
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

// Counts by player from a walk over the records: none can pass the number
// of records, so they take 4 bytes each while that fits 4 bytes, else 8
// (with hundreds of thousands of players, megabytes through the statistics).
class PlayerCounts {
 public:
  PlayerCounts() = default;
  // Every count 0.
  PlayerCounts(std::size_t players, std::size_t records) : players_(players), wide_(records > UINT32_MAX) {
    if (wide_) {
      eight_.assign(players, 0);
    } else {
      four_.assign(players, 0);
    }
  }

  std::size_t size() const { return players_; }
  std::size_t bytesPerCount() const { return wide_ ? sizeof(Count) : sizeof(std::uint32_t); }
  Count operator[](std::size_t p) const { return wide_ ? eight_[p] : Count{four_[p]}; }
  void decrement(std::size_t p) {
    if (wide_) {
      --eight_[p];
    } else {
      --four_[p];
    }
  }
  // Adds the counts of another walk over records of the same number.
  void add(const PlayerCounts& other) {
    for (std::size_t p = 0; p < four_.size(); ++p) four_[p] += other.four_[p];
    for (std::size_t p = 0; p < eight_.size(); ++p) eight_[p] += other.eight_[p];
  }
  // The counts for a walk to write, as std::uint32_t or Count: the one that
  // bytesPerCount() tells.
  template <class Tally>
  Tally* data() {
    if constexpr (std::is_same_v<Tally, Count>) {
      return eight_.data();
    } else {
      static_assert(std::is_same_v<Tally, std::uint32_t>);
      return four_.data();
    }
  }

  friend bool operator==(const PlayerCounts& a, const PlayerCounts& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t p = 0; p < a.size(); ++p) {
      if (a[p] != b[p]) return false;
    }
    return true;
  }

 private:
  std::size_t players_ = 0;
  bool wide_ = false;
  PageBackedVector<std::uint32_t> four_;  // unless wide_
  PageBackedVector<Count> eight_;         // when wide_
};

// What the walk over the kill table's records counts.
struct RecordCounts {
  PlayerCounts kills;   // by player
  PlayerCounts deaths;  // by player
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
