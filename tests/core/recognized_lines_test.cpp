#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/recognized_lines.h"

namespace korvex {
namespace {

struct Kill {
  std::string killer, victim;
};

// Killers and victims are numbered in order of first appearance, a killer
// before its victim, and keep their text, however the names resemble one
// another and however many records come between settling.
TEST(RecognizedLines, NumbersEveryKillersAndVictimsNameInOrderOfAppearance) {
  // Names that agree in length and in their first and last eight bytes.
  const std::string a = "AAAAAAAAxBBBBBBBB", b = "AAAAAAAAyBBBBBBBB";
  std::vector<std::vector<Kill>> cases = {
      {{a, b}, {b, a}, {a, a}},
      {{"", "x"}, {"x", ""}, {"xy", "yx"}, {"Himself", "Anna"}},
      {},
  };
  // Many records, past a batch of names more than once, some names new.
  std::vector<Kill> many;
  for (int i = 0; i < 300; ++i) {
    many.push_back({"player" + std::to_string(i % 70), i % 3 == 0 ? a + std::to_string(i) : b});
  }
  cases.push_back(many);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    RecognizedLines run;
    std::vector<std::string> order;
    std::vector<std::uint32_t> wantKillers, wantVictims;
    const auto numberOf = [&](const std::string& name) {
      for (std::uint32_t i = 0; i < order.size(); ++i) {
        if (order[i] == name) return i;
      }
      order.push_back(name);
      return static_cast<std::uint32_t>(order.size() - 1);
    };
    for (const Kill& kill : cases[c]) {
      run.addKill(kill.killer, kill.victim, "Knife");
      wantKillers.push_back(numberOf(kill.killer));
      wantVictims.push_back(numberOf(kill.victim));
    }
    run.settle();
    ASSERT_EQ(run.killers.size(), cases[c].size()) << "case " << c;
    ASSERT_EQ(run.victims.size(), cases[c].size()) << "case " << c;
    EXPECT_EQ(std::vector<std::uint32_t>(run.killers.begin(), run.killers.end()), wantKillers) << "case " << c;
    EXPECT_EQ(std::vector<std::uint32_t>(run.victims.begin(), run.victims.end()), wantVictims) << "case " << c;
    ASSERT_EQ(run.names.size(), order.size()) << "case " << c;
    for (std::size_t k = 0; k < cases[c].size(); ++k) {
      EXPECT_EQ(run.killer(k), cases[c][k].killer) << "case " << c << ", record " << k;
      EXPECT_EQ(run.victim(k), cases[c][k].victim) << "case " << c << ", record " << k;
      EXPECT_EQ(run.method(k), "Knife");
    }
  }
}

}  // namespace
}  // namespace korvex
