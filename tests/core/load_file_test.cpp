#include "loading/load_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/form1.h"
#include "reference/literal_form.h"
#include "test_support_loading.h"

namespace korvex {
namespace {

using test_loading::firstDifference;
using test_loading::readBytes;
using test_loading::rowsOf;
using test_loading::writeBytes;
using Rows = std::vector<std::string>;

class LoadFileTest : public testing::Test {
 protected:
  LoadOutcome load(const std::filesystem::path& log, bool appendMode) {
    return LoadFile(
        form, {log, appendMode, side.path()},
        [&] {
          form.clearTables();
          ++clears;
        },
        sink, problems);
  }
  std::filesystem::path log(std::string_view name, std::string_view bytes) {
    const auto path = logs / name;
    writeBytes(path, bytes);
    return path;
  }
  std::string sideFile(const char* name) { return readBytes(side / name); }
  void fillSideFiles(std::string_view content) {
    for (const char* name : {kIgnoredFile, kChatFile, kLogOutputFile})
      writeBytes(side / name, content);
  }

  test_loading::ScratchDir logs{"logs"};
  test_loading::ScratchDir side{"side"};
  test_loading::RecordingSink sink;
  SideFileProblems problems{sink};
  Form1 form;
  int clears = 0;
};

TEST_F(LoadFileTest, EveryCrAndEveryLfEndsALineAndTheUnendedTailIsNoLine) {
  const auto path = log("game.log",
                        "Anna^7 was railed by Bert^7\r"
                        "noise one\n"
                        "Anna^7: hi\r\n"
                        "Carl^7 was railed by Dora^7\n"
                        "Erin^7 was railed by Finn^7");
  EXPECT_EQ(load(path, false), LoadOutcome::Loaded);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert", "Carl was railed by Dora"}));
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\nCarl was railed by Dora\r\n");
  // The CR LF after the chat line ends it and then an empty line.
  EXPECT_EQ(sideFile(kIgnoredFile), "noise one\r\nAnna: hi\r\n\r\n");
  EXPECT_EQ(sideFile(kChatFile), "Anna: hi\r\n");
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(LoadFileTest, CrLfLineEndsAddOneEmptyIgnoredLinePerLine) {
  load(log("crlf.log", "Anna^7 was railed by Bert^7\r\nnoise\r\nCarl^7 cratered.\r\n"), false);
  EXPECT_EQ(sideFile(kIgnoredFile), "\r\nnoise\r\n\r\n\r\n");
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert", "Carl cratered."}));

  load(log("lf.log", "Anna^7 was railed by Bert^7\nnoise\nCarl^7 cratered.\n"), false);
  EXPECT_EQ(sideFile(kIgnoredFile), "noise\r\n");
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert", "Carl cratered."}));
}

TEST_F(LoadFileTest, ChatIsStrippedIntoBothFilesAndOtherIgnoredLinesStayAsRead) {
  load(log("chat.log",
           "^1Anna^7: ^2hello\n"
           "Anna^1: plain chat\n"
           "^3Bert^7 connected\n"
           "Anna's Sentry Gun was destroyed by Bert.\n"),
       false);
  EXPECT_EQ(sideFile(kChatFile), "Anna: hello\r\n");
  EXPECT_EQ(sideFile(kIgnoredFile), "Anna: hello\r\nAnna^1: plain chat\r\n^3Bert^7 connected\r\n");
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna's Sentry Gun was destroyed by Bert."}));
}

TEST_F(LoadFileTest, BytesPassThroughUnchanged) {
  using namespace std::string_literals;
  const std::string kept = "Ren\xe9\xff^7 was railed by B\0rt"s;
  const std::string ignored = "\x80\xfe noise";
  load(log("bytes.log", kept + "\n" + ignored + "\n"), false);
  ASSERT_EQ(form.List1.count(), 1u);
  EXPECT_EQ(form.List1.row(0), "Ren\xe9\xff was railed by B\0rt"s);
  EXPECT_EQ(sideFile(kIgnoredFile), ignored + "\r\n");
  EXPECT_EQ(sideFile(kLogOutputFile), std::string(form.List1.row(0)) + "\r\n");
}

TEST_F(LoadFileTest, AppendModeAddsToTheTableButSideFilesDescribeTheLastLog) {
  const auto first = log("a.log", "Anna^7 was railed by Bert^7\nA noise\nAnna^7: from A\n");
  const auto second = log("b.log", "Carl^7 cratered.\nB noise\nCarl^7: from B\n");
  load(first, true);
  load(second, true);
  EXPECT_EQ(clears, 0);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert", "Carl cratered."}));
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\nCarl cratered.\r\n");
  EXPECT_EQ(sideFile(kIgnoredFile), "B noise\r\nCarl: from B\r\n");
  EXPECT_EQ(sideFile(kChatFile), "Carl: from B\r\n");
}

TEST_F(LoadFileTest, WithoutAppendModeEachLoadStartsAfresh) {
  load(log("a.log", "Anna^7 was railed by Bert^7\n"), false);
  form.List10.append("left over");
  load(log("b.log", "Carl^7 cratered.\n"), false);
  EXPECT_EQ(clears, 2);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Carl cratered."}));
  EXPECT_EQ(form.List10.count(), 0u);
  EXPECT_EQ(sideFile(kLogOutputFile), "Carl cratered.\r\n");
}

TEST_F(LoadFileTest, NoChosenPathAsksForAFileAndTouchesNoSideFile) {
  fillSideFiles("before\r\n");
  form.List1.append("kept from earlier");
  EXPECT_EQ(load({}, true), LoadOutcome::NoFileChosen);
  EXPECT_EQ(clears, 0);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"kept from earlier"}));
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, "Choose a file!");
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::None);
  for (const char* name : {kIgnoredFile, kChatFile, kLogOutputFile}) {
    EXPECT_EQ(sideFile(name), "before\r\n") << name;
  }

  EXPECT_EQ(load({}, false), LoadOutcome::NoFileChosen);
  EXPECT_EQ(clears, 1);  // the tables are emptied before the path is looked at
  EXPECT_EQ(form.List1.count(), 0u);
  EXPECT_EQ(sideFile(kLogOutputFile), "before\r\n");
}

