// What the program makes of broken, hostile or merely unusual input: every
// case ends with a clear answer, and nothing the user had is lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "core/child_process.h"
#include "core/cli_runner.h"
#include "core/temp_dir.h"

namespace korvex {
namespace {

using test_util::readBytes;
using test_util::runKorvex;
using test_util::TempDir;
using test_util::writeBytes;

// Runs the korvex program as a separate process on awkward input and judges it from outside, by
// its exit status, its messages and the files it leaves. Each test works in a temporary folder of
// its own: it writes a log there, starts the program through analyse() or directly, and reads the
// results back. Several tests plant an earlier report first and expect it unchanged after a
// failure. A report that ends with kReportEnd was written to its end, which is how the tests tell
// a whole report from a cut one.
constexpr std::string_view kReportEnd = "</center></table></body></html>\r\n";

// googletest builds a new fixture for each test, so no test sees the files of another.
class BadInputTest : public ::testing::Test {
 protected:
  BadInputTest() { std::filesystem::create_directories(dir / "side"); }

  // Options come first and the log last, so extra can hold an option with its value, such as -o
  // and a folder. Without such an option the report is expected beside the log.
  test_util::CliRun analyse(const std::filesystem::path& log, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--side-dir", (dir / "side").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(log.string());
    return runKorvex(args, dir.path());
  }

