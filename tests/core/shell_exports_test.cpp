// The analysis run writes the exports from each analysis, in the window's
// runs as on the command line, and opens compressed logs as any other.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/fake_host.h"
#include "core/gzip_support.h"
#include "core/temp_dir.h"
#include "shell/analysis_run.h"

namespace korvex {
namespace {

using nlohmann::json;
using test_util::readBytes;
using test_util::writeBytes;

constexpr std::string_view kFirst = "Anna^7 got the RED flag!\r\nBert^7 was railed by Anna^7\r\n";
constexpr std::string_view kSecond = "Cleo^7 got the BLUE flag!\r\nDora^7 was railed by Cleo^7\r\n";

class ShellExportsTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so shell already exists, bound to an otherwise unset
  // host, when the two folders are assigned and created here.
  ShellExportsTest() {
    host.program = dir / "program";
    host.side = dir / "side";
    std::filesystem::create_directories(host.program);
    std::filesystem::create_directories(host.side);
    writeBytes(dir / "first.log", kFirst);
    // Stored only in compressed form. The test that needs an uncompressed twin writes second.log
    // itself.
    writeBytes(dir / "second.log.gz", test_util::gzipMember(kSecond));
  }

  // The order of these three matters: shell is constructed from host, so host comes first, and dir
  // is destroyed last, after both of the others are gone.
  test_util::TempDir dir{"shell-exports"};
  test_util::FakeHost host;
  AnalysisShell shell{host};
};

TEST_F(ShellExportsTest, TheWindowOpensCompressedLogs) {
  writeBytes(dir / "second.log", kSecond);
  host.dialogAnswers = {dir / "second.log", dir / "second.log.gz"};
  ASSERT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened);
  // Both logs give a report named second.html. Without the rename the second run would overwrite
  // the first report, and the comparison below would set a file against itself.
  std::filesystem::rename(dir / "second.html", dir / "plain.html");
  ASSERT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened);
  EXPECT_EQ(host.opened.back(), dir / "second.html");
  EXPECT_EQ(readBytes(dir / "second.html"), readBytes(dir / "plain.html"));
}

TEST_F(ShellExportsTest, ProcessWritesTheExportsOfEverythingLoadedAgainAtEveryRun) {
  shell.setOutputs({dir / "report.html", dir / "stats.json", dir / "csv", "korvex test"});
  // In append mode an opened log is only loaded: mnuOpen_Click returns Loaded, and the report
  // waits for cmdProcess_Click.
  shell.mnuAppend_Click();
  host.dialogAnswers = {dir / "first.log", dir / "second.log.gz"};
  ASSERT_EQ(shell.mnuOpen_Click(), RunOutcome::Loaded);
  ASSERT_EQ(shell.mnuOpen_Click(), RunOutcome::Loaded);
  ASSERT_EQ(shell.cmdProcess_Click(), RunOutcome::ReportOpened);
  EXPECT_EQ(host.opened.back(), dir / "report.html");
  json doc = json::parse(readBytes(dir / "stats.json"));
  EXPECT_EQ(doc.at("generator"), "korvex test");
  EXPECT_EQ(doc.at("logs"), json::array({(dir / "first.log").string(),
                                         (dir / "second.log.gz").string()}));
  // Anna and Bert come from the first log, Cleo and Dora from the compressed one, so a count of
  // four shows that both were analysed together.
  EXPECT_EQ(doc.at("players").size(), 4u);
  EXPECT_EQ(doc.at("teams").at("blue").at("frags"), 1);

  // Process again: everything was emptied, so the exports say so.
  ASSERT_EQ(shell.cmdProcess_Click(), RunOutcome::ReportOpened);
  // The file has to be read afresh, because doc still holds the first run's content.
  doc = json::parse(readBytes(dir / "stats.json"));
  EXPECT_EQ(doc.at("logs"), json::array());
  EXPECT_EQ(doc.at("players"), json::array());
  // A team without players is null in the JSON, while the CSV below keeps its row with the name
  // and empty fields.
  EXPECT_TRUE(doc.at("teams").at("blue").is_null());
  EXPECT_TRUE(doc.at("teams").at("red").is_null());
  EXPECT_EQ(readBytes(dir / "csv" / "teams.csv"),
            "team,frags,deaths,suicides,flag_grabs,flag_carrier_defends,flag_captures,"
            "flag_defends,base_defends,flag_carrier_frags,flag_total\r\n"
            "blue,,,,,,,,,,\r\nred,,,,,,,,,,\r\n");
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace korvex
