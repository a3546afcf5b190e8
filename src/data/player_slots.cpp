/*
 * Grows the per-player arrays and keeps each slot's weapon tallies in compact form. The ensure
 * functions only ever enlarge, so a smaller n changes nothing. Tallies are read and changed by
 * place, as placeOf finds it, while whole sets are gathered in a local array first and handed to
 * replace, which picks the storage by their number.
 */
#include "data/player_slots.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvex {

void PlayerSlots::ensureTeams(std::size_t n) {
  if (strTeam.size() < n) strTeam.resize(n);
}

// The slots stay, only their views are cleared, so none is left pointing at text that is gone.
void PlayerSlots::forgetNames() { std::fill(strName.begin(), strName.end(), std::string_view()); }

void PlayerSlots::ensure(std::size_t n) {
  ensureNames(n);
  ensureCounts(n);
}

void PlayerSlots::ensureNames(std::size_t n) {
  if (strName.size() < n) strName.resize(n);
}

void PlayerSlots::ensureCounts(std::size_t n) {
  ensureTeams(n);
  for (auto* counts : {&intFrags, &intDeaths, &intSuicides, &intFlagGrabs, &intFCDefends,
                       &intFlagCaptures, &intFlagDefends, &intBaseDefends, &intFCKills,
                       &intSentKill}) {
    if (counts->size() < n) counts->resize(n);
  }
  if (intWeaponKills.size() < n) intWeaponKills.resize(n);
}

Count WeaponTallies::operator()(std::size_t weapon, std::size_t slot) const {
  const SlotTallies& tallies = bySlot_[slot];
  const std::size_t place = tallies.placeOf(weapon);
  return place < tallies.size() ? tallies.countAt(place) : 0;
}

// Zero for a weapon without a tally stores nothing; zero for one that has a tally stays as a count
// of 0, which weaponsOf skips.
void WeaponTallies::set(std::size_t weapon, std::size_t slot, Count value) {
  if (weapon >= kWeaponCount) throw std::out_of_range("no weapon tally " + std::to_string(weapon));
  SlotTallies& tallies = bySlot_[slot];
  const std::size_t place = tallies.placeOf(weapon);
  if (place < tallies.size()) {
    tallies.countAt(place) = value;
  } else if (value != 0) {
    tallies.add({value, static_cast<std::uint8_t>(weapon)});
  }
}

void WeaponTallies::assign(std::size_t slot, const std::array<Count, kWeaponCount>& counts) {
  std::array<Tally, kWeaponCount> tallies;
  std::size_t used = 0;
  for (std::size_t w = 0; w < kWeaponCount; ++w) {
    if (counts[w] != 0) tallies[used++] = {counts[w], static_cast<std::uint8_t>(w)};
  }
  bySlot_[slot].replace(tallies.data(), used);
}

// Weapons 7, 3, 7 become {7: 2}, {3: 1}, then are sorted to 3, 7. A bad weapon throws before the
// slot is touched.
void WeaponTallies::assignCounted(std::size_t slot, std::span<const std::uint8_t> weapons) {
  std::array<Tally, kWeaponCount> tallies;
  std::size_t used = 0;
  for (const std::uint8_t weapon : weapons) {
    if (weapon >= kWeaponCount) throw std::out_of_range("no weapon tally " + std::to_string(weapon));
    std::size_t place = 0;
    while (place < used && tallies[place].weapon != weapon) ++place;
    if (place == used) tallies[used++] = {0, weapon};
    ++tallies[place].count;
  }
  // In weapon order, as assign leaves them.
  std::sort(tallies.begin(), tallies.begin() + static_cast<std::ptrdiff_t>(used),
            [](const Tally& a, const Tally& b) { return a.weapon < b.weapon; });
  bySlot_[slot].replace(tallies.data(), used);
}

// With one tally the union holds a count and no pointer, so it is compared apart; 1 is then
// size(), meaning none.
std::size_t WeaponTallies::SlotTallies::placeOf(std::size_t weapon) const {
  if (size_ == 1) return weapon_ == weapon ? 0 : 1;
  for (std::size_t i = 0; i < size_; ++i) {
    if (many()[i].weapon == weapon) return i;
  }
  return size_;
}

// The old array goes first, so tallies must not point into it. size_ is set last: should new
// throw, the slot is left empty rather than naming an array it lacks.
void WeaponTallies::SlotTallies::replace(const Tally* tallies, std::size_t count) {
  release();
  if (count == 1) {
    value_.one = tallies[0].count;
    weapon_ = tallies[0].weapon;
  } else if (count > 1) {
    value_.many = new Tally[count];
    std::copy_n(tallies, count, value_.many);
  }
  size_ = static_cast<std::uint8_t>(count);
}

// The weapon must have no tally yet, as set checks; that also keeps the count within kWeaponCount.
// The old tallies are copied out because replace frees them.
void WeaponTallies::SlotTallies::add(Tally tally) {
  std::array<Tally, kWeaponCount> tallies;
  std::size_t count = 0;
  if (size_ == 1) {
    tallies[count++] = {value_.one, weapon_};
  } else {
    for (std::size_t i = 0; i < size_; ++i) tallies[count++] = many()[i];
  }
  tallies[count++] = tally;
  replace(tallies.data(), count);
}

}  // namespace korvex
