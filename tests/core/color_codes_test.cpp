#include "loading/color_codes.h"
#include "loading/stripped_copy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "core/test_names.h"
#include "reference/literal_form.h"

namespace korvex {
namespace {

struct StripCase {
  std::string_view text;
  std::string_view stripped;
};

// Hand-worked: each code is removed in its own left-to-right pass, "^1"
// first, "^0" tenth, lone carets last; no pass rescans what it produced.
constexpr StripCase kStripCases[] = {
    {"", ""},
    {"no codes here", "no codes here"},
    {"Anna^7 was railed by Bert^7", "Anna was railed by Bert"},
    {"N^5o^3v^4a^7", "Nova"},
    {"^1R^2e^3d", "Red"},
    {"^0^9^8", ""},
    {"x^ay", "xay"},
    {"^a^", "a"},
    {"^7^7", ""},
    {"5^^1^2", "5"},
    {"a^^77b", "a7b"},  // the "^7" pass takes the second caret and the first 7
    {"^^17", ""},       // "^1" leaves "^7", which the later "^7" pass removes
    {"^^71", "1"},      // "^7" leaves "^1", but the "^1" pass has already run
    {"^^11", "1"},      // a pass does not rescan the "^1" it produced
    {"^^^111", "11"},
    {"^2^^1x", "x"},
    {"a^^^7b", "ab"},
    {"^^^^77", "7"},
    {"abc^", "abc"},
    {"a^7^", "a"},
    {"^", ""},
    {"^^", ""},
    {"9^", "9"},
};

void PrintTo(const StripCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class StripColorCodesCase : public testing::TestWithParam<StripCase> {};

TEST_P(StripColorCodesCase, RemovesTheCodesPassByPass) {
  const StripCase& c = GetParam();
  EXPECT_EQ(StripColorCodes(c.text), c.stripped);
}

TEST_P(StripColorCodesCase, InPlaceGivesTheSameTextAndTouchesNothingBeyond) {
  const StripCase& c = GetParam();
  std::string buffer = std::string(c.text) + "#guard";
  const std::size_t length = stripColorCodesInPlace(buffer.data(), c.text.size());
  EXPECT_EQ(buffer.substr(0, length), c.stripped);
  EXPECT_EQ(buffer.substr(c.text.size()), "#guard");
}

TEST_P(StripColorCodesCase, CopyGivesTheSameTextWhateverFollowsIt) {
  const StripCase& c = GetParam();
  // What follows the text (the rest of the loader's buffer) may look like codes.
  for (const std::string& after : {std::string(16, '\0'), std::string("7^7^7^7^7^7^7^7^")}) {
    const std::string input = std::string(c.text) + after;
    for (const StrippedCopy copy : strippedCopies()) {
      std::string out(c.text.size() + 16, '#');
      out.resize(copy(input.data(), c.text.size(), out.data()));
      EXPECT_EQ(out, c.stripped);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, StripColorCodesCase, testing::ValuesIn(kStripCases),
                         [](const auto& p) { return test_names::spelling(p.param.text); });

// Against the reference's eleven literal passes, one per code.
TEST(StripColorCodesRandom, MatchesTheElevenLiteralPassesOfTheReference) {
  constexpr std::string_view kAlphabet = "^0123456789ab";
  std::mt19937 random(7177);
  std::uniform_int_distribution<std::size_t> letter(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> caretHeavy(0, 2);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> longLength(60, 200);  // across 64-byte windows
  for (int round = 0; round < 50000; ++round) {
    std::string text(round % 8 == 0 ? longLength(random) : length(random), ' ');
    for (char& c : text) c = caretHeavy(random) == 0 ? '^' : kAlphabet[letter(random)];
    const std::string expected = literal::StripColorCodes(text);
    std::string buffer = text;
    buffer.resize(stripColorCodesInPlace(buffer.data(), buffer.size()));
    ASSERT_EQ(buffer, expected) << "text: " << text;
    ASSERT_EQ(StripColorCodes(text), expected) << "text: " << text;
    ASSERT_EQ(strippedLength(text), expected.size()) << "text: " << text;
    const std::string padded = text + "^7^7^7^7^7^7^7^7";
    for (const StrippedCopy copyOf : strippedCopies()) {
      std::string copy(text.size() + 16, '#');
      copy.resize(copyOf(padded.data(), text.size(), copy.data()));
      ASSERT_EQ(copy, expected) << "text: " << text;
    }
  }
}

// Long texts whose carets never touch, the common case, against the reference:
// codes across the windows the copy works in.
TEST(StripColorCodesRandom, LongTextsWithoutCaretRunsMatchTheReference) {
  constexpr std::string_view kAlphabet = "0123456789ab ";
  std::mt19937 random(1212);
  std::uniform_int_distribution<std::size_t> letter(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> caretOdds(0, 3);
  std::uniform_int_distribution<std::size_t> length(50, 300);
  for (int round = 0; round < 20000; ++round) {
    std::string text(length(random), ' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool caret = caretOdds(random) == 0 && (i == 0 || text[i - 1] != '^');
      text[i] = caret ? '^' : kAlphabet[letter(random)];
    }
    const std::string expected = literal::StripColorCodes(text);
    const std::string padded = text + std::string(16, '7');
    for (const StrippedCopy copyOf : strippedCopies()) {
      std::string copy(text.size() + 16, '#');
      copy.resize(copyOf(padded.data(), text.size(), copy.data()));
      ASSERT_EQ(copy, expected) << "text: " << text;
    }
  }
}

}  // namespace
}  // namespace korvex
