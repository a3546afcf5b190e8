#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "report/json_export.h"
#include "report/report_numbers.h"

namespace korvex {

// The path that stands for standard output (and, as a log, for standard input).
inline const std::filesystem::path kStandardStream = "-";

// Why an export could not be written: the file (or folder) and the reason.
struct ExportProblem {
  std::filesystem::path file;
  std::string reason;
};

// Writes the JSON export to path, or to standard output when path is "-".
// A file is written whole or not at all (a temporary file renamed into place).
std::optional<ExportProblem> writeJsonFile(const std::filesystem::path& path,
                                           const ReportNumbers& numbers, const ExportInfo& info);

// Writes players.csv and teams.csv into dir, creating it when missing; each
// file whole or not at all. Stops at the first file that fails.
std::optional<ExportProblem> writeCsvFiles(const std::filesystem::path& dir,
                                           const ReportNumbers& numbers);

}  // namespace korvex
