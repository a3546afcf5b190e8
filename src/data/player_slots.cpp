#include "data/player_slots.h"

namespace korvex {

void PlayerSlots::ensure(std::size_t n) {
  if (n <= strName.size()) return;
  strName.resize(n);
  strTeam.resize(n);
  for (auto* counts : {&intFrags, &intDeaths, &intSuicides, &intFlagGrabs, &intFCDefends,
                       &intFlagCaptures, &intFlagDefends, &intBaseDefends, &intFCKills,
                       &intSentKill}) {
    counts->resize(n, 0);
  }
  for (auto& tally : intWeaponKills) tally.resize(n, 0);
}

}  // namespace korvex
