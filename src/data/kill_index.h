#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/name_ids.h"
#include "data/table.h"
#include "data/weapon_methods.h"

namespace korvex {

// The kill table with its names numbered: lets the roster, team and
// statistics stages work in time linear in the records instead of scanning
// the table once per player.
struct KillIndex {
  static constexpr std::uint64_t kNoRecord = UINT64_MAX;
  // A record's method is the index of its weapon tally, or one of these two.
  static constexpr auto kSuicideMethod = static_cast<std::uint8_t>(kWeaponCount);  // "Suicide"
  static constexpr auto kOtherMethod = static_cast<std::uint8_t>(kWeaponCount + 1);  // no tally
  static_assert(kWeaponCount + 1 <= UINT8_MAX);

  NameIds names;  // every killer and victim name
  std::vector<std::uint32_t> killer;  // by record
  std::vector<std::uint32_t> victim;  // by record
  std::vector<std::uint8_t> method;   // by record
  // By name: the first record with that name as killer or as victim of a
  // real kill (killer not "Himself").
  std::vector<std::uint64_t> firstKill;

  std::size_t records() const { return killer.size(); }

  static KillIndex build(const Table& killers, const Table& victims, const Table& methods);
};

}  // namespace korvex
