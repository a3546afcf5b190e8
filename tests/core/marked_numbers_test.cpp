#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/marked_numbers.h"

namespace korvex {
namespace {

// Marked indexes keep the numbers set for them wherever they fall in their
// word of bits (first and last bit, words with none, the final short word);
// the others read as unmarked, before and after settling, those after the
// last marked one and those of a table with none marked among them. A
// reader of the settled numbers reads the same.
TEST(MarkedNumbers, GivesEachMarkedIndexItsOwnNumber) {
  constexpr std::uint32_t kUnmarked = 777;
  constexpr std::size_t kIndexes = 64 * 5 + 7;
  const std::vector<std::vector<std::uint32_t>> markSets = {
      {0, 1, 63, 64, 127, 200, 255, 256, kIndexes - 1}, {5, 64, 130}, {kIndexes - 2}, {}};
  for (const std::vector<std::uint32_t>& marked : markSets) {
    SCOPED_TRACE(::testing::PrintToString(marked));
    MarkedNumbers numbers(kIndexes);
    for (std::uint32_t i = 0; i < kIndexes; ++i) ASSERT_EQ(numbers.of(i, kUnmarked), kUnmarked) << i;
    for (const std::uint32_t i : marked) numbers.mark(i);
    numbers.settle(kUnmarked);
    for (const std::uint32_t i : marked) ASSERT_EQ(numbers.of(i, 5), kUnmarked) << "unset " << i;
    for (const std::uint32_t i : marked) numbers.of(i) = 1000 + i;
    std::vector<std::uint32_t> got;
    for (std::uint32_t i = 0; i < kIndexes; ++i) {
      if (numbers.of(i, kUnmarked) != kUnmarked) {
        got.push_back(i);
        ASSERT_EQ(numbers.of(i, kUnmarked), 1000 + i);
      }
    }
    EXPECT_EQ(got, marked);
    const MarkedNumbers::Reader reader(numbers);
    for (std::uint32_t i = 0; i < kIndexes; ++i) ASSERT_EQ(reader.of(i, kUnmarked), numbers.of(i, kUnmarked)) << i;
  }
}

}  // namespace
}  // namespace korvex
