#pragma once
// A deliberately plain second implementation of the whole analysis: tables
// of strings walked row by row, no indexes, no maps. Tests run it beside the
// real core and require identical results.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex::literal {

struct TallyCounts {
  std::string name;
  // Frags, deaths, suicides, the six flag counts in statistics-list order,
  // sentry kills.
  std::array<std::int64_t, 10> counts{};
  std::array<std::int64_t, 41> weaponKills{};
};

struct RunResult {
  // The files the run writes, as bytes.
  std::string logoutputTxt;
  std::string ignoredTxt;  // of the last log loaded
  std::string chatTxt;     // of the last log loaded
  std::string unknownTxt;
  std::string report;

  // The tables as the statistics stage leaves them (before Process empties
  // them): List1 with the unrecognised lines, the kill table less the
  // records the counts took, and so on. Index 0 is List1.
  std::array<std::vector<std::string>, 10> tables;
  // lstName to lstSentKill.
  std::array<std::vector<std::string>, 11> statisticsLists;
  // Player slots 0 to B + R - 1.
  std::vector<TallyCounts> slots;
  // "maximum N" and "value N", in the order the run sets them.
  std::vector<std::string> progress;
};

// One log: File > Open with append mode off (three team passes). Several
// logs: append mode on, each log opened, then Process (two team passes).
RunResult analyseLogs(const std::vector<std::string>& logs);

}  // namespace korvex::literal
