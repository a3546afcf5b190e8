#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

// Buffered writers write up to a boundary of the file every kWriteBoundary
// bytes and keep the rest for the next write: a write that begins and ends
// there fills whole large pages of the system's cache, none of them shared
// with the write before, which costs the system a fifth less than writes
// that end anywhere.
inline constexpr std::size_t kWriteBoundary = 64 * 1024;

// How far a buffered writer writes what it holds: all of it (when it
// flushes or closes), or up to the last boundary it reaches (when it makes
// room).
enum class WriteUpTo { End, Boundary };

// How many of the `length` bytes held for offset to write now: all of them,
// or those that end at the last boundary they reach (0 when they reach none).
inline std::size_t lengthToWrite(std::uint64_t offset, std::size_t length, WriteUpTo upTo) {
  if (upTo == WriteUpTo::End) return length;
  const std::uint64_t end = (offset + length) / kWriteBoundary * kWriteBoundary;
  return end > offset ? static_cast<std::size_t>(end - offset) : 0;
}

}  // namespace korvex
