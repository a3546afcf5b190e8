#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/temp_dir.h"

namespace korvex::test_util {

// One run of the command-line program, with its exit status, output and peak
// memory.
struct CliRun {
  int status = -1;       // exit status, or -1 when it ended by a signal
  std::string out, err;
  std::int64_t peakKiB = 0;
};

// Runs korvex with args; outputs go through files in scratch. limitBytes, when
// set, limits the size of the files it may write (as `ulimit -f` does).
inline CliRun runKorvex(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                        std::uint64_t limitBytes = 0) {
  const auto outPath = scratch / "korvex.stdout";
  const auto errPath = scratch / "korvex.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (limitBytes != 0) {
      const rlimit limit{limitBytes, limitBytes};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<std::string> words{KORVEX_CLI};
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

}  // namespace korvex::test_util
