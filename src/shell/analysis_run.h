#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "data/form1.h"
#include "shell/host.h"
#include "stats/statistics_lists.h"

namespace korvex {

inline constexpr const char* kUnknownFile = "unknown.txt";

// How a command ended, for a host that needs to tell (the command line's
// exit status).
enum class RunOutcome {
  ReportOpened,      // the analysis ran and its report was written
  Loaded,            // append mode: the log was only loaded
  NoFileChosen,      // "Choose a file!"
  LogNotRead,        // missing or unreadable log: nothing analysed
  ReportNotWritten,  // the analysis ran but its report could not be written
  ExportNotWritten,  // the report was written, but an export was not
};

// What an analysis writes besides the report's default place and the side
// files. Each is written once per analysis, after the report.
struct RunOutputs {
  std::filesystem::path report;  // the report's path; empty: named after the (last) log
  std::filesystem::path json;    // the JSON export; "-": standard output; empty: none
  std::filesystem::path csvDir;  // folder of players.csv and teams.csv; empty: none
  std::string generator;         // the program and version the exports name
};

// The program's commands over the working data: File > Open, the Process
// button and the Tools > Append toggle. Owns the working data (Form1) and
// the statistics lists; talks to the window or command line through Host.
class AnalysisShell {
 public:
  explicit AnalysisShell(Host& host) : host_(host) {}

  RunOutcome mnuOpen_Click();
  RunOutcome cmdProcess_Click();
  void mnuAppend_Click();

  // Empties the ten working tables, then the eleven statistics lists; the
  // player slots and all files stay.
  void ClearLists();

  // The report's path and the exports of every later analysis.
  void setOutputs(RunOutputs outputs) { outputs_ = std::move(outputs); }

  Form1& form() { return form_; }
  StatisticsLists& lists() { return lists_; }
  // The log most recently chosen in the file dialog (empty after a cancel).
  const std::filesystem::path& chosenLog() const { return chosenLog_; }
  // The report path the last analysis wrote or tried to write.
  const std::filesystem::path& lastReport() const { return lastReport_; }
  // The logs loaded since the tables were last emptied, as they were given.
  const std::vector<std::filesystem::path>& loadedLogs() const { return loadedLogs_; }

 private:
  RunOutcome analyse(int teamPasses, bool process, SideFileProblems& sideProblems);
  bool writeReport(std::size_t blue, std::size_t red);
  bool writeExports(std::size_t blue, std::size_t red);
  std::filesystem::path reportPath();
  void subOpenHtml(bool reportWritten, SideFileProblems& sideProblems);

  Host& host_;
  Form1 form_;
  StatisticsLists lists_;
  std::filesystem::path chosenLog_;
  std::filesystem::path lastReport_;
  std::vector<std::filesystem::path> loadedLogs_;
  RunOutputs outputs_;
};

}  // namespace korvex
