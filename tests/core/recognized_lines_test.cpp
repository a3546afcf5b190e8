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

// A run told how far its walk has come makes room in its name table for
// the names still to come at the rate it meets new ones, and numbers them
// as before: with new names all along, it has room for every one of them by
// half way (doubling alone would not); a game's few names keep a small
// table; a burst of new names at the start of a long walk makes room for a
// few times the names held at most.
TEST(RecognizedLines, MakesRoomForTheNamesStillToComeAtTheRateSeen) {
  struct Case {
    const char* what;
    std::size_t kills;
    std::size_t distinctUntil;  // kills before this one bring two new names each
    std::size_t names;          // the names after distinctUntil cycle through
  };
  const std::vector<Case> cases = {{"new names all along", 150000, 150000, 0},
                                   {"a game's names", 150000, 0, 64},
                                   {"a burst at the start", 1500000, 50000, 64}};
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 2 * c.distinctUntil + c.names; ++i) names.push_back("p" + std::to_string(i));
    const auto nameOf = [&](std::size_t kill, std::size_t side) -> const std::string& {
      if (kill < c.distinctUntil) return names[2 * kill + side];
      return names[2 * c.distinctUntil + (kill * 2 + side) % c.names];
    };
    RecognizedLines run;
    NameIds oneByOne;
    std::vector<std::uint32_t> wantKillers, wantVictims;
    std::size_t roomAtHalf = 0;
    for (std::size_t k = 0; k < c.kills; ++k) {
      // 40 bytes a kill line; the walk notes its progress now and then.
      if (k % 1000 == 0) run.walked(40 * k, 40 * c.kills);
      if (k == c.kills / 2) roomAtHalf = run.names.room();
      run.addKill(nameOf(k, 0), nameOf(k, 1), "Knife");
      wantKillers.push_back(oneByOne.intern(nameOf(k, 0)));
      wantVictims.push_back(oneByOne.intern(nameOf(k, 1)));
    }
    run.settle();
    ASSERT_EQ(std::vector<std::uint32_t>(run.killers.begin(), run.killers.end()), wantKillers) << c.what;
    ASSERT_EQ(std::vector<std::uint32_t>(run.victims.begin(), run.victims.end()), wantVictims) << c.what;
    const std::size_t held = run.names.size();
    ASSERT_EQ(held, oneByOne.size()) << c.what;
    if (c.names == 0) {
      EXPECT_GE(roomAtHalf, held) << c.what;
    }
    EXPECT_LE(run.names.room(), std::max<std::size_t>(64, (c.distinctUntil > 0 ? 8 : 2) * held)) << c.what;
  }
}

}  // namespace
}  // namespace korvex
