// korvex: analyses capture-the-flag console logs into an HTML report.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cli/cli_host.h"
#include "korvex_version.h"
#include "shell/analysis_run.h"
#include "shell/side_dir.h"

namespace {

int exitStatus(korvex::RunOutcome outcome) {
  switch (outcome) {
    case korvex::RunOutcome::ReportOpened:
    case korvex::RunOutcome::Loaded:
      return 0;
    case korvex::RunOutcome::NoFileChosen:
    case korvex::RunOutcome::LogNotRead:
    case korvex::RunOutcome::ReportNotWritten:
    case korvex::RunOutcome::ExportNotWritten:
      return 1;
  }
  return 1;
}

// A usage error found after parsing: one line, the hint, exit status 2.
int usageError(const std::string& text) {
  std::cerr << "korvex: " << text << "\nRun with --help for more information.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Analyses the console log of a team capture-the-flag game into per-player "
               "statistics: an HTML report with frag, flag and weapon tables.\n"
               "One LOG is analysed on its own; several LOGs are loaded one after another "
               "(append mode) and analysed together, the report named after the last. "
               "A LOG of - is read from standard input; gzip-compressed logs are "
               "decompressed as they are read.",
               "korvex"};
  std::vector<std::string> logs;
  std::string outputDir;
  std::string sideDir;
  std::string report;
  std::string json;
  std::string csv;
  bool open = false;
  bool quiet = false;
  const CLI::Validator notEmpty(
      [](const std::string& value) { return value.empty() ? std::string("must not be empty") : ""; },
      "", "not empty");
  app.add_option("LOG", logs, "the log file(s) to analyse; - reads standard input")->required();
  auto* outputDirOption =
      app.add_option("-o,--output-dir", outputDir,
                     "write the report into DIR instead of beside the (last) log")
          ->option_text("DIR");
  app.add_option("--report", report,
                 "write the report to FILE (needed when the last LOG is -)")
      ->option_text("FILE")
      ->check(notEmpty)
      ->excludes(outputDirOption);
  app.add_option("--json", json,
                 "also write the statistics as JSON to FILE (- for standard output)")
      ->option_text("FILE")
      ->check(notEmpty);
  app.add_option("--csv", csv, "also write the statistics as players.csv and teams.csv into DIR")
      ->option_text("DIR")
      ->check(notEmpty);
  app.add_option("--side-dir", sideDir,
                 "where logoutput.txt, ignored.txt, chat.txt and unknown.txt go "
                 "(default: the program's folder, or the per-user data folder when that is "
                 "not writable)")
      ->option_text("DIR");
  app.add_flag("--open", open, "open the report with the system's associated application");
  app.add_flag("-q,--quiet", quiet, "no progress bar and no report path on success");
  app.set_version_flag("--version", std::string("korvex ") + korvex::kVersion);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here with 0; every usage error with 2.
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  const auto stdinLogs = std::count(logs.begin(), logs.end(), "-");
  if (stdinLogs > 1) return usageError("standard input (-) can be read only once");
  if (logs.back() == "-" && report.empty()) {
    return usageError("the report of a log read from standard input (-) needs a name: --report FILE");
  }

#if defined(__GLIBC__)
  // Large blocks (tables, buffers) straight from the system and back to it
  // when freed: otherwise the allocator keeps what one stage freed and the
  // peak memory of a long log adds up across stages.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  // A file-size limit must show as a write error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);

  korvex::CliHost::Options options;
  options.logs.assign(logs.begin(), logs.end());
  options.outputDir = outputDir;
  options.programDir = korvex::executableDir(argv[0]);
  options.sideDir = sideDir.empty() ? korvex::defaultSideFileDir(options.programDir)
                                    : std::filesystem::path(sideDir);
  options.open = open;
  options.quiet = quiet;
  korvex::CliHost host(options);
  korvex::AnalysisShell shell(host);
  shell.setOutputs({report, json, csv, std::string("korvex ") + korvex::kVersion});

  korvex::RunOutcome outcome;
  if (logs.size() == 1) {
    outcome = shell.mnuOpen_Click();
  } else {
    shell.mnuAppend_Click();
    for (std::size_t i = 0; i < logs.size(); ++i) {
      outcome = shell.mnuOpen_Click();
      if (outcome != korvex::RunOutcome::Loaded) return exitStatus(outcome);
    }
    outcome = shell.cmdProcess_Click();
  }
  // With the JSON on standard output, the report's path would only spoil it.
  if (outcome == korvex::RunOutcome::ReportOpened && !quiet && json != "-") {
    std::cout << shell.lastReport().string() << "\n";
  }
  // Every file is written and closed by now; handing the working data back
  // piece by piece would only delay the exit of a long run.
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(exitStatus(outcome));
}
