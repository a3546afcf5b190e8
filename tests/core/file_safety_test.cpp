// No output ever destroys an input or a file the program does not own: the
// report and the side files are compared with the logs of the run by
// identity, written to private files and renamed into place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "core/cli_runner.h"
#include "core/temp_dir.h"

namespace korvex {
namespace {

using test_util::readBytes;
using test_util::runKorvex;
using test_util::TempDir;
using test_util::writeBytes;

constexpr std::string_view kLog = "Anna^7 got the RED flag!\r\nBert^7 was railed by Anna^7\r\nnoise\r\n";
constexpr std::string_view kReportEnd = "</center></table></body></html>\r\n";

class FileSafetyTest : public ::testing::Test {
 protected:
  FileSafetyTest() { std::filesystem::create_directories(dir / "side"); }

  test_util::CliRun analyse(std::vector<std::string> args) {
    args.insert(args.begin(), {"--side-dir", (dir / "side").string()});
    return runKorvex(args, dir.path());
  }
  std::string path(std::string_view name) const { return (dir / name).string(); }

  TempDir dir;
};

// Private names begin with ".korvex-"; none may be left after a run.
std::vector<std::string> strayFiles(const std::filesystem::path& folder) {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".korvex-", 0) == 0) stray.push_back(entry.path().string());
  }
  return stray;
}

TEST_F(FileSafetyTest, AReportThatIsALogOfTheRunIsNotWritten) {
  struct Case {
    const char* what;
    void (*make)(const TempDir& dir);
    std::vector<std::string> args;  // names in dir; "-o" takes a folder name
    const char* report;
    const char* log;  // the log it is, as the message names it
  };
  const Case cases[] = {
      {"a log that is a symlink to its report",
       [](const TempDir& d) {
         writeBytes(d / "game.html", kLog);
         std::filesystem::create_symlink("game.html", d / "game.log");
       },
       {"game.log"}, "game.html", "game.log"},
      {"a report that is a symlink to its log",
       [](const TempDir& d) {
         writeBytes(d / "game.log", kLog);
         std::filesystem::create_symlink("game.log", d / "game.html");
       },
       {"game.log"}, "game.html", "game.log"},
      {"a log linked into the output folder",
       [](const TempDir& d) {
         std::filesystem::create_directories(d / "logs");
         std::filesystem::create_directories(d / "out");
         writeBytes(d / "logs" / "game.log", kLog);
         std::filesystem::create_hard_link(d / "logs" / "game.log", d / "out" / "game.html");
       },
       {"-o", "out", "logs/game.log"}, "out/game.html", "logs/game.log"},
      {"append mode: the report named after the last log is the first",
       [](const TempDir& d) {
         writeBytes(d / "b.html", kLog);
         writeBytes(d / "b.log", "Carl^7 cratered.\r\n");
       },
       {"b.html", "b.log"}, "b.html", "b.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename() != "side") std::filesystem::remove_all(entry.path());
    }
    c.make(dir);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg[0] == '-' ? arg : path(arg));
    const auto run = analyse(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvex: Cannot write the report " + path(c.report) + ": it is the log " +
                           path(c.log) + "\n");
    EXPECT_EQ(readBytes(path(c.log)), kLog);
    EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{});
  }
}

// The exports follow the report's rule; a log read from standard input is
// known by identity too.
TEST_F(FileSafetyTest, AnExportOrAReportOntoALogReadFromStandardInputIsNotWritten) {
  writeBytes(dir / "game.log", kLog);
  std::filesystem::create_directories(dir / "csv");
  std::filesystem::create_hard_link(dir / "game.log", dir / "csv" / "teams.csv");
  const struct {
    std::vector<std::string> args;
    std::string stdinPath;
    std::string err;
  } cases[] = {
      {{"--json", path("game.log"), path("game.log")}, "",
       "korvex: Cannot write the JSON export " + path("game.log") + ": it is the log " +
           path("game.log") + "\n"},
      {{"--csv", path("csv"), path("game.log")}, "",
       "korvex: Cannot write the CSV export " + path("csv/teams.csv") + ": it is the log " +
           path("game.log") + "\n"},
      {{"--report", path("game.log"), "-"}, path("game.log"),
       "korvex: Cannot write the report " + path("game.log") + ": it is the log -\n"},
  };
  for (const auto& c : cases) {
    test_util::CliOptions options;
    options.stdinPath = c.stdinPath;
    std::vector<std::string> args{"--side-dir", (dir / "side").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = runKorvex(args, dir.path(), options);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(readBytes(dir / "game.log"), kLog);
  }
  EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{});
}

