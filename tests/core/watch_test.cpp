// korvex --watch: every refresh leaves exactly the files that a one-shot run
// over the log as it then stands writes, through growth, rotation,
// truncation and a log that goes away; problems are told once; a signal ends
// the watch cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/background_korvex.h"
#include "core/temp_dir.h"
#include "report/live_page.h"

namespace korvex {
namespace {

using test_util::BackgroundKorvex;
using test_util::eventually;
using test_util::readBytes;
using test_util::TempDir;
using test_util::writeBytes;

const std::filesystem::path kFixtureLogs = std::filesystem::path(KORVEX_TEST_DATA) / "fixtures";

// The log cut into n parts, each ending at a line end.
std::vector<std::string> linesInParts(const std::string& log, std::size_t n) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    std::size_t end = i == n ? log.size() : log.find('\n', log.size() * i / n);
    end = end == std::string::npos ? log.size() : std::min(log.size(), end + 1);
    parts.push_back(log.substr(begin, end - begin));
    begin = end;
  }
  return parts;
}

// One write, so that the watch sees the bytes arrive in one step.
void append(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// A whole new file at path in one step: written beside it, renamed into place.
void replace(const std::filesystem::path& path, std::string_view bytes) {
  const auto next = path.parent_path() / "next.tmp-log";
  writeBytes(next, bytes);
  std::filesystem::rename(next, path);
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// "12:00:01 158 event lines, 14 players (0.01 s)", and when an output failed
// "; not every output written" after it.
const std::regex kRefreshLine(
    R"((\d\d:\d\d:\d\d) (\d+) event lines?, (\d+) players? \(\d+\.\d\d s\)(; not every output written)?)");

struct RefreshLine {
  std::size_t eventLines = 0;
  std::size_t players = 0;
  bool complete = true;
};

std::vector<RefreshLine> refreshLines(const std::string& err) {
  std::vector<RefreshLine> lines;
  std::istringstream in(err);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_match(line, match, kRefreshLine)) continue;
    lines.push_back({std::stoul(match[2]), std::stoul(match[3]), !match[4].matched});
  }
  return lines;
}

// Lines of err that are no refresh line.
std::vector<std::string> otherLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_match(line, kRefreshLine)) lines.push_back(line);
  }
  return lines;
}

class WatchTest : public ::testing::Test {
 protected:
  WatchTest() {
    for (const auto& folder : {live, shot}) std::filesystem::create_directories(folder / "side");
  }

  // The options both the watch and the one-shot run get, besides extra.
  std::vector<std::string> outputArgs() const {
    std::vector<std::string> args{"--side-dir", "side", "--json", json, "--csv", "csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  void start(const std::vector<std::string>& environment = {}, std::string interval = "0.1") {
    std::vector<std::string> args{"--watch", "--interval", interval};
    for (const auto& arg : outputArgs()) args.push_back(arg);
    for (const auto& arg : watchOnly) args.push_back(arg);
    args.push_back(log);
    watch = std::make_unique<BackgroundKorvex>(args, live, dir / "watch.out", dir / "watch.err",
                                               environment);
  }

  int refreshes() const { return static_cast<int>(refreshLines(watch->err()).size()); }

  bool waitForRefreshesAbove(int count) const {
    return eventually([&] { return refreshes() > count || watch->ended(); }) && !watch->ended();
  }

  std::vector<std::string> fileNames() const {
    std::vector<std::string> names{report, "csv/players.csv", "csv/teams.csv",
                                   "side/logoutput.txt", "side/ignored.txt", "side/chat.txt",
                                   "side/unknown.txt"};
    if (json != "-") names.push_back(json);
    return names;
  }

  std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) const {
    std::map<std::string, std::string> files;
    for (const std::string& name : fileNames()) {
      try {
        files[name] = readBytes(folder / name);
      } catch (const std::exception&) {
        files[name] = "(missing)";
      }
    }
    return files;
  }

  // What a one-shot run over content writes, with the same options.
  std::map<std::string, std::string> oneShot(const std::string& content) {
    std::filesystem::create_directories((shot / log).parent_path());
    writeBytes(shot / log, content);
    std::vector<std::string> args = outputArgs();
    args.insert(args.begin(), "-q");
    args.push_back(log);
    BackgroundKorvex run(args, shot, dir / "shot.out", dir / "shot.err");
    EXPECT_EQ(run.wait(), 0) << run.err();
    return filesIn(shot);
  }

