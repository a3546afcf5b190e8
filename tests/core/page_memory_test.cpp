#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "data/page_memory.h"

namespace korvex {
namespace {

// Blocks of a huge page or more begin at a huge page's boundary (where the
// system offers huge pages, only whole aligned ones back a block), and
// every byte of every block is there, zero-filled, and writable.
TEST(PageMemoryTest, LargeBlocksBeginAtAHugePageAndHoldEveryByte) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  for (const std::size_t bytes : {page_memory::kSmallest, kHuge - 1, kHuge, kHuge + 1, 5 * kHuge + 123}) {
    auto* block = static_cast<unsigned char*>(page_memory::allocate(bytes));
    ASSERT_NE(block, nullptr) << bytes;
#if defined(__linux__)
    if (bytes >= kHuge) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHuge, 0u) << bytes;
#endif
    EXPECT_EQ(block[0], 0) << bytes;
    EXPECT_EQ(block[bytes - 1], 0) << bytes;
    std::memset(block, 0xab, bytes);
    EXPECT_EQ(block[bytes / 2], 0xab) << bytes;
    block = static_cast<unsigned char*>(page_memory::reallocate(block, bytes, 2 * bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(block[bytes - 1], 0xab) << bytes;
    std::memset(block + bytes, 0xcd, bytes);
    page_memory::release(block, 2 * bytes);
  }
}

}  // namespace
}  // namespace korvex
