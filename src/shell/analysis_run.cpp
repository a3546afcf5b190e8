#include "shell/analysis_run.h"

#include "io/text_file.h"
#include "loading/load_file.h"
#include "recognition/kill_check.h"
#include "report/html_report.h"
#include "shell/html_path.h"
#include "stats/indiv_stats.h"
#include "teams/roster.h"
#include "teams/team_resolution.h"

namespace korvex {
namespace {

constexpr int kOpenTeamPasses = 3;
constexpr int kProcessTeamPasses = 2;

}  // namespace

void AnalysisShell::ClearLists() {
  form_.clearTables();
  lists_.clear();
  loadedSinceClear_ = false;
}

void AnalysisShell::mnuAppend_Click() {
  ClearLists();
  host_.setAppendMode(!host_.appendMode());
}

RunOutcome AnalysisShell::mnuOpen_Click() {
  const std::string inputDir = host_.readSetting(kSettingInputDir);
  chosenLog_ =
      host_.chooseLog(inputDir.empty() ? host_.logDialogDir() : std::filesystem::path(inputDir));

  SideFileProblems sideProblems(host_);
  const bool append = host_.appendMode();
  const LoadOutcome load = LoadFile(form_, {chosenLog_, append, host_.sideFileDir()},
                                    [this] { ClearLists(); }, host_, sideProblems);
  switch (load) {
    case LoadOutcome::NoFileChosen:
      return RunOutcome::NoFileChosen;
    case LoadOutcome::Missing:
    case LoadOutcome::Unreadable:
      return RunOutcome::LogNotRead;
    case LoadOutcome::Loaded:
      loadedSinceClear_ = true;
      break;
  }
  if (append) return RunOutcome::Loaded;
  return analyse(kOpenTeamPasses, false, sideProblems);
}

RunOutcome AnalysisShell::cmdProcess_Click() {
  SideFileProblems sideProblems(host_);
  return analyse(kProcessTeamPasses, true, sideProblems);
}

RunOutcome AnalysisShell::analyse(int teamPasses, bool process, SideFileProblems& sideProblems) {
  if (process) host_.setProcessCaption("Processing");
  host_.setVisible(true);
  host_.setValue(10);
  KillCheck(form_);
  GetIndividualPlayers(form_);
  host_.setValue(20);
  SplitByColor(form_);
  for (int pass = 0; pass < teamPasses; ++pass) subCheckTeam(form_);
  host_.setValue(30);
  bool reportWritten = false;
  GetIndivStats(form_, lists_, host_,
                [&](std::size_t blue, std::size_t red) { reportWritten = writeReport(blue, red); });
  if (process) host_.setProcessCaption("Process");
  host_.setValue(host_.maximum());
  subOpenHtml(reportWritten, sideProblems);
  host_.setVisible(false);
  if (process) ClearLists();
  return reportWritten ? RunOutcome::ReportOpened : RunOutcome::ReportNotWritten;
}

bool AnalysisShell::writeReport(std::size_t blue, std::size_t red) {
  lastReport_ = GetHtmlPath(chosenLog_, host_.readSetting(kSettingOutputDir));
  if (lastReport_.empty()) {
    // The report is named after the log last chosen; a cancelled Open after
    // some loads leaves lines to analyse but no name for their report.
    if (loadedSinceClear_) {
      host_.showMessage({"Cannot write the report: no log has been chosen", MessageIcon::Stop, {},
                         "no log has been chosen"});
    } else {
      host_.showMessage({"Nothing loaded yet: open a log first", MessageIcon::Stop, {},
                         "nothing loaded", MessageTopic::NothingLoaded});
    }
    return false;
  }
  AtomicFile report(lastReport_);
  OutputToHTML(form_.slots, lists_, blue, red, [&](std::string_view bytes) { report.write(bytes); });
  if (const FileError error = report.commit()) {
    host_.showMessage({"Cannot write the report " + lastReport_.string() + ": " + error.reason,
                       MessageIcon::Stop, lastReport_, error.reason, MessageTopic::ReportNotWritten});
    return false;
  }
  return true;
}

void AnalysisShell::subOpenHtml(bool reportWritten, SideFileProblems& sideProblems) {
  LineFile unknown(host_.sideFileDir() / kUnknownFile);
  for (std::string_view row : form_.List1.rows()) unknown.writeLine(row);
  if (const FileError error = unknown.close()) sideProblems.report(unknown.path(), error.reason);
  // The path is derived anew, as for the report itself.
  const auto report = GetHtmlPath(chosenLog_, host_.readSetting(kSettingOutputDir));
  if (reportWritten) host_.openDocument(report);
}

}  // namespace korvex