TEST_F(LoadFileTest, MissingLogStopsWithFileNotFoundAndRewritesTheSideFiles) {
  load(log("a.log", "Anna^7 was railed by Bert^7\nnoise\nAnna^7: hi\n"), true);
  const auto missing = logs / "missing.log";
  EXPECT_EQ(load(missing, true), LoadOutcome::Missing);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, "File Not Found");
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Stop);
  EXPECT_EQ(sink.shown[0].subject, missing);
  EXPECT_EQ(sideFile(kIgnoredFile), "");
  EXPECT_EQ(sideFile(kChatFile), "");
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\n");

  EXPECT_EQ(load(missing, false), LoadOutcome::Missing);
  EXPECT_EQ(sideFile(kLogOutputFile), "");
}

TEST_F(LoadFileTest, EmptyLogLoadsNothingWithoutAMessage) {
  fillSideFiles("before\r\n");
  EXPECT_EQ(load(log("empty.log", ""), false), LoadOutcome::Loaded);
  EXPECT_TRUE(sink.shown.empty());
  for (const char* name : {kIgnoredFile, kChatFile, kLogOutputFile}) {
    EXPECT_EQ(sideFile(name), "") << name;
  }
}

TEST_F(LoadFileTest, UnreadableLogIsReportedWithItsPathAndTheReason) {
  const auto directory = logs / "folder.log";
  std::filesystem::create_directory(directory);
  EXPECT_EQ(load(directory, false), LoadOutcome::Unreadable);
  ASSERT_EQ(sink.shown.size(), 1u);
  const Message& shown = sink.shown[0];
  EXPECT_EQ(shown.icon, MessageIcon::Stop);
  EXPECT_EQ(shown.subject, directory);
  EXPECT_FALSE(shown.reason.empty());
  EXPECT_NE(shown.text.find(directory.string()), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find(shown.reason), std::string::npos) << shown.text;
  EXPECT_EQ(form.List1.count(), 0u);
}

