/*
 * Runs the built command-line program as a separate process and checks what its caller sees: the
 * exit status, the two output streams and the files left behind. The CliTest fixture sets up a
 * scratch folder with one small log, and run() starts the program through the shell with both
 * streams sent to files there, then returns their contents as a CliResult. Tests add further logs
 * before they call run() and look at the folder afterwards. The terminal test goes around run(),
 * since redirected streams would hide the progress bar it looks for.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/temp_dir.h"
#include "korvex_version.h"

namespace korvex {
namespace {

using test_util::readBytes;
using test_util::TempDir;
using test_util::writeBytes;

struct CliResult {
  // Exit status, or -1 when the wait status does not report a normal exit.
  int status;
  std::string out;
  std::string err;
};

// Wraps a word in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. An empty word becomes '' and still counts
// as an argument.
std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    std::filesystem::create_directories(dir / "side");
    writeBytes(dir / "game.log", "Anna^7 got the RED flag!\r\nBert^7 was railed by Anna^7\r\n");
  }

  // Each call overwrites the same two files, but the result holds their contents as strings, so a
  // test may call this twice and still compare the first result.
  CliResult run(const std::vector<std::string>& args) {
    std::string command = quoted(KORVEX_CLI);
    for (const std::string& arg : args) command += " " + quoted(arg);
    command += " >" + quoted((dir / "stdout").string()) + " 2>" + quoted((dir / "stderr").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(dir / "stdout"),
            readBytes(dir / "stderr")};
  }

  std::string sideDir() const { return (dir / "side").string(); }

  TempDir dir;
};

TEST_F(CliTest, PrintsTheReportPathOnSuccess) {
  const CliResult r = run({"--side-dir", sideDir(), (dir / "game.log").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // The report stands beside the log, not in the side folder: game.log gives game.html.
  EXPECT_EQ(r.out, (dir / "game.html").string() + "\n");
  EXPECT_EQ(r.err, "");  // stderr is no terminal: no progress bar
  EXPECT_TRUE(std::filesystem::exists(dir / "side" / "unknown.txt"));
}

TEST_F(CliTest, QuietPrintsNothing) {
  const CliResult r = run({"-q", "--side-dir", sideDir(), (dir / "game.log").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  // Three different mistakes: no arguments, an unknown option before a good log, and an option
  // without its value.
  EXPECT_EQ(run({}).status, 2);
  EXPECT_EQ(run({"--no-such-option", (dir / "game.log").string()}).status, 2);
  EXPECT_EQ(run({"--output-dir"}).status, 2);
}

TEST_F(CliTest, HelpAndVersion) {
  const CliResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--side-dir"), std::string::npos);
  const CliResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("korvex ") + korvex::kVersion + "\n");
}

struct BadLog {
  const char* name;
  const char* reason;
};

TEST_F(CliTest, UnreadableLogsExitWithOneNamingTheFileAndTheReason) {
  std::filesystem::create_directories(dir / "folder.log");
  // A file already standing where the report would go shows that a failed run leaves it as it was.
  writeBytes(dir / "missing.html", "earlier");
  for (const BadLog& bad : {BadLog{"missing.log", "File Not Found"},
                            BadLog{"folder.log", "Is a directory"}}) {
    const std::string log = (dir / bad.name).string();
    const CliResult r = run({"--side-dir", sideDir(), log});
    EXPECT_EQ(r.status, 1) << bad.name;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(log), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad.reason), std::string::npos) << r.err;
    // One line break means one message, with no usage text after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(readBytes(dir / "missing.html"), "earlier");
  EXPECT_FALSE(std::filesystem::exists(dir / "folder.html"));
}

TEST_F(CliTest, ReportThatCannotBeWrittenExitsWithOne) {
  // This folder is not created, so the log can be read but its report cannot be opened for
  // writing.
  const std::string out = (dir / "no-such-folder").string();
  const CliResult r = run({"--side-dir", sideDir(), "-o", out, (dir / "game.log").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(out + "/game.html"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

TEST_F(CliTest, SeveralLogsMakeOneReportNamedAfterTheLast) {
  writeBytes(dir / "later.log", "Carl^7 was sniped by Bert^7\r\n");
  const CliResult r = run({"--side-dir", sideDir(), (dir / "game.log").string(),
                           (dir / "later.log").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (dir / "later.html").string() + "\n");
  const std::string html = readBytes(dir / "later.html");
  for (const char* name : {"Anna", "Bert", "Carl"}) {
    // The line break before the name and the tag after it tie the match to a cell of its own, with
    // the color codes gone.
    EXPECT_NE(html.find(std::string("\r\n") + name + "</font>"), std::string::npos) << name;
  }
  // The lines of both logs, in the order given on the command line.
  EXPECT_EQ(readBytes(dir / "side" / "logoutput.txt"),
            "Anna got the RED flag!\r\nBert was railed by Anna\r\nCarl was sniped by Bert\r\n");
}

TEST_F(CliTest, FirstMissingLogOfSeveralEndsTheRun) {
  writeBytes(dir / "later.log", "Carl^7 was sniped by Bert^7\r\n");
  const CliResult r = run({"--side-dir", sideDir(), (dir / "game.log").string(),
                           (dir / "gone.log").string(), (dir / "later.log").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("gone.log"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "later.html"));
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.html"));
}

// On a terminal the run draws a progress bar on stderr and clears it at the
// end; the report path still goes to stdout.
TEST_F(CliTest, DrawsAProgressBarOnATerminal) {
  int terminal = -1;
  // The child gets the new terminal as its standard input, output and error, so the bar and the
  // report path arrive mixed in one stream.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string side = sideDir();
    const std::string log = (dir / "game.log").string();
    execl(KORVEX_CLI, KORVEX_CLI, "--side-dir", side.c_str(), log.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit ends the forked copy before it can go on running tests.
    _exit(127);
  }
  std::string screen;
  char buffer[4096];
  // Read to the end before waiting: a child that fills the terminal's buffer would block, and
  // waitpid with it. On Linux the read fails once the child's side is closed, which ends the loop.
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) screen.append(buffer, static_cast<std::size_t>(got));
  int status = 0;
  waitpid(pid, &status, 0);
  close(terminal);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(screen.find("] 100%"), std::string::npos) << screen;
  // Carriage return, then the escape sequence that erases to the end of the line.
  EXPECT_NE(screen.find("\r\033[K"), std::string::npos) << screen;
  EXPECT_NE(screen.find((dir / "game.html").string()), std::string::npos) << screen;
}

}  // namespace
}  // namespace korvex