  // Waits until the watch's files are those of a one-shot run over content.
  // They are compared again after every refresh, since a comparison may
  // meet a refresh half-way.
  ::testing::AssertionResult showsOneShotOf(const std::string& content) {
    const auto expected = oneShot(content);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const int seen = refreshes();
      const auto files = filesIn(live);
      if (files == expected) return ::testing::AssertionSuccess();
      const bool more = eventually([&] { return refreshes() > seen || watch->ended(); },
                                   std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()));
      if (!more || watch->ended()) {
        auto failure = ::testing::AssertionFailure();
        for (const auto& [name, bytes] : expected) {
          if (files.at(name) != bytes) failure << name << " differs; ";
        }
        return failure << "stderr:\n" << watch->err();
      }
    }
  }

  TempDir dir{"watch"};
  const std::filesystem::path live = dir / "live";
  const std::filesystem::path shot = dir / "shot";
  std::string log = "game.log";  // as both runs are given it
  std::string report = "game.html";
  std::string json = "game.json";
  std::vector<std::string> extra;      // options of both runs
  std::vector<std::string> watchOnly;  // options of the watch alone
  std::unique_ptr<BackgroundKorvex> watch;
};

const std::string& ctfLog() {
  static const std::string log = readBytes(kFixtureLogs / "ctf-crlf" / "logs" / "game.log");
  return log;
}

enum class Notice { Inotify, Polling };

class WatchFollowTest : public WatchTest, public ::testing::WithParamInterface<Notice> {
 protected:
  void start() {
    WatchTest::start(GetParam() == Notice::Polling
                         ? std::vector<std::string>{"KORVEX_WATCH_POLLING=1"}
                         : std::vector<std::string>{});
  }
};

TEST_P(WatchFollowTest, FollowsAGrowingLog) {
  const auto parts = linesInParts(ctfLog(), 4);
  writeBytes(live / "game.log", parts[0]);
  start();
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  append(live / "game.log", parts[1]);
  ASSERT_TRUE(showsOneShotOf(parts[0] + parts[1]));
  append(live / "game.log", parts[2] + parts[3]);
  ASSERT_TRUE(showsOneShotOf(ctfLog()));

  // The refresh line counts what the files hold. It is printed once the
  // refresh has written them, so it may come a moment after they match.
  const auto eventLines = countOf(readBytes(live / "side" / "logoutput.txt"), "\r\n");
  ASSERT_TRUE(eventually([&] {
    const auto lines = refreshLines(watch->err());
    return !lines.empty() && lines.back().eventLines == eventLines;
  })) << watch->err();
  const auto lines = refreshLines(watch->err());
  EXPECT_EQ(lines.back().players,
            nlohmann::json::parse(readBytes(live / "game.json"))["players"].size());
  EXPECT_TRUE(lines.back().complete);
  EXPECT_EQ(otherLines(watch->err()), std::vector<std::string>{});
  EXPECT_EQ(watch->out(), "game.live.html\n");
}

TEST_P(WatchFollowTest, FollowsTheNameThroughARotation) {
  const auto parts = linesInParts(ctfLog(), 3);
  writeBytes(live / "game.log", parts[0]);
  start();
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  std::filesystem::rename(live / "game.log", live / "game.log.1");
  replace(live / "game.log", parts[1]);
  ASSERT_TRUE(showsOneShotOf(parts[1]));
  // The old file is no longer the log: what it gets counts for nothing.
  append(live / "game.log.1", parts[2]);
  append(live / "game.log", parts[2]);
  ASSERT_TRUE(showsOneShotOf(parts[1] + parts[2]));
}

TEST_P(WatchFollowTest, StartsOverAfterTruncation) {
  const auto parts = linesInParts(ctfLog(), 3);
  writeBytes(live / "game.log", ctfLog());
  start();
  ASSERT_TRUE(showsOneShotOf(ctfLog()));
  std::filesystem::resize_file(live / "game.log", parts[0].size());
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  // As copytruncate leaves it: emptied, then written afresh.
  std::filesystem::resize_file(live / "game.log", 0);
  append(live / "game.log", parts[2]);
  ASSERT_TRUE(showsOneShotOf(parts[2]));
}

