#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "data/player_slots.h"

namespace korvex {
namespace {

// Random sets, whole-slot assignments and counted weapons over a few slots,
// each slot holding none, one or many tallies in turn, read back as a plain map of
// (weapon, slot) to count gives them, also after the slots move as more are
// added. A tally set to 0 reads 0; one never set reads 0. The weapons of a
// slot are those whose count is not 0 (a tally set to 0 is none).
TEST(WeaponTallies, ReadsBackWhatWasSetAndAssigned) {
  std::mt19937 random(11);
  constexpr std::size_t kSlots = 5;
  WeaponTallies tallies;
  tallies.resize(kSlots);
  std::map<std::pair<std::size_t, std::size_t>, Count> expected;
  const auto check = [&](int step) {
    for (std::size_t s = 0; s < kSlots; ++s) {
      std::uint64_t weapons = 0;
      for (std::size_t w = 0; w < kWeaponCount; ++w) {
        const auto at = expected.find({w, s});
        ASSERT_EQ(tallies(w, s), at == expected.end() ? 0 : at->second)
            << "step " << step << " weapon " << w << " slot " << s;
        if (at != expected.end() && at->second != 0) weapons |= std::uint64_t{1} << w;
      }
      ASSERT_EQ(tallies.weaponsOf(s), weapons) << "step " << step << " slot " << s;
    }
  };
  for (int step = 0; step < 400; ++step) {
    const std::size_t slot = random() % kSlots;
    if (random() % 10 == 0) {
      std::array<Count, kWeaponCount> counts{};
      const std::size_t used = random() % 4 == 0 ? random() % kWeaponCount : random() % 3;
      for (std::size_t i = 0; i < used; ++i) counts[random() % kWeaponCount] = static_cast<Count>(random() % 9);
      tallies.assign(slot, counts);
      for (std::size_t w = 0; w < kWeaponCount; ++w) expected[{w, slot}] = counts[w];
    } else if (random() % 10 == 0) {
      // The weapons of a slot's records, repeated and in any order.
      std::vector<std::uint8_t> weapons(random() % 4 == 0 ? random() % 60 : random() % 3);
      for (std::uint8_t& weapon : weapons) weapon = static_cast<std::uint8_t>(random() % kWeaponCount);
      tallies.assignCounted(slot, weapons);
      for (std::size_t w = 0; w < kWeaponCount; ++w) {
        expected[{w, slot}] = static_cast<Count>(std::count(weapons.begin(), weapons.end(), w));
      }
    } else {
      const std::size_t weapon = random() % kWeaponCount;
      const Count value = random() % 3 == 0 ? 0 : static_cast<Count>(random() % 1000) - 100;
      tallies.set(weapon, slot, value);
      expected[{weapon, slot}] = value;
    }
    check(step);
  }
  tallies.resize(kSlots + 1000);
  check(-1);
  for (std::size_t w = 0; w < kWeaponCount; ++w) EXPECT_EQ(tallies(w, kSlots + 999), 0);
  EXPECT_EQ(tallies.weaponsOf(kSlots + 999), 0u);
  EXPECT_THROW(tallies.set(kWeaponCount, 0, 1), std::out_of_range);
  const std::vector<std::uint8_t> pastTheLast = {0, static_cast<std::uint8_t>(kWeaponCount)};
  EXPECT_THROW(tallies.assignCounted(0, pastTheLast), std::out_of_range);
}

}  // namespace
}  // namespace korvex
