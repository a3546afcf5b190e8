#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "data/offset_list.h"

namespace korvex {
namespace {

// With 4 low bits, offsets cross their high part every 16: each offset reads
// back as pushed whether the high part stays, grows by one or by many, falls
// back or comes back to 0, and after clear() the list starts afresh.
TEST(OffsetList, GivesBackEveryOffsetPushed) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},
      {0, 0, 3, 15},
      {0, 15, 16, 17, 31, 32, 33},
      {5, 1000, 1000, 1001, 70000, 70000},
      {40, 3, 17, 0, 16, 16, 999, 2},
      {std::size_t{1} << 40, (std::size_t{1} << 40) + 15, 16, 0},
  };
  for (const auto& offsets : cases) {
    OffsetList<4> list;
    for (const std::size_t offset : offsets) list.push_back(offset);
    ASSERT_EQ(list.size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) ASSERT_EQ(list[i], offsets[i]) << "offset " << i;
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back(7);
    EXPECT_EQ(list[0], 7u);
  }
}

// Growing ends of rows, as a text's rows give them, over many runs, and the
// full width the statistics use.
TEST(OffsetList, FollowsGrowingEndsOverManyRuns) {
  std::mt19937_64 random(7);
  std::vector<std::size_t> ends;
  OffsetList<4> narrow;
  OffsetList<> wide;
  std::size_t end = 0;
  for (int i = 0; i < 5000; ++i) {
    end += random() % (i % 100 == 0 ? 100 : 6);
    ends.push_back(end);
    narrow.push_back(end);
    wide.push_back(end + (i > 2500 ? std::size_t{1} << 33 : 0));
  }
  for (std::size_t i = 0; i < ends.size(); ++i) {
    ASSERT_EQ(narrow[i], ends[i]) << i;
    ASSERT_EQ(wide[i], ends[i] + (i > 2500 ? std::size_t{1} << 33 : 0)) << i;
  }
}

// Offsets that jump up and fall back at random, over many blocks of
// offsets, with some blocks crossing many high parts and others none, in
// the widths the statistics and the tests use; pushed one by one, and
// appended in runs of any length between pushes.
template <class List>
void expectRandomOffsetsBack(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::size_t> offsets;
  List list;
  List appended;
  std::size_t offset = 0;
  for (int i = 0; i < 6000; ++i) {
    const int kind = static_cast<int>(random() % 10);
    if (kind == 0) offset = random() % 100;                           // falls back
    if (kind == 1) offset += random() % (std::size_t{1} << 20);       // jumps
    if (kind >= 2) offset += random() % (i / 1000 % 2 == 0 ? 3 : 40);  // creeps
    offsets.push_back(offset);
    list.push_back(offset);
  }
  for (std::size_t at = 0; at < offsets.size();) {
    const std::size_t run = std::min<std::size_t>(offsets.size() - at, random() % 3 == 0 ? 1 : random() % 700);
    if (run == 1) {
      appended.push_back(offsets[at]);
    } else {
      appended.append(std::span<const std::size_t>(offsets.data() + at, run));
    }
    at += run;
  }
  ASSERT_EQ(list.size(), offsets.size());
  ASSERT_EQ(appended.size(), offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    ASSERT_EQ(list[i], offsets[i]) << "offset " << i;
    ASSERT_EQ(appended[i], offsets[i]) << "appended offset " << i;
  }
}

TEST(OffsetList, ReadsBackRandomOffsetsOverManyBlocks) {
  expectRandomOffsetsBack<OffsetList<4>>(3);
  expectRandomOffsetsBack<OffsetList<16>>(5);
  expectRandomOffsetsBack<OffsetList<>>(9);
}

}  // namespace
}  // namespace korvex
