#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_numbers.h"

namespace korvex {

inline constexpr std::string_view kJsonFormatName = "korvex-statistics";
inline constexpr int kJsonFormatVersion = 1;

// What an export says about the run beside its numbers.
struct ExportInfo {
  std::string generator;                    // the program and its version
  std::vector<std::filesystem::path> logs;  // the logs analysed, as given
};

// The statistics as one JSON document (UTF-8, ended by a newline): format,
// version, generator, logs, one object per player row of the report in its
// order, and the two Total rows ("null" for a team without players). It is
// handed to write() in pieces, a player at a time, so any number of players
// needs little memory.
void writeJsonExport(const ReportNumbers& numbers, const ExportInfo& info,
                     const std::function<void(std::string_view)>& write);

}  // namespace korvex
