#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvex {

// A count of a class table: a weapon tally (its index in kWeaponMethods), or
// without an index the sentry guns destroyed.
using ClassCell = std::optional<std::size_t>;

struct ClassColumn {
  std::string_view heading;  // as the report prints it: "Sentry", "SSG", ...
  ClassCell cell;
};

// One weapon table of the report, in the report's order. The exports use
// the same table, so names, columns and counts are those of the report.
struct ClassTable {
  std::string_view name;  // "Marine", ..., "Assassin/Recon/Nurse", "Other"
  std::vector<ClassColumn> columns;
  std::vector<ClassCell> filter;  // a player gets a row when one of these is above 0
};

// The eight class tables, "Marine" first, "Other" last.
const std::vector<ClassTable>& classTables();

// Some of the class tables: bit t for classTables()[t].
using ClassTableSet = std::uint8_t;

// The six flag-table columns, in the order of the flag table.
inline constexpr std::size_t kFlagColumnCount = 6;

}  // namespace korvex
