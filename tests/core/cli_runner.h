#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/child_process.h"
#include "core/temp_dir.h"

namespace korvex::test_util {

// One run of the command-line program, with its exit status, output and peak
// memory.
struct CliRun {
  int status = -1;       // exit status, or -1 when it ended by a signal
  std::string out, err;
  std::int64_t peakKiB = 0;
};

// How to start korvex beyond its arguments.
struct CliOptions {
  std::uint64_t fileSizeLimit = 0;     // as `ulimit -f`, in bytes; 0: none
  std::uint64_t addressSpaceLimit = 0;  // as `ulimit -v`, in bytes; 0: none
  std::string stdinPath;               // where standard input comes from; "-": closed
  std::string stdoutPath;              // where standard output goes instead; "-": closed
  std::vector<std::string> environment;  // NAME=VALUE, set on top of the test's own
  std::uint64_t processLimit = 0;      // as `ulimit -u`; 0: none
  std::filesystem::path workingDir;    // where it starts; empty: the test's own
};

// Runs korvex with args; outputs go through files in scratch.
inline CliRun runKorvex(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                        const CliOptions& options) {
  const auto outPath = scratch / "korvex.stdout";
  const auto errPath = scratch / "korvex.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (options.stdinPath == "-") {
      close(0);
    } else if (!options.stdinPath.empty()) {
      const int in = open(options.stdinPath.c_str(), O_RDONLY);
      dup2(in, 0);
    }
    if (options.stdoutPath == "-") {
      close(1);
    } else if (!options.stdoutPath.empty()) {
      const int other = open(options.stdoutPath.c_str(), O_WRONLY);
      dup2(other, 1);
    }
    if (options.fileSizeLimit != 0) {
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpaceLimit != 0) {
      const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (options.processLimit != 0) {
      const rlimit limit{options.processLimit, options.processLimit};
      setrlimit(RLIMIT_NPROC, &limit);
    }
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
    for (const std::string& setting : options.environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<std::string> words{korvexProgram()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  CliRun run;
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.peakKiB = usage.ru_maxrss;
  run.out = readBytes(outPath);
  run.err = readBytes(errPath);
  return run;
}

// The same; limitBytes, when set, limits the size of the files it may write
// (as `ulimit -f` does).
inline CliRun runKorvex(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                        std::uint64_t limitBytes = 0) {
  CliOptions options;
  options.fileSizeLimit = limitBytes;
  return runKorvex(args, scratch, options);
}

}  // namespace korvex::test_util
