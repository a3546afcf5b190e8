// Numbers packed as runs read back as they were, at every place, whatever
// their steps (up, down, none, across the whole range of 32 bits); too many
// runs are refused rather than kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/test_names.h"
#include "data/number_runs.h"

namespace korvex {
namespace {

using Numbers = std::vector<std::uint32_t>;

// Steps from `first`, count numbers (wrapping as 32-bit numbers do not: the
// cases stay within range).
Numbers stepping(std::uint32_t first, std::int64_t step, std::size_t count) {
  Numbers numbers;
  for (std::size_t i = 0; i < count; ++i) {
    numbers.push_back(static_cast<std::uint32_t>(std::int64_t{first} + step * static_cast<std::int64_t>(i)));
  }
  return numbers;
}

Numbers joined(std::initializer_list<Numbers> parts) {
  Numbers all;
  for (const Numbers& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct RunsCase {
  const char* what;
  Numbers numbers;
  std::size_t runs;  // as packed with room for any number of runs
};

void PrintTo(const RunsCase& c, std::ostream* out) { *out << c.what; }

class NumberRunsCases : public testing::TestWithParam<RunsCase> {};

TEST_P(NumberRunsCases, ReadBackAsTheyWere) {
  const Numbers& numbers = GetParam().numbers;
  const std::optional<NumberRuns> packed = NumberRuns::pack(numbers, SIZE_MAX);
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(packed->runs(), GetParam().runs);
  ASSERT_EQ(packed->size(), numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ((*packed)[i], numbers[i]) << "at " << i;
  CodeVector unpacked;
  unpacked.push_back(7);  // appended after what the column holds
  packed->appendTo(unpacked);
  ASSERT_EQ(unpacked.size(), numbers.size() + 1);
  EXPECT_EQ(unpacked[0], 7u);
  EXPECT_TRUE(std::equal(numbers.begin(), numbers.end(), unpacked.begin() + 1));
  // One run fewer than they take is refused.
  if (GetParam().runs > 0) {
    EXPECT_FALSE(NumberRuns::pack(numbers, GetParam().runs - 1).has_value());
  }
}

Numbers randomNumbers(std::size_t count) {
  std::mt19937 random(5);
  Numbers numbers(count);
  for (std::uint32_t& n : numbers) n = static_cast<std::uint32_t>(random());
  return numbers;
}

INSTANTIATE_TEST_SUITE_P(
    NumberRuns, NumberRunsCases,
    testing::Values(
        RunsCase{"none", {}, 0}, RunsCase{"one number", {42}, 1}, RunsCase{"two numbers", {9, 3}, 1},
        // The roster of distinct names: killers numbered 0, 2, 4, ..., then the victims 1, 3, 5, ...
        RunsCase{"killers then victims", joined({stepping(0, 2, 50'000), stepping(1, 2, 50'000)}), 2},
        RunsCase{"falling", stepping(1'000'000, -3, 1000), 1},
        RunsCase{"one number repeated", stepping(5, 0, 300), 1},
        RunsCase{"the ends of 32 bits", {0, UINT32_MAX, 0, UINT32_MAX - 1, UINT32_MAX}, 3},
        RunsCase{"down from the top", stepping(UINT32_MAX, -1'000'000, 4000), 1},
        RunsCase{"a pair, then a run", joined({{17}, {4}, stepping(100, 1, 10)}), 2},
        RunsCase{"random", randomNumbers(1001), 501}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

}  // namespace
}  // namespace korvex
