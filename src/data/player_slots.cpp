#include "data/player_slots.h"

#include <algorithm>

namespace korvex {

void PlayerSlots::ensureTeams(std::size_t n) {
  if (strTeam.size() < n) strTeam.resize(n);
}

void PlayerSlots::forgetNames() { std::fill(strName.begin(), strName.end(), std::string_view()); }

void PlayerSlots::ensure(std::size_t n) {
  if (strName.size() < n) strName.resize(n);
  ensureTeams(n);
  for (auto* counts : {&intFrags, &intDeaths, &intSuicides, &intFlagGrabs, &intFCDefends,
                       &intFlagCaptures, &intFlagDefends, &intBaseDefends, &intFCKills,
                       &intSentKill}) {
    if (counts->size() < n) counts->resize(n, 0);
  }
  if (intWeaponKills.size() < n) intWeaponKills.resize(n);
}

Count WeaponTallies::operator()(std::size_t weapon, std::size_t slot) const {
  for (const Tally& tally : bySlot_[slot]) {
    if (tally.weapon == weapon) return tally.count;
  }
  return 0;
}

void WeaponTallies::set(std::size_t weapon, std::size_t slot, Count value) {
  std::vector<Tally>& tallies = bySlot_[slot];
  for (Tally& tally : tallies) {
    if (tally.weapon == weapon) {
      tally.count = value;
      return;
    }
  }
  if (value != 0) tallies.push_back({value, static_cast<std::uint8_t>(weapon)});
}

void WeaponTallies::assign(std::size_t slot, const std::array<Count, kWeaponCount>& counts) {
  std::vector<Tally>& tallies = bySlot_[slot];
  tallies.clear();
  for (std::size_t w = 0; w < kWeaponCount; ++w) {
    if (counts[w] != 0) tallies.push_back({counts[w], static_cast<std::uint8_t>(w)});
  }
  tallies.shrink_to_fit();
}

}  // namespace korvex
