#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/count_column.h"
#include "data/page_allocator.h"
#include "data/team_column.h"
#include "data/weapon_methods.h"

namespace korvex {

// The weapon tallies of the slots: (w, slot) is the kills of the slot's
// player with kWeaponMethods[w], 0 when never set. A player uses a few of
// the 41 weapons, so a slot keeps only its tallies that are not 0: with
// millions of players the tallies stay small: a slot takes 16 bytes, and
// one with a single tally (most, when players are many) no more.
//
// Threads: as a std::vector; distinct slots may be set from several threads
// at once.
class WeaponTallies {
 public:
  Count operator()(std::size_t weapon, std::size_t slot) const;
  // Throws std::out_of_range for a weapon past the last of kWeaponMethods.
  void set(std::size_t weapon, std::size_t slot, Count value);
  // Sets every tally of a slot at once.
  void assign(std::size_t slot, const std::array<Count, kWeaponCount>& counts);
  // Sets every tally of a slot at once to how often its weapon is among
  // these (each below kWeaponCount, else std::out_of_range): the weapons of
  // a player's records, few for most of millions of players, without a
  // count for each of the 41 weapons.
  void assignCounted(std::size_t slot, std::span<const std::uint8_t> weapons);
  // The weapons of the slot's tallies that are not 0: bit w for
  // kWeaponMethods[w]. Tells in one read which tallies need looking up.
  std::uint64_t weaponsOf(std::size_t slot) const {
    const SlotTallies& tallies = bySlot_[slot];
    std::uint64_t weapons = 0;
    for (std::size_t place = 0; place < tallies.size(); ++place) {
      if (tallies.countAt(place) != 0) weapons |= std::uint64_t{1} << tallies.weaponAt(place);
    }
    return weapons;
  }

  std::size_t size() const { return bySlot_.size(); }
  void resize(std::size_t slots) { bySlot_.resize(slots); }

 private:
  struct Tally {
    Count count;
    std::uint8_t weapon;
  };
  // One slot's tallies: a single one in place, more in an array of their own.
  class SlotTallies {
   public:
    SlotTallies() = default;
    SlotTallies(SlotTallies&& other) noexcept : value_(other.value_), weapon_(other.weapon_), size_(other.size_) {
      other.size_ = 0;
    }
    SlotTallies& operator=(SlotTallies&& other) noexcept {
      if (this != &other) {
        release();
        value_ = other.value_;
        weapon_ = other.weapon_;
        size_ = other.size_;
        other.size_ = 0;
      }
      return *this;
    }
    SlotTallies(const SlotTallies&) = delete;
    SlotTallies& operator=(const SlotTallies&) = delete;
    ~SlotTallies() { release(); }

    std::size_t size() const { return size_; }
    // The place of the weapon's tally among the slot's, or size() for none.
    std::size_t placeOf(std::size_t weapon) const;
    Count countAt(std::size_t place) const { return size_ == 1 ? value_.one : value_.many[place].count; }
    std::size_t weaponAt(std::size_t place) const { return size_ == 1 ? weapon_ : value_.many[place].weapon; }
    Count& countAt(std::size_t place) { return size_ == 1 ? value_.one : value_.many[place].count; }
    // Replaces every tally with these (at most kWeaponCount).
    void replace(const Tally* tallies, std::size_t count);
    void add(Tally tally);

   private:
    Tally* many() const { return value_.many; }
    void release() {
      if (size_ > 1) delete[] value_.many;
      size_ = 0;
    }

    union Value {
      Count one;    // size_ == 1
      Tally* many;  // size_ > 1
    } value_{0};
    std::uint8_t weapon_ = 0;  // of the one tally
    std::uint8_t size_ = 0;
  };
  static_assert(kWeaponCount <= UINT8_MAX);
  static_assert(kWeaponCount <= 64, "weaponsOf has a bit for each weapon");

  PageBackedVector<SlotTallies> bySlot_;
};

// The per-player arrays. They grow on demand instead of stopping at a fixed
// number of players; a slot never seen is an empty name with zero counts.
// Names are views of table rows (they live as long as the tables' text, see
// forgetNames) and teams a byte each (data/team_column.h): with millions of
// players a slot costs no copy of its name, its counts take 2 or 4 bytes
// each while they fit (data/count_column.h), and the arrays of that many slots
// come in huge pages.
struct PlayerSlots {
  PageBackedVector<std::string_view> strName;
  TeamColumn strTeam;
  CountColumn intFrags;
  CountColumn intDeaths;
  CountColumn intSuicides;
  CountColumn intFlagGrabs;
  CountColumn intFCDefends;
  CountColumn intFlagCaptures;
  CountColumn intFlagDefends;
  CountColumn intBaseDefends;
  CountColumn intFCKills;
  CountColumn intSentKill;
  WeaponTallies intWeaponKills;

  std::size_t size() const { return strName.size(); }

  // Makes slots 0 to n - 1 exist; new slots start empty.
  void ensure(std::size_t n);
  // The same for all but the names, and for the names alone: with millions
  // of players the statistics give the names their room once the records
  // are counted (the names are set after, 16 bytes a slot).
  void ensureCounts(std::size_t n);
  void ensureNames(std::size_t n);
  // The same for the teams alone: team placement needs a team slot for every
  // roster player, the names and counts only the statistics' players.
  void ensureTeams(std::size_t n);
  // Empties every name, for when the text of the tables goes.
  void forgetNames();
};

}  // namespace korvex
