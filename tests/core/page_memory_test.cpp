#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "data/column_room.h"
#include "data/page_memory.h"
#include "data/row_vector.h"

namespace korvex {
namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;

bool atHugePage(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % kHuge == 0; }

// Blocks from the smallest on begin at a huge page's boundary (where the
// system offers huge pages, only whole aligned ones back a block), and
// every byte of every block is there, zero-filled, and writable, also after
// the block grew.
TEST(PageMemoryTest, LargeBlocksBeginAtAHugePageAndHoldEveryByte) {
  for (const std::size_t bytes : {page_memory::kSmallest, kHuge - 1, kHuge, kHuge + 1, 5 * kHuge + 123}) {
    auto* block = static_cast<unsigned char*>(page_memory::allocate(bytes));
    ASSERT_NE(block, nullptr) << bytes;
#if defined(__linux__)
    EXPECT_TRUE(atHugePage(block)) << bytes;
#endif
    EXPECT_EQ(block[0], 0) << bytes;
    EXPECT_EQ(block[bytes - 1], 0) << bytes;
    std::memset(block, 0xab, bytes);
    EXPECT_EQ(block[bytes / 2], 0xab) << bytes;
    block = static_cast<unsigned char*>(page_memory::reallocate(block, bytes, 2 * bytes));
    ASSERT_NE(block, nullptr) << bytes;
#if defined(__linux__)
    EXPECT_TRUE(atHugePage(block)) << bytes;
#endif
    EXPECT_EQ(block[bytes - 1], 0xab) << bytes;
    EXPECT_EQ(block[2 * bytes - 1], 0) << bytes;
    std::memset(block + bytes, 0xcd, bytes);
    page_memory::release(block, 2 * bytes);
  }
}

#if defined(__linux__)
// A block that cannot grow where it is (the pages after it are taken) moves
// with its bytes to a new place that again begins at a huge page.
TEST(PageMemoryTest, ABlockThatMovesToGrowKeepsItsBytesAndBeginsAtAHugePage) {
  for (const std::size_t bytes : {page_memory::kSmallest, kHuge, 3 * kHuge + 4096}) {
    auto* block = static_cast<unsigned char*>(page_memory::allocate(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    std::memset(block, 0x5a, bytes);
    // The end of the block as mapped: whole pages, at least a huge page.
    const std::size_t mapped = bytes < kHuge ? kHuge : (bytes + 4095) / 4096 * 4096;
    void* taken = mmap(block + mapped, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ASSERT_NE(taken, MAP_FAILED) << bytes;
    auto* grown = static_cast<unsigned char*>(page_memory::reallocate(block, bytes, 4 * bytes));
    ASSERT_NE(grown, nullptr) << bytes;
    EXPECT_NE(grown, block) << bytes;
    EXPECT_TRUE(atHugePage(grown)) << bytes;
    EXPECT_EQ(grown[0], 0x5a) << bytes;
    EXPECT_EQ(grown[bytes - 1], 0x5a) << bytes;
    EXPECT_EQ(grown[4 * bytes - 1], 0) << bytes;
    std::memset(grown, 0x11, 4 * bytes);
    page_memory::release(grown, 4 * bytes);
    munmap(taken, 4096);
  }
}
#endif

// A block shrunk and grown again keeps the bytes it held all along: the
// first bytes up to its smallest size so far.
TEST(PageMemoryTest, AShrunkBlockKeepsItsFirstBytes) {
  std::size_t size = 3 * kHuge;
  auto* block = static_cast<unsigned char*>(page_memory::allocate(size));
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i < size; i += 4096) block[i] = static_cast<unsigned char>(i / 4096 + 1);
  std::size_t kept = size;
  for (const std::size_t next : {kHuge + 12345, 3 * kHuge, page_memory::kSmallest + 1, 4 * kHuge}) {
    block = static_cast<unsigned char*>(page_memory::reallocate(block, size, next));
    ASSERT_NE(block, nullptr) << next;
    size = next;
    kept = std::min(kept, size);
    for (std::size_t i = 0; i < kept; i += 4096) {
      ASSERT_EQ(block[i], static_cast<unsigned char>(i / 4096 + 1)) << next << " at " << i;
    }
    std::memset(block + kept, 0x77, size - kept);
  }
  page_memory::release(block, size);
}

// A column on page memory that shrinks gives back its end where it is, also
// below the size page memory starts at: its rows are not copied into new
// memory. It keeps its rows, grows again from there, and a small column
// that grows past that size moves to page memory with its rows. Asked to
// give back only what needs no copy (releaseUnused), a column on the heap
// keeps its room.
TEST(PageMemoryTest, AColumnThatShrinksStaysWhereItIs) {
  constexpr std::size_t kLarge = page_memory::kSmallest / sizeof(std::uint32_t);
  struct Case {
    std::size_t rows, kept, grownTo;
  };
  const Case cases[] = {
      {kLarge, kLarge / 2, kLarge},  // below page memory's smallest block, and back
      {3 * kLarge, 10, 2 * kLarge},  // to a few rows
      {5 * kLarge, 2 * kLarge, 9 * kLarge},  // still large, grown past where it was
      {100, 50, 3 * kLarge},  // from the heap to page memory
  };
  const auto value = [](std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761u + 1); };
  for (const bool withoutCopy : {false, true}) {
    for (const Case& c : cases) {
      CodeVector column;
      for (std::size_t i = 0; i < c.rows; ++i) column.push_back(value(i));
      column.truncate(c.kept);
      const std::uint32_t* const before = column.data();
      const std::size_t capacity = column.capacity();
      if (withoutCopy) {
        column.releaseUnused();
        EXPECT_EQ(column.capacity(), c.rows >= kLarge ? c.kept : capacity) << c.rows;
        EXPECT_EQ(column.data(), before) << c.rows;
      } else {
        column.shrinkToFit();
        EXPECT_EQ(column.capacity(), c.kept) << c.rows;
      }
      if (c.rows >= kLarge) {
        EXPECT_EQ(column.data(), before) << c.rows;
      }
      for (std::size_t i = c.kept; i < c.grownTo; ++i) column.push_back(value(i));
      ASSERT_EQ(column.size(), c.grownTo) << c.rows;
      for (std::size_t i = 0; i < c.grownTo; ++i) ASSERT_EQ(column[i], value(i)) << c.rows << " at " << i;
      PageVector<std::uint32_t> moved(std::move(column));
      EXPECT_EQ(moved[c.grownTo - 1], value(c.grownTo - 1)) << c.rows;
      moved.shrinkToFit();
      moved.clear();
      EXPECT_TRUE(moved.empty());
    }
  }
}

// Room taken from a ColumnRoom is zero-filled, 64-byte aligned, never
// overlaps other room, and is refused once the block is used up.
TEST(ColumnRoomTest, HandsOutDisjointAlignedRoomUntilItIsUsedUp) {
  const auto room = ColumnRoom::make(4096);
  auto* first = static_cast<unsigned char*>(room->take(100));
  auto* second = static_cast<unsigned char*>(room->take(1000));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % 64, 0u);
  EXPECT_GE(second, first + 100);
  EXPECT_TRUE(std::all_of(second, second + 1000, [](unsigned char b) { return b == 0; }));
  std::memset(first, 0xee, 100);
  EXPECT_EQ(second[0], 0);
  // Room beyond the block is refused; what is left is still handed out.
  EXPECT_EQ(room->take(SIZE_MAX / 2), nullptr);
  EXPECT_NE(room->take(10), nullptr);
}

// A column that begins in a ColumnRoom keeps its rows there while they fit,
// also when asked to shrink, holds the room while it uses it (moved or
// swapped with it), and moves with its rows to a block of its own once it
// outgrows it, small or large; it takes its own block when the room has too
// little left.
TEST(ColumnRoomTest, AColumnKeepsItsRowsInTheRoomUntilItOutgrowsIt) {
  constexpr std::size_t kLarge = page_memory::kSmallest / sizeof(std::uint32_t);
  struct Case {
    const char* name;
    std::size_t roomBytes, reserved, filled;
  };
  const Case cases[] = {
      {"fits", 1 << 20, 1000, 1000},
      {"outgrows it, stays small", 1 << 20, 1000, 5000},
      {"outgrows it, becomes large", 1 << 20, 1000, 2 * kLarge},
      {"room too small", 1 << 20, (1 << 20) / 4 + 1, 100},
  };
  const auto value = [](std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761u + 7); };
  for (const Case& c : cases) {
    const auto room = ColumnRoom::make(c.roomBytes);
    auto* const probe = static_cast<char*>(room->take(1));
    ASSERT_NE(probe, nullptr) << c.name;
    const auto inRoom = [&](const void* p) {
      return static_cast<const char*>(p) >= probe && static_cast<const char*>(p) < probe + c.roomBytes;
    };
    CodeVector column;
    column.reserveIn(room, c.reserved);
    EXPECT_GE(column.capacity(), c.reserved) << c.name;
    const bool fitsRoom = c.reserved * sizeof(std::uint32_t) < c.roomBytes - 64;
    EXPECT_EQ(inRoom(column.data()), fitsRoom) << c.name;
    EXPECT_EQ(room.use_count() > 1, fitsRoom) << c.name;
    for (std::size_t i = 0; i < c.filled; ++i) column.push_back(value(i));
    const bool stayed = fitsRoom && c.filled <= c.reserved;
    EXPECT_EQ(inRoom(column.data()), stayed) << c.name;
    EXPECT_EQ(room.use_count() > 1, stayed) << c.name;
    const std::uint32_t* const before = column.data();
    column.truncate(c.filled / 2);
    column.shrinkToFit();
    if (stayed) {
      EXPECT_EQ(column.data(), before) << c.name;
    }
    CodeVector moved(std::move(column));
    CodeVector other;
    other.swap(moved);
    ASSERT_EQ(other.size(), c.filled / 2) << c.name;
    for (std::size_t i = 0; i < other.size(); ++i) ASSERT_EQ(other[i], value(i)) << c.name << " at " << i;
    EXPECT_EQ(room.use_count() > 1, stayed) << c.name;
    other.clear();
    EXPECT_EQ(room.use_count(), 1) << c.name;
  }
}

