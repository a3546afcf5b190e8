#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/page_allocator.h"
#include "data/team_column.h"
#include "data/weapon_methods.h"

namespace korvex {

using Count = std::int64_t;  // counts never wrap, however long the log

// The weapon tallies of the slots: (w, slot) is the kills of the slot's
// player with kWeaponMethods[w], 0 when never set. A player uses a few of
// the 41 weapons, so a slot keeps only its tallies that are not 0: with
// millions of players the tallies stay small.
class WeaponTallies {
 public:
  Count operator()(std::size_t weapon, std::size_t slot) const;
  void set(std::size_t weapon, std::size_t slot, Count value);
  // Sets every tally of a slot at once.
  void assign(std::size_t slot, const std::array<Count, kWeaponCount>& counts);

  std::size_t size() const { return bySlot_.size(); }
  void resize(std::size_t slots) { bySlot_.resize(slots); }

 private:
  struct Tally {
    Count count;
    std::uint8_t weapon;
  };
  std::vector<std::vector<Tally>> bySlot_;
};

// The per-player arrays. They grow on demand instead of stopping at a fixed
// number of players; a slot never seen is an empty name with zero counts.
// Names are views of table rows (they live as long as the tables' text, see
// forgetNames) and teams a byte each (data/team_column.h): with millions of
// players a slot costs no copy of its name, and the arrays of that many
// slots come in huge pages.
struct PlayerSlots {
  PageBackedVector<std::string_view> strName;
  TeamColumn strTeam;
  PageBackedVector<Count> intFrags;
  PageBackedVector<Count> intDeaths;
  PageBackedVector<Count> intSuicides;
  PageBackedVector<Count> intFlagGrabs;
  PageBackedVector<Count> intFCDefends;
  PageBackedVector<Count> intFlagCaptures;
  PageBackedVector<Count> intFlagDefends;
  PageBackedVector<Count> intBaseDefends;
  PageBackedVector<Count> intFCKills;
  PageBackedVector<Count> intSentKill;
  WeaponTallies intWeaponKills;

  std::size_t size() const { return strName.size(); }

  // Makes slots 0 to n - 1 exist; new slots start empty.
  void ensure(std::size_t n);
  // The same for the teams alone: team placement needs a team slot for every
  // roster player, the names and counts only the statistics' players.
  void ensureTeams(std::size_t n);
  // Empties every name, for when the text of the tables goes.
  void forgetNames();
};

}  // namespace korvex
