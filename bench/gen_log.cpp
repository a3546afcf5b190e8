// korvex-genlog: writes a synthetic console log of capture-the-flag matches,
// the same log for the same options, for benchmarks and stress runs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "genlog/game_log.h"
#include "genlog/line_writer.h"

namespace {

// Writes to standard error, so the message never mixes with a log on standard output, and returns
// the exit status for main to pass on.
int fail(const std::string& what, const std::string& file, const std::string& reason) {
  std::cerr << "korvex-genlog: cannot " << what << " " << file << ": " << reason << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes a synthetic console log of capture-the-flag matches: death messages of "
               "every weapon, flag events, suicides, sentry kills, chat, joins and server "
               "notices, with colour codes and CR LF line ends. The same options give the "
               "same log.",
               "korvex-genlog"};
  genlog::GameOptions options;
  std::string output = "-";
  app.add_option("-n,--lines", options.lines, "number of lines to write")
      ->capture_default_str()
      ->check(CLI::Range(1ULL, 1ULL << 40));
  // Without this option bytes stays 0, which GameLog takes as "count lines"; the range therefore
  // starts at 1.
  app.add_option("-b,--bytes", options.bytes,
                 "write lines until the log has at least this many bytes (instead of --lines)")
      ->check(CLI::Range(1ULL, 1ULL << 40));
  // Players are dealt to the teams in turn, so two is the least that gives each team someone.
  app.add_option("-p,--players", options.players, "number of distinct players")
      ->capture_default_str()
      ->check(CLI::Range(std::size_t{2}, std::size_t{10000000}));
  app.add_option("-s,--seed", options.seed, "seed of the random choices")->capture_default_str();
  app.add_option("-o,--output", output, "the log file to write; - for standard output")
      ->capture_default_str();
  // Returns from main on --help or a bad option, before any file is created.
  CLI11_PARSE(app, argc, argv);

  const bool toStdout = output == "-";
  const std::string name = toStdout ? "standard output" : output;
  // Binary mode keeps the C library from altering the CR LF that the writer adds itself.
  std::FILE* file = toStdout ? stdout : std::fopen(output.c_str(), "wb");
  if (file == nullptr) return fail("create", name, std::strerror(errno));

  genlog::LineWriter writer(file);
  genlog::GameLog(options, writer).write();
  // The writer has no flush of its own on destruction, so without this call the last lines, up to
  // a megabyte, would be lost. It also reports a write that failed earlier.
  if (!writer.flush()) return fail("write", name, writer.error());
  // stdio may hold data back until now, so a full disk can first show here.
  if ((toStdout ? std::fflush(file) : std::fclose(file)) != 0) {
    return fail("write", name, std::strerror(errno));
  }
  return 0;
}
