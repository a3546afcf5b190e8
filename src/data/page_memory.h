#pragma once

#include <cstddef>

namespace korvex {

// Memory for large arrays, straight from the system: zero-filled pages that
// are only backed when first written, that grow in place or move by their
// page tables (never copied), that the system may back with huge pages
// (fewer page faults, each of which costs microseconds), and that go back
// to the system when freed. Where the system offers none of that, plain
// malloc.
//
// Threads: the functions may be called from any thread; a block belongs to
// one owner.
namespace page_memory {

// Blocks below this many bytes are better served by malloc.
inline constexpr std::size_t kSmallest = std::size_t{1} << 20;
// Whether a block of `bytes` comes from here rather than from malloc.
inline bool serves(std::size_t bytes) { return bytes >= kSmallest; }

// A block of at least `bytes` bytes (zero-filled), or nullptr. A block of
// kSmallest bytes or more begins at a huge page's boundary, and still does
// after reallocate() moved it.
void* allocate(std::size_t bytes);
// The block grown or shrunk to `bytes`, its first min(old, new) bytes kept
// (what follows them is unspecified); nullptr, and the block unchanged, when
// the system refuses.
void* reallocate(void* block, std::size_t oldBytes, std::size_t bytes);
void release(void* block, std::size_t bytes);

}  // namespace page_memory
}  // namespace korvex
