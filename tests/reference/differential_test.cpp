// The fast core against the literal analysis on generated logs: every file
// byte, every table row, every statistics cell and slot must agree. A
// mismatch is shrunk to a minimal log, printed ready to paste into a test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "reference/core_runner.h"
#include "reference/literal_analysis.h"
#include "reference/log_generator.h"
#include "reference/result_diff.h"

namespace korvex::literal {
namespace {

std::string mismatch(const std::vector<std::string>& logs) {
  const CoreRun core = runCore(logs);
  std::string text = describeDifferences(analyseLogs(logs), core.result);
  if (!core.failure.empty()) text += "core run: " + core.failure + "\n";
  for (const std::string& message : core.messages) text += "core message: " + message + "\n";
  return text;
}

// A log cut into lines, each with the break that ends it (the last one may
// have none).
std::vector<std::string> piecesOf(const std::string& log) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : log) {
    piece += c;
    if (c == '\n' || c == '\r') {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// Removes chunks of lines, from halves down to single lines, as long as the
// two sides still disagree.
std::vector<std::string> shrink(std::vector<std::string> logs) {
  for (std::string& log : logs) {
    std::vector<std::string> pieces = piecesOf(log);
    for (std::size_t chunk = pieces.size() / 2; chunk >= 1; chunk /= 2) {
      for (std::size_t at = 0; at < pieces.size();) {
        std::vector<std::string> fewer = pieces;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at),
                    fewer.begin() + static_cast<std::ptrdiff_t>(std::min(at + chunk, fewer.size())));
        std::string candidate;
        for (const std::string& piece : fewer) candidate += piece;
        const std::string saved = log;
        log = candidate;
        if (!mismatch(logs).empty()) {
          pieces = fewer;
        } else {
          log = saved;
          at += chunk;
        }
      }
    }
  }
  return logs;
}

std::string reproduction(const std::vector<std::string>& logs) {
  const std::vector<std::string> minimal = shrink(logs);
  std::string text = "minimal input (" + std::to_string(minimal.size()) + " log(s)):\n";
  for (const std::string& log : minimal) text += "  \"" + escaped(log) + "\"\n";
  return text + mismatch(minimal);
}

void expectAgreement(std::uint64_t seed, const LogShape& shape) {
  const std::vector<std::string> logs = LogGenerator(seed).logs(shape);
  const std::string difference = mismatch(logs);
  if (!difference.empty()) {
    ADD_FAILURE() << "seed " << seed << ", " << shape.logs << " log(s); expected: literal analysis, got: core\n"
                  << difference << reproduction(logs);
  }
}

TEST(CoreMatchesLiteralAnalysis, SmallSingleLogs) {
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    LogShape shape;
    shape.players = 1 + seed % 22;
    shape.lines = seed % 50 == 0 ? 0 : (seed * 7) % 130;
    if (seed % 10 == 3) shape.teams = Teams::BlueOnly;
    if (seed % 10 == 7) shape.teams = Teams::RedOnly;
    expectAgreement(seed, shape);
    if (HasFailure()) return;  // one shrunk reproduction is enough to read
  }
}

TEST(CoreMatchesLiteralAnalysis, SmallAppendedLogs) {
  for (std::uint64_t seed = 1001; seed <= 1120; ++seed) {
    LogShape shape;
    shape.players = 3 + seed % 15;
    shape.lines = 10 + (seed * 11) % 80;
    shape.logs = 2 + seed % 2;
    expectAgreement(seed, shape);
    if (HasFailure()) return;
  }
}

// Names inside each other in long chains, hundreds behind one prefix, and
// flag texts that hold many names: the shapes that once made the flag credits
// slow, small enough for the literal routines.
TEST(CoreMatchesLiteralAnalysis, LogsWithHostileNames) {
  for (std::uint64_t seed = 2001; seed <= 2060; ++seed) {
    LogShape shape;
    shape.players = 20 + (seed * 37) % 300;
    shape.lines = 60 + (seed * 13) % 200;
    shape.logs = seed % 5 == 0 ? 2 : 1;
    shape.hostileNames = true;
    expectAgreement(seed, shape);
    if (HasFailure()) return;
  }
}

// A new name in nearly every record, as in a log made to fill the name
// tables: a pool of names a few times the lines, so most players kill or die
// once, the roster and team tables are nearly as long as the kill table, and
// most flag events credit a name seen nowhere else.
TEST(CoreMatchesLiteralAnalysis, LogsWhereNearlyEveryRecordHasANewName) {
  for (std::uint64_t seed = 3001; seed <= 3060; ++seed) {
    LogShape shape;
    shape.lines = 40 + (seed * 17) % 300;
    shape.players = shape.lines * (2 + seed % 3);
    shape.numberedPlayers = seed % 2 == 0;
    shape.hostileNames = seed % 4 == 1;
    shape.logs = seed % 6 == 0 ? 2 : 1;
    if (seed % 10 == 3) shape.teams = Teams::BlueOnly;
    expectAgreement(seed, shape);
    if (HasFailure()) return;
  }
}

TEST(CoreMatchesLiteralAnalysis, LargeLogsWithManyPlayers) {
  struct Case {
    std::uint64_t seed;
    std::size_t players, lines, logs;
  };
  for (const Case& c : {Case{7001, 320, 4000, 1}, Case{7002, 420, 6000, 1}, Case{7003, 350, 2500, 2}}) {
    LogShape shape;
    shape.players = c.players;
    shape.lines = c.lines;
    shape.logs = c.logs;
    shape.numberedPlayers = true;
    const std::vector<std::string> logs = LogGenerator(c.seed).logs(shape);
    // The run must really exceed the old limit of 201 placed players.
    EXPECT_GT(analyseLogs(logs).slots.size(), 201u) << "seed " << c.seed;
    // Too large to shrink quickly; the seed replays it.
    EXPECT_EQ(mismatch(logs), "") << "seed " << c.seed;
  }
}

}  // namespace
}  // namespace korvex::literal
