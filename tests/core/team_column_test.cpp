#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "data/team_column.h"

namespace korvex {
namespace {

// Each slot reads back the team last set in it, new slots and cleared ones
// read "", and a text that names no team is refused instead of being read
// back as another.
TEST(TeamColumn, KeepsEachSlotsTeam) {
  TeamColumn teams;
  teams.resize(5);
  for (std::size_t s = 0; s < teams.size(); ++s) EXPECT_EQ(teams[s], "") << s;
  teams.set(0, "Red");
  teams.set(1, "Blue");
  teams.set(2, "Blue");
  teams.set(3, "Red");
  teams.set(2, "");
  EXPECT_EQ(teams, (TeamColumn{"Red", "Blue", "", "Red", ""}));
  teams.clearFrom(3);
  EXPECT_EQ(teams, (TeamColumn{"Red", "Blue", "", "", ""}));
  teams.resize(7);
  EXPECT_EQ(teams[6], "");
  for (const std::string_view other : {"red", "Blue ", "x", "RedBlue"}) {
    EXPECT_THROW(teams.set(0, other), std::invalid_argument) << other;
    EXPECT_EQ(teams[0], "Red");
  }
}

}  // namespace
}  // namespace korvex