  TempDir dir;
};

// A report names its players in rows like "<font ...>\r\nNAME</font></TD>".
int playerRows(const std::string& report) {
  int rows = 0;
  // Stepping one byte past each hit is what ends the search; without it the same row would be
  // found forever. The count depends on the report opening a player's row with exactly these
  // bytes.
  for (std::size_t at = 0; (at = report.find("<TR><td>\r\n", at)) != std::string::npos; ++at) ++rows;
  return rows;
}

TEST_F(BadInputTest, LogsWithoutEventsGiveAValidReportWithoutPlayers) {
  const std::pair<const char*, std::string_view> logs[] = {
      {"empty.log", ""},
      {"blank.log", "\r\n\r\n\n\n"},
      {"cr.log", "\r\r\r\r"},
      {"unfinished.log", "Anna^7 was railed by Bert^7"},  // text after the last break is no line
  };
  for (const auto& [name, bytes] : logs) {
    writeBytes(dir / name, bytes);
    const auto run = analyse(dir / name);
    EXPECT_EQ(run.status, 0) << name << run.err;
    // Dropping the four characters of ".log" gives the report's name: "empty.log" has nine, so
    // five are kept and the report is empty.html.
    const std::string report = readBytes(dir / (std::string(name, std::strlen(name) - 4) + ".html"));
    EXPECT_EQ(playerRows(report), 0) << name;
    EXPECT_TRUE(report.ends_with(kReportEnd)) << name;
    // Text without a closing line break must not turn up among the unrecognised lines either.
    EXPECT_EQ(readBytes(dir / "side" / "unknown.txt"), "") << name;
  }
}

TEST_F(BadInputTest, BinaryBytesAreProcessedAsBytes) {
  using std::string_literals::operator""s;
  // The s suffix covers both joined literals and keeps the NUL inside the second name; as a plain
  // C string the log would end at that byte.
  std::string log = "Ann\xe9\xff\x80 \x01^7 was railed by B\0rt\xc3(^7\r\n"
                    "Ann\xe9\xff\x80 \x01^7 got the RED flag!\r\n"s;
  // The fixed seed gives the same 5000 bytes on every run, so a failure can be repeated. They may
  // contain line breaks and so form several lines.
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) log += static_cast<char>(random());
  // Ends the last random line, since text after the last break does not count as a line.
  log += "\r\n";
  writeBytes(dir / "binary.log", log);
  const auto run = analyse(dir / "binary.log");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = readBytes(dir / "binary.html");
  EXPECT_NE(report.find("\r\nAnn\xe9\xff\x80 \x01</font></TD>"), std::string::npos);
  // The s suffix matters here too: a plain literal would search only for the text before the NUL.
  EXPECT_NE(report.find("\r\nB\0rt\xc3(</font></TD>"s), std::string::npos);
  EXPECT_TRUE(report.ends_with(kReportEnd));
}

TEST_F(BadInputTest, MarkupInNamesStaysText) {
  writeBytes(dir / "markup.log",
             "<script>alert(1)</script>^7 got the RED flag!\r\n"
             "A&B \"Q\"^7 was railed by <script>alert(1)</script>^7\r\n");
  ASSERT_EQ(analyse(dir / "markup.log").status, 0);
  const std::string report = readBytes(dir / "markup.html");
  EXPECT_EQ(report.find("<script>"), std::string::npos);
  // The name occurs both as the taker of a flag and as the killer, and must come out escaped.
  EXPECT_NE(report.find("&lt;script&gt;alert(1)&lt;/script&gt;</font>"), std::string::npos);
  EXPECT_NE(report.find("A&amp;B &quot;Q&quot;</font>"), std::string::npos);
}

TEST_F(BadInputTest, UnreadableLogsEndTheRunAndKeepTheEarlierReport) {
  // A folder can be opened for reading like a file; it is the read that fails, so this case takes
  // a later path than the missing log.
  std::filesystem::create_directories(dir / "folder.log");
  writeBytes(dir / "folder.html", "earlier");
  writeBytes(dir / "missing.html", "earlier");
  struct Case {
    std::filesystem::path log;
    std::filesystem::path report;
    const char* reason;
  };
  // Reading /proc/self/mem from its start fails even for root.
  const Case cases[] = {{dir / "missing.log", dir / "missing.html", "File Not Found"},
                        {dir / "folder.log", dir / "folder.html", "Is a directory"},
                        {"/proc/self/mem", {}, "Input/output error"}};
  for (const Case& c : cases) {
    // With -o each report would go to the test's folder, which matters for /proc/self/mem: its
    // report would otherwise belong beside it in /proc.
    const auto run = analyse(c.log, {"-o", dir.path().string()});
    EXPECT_EQ(run.status, 1) << c.log;
    EXPECT_NE(run.err.find(c.log.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    if (!c.report.empty()) {
      EXPECT_EQ(readBytes(c.report), "earlier");
    }
  }
  // This case has no earlier report to compare, so the check is that none was made.
  EXPECT_FALSE(std::filesystem::exists(dir / "mem.html"));
}

TEST_F(BadInputTest, UnreadableWithoutPermission) {
  if (test_util::rerunUnprivileged()) return;  // root reads files without permission
  writeBytes(dir / "locked.log", "Anna^7 was railed by Bert^7\r\n");
  // With no permission bits set, even the file's owner cannot read it.
  std::filesystem::permissions(dir / "locked.log", std::filesystem::perms::none);
  const auto run = analyse(dir / "locked.log");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
}

TEST_F(BadInputTest, ReportThatCannotBeWrittenLeavesNothingBehind) {
  writeBytes(dir / "game.log", "Anna^7 got the RED flag!\r\nBert^7 was railed by Anna^7\r\n");
  std::filesystem::create_directories(dir / "out" / "game.html");  // the report path is a folder
  struct Case {
    std::string outputDir;
    std::string reason;
  };
  // The reason for /proc is left empty because only the failure and the path matter there;
  // searching for an empty string succeeds at once.
  const Case cases[] = {{(dir / "missing").string(), "No such file or directory"},
                        {(dir / "out").string(), "Is a directory"},
                        {"/proc", ""}};  // not writable, not even for root
  for (const Case& c : cases) {
    const auto run = analyse(dir / "game.log", {"-o", c.outputDir, "--open"});
    EXPECT_EQ(run.status, 1) << c.outputDir;
    EXPECT_NE(run.err.find(c.outputDir + "/game.html"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // The report's path is printed only for a report that exists, so nothing may appear here.
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "out" / "game.html"));
  // The planted folder must be the sole entry, which rules out a leftover temporary file next to
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
}

// Many players make a report large enough to hit a small file-size limit.
std::string manyPlayersLog(int players) {
  // Each round adds two players, one who takes a flag and kills and one who dies, so 2000 rounds
  // name 4000 players. Even rounds take the blue flag and odd ones the red.
  std::string log;
  for (int i = 0; i < players; ++i) {
    const std::string name = "Player" + std::to_string(i);
    log += name + "^7 " + (i % 2 ? "got the RED flag!" : "got the BLUE flag!") + "\r\n";
    log += "Victim" + std::to_string(i) + "^7 was railed by " + name + "^7\r\n";
  }
  return log;
}

TEST_F(BadInputTest, FullDiskKeepsThePreviousReport) {
  writeBytes(dir / "big.log", manyPlayersLog(2000));
  writeBytes(dir / "big.html", "previous report");
  // The last argument caps the files the program may write at 262,144 bytes. The log itself is
  // under 150,000 bytes, so the larger report is what meets the cap.
  const auto run = runKorvex({"--side-dir", (dir / "side").string(), (dir / "big.log").string()},
                             dir.path(), 256 * 1024);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(readBytes(dir / "big.html"), "previous report");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // The search covers the full path, so the temporary folder's own name must not contain ".tmp"
    // either.
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(BadInputTest, KilledMidRunLeavesThePreviousReportWhole) {
  writeBytes(dir / "big.log", manyPlayersLog(3000));
  // One undisturbed run supplies the complete report that later attempts are compared with.
  ASSERT_EQ(analyse(dir / "big.log").status, 0);
  const std::string complete = readBytes(dir / "big.html");
  std::mt19937 random(11);
  for (int attempt = 0; attempt < 15; ++attempt) {
    writeBytes(dir / "big.html", "previous report");
    // Forks by hand, as the process id is needed to kill the program while it runs.
    const pid_t pid = fork();
    if (pid == 0) {
      execl(KORVEX_CLI, KORVEX_CLI, "-q", "--side-dir", (dir / "side").c_str(),
            (dir / "big.log").c_str(), static_cast<char*>(nullptr));
      // Leaves without running destructors, which in this copy of the test would delete the
      // parent's temporary folder.
      _exit(127);
    }
    // Delays run from 0 to 59,999 microseconds, so the kill can land at different stages of the
    // run.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    kill(pid, SIGKILL);
    // Once this returns the program is gone and can no longer change the report about to be read.
    waitpid(pid, nullptr, 0);
    const std::string report = readBytes(dir / "big.html");
    EXPECT_TRUE(report == "previous report" || report == complete) << "attempt " << attempt;
  }
}

TEST_F(BadInputTest, UnusualLogNamesGetTheirReportAndTheLogStays) {
  // Each lower-case ".log" in a name becomes ".html", as twice.log.log shows; a name without one
  // gets ".html" added. Either way the report's name differs from the log's, so the log is not
  // overwritten.
  const std::pair<const char*, const char*> names[] = {
      {"my game.log", "my game.html"}, {"sp\xe9l.log", "sp\xe9l.html"},
      {"a.b.c.log", "a.b.c.html"},     {"noextension", "noextension.html"},
      {"GAME.LOG", "GAME.LOG.html"},   {"twice.log.log", "twice.html.html"},
      {"a.html", "a.html.html"}};
  const std::string log = "Anna^7 got the RED flag!\r\nBert^7 was railed by Anna^7\r\n";
  for (const auto& [name, report] : names) {
    writeBytes(dir / name, log);
    const auto run = analyse(dir / name);
    EXPECT_EQ(run.status, 0) << name << run.err;
    EXPECT_EQ(run.out, (dir / report).string() + "\n");
    EXPECT_TRUE(readBytes(dir / report).ends_with(kReportEnd)) << report;
    EXPECT_EQ(readBytes(dir / name), log) << name;
  }
}

std::string hundredMegabyteLine() {
  // 100 << 20 is 104,857,600 bytes. The replacement keeps that length, so the victim's name alone
  // fills 100 MiB of a single line.
  std::string line(100 << 20, 'x');
  line.replace(0, 4, "Anna");
  return line + "^7 was railed by Bert^7\r\n";
}

std::string twoMillionLines() {
  std::string log;
  // Every third line is a kill, 666,667 of them; the rest is chat.
  for (int i = 0; i < 2'000'000; ++i) {
    log += (i % 3 == 0) ? "Anna^7 was railed by Bert^7\r\n" : "Bert^7: chatting away\r\n";
  }
  return log;
}

// 100,000 distinct players over two million lines.
std::string hundredThousandPlayers() {
  std::string log;
  // The 64-bit counter is needed because i * 7919 reaches about 15.8 billion. 7919 shares no
  // factor with 100,000, so each run of 100,000 lines visits every player number once.
  for (std::int64_t i = 0; i < 2'000'000; ++i) {
    const std::string killer = "P" + std::to_string((i * 7919) % 100'000);
    // The offset from the killer is between 1 and 99,999, so nobody is their own victim. For i = 1
    // the killer is P7919 and the victim P7921.
    const std::string victim = "P" + std::to_string(((i * 7919) % 100'000 + 1 + i % 99'999) % 100'000);
    log += (i % 10 == 0) ? killer + ((i * 7919) % 2 ? "^7 got the RED flag!\r\n" : "^7 got the BLUE flag!\r\n")
                         : victim + "^7 was railed by " + killer + "^7\r\n";
  }
  return log;
}

TEST_F(BadInputTest, HugeLinesAndManyPlayersStayWithinMemory) {
  // Holding functions instead of strings means only one huge log is in memory at a time.
  const std::pair<const char*, std::string (*)()> cases[] = {
      {"long.log", hundredMegabyteLine},
      {"lines.log", twoMillionLines},
      {"players.log", hundredThousandPlayers}};
  for (const auto& [name, make] : cases) {
    std::size_t size = 0;
    {
      // Written and freed before korvex starts: a child begins with its
      // parent's memory, and that counts towards its peak.
      const std::string bytes = make();
      size = bytes.size();
      writeBytes(dir / name, bytes);
    }
    const auto run = analyse(dir / name, {"-q"});
    EXPECT_EQ(run.status, 0) << name << run.err;
    // Allows three times the log plus 64 MiB. For the long line that is 307,200 + 65,536 = 372,736
    // KiB.
    const std::int64_t boundKiB = static_cast<std::int64_t>(3 * size / 1024) + 64 * 1024;
    EXPECT_LE(run.peakKiB, boundKiB) << name;
    std::filesystem::remove(dir / name);
  }
}

}  // namespace
}  // namespace korvex
