#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace korvex {

// The methods that get a weapon tally, in the order of the tallies.
// "Suicide" is counted apart and "Magnotron Grenade" has no tally.
inline constexpr std::size_t kWeaponCount = 41;

inline constexpr std::array<std::string_view, kWeaponCount> kWeaponMethods = {
    "Rocket Splash",    "Rocket Hit",       "Turret Grenade",       "Proximity Grenade",
    "Hyperblaster",     "Homing Missile",   "MegaChaingun",         "Minigun",
    "Laser Defense",    "Shrapnel Grenade", "Kamikaze",             "Grenade",
    "Lightning Gun",    "Plasmabomb",       "Sentry Killer",        "SK Splash",
    "Super Shotgun",    "Sentry Rocket",    "Sentry Gun",           "Ion Fuser",
    "Sniper Headshot",  "Sniper Rifle",     "Sniper Legshot",       "Rail Gun",
    "Pipe Bomb",        "Pistol",           "Knife",                "Uzi",
    "Goodyear Grenade", "Handgrenade Hit",  "Handgrenade Splash",   "Disease",
    "Plague Dart",      "Shotgun",          "Napalm Rocket Splash", "Napalm Rocket Hit",
    "Flamethrower",     "Flame Damage",     "Napalm Grenade",       "Freeze Gun",
    "Gauntlet",
};

// Index of a method in kWeaponMethods, by exact comparison.
constexpr std::optional<std::size_t> weaponIndex(std::string_view method) {
  for (std::size_t i = 0; i < kWeaponCount; ++i) {
    if (kWeaponMethods[i] == method) return i;
  }
  return std::nullopt;
}

}  // namespace korvex
