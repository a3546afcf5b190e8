#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/weapon_methods.h"

namespace korvex {

using Count = std::int64_t;  // counts never wrap, however long the log

// The per-player arrays. They grow on demand instead of stopping at a fixed
// number of players; a slot never seen is an empty name with zero counts.
struct PlayerSlots {
  std::vector<std::string> strName;
  std::vector<std::string> strTeam;  // "Red", "Blue" or ""
  std::vector<Count> intFrags;
  std::vector<Count> intDeaths;
  std::vector<Count> intSuicides;
  std::vector<Count> intFlagGrabs;
  std::vector<Count> intFCDefends;
  std::vector<Count> intFlagCaptures;
  std::vector<Count> intFlagDefends;
  std::vector<Count> intBaseDefends;
  std::vector<Count> intFCKills;
  std::vector<Count> intSentKill;
  // intWeaponKills[w][slot]: kills of slot's player with kWeaponMethods[w].
  std::array<std::vector<Count>, kWeaponCount> intWeaponKills;

  std::size_t size() const { return strName.size(); }

  // Makes slots 0 to n - 1 exist; new slots start empty.
  void ensure(std::size_t n);
};

}  // namespace korvex
