#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/first_records.h"
#include "data/name_ids.h"
#include "data/page_allocator.h"
#include "data/table.h"
#include "data/weapon_methods.h"

namespace korvex {

// The kill table with its names numbered: lets the roster, team and
// statistics stages work in time linear in the records instead of scanning
// the table once per player.
struct KillIndex {
  static constexpr std::uint64_t kNoRecord = FirstRecords::kNoRecord;
  // A record's method is the index of its weapon tally, or one of these two.
  static constexpr auto kSuicideMethod = static_cast<std::uint8_t>(kWeaponCount);  // "Suicide"
  static constexpr auto kOtherMethod = static_cast<std::uint8_t>(kWeaponCount + 1);  // no tally
  static_assert(kWeaponCount + 1 <= UINT8_MAX);

  // Every killer and victim name, numbered in the order in which the records
  // first name them (a record's killer before its victim), then "Himself"
  // when no record names it.
  const NameIds& names() const { return shared_ != nullptr ? *shared_ : own_; }
  std::span<const std::uint32_t> killer;  // by record
  std::span<const std::uint32_t> victim;  // by record
  PageBackedVector<std::uint8_t> method;  // by record

  std::size_t records() const { return killer.size(); }
  // The number of "Himself" among names(): it is always one of them.
  std::uint32_t himself() const { return himself_; }

  // By name: the first record with that name as killer or as victim of a
  // real kill (killer not "Himself"), or kNoRecord. Team placement needs
  // them only for the names it may place and finds those in its own walk of
  // the records (markFirstRecordJoins); this is the plain account of all of
  // them, which that walk is checked against.
  FirstRecords firstKills() const;

  // When the killer and victim tables number their rows in one NameIds that
  // holds exactly the names above in that order (as the recognition stage
  // leaves them), the index reads the tables' numbers and names as they are:
  // it is then valid only while the tables stay as they were. Otherwise it
  // numbers the rows' text.
  static KillIndex build(const Table& killers, const Table& victims, const Table& methods);

  KillIndex() = default;
  KillIndex(KillIndex&&) = default;  // the spans keep pointing into the moved vectors
  KillIndex& operator=(KillIndex&&) = default;
  KillIndex(const KillIndex&) = delete;
  KillIndex& operator=(const KillIndex&) = delete;

 private:
  bool takeNumbers(const Table& killers, const Table& victims);
  void numberNames(const Table& killers, const Table& victims);
  void codeMethods(const Table& methods);

  NameIds own_;
  const NameIds* shared_ = nullptr;
  // The number of "Himself", found while the names can be looked up (later
  // the table may have released its slots).
  std::uint32_t himself_ = NameIds::kNone;
  std::vector<std::uint32_t> ownKiller_, ownVictim_;  // when numbered here
};

}  // namespace korvex
