#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "data/form1.h"
#include "loading/load_sequence.h"
#include "loading/read_ahead.h"
#include "shell/host.h"
#include "stats/statistics_lists.h"

namespace korvex {

class LaterLogOutput;
class UnknownLinesFile;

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
  Failed,            // out of memory, or another failure that ended the command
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
//
// No output is ever written onto an input of the run (every log loaded
// since the tables were last emptied, compared by identity). A command that
// fails on the way (out of memory, a thread that cannot be had, any other
// exception) shows one message naming the log and the reason, empties the
// tables and returns Failed; the program goes on.
class AnalysisShell {
 public:
  explicit AnalysisShell(Host& host) : host_(host), sideProblems_(host) {}

  RunOutcome mnuOpen_Click();
  RunOutcome cmdProcess_Click();
  void mnuAppend_Click();

  // Empties the ten working tables, then the eleven statistics lists, and
  // forgets the logs loaded; the player slots and all files stay (files held
  // open for an append sequence are let go, their temporary names removed).
  void ClearLists();

  // The report's path and the exports of every later analysis.
  void setOutputs(RunOutputs outputs) { outputs_ = std::move(outputs); }

  Form1& form() { return form_; }
  StatisticsLists& lists() { return lists_; }
  // The report path the last analysis wrote or tried to write.
  const std::filesystem::path& lastReport() const { return lastReport_; }
  // The logs loaded since the tables were last emptied, by identity: no
  // output is written onto one of them.
  const InputFiles& inputs() const { return sequence_.inputs; }
  // How many event lines those loads put into List1.
  std::size_t eventLinesLoaded() const { return eventLinesLoaded_; }

 private:
  RunOutcome open();
  // laterLogOutput: the load's "logoutput.txt", finished before the report.
  RunOutcome analyse(int teamPasses, bool process, LaterLogOutput* laterLogOutput = nullptr);
  // Runs a command; turns an exception into a message and Failed.
  template <class Command>
  RunOutcome guarded(bool process, Command command);
  bool writeReport(std::size_t blue, std::size_t red);
  bool writeExports(std::size_t blue, std::size_t red, bool reportWritten);
  std::filesystem::path reportPath();
  // Puts "unknown.txt" in place once its rows are written, then opens the report.
  void subOpenHtml(UnknownLinesFile& unknown, bool reportWritten);

  Host& host_;
  Form1 form_;
  StatisticsLists lists_;
  LoadSequence sequence_;
  SideFileProblems sideProblems_;  // once per run: reset by ClearLists
  std::filesystem::path chosenLog_;
  std::filesystem::path lastReport_;
  std::vector<std::filesystem::path> loadedLogs_;
  std::size_t eventLinesLoaded_ = 0;
  RunOutputs outputs_;
  // In append mode, the logs the host will choose next, walked ahead; last,
  // so that its walks end before anything else goes.
  ReadAhead readAhead_;
};

}  // namespace korvex
