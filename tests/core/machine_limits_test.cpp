// Signals and the limits of the machine end a run with a clear answer, never
// with an abort, a lost file or a temporary file left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/child_process.h"
#include "core/cli_runner.h"
#include "core/temp_dir.h"

namespace korvex {
namespace {

using test_util::CliOptions;
using test_util::readBytes;
using test_util::runKorvex;
using test_util::TempDir;
using test_util::writeBytes;

constexpr std::string_view kReportEnd = "</center></table></body></html>\r\n";

class MachineLimitsTest : public ::testing::Test {
 protected:
  MachineLimitsTest() { std::filesystem::create_directories(dir / "side"); }

  test_util::CliRun analyse(std::vector<std::string> args, const CliOptions& options = {}) {
    args.insert(args.begin(), {"-q", "--side-dir", (dir / "side").string()});
    return runKorvex(args, dir.path(), options);
  }
  std::map<std::string, std::string> sideFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "side")) {
      files[entry.path().filename().string()] = readBytes(entry.path());
    }
    return files;
  }

  TempDir dir;
};

// A log of many players and lines: long enough to be caught mid-run.
std::string largeLog(int players, int lines) {
  std::string log;
  for (int i = 0; i < lines; ++i) {
    const std::string name = "Player" + std::to_string(i % players);
    log += (i % 7 == 0) ? name + (i % 2 ? "^7 got the RED flag!\r\n" : "^7 got the BLUE flag!\r\n")
                        : "Victim" + std::to_string(i % 977) + "^7 was railed by " + name + "^7\r\n";
    if (i % 5 == 0) log += name + "^7: chat line\r\n";
  }
  return log;
}

// SIGINT, SIGTERM or SIGHUP at any moment: exit status 128 + the signal, the
// report and the side files are each the previous ones or the new ones,
// whole, and no temporary file is left.
TEST_F(MachineLimitsTest, ASignalEndsTheRunAndLeavesThePreviousOutputsWhole) {
  writeBytes(dir / "small.log", "Anna^7 was railed by Bert^7\r\nnoise\r\n");
  writeBytes(dir / "big.log", largeLog(3000, 150'000));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(analyse({(dir / "big.log").string()}).status, 0);
  // Signals fall anywhere within a whole run, however fast this build is.
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const std::string report = readBytes(dir / "big.html");
  const auto complete = sideFiles();
  ASSERT_EQ(analyse({(dir / "small.log").string()}).status, 0);
  const auto previous = sideFiles();
  std::mt19937 random(17);
  int interrupted = 0;
  for (int attempt = 0; attempt < 12; ++attempt) {
    const int signal = std::vector<int>{SIGINT, SIGTERM, SIGHUP}[attempt % 3];
    writeBytes(dir / "big.html", "previous report");
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string program = test_util::korvexProgram();
      execl(program.c_str(), program.c_str(), "-q", "--side-dir", (dir / "side").c_str(),
            (dir / "big.log").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % runTime.count()));
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // Before its first instruction the program cannot take a signal: then
    // the signal ends it, before it has touched any file.
    const bool beforeStart = WIFSIGNALED(status) && WTERMSIG(status) == signal;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_TRUE(code == 128 + signal || code == 0 || beforeStart)
        << "status " << status << " on signal " << signal;
    interrupted += code != 0;
    const std::string now = readBytes(dir / "big.html");
    EXPECT_TRUE(now == "previous report" || now == report) << "attempt " << attempt;
    for (const auto& [name, bytes] : sideFiles()) {
      EXPECT_TRUE(bytes == previous.at(name) || bytes == complete.at(name))
          << name << " after attempt " << attempt;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      EXPECT_NE(entry.path().filename().string().rfind(".korvex-", 0), 0u) << entry.path();
    }
  }
  EXPECT_GT(interrupted, 0) << "no attempt caught the run before its end";
}

// Out of memory, whatever the log: one message naming the log and the
// reason, exit 1, never an abort. (Address-space limits mean nothing under
// the sanitizers, whose runs leave these out by the "AddressSpace" name.)
TEST_F(MachineLimitsTest, AddressSpaceLimitsGiveAMessageNeverAnAbort) {
  // The big log is larger than its limit below: however little room the
  // analysis comes to need beside the log, it cannot fit.
  writeBytes(dir / "big.log", largeLog(3000, 1'500'000));
  {
    std::ofstream sparse(dir / "sparse.log");
  }
  std::filesystem::resize_file(dir / "sparse.log", std::uint64_t{64} << 30);  // 64 GB, no blocks
  const struct {
    std::string log;
    std::uint64_t limit;
    const char* message;
  } cases[] = {
      {"/dev/zero", 1ull << 30, "korvex: Cannot read the log /dev/zero: Cannot allocate memory\n"},
      {(dir / "sparse.log").string(), 4ull << 30, "korvex: Cannot read the log "},
      {(dir / "big.log").string(), 64ull << 20, "korvex: Cannot "},
  };
  for (const auto& c : cases) {
    CliOptions options;
    options.addressSpaceLimit = c.limit;
    const auto run = analyse({c.log}, options);
    EXPECT_EQ(run.status, 1) << c.log << ": " << run.err;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.log), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Cannot allocate memory"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // A small log needs little: under a tight limit it is analysed all the same.
  writeBytes(dir / "small.log", largeLog(20, 150));
  CliOptions tight;
  tight.addressSpaceLimit = 100'000 * 1024;
  const auto run = analyse({(dir / "small.log").string()}, tight);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readBytes(dir / "small.html").ends_with(kReportEnd));
}

// With no thread to be had beyond its own, korvex works on one: the same
// report. (RLIMIT_NPROC does not hold for root: run as nobody.)
TEST_F(MachineLimitsTest, AThreadThatCannotStartMeansFewerThreads) {
  if (test_util::rerunUnprivileged()) return;
  writeBytes(dir / "big.log", largeLog(3000, 200'000));
  ASSERT_EQ(analyse({(dir / "big.log").string()}).status, 0);
  const std::string report = readBytes(dir / "big.html");
  std::filesystem::remove(dir / "big.html");
  CliOptions options;
  options.processLimit = 1;
  const auto run = analyse({(dir / "big.log").string()}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(readBytes(dir / "big.html") == report);
}

}  // namespace
}  // namespace korvex
