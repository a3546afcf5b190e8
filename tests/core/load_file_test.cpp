#include "loading/load_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/child_process.h"
#include "core/gzip_support.h"
#include "data/form1.h"
#include "recognition/kill_check.h"
#include "recognition/line_recognizer.h"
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
  LoadOutcome load(const std::filesystem::path& log, bool appendMode,
                   std::size_t smallestPiece = kSmallestPieceBytes) {
    LoadRequest request{log, appendMode, side.path()};
    request.smallestPiece = smallestPiece;
    return LoadFile(
        form, request,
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
  // Every name in the side folder, private ones included.
  std::vector<std::string> sideNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(side.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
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
  // Mixes a lone CR, a lone LF and a CR LF pair in one log. The last line would be a kept row if
  // it ended in a break; without one it must show up in no table and no file.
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
  // Three CR LF lines are read as six: kept, empty, "noise", empty, kept, empty. The four ignored
  // ones give a bare break, "noise", and two more bare breaks.
  EXPECT_EQ(sideFile(kIgnoredFile), "\r\nnoise\r\n\r\n\r\n");
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert", "Carl cratered."}));

  load(log("lf.log", "Anna^7 was railed by Bert^7\nnoise\nCarl^7 cratered.\n"), false);
  EXPECT_EQ(sideFile(kIgnoredFile), "noise\r\n");
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert", "Carl cratered."}));
}

TEST_F(LoadFileTest, ChatIsStrippedIntoBothFilesAndOtherIgnoredLinesStayAsRead) {
  // Only the first line counts as chat and loses its colour codes. The second has ^1 before the
  // colon where the first has ^7, so it goes to the ignored file alone with its codes intact, like
  // the "connected" line. The Sentry Gun line is kept although it carries no codes at all.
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
  // The s suffix is needed: it takes the length from the literal, so the NUL inside the name stays
  // in the string. A plain char pointer would end there and the test would lose the rest of the
  // line.
  const std::string kept = "Ren\xe9\xff^7 was railed by B\0rt"s;
  const std::string ignored = "\x80\xfe noise";
  load(log("bytes.log", kept + "\n" + ignored + "\n"), false);
  ASSERT_EQ(form.List1.count(), 1u);
  EXPECT_EQ(form.List1.row(0), "Ren\xe9\xff was railed by B\0rt"s);
  EXPECT_EQ(sideFile(kIgnoredFile), ignored + "\r\n");
  // The expected text is built from the row's full length, so a NUL that cut the line short on its
  // way to the file would be noticed.
  EXPECT_EQ(sideFile(kLogOutputFile), std::string(form.List1.row(0)) + "\r\n");
}

TEST_F(LoadFileTest, AppendModeAddsToTheTableButSideFilesDescribeTheLastLog) {
  const auto first = log("a.log", "Anna^7 was railed by Bert^7\nA noise\nAnna^7: from A\n");
  const auto second = log("b.log", "Carl^7 cratered.\nB noise\nCarl^7: from B\n");
  load(first, true);
  load(second, true);
  EXPECT_EQ(clears, 0);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert", "Carl cratered."}));
  // logoutput.txt follows the whole table, so it holds the rows of both logs, while the ignored
  // and chat files hold only what came from b.log.
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\nCarl cratered.\r\n");
  EXPECT_EQ(sideFile(kIgnoredFile), "B noise\r\nCarl: from B\r\n");
  EXPECT_EQ(sideFile(kChatFile), "Carl: from B\r\n");
}

TEST_F(LoadFileTest, WithoutAppendModeEachLoadStartsAfresh) {
  load(log("a.log", "Anna^7 was railed by Bert^7\n"), false);
  // A row put by hand into another table shows that the clearing reaches beyond List1.
  form.List10.append("left over");
  load(log("b.log", "Carl^7 cratered.\n"), false);
  // The first load clears as well, although the tables are still empty then.
  EXPECT_EQ(clears, 2);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Carl cratered."}));
  EXPECT_EQ(form.List10.count(), 0u);
  EXPECT_EQ(sideFile(kLogOutputFile), "Carl cratered.\r\n");
}

TEST_F(LoadFileTest, NoChosenPathAsksForAFileAndTouchesNoSideFile) {
  fillSideFiles("before\r\n");
  form.List1.append("kept from earlier");
  // An empty path stands for no file chosen. In append mode the rows already in the table must
  // survive the call.
  EXPECT_EQ(load({}, true), LoadOutcome::NoFileChosen);
  EXPECT_EQ(clears, 0);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"kept from earlier"}));
  // ASSERT rather than EXPECT, as the next lines index into the vector and must not run when it is
  // empty.
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, "Choose a file!");
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::None);
  for (const char* name : {kIgnoredFile, kChatFile, kLogOutputFile}) {
    EXPECT_EQ(sideFile(name), "before\r\n") << name;
  }

  EXPECT_EQ(load({}, false), LoadOutcome::NoFileChosen);
  EXPECT_EQ(clears, 1);  // the tables are emptied before the path is looked at
  EXPECT_EQ(form.List1.count(), 0u);
  // The table is empty by now, yet the file still has its old bytes: this outcome returns without
  // writing side files, unlike a missing log.
  EXPECT_EQ(sideFile(kLogOutputFile), "before\r\n");
}

