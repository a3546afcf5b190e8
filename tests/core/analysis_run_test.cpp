#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <new>

#include "core/child_process.h"
#include "core/fake_host.h"
#include "core/temp_dir.h"
#include "shell/analysis_run.h"

namespace korvex {
namespace {

using test_util::FakeHost;
using test_util::readBytes;
using test_util::TempDir;
using test_util::writeBytes;

// Alfa is Blue by a flag event; each kill passes the team on one step, so
// Delta is placed only by a third propagation pass.
constexpr std::string_view kChainLog =
    "Alfa^7 got the RED flag!\r\n"
    "Bravo^7 was railed by Alfa^7\r\n"
    "Charlie^7 was railed by Bravo^7\r\n"
    "Delta^7 was railed by Charlie^7\r\n"
    "Echo^7 waves\r\n";

// One kill away from the flag event, so a single propagation pass places Hotel. No name is shared
// with the chain log, so any Alfa in a report on this log must be left over from an earlier run.
constexpr std::string_view kSecondLog =
    "Golf^7 got the BLUE flag!\r\n"
    "Hotel^7 was sniped by Golf^7\r\n";

// The members are built in the order dir, host, shell, so the shell exists before the constructor
// body fills in the host's folders. The tests therefore rely on the shell asking the host for its
// paths when a command runs, not when it is constructed.
class AnalysisRunTest : public ::testing::Test {
 protected:
  AnalysisRunTest() {
    host.program = dir / "program";
    host.side = dir / "side";
    std::filesystem::create_directories(host.program);
    std::filesystem::create_directories(host.side);
    writeBytes(dir / "chain.log", kChainLog);
    writeBytes(dir / "second.log", kSecondLog);
  }

  std::string report(std::string_view name) { return readBytes(dir / std::string(name)); }
  std::string side(std::string_view name) { return readBytes(host.side / std::string(name)); }

