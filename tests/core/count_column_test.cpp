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
constexpr Count kShortMax = std::numeric_limits<std::int16_t>::max();
constexpr Count kShortMin = std::numeric_limits<std::int16_t>::min();

// A sequence of writes into a column of four slots, compared after each with
// a plain vector of the same writes: counts past 2 and past 4 bytes, either
// side of 0, must read back whole, and so must every count written before
// the column widened for them.
struct WriteCase {
  std::string name;
  std::vector<std::pair<std::size_t, Count>> writes;
  std::size_t bytesPerCount;  // after the writes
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
  EXPECT_EQ(column.bytesPerCount(), c.bytesPerCount);
  // Slots added later count 0, in either width.
  column.resize(9);
  for (std::size_t s = 4; s < 9; ++s) EXPECT_EQ(column[s], 0);
  EXPECT_EQ(column[0], expected[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountColumnWrites,
    testing::Values(
        WriteCase{"Small", {{0, 3}, {1, -2}, {3, 0}}, 2},
        WriteCase{"EdgesOfTwoBytes", {{0, kShortMax}, {1, kShortMin}}, 2},
        WriteCase{"JustPastTwoBytes", {{0, 7}, {2, -9}, {1, kShortMax + 1}, {3, kShortMin - 1}}, 4},
        WriteCase{"EdgesOfFourBytes", {{0, kNarrowMax}, {1, kNarrowMin}, {2, 5}}, 4},
        WriteCase{"JustPastTheTop", {{0, 7}, {2, -9}, {1, kNarrowMax + 1}}, 8},
        WriteCase{"JustPastTheBottom", {{3, 5}, {0, kNarrowMin - 1}}, 8},
        WriteCase{"TwoBytesThenFourThenEight", {{0, 300}, {1, kShortMax + 5}, {2, kNarrowMin - 7}, {3, -1}}, 8},
        WriteCase{"LargestCounts", {{0, INT64_MAX}, {1, INT64_MIN}, {2, 1}}, 8},
        WriteCase{"LargeThenSmallAgain", {{1, Count{1} << 40}, {1, 2}, {2, 3}}, 8}),
    [](const testing::TestParamInfo<WriteCase>& param) { return param.param.name; });

// Counting in place, as the statistics do (++, --, +=), carries past 2 and
// past 4 bytes.
TEST(CountColumn, CountsInPlacePastFourBytes) {
  CountColumn column;
  column.resize(2);
  column[0] = kShortMax;
  ++column[0];
  EXPECT_EQ(column[0], kShortMax + 1);
  column[1] = kShortMin;
  --column[1];
  EXPECT_EQ(column[1], kShortMin - 1);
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
// widens only as far as a bound needs.
TEST(CountColumn, FillAndRoomForABound) {
  CountColumn column;
  column.resize(3);
  column.fill(-4);
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(column[s], -4);
  column.makeRoomFor(kShortMax);
  EXPECT_EQ(column.bytesPerCount(), 2u);
  column.makeRoomFor(kShortMax + 1);  // its negative fits 2 bytes, the bound does not
  EXPECT_EQ(column.bytesPerCount(), 4u);
  column.makeRoomFor(-kShortMin);  // fits 2 bytes negated only
  EXPECT_EQ(column.bytesPerCount(), 4u);
  column.makeRoomFor(kNarrowMax);
  EXPECT_EQ(column.bytesPerCount(), 4u);
  column.makeRoomFor(kNarrowMax + 1);
  EXPECT_EQ(column.bytesPerCount(), 8u);
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(column[s], -4);
  column.fill(INT64_MAX);
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(column[s], INT64_MAX);

  CountColumn filledWide;
  filledWide.resize(2);
  filledWide.fill(kNarrowMin - 1);
  EXPECT_EQ(filledWide.bytesPerCount(), 8u);
  EXPECT_EQ(filledWide[1], kNarrowMin - 1);
}

}  // namespace
}  // namespace korvex