TEST_F(LoadFileTest, MissingLogStopsWithFileNotFoundAndRewritesTheSideFiles) {
  load(log("a.log", "Anna^7 was railed by Bert^7\nnoise\nAnna^7: hi\n"), true);
  const auto missing = logs / "missing.log";
  // The missing log contributes no lines, so the ignored and chat files become empty.
  // logoutput.txt is written from the table, which append mode left with Anna's row.
  EXPECT_EQ(load(missing, true), LoadOutcome::Missing);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, "File Not Found");
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Stop);
  EXPECT_EQ(sink.shown[0].subject, missing);
  EXPECT_EQ(sideFile(kIgnoredFile), "");
  EXPECT_EQ(sideFile(kChatFile), "");
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\n");

  // Without append mode the table is cleared before the missing log is noticed, so logoutput.txt
  // becomes empty as well.
  EXPECT_EQ(load(missing, false), LoadOutcome::Missing);
  EXPECT_EQ(sideFile(kLogOutputFile), "");
}

TEST_F(LoadFileTest, EmptyLogLoadsNothingWithoutAMessage) {
  fillSideFiles("before\r\n");
  // An empty log is a successful load: the old "before" bytes must be gone from all three files.
  EXPECT_EQ(load(log("empty.log", ""), false), LoadOutcome::Loaded);
  EXPECT_TRUE(sink.shown.empty());
  for (const char* name : {kIgnoredFile, kChatFile, kLogOutputFile}) {
    EXPECT_EQ(sideFile(name), "") << name;
  }
}

TEST_F(LoadFileTest, UnreadableLogIsReportedWithItsPathAndTheReason) {
  const auto directory = logs / "folder.log";
  // A directory exists, so it is not "missing", but its bytes cannot be read as a file's. Unlike a
  // file without read permission, this also fails for root.
  std::filesystem::create_directory(directory);
  EXPECT_EQ(load(directory, false), LoadOutcome::Unreadable);
  ASSERT_EQ(sink.shown.size(), 1u);
  const Message& shown = sink.shown[0];
  EXPECT_EQ(shown.icon, MessageIcon::Stop);
  EXPECT_EQ(shown.subject, directory);
  // The reason's wording is left open; the test only asks that there is one and that the text
  // shown contains it.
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
  // Two files fail but only one message may appear. Which of the two it names is not fixed, so
  // either path is accepted below.
  ASSERT_EQ(sink.shown.size(), 1u);
  const Message& shown = sink.shown[0];
  EXPECT_EQ(shown.icon, MessageIcon::Stop);
  EXPECT_TRUE(shown.subject == side / kIgnoredFile || shown.subject == side / kChatFile)
      << shown.subject;
  EXPECT_FALSE(shown.reason.empty());
  EXPECT_NE(shown.text.find(shown.subject.string()), std::string::npos) << shown.text;
}

