#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fake_host.h"
#include "core/gzip_support.h"
#include "core/temp_dir.h"
#include "io/read_file.h"
#include "loading/walked_log.h"
#include "shell/analysis_run.h"

namespace korvex {
namespace {

using test_util::FakeHost;
using test_util::readBytes;
using test_util::TempDir;
using test_util::writeBytes;

std::string fixtureLog(const std::string& name) {
  return readBytes(std::filesystem::path(KORVEX_TEST_DATA) / "fixtures" / name);
}

// Everything an append sequence leaves that a user can see.
struct Seen {
  std::vector<RunOutcome> outcomes;
  std::vector<std::string> messages;
  std::size_t rows = 0;
  std::map<std::string, std::string> files;  // every file under the folder, by path
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << seen.outcomes.size() << " outcomes, " << seen.rows << " rows, messages:";
  for (const std::string& message : seen.messages) *out << " [" << message << "]";
  *out << ", files:";
  for (const auto& [path, bytes] : seen.files) *out << " " << path << " (" << bytes.size() << " bytes)";
}

// Loads the logs one command after another as the command line does (the
// first that does not load ends the sequence), then analyses them.
Seen runSequence(const TempDir& dir, const std::vector<std::filesystem::path>& logs, bool ahead) {
  Seen seen;
  {
    FakeHost host;
    host.program = dir / "program";
    host.side = dir / "side";
    host.announceLogs = ahead;
    std::filesystem::create_directories(host.program);
    std::filesystem::create_directories(host.side);
    AnalysisShell shell(host);
    shell.mnuAppend_Click();
    host.dialogAnswers.assign(logs.begin(), logs.end());
    bool loaded = true;
    for (std::size_t i = 0; i < logs.size() && loaded; ++i) {
      seen.outcomes.push_back(shell.mnuOpen_Click());
      loaded = seen.outcomes.back() == RunOutcome::Loaded;
    }
    seen.rows = shell.form().List1.count();
    if (loaded) seen.outcomes.push_back(shell.cmdProcess_Click());
    for (const Message& message : host.messages) seen.messages.push_back(message.text);
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file()) seen.files[entry.path().string()] = readBytes(entry.path());
  }
  return seen;
}

struct Sequence {
  const char* name;
  // Makes the logs (and whatever else) in the folder; returns the logs in order.
  std::function<std::vector<std::filesystem::path>(const TempDir&)> make;
};

std::vector<std::filesystem::path> fixtureLogs(const TempDir& dir) {
  std::vector<std::filesystem::path> logs;
  for (const char* name : {"append-three/logs/first.log", "edge-cases/logs/edge.log",
                           "append-three/logs/second.log", "ctf-crlf/logs/game.log",
                           "append-three/logs/third.log"}) {
    const std::filesystem::path log = dir / std::filesystem::path(name).filename().string();
    writeBytes(log, fixtureLog(name));
    logs.push_back(log);
  }
  return logs;
}

const Sequence kSequences[] = {
    {"ManyLogsSomeTwice",
     [](const TempDir& dir) {
       auto logs = fixtureLogs(dir);
       const auto again = logs;
       logs.insert(logs.end(), again.rbegin(), again.rend());
       return logs;
     }},
    {"MissingLogInTheMiddle",
     [](const TempDir& dir) {
       auto logs = fixtureLogs(dir);
       logs.insert(logs.begin() + 2, dir / "missing.log");
       return logs;
     }},
    {"UnreadableLogInTheMiddle",
     [](const TempDir& dir) {
       auto logs = fixtureLogs(dir);
       std::filesystem::create_directories(dir / "folder.log");
       logs.insert(logs.begin() + 3, dir / "folder.log");
       return logs;
     }},
    {"GzipLogs",
     [](const TempDir& dir) {
       auto logs = fixtureLogs(dir);
       for (std::size_t i : {1u, 3u}) {
         const std::filesystem::path packed = logs[i].string() + ".gz";
         writeBytes(packed, test_util::gzipMember(readBytes(logs[i])));
         logs[i] = packed;
       }
       writeBytes(dir / "broken.log.gz", test_util::gzipMember(readBytes(logs[0])).substr(0, 40));
       logs.push_back(dir / "broken.log.gz");
       return logs;
     }},
    {"PipeAfterAMissingLog",
     [](const TempDir& dir) {
       // No one writes into the pipe: reading it would wait for ever, and
       // the sequence ends at the missing log before it.
       auto logs = fixtureLogs(dir);
       if (::mkfifo((dir / "pipe.log").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
       logs.insert(logs.begin() + 1, dir / "missing.log");
       logs.insert(logs.begin() + 2, dir / "pipe.log");
       return logs;
     }},
    {"LogsThatEarlierLoadsWrite",
     [](const TempDir& dir) {
       // The side files stand already: a log read before its turn would see
       // these bytes instead of those the loads before it write.
       std::filesystem::create_directories(dir / "side");
       for (const char* name : {"logoutput.txt", "ignored.txt", "chat.txt"}) {
         writeBytes(dir / "side" / name, "Old^7 was railed by Stale^7\r\nOld: said so\r\n");
       }
       auto logs = fixtureLogs(dir);
       logs.insert(logs.begin() + 1, dir / "side" / "chat.txt");
       logs.insert(logs.begin() + 3, dir / "side" / "logoutput.txt");
       logs.insert(logs.begin() + 4, dir / "side" / "ignored.txt");
       logs.push_back(dir / "side" / "logoutput.txt");
       return logs;
     }},
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

class ReadAheadSequenceTest : public ::testing::TestWithParam<Sequence> {};

// Reading logs ahead changes nothing anyone can see: the outcomes, messages,
// table and every file are those of loading the logs one after another.
TEST_P(ReadAheadSequenceTest, LeavesWhatLoadingInTurnLeaves) {
  const TempDir dir("read-ahead");
  const auto reset = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove_all(entry.path());
    }
    return GetParam().make(dir);
  };
  const Seen inTurn = runSequence(dir, reset(), false);
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(runSequence(dir, reset(), true), inTurn) << "attempt " << attempt;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, ReadAheadSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& p) { return std::string(p.param.name); });

// Logs waiting walked hold files open: under a tight limit on open files
// the loads in turn still have the files they need.
TEST(ReadAheadLimitsTest, FewFilesToOpenLeaveWhatLoadingInTurnLeaves) {
  const TempDir dir("read-ahead-files");
  const auto reset = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove_all(entry.path());
    }
    auto logs = fixtureLogs(dir);
    const auto again = logs;
    for (int i = 0; i < 4; ++i) logs.insert(logs.end(), again.begin(), again.end());
    return logs;
  };
  const Seen inTurn = runSequence(dir, reset(), false);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const rlimit tight{48, before.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const Seen ahead = runSequence(dir, reset(), true);
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(ahead, inTurn);
  EXPECT_EQ(ahead.messages, std::vector<std::string>{});
}

