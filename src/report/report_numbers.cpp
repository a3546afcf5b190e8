/*
 * Works out which class tables list a player and what a team's Total row holds. The first uses
 * table masks per weapon, built once by classFilters() and shared by every ReportNumbers through
 * filters_. The second parses the texts totalsText() takes from the lists, but sums the flag total
 * from the player slots.
 */
#include "report/report_numbers.h"

#include <bit>
#include <charconv>
#include <limits>

#include "io/internal_error.h"

namespace korvex {
namespace {

// Text that does not start with a number, or one too large for Count, gives 0; "12x" gives 12.
Count parseCount(std::string_view text) {
  Count value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

const ReportNumbers::ClassFilters& ReportNumbers::classFilters() {
  static const ClassFilters filters = [] {
    ClassFilters made;
    const auto& tables = classTables();
    // A ninth table's bit, 1u << 8, would be cut to 0 in the eight-bit set and the table silently
    // lost.
    if (tables.size() > std::numeric_limits<ClassTableSet>::digits) internalError("more class tables than a set of them holds");
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const auto bit = static_cast<ClassTableSet>(1u << t);
      for (const ClassCell& filter : tables[t].filter) {
        if (!filter) {
          made.bySentryKills |= bit;
          continue;
        }
        made.byWeapon.at(*filter) |= bit;
        made.weapons |= std::uint64_t{1} << *filter;
      }
    }
    return made;
  }();
  return filters;
}

ClassTableSet ReportNumbers::classTablesOf(std::size_t row) const {
  ClassTableSet tables = 0;
  if (filters_.bySentryKills != 0 && slots_.intSentKill[row] > 0) tables = filters_.bySentryKills;
  // Most players have a tally or two: only those are looked up.
  std::uint64_t weapons = slots_.intWeaponKills.weaponsOf(row) & filters_.weapons;
  // Each turn clears the lowest set bit: 0b1010 gives weapon 1, then 0b1000 gives weapon 3.
  for (; weapons != 0; weapons &= weapons - 1) {
    const auto weapon = static_cast<std::size_t>(std::countr_zero(weapons));
    if (slots_.intWeaponKills(weapon, row) > 0) tables |= filters_.byWeapon[weapon];
  }
  return tables;
}

std::array<std::string_view, 3 + kFlagColumnCount> ReportNumbers::totalsText(Team team) const {
  // With 3 Blue and 2 Red players, row 3 for Blue and row 7 for Red.
  const std::size_t r = totalsRow(team);
  return {lists_.lstFrags.row(r),        lists_.lstDeaths.row(r),       lists_.lstSuicides.row(r),
          lists_.lstFlagGrabs.row(r),    lists_.lstFCDefends.row(r),    lists_.lstFlagCaptures.row(r),
          lists_.lstFlagDefends.row(r),  lists_.lstBaseDefends.row(r),  lists_.lstFCKills.row(r)};
}

std::optional<TeamTotals> ReportNumbers::totals(Team team) const {
  const std::size_t first = team == Team::Blue ? 0 : blue_;
  const std::size_t last = team == Team::Blue ? blue_ : total_;
  if (first == last) return std::nullopt;
  const auto text = totalsText(team);
  TeamTotals totals;
  totals.frags = parseCount(text[0]);
  totals.deaths = parseCount(text[1]);
  totals.suicides = parseCount(text[2]);
  // Relies on totalsText() putting the flag counts from index 3, in the order of flags().
  for (std::size_t f = 0; f < kFlagColumnCount; ++f) totals.flags[f] = parseCount(text[3 + f]);
  // As in the report: the sum of the team's row totals.
  for (std::size_t row = first; row < last; ++row) totals.flagTotal += flagTotal(row);
  return totals;
}

}  // namespace korvex
