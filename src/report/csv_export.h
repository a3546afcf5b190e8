#pragma once

#include <functional>
#include <string_view>

#include "report/report_numbers.h"

namespace korvex {

inline constexpr const char* kPlayersCsvFile = "players.csv";
inline constexpr const char* kTeamsCsvFile = "teams.csv";

// players.csv (RFC 4180, UTF-8, CR LF): a header, then one row per player
// row of the report, in its order: name, team, the frag and flag counts and
// one column per class-table column, named "CLASS/HEADING".
void writePlayersCsv(const ReportNumbers& numbers, const std::function<void(std::string_view)>& write);

// teams.csv: the two Total rows, "blue" then "red", with the same count
// columns; a team without players has empty cells.
void writeTeamsCsv(const ReportNumbers& numbers, const std::function<void(std::string_view)>& write);

// A CSV field: quoted, with its quotes doubled, when it holds a comma, a
// quote or a control character (line breaks included).
std::string csvField(std::string_view text);

}  // namespace korvex
