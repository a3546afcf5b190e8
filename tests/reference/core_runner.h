#pragma once
// Runs the real core over logs the way the program does, through
// AnalysisShell and a Host that works in a temporary folder, and collects
// its results in the same shape as the literal analysis.

#include <string>
#include <vector>

#include "reference/literal_analysis.h"

namespace korvex::literal {

struct CoreRun {
  RunResult result;
  // What the run told the user; a clean run tells nothing.
  std::vector<std::string> messages;
  // Empty when the commands ended as expected, else what went wrong.
  std::string failure;
};

// One log: File > Open. Several: Tools > Append, File > Open for each, then
// Process. The report goes to an output folder set in the settings.
CoreRun runCore(const std::vector<std::string>& logs);

}  // namespace korvex::literal
