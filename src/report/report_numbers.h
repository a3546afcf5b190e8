#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/player_slots.h"
#include "report/report_layout.h"
#include "stats/statistics_lists.h"

namespace korvex {

enum class Team { Blue, Red };

// The counts of one Total row of the report: frags, deaths, suicides, the
// six flag counts and the team's flag total.
struct TeamTotals {
  Count frags = 0, deaths = 0, suicides = 0;
  std::array<Count, kFlagColumnCount> flags{};
  Count flagTotal = 0;
};

// The numbers of one report, read where the report reads them: the player
// rows from the player slots, the Total rows from the statistics lists. The
// HTML report and the exports all read through this view, so they cannot
// disagree. It only reads; the slots and lists must outlive it.
class ReportNumbers {
 public:
  // blue Blue players in slots 0 to blue - 1, then red Red players.
  ReportNumbers(const PlayerSlots& slots, const StatisticsLists& lists, std::size_t blue,
                std::size_t red)
      : slots_(slots), lists_(lists), blue_(blue), total_(blue + red), filters_(classFilters()) {}

  // Player rows, in the report's order: Blue first.
  std::size_t players() const { return total_; }
  std::size_t blue() const { return blue_; }
  Team team(std::size_t row) const { return row < blue_ ? Team::Blue : Team::Red; }

  std::string_view name(std::size_t row) const { return slots_.strName[row]; }
  Count frags(std::size_t row) const { return slots_.intFrags[row]; }
  Count deaths(std::size_t row) const { return slots_.intDeaths[row]; }
  Count suicides(std::size_t row) const { return slots_.intSuicides[row]; }
  // Flag grabs, carrier defends, captures, flag defends, base defends,
  // carrier frags: the flag table's order.
  std::array<Count, kFlagColumnCount> flags(std::size_t row) const {
    return {slots_.intFlagGrabs[row],   slots_.intFCDefends[row],   slots_.intFlagCaptures[row],
            slots_.intFlagDefends[row], slots_.intBaseDefends[row], slots_.intFCKills[row]};
  }
  // Inline, as the cells beside it: the team totals and the exports read
  // it for every player.
  Count flagTotal(std::size_t row) const {
    Count total = 0;
    for (Count count : flags(row)) total += count;
    return total;
  }
  Count cell(const ClassCell& cell, std::size_t row) const {
    return cell ? slots_.intWeaponKills(*cell, row) : slots_.intSentKill[row];
  }
  // The class tables that give the player a row: bit t for
  // classTables()[t]. One look at the player's tallies for all eight
  // tables: with many players, reading each one's tallies for every table
  // takes longer than writing the rows.
  ClassTableSet classTablesOf(std::size_t row) const;

  // The texts of a team's Total row as the report copies them: frags,
  // deaths, suicides, then the six flag counts.
  std::array<std::string_view, 3 + kFlagColumnCount> totalsText(Team team) const;
  // The same as numbers, with the team's flag total; none for a team
  // without players.
  std::optional<TeamTotals> totals(Team team) const;

 private:
  std::size_t totalsRow(Team team) const { return team == Team::Blue ? blue_ : total_ + 2; }

  // The tables whose filter holds each weapon tally, and the sentry kills.
  struct ClassFilters {
    std::array<ClassTableSet, kWeaponCount> byWeapon{};
    std::uint64_t weapons = 0;  // a bit for each weapon of any filter
    ClassTableSet bySentryKills = 0;
  };
  static const ClassFilters& classFilters();

  const PlayerSlots& slots_;
  const StatisticsLists& lists_;
  std::size_t blue_;
  std::size_t total_;
  const ClassFilters& filters_;
};

}  // namespace korvex
