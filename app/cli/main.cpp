// korvex: analyses capture-the-flag console logs into an HTML report.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cli/cli_host.h"
#include "app/cli/output.h"
#include "app/cli/watch_mode.h"
#include "io/temp_files.h"
#include "io/termination.h"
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
    case korvex::RunOutcome::Failed:
      return 1;
  }
  return 1;
}

// The longest --interval: a day.
constexpr double kLongestInterval = 86400;

// Whether the environment asks the watch to look every interval instead of
// waiting for notice (KORVEX_WATCH_POLLING set and not "0").
bool pollingForced() {
  const char* value = std::getenv("KORVEX_WATCH_POLLING");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// A usage error found after parsing: one line, the hint, exit status 2.
int usageError(const std::string& text) {
  std::cerr << "korvex: " << text << "\nRun with --help for more information.\n";
  return 2;
}

// Ends the program: every file is written and closed by now, and handing the
// working data back piece by piece would only delay the exit of a long run.
[[noreturn]] void finish(int status) {
  std::cout.flush();
  std::cerr.flush();
  korvex::temp_files::removeAll();
  std::_Exit(status);
}

int run(int argc, char** argv, const korvex::StandardStreams& streams) {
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
  bool watch = false;
  double interval = 2;
  // An empty LOG, FILE or DIR names no file: a usage error, not a missing file.
  const CLI::Validator notEmpty(
      [](const std::string& value) { return value.empty() ? std::string("must not be empty") : ""; },
      "", "not empty");
  app.add_option("LOG", logs, "the log file(s) to analyse; - reads standard input")
      ->required()
      ->check(notEmpty);
  auto* outputDirOption =
      app.add_option("-o,--output-dir", outputDir,
                     "write the report into DIR instead of beside the (last) log")
          ->option_text("DIR")
          ->check(notEmpty);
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
                 "where logoutput.txt, ignored.txt, chat.txt and unknown.txt go, made when "
                 "missing (default: the program's folder, or the per-user data folder when that "
                 "is not writable or is a system folder such as /usr/bin)")
      ->option_text("DIR")
      ->check(notEmpty);
  app.add_flag("--open", open,
               "open the report with the system's associated application (with --watch: the "
               "live page)");
  app.add_flag("-q,--quiet", quiet,
               "no progress bar and no report path on success (with --watch: no line per "
               "refresh)");
  auto* watchOption =
      app.add_flag("--watch", watch,
                   "follow LOG while it is written: analyse it again whenever it grows, is "
                   "truncated or is replaced, and keep a live page beside the report "
                   "(exactly one LOG, a file; ends on Ctrl+C)");
  // Parsed as text: a number's own parser would take "nan" and "inf".
  const CLI::Validator seconds(
      [](const std::string& value) {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        const bool plain = !value.empty() && end == value.c_str() + value.size() &&
                           value.find_first_not_of("0123456789.") == std::string::npos;
        if (!plain || !(number > 0) || number > kLongestInterval) {
          return std::string("must be a number of seconds above 0 and at most 86400");
        }
        return std::string();
      },
      "", "seconds");
  app.add_option("--interval", interval,
                 "with --watch: refresh at most every SECONDS, and within SECONDS of a change "
                 "(default 2; fractions allowed)")
      ->option_text("SECONDS")
      ->check(seconds)
      ->needs(watchOption);
  app.set_version_flag("--version", std::string("korvex ") + korvex::kVersion);
  // A usage error quotes the arguments it is about, which may be file names:
  // they cannot forge a line of output either.
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return korvex::printable(error.what()) + "\nRun with --help for more information.\n";
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here with 0, once their text is out; every
    // usage error with 2.
    std::ostringstream text;
    if (app.exit(error, text, std::cerr) != 0) return 2;
    const korvex::FileError written = streams.outputClosed
                                          ? korvex::FileError{korvex::errnoReason(EBADF)}
                                          : korvex::writeToStandardOutput(text.str());
    if (written) {
      std::cerr << "korvex: cannot write to standard output: " << written.reason << "\n";
      return 1;
    }
    return 0;
  }
  const auto stdinLogs = std::count(logs.begin(), logs.end(), "-");
  if (stdinLogs > 1) return usageError("standard input (-) can be read only once");
  if (watch && logs.size() != 1) return usageError("--watch follows exactly one LOG");
  if (watch && logs.front() == "-") {
    return usageError("--watch follows a log file, not standard input (-)");
  }
  if (logs.back() == "-" && report.empty()) {
    return usageError("the report of a log read from standard input (-) needs a name: --report FILE");
  }
  // A closed stream was put on /dev/null: it must not pass for an empty log
  // or a written export.
  if (stdinLogs > 0 && streams.inputClosed) {
    std::cerr << "korvex: Cannot read the log -: " << korvex::errnoReason(EBADF) << "\n";
    return 1;
  }
  if (json == "-" && streams.outputClosed) {
    std::cerr << "korvex: Cannot write the JSON export to standard output: "
              << korvex::errnoReason(EBADF) << "\n";
    return 1;
  }

#if defined(__GLIBC__)
  // Large blocks (tables, buffers) straight from the system and back to it
  // when freed: otherwise the allocator keeps what one stage freed and the
  // peak memory of a long log adds up across stages.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif

  korvex::CliHost::Options options;
  options.logs.assign(logs.begin(), logs.end());
  options.outputDir = outputDir;
  options.programDir = korvex::executableDir(argv[0]);
  if (!sideDir.empty()) {
    // When it cannot be made, writing each side file says why, once.
    std::error_code ec;
    std::filesystem::create_directories(sideDir, ec);
  }
  options.sideDir = sideDir.empty() ? korvex::defaultSideFileDir(options.programDir)
                                    : std::filesystem::path(sideDir);
  options.open = open;
  options.quiet = quiet;
  const korvex::RunOutputs outputs{report, json, csv, std::string("korvex ") + korvex::kVersion};
  if (watch) {
    korvex::WatchSettings settings;
    settings.log = logs.front();
    settings.host = options;
    settings.outputs = outputs;
    settings.interval = std::chrono::duration<double>(interval);
    settings.open = open;
    settings.quiet = quiet;
    settings.printLivePage = !quiet && json != "-";
    settings.standardOutputClosed = streams.outputClosed;
    settings.forcePolling = pollingForced();
    return korvex::runWatch(settings);
  }
  korvex::CliHost host(options);
  korvex::AnalysisShell shell(host);
  shell.setOutputs(outputs);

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
  int status = exitStatus(outcome);
  if (outcome == korvex::RunOutcome::ReportOpened && host.openFailed()) status = 1;
  // With the JSON on standard output, the report's path would only spoil it.
  if (outcome == korvex::RunOutcome::ReportOpened && !quiet && json != "-") {
    const korvex::FileError error =
        streams.outputClosed ? korvex::FileError{korvex::errnoReason(EBADF)}
                             : korvex::writeToStandardOutput(
                                   korvex::printable(shell.lastReport().string()) + "\n");
    if (error) {
      std::cerr << "korvex: cannot write the report's path to standard output: " << error.reason << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // First, before any thread starts: every later thread inherits the block.
  korvex::termination::start();
  const korvex::StandardStreams streams = korvex::guardStandardStreams();
  // A file-size limit must show as a write error, and a closed pipe as a
  // failed write, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  try {
    finish(run(argc, argv, streams));
  } catch (const std::bad_alloc&) {
    std::cerr << "korvex: " << korvex::errnoReason(ENOMEM) << "\n";
  } catch (const std::exception& error) {
    std::cerr << "korvex: " << korvex::printable(error.what()) << "\n";
  }
  finish(1);
}