TEST_F(LoadFileTest, UnwritableSideFilesAreReportedOnceAndLoadingGoesOn) {
  // A directory where a side file belongs cannot be opened for writing.
  std::filesystem::create_directory(side / kIgnoredFile);
  std::filesystem::create_directory(side / kChatFile);
  EXPECT_EQ(load(log("a.log", "Anna^7 was railed by Bert^7\nnoise\nAnna^7: hi\n"), false),
            LoadOutcome::Loaded);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert"}));
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\n");
  EXPECT_TRUE(problems.any());
  ASSERT_EQ(sink.shown.size(), 1u);
  const Message& shown = sink.shown[0];
  EXPECT_EQ(shown.icon, MessageIcon::Stop);
  EXPECT_TRUE(shown.subject == side / kIgnoredFile || shown.subject == side / kChatFile)
      << shown.subject;
  EXPECT_FALSE(shown.reason.empty());
  EXPECT_NE(shown.text.find(shown.subject.string()), std::string::npos) << shown.text;
}

TEST_F(LoadFileTest, SideFileThatFailsWhileWritingIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // Opens fine, then every write fails as on a full disk.
  std::filesystem::create_symlink("/dev/full", side / kChatFile);
  load(log("a.log", "Anna^7 was railed by Bert^7\nAnna^7: hi\n"), false);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert"}));
  EXPECT_EQ(sideFile(kIgnoredFile), "Anna: hi\r\n");
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\n");
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].subject, side / kChatFile);
  EXPECT_FALSE(sink.shown[0].reason.empty());
}

TEST_F(LoadFileTest, MissingSideDirectoryIsReportedOnceAndLoadingGoesOn) {
  const auto nowhere = side / "no" / "such" / "dir";
  LoadFile(
      form, {log("a.log", "Anna^7 was railed by Bert^7\n"), false, nowhere},
      [&] { form.clearTables(); }, sink, problems);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert"}));
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].subject.parent_path(), nowhere);
}

// A log of several megabytes is screened in pieces side by side; pieces may
// begin anywhere, also between the CR and the LF of a pair.
TEST_F(LoadFileTest, LargeLogGivesWhatOneWalkFromTheStartGives) {
  const std::vector<std::string> lines{"Anna^7 was railed by Bert^7",
                                       "^1Carl^7 cratered.",
                                       "Anna's Sentry Gun was destroyed by Bert.",
                                       "Dora^7: gg ^2all",
                                       "Map: ctf_ruins",
                                       "Bert^7 connected",
                                       "",
                                       "a^^77b^7 ate x",
                                       "^"};
  const std::vector<std::string> breaks{"\r\n", "\n", "\r", "\r\r\n\n"};
  std::mt19937 random(31337);
  std::uniform_int_distribution<std::size_t> line(0, lines.size() - 1);
  std::uniform_int_distribution<std::size_t> lineBreak(0, breaks.size() - 1);
  std::string text;
  while (text.size() < (13u << 20)) text += lines[line(random)] + breaks[lineBreak(random)];
  text += "Erin^7 was railed by Finn^7";  // no break: no line
  // The reference's loading: one walk from the first character to the last.
  literal::LiteralForm want;
  want.appendMode = true;
  want.List1.append("from an earlier log");
  literal::LoadFile(want, text);

  form.List1.append("from an earlier log");
  ASSERT_EQ(load(log("large.log", text), true), LoadOutcome::Loaded);
  EXPECT_EQ(firstDifference(rowsOf(form.List1), want.List1.rows()), "");
  EXPECT_EQ(firstDifference(sideFile(kLogOutputFile), want.logoutputTxt.bytes), "");
  EXPECT_EQ(firstDifference(sideFile(kIgnoredFile), want.ignoredTxt.bytes), "");
  EXPECT_EQ(firstDifference(sideFile(kChatFile), want.chatTxt.bytes), "");
}

}  // namespace
}  // namespace korvex
