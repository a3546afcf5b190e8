#include "shell/analysis_run.h"

#include <memory>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "io/input_files.h"
#include "io/internal_error.h"
#include "io/private_file.h"
#include "io/text_file.h"
#include "loading/later_log_output.h"
#include "loading/load_file.h"
#include "recognition/kill_check.h"
#include "recognition/line_recognizer.h"
#include "report/csv_export.h"
#include "report/html_report.h"
#include "report/report_numbers.h"
#include "shell/export_files.h"
#include "shell/html_path.h"
#include "shell/unknown_lines.h"
#include "stats/indiv_stats.h"
#include "teams/roster.h"
#include "teams/team_resolution.h"

namespace korvex {
namespace {

// How many times analyse() runs subCheckTeam: Open makes one pass more than Process.
constexpr int kOpenTeamPasses = 3;
constexpr int kProcessTeamPasses = 2;

// Why a command failed, in words.
std::string failureReason() {
  // Rethrows the exception being handled to sort it by type, so this may be called only inside a
  // catch block; elsewhere the bare throw would end the program. The specific types must stand
  // before std::exception, their base.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return errnoReason(ENOMEM);
  } catch (const std::system_error& error) {
    return error.code().message();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace

void AnalysisShell::ClearLists() {
  form_.clearTables();
  lists_.clear();
  loadedLogs_.clear();
  sequence_.clear();
  readAhead_.stop();
  sideProblems_.reset();
  eventLinesLoaded_ = 0;
}

// The command's own outcome passes through unchanged; only an exception leads to the clean-up and
// the message.
template <class Command>
RunOutcome AnalysisShell::guarded(bool process, Command command) {
  try {
    return command();
  } catch (...) {
    const std::string reason = failureReason();
    // What the stages left half done is of no use to a later command.
    ClearLists();
    host_.setVisible(false);
    // An exception skips the line in analyse() that restores the caption, so it is restored here.
    if (process) host_.setProcessCaption("Process");
    const std::string what = chosenLog_.empty() ? std::string("the loaded logs")
                                                : "the log " + chosenLog_.string();
    host_.showMessage({"Cannot analyse " + what + ": " + reason, MessageIcon::Stop, chosenLog_, reason});
    return RunOutcome::Failed;
  }
}

// Switching in either direction empties the tables, so logs loaded in one mode never mix with
// those of the other.
void AnalysisShell::mnuAppend_Click() {
  ClearLists();
  host_.setAppendMode(!host_.appendMode());
}

RunOutcome AnalysisShell::mnuOpen_Click() {
  return guarded(false, [this] { return open(); });
}

RunOutcome AnalysisShell::open() {
  const std::string inputDir = host_.readSetting(kSettingInputDir);
  chosenLog_ =
      host_.chooseLog(inputDir.empty() ? host_.logDialogDir() : std::filesystem::path(inputDir));

  const bool append = host_.appendMode();
  const std::filesystem::path sideDir = host_.sideFileDir();
  std::unique_ptr<WalkedLog> walked;
  if (append) {
    walked = readAhead_.take(chosenLog_, sideDir);
    if (!readAhead_.active()) readAhead_.start(host_.upcomingLogs(), sideDir);
  }
  static const RowRecognizerFactory recognizer = LineRecognizer::factory();
  // Outside append mode the analysis follows at once, and "logoutput.txt"
  // is finished beside it; before the tables go, if the command fails.
  LaterLogOutput laterLogOutput;
  const LoadOutcome load = LoadFile(
      form_, {chosenLog_, append, sideDir, &sequence_, &recognizer, walked.get(), append ? nullptr : &laterLogOutput},
      [this] { ClearLists(); }, host_, sideProblems_);
  switch (load) {
    case LoadOutcome::NoFileChosen:
      return RunOutcome::NoFileChosen;
    case LoadOutcome::Missing:
    case LoadOutcome::Unreadable:
      laterLogOutput.finish();
      return RunOutcome::LogNotRead;
    case LoadOutcome::Loaded:
      break;
  }
  loadedLogs_.push_back(chosenLog_);
  eventLinesLoaded_ = form_.List1.count();
  if (append) return RunOutcome::Loaded;
  return analyse(kOpenTeamPasses, false, &laterLogOutput);
}

RunOutcome AnalysisShell::cmdProcess_Click() {
  return guarded(true, [this] { return analyse(kProcessTeamPasses, true); });
}

RunOutcome AnalysisShell::analyse(int teamPasses, bool process, LaterLogOutput* laterLogOutput) {
  // Its problems are shown before any of the report's, as when it was
  // finished by the load.
  const auto finishLogOutput = [laterLogOutput] {
    if (laterLogOutput != nullptr) laterLogOutput->finish();
  };
  if (process) host_.setProcessCaption("Processing");
  host_.setVisible(true);
  host_.setValue(10);
  // The rows the rules took leave List1, and the rows no rule took are
  // written, while the statistics and the report are made.
  List1Sweep sweep = RecordEvents(form_);
  UnknownLinesFile unknown(form_.List1, std::move(sweep), host_.sideFileDir());
  form_.buildIndexes();
  GetIndividualPlayers(form_);
  host_.setValue(20);
  SplitByColor(form_);
  for (int pass = 0; pass < teamPasses; ++pass) subCheckTeam(form_);
  host_.setValue(30);
  bool reportWritten = false;
  bool exportsWritten = true;
  GetIndivStats(form_, lists_, host_, [&](std::size_t blue, std::size_t red) {
    finishLogOutput();
    reportWritten = writeReport(blue, red);
    exportsWritten = writeExports(blue, red, reportWritten);
  });
  finishLogOutput();
  if (process) host_.setProcessCaption("Process");
  host_.setValue(host_.maximum());
  subOpenHtml(unknown, reportWritten);
  host_.setVisible(false);
  if (process) ClearLists();
  if (!reportWritten) return RunOutcome::ReportNotWritten;
  return exportsWritten ? RunOutcome::ReportOpened : RunOutcome::ExportNotWritten;
}

// A path set through setOutputs wins; otherwise the path is derived from the log last chosen and
// the output folder setting.
std::filesystem::path AnalysisShell::reportPath() {
  if (!outputs_.report.empty()) return outputs_.report;
  return GetHtmlPath(chosenLog_, host_.readSetting(kSettingOutputDir));
}

bool AnalysisShell::writeReport(std::size_t blue, std::size_t red) {
  lastReport_ = reportPath();
  if (lastReport_.empty()) {
    // The report is named after the log last chosen; a cancelled Open after
    // some loads leaves lines to analyse but no name for their report.
    if (!loadedLogs_.empty()) {
      host_.showMessage({"Cannot write the report: no log has been chosen", MessageIcon::Stop, {},
                         "no log has been chosen"});
    } else {
      host_.showMessage({"Nothing loaded yet: open a log first", MessageIcon::Stop, {},
                         "nothing loaded", MessageTopic::NothingLoaded});
    }
    return false;
  }
  if (const std::filesystem::path* log = sequence_.inputs.find(lastReport_)) {
    host_.showMessage({"Cannot write the report " + lastReport_.string() + ": it is the log " +
                           log->string(),
                       MessageIcon::Stop, lastReport_, "it is the log " + log->string()});
    return false;
  }
  AtomicFile report(lastReport_);
  const std::function<void(std::span<const std::string_view>)> writeParts =
      [&](std::span<const std::string_view> parts) { report.writeParts(parts); };
  OutputToHTML(form_.slots, lists_, blue, red, [&](std::string_view bytes) { report.write(bytes); }, &writeParts);
  if (const FileError error = report.commit()) {
    host_.showMessage({"Cannot write the report " + lastReport_.string() + ": " + error.reason,
                       MessageIcon::Stop, lastReport_, error.reason, MessageTopic::ReportNotWritten});
    return false;
  }
  return true;
}

// The exports come from the same slots and lists as the report, while the
// lists still hold this analysis (a Process run empties them at its end).
// Like the report, none is ever written onto a log of the run, nor onto an
// output the same analysis wrote before it (say --json naming the report):
// one would silently replace the other.
bool AnalysisShell::writeExports(std::size_t blue, std::size_t red, bool reportWritten) {
  // No export asked for counts as success.
  if (outputs_.json.empty() && outputs_.csvDir.empty()) return true;
  const ReportNumbers numbers(form_.slots, lists_, blue, red);
  bool written = true;
  // Shows the message and also marks the whole call as failed. It does not return early, so a
  // failed JSON export still leaves the CSV export its turn.
  const auto complain = [&](std::string_view what, const ExportProblem& problem) {
    const bool toStdout = problem.file == kStandardStream;
    const std::string where = toStdout ? std::string("to standard output") : problem.file.string();
    host_.showMessage({"Cannot write the " + std::string(what) + " " + where + ": " + problem.reason,
                       MessageIcon::Stop, toStdout ? std::filesystem::path() : problem.file,
                       problem.reason});
    written = false;
  };
  // What this analysis has written so far, by identity.
  std::vector<std::pair<FileIdentity, std::string>> writtenFiles;
  // Called after a successful write, when the file exists and can be identified. A file without an
  // identity is not recorded.
  const auto noteWritten = [&](const std::filesystem::path& file, const std::string& what) {
    if (const auto identity = identityOf(file)) writtenFiles.emplace_back(*identity, what);
  };
  if (reportWritten) noteWritten(lastReport_, "the report " + lastReport_.string());
  // Says why a path may not be written, or nothing if it may. Comparing identities rather than
  // names catches two spellings of the same file.
  const auto taken = [&](const std::filesystem::path& file) -> std::optional<ExportProblem> {
    if (const std::filesystem::path* log = sequence_.inputs.find(file)) {
      return ExportProblem{file, "it is the log " + log->string()};
    }
    if (const auto identity = identityOf(file)) {
      for (const auto& [other, what] : writtenFiles) {
        if (other == *identity) return ExportProblem{file, "it is " + what};
      }
    }
    return std::nullopt;
  };
  if (!outputs_.json.empty()) {
    const bool toStdout = outputs_.json == kStandardStream;
    // Standard output is no file, so it is neither checked here nor recorded below.
    auto problem = toStdout ? std::nullopt : taken(outputs_.json);
    if (!problem) problem = writeJsonFile(outputs_.json, numbers, {outputs_.generator, loadedLogs_});
    if (problem) complain("JSON export", *problem);
    if (!problem && !toStdout) noteWritten(outputs_.json, "the JSON export " + outputs_.json.string());
  }
  if (!outputs_.csvDir.empty()) {
    // Both CSV names are checked before either is written, so a clash on the teams file also
    // leaves the players file unwritten.
    auto problem = taken(outputs_.csvDir / kPlayersCsvFile);
    if (!problem) problem = taken(outputs_.csvDir / kTeamsCsvFile);
    if (!problem) problem = writeCsvFiles(outputs_.csvDir, numbers);
    if (problem) complain("CSV export", *problem);
  }
  return written;
}

void AnalysisShell::subOpenHtml(UnknownLinesFile& unknown, bool reportWritten) {
  const std::filesystem::path& dir = unknown.dir();
  FileError error = unknown.wait();
  if (!error) error = publishUnlessInput(unknown.file(), dir / kUnknownFile, sequence_.inputs);
  if (error) sideProblems_.report(dir / kUnknownFile, error.reason);
  // The path is derived anew, as for the report itself.
  const auto report = reportPath();
  if (reportWritten) host_.openDocument(report);
}

}  // namespace korvex