// A file-size limit makes the writing of the large "logoutput.txt" fail
// half way; the small side files are written, the previous "logoutput.txt"
// stays whole. (In a child process: the limit must not reach the test's.)
TEST_F(LoadFileTest, SideFileThatFailsWhileWritingIsReported) {
  if (test_util::rerunInChild()) return;
  writeBytes(side / kLogOutputFile, "previous\r\n");
  std::string text = "Anna^7: hi\n";
  while (text.size() < 200'000) text += "Anna^7 was railed by Bert^7\n";
  // The log must be written before the limit is set, as it is itself larger than 100,000 bytes.
  // Its 7,143 kill lines become 25 bytes each in logoutput.txt, 178,575 in all, so that file
  // passes the limit while the two small ones stay far below it.
  const auto path = log("a.log", text);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead, whose
  // text is the "File too large" expected below.
  std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays unlimited, so that the process may raise
  // the soft one again after the load.
  const rlimit limit{100'000, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  load(path, false);
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &unlimited);
  EXPECT_EQ(sideFile(kIgnoredFile), "Anna: hi\r\n");
  EXPECT_EQ(sideFile(kChatFile), "Anna: hi\r\n");
  EXPECT_EQ(sideFile(kLogOutputFile), "previous\r\n");
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].subject, side / kLogOutputFile);
  EXPECT_EQ(sink.shown[0].reason, "File too large");
  // Exactly the three side files remain: the half-written output must not stay behind under
  // another name.
  EXPECT_EQ(sideNames(), (std::vector<std::string>{kChatFile, kIgnoredFile, kLogOutputFile}));
}

// Side files that are symlinks or hard links of other files are replaced by
// files of their own; the files they led to keep their bytes.
TEST_F(LoadFileTest, SideFilesThatAreLinksAreReplacedNeverWrittenThrough) {
  const auto precious = logs / "precious.txt";
  writeBytes(precious, "precious\r\n");
  std::filesystem::create_symlink(precious, side / kChatFile);
  std::filesystem::create_hard_link(precious, side / kIgnoredFile);
  // Writes to /dev/full fail with "no space left", so writing through this link would produce a
  // message. The empty sink below shows that it did not happen.
  std::filesystem::create_symlink("/dev/full", side / kLogOutputFile);
  load(log("a.log", "Anna^7 was railed by Bert^7\nAnna^7: hi\n"), false);
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(readBytes(precious), "precious\r\n");
  // The hard link made the count 2. Back at 1, the side folder's name no longer shares the file
  // with precious.txt.
  EXPECT_EQ(std::filesystem::hard_link_count(precious), 1u);
  for (const char* name : {kChatFile, kIgnoredFile, kLogOutputFile}) {
    // symlink_status looks at the name itself. Plain status would follow a link and call it a
    // regular file if its target is one.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(side / name))) << name;
    EXPECT_EQ(std::filesystem::hard_link_count(side / name), 1u) << name;
  }
  EXPECT_EQ(sideFile(kChatFile), "Anna: hi\r\n");
  EXPECT_EQ(sideFile(kIgnoredFile), "Anna: hi\r\n");
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\n");
}

// A user may well analyse a side file of an earlier run: it is read, and not
// written over while loading.
TEST_F(LoadFileTest, ALogThatIsASideFileIsNotWrittenOver) {
  const std::string bytes = "Anna^7 was railed by Bert^7\nnoise\n";
  writeBytes(side / kIgnoredFile, bytes);
  // The log is reached through a link in another folder, so comparing path names would not reveal
  // that it is the ignored file. The message must name both paths.
  std::filesystem::create_symlink(side / kIgnoredFile, logs / "linked.log");
  EXPECT_EQ(load(logs / "linked.log", false), LoadOutcome::Loaded);
  EXPECT_EQ(readBytes(side / kIgnoredFile), bytes);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"Anna was railed by Bert"}));
  EXPECT_EQ(sideFile(kLogOutputFile), "Anna was railed by Bert\r\n");
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, "Cannot write the side file " + (side / kIgnoredFile).string() +
                                    ": it is the log " + (logs / "linked.log").string());
}

