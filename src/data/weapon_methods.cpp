/*
 * Finds a method's tally index by comparing it with kWeaponMethods in order.
 */
#include "data/weapon_methods.h"

namespace korvex {

std::optional<std::size_t> weaponIndex(std::string_view method) {
  for (std::size_t i = 0; i < kWeaponCount; ++i) {
    if (kWeaponMethods[i] == method) return i;
  }
  return std::nullopt;
}

}  // namespace korvex