TEST_P(WatchFollowTest, WaitsForALogThatGoesAndComesBack) {
  const auto parts = linesInParts(ctfLog(), 2);
  writeBytes(live / "game.log", parts[0]);
  start();
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  const auto before = filesIn(live);
  std::filesystem::remove(live / "game.log");
  const std::string gone = "korvex: the log game.log is gone; waiting for it to come back\n";
  ASSERT_TRUE(eventually([&] { return countOf(watch->err(), gone) > 0; })) << watch->err();
  EXPECT_EQ(filesIn(live), before);  // the last outputs stay
  replace(live / "game.log", ctfLog());
  ASSERT_TRUE(showsOneShotOf(ctfLog()));
  EXPECT_EQ(countOf(watch->err(), gone), 1u) << watch->err();
}

TEST_P(WatchFollowTest, WaitsForTheLogsFolderToComeBack) {
  log = "logs/game.log";
  report = "logs/game.html";
  const auto parts = linesInParts(ctfLog(), 2);
  std::filesystem::create_directories(live / "logs");
  writeBytes(live / log, parts[0]);
  start();
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  // The refresh ends with the live page, after the files compared: the
  // folder goes once it is written, not while its temporary file is there.
  ASSERT_TRUE(waitForRefreshesAbove(0)) << watch->err();
  std::filesystem::remove_all(live / "logs");
  const std::string gone = "korvex: the log logs/game.log is gone; waiting for it to come back\n";
  ASSERT_TRUE(eventually([&] { return countOf(watch->err(), gone) > 0; })) << watch->err();
  std::filesystem::create_directories(live / "logs.next");
  writeBytes(live / "logs.next" / "game.log", ctfLog());
  std::filesystem::rename(live / "logs.next", live / "logs");
  ASSERT_TRUE(showsOneShotOf(ctfLog()));
  // And it is followed there as before.
  append(live / log, parts[1]);
  ASSERT_TRUE(showsOneShotOf(ctfLog() + parts[1]));
  EXPECT_EQ(countOf(watch->err(), gone), 1u) << watch->err();
}

// A log that is a symbolic link to a file in another folder: its writes are
// noticed there.
TEST_P(WatchFollowTest, FollowsALogThatIsALink) {
  const auto parts = linesInParts(ctfLog(), 2);
  std::filesystem::create_directories(dir / "server");
  writeBytes(dir / "server" / "console.log", parts[0]);
  std::filesystem::create_symlink(dir / "server" / "console.log", live / "game.log");
  start();
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  append(dir / "server" / "console.log", parts[1]);
  ASSERT_TRUE(showsOneShotOf(ctfLog()));
}

TEST_P(WatchFollowTest, WaitsForALogNotThereYet) {
  start();
  ASSERT_TRUE(eventually([&] {
    return watch->err() == "korvex: waiting for the log game.log to appear\n";
  })) << watch->err();
  replace(live / "game.log", ctfLog());
  ASSERT_TRUE(showsOneShotOf(ctfLog()));
}

INSTANTIATE_TEST_SUITE_P(Notice, WatchFollowTest, ::testing::Values(Notice::Inotify, Notice::Polling),
                         [](const auto& c) { return c.param == Notice::Inotify ? "Inotify" : "Polling"; });

TEST_F(WatchTest, KeepsALivePageBesideTheReport) {
  std::filesystem::create_directories(live / "out");
  std::filesystem::create_directories(shot / "out");
  report = "out/odd #?.html";
  extra = {"--report", report};
  writeBytes(live / "game.log", ctfLog());
  WatchTest::start({}, "2.5");
  ASSERT_TRUE(showsOneShotOf(ctfLog()));
  ASSERT_TRUE(eventually([&] { return watch->out() == "out/odd #?.live.html\n"; })) << watch->out();
  const std::string page = readBytes(live / "out" / "odd #?.live.html");
  // Whole seconds only: browsers drop the fraction, and 2 would come too soon.
  EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"3\">"), std::string::npos) << page;
  EXPECT_NE(page.find("<iframe src=\"./odd%20%23%3F.html\""), std::string::npos) << page;
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