// In append mode "logoutput.txt" grows by each log's lines; after every load
// it is the whole output of that load, a copy a user linked to keeps its
// bytes, and the files held for the sequence go when it is cleared.
TEST_F(LoadFileTest, AppendModeGrowsLogOutputAndEveryStateIsWhole) {
  // One sequence is handed to all six loads and cleared only at the end; the final checks depend
  // on that order.
  LoadSequence sequence;
  std::string want;
  for (int k = 0; k < 6; ++k) {
    std::string text;
    // Log k has k + 1 kept lines, so six logs give 1 + 2 + 3 + 4 + 5 + 6 = 21 rows.
    for (int line = 0; line <= k; ++line) {
      const std::string kept = "P" + std::to_string(k) + "x" + std::to_string(line) + " cratered.";
      text += "^1" + kept + "^7\nnoise " + std::to_string(line) + "\n";
      want += kept + "\r\n";
    }
    const auto path = log("log" + std::to_string(k) + ".log", text);
    ASSERT_EQ(LoadFile(form, {path, true, side.path(), &sequence}, [] {}, sink, problems),
              LoadOutcome::Loaded);
    ASSERT_EQ(sideFile(kLogOutputFile), want) << "after log " << k;
    // Links the output as it stands after the third log. The three later loads grow logoutput.txt,
    // and this copy must not grow with it.
    if (k == 2) std::filesystem::create_hard_link(side / kLogOutputFile, logs / "kept.txt");
  }
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_EQ(form.List1.count(), 21u);
  // P3x0 is the first line of the fourth log, so everything before it is the six lines of the
  // first three logs.
  const std::string afterThree = want.substr(0, want.find("P3x0"));
  EXPECT_EQ(readBytes(logs / "kept.txt"), afterThree);
  sequence.clear();
  // After the clear the folder holds just the three side files, and logoutput.txt still has its
  // full content.
  EXPECT_EQ(sideNames(), (std::vector<std::string>{kChatFile, kIgnoredFile, kLogOutputFile}));
  EXPECT_EQ(sideFile(kLogOutputFile), want);
}

// Bytes this process has handed to write calls so far.
std::uint64_t bytesWritten() {
  // Linux lists these counters as pairs of a name and a number. wchar counts bytes passed to write
  // calls, whether or not they reach the disk.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  ADD_FAILURE() << "/proc/self/io tells no wchar";
  return 0;
}

// Growing instead of writing again: over a sequence every kept line is
// written at most twice in all, and a single load writes each line once.
TEST_F(LoadFileTest, AppendModeWritesEveryLineAtMostTwice) {
  LoadSequence sequence;
  std::uint64_t logOutputBytes = 0, otherBytes = 0;
  std::vector<std::filesystem::path> paths;
  for (int k = 0; k < 40; ++k) {
    std::string text;
    for (int line = 0; line < 50; ++line) {
      text += "Anna" + std::to_string(k) + "^7 was railed by Bert^7\nnoise\n";
      logOutputBytes += std::string("Anna" + std::to_string(k) + " was railed by Bert\r\n").size();
      // "noise" with CR LF is 7 bytes in the ignored file.
      otherBytes += 7;
    }
    paths.push_back(log("log" + std::to_string(k) + ".log", text));
  }
  // All logs are on disk before the count is taken, so that writing them is not charged to the
  // loads.
  const std::uint64_t before = bytesWritten();
  for (const auto& path : paths) {
    LoadFile(form, {path, true, side.path(), &sequence}, [] {}, sink, problems);
  }
  const std::uint64_t sequenceBytes = bytesWritten() - before;
  // The 2,000 kept lines take 53,500 bytes and the ignored ones 14,000, so the sequence may write
  // from 67,500 to 121,000 bytes.
  EXPECT_LE(sequenceBytes, 2 * logOutputBytes + otherBytes);
  EXPECT_GE(sequenceBytes, logOutputBytes + otherBytes);
  // Written again on every load, the table's lines would cost 20 times as much.
  std::string all;
  for (const auto& path : paths) all += readBytes(path);
  // Has to come before the next count is taken, as the log's own bytes would otherwise be added to
  // those of the load.
  const auto whole = log("whole.log", all);
  const std::uint64_t start = bytesWritten();
  load(whole, false);
  // (A sanitizer's runtime may write a few bytes of its own.)
  const std::uint64_t singleBytes = bytesWritten() - start;
  EXPECT_GE(singleBytes, logOutputBytes + otherBytes);
  EXPECT_LT(singleBytes, logOutputBytes + otherBytes + 4096);
  // This load is not in append mode, so the sequence's rows are cleared first. Were they kept, the
  // file would be twice this size.
  EXPECT_EQ(sideFile(kLogOutputFile).size(), logOutputBytes);
}