  TempDir dir;
  FakeHost host;
  AnalysisShell shell{host};
};

// The line break before the name and the closing tags after it make this match a whole cell text:
// a longer name that merely contains the one sought does not count, nor does the name inside a
// sentence.
bool mentions(const std::string& report, std::string_view name) {
  return report.find("\r\n" + std::string(name) + "</font></TD>") != std::string::npos;
}

TEST_F(AnalysisRunTest, OpenAnalysesWritesTheReportAndOpensIt) {
  host.dialogAnswers = {dir / "chain.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened);

  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened[0], dir / "chain.html");
  // Three propagation passes reach Delta.
  const std::string html = report("chain.html");
  for (auto name : {"Alfa", "Bravo", "Charlie", "Delta"}) EXPECT_TRUE(mentions(html, name)) << name;
  // Echo's line is no flag event or kill, so it lands here, with the colour code ^7 already
  // stripped.
  EXPECT_EQ(side("unknown.txt"), "Echo waves\r\n");
  // The progress bar is shown once and hidden once.
  EXPECT_EQ(host.visibility, (std::vector<bool>{true, false}));
  ASSERT_GE(host.values.size(), 3u);
  // Only the first three steps are pinned; further values may follow before the last two checked
  // below.
  EXPECT_EQ(std::vector<std::int64_t>(host.values.begin(), host.values.begin() + 3),
            (std::vector<std::int64_t>{10, 20, 30}));
  // The statistics stage ends at 90 %; the run then fills the bar.
  EXPECT_EQ(host.values.back(), host.max);
  EXPECT_EQ(host.values[host.values.size() - 2], host.max * 9 / 10);
  // Captions change only around Process, so an Open run must record none.
  EXPECT_TRUE(host.captions.empty());
  // An Open run keeps its results until the next clearing.
  EXPECT_EQ(shell.lists().count(), 4u + 3u);
  // Of the five lines loaded one row is left, as many as unknown.txt holds.
  EXPECT_EQ(shell.form().List1.count(), 1u);
}

// unknown.txt holds the rows left, in order, however many: a long list is
// written in parts side by side.
TEST_F(AnalysisRunTest, UnknownTxtHoldsEveryRowLeftInOrder) {
  for (const std::size_t rows : {std::size_t{0}, std::size_t{3}, std::size_t{300'000}}) {
    std::string log = "Alfa^7 was railed by Bravo^7\r\n";
    std::string want;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string name = "Echo" + std::to_string(i) + (i % 7 == 0 ? std::string(i % 301, 'x') : "");
      log += name + "^7 waves\r\n";
      want += name + " waves\r\n";
    }
    writeBytes(dir / "rows.log", log);
    host.dialogAnswers = {dir / "rows.log"};
    ASSERT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened) << rows;
    EXPECT_EQ(side("unknown.txt"), want) << rows;
  }
}

TEST_F(AnalysisRunTest, DialogStartsInTheInputFolderOrTheProgramFolder) {
  // No answers are queued, so neither Open gets a log, yet the start folder is recorded each time.
  // The setting changes between the two calls on the same shell, so it has to be read anew at each
  // Open.
  shell.mnuOpen_Click();
  host.settings["InputDir"] = "/some/where";
  shell.mnuOpen_Click();
  EXPECT_EQ(host.dialogStarts, (std::vector<std::filesystem::path>{host.program, "/some/where"}));
}

TEST_F(AnalysisRunTest, SecondOpenCoversTheSecondLogAlone) {
  host.dialogAnswers = {dir / "chain.log", dir / "second.log"};
  shell.mnuOpen_Click();
  shell.mnuOpen_Click();
  const std::string html = report("second.html");
  EXPECT_TRUE(mentions(html, "Golf"));
  EXPECT_FALSE(mentions(html, "Alfa"));
  // Rows kept from the first run would raise this above 2 + 3, since that run alone left 4 + 3.
  EXPECT_EQ(shell.lists().count(), 2u + 3u);
}

TEST_F(AnalysisRunTest, SameLogTwiceGivesTheSameResultTwice) {
  host.dialogAnswers = {dir / "chain.log", dir / "chain.log"};
  shell.mnuOpen_Click();
  const std::string first = report("chain.html");
  const std::string firstUnknown = side("unknown.txt");
  shell.mnuOpen_Click();
  EXPECT_EQ(report("chain.html"), first);
  // Equal content also shows that the side file is replaced: appending would give the Echo line
  // twice.
  EXPECT_EQ(side("unknown.txt"), firstUnknown);
  EXPECT_EQ(shell.form().List1.count(), 1u);  // not the first run's rows as well
}

TEST_F(AnalysisRunTest, TogglingAppendMidSequenceDiscardsWhatWasLoaded) {
  shell.mnuAppend_Click();
  host.dialogAnswers = {dir / "chain.log", dir / "second.log"};
  shell.mnuOpen_Click();
  shell.mnuAppend_Click();  // off: the chain log's lines are gone
  // With append mode off again, Open analyses at once instead of returning Loaded.
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened);
  const std::string html = report("second.html");
  EXPECT_TRUE(mentions(html, "Golf"));
  EXPECT_FALSE(mentions(html, "Alfa"));
  // The chain log's lines were written by the earlier load, so this file must start afresh after
  // the toggle.
  EXPECT_EQ(side("logoutput.txt"), "Golf got the BLUE flag!\r\nHotel was sniped by Golf\r\n");
}

TEST_F(AnalysisRunTest, AppendToggleClearsEverythingEitherWay) {
  host.dialogAnswers = {dir / "chain.log"};
  shell.mnuOpen_Click();
  // Switching on discards the results of a finished run; switching off, further down, discards
  // lines that were loaded but never analysed.
  shell.mnuAppend_Click();
  EXPECT_TRUE(host.append);
  EXPECT_EQ(shell.lists().count(), 0u);
  EXPECT_EQ(shell.form().List1.count(), 0u);
  EXPECT_EQ(shell.form().List2.count(), 0u);

  host.dialogAnswers = {dir / "second.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::Loaded);
  shell.mnuAppend_Click();
  EXPECT_FALSE(host.append);
  EXPECT_EQ(shell.form().List1.count(), 0u);
}

TEST_F(AnalysisRunTest, AppendModeLoadsThenProcessAnalysesEverythingAndClears) {
  shell.mnuAppend_Click();
  host.dialogAnswers = {dir / "chain.log", dir / "second.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::Loaded);
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::Loaded);
  EXPECT_TRUE(host.opened.empty());
  EXPECT_TRUE(host.visibility.empty());
  // Loading alone must not start the analysis, which is what writes unknown.txt.
  EXPECT_FALSE(std::filesystem::exists(host.side / "unknown.txt"));
  // Five lines of the chain log plus two of the second.
  EXPECT_EQ(shell.form().List1.count(), 7u);
  EXPECT_EQ(side("logoutput.txt"),
            "Alfa got the RED flag!\r\nBravo was railed by Alfa\r\nCharlie was railed by Bravo\r\n"
            "Delta was railed by Charlie\r\nEcho waves\r\nGolf got the BLUE flag!\r\n"
            "Hotel was sniped by Golf\r\n");

  EXPECT_EQ(shell.cmdProcess_Click(), RunOutcome::ReportOpened);
  EXPECT_EQ(host.captions, (std::vector<std::string>{"Processing", "Process"}));
  ASSERT_EQ(host.opened.size(), 1u);
  // The report covers both logs but takes its name from the one chosen last.
  EXPECT_EQ(host.opened[0], dir / "second.html");
  const std::string html = report("second.html");
  // Process makes one pass fewer than Open. Alfa is placed by the flag event, Bravo by the first
  // pass and Charlie by the second, which leaves Delta out of reach.
  for (auto name : {"Alfa", "Bravo", "Charlie", "Golf", "Hotel"}) EXPECT_TRUE(mentions(html, name));
  // Two passes only: Delta stays unplaced.
  EXPECT_FALSE(mentions(html, "Delta"));
  // Process empties the tables but does not leave append mode.
  EXPECT_TRUE(host.append);
  EXPECT_EQ(shell.lists().count(), 0u);
  for (const Table* table : {&shell.form().List1, &shell.form().List2, &shell.form().List5,
                             &shell.form().List7, &shell.form().List8, &shell.form().List10}) {
    EXPECT_EQ(table->count(), 0u);
  }

  // A second Process runs over empty tables: a report without players.
  EXPECT_EQ(shell.cmdProcess_Click(), RunOutcome::ReportOpened);
  EXPECT_FALSE(mentions(report("second.html"), "Golf"));
  EXPECT_EQ(side("unknown.txt"), "");
}

TEST_F(AnalysisRunTest, NoFileChosenEndsTheOpenAfterTheMessage) {
  host.dialogAnswers = {dir / "chain.log"};
  shell.mnuOpen_Click();
  // Removed so that the check below can tell whether the second Open wrote it again.
  std::filesystem::remove(host.side / "unknown.txt");
  // The only queued answer was used by the first Open, so the dialog yields no file this time.
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::NoFileChosen);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Choose a file!");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(host.opened.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(host.side / "unknown.txt"));
  EXPECT_EQ(shell.form().List2.count(), 0u);  // emptied before the message
}

TEST_F(AnalysisRunTest, MissingLogKeepsAnEarlierReport) {
  // The log itself is never created; only a report under the name it would lead to exists, and the
  // failed Open must leave that untouched.
  writeBytes(dir / "gone.html", "earlier report");
  host.dialogAnswers = {dir / "gone.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::LogNotRead);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "File Not Found");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Stop);
  EXPECT_EQ(host.messages[0].subject, dir / "gone.log");
  EXPECT_EQ(report("gone.html"), "earlier report");
  EXPECT_TRUE(host.opened.empty());
  EXPECT_FALSE(std::filesystem::exists(host.side / "unknown.txt"));
  EXPECT_EQ(side("ignored.txt"), "");
}

TEST_F(AnalysisRunTest, UnwritableReportIsReportedAndNotOpened) {
  // The folder is not created on demand: its absence has to surface as an error carrying the full
  // report path and the system's reason.
  host.settings["OutputDir"] = (dir / "no-such-folder").string();
  host.dialogAnswers = {dir / "chain.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportNotWritten);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Stop);
  EXPECT_NE(host.messages[0].text.find((dir / "no-such-folder" / "chain.html").string()),
            std::string::npos);
  EXPECT_NE(host.messages[0].text.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(host.messages[0].topic, MessageTopic::ReportNotWritten);
  EXPECT_TRUE(host.opened.empty());
  // The analysis is complete by the time the report fails, so the side file has its normal
  // content.
  EXPECT_EQ(side("unknown.txt"), "Echo waves\r\n");
}

// Process with no log chosen: before any load the message says there is
// nothing to analyse; after loads and a cancelled Open there are lines but
// no name for their report.
TEST_F(AnalysisRunTest, ProcessWithoutAChosenLogSaysWhy) {
  shell.mnuAppend_Click();
  EXPECT_EQ(shell.cmdProcess_Click(), RunOutcome::ReportNotWritten);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].topic, MessageTopic::NothingLoaded);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(host.messages[0].text.rfind("Nothing loaded yet", 0), 0u);

  // The empty second answer is the cancelled Open. It drops the log name but not the chain log's
  // lines, hence a different message and topic from the case above.
  host.dialogAnswers = {dir / "chain.log", ""};
  shell.mnuOpen_Click();
  shell.mnuOpen_Click();  // "Choose a file!"
  // Clears the message of the cancelled Open so that the count below covers Process alone.
  host.messages.clear();
  EXPECT_EQ(shell.cmdProcess_Click(), RunOutcome::ReportNotWritten);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Cannot write the report: no log has been chosen");
  EXPECT_EQ(host.messages[0].topic, MessageTopic::General);
  EXPECT_TRUE(host.opened.empty());
}

TEST_F(AnalysisRunTest, ReportGoesIntoTheOutputFolder) {
  std::filesystem::create_directories(dir / "out");
  host.settings["OutputDir"] = (dir / "out").string();
  host.dialogAnswers = {dir / "chain.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened);
  EXPECT_EQ(host.opened.at(0), dir / "out" / "chain.html");
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "chain.html"));
  // The report moves to the output folder; no copy is left beside the log.
  EXPECT_FALSE(std::filesystem::exists(dir / "chain.html"));
}

TEST_F(AnalysisRunTest, UnwritableSideFolderIsReportedOnceAndTheRunGoesOn) {
  if (test_util::rerunUnprivileged()) return;  // root writes into read-only folders
  // Without write permission no new file can be created in the folder. A run writes several side
  // files, yet one message must cover them all.
  chmod(host.side.c_str(), 0500);
  host.dialogAnswers = {dir / "chain.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened);
  // Restored before the assertions, since a failing ASSERT leaves the test at once and would keep
  // the folder read-only.
  chmod(host.side.c_str(), 0700);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("side file"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "chain.html"));
}

TEST_F(AnalysisRunTest, SideFolderThatIsAFileIsReportedOnceAndTheRunGoesOn) {
  // A path below a regular file cannot be opened even by root, so this case needs no unprivileged
  // rerun.
  host.side = dir / "not-a-folder";
  writeBytes(host.side, "x");
  host.dialogAnswers = {dir / "chain.log"};
  EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("side file"), std::string::npos);
  EXPECT_TRUE(mentions(report("chain.html"), "Delta"));
}

