#include "loading/screening.h"

#include <gtest/gtest.h>

#include <ostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "core/test_names.h"

namespace korvex {

// Internal linkage: other test files may print the fate as well.
static std::ostream& operator<<(std::ostream& out, LineFate fate) {
  switch (fate) {
    case LineFate::Kept: return out << "Kept";
    case LineFate::Ignored: return out << "Ignored";
    case LineFate::Chat: return out << "Chat";
  }
  return out << "?";
}

namespace {

struct ScreenCase {
  std::string_view line;
  LineFate fate;
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
  return out << '"' << c.line << '"';
}

constexpr ScreenCase kScreenCases[] = {
    // What makes a line an event line: "^7", or a sentry-gun message.
    {"Anna^7 was railed by Bert^7", LineFate::Kept},
    {"^^7", LineFate::Kept},
    {"Anna^1 was railed by Bert^2", LineFate::Ignored},
    {"Anna^ 7 was railed by Bert", LineFate::Ignored},
    {"Anna 7^", LineFate::Ignored},
    {"", LineFate::Ignored},
    {"Anna's Sentry Gun was destroyed by Bert.", LineFate::Kept},
    {"Anna's Sentry Gun was destroyed byBert.", LineFate::Ignored},
    {"Anna's sentry gun was destroyed by Bert.", LineFate::Ignored},
    // What takes it out again, each test exact and case-sensitive.
    {"Anna^7 entered the game", LineFate::Ignored},
    {"Anna^7 Entered The Game", LineFate::Kept},
    {"Anna^7 connected", LineFate::Ignored},
    {"Anna^7 disconnected", LineFate::Ignored},
    {"Anna^7 reconnected", LineFate::Ignored},
    {"Anna^7 Connected", LineFate::Kept},
    {"Unpure client detected^7", LineFate::Ignored},
    {"unpure client detected^7", LineFate::Kept},
    {"Server command overflow^7", LineFate::Ignored},
    {"server command overflow^7", LineFate::Kept},
    {"Anna's Sentry Gun was destroyed by connected Bert.", LineFate::Ignored},
    // A ':' always drops the line; with "^7" it is chat as well, whatever
    // else the line holds.
    {"Anna^7: hello", LineFate::Chat},
    {"Anna: hello", LineFate::Ignored},
    {"Anna: hello^1", LineFate::Ignored},
    {"Anna's Sentry Gun was destroyed by Bert: gg", LineFate::Ignored},
    {"Anna's Sentry Gun was destroyed by Bert^7: gg", LineFate::Chat},
    {"Anna^7 connected: hi", LineFate::Chat},
    {"Anna^7 entered the game:", LineFate::Chat},
    {"Unpure client detected: Anna^7", LineFate::Chat},
    {"Server command overflow^7:", LineFate::Chat},
};

class ScreeningCase : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreeningCase, SendsTheLineWhereItBelongs) {
  EXPECT_EQ(screenLine(GetParam().line), GetParam().fate);
}

INSTANTIATE_TEST_SUITE_P(Lines, ScreeningCase, testing::ValuesIn(kScreenCases),
                         [](const auto& p) { return test_names::spelling(p.param.line); });

// The fate by the rule above, one substring test at a time.
LineFate fateByTheRule(std::string_view line) {
  const auto has = [&](std::string_view text) { return line.find(text) != std::string_view::npos; };
  if (!has("^7") && !has("Sentry Gun was destroyed by ")) return LineFate::Ignored;
  if (has(":")) return has("^7") ? LineFate::Chat : LineFate::Ignored;
  for (std::string_view drop : {"entered the game", "connected", "Unpure client detected", "Server command overflow"}) {
    if (has(drop)) return LineFate::Ignored;
  }
  return LineFate::Kept;
}

// Lines made of the texts screening looks for, pieces of them and filler,
// at every place of the blocks the tests read; the bytes after a line (or
// after its break, as the loader reads it) continue the texts it ends with
// and must not complete them.
TEST(ScreeningRandom, AgreesWithTheSubstringTestsWhateverFollowsTheLine) {
  constexpr std::string_view kPieces[] = {
      "^7", "^", "7", ":", " ", "e", "a", "xy", "Sentry Gun was destroyed by ", "Sentry Gun was destroyed",
      "entered the game", "entered the gam", "ga", "connected", "connecte", "co", "onnected",
      "Unpure client detected", "Unpure client detecte", "Un", "Server command overflow",
      "Server command overflo", "rf", " was railed by ", "game", "me"};
  constexpr std::string_view kAfter = "onnected ame ^7 e destroyed by :";
  std::mt19937 random(3131);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<std::size_t> count(0, 12);
  for (int round = 0; round < 30000; ++round) {
    std::string line;
    for (std::size_t n = count(random); n > 0; --n) line += kPieces[piece(random)];
    const LineFate expected = fateByTheRule(line);
    ASSERT_EQ(screenLine(line), expected) << "line: " << line;
    std::string padded = line + std::string(kAfter) + std::string(kLinePadding, 'e');
    ASSERT_EQ(screenPaddedLine(padded.data(), line.size()), expected) << "line: " << line;
    // As the loader sees it: the line ends at a break, more text after it.
    for (const char* lineBreak : {"\n", "\r\n"}) {
      std::string walked = line + lineBreak + std::string(kAfter);
      const std::size_t stop = walked.size();
      walked.append(kLinePadding, 'e');
      const LineMarks marks = markLine<true>(walked.data(), walked.data() + stop);
      ASSERT_EQ(marks.end, walked.data() + line.size()) << "line: " << line;
      ASSERT_EQ(screenMarkedLine(walked.data(), marks), expected) << "line: " << line;
    }
  }
}

}  // namespace
}  // namespace korvex
