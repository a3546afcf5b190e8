#include "loading/piece_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/temp_dir.h"
#include "io/read_file.h"
#include "recognition/line_recognizer.h"

namespace korvex {
namespace {

// What loading a log in pieces gives, the pieces' parts put together.
struct Loaded {
  std::vector<std::string> rows;
  std::string kept, ignored, chat;
  std::vector<std::uint8_t> recognised;
  std::vector<std::string> killers;
  std::size_t rowsInLog = 0;  // rows whose text lies in the log's own bytes
};

// The size comes from seeking to the end, so fd must be a seekable file; the read is given offset
// 0 itself, and the string then shrinks to the bytes really read.
std::string fileText(int fd) {
  std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  int error = 0;
  text.resize(readBytesAt(fd, text.data(), 0, text.size(), error));
  return text;
}

enum class From { File, Memory, MemoryGivenAway };

// Loads log as pieces cut at `cuts`, from a file (blocks) or from memory
// (given away: a copy whose pages go as they are walked).
// The order the pieces are walked in, one after another.
enum class Order { LastFirst, FirstFirst };

Loaded loadInPieces(const std::string& log, std::vector<std::uint64_t> cuts, From from,
                    const std::filesystem::path& dir, Order order = Order::LastFirst) {
  const bool fromFile = from == From::File;
  std::string copy = log;
  const std::filesystem::path path = dir / "log.txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << log;
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  const LogBytes bytes = fromFile ? LogBytes{fd, 0, nullptr, log.size()}
                                  : LogBytes{-1, 0, copy.data(), log.size(), from == From::MemoryGivenAway};
  cuts.insert(cuts.begin(), 0);
  cuts.push_back(log.size());
  Loaded loaded;
  std::vector<int> sides;
  for (const char* name : {"kept", "ignored", "chat"}) {
    sides.push_back(::open((dir / name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  }
  // The pieces run last first by default: what one lets go or writes over
  // must not be what an earlier one still reads, whatever the order the
  // threads take; first first, what an earlier one writes must not be what
  // a later one reads.
  std::vector<PieceLoad> pieces;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) pieces.emplace_back(1024);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::size_t i = order == Order::FirstFirst ? k : pieces.size() - 1 - k;
    LineRecognizer rules;
    loadPiece(bytes, cuts[i], cuts[i + 1], &rules, pieces[i]);
  }
  std::uint64_t keptAt = 0, ignoredAt = 0, chatAt = 0;
  for (PieceLoad& piece : pieces) {
    EXPECT_EQ(piece.status, PieceLoad::Status::Complete);
    for (std::size_t r = 0; r < piece.rows.size(); ++r) {
      const std::string_view row = piece.rows[r];
      loaded.rows.emplace_back(row);
      loaded.rowsInLog += row.data() >= copy.data() && row.data() < copy.data() + copy.size();
    }
    for (std::uint8_t r : piece.recognized.recognised) loaded.recognised.push_back(r);
    piece.recognized.settle();
    for (std::size_t k = 0; k < piece.recognized.killers.size(); ++k) {
      loaded.killers.emplace_back(piece.recognized.killer(k));
    }
    piece.ignored.writeTo(sides[1], ignoredAt);
    piece.chat.writeTo(sides[2], chatAt);
    EXPECT_FALSE(piece.ignored.finish());
    EXPECT_FALSE(piece.chat.finish());
    EXPECT_FALSE(piece.kept.finish(sides[0], keptAt));
    keptAt += piece.kept.bytes();
    ignoredAt += piece.ignored.bytes();
    chatAt += piece.chat.bytes();
  }
  loaded.kept = fileText(sides[0]);
  loaded.ignored = fileText(sides[1]);
  loaded.chat = fileText(sides[2]);
  for (int side : sides) ::close(side);
  ::close(fd);
  return loaded;
}

void expectSame(const Loaded& a, const Loaded& b, const std::string& what) {
  EXPECT_EQ(a.rows, b.rows) << what;
  EXPECT_EQ(a.kept, b.kept) << what;
  EXPECT_EQ(a.ignored, b.ignored) << what;
  EXPECT_EQ(a.chat, b.chat) << what;
  EXPECT_EQ(a.recognised, b.recognised) << what;
  EXPECT_EQ(a.killers, b.killers) << what;
}

// Lines of every kind and every break, a line longer than the read buffer
// and text after the last break.
std::string mixedLog() {
  std::string log;
  const char* lines[] = {"An^1na^7 was railed by Bert^7", "Anna^7: hi there", "Map: ctf_bridges", "",
                         "Bert^7 connected", "Anna's Sentry Gun was destroyed by Bert.", "^^7x^7 ate ^2Bo^7's Rocket"};
  std::mt19937 random(12);
  const char* breaks[] = {"\r\n", "\n", "\r", "\n\n"};
  for (int i = 0; i < 3000; ++i) {
    log += lines[random() % std::size(lines)];
    log += breaks[random() % std::size(breaks)];
    if (i == 1500) log += "Anna^7 was railed by " + std::string(700'000, 'x') + "^7\r\n";
  }
  return log + "Anna^7 was railed by Bert^7 (no break)";
}

TEST(LoadInPieces, AnyCutGivesWhatOneWalkGives) {
  test_util::TempDir dir("pieces");
  const std::string log = mixedLog();
  const Loaded whole = loadInPieces(log, {}, From::File, dir.path());
  ASSERT_GT(whole.rows.size(), 1000u);
  ASSERT_FALSE(whole.chat.empty());
  expectSame(loadInPieces(log, {}, From::Memory, dir.path()), whole, "from memory");
  expectSame(loadInPieces(log, {}, From::MemoryGivenAway, dir.path()), whole, "from memory given away");
  // Cuts at a break, just before and after one, inside the long line, and
  // everywhere at random.
  const std::uint64_t firstBreak = log.find('\n');
  const std::uint64_t longLine = log.find(std::string(1000, 'x'));
  // longLine - 3 falls before the "by " that precedes the first x and so splits the phrase;
  // together with longLine + 200'000 it also leaves a middle piece that holds neither the start
  // nor the end of its line. The last set has a piece of a single byte.
  const std::vector<std::vector<std::uint64_t>> cutSets = {
      {firstBreak}, {firstBreak + 1}, {firstBreak - 1}, {1}, {longLine + 5000}, {longLine - 3, longLine + 200'000},
      {log.size() - 1}, {log.size() / 3, log.size() / 3 + 1, 2 * log.size() / 3}};
  for (const auto& cuts : cutSets) {
    expectSame(loadInPieces(log, cuts, From::File, dir.path()), whole, "cut at " + std::to_string(cuts[0]));
    expectSame(loadInPieces(log, cuts, From::MemoryGivenAway, dir.path()), whole,
               "given away, cut at " + std::to_string(cuts[0]));
  }
  std::mt19937_64 random(99);
  for (int round = 0; round < 10; ++round) {
    std::vector<std::uint64_t> cuts;
    // Steps of at least 1 keep the cuts ascending and distinct; a first cut at 0 is possible and
    // makes the first piece empty.
    for (std::uint64_t at = random() % 50'000; at < log.size(); at += 1 + random() % 120'000) cuts.push_back(at);
    const From from = round % 3 == 0 ? From::File : round % 3 == 1 ? From::Memory : From::MemoryGivenAway;
    expectSame(loadInPieces(log, cuts, from, dir.path()), whole, "round " + std::to_string(round));
  }
}

// A log given away holds its kept text itself, over its lines: where the
// kept text is shorter than the lines it comes from, it all stays there;
// where it is longer (lines ending in LF alone, which gain a CR) or just as
// long (no colour codes, CR LF), it overtakes the bytes read and goes on in
// blocks of its own. Either way the pieces give what one walk of the file
// gives, wherever they are cut.
TEST(LoadInPieces, KeptTextOverTheLogsOwnBytesGivesWhatTheFileGives) {
  test_util::TempDir dir("in-place");
  const auto repeated = [](const std::string& line, int times) {
    std::string log;
    for (int i = 0; i < times; ++i) log += line;
    return log;
  };
  struct Case {
    const char* name;
    std::string log;
    enum { All, Some, None } inLog;  // of the rows, those whose text stays in the log's bytes
  };
  const std::vector<Case> cases = {
      {"mixed", mixedLog(), Case::All},
      {"colour codes, CR LF", repeated("^1An^2na^7 was railed by ^4Bert^7\r\nMap: ctf_bridges\r\n", 20'000), Case::All},
      {"every line kept, LF", repeated("Anna's Sentry Gun was destroyed by Bert.\n", 40'000), Case::Some},
      {"every line kept, CR LF", repeated("Anna's Sentry Gun was destroyed by Bert.\r\n", 40'000), Case::Some},
      {"one long kept line, LF", "Anna's Sentry Gun was destroyed by " + std::string(600'000, 'x') + "\n", Case::None},
  };
  for (const Case& c : cases) {
    const Loaded whole = loadInPieces(c.log, {}, From::File, dir.path());
    ASSERT_FALSE(whole.rows.empty()) << c.name;
    EXPECT_EQ(whole.rowsInLog, 0u) << c.name;
    const Loaded given = loadInPieces(c.log, {}, From::MemoryGivenAway, dir.path());
    expectSame(given, whole, c.name);
    switch (c.inLog) {
      case Case::All: EXPECT_EQ(given.rowsInLog, given.rows.size()) << c.name; break;
      case Case::Some:
        EXPECT_GT(given.rowsInLog, 0u) << c.name;
        EXPECT_LT(given.rowsInLog, given.rows.size()) << c.name;
        break;
      case Case::None: EXPECT_EQ(given.rowsInLog, 0u) << c.name; break;
    }
    std::mt19937_64 random(7);
    for (int round = 0; round < 6; ++round) {
      std::vector<std::uint64_t> cuts;
      for (std::uint64_t at = 1 + random() % 20'000; at < c.log.size(); at += 1 + random() % 150'000) {
        cuts.push_back(at);
      }
      const Order order = round % 2 == 0 ? Order::LastFirst : Order::FirstFirst;
      expectSame(loadInPieces(c.log, cuts, From::MemoryGivenAway, dir.path(), order), whole,
                 std::string(c.name) + ", round " + std::to_string(round));
    }
  }
}

}  // namespace
}  // namespace korvex
