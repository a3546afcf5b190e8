#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {

// One hidden list of the statistics: text rows in the order appended.
class TextList {
 public:
  void append(std::string text) { rows_.push_back(std::move(text)); }
  std::size_t count() const { return rows_.size(); }
  const std::string& row(std::size_t r) const { return rows_[r]; }
  void clear() { rows_.clear(); }

 private:
  std::vector<std::string> rows_;
};

// The eleven parallel lists that carry player rows, team totals and the
// separator row from the statistics stage to the report.
struct StatisticsLists {
  TextList lstName;
  TextList lstFrags;
  TextList lstDeaths;
  TextList lstSuicides;
  TextList lstFlagGrabs;
  TextList lstFCDefends;
  TextList lstFlagCaptures;
  TextList lstFlagDefends;
  TextList lstBaseDefends;
  TextList lstFCKills;
  TextList lstSentKill;

  static constexpr std::size_t kColumnCount = 11;

  // The lists in column order: lstName first, lstSentKill last.
  std::array<TextList*, kColumnCount> columns() {
    return {&lstName,         &lstFrags,       &lstDeaths,      &lstSuicides,
            &lstFlagGrabs,    &lstFCDefends,   &lstFlagCaptures, &lstFlagDefends,
            &lstBaseDefends,  &lstFCKills,     &lstSentKill};
  }
  std::array<const TextList*, kColumnCount> columns() const {
    return {&lstName,         &lstFrags,       &lstDeaths,      &lstSuicides,
            &lstFlagGrabs,    &lstFCDefends,   &lstFlagCaptures, &lstFlagDefends,
            &lstBaseDefends,  &lstFCKills,     &lstSentKill};
  }

  // Appends one statistics row: one cell to each list, in column order.
  void appendRow(std::array<std::string, kColumnCount> cells);

  std::size_t count() const { return lstName.count(); }
  void clear();
};

}  // namespace korvex