// Two outputs of one analysis never share a file: the later one would
// replace the earlier and the run would still pass for a success.
TEST_F(FileSafetyTest, AnExportOntoAnotherOutputOfTheSameRunIsNotWritten) {
  writeBytes(dir / "game.log", kLog);
  ASSERT_EQ(analyse({path("game.log")}).status, 0);
  const std::string report = readBytes(dir / "game.html");
  std::filesystem::create_directories(dir / "csv");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--json", path("game.html"), path("game.log")},
       "korvex: Cannot write the JSON export " + path("game.html") + ": it is the report " +
           path("game.html") + "\n"},
      {{"--json", path("csv/teams.csv"), "--csv", path("csv"), path("game.log")},
       "korvex: Cannot write the CSV export " + path("csv/teams.csv") + ": it is the JSON export " +
           path("csv/teams.csv") + "\n"},
  };
  for (const auto& c : cases) {
    const auto run = analyse(c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(readBytes(dir / "game.html"), report);
  }
  EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{});
}

// A side file that is one of the logs is reported once and left alone; the
// run goes on and writes its report and the other side files.
TEST_F(FileSafetyTest, ASideFileThatIsALogOfTheRunIsNotWritten) {
  const std::string ignored = (dir / "side" / "ignored.txt").string();
  const std::string chat = (dir / "side" / "chat.txt").string();
  const struct {
    const char* what;
    std::vector<std::string> logs;
    std::string sideFile;
  } cases[] = {
      {"the log is a side file", {ignored}, ignored},
      {"an earlier log of an append sequence is one", {chat, path("a.log")}, chat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& log : c.logs) writeBytes(log, kLog);
    const auto run = analyse(c.logs);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "korvex: Cannot write the side file " + c.sideFile + ": it is the log " +
                           c.sideFile + "\n");
    EXPECT_EQ(readBytes(c.sideFile), kLog);
    EXPECT_EQ(readBytes(dir / "side" / "logoutput.txt").substr(0, 24), "Anna got the RED flag!\r\n");
    EXPECT_TRUE(readBytes(run.out.substr(0, run.out.size() - 1)).ends_with(kReportEnd));
  }
}

// Links at the side files' names, made by anyone with write access to the
// folder, are replaced; the files they lead to keep their bytes.
TEST_F(FileSafetyTest, SideFilesThatAreLinksAreNeverWrittenThrough) {
  writeBytes(dir / "game.log", kLog);
  writeBytes(dir / "precious", "precious");
  const char* names[] = {"logoutput.txt", "ignored.txt", "chat.txt", "unknown.txt"};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i % 2 == 0) {
      std::filesystem::create_symlink(dir / "precious", dir / "side" / names[i]);
    } else {
      std::filesystem::create_hard_link(dir / "precious", dir / "side" / names[i]);
    }
  }
  ASSERT_EQ(analyse({path("game.log")}).status, 0);
  EXPECT_EQ(readBytes(dir / "precious"), "precious");
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "precious"), 1u);
  EXPECT_EQ(readBytes(dir / "side" / "ignored.txt"), "\r\n\r\nnoise\r\n\r\n");
  EXPECT_EQ(readBytes(dir / "side" / "unknown.txt"), "");
  for (const char* name : names) {
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "side" / name)) << name;
  }
}