TEST_F(LoadFileTest, MissingSideDirectoryIsReportedOnceAndLoadingGoesOn) {
  // None of the side files can be created here, yet there is one message, naming some file in that
  // folder. The table is filled all the same.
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
  // Cut into pieces of 2 MB: up to six, as many as there are cores.
  while (text.size() < (13u << 20)) text += lines[line(random)] + breaks[lineBreak(random)];
  text += "Erin^7 was railed by Finn^7";  // no break: no line
  // The reference's loading: one walk from the first character to the last.
  literal::LiteralForm want;
  want.appendMode = true;
  want.List1.append("from an earlier log");
  literal::LoadFile(want, text);

  form.List1.append("from an earlier log");
  ASSERT_EQ(load(log("large.log", text), true, 2u << 20), LoadOutcome::Loaded);
  EXPECT_EQ(firstDifference(rowsOf(form.List1), want.List1.rows()), "");
  EXPECT_EQ(firstDifference(sideFile(kLogOutputFile), want.logoutputTxt.bytes), "");
  EXPECT_EQ(firstDifference(sideFile(kIgnoredFile), want.ignoredTxt.bytes), "");
  EXPECT_EQ(firstDifference(sideFile(kChatFile), want.chatTxt.bytes), "");
}

// A log loaded in pieces has its records recognised while it is walked, each
// piece's names numbered in tables of its own: the recognition stage's
// tables end as when the rows are recognised only after the load. Names
// recur within a piece, across pieces, and are new in nearly every record.
// (8 MB, cut into pieces of 1 MB: as many as there are cores, up to eight.)
TEST_F(LoadFileTest, RecordsRecognisedWhileLoadedInPiecesAreNumberedAsAfterTheLoad) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> pick(0, 99);
  std::string text;
  for (std::size_t n = 0; text.size() < (8u << 20); ++n) {
    const int shape = pick(random);
    const std::string recurring = "often" + std::to_string(pick(random) % 40);
    const std::string fresh = "new" + std::to_string(n);
    const std::string& a = shape % 2 == 0 ? recurring : fresh;
    const std::string& b = shape % 3 == 0 ? fresh : recurring;
    if (shape < 60) {
      text += a + "^7 was railed by " + b + "^7\n";
    } else if (shape < 75) {
      text += a + "^7 was nailed by " + b + "^7\n";
    } else if (shape < 85) {
      text += a + "^7 got the " + (shape % 2 == 0 ? "BLUE" : "RED") + " flag!\n";
    } else if (shape < 90) {
      text += a + "'s Sentry Gun was destroyed by " + b + ".\n";
    } else if (shape < 95) {
      text += a + "^7 cratered.\n";
    } else {
      text += "Map: ctf_" + fresh + "\n";
    }
  }
  const auto path = log("pieces.log", text);
  static const RowRecognizerFactory recognizer = LineRecognizer::factory();
  LoadRequest inPieces{path, false, side.path(), nullptr, &recognizer};
  inPieces.smallestPiece = 1u << 20;
  ASSERT_EQ(LoadFile(form, inPieces, [&] { form.clearTables(); }, sink, problems), LoadOutcome::Loaded);
  RecordEvents(form)(form.List1);
  Form1 after;
  ASSERT_EQ(LoadFile(after, {path, false, side.path()}, [&] { after.clearTables(); }, sink, problems),
            LoadOutcome::Loaded);
  RecordEvents(after)(after.List1);

  ASSERT_GT(form.List2.count(), 100'000u);
  for (const auto& [table, want] : {std::pair{&form.List2, &after.List2}, std::pair{&form.List3, &after.List3},
                                    std::pair{&form.List4, &after.List4}, std::pair{&form.List5, &after.List5},
                                    std::pair{&form.List6, &after.List6}, std::pair{&form.List10, &after.List10},
                                    std::pair{&form.List1, &after.List1}}) {
    EXPECT_EQ(firstDifference(rowsOf(*table), rowsOf(*want)), "");
  }
  // The same numbers, not only the same texts: the kill index takes them over.
  for (const auto& [table, want] : {std::pair{&form.List2, &after.List2}, std::pair{&form.List3, &after.List3},
                                    std::pair{&form.List5, &after.List5}, std::pair{&form.List6, &after.List6}}) {
    EXPECT_TRUE(std::ranges::equal(table->codes(), want->codes()));
  }
  for (const auto& [names, want] : {std::pair{&form.killNames, &after.killNames},
                                    std::pair{&form.flagPlayerNames, &after.flagPlayerNames},
                                    std::pair{&form.flagLabelNames, &after.flagLabelNames}}) {
    EXPECT_TRUE(std::ranges::equal(names->names(), want->names()));
  }
}

