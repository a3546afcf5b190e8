#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/first_records.h"

namespace korvex {
namespace {

// Names with and without a record read back as set, in 4 bytes while the
// records number fewer than 2^32 - 1 (the last of them included) and in 8
// from there on, where record numbers past 4 bytes must come back whole.
TEST(FirstRecords, ReadBackAsSetInEitherWidth) {
  struct Case {
    std::size_t records;
    bool wide;
    std::vector<std::uint64_t> set;  // by name; kNoRecord: left unset
  };
  constexpr std::uint64_t kNone = FirstRecords::kNoRecord;
  const std::vector<Case> cases = {
      {0, false, {kNone, kNone}},
      {3, false, {2, kNone, 0, 1}},
      {UINT32_MAX - 1, false, {UINT32_MAX - 2, 0, kNone}},
      {UINT32_MAX, true, {UINT32_MAX - 1, kNone, 5}},
      {std::size_t{1} << 40, true, {(std::uint64_t{1} << 40) - 1, UINT32_MAX, kNone, 0}},
  };
  for (const Case& c : cases) {
    FirstRecords records(c.set.size(), c.records);
    EXPECT_EQ(records.wide(), c.wide) << c.records << " records";
    EXPECT_EQ(records.values(), std::vector<std::uint64_t>(c.set.size(), kNone)) << c.records << " records";
    for (std::size_t name = 0; name < c.set.size(); ++name) {
      if (c.set[name] != kNone) records.set(name, c.set[name]);
    }
    EXPECT_EQ(records.values(), c.set) << c.records << " records";
    ASSERT_EQ(records.size(), c.set.size());
  }
}

}  // namespace
}  // namespace korvex
