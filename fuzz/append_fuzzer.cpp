// Append mode over two logs: Tools > Append, File > Open twice, Process, on
// bytes from libFuzzer cut into the two logs at the first kLogSeparator (no
// separator: the second log is empty). The report must equal that of one
// log holding the first log's lines followed by the second's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "fuzz_host.h"
#include "loading/load_file.h"
#include "shell/analysis_run.h"

using namespace korvex;
using namespace korvex::fuzz;

namespace {

// The cut takes the separator's own line feeds with it. "a\n=== NEXT LOG ===\nb" gives the logs
// "a" and "b", and that "a" has no break left, so it is not a line. Later separators stay in the
// second log as plain text.
constexpr std::string_view kLogSeparator = "\n=== NEXT LOG ===\n";

// The bytes of one run's report and unknown.txt, held in memory because the joined run writes its
// own under the same names.
struct ProcessResult {
  std::string report;
  std::string unknown;
};

void requireEmptyTables(AnalysisShell& shell) {
  Form1& form = shell.form();
  for (const Table* table : {&form.List1, &form.List2, &form.List3, &form.List4, &form.List5,
                             &form.List6, &form.List7, &form.List8, &form.List9, &form.List10}) {
    require(table->count() == 0, "a working table is not empty after Process");
  }
  for (const TextList* list : shell.lists().columns()) {
    require(list->count() == 0, "a statistics list is not empty after Process");
  }
}

// Needs append mode on and second.log as the last log opened, since the report takes its name from
// that log. It is looked for in the scratch folder itself, wherever the log lies.
ProcessResult requireProcessed(AnalysisShell& shell, FuzzHost& host) {
  const auto& dir = scratchDir();
  require(host.opened().empty(), "a report was opened in append mode before Process");
  require(shell.cmdProcess_Click() == RunOutcome::ReportOpened, "Process did not open its report");
  require(host.opened().size() == 1 && host.opened().front() == dir / "second.html",
          "the report opened is not named after the last log");
  require(host.appendMode(), "Process left append mode");
  requireEmptyTables(shell);
  return {requireReport(dir / "second.html"), readBytes(dir / kUnknownFile)};
}

// Opens the log in append mode; returns how many lines logoutput.txt gained.
std::size_t requireAppended(AnalysisShell& shell, const std::filesystem::path& log,
                            std::string_view bytes, std::size_t keptBefore) {
  const auto& dir = scratchDir();
  // Open takes the log at the front of the host's queue, so calls must follow the order of
  // queueLog.
  require(shell.mnuOpen_Click() == RunOutcome::Loaded, "an append-mode Open did not just load");
  const std::size_t kept = textFileLines(dir / kLogOutputFile);
  // Also keeps the unsigned subtractions below from wrapping.
  require(kept >= keptBefore, "logoutput.txt lost the earlier log's lines");
  // logoutput.txt grows with each appended log, while ignored.txt holds the latest log only. With
  // 2 lines kept before, a log of 4 lines that has 2 ignored must bring logoutput.txt to 4: 4 - 2
  // + 2 = 4.
  require(kept - keptBefore + textFileLines(dir / kIgnoredFile) == lineBreaks(bytes),
          "ignored.txt and the new lines of logoutput.txt do not cover the log");
  require(readBytes(log) == bytes, "the log was changed");
  return kept - keptBefore;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find(kLogSeparator);
  const std::string_view first = input.substr(0, cut);
  // Without the test for npos, adding the separator's 18 bytes would wrap round to 17, and substr
  // would throw on a shorter input or cut at a meaningless place.
  const std::string_view second =
      cut == std::string_view::npos ? std::string_view{} : input.substr(cut + kLogSeparator.size());

  const auto& dir = scratchDir();
  const auto firstLog = dir / "first.log";
  const auto secondLog = dir / "second.log";
  writeBytes(firstLog, first);
  writeBytes(secondLog, second);

  FuzzHost host(dir);
  host.queueLog(firstLog);
  host.queueLog(secondLog);
  AnalysisShell shell(host);
  shell.mnuAppend_Click();
  require(host.appendMode(), "Tools > Append did not turn append mode on");
  const std::size_t kept = requireAppended(shell, firstLog, first, 0);
  requireAppended(shell, secondLog, second, kept);
  const ProcessResult appended = requireProcessed(shell, host);
  require(host.messages().empty(), "readable logs gave a message");

  // Text after the first log's last break is no line, so it is left out.
  const std::size_t lastBreak = first.find_last_of("\r\n");
  // For "a\nb" and "c\n" this gives "a\nc\n"; keeping the "b" would fuse it with "c" into a line
  // that neither log has.
  std::string joined(lastBreak == std::string_view::npos ? std::string_view{}
                                                         : first.substr(0, lastBreak + 1));
  joined += second;
  // A folder of its own lets the joined log be called second.log too, so both runs name their
  // report second.html.
  const auto joinedDir = dir / "joined";
  std::filesystem::create_directories(joinedDir);
  writeBytes(joinedDir / "second.log", joined);

  FuzzHost joinedHost(dir);
  joinedHost.queueLog(joinedDir / "second.log");
  AnalysisShell joinedShell(joinedHost);
  joinedShell.mnuAppend_Click();
  // Zero holds only if a new shell's first Open starts logoutput.txt afresh: the lines of the run
  // above are still in the folder and would count as new.
  requireAppended(joinedShell, joinedDir / "second.log", joined, 0);
  const ProcessResult single = requireProcessed(joinedShell, joinedHost);
  require(appended.report == single.report, "two appended logs and their joined lines differ in the report");
  require(appended.unknown == single.unknown, "two appended logs and their joined lines differ in unknown.txt");
  return 0;
}