// --open hands the live page, not the report, to the desktop's opener, once,
// and does not wait for it; an opener that fails is told about.
TEST_F(WatchTest, OpensTheLivePageOnce) {
  const auto parts = linesInParts(ctfLog(), 2);
  const auto bin = dir / "bin";
  std::filesystem::create_directories(bin);
  writeBytes(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >> \"$0.called\"\nexit 3\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  watchOnly = {"--open"};
  writeBytes(live / "game.log", parts[0]);
  WatchTest::start({"PATH=" + bin.string() + ":/usr/bin:/bin"});
  ASSERT_TRUE(waitForRefreshesAbove(0)) << watch->err();
  append(live / "game.log", parts[1]);
  ASSERT_TRUE(showsOneShotOf(ctfLog()));
  const std::string failure = "korvex: Cannot open the live page " + (live / "game.live.html").string() +
                              ": xdg-open ended with status 3\n";
  ASSERT_TRUE(eventually([&] { return countOf(watch->err(), failure) == 1; })) << watch->err();
  EXPECT_EQ(readBytes(bin / "xdg-open.called"), (live / "game.live.html").string() + "\n");
}

TEST_F(WatchTest, WritesEachRefreshsJsonToStandardOutput) {
  const auto parts = linesInParts(ctfLog(), 2);
  json = "-";
  const auto jsonOf = [&](const std::string& content) {
    std::filesystem::create_directories((shot / log).parent_path());
    writeBytes(shot / log, content);
    BackgroundKorvex run({"--side-dir", "side", "--json", "-", "game.log"}, shot, dir / "shot.out",
                         dir / "shot.err");
    EXPECT_EQ(run.wait(), 0);
    return run.out();
  };
  writeBytes(live / "game.log", parts[0]);
  start();
  ASSERT_TRUE(waitForRefreshesAbove(0)) << watch->err();
  append(live / "game.log", parts[1]);
  ASSERT_TRUE(waitForRefreshesAbove(1)) << watch->err();
  // Every document whole, one after another, and nothing else.
  EXPECT_EQ(watch->out(), jsonOf(parts[0]) + jsonOf(ctfLog()));
}

TEST_F(WatchTest, TellsAProblemOnceAndGoesOn) {
  const auto parts = linesInParts(ctfLog(), 4);
  for (const auto& folder : {live, shot}) std::filesystem::create_directories(folder / "out");
  report = "out/game.html";
  extra = {"--report", report};
  writeBytes(live / "game.log", parts[0]);
  start();
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  // The live page is written after the files compared: the folder goes
  // once the refresh is over, not while that temporary file is in it.
  ASSERT_TRUE(waitForRefreshesAbove(0)) << watch->err();

  std::filesystem::remove_all(live / "out");
  append(live / "game.log", parts[1]);
  const std::string reportProblem = "korvex: Cannot write the report out/game.html: ";
  const std::string pageProblem = "korvex: Cannot write the live page out/game.live.html: ";
  ASSERT_TRUE(eventually([&] { return countOf(watch->err(), pageProblem) > 0; })) << watch->err();
  // The problem is told before the refresh's own line, which comes next.
  ASSERT_TRUE(eventually([&] {
    const auto lines = refreshLines(watch->err());
    return !lines.empty() && !lines.back().complete;
  })) << watch->err();
  const int failed = refreshes();
  append(live / "game.log", parts[2]);
  ASSERT_TRUE(waitForRefreshesAbove(failed)) << watch->err();
  const std::string err = watch->err();
  EXPECT_EQ(countOf(err, reportProblem), 1u) << err;
  EXPECT_EQ(countOf(err, pageProblem), 1u) << err;
  EXPECT_FALSE(refreshLines(err).back().complete) << err;
  // The exports and side files went on meanwhile.
  EXPECT_EQ(readBytes(live / "game.json"), oneShot(parts[0] + parts[1] + parts[2]).at("game.json"));

  // Back without any change to the log: the refresh is tried again.
  std::filesystem::create_directories(live / "out");
  ASSERT_TRUE(showsOneShotOf(parts[0] + parts[1] + parts[2]));
  ASSERT_TRUE(eventually([&] {
    return countOf(watch->err(), "korvex: every output written again\n") == 1;
  })) << watch->err();
  EXPECT_TRUE(std::filesystem::exists(live / "out" / "game.live.html"));
}

class WatchSignalTest : public WatchTest, public ::testing::WithParamInterface<int> {};

// The signal comes while the watch is busy with the change just made, or
// right after: either way it ends with 0, every file whole and no
// temporary file left behind.
TEST_P(WatchSignalTest, EndsCleanlyOnASignal) {
  const std::string season = readBytes(kFixtureLogs / "many-players" / "logs" / "season.log");
  const auto parts = linesInParts(season, 2);
  writeBytes(live / "game.log", parts[0]);
  start();
  ASSERT_TRUE(showsOneShotOf(parts[0]));
  append(live / "game.log", parts[1]);
  watch->signal(GetParam());
  EXPECT_EQ(watch->wait(), 0) << watch->err();

  const auto files = filesIn(live);
  EXPECT_TRUE(files == oneShot(parts[0]) || files == oneShot(season));
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(live)) {
    left.insert(std::filesystem::relative(entry.path(), live).string());
  }
  std::set<std::string> expected{"game.log", "game.live.html", "csv", "side"};
  for (const auto& name : fileNames()) expected.insert(name);
  EXPECT_EQ(left, expected);
  EXPECT_EQ(otherLines(watch->err()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signal, WatchSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& c) { return c.param == SIGINT ? "Interrupt" : "Terminate"; });

TEST_F(WatchTest, QuietSaysNothingWhileAllGoesWell) {
  extra = {"-q"};
  writeBytes(live / "game.log", ctfLog());
  start();
  // No refresh line to wait for: the files tell.
  const auto expected = oneShot(ctfLog());
  ASSERT_TRUE(eventually([&] { return filesIn(live) == expected; }));
  watch->signal(SIGINT);
  EXPECT_EQ(watch->wait(), 0);
  EXPECT_EQ(watch->err(), "");
  EXPECT_EQ(watch->out(), "");
}

TEST(WatchUsageTest, RefusesWhatCannotBeWatched) {
  TempDir dir("watch-usage");
  writeBytes(dir / "a.log", ctfLog());
  const std::string a = (dir / "a.log").string();
  const std::vector<std::vector<std::string>> cases{
      {"--watch", a, a},
      {"--watch", "-"},
      {"--interval", "1", a},
      {"--watch", "--interval", "0", a},
      {"--watch", "--interval", "-1", a},
      {"--watch", "--interval", "nan", a},
      {"--watch", "--interval", "inf", a},
      {"--watch", "--interval", "1e3", a},
      {"--watch", "--interval", "", a},
      {"--watch", "--interval", "86401", a},
  };
  for (const auto& args : cases) {
    BackgroundKorvex run(args, dir.path(), dir / "out", dir / "err");
    EXPECT_EQ(run.wait(), 2) << args[1] << " " << args[2] << "\n" << run.err();
    EXPECT_NE(run.err(), "");
  }
}

TEST(LivePageTest, NamesAndPage) {
  EXPECT_EQ(livePagePath("out/game.html"), std::filesystem::path("out/game.live.html"));
  EXPECT_EQ(livePagePath("game.htm"), std::filesystem::path("game.htm.live.html"));
  EXPECT_EQ(livePagePath("match"), std::filesystem::path("match.live.html"));
  EXPECT_EQ(relativeUrl("a b#c?d%e\"f<g>.html"), "./a%20b%23c%3Fd%25e%22f%3Cg%3E.html");
  EXPECT_EQ(relativeUrl("c:x.html"), "./c%3Ax.html");
  const std::string page = livePageHtml("g.html", "<a&b>\xE9.log", 0);
  EXPECT_NE(page.find("content=\"1\""), std::string::npos);  // never 0: that reloads at once
  // The title as markup-safe UTF-8 (0xE9 read as Windows-1252).
  EXPECT_NE(page.find("<title>&lt;a&amp;b&gt;\xC3\xA9.log (live)</title>"), std::string::npos)
      << page;
}

}  // namespace
}  // namespace korvex