// Two runs at once in one side folder (the default folder is shared by every
// run): each side file is at every moment the whole output of one of them.
TEST_F(FileSafetyTest, TwoRunsSharingASideFolderNeverMixTheirFiles) {
  std::string first, second;
  for (int i = 0; i < 20000; ++i) {
    first += "Anna" + std::to_string(i) + "^7 was railed by Bert^7\r\nchat^7: a\r\n";
    second += "Carl^7 cratered.\r\nnoise " + std::to_string(i) + "\r\n";
  }
  writeBytes(dir / "first.log", first);
  writeBytes(dir / "second.log", second);
  const char* names[] = {"logoutput.txt", "ignored.txt", "chat.txt", "unknown.txt"};
  std::map<std::string, std::pair<std::string, std::string>> alone;
  for (const char* log : {"first.log", "second.log"}) {
    ASSERT_EQ(analyse({"-q", path(log)}).status, 0);
    for (const char* name : names) {
      auto& pair = alone[name];
      (log == std::string("first.log") ? pair.first : pair.second) = readBytes(dir / "side" / name);
    }
  }
  for (int round = 0; round < 8; ++round) {
    std::vector<pid_t> runs;
    for (const char* log : {"first.log", "second.log"}) {
      const pid_t pid = fork();
      if (pid == 0) {
        const std::string program = test_util::korvexProgram();
        execl(program.c_str(), program.c_str(), "-q", "--side-dir", (dir / "side").c_str(),
              (dir / log).c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      runs.push_back(pid);
    }
    for (const pid_t pid : runs) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* name : names) {
      const std::string got = readBytes(dir / "side" / name);
      EXPECT_TRUE(got == alone[name].first || got == alone[name].second)
          << name << " in round " << round << " matches neither run (" << got.size() << " bytes)";
    }
  }
  EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{});
}

// A report path that is a symlink made on purpose (into a web folder, say):
// the link's target is replaced in one step, with its permission bits.
TEST_F(FileSafetyTest, AReportBehindASymlinkIsReplacedAtItsTarget) {
  std::filesystem::create_directories(dir / "www");
  writeBytes(dir / "game.log", kLog);
  writeBytes(dir / "www" / "stats.html", "old report");
  chmod((dir / "www" / "stats.html").c_str(), 0604);
  std::filesystem::create_symlink("www/stats.html", dir / "game.html");
  const auto run = analyse({path("game.log")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, path("game.html") + "\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "game.html"));
  EXPECT_TRUE(readBytes(dir / "www" / "stats.html").ends_with(kReportEnd));
  struct stat status {};
  ASSERT_EQ(stat((dir / "www" / "stats.html").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{});
}

// A legal file name must work: the temporary name beside it is short.
TEST_F(FileSafetyTest, ReportNamesUpTo255BytesWork) {
  for (const std::size_t reportLength : {244u, 250u, 255u}) {
    const std::string stem(reportLength - 5, 'r');
    writeBytes(dir / (stem + ".log"), kLog);
    const auto run = analyse({path(stem + ".log")});
    EXPECT_EQ(run.status, 0) << reportLength << ": " << run.err;
    EXPECT_TRUE(readBytes(dir / (stem + ".html")).ends_with(kReportEnd)) << reportLength;
  }
}

// Run as an unprivileged user, so that the permission counts on CI (root).
TEST_F(FileSafetyTest, AReportFolderThatIsNotWritableIsNamedWithTheReason) {
  if (test_util::rerunUnprivileged()) return;
  std::filesystem::create_directories(dir / "out");
  writeBytes(dir / "game.log", kLog);
  chmod((dir / "out").c_str(), 0500);
  const auto run = analyse({"-o", path("out"), path("game.log")});
  chmod((dir / "out").c_str(), 0700);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvex: Cannot write the report " + path("out/game.html") +
                         ": cannot create a file in the folder " + path("out") +
                         ": Permission denied\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

}  // namespace
}  // namespace korvex
