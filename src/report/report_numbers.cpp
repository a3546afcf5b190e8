#include "report/report_numbers.h"

#include <charconv>

namespace korvex {
namespace {

Count parseCount(std::string_view text) {
  Count value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

bool ReportNumbers::shownIn(const ClassTable& table, std::size_t row) const {
  // Most players have a tally or two: the others are 0 without a look-up.
  const std::uint64_t weapons = slots_.intWeaponKills.weaponsOf(row);
  for (const ClassCell& filter : table.filter) {
    if (filter && (weapons >> *filter & 1) == 0) continue;
    if (cell(filter, row) > 0) return true;
  }
  return false;
}

std::array<std::string_view, 3 + kFlagColumnCount> ReportNumbers::totalsText(Team team) const {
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
  for (std::size_t f = 0; f < kFlagColumnCount; ++f) totals.flags[f] = parseCount(text[3 + f]);
  // As in the report: the sum of the team's row totals.
  for (std::size_t row = first; row < last; ++row) totals.flagTotal += flagTotal(row);
  return totals;
}

}  // namespace korvex
