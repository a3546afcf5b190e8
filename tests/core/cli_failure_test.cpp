// No failure of the command line passes for success: an output that cannot
// be written, an opener that fails, an argument that names nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/cli_runner.h"
#include "core/temp_dir.h"

namespace korvex {
namespace {

using test_util::CliOptions;
using test_util::readBytes;
using test_util::runKorvex;
using test_util::TempDir;
using test_util::writeBytes;

constexpr std::string_view kLog = "Anna^7 got the RED flag!\r\nBert^7 was railed by Anna^7\r\n";
constexpr std::string_view kReportEnd = "</center></table></body></html>\r\n";

class CliFailureTest : public ::testing::Test {
 protected:
  CliFailureTest() {
    std::filesystem::create_directories(dir / "side");
    writeBytes(dir / "game.log", kLog);
  }

  test_util::CliRun analyse(std::vector<std::string> args, const CliOptions& options = {}) {
    args.insert(args.begin(), {"--side-dir", (dir / "side").string()});
    return runKorvex(args, dir.path(), options);
  }
  std::string path(std::string_view name) const { return (dir / name).string(); }

  TempDir dir;
};

TEST_F(CliFailureTest, StandardOutputThatCannotBeWrittenFailsWithOneMessage) {
  const std::pair<const char*, const char*> cases[] = {{"/dev/full", "No space left on device"},
                                                       {"-", "Bad file descriptor"}};
  for (const auto& [out, reason] : cases) {
    CliOptions options;
    options.stdoutPath = out;
    const auto run = analyse({path("game.log")}, options);
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_EQ(run.err, std::string("korvex: cannot write the report's path to standard output: ") +
                           reason + "\n");
    EXPECT_TRUE(readBytes(dir / "game.html").ends_with(kReportEnd));
  }
}

// --help and --version have nothing to give but their text: when it cannot
// be written, they fail as a run would.
TEST_F(CliFailureTest, HelpOrVersionThatCannotBeWrittenFailsWithOneMessage) {
  const std::pair<const char*, const char*> outputs[] = {{"/dev/full", "No space left on device"},
                                                         {"-", "Bad file descriptor"}};
  for (const char* option : {"--help", "--version"}) {
    for (const auto& [out, reason] : outputs) {
      CliOptions options;
      options.stdoutPath = out;
      const auto run = runKorvex({option}, dir.path(), options);
      EXPECT_EQ(run.status, 1) << option << " > " << out;
      EXPECT_EQ(run.err, std::string("korvex: cannot write to standard output: ") + reason + "\n");
    }
  }
}

// A closed standard stream is no empty log and no place for the JSON.
TEST_F(CliFailureTest, ClosedStandardStreamsAreNoEmptyLogAndNoPlaceForTheJson) {
  CliOptions closedInput;
  closedInput.stdinPath = "-";
  auto run = analyse({"--report", path("piped.html"), "-"}, closedInput);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvex: Cannot read the log -: Bad file descriptor\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "piped.html"));

  CliOptions closedOutput;
  closedOutput.stdoutPath = "-";
  run = analyse({"--json", "-", path("game.log")}, closedOutput);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvex: Cannot write the JSON export to standard output: Bad file descriptor\n");
}

// A stand-in for xdg-open that notes its arguments and ends as told.
void makeOpener(const std::filesystem::path& bin, int status) {
  std::filesystem::create_directories(bin);
  writeBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (bin / "args").string() +
                                   "'\nexit " + std::to_string(status) + "\n");
  chmod((bin / "xdg-open").c_str(), 0755);
}

// The opener gets the report's absolute path (a report named "-x.html" was
// taken for an option); when it cannot start or fails, the run says so and
// exits 1, and the report stays.
TEST_F(CliFailureTest, OpenHandsTheOpenerAnAbsolutePathAndReportsItsFailure) {
  writeBytes(dir / "-x.log", kLog);
  const struct {
    const char* what;
    int openerStatus;  // -1: there is no opener
    int status;
    std::string err;
  } cases[] = {
      {"the opener succeeds", 0, 0, ""},
      {"the opener fails", 3, 1,
       "korvex: Cannot open the report " + path("-x.html") + ": xdg-open ended with status 3\n"},
      {"there is no opener", -1, 1,
       "korvex: Cannot open the report " + path("-x.html") +
           ": cannot start xdg-open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bin = dir / ("bin" + std::to_string(c.openerStatus));
    if (c.openerStatus >= 0) makeOpener(bin, c.openerStatus);
    CliOptions options;
    options.workingDir = dir.path();
    options.environment = {"PATH=" + bin.string()};
    const auto run = runKorvex({"--side-dir", "side", "--open", "--", "-x.log"}, dir.path(), options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "-x.html\n");
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(readBytes(dir / "-x.html").ends_with(kReportEnd));
    if (c.openerStatus >= 0) {
      EXPECT_EQ(readBytes(bin / "args"), path("-x.html") + "\n");
    }
  }
}

// A side folder that does not exist is made, parents and all; when it cannot
// be made, the side-file rule applies: one message, and the run goes on.
TEST_F(CliFailureTest, AMissingSideFolderIsMadeOrReportedOnce) {
  const auto made = dir / "new" / "deeper";
  auto run = runKorvex({"--side-dir", made.string(), path("game.log")}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readBytes(made / "logoutput.txt"), "Anna got the RED flag!\r\nBert was railed by Anna\r\n");

  writeBytes(dir / "file", "");
  const auto impossible = dir / "file" / "side";
  run = runKorvex({"--side-dir", impossible.string(), path("game.log")}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.rfind("korvex: Cannot write the side file " + (impossible / "").string(), 0), 0u)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.out, path("game.html") + "\n");
}

TEST_F(CliFailureTest, AnEmptyLogOrFolderIsAUsageError) {
  const std::vector<std::string> cases[] = {
      {""}, {path("game.log"), ""}, {"-o", "", path("game.log")}, {"--side-dir", "", path("game.log")}};
  for (const auto& args : cases) {
    const auto run = runKorvex(args, dir.path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("must not be empty"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A file name cannot forge a line of output: control characters in printed
// paths are escaped.
TEST_F(CliFailureTest, ControlCharactersInPrintedPathsAreEscaped) {
  writeBytes(dir / "two\nlines.log", kLog);
  auto run = analyse({path("two\nlines.log")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, path("two\\nlines.html") + "\n");
  EXPECT_TRUE(readBytes(dir / "two\nlines.html").ends_with(kReportEnd));

  run = analyse({path("korvex: forged\r\n\x1b[2K.log")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvex: File Not Found: " + path("korvex: forged\\r\\n\\x1b[2K.log") + "\n");

  // A name that begins with a dash is taken for an option: the usage error
  // quotes it, escaped too.
  run = runKorvex({path("game.log"), "-x\nkorvex: forged.log"}, dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "The following argument was not expected: -x\\nkorvex: forged.log\n"
            "Run with --help for more information.\n");
}

}  // namespace
}  // namespace korvex
