#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "stats/statistics_lists.h"

namespace korvex {
namespace {

// Counts appended a block at a time read back as std::to_string writes
// them, after rows already in the list and before rows appended after:
// the widest counts, negative ones, and runs longer than a block.
TEST(TextList, CountsAppendedTogetherReadBackAsDecimal) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  const std::vector<std::vector<std::int64_t>> cases = {
      {},
      {0},
      {kLowest, kHighest, -1, 9, 10, 99, 100},
      std::vector<std::int64_t>(1000, kLowest),
      [] {
        std::vector<std::int64_t> counts;
        for (std::int64_t i = 0; i < 700; ++i) counts.push_back(i % 3 == 0 ? -i * 1000003 : i);
        return counts;
      }(),
  };
  for (const std::vector<std::int64_t>& counts : cases) {
    TextList list;
    list.append("Pat");
    list.appendCounts(counts.size(), [&](std::size_t i) { return counts[i]; });
    list.append("Totals");
    ASSERT_EQ(list.count(), counts.size() + 2);
    EXPECT_EQ(list.row(0), "Pat");
    for (std::size_t i = 0; i < counts.size(); ++i) {
      ASSERT_EQ(list.row(i + 1), std::to_string(counts[i])) << "count " << i << " of " << counts.size();
    }
    EXPECT_EQ(list.row(counts.size() + 1), "Totals");
  }
}

}  // namespace
}  // namespace korvex
