#pragma once

#include <chrono>
#include <filesystem>

#include "app/cli/cli_host.h"
#include "shell/analysis_run.h"

namespace korvex {

// What `korvex --watch` follows and writes.
struct WatchSettings {
  std::filesystem::path log;
  CliHost::Options host;  // as for a one-shot run; the logs are set by each refresh
  RunOutputs outputs;
  std::chrono::duration<double> interval{2.0};
  bool open = false;   // open the live page once it is first written
  bool quiet = false;  // no line per refresh, no path on standard output
  bool printLivePage = true;  // the live page's path on standard output, once
  bool standardOutputClosed = false;  // closed when the program started
  bool forcePolling = false;  // look every interval instead of waiting for notice
};

// Analyses the log at once, then again whenever it has changed (grown, been
// truncated, been replaced by a new file of the same name), at most once per
// interval; each refresh is the one-shot run over the log as it stands and
// writes the report, the exports, the side files and the live page beside
// the report. A log that disappears is waited for. Problems are reported
// when they begin and end, and the watch goes on. Returns 0 once SIGINT,
// SIGTERM or SIGHUP has ended it, after the refresh under way (a second
// signal during that refresh ends the program as in a one-shot run).
// termination::start() must have run.
int runWatch(const WatchSettings& settings);

}  // namespace korvex
