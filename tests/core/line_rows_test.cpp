#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/line_rows.h"

namespace korvex {
namespace {

std::vector<std::string_view> viewsOf(const LineRows& rows) {
  std::vector<std::string_view> views;
  for (std::size_t r = 0; r < rows.size(); ++r) views.push_back(rows[r]);
  return views;
}

// Exactly the views appended, pointer and length, whatever their layout:
// rows that follow with a CR LF between them, empty ones, and ones that
// follow with another gap, come before their predecessor, or repeat it.
TEST(LineRows, GiveBackTheViewsAppended) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text(4096, 'x');
    std::vector<std::string_view> want;
    LineRows rows;
    std::size_t at = 0;
    for (int i = 0; i < 60 && at < 3000; ++i) {
      const std::size_t length = random() % 4 == 0 ? 0 : random() % 40;
      switch (random() % 6) {
        case 0: at += random() % 5; break;                 // some other gap
        case 1: at = random() % 3000; break;               // anywhere, earlier too
        case 2: if (!want.empty()) at = static_cast<std::size_t>(want.back().data() - text.data()); break;
        default: break;                                    // the next line
      }
      const std::string_view row(text.data() + at, length);
      want.push_back(row);
      rows.push_back(row);
      at += length + 2;
    }
    const std::vector<std::string_view> got = viewsOf(rows);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
      ASSERT_EQ(got[r].data(), want[r].data()) << "round " << round << ", row " << r;
      ASSERT_EQ(got[r].size(), want[r].size()) << "round " << round << ", row " << r;
    }
  }
}

TEST(LineRows, AppendKeepsBothInOrderAndEmptiesTheOther) {
  const std::string text = "ab\r\ncd\r\n\r\nefg\r\nh\r\n";
  const auto at = [&](std::size_t from, std::size_t length) { return std::string_view(text).substr(from, length); };
  struct Case {
    const char* name;
    std::vector<std::string_view> first, second;
  };
  const Case cases[] = {
      {"both lines in a row", {at(0, 2), at(4, 2)}, {at(8, 0), at(10, 3)}},
      {"second continues the first", {at(0, 2)}, {at(4, 2), at(8, 0)}},
      {"first empty", {}, {at(0, 2), at(4, 2)}},
      {"second empty", {at(0, 2)}, {}},
      {"second starts earlier", {at(10, 3), at(15, 1)}, {at(0, 2), at(4, 2)}},
  };
  for (const Case& test : cases) {
    LineRows a, b;
    for (std::string_view row : test.first) a.push_back(row);
    for (std::string_view row : test.second) b.push_back(row);
    a.append(std::move(b));
    std::vector<std::string_view> want = test.first;
    want.insert(want.end(), test.second.begin(), test.second.end());
    // A row appended afterwards follows the second's last row.
    if (!test.second.empty()) {
      const std::string_view last = test.second.back();
      const std::size_t next = static_cast<std::size_t>(last.data() - text.data()) + last.size() + 2;
      if (next < text.size()) {
        want.push_back(at(next, 1));
        a.push_back(at(next, 1));
      }
    }
    const std::vector<std::string_view> got = viewsOf(a);
    ASSERT_EQ(got.size(), want.size()) << test.name;
    for (std::size_t r = 0; r < want.size(); ++r) {
      EXPECT_EQ(got[r].data(), want[r].data()) << test.name << ", row " << r;
      EXPECT_EQ(got[r].size(), want[r].size()) << test.name << ", row " << r;
    }
    EXPECT_TRUE(b.empty()) << test.name;
  }
}

// Offsets of 4 bytes do not limit a row's length or how far the rows of a
// run reach: the rows here lie in 9 GiB of address space, never touched.
TEST(LineRows, RowsBeyondFourGibibytes) {
  constexpr std::size_t kSpace = std::size_t{9} << 30;
  void* space = ::mmap(nullptr, kSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (space == MAP_FAILED) GTEST_SKIP() << "no room for 9 GiB of address space";
  const char* base = static_cast<const char*>(space);
  const std::size_t gib = std::size_t{1} << 30;
  const std::vector<std::string_view> want = {
      {base, 10},
      {base + 12, 4 * gib},            // ends beyond 4 GiB of its run's start
      {base + 4 * gib + 14, 5},
      {base + 4 * gib + 21, 0},
      {base + 4 * gib + 30, 4 * gib},  // longer than 4 GiB itself
      {base + 8 * gib + 32, 1},
  };
  LineRows rows;
  for (std::string_view row : want) rows.push_back(row);
  for (std::size_t r = 0; r < want.size(); ++r) {
    EXPECT_EQ(rows[r].data(), want[r].data()) << "row " << r;
    EXPECT_EQ(rows[r].size(), want[r].size()) << "row " << r;
  }
  ::munmap(space, kSpace);
}

}  // namespace
}  // namespace korvex
