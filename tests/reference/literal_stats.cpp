// The statistics stage as plain loops: the five counting routines walk
// whole tables, the two Take routines remove what they count as they walk.
#include "reference/literal_form.h"

namespace korvex::literal {
namespace {

// Whole names are compared, case included, so Bob does not collect the records of Bobby.
Count countEqual(const Table& table, const std::string& name) {
  const std::size_t n = table.count();
  Count count = 0;
  for (std::size_t r = 0; r < n; ++r) {
    if (table.row(r) == name) ++count;
  }
  return count;
}

// A kill record is spread over three parallel tables: killer, victim and method at the same row.
// Removing from only one of them would pair every later killer with the wrong victim or method.
void removeKillRecord(LiteralForm& form, std::size_t r) {
  form.List2.remove(r);
  form.List3.remove(r);
  form.List4.remove(r);
}

// Walks the kill table and removes each record whose column `who` equals
// name and whose method equals method; returns how many it removed.
Count takeRecords(LiteralForm& form, const Table& who, const std::string& name,
                  const std::string& method) {
  Count count = 0;
  std::size_t r = 0;
  // The count is read anew each time, because removals shrink the table. After a removal r stays
  // put, since the next record has moved up into its place: with matches at rows 1 and 2, both are
  // taken at r = 1.
  while (r < form.List2.count()) {
    if (who.row(r) == name && form.List4.row(r) == method) {
      ++count;
      removeKillRecord(form, r);
    } else {
      ++r;
    }
  }
  return count;
}

}  // namespace

Count GetKillCount(LiteralForm& form, const std::string& name) { return countEqual(form.List2, name); }
Count GetDeathCount(LiteralForm& form, const std::string& name) { return countEqual(form.List3, name); }
Count GetSentryKills(LiteralForm& form, const std::string& name) { return countEqual(form.List10, name); }

// Matches the victim column, whereas TakeMethodKills matches the killer. Either way the records
// are gone afterwards, so a second call with the same arguments returns 0.
Count TakeMethodDeaths(LiteralForm& form, const std::string& name, const std::string& method) {
  return takeRecords(form, form.List3, name, method);
}

Count TakeMethodKills(LiteralForm& form, const std::string& name, const std::string& method) {
  return takeRecords(form, form.List2, name, method);
}

namespace {

void countFirstPass(LiteralForm& form, const std::string& name, std::size_t slot) {
  Slots& s = form.slots;
  s.strName[slot] = name;
  s.intFrags[slot] = GetKillCount(form, name);
  s.intDeaths[slot] = GetDeathCount(form, name);
  // Deaths are counted before the suicides are removed, so intDeaths includes them: 5 records as
  // victim, 2 of them suicides, give 5 deaths and 2 suicides.
  s.intSuicides[slot] = TakeMethodDeaths(form, name, "Suicide");
}

void countSecondPass(LiteralForm& form, const std::string& name, std::size_t slot,
                     std::size_t flagIndex) {
  Slots& s = form.slots;
  s.strName[slot] = name;
  s.intFlagGrabs[slot] = GetFlagInfo(form, name, "Flag Grab", flagIndex);
  s.intFCDefends[slot] = GetFlagInfo(form, name, "FC Defense", flagIndex);
  s.intFlagCaptures[slot] = GetFlagInfo(form, name, "Flag Capture", flagIndex);
  s.intFlagDefends[slot] = GetFlagInfo(form, name, "Flag Defense", flagIndex);
  s.intBaseDefends[slot] = GetFlagInfo(form, name, "Base Defense", flagIndex);
  s.intFCKills[slot] = GetFlagInfo(form, name, "FC Frag", flagIndex);
  s.intSentKill[slot] = GetSentryKills(form, name);
  for (std::size_t m = 0; m < kTallyCount; ++m) {
    s.intWeaponKills[m][slot] = TakeMethodKills(form, name, kTallyMethods[m]);
  }
  form.setProgressValue(static_cast<Count>(slot) * 100 + 30);
}

// One statistics row: the name, then the ten counts in list order.
void appendStatisticsRow(LiteralForm& form, const std::array<std::string, kStatisticsListCount>& cells) {
  auto lists = form.lists.all();
  // Every list gets one cell per row, empty or not, which keeps the lists in step and lets a row
  // number mean the same player in each.
  for (std::size_t c = 0; c < kStatisticsListCount; ++c) lists[c]->append(cells[c]);
}

std::array<std::string, kStatisticsListCount> playerRow(const Slots& s, std::size_t slot) {
  auto n = [](Count value) { return std::to_string(value); };
  return {s.strName[slot],          n(s.intFrags[slot]),        n(s.intDeaths[slot]),
          n(s.intSuicides[slot]),   n(s.intFlagGrabs[slot]),    n(s.intFCDefends[slot]),
          n(s.intFlagCaptures[slot]), n(s.intFlagDefends[slot]), n(s.intBaseDefends[slot]),
          n(s.intFCKills[slot]),    n(s.intSentKill[slot])};
}

// The totals row of slots first to first + players - 1. The Blue sums of the
// nine columns before "Sentry Kills" start empty rather than at 0.
std::array<std::string, kStatisticsListCount> totalsRow(const Slots& s, std::size_t first,
                                                        std::size_t players, bool emptyStart) {
  const std::vector<Count>* columns[] = {&s.intFrags,       &s.intDeaths,      &s.intSuicides,
                                         &s.intFlagGrabs,   &s.intFCDefends,   &s.intFlagCaptures,
                                         &s.intFlagDefends, &s.intBaseDefends, &s.intFCKills,
                                         &s.intSentKill};
  std::array<std::string, kStatisticsListCount> cells;
  cells[0] = "Totals";
  for (std::size_t c = 1; c < kStatisticsListCount; ++c) {
    // This matters only when the team has no players: the nine sums then stay empty strings, while
    // the last column, the sentry kills, still shows 0. With players the result is the same either
    // way.
    const bool startsEmpty = emptyStart && c < kStatisticsListCount - 1;
    if (startsEmpty && players == 0) continue;
    Count sum = 0;
    for (std::size_t slot = first; slot < first + players; ++slot) sum += (*columns[c - 1])[slot];
    cells[c] = std::to_string(sum);
  }
  return cells;
}

}  // namespace

// Needs the teams already placed, and uses up the kill table: suicides and tallied kills are
// removed from it on the way.
void GetIndivStats(LiteralForm& form) {
  const std::size_t blue = form.List8.count();
  const std::size_t red = form.List9.count();
  Slots& s = form.slots;
  s.ensure(blue + red);
  for (std::size_t slot = 0; slot < s.size(); ++slot) {
    s.strName[slot] = "";
    for (auto* counts : {&s.intFrags, &s.intDeaths, &s.intFlagGrabs, &s.intFCDefends,
                         &s.intFlagCaptures, &s.intFlagDefends, &s.intBaseDefends, &s.intFCKills}) {
      (*counts)[slot] = 0;
    }
  }
  // Each player stands for 100 steps: with 5 players the maximum is 550, and the last slot reports
  // 4 * 100 + 30 = 430.
  const Count maximum = static_cast<Count>(blue + red) * 100 + 50;
  form.setProgressMaximum(maximum);

  for (std::size_t i = 0; i < blue; ++i) countFirstPass(form, form.List8.row(i), i);
  for (std::size_t j = 0; j < red; ++j) countFirstPass(form, form.List9.row(j), blue + j);

  form.setProgressMaximum(maximum);

  // The first pass must be finished for both teams before this one starts. If Bob killed Ann, his
  // weapon tally removes that record, and Ann's death would be missing if it had not been counted
  // yet.
  for (std::size_t i = 0; i < blue; ++i) countSecondPass(form, form.List8.row(i), i, i);
  for (std::size_t j = 0; j < red; ++j) countSecondPass(form, form.List9.row(j), blue + j, j);

  form.setProgressValue(form.progressMaximum * 8 / 10);

  // The report finds its totals by row number, so this order is fixed: Blue players, Blue totals,
  // separator, Red players, Red totals, which makes blue + red + 3 rows in all.
  for (std::size_t slot = 0; slot < blue; ++slot) appendStatisticsRow(form, playerRow(s, slot));
  appendStatisticsRow(form, totalsRow(s, 0, blue, true));
  std::array<std::string, kStatisticsListCount> separator;
  separator.fill(" ");
  appendStatisticsRow(form, separator);
  for (std::size_t slot = blue; slot < blue + red; ++slot) appendStatisticsRow(form, playerRow(s, slot));
  appendStatisticsRow(form, totalsRow(s, blue, red, false));

  OutputToHTML(form, blue, red);

  form.setProgressValue(form.progressMaximum * 9 / 10);
}

}  // namespace korvex::literal
