// The literal analysis against the sample logs with byte-exact expected
// outputs, and against the core on the same logs table by table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "reference/core_runner.h"
#include "reference/literal_analysis.h"
#include "reference/result_diff.h"

namespace korvex::literal {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(KORVEX_TEST_DATA) / "fixtures";

// Binary mode keeps carriage returns and line feeds as stored, which a byte-exact comparison
// needs. An unreadable file records a test failure and yields an empty string, so the test still
// runs on.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The logs a fixture's command line names, in order.
std::vector<std::string> fixtureLogs(const fs::path& fixture) {
  std::istringstream command(readBytes(fixture / "command"));
  std::vector<std::string> logs;
  for (std::string word; command >> word;) {
    // rfind with position 0 can only match at the start, so this is a prefix test; other words of
    // the command are skipped.
    if (word.rfind("logs/", 0) == 0) logs.push_back(readBytes(fixture / word));
  }
  return logs;
}

// The one expected report, wherever the fixture puts it.
fs::path expectedReport(const fs::path& fixture) {
  for (const auto& entry : fs::recursive_directory_iterator(fixture / "expected")) {
    if (entry.path().extension() == ".html") return entry.path();
  }
  // With no report found, the empty path makes readBytes record a failure.
  return {};
}

class SampleLog : public testing::TestWithParam<const char*> {};

// An empty difference means equal bytes. Each file is checked with EXPECT, so one mismatch does
// not hide those in the others.
TEST_P(SampleLog, LiteralAnalysisReproducesExpectedFiles) {
  const fs::path fixture = kFixtures / GetParam();
  const RunResult literal = analyseLogs(fixtureLogs(fixture));
  const fs::path side = fixture / "expected" / "side";
  EXPECT_EQ(firstByteDifference(readBytes(side / "logoutput.txt"), literal.logoutputTxt), "");
  EXPECT_EQ(firstByteDifference(readBytes(side / "ignored.txt"), literal.ignoredTxt), "");
  EXPECT_EQ(firstByteDifference(readBytes(side / "chat.txt"), literal.chatTxt), "");
  EXPECT_EQ(firstByteDifference(readBytes(side / "unknown.txt"), literal.unknownTxt), "");
  EXPECT_EQ(firstByteDifference(readBytes(expectedReport(fixture)), literal.report), "");
}

// Compares the two implementations with each other rather than with stored files, which also
// covers tables and slots that no output file shows.
TEST_P(SampleLog, CoreMatchesLiteralAnalysisTableByTable) {
  const std::vector<std::string> logs = fixtureLogs(kFixtures / GetParam());
  const CoreRun core = runCore(logs);
  EXPECT_EQ(core.failure, "");
  EXPECT_EQ(describeDifferences(analyseLogs(logs), core.result), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SampleLog,
                         testing::Values("append-three", "ctf-crlf", "edge-cases", "many-players",
                                         "output-dir"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so "append-three" becomes "append_three". The directory lookup
                           // still uses the original spelling from GetParam.
                           std::string name = param.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace korvex::literal