class WalkAheadTest : public ::testing::Test {
 protected:
  WalkAheadTest() {
    std::filesystem::create_directories(dir / "side");
    writeBytes(log, fixtureLog("append-three/logs/first.log"));
  }

  TempDir dir{"walk-ahead"};
  std::filesystem::path log = dir / "first.log";
};

TEST_F(WalkAheadTest, LeavesToTheLoadWhatItCannotStandInFor) {
  std::filesystem::create_directories(dir / "folder.log");
  ASSERT_EQ(::mkfifo((dir / "pipe.log").c_str(), 0600), 0);
  const std::uint64_t size = std::filesystem::file_size(log);
  const struct {
    std::filesystem::path log;
    std::uint64_t largest;
  } cases[] = {
      {"-", size},                 // standard input is read in its turn
      {dir / "missing.log", size},  // its load says it is missing
      {dir / "folder.log", size},   // and that this one cannot be read
      {dir / "pipe.log", size},     // what a pipe gives is gone once read
      {"/dev/null", size},          // and so is what a device gives
      {log, size - 1},              // loads in pieces on every core
  };
  for (const auto& c : cases) {
    EXPECT_EQ(walkAhead(c.log, dir / "side", c.largest), nullptr) << c.log;
  }
  const auto walked = walkAhead(log, dir / "side", size);
  ASSERT_NE(walked, nullptr);
  EXPECT_EQ(walked->loads.size(), 1u);
  EXPECT_GT(walked->loads[0].rows.size(), 0u);
  // A compressed log counts by its file's size: once decompressed it is walked.
  const std::filesystem::path packed = dir / "first.log.gz";
  writeBytes(packed, test_util::gzipMember(readBytes(log)));
  const auto unpacked = walkAhead(packed, dir / "side", std::filesystem::file_size(packed));
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(unpacked->loads[0].rows.size(), walked->loads[0].rows.size());
}

TEST_F(WalkAheadTest, AWalkStandsOnlyForTheFileAsItWas) {
  const struct {
    const char* name;
    std::function<void()> change;
    bool stillValid;
  } cases[] = {
      {"unchanged", [] {}, true},
      {"grown", [&] { std::ofstream(log, std::ios::app | std::ios::binary) << "Zulu^7 waves\r\n"; }, false},
      {"replaced",
       [&] {
         writeBytes(dir / "other.log", readBytes(log));
         std::filesystem::rename(dir / "other.log", log);
       },
       false},
      {"removed", [&] { std::filesystem::remove(log); }, false},
  };
  for (const auto& c : cases) {
    writeBytes(log, fixtureLog("append-three/logs/first.log"));
    const auto walked = walkAhead(log, dir / "side", 1 << 20);
    ASSERT_NE(walked, nullptr) << c.name;
    c.change();
    EXPECT_EQ(walked->opened.stillAt(log), c.stillValid) << c.name;
  }
}

}  // namespace
}  // namespace korvex
