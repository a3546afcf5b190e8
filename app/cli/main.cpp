// korvex: analyses capture-the-flag console logs into an HTML report.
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
      return 1;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Analyses the console log of a team capture-the-flag game into per-player "
               "statistics: an HTML report with frag, flag and weapon tables.\n"
               "One LOG is analysed on its own; several LOGs are loaded one after another "
               "(append mode) and analysed together, the report named after the last.",
               "korvex"};
  std::vector<std::string> logs;
  std::string outputDir;
  std::string sideDir;
  bool open = false;
  bool quiet = false;
  app.add_option("LOG", logs, "the log file(s) to analyse")->required();
  app.add_option("-o,--output-dir", outputDir,
                 "write the report into DIR instead of beside the (last) log")
      ->option_text("DIR");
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
  if (outcome == korvex::RunOutcome::ReportOpened && !quiet) {
    std::cout << shell.lastReport().string() << "\n";
  }
  // Every file is written and closed by now; handing the working data back
  // piece by piece would only delay the exit of a long run.
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(exitStatus(outcome));
}
