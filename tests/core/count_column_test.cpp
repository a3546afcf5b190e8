#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/count_column.h"

namespace korvex {
namespace {

constexpr Count kNarrowMax = std::numeric_limits<std::int32_t>::max();
constexpr Count kNarrowMin = std::numeric_limits<std::int32_t>::min();

// A sequence of writes into a column of four slots, compared after each with
// a plain vector of the same writes: counts past 4 bytes, either side of 0,
// must read back whole, and so must every count written before the column
// widened for them.
struct WriteCase {
  std::string name;
  std::vector<std::pair<std::size_t, Count>> writes;
  bool widens;
};

class CountColumnWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(CountColumnWrites, ReadBackAsWritten) {
  const WriteCase& c = GetParam();
  CountColumn column;
  column.resize(4);
  std::vector<Count> expected(4, 0);
  for (const auto& [slot, value] : c.writes) {
    column[slot] = value;
    expected[slot] = value;
    for (std::size_t s = 0; s < expected.size(); ++s) {
      ASSERT_EQ(column[s], expected[s]) << "slot " << s << " after writing " << value;
    }
  }
  EXPECT_EQ(column.wide(), c.widens);
  // Slots added later count 0, in either width.
  column.resize(9);
  for (std::size_t s = 4; s < 9; ++s) EXPECT_EQ(column[s], 0);
  EXPECT_EQ(column[0], expected[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountColumnWrites,
    testing::Values(
        WriteCase{"Small", {{0, 3}, {1, -2}, {3, 0}}, false},
        WriteCase{"EdgesOfFourBytes", {{0, kNarrowMax}, {1, kNarrowMin}}, false},
        WriteCase{"JustPastTheTop", {{0, 7}, {2, -9}, {1, kNarrowMax + 1}}, true},
        WriteCase{"JustPastTheBottom", {{3, 5}, {0, kNarrowMin - 1}}, true},
        WriteCase{"LargestCounts", {{0, INT64_MAX}, {1, INT64_MIN}, {2, 1}}, true},
        WriteCase{"LargeThenSmallAgain", {{1, Count{1} << 40}, {1, 2}, {2, 3}}, true}),
    [](const testing::TestParamInfo<WriteCase>& param) { return param.param.name; });

// Counting in place, as the statistics do (++, --, +=), carries past 4 bytes.
TEST(CountColumn, CountsInPlacePastFourBytes) {
  CountColumn column;
  column.resize(2);
  column[0] = kNarrowMax;
  ++column[0];
  EXPECT_EQ(column[0], kNarrowMax + 1);
  column[1] = kNarrowMin;
  --column[1];
  EXPECT_EQ(column[1], kNarrowMin - 1);
  column[1] += 1;
  column[1] -= 3;
  EXPECT_EQ(column[1], kNarrowMin - 3);
  column[0] = column[1];
  EXPECT_EQ(column[0], kNarrowMin - 3);
}

// fill sets every slot, widening for a count that needs it; makeRoomFor
// widens only for a bound past 4 bytes.
TEST(CountColumn, FillAndRoomForABound) {
  CountColumn column;
  column.resize(3);
  column.fill(-4);
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(column[s], -4);
  column.makeRoomFor(kNarrowMax);
  EXPECT_FALSE(column.wide());
  column.makeRoomFor(kNarrowMax + 1);
  EXPECT_TRUE(column.wide());
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(column[s], -4);
  column.fill(INT64_MAX);
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(column[s], INT64_MAX);

  CountColumn filledWide;
  filledWide.resize(2);
  filledWide.fill(kNarrowMin - 1);
  EXPECT_TRUE(filledWide.wide());
  EXPECT_EQ(filledWide[1], kNarrowMin - 1);
}

}  // namespace
}  // namespace korvex