// A file-size limit makes the writing of the large "logoutput.txt" fail
// while the statistics are made; the failure is shown once, before any
// problem of the report, the previous file stays whole and no private file
// is left behind. The small outputs are written. (In a child process: the
// limit must not reach the test's.)
TEST_F(AnalysisRunTest, LogOutputThatFailsWhileWrittenIsReportedBeforeTheReport) {
  if (test_util::rerunInChild()) return;
  std::string text(kChainLog);
  while (text.size() < 200'000) text += "Bravo^7 was railed by Alfa^7\r\n";
  writeBytes(dir / "long.log", text);
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{100'000, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  struct Case {
    const char* outputDir;  // "": the log's folder
    RunOutcome outcome;
    std::size_t messages;  // logoutput.txt's first, then the report's
  };
  for (const Case& c : {Case{"", RunOutcome::ReportOpened, 1}, Case{"no-such-folder", RunOutcome::ReportNotWritten, 2}}) {
    SCOPED_TRACE(c.outputDir);
    FakeHost run;
    run.program = host.program;
    run.side = host.side;
    if (*c.outputDir != '\0') run.settings["OutputDir"] = (dir / c.outputDir).string();
    run.dialogAnswers = {dir / "long.log"};
    writeBytes(host.side / "logoutput.txt", "previous\r\n");
    AnalysisShell analysis(run);
    EXPECT_EQ(analysis.mnuOpen_Click(), c.outcome);
    ASSERT_EQ(run.messages.size(), c.messages);
    EXPECT_EQ(run.messages[0].subject, host.side / "logoutput.txt");
    EXPECT_EQ(run.messages[0].reason, "File too large");
    if (c.messages > 1) {
      EXPECT_EQ(run.messages[1].topic, MessageTopic::ReportNotWritten);
    }
    EXPECT_EQ(side("logoutput.txt"), "previous\r\n");
    EXPECT_EQ(side("unknown.txt"), "Echo waves\r\n");
    EXPECT_EQ(side("chat.txt"), "");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(host.side)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"chat.txt", "ignored.txt", "logoutput.txt", "unknown.txt"}));
  }
}