// A column that leaves its room, by outgrowing it or by being let go, gives
// the whole pages it wrote there back to the system while a neighbour still
// holds the room, and the neighbour's rows stay as written.
TEST(ColumnRoomTest, AColumnThatLeavesItsRoomGivesItsPagesBack) {
#if defined(__linux__)
  constexpr std::size_t kRows = (2u << 20) / sizeof(std::uint32_t);
  const auto value = [](std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761u + 11); };
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto residentPages = [&](const std::uint32_t* from, std::size_t rows) {
    const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(from + rows) / page * page;
    std::vector<unsigned char> resident((end - begin) / page);
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()), 0);
    return std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
  };
  enum class Leaves { ByGrowing, ByClear };
  for (const Leaves how : {Leaves::ByGrowing, Leaves::ByClear}) {
    const auto room = ColumnRoom::make((4u << 20) + 4096);
    CodeVector leaving, staying;
    leaving.reserveIn(room, kRows);
    staying.reserveIn(room, kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
      leaving.push_back(value(i));
      staying.push_back(value(i + 1));
    }
    const std::uint32_t* const left = leaving.data();
    ASSERT_GT(residentPages(left, kRows), 0);
    if (how == Leaves::ByGrowing) {
      leaving.push_back(value(kRows));
      ASSERT_NE(leaving.data(), left);
      for (std::size_t i = 0; i <= kRows; ++i) ASSERT_EQ(leaving[i], value(i)) << i;
    } else {
      leaving.clear();
    }
    EXPECT_EQ(room.use_count(), 2);
    EXPECT_EQ(residentPages(left, kRows), 0) << static_cast<int>(how);
    for (std::size_t i = 0; i < kRows; ++i) ASSERT_EQ(staying[i], value(i + 1)) << i;
  }