// Logs of one awkward shape each, long enough that the read blocks end at
// every place of their lines: each loads as the reference's one walk loads
// it. The shapes are those the walk's and the screening's block-wise
// searches must get right at the edges of their 16-byte blocks, of the
// lines and of the read buffer.
struct AwkwardLog {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> breaks;
};

void PrintTo(const AwkwardLog& shape, std::ostream* out) { *out << shape.name; }

std::string awkwardText(const AwkwardLog& shape, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> line(0, shape.lines.size() - 1);
  std::uniform_int_distribution<std::size_t> lineBreak(0, shape.breaks.size() - 1);
  std::string text;
  while (text.size() < (3u << 20)) text += shape.lines[line(random)] + shape.breaks[lineBreak(random)];
  return text + shape.lines[line(random)];  // no break: no line
}

const AwkwardLog kAwkwardLogs[] = {
    {"Carets", {"^", "^^", "^7", "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^7^", "^7^7^7^7^7^7^7^7^7^7^7^7^7^7^7^7^"}, {"\r\n", "\n", "\r"}},
    {"CaretsAtLineEnds",
     {"Anna^7 was railed by Bert^", "Anna was railed by Bert^7", "^7Anna was railed by Bert^", "7Anna^7 ate it",
      "Anna^7 was railed by Bert^7^"},
     {"\r\n", "\n", "\r", "7\r", "\r\r\n\n"}},
    {"CaretsAtBlockEnds",
     {"123456789012345^7 x", "12345678901234^7", "123456789012345^", "7234567890123456^7 was railed by Bert^7",
      "1234567890123456789012345678901^7", "123456789012345678901234567890^7"},
     {"\r\n", "\n", "\r"}},
    {"DropTextsAtEdges",
     {"Anna^7 c", "onnected^7", "Anna^7 connected", "Anna^7 connecte", "123456789012345c^7onnected", "^7g", "ame",
      "Anna^7 entered the gam", "Anna^7 entered the game", "Server command overflow^7", "Server command overflo^7",
      "^7Unpure client detected", "^7U", "npure client detected", "12345678901234^7co", "123456789012345^7Un"},
     {"\r\n", "\n", "\r"}},
    {"ColonsAndSentries",
     {"Anna^7:", ":^7", "123456789012345:^7", "Anna's Sentry Gun was destroyed by Bert.",
      "Anna's Sentry Gun was destroyed by Bert:", "Anna's Sentry Gun was destroyed by co Bert.", "1234567890123456:"},
     {"\r\n", "\n", "\r"}},
    {"LinesLongerThanABlock",
     {std::string(300'000, 'x') + "^7 was railed by Bert^7", "^7" + std::string(262'143, 'y'),
      std::string(262'142, '^') + "7", "Anna^7 was railed by Bert^7", "Map: ctf_ruins"},
     {"\r\n", "\n", "\r"}},
};

class AwkwardLogTest : public LoadFileTest, public testing::WithParamInterface<AwkwardLog> {};

TEST_P(AwkwardLogTest, LoadsAsOneWalkFromTheStart) {
  const std::string text = awkwardText(GetParam(), 2718);
  literal::LiteralForm want;
  literal::LoadFile(want, text);
  ASSERT_EQ(load(log("awkward.log", text), false), LoadOutcome::Loaded);
  EXPECT_EQ(firstDifference(rowsOf(form.List1), want.List1.rows()), "");
  EXPECT_EQ(firstDifference(sideFile(kLogOutputFile), want.logoutputTxt.bytes), "");
  EXPECT_EQ(firstDifference(sideFile(kIgnoredFile), want.ignoredTxt.bytes), "");
  EXPECT_EQ(firstDifference(sideFile(kChatFile), want.chatTxt.bytes), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, AwkwardLogTest, testing::ValuesIn(kAwkwardLogs),
                         [](const auto& p) { return std::string(p.param.name); });

// A compressed log is read into memory, and its kept text is written over
// its own bytes (or, where it would overtake them, into blocks of its own):
// it loads as the plain file does, and its rows stay whole while later logs
// are appended and after the log is gone.
TEST_F(LoadFileTest, ACompressedLogLoadsAsThePlainFileAndItsRowsOutliveTheLoad) {
  const auto repeated = [](std::string_view line, std::size_t bytes) {
    std::string log;
    while (log.size() < bytes) log += line;
    return log;
  };
  struct Case {
    const char* name;
    std::string log;
  };
  const std::vector<Case> cases = {
      {"colour codes, CR LF", repeated("^1An^2na^7 was railed by ^4Bert^7\r\nMap: ctf_bridges\r\n", 7 << 20)},
      {"every line kept, LF", repeated("Anna's Sentry Gun was destroyed by Bert.\n", 7 << 20)},
      {"every line kept, CR LF", repeated("Anna's Sentry Gun was destroyed by Bert.\r\n", 3 << 20)},
  };
  const std::string after = "Carl^7 was railed by Dora^7\r\n";
  // Pieces of 2 MB: later pieces, too, write their kept text over their bytes.
  const auto loadInPieces = [&](const std::filesystem::path& path, bool appendMode) {
    return load(path, appendMode, 2u << 20);
  };
  for (const Case& c : cases) {
    ASSERT_EQ(loadInPieces(log("plain.log", c.log), false), LoadOutcome::Loaded) << c.name;
    ASSERT_EQ(loadInPieces(log("after.log", after), true), LoadOutcome::Loaded) << c.name;
    const Rows plainRows = rowsOf(form.List1);
    const std::string plainKept = sideFile(kLogOutputFile);
    ASSERT_EQ(loadInPieces(log("plain.log", c.log), false), LoadOutcome::Loaded) << c.name;
    const std::string plainIgnored = sideFile(kIgnoredFile);

    ASSERT_EQ(loadInPieces(log("packed.log.gz", test_util::gzipMember(c.log, 1)), false), LoadOutcome::Loaded) << c.name;
    EXPECT_EQ(sideFile(kIgnoredFile), plainIgnored) << c.name;
    std::filesystem::remove(logs / "packed.log.gz");
    ASSERT_EQ(loadInPieces(log("after.log", after), true), LoadOutcome::Loaded) << c.name;
    EXPECT_EQ(firstDifference(rowsOf(form.List1), plainRows), "") << c.name;
    EXPECT_EQ(firstDifference(sideFile(kLogOutputFile), plainKept), "") << c.name;
  }
}

}  // namespace
}  // namespace korvex