// A host whose progress bar runs out of memory once, at the given value: a
// stage that fails half way, as one would on a machine at its limits.
class FailingHost : public FakeHost {
 public:
  // Open reports 10, 20, 30 and so on, so 20 lands after the analysis has begun and well before a
  // report is written.
  std::int64_t failAt = 20;
  void setValue(std::int64_t value) override {
    FakeHost::setValue(value);
    if (value == failAt) {
      // Disarmed before the throw, because the retry on the same host passes 20 again and has to
      // succeed.
      failAt = -1;
      throw std::bad_alloc();
    }
  }
};

// A command that fails half way says so once, naming the log and the
// reason, leaves nothing half done behind, and the program goes on: the
// next command works as if the failed one had not been.
TEST_F(AnalysisRunTest, AFailedCommandSaysWhyAndTheNextOneWorks) {
  for (const bool process : {false, true}) {
    SCOPED_TRACE(process ? "Process" : "Open");
    FailingHost failing;
    failing.program = host.program;
    failing.side = host.side;
    failing.dialogAnswers = {dir / "chain.log", dir / "chain.log"};
    AnalysisShell run(failing);
    std::filesystem::remove(dir / "chain.html");
    if (process) {
      run.mnuAppend_Click();
      ASSERT_EQ(run.mnuOpen_Click(), RunOutcome::Loaded);
    }
    EXPECT_EQ(process ? run.cmdProcess_Click() : run.mnuOpen_Click(), RunOutcome::Failed);
    ASSERT_EQ(failing.messages.size(), 1u);
    EXPECT_EQ(failing.messages[0].text,
              "Cannot analyse the log " + (dir / "chain.log").string() + ": Cannot allocate memory");
    EXPECT_EQ(failing.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(failing.visibility.back(), false);
    if (process) {
      EXPECT_EQ(failing.captions.back(), "Process");
    }
    EXPECT_EQ(run.form().List1.count(), 0u);
    EXPECT_EQ(run.lists().count(), 0u);
    EXPECT_TRUE(failing.opened.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "chain.html"));
    // The load had put "logoutput.txt" in place before the command failed.
    EXPECT_EQ(side("logoutput.txt"),
              "Alfa got the RED flag!\r\nBravo was railed by Alfa\r\nCharlie was railed by Bravo\r\n"
              "Delta was railed by Charlie\r\nEcho waves\r\n");

    if (process) {
      ASSERT_EQ(run.mnuOpen_Click(), RunOutcome::Loaded);
      EXPECT_EQ(run.cmdProcess_Click(), RunOutcome::ReportOpened);
    } else {
      EXPECT_EQ(run.mnuOpen_Click(), RunOutcome::ReportOpened);
    }
    EXPECT_EQ(failing.messages.size(), 1u);
    EXPECT_TRUE(mentions(report("chain.html"), process ? "Charlie" : "Delta"));
  }
}

}  // namespace
}  // namespace korvex