#else
  GTEST_SKIP() << "needs mincore()";
#endif
}

// A column in a ColumnRoom that shrinks gives the whole pages past its rows
// back to the system (a huge page it fills only in part would otherwise stay
// backed whole), keeps its rows where they are, and grows again from there
// into a block of its own.
TEST(ColumnRoomTest, AShrunkColumnGivesTheRoomPastItsRowsBack) {
#if defined(__linux__)
  constexpr std::size_t kRows = (8u << 20) / sizeof(std::uint32_t);
  constexpr std::size_t kKept = 1000;
  const auto value = [](std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761u + 3); };
  const auto room = ColumnRoom::make((8u << 20) + 4096);
  CodeVector column;
  column.reserveIn(room, kRows);
  for (std::size_t i = 0; i < kRows; ++i) column.push_back(value(i));
  const std::uint32_t* const start = column.data();
  column.truncate(kKept);
  column.shrinkToFit();
  EXPECT_EQ(column.data(), start);
  EXPECT_EQ(column.capacity(), kKept);

  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(start + kKept) + page - 1) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(start + kRows) / page * page;
  std::vector<unsigned char> resident((end - begin) / page);
  ASSERT_EQ(::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()), 0);
  EXPECT_TRUE(std::none_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; }));

  for (std::size_t i = kKept; i < 2 * kKept; ++i) column.push_back(value(i));
  EXPECT_EQ(room.use_count(), 1);
  for (std::size_t i = 0; i < column.size(); ++i) ASSERT_EQ(column[i], value(i)) << i;
#else
  GTEST_SKIP() << "needs mincore()";
#endif
}

}  // namespace
}  // namespace korvex
