/*
 * Counts rows by exact name, either leaving the tables alone or removing what was counted. The
 * Take functions lower what later GetKillCount and GetDeathCount calls return, so the order of
 * calls matters.
 */
#include "stats/counting.h"

#include <algorithm>

namespace korvex {
namespace {

Count countEqual(const Table& table, std::string_view name) {
  return static_cast<Count>(std::count(table.rows().begin(), table.rows().end(), name));
}

// Removes the kill records for which matches(record) holds, from all three
// columns at once; returns how many.
template <class Matches>
Count takeRecords(Form1& form, Matches matches) {
  // Matches are marked first and removed afterwards, so k means the same record in every column
  // while matches reads them. With hits at 1 and 3 of four records, rows 0 and 2 remain and 2 is
  // returned.
  std::vector<bool> taken(form.List2.count());
  Count count = 0;
  for (std::size_t k = 0; k < taken.size(); ++k) {
    if (matches(k)) {
      taken[k] = true;
      ++count;
    }
  }
  if (count > 0) {
    for (Table* column : {&form.List2, &form.List3, &form.List4}) {
      column->keepIf([&](std::size_t k) { return !taken[k]; });
    }
  }
  return count;
}

}  // namespace

Count GetKillCount(const Form1& form, std::string_view name) { return countEqual(form.List2, name); }
Count GetDeathCount(const Form1& form, std::string_view name) { return countEqual(form.List3, name); }
Count GetSentryKills(const Form1& form, std::string_view name) { return countEqual(form.List10, name); }

Count TakeMethodDeaths(Form1& form, std::string_view name, std::string_view method) {
  return takeRecords(form, [&](std::size_t k) {
    return form.List3.row(k) == name && form.List4.row(k) == method;
  });
}

// A record with name as both killer and victim goes to whichever Take call comes first.
Count TakeMethodKills(Form1& form, std::string_view name, std::string_view method) {
  return takeRecords(form, [&](std::size_t k) {
    return form.List2.row(k) == name && form.List4.row(k) == method;
  });
}

}  // namespace korvex
