#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "data/name_list.h"
#include "data/prefetch.h"

namespace korvex {

// Calls use(i, h) for the names [first, last) in order, h the hash of
// names[i] by hashOf: the hashes are worked out, and the slots slotFor(h)
// gives (none when null) asked for, kAhead names ahead, so that the misses
// of the cache overlap. A use that returns a bool stops the walk with false;
// lookAhead then returns false too.
template <std::size_t kAhead, class HashOf, class SlotFor, class Use>
bool lookAhead(NameList names, std::size_t first, std::size_t last, HashOf hashOf, SlotFor slotFor, Use use) {
  static_assert((kAhead & (kAhead - 1)) == 0, "a power of two");
  std::uint64_t hashes[kAhead];
  const auto look = [&](std::size_t i) {
    const std::uint64_t h = hashOf(names[i]);
    hashes[i % kAhead] = h;
    if (const void* slot = slotFor(h)) prefetch(slot);
  };
  for (std::size_t i = first; i < last && i < first + kAhead; ++i) look(i);
  for (std::size_t i = first; i < last; ++i) {
    const std::uint64_t h = hashes[i % kAhead];
    if (i + kAhead < last) look(i + kAhead);
    if constexpr (std::is_same_v<decltype(use(i, h)), bool>) {
      if (!use(i, h)) return false;
    } else {
      use(i, h);
    }
  }
  return true;
}

}  // namespace korvex
