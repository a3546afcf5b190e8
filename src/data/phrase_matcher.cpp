/*
 * Builds the data that scan reads. The constructor's first pass fills the four-byte filter and the
 * set of first bytes, and groups the phrase ids by key. Its second pass lays each group out in one
 * hash table per key length.
 */
#include "data/phrase_matcher.h"

#include <algorithm>
#include <map>

namespace korvex {
namespace {

// The phrase must not be empty. "ab" gives pair 0x6162, or 24930: bit 34 of word 389.
void markPair(std::vector<std::uint64_t>& pairs, std::string_view phrase) {
  const auto mark = [&](unsigned second) {
    const unsigned pair = static_cast<unsigned>(static_cast<unsigned char>(phrase[0])) << 8 | second;
    pairs[pair >> 6] |= std::uint64_t{1} << (pair & 63);
  };
  if (phrase.size() == 1) {
    // Any byte may follow a one-byte phrase, so every pair that starts with it is marked.
    for (unsigned second = 0; second < 256; ++second) mark(second);
  } else {
    mark(static_cast<unsigned char>(phrase[1]));
  }
}

}  // namespace

PhraseMatcher::PhraseMatcher(const std::vector<std::string_view>& phrases) : phrases_(phrases) {
  quads_.assign((std::size_t{1} << kQuadBits) / 64, 0);
  // Phrases grouped by key length, then by key; within a key, shorter first.
  std::map<std::size_t, std::map<std::uint64_t, std::vector<std::uint32_t>>> byKey;
  for (std::size_t id = 0; id < phrases.size(); ++id) {
    const std::string_view phrase = phrases[id];
    if (phrase.empty()) {
      empty_.push_back(static_cast<std::uint32_t>(id));
      continue;
    }
    const auto first = static_cast<unsigned char>(phrase[0]);
    if (soleStart_ == -1) {
      soleStart_ = first;
    } else if (soleStart_ != first) {
      soleStart_ = -2;
    }
    startByte_[first] = true;
    shortest_ = std::min(shortest_, phrase.size());
    const auto* bytes = reinterpret_cast<const Byte*>(phrase.data());
    // Shorter phrases have no four bytes to hash; mayBegin disregards this filter when shortest_
    // is below 4.
    if (phrase.size() >= 4) {
      const unsigned slot = quadSlot(load32(bytes));
      quads_[slot >> 6] |= std::uint64_t{1} << (slot & 63);
    }
    const std::size_t length = std::min(phrase.size(), kLongestKey);
    byKey[length][keyAt(bytes, length)].push_back(static_cast<std::uint32_t>(id));
  }

  // Shortest keys first, as the map orders them: lookUp stops at the first table whose key exceeds
  // the room left.
  for (auto& [length, keys] : byKey) {
    KeyTable& table = tables_.emplace_back();
    table.length = length;
    table.pairs.assign(65536 / 64, 0);
    // Three keys give 8 slots and shift 61, so the top 3 bits of the product pick the slot. At
    // least half the slots stay empty, which ends every probe.
    std::size_t slots = 2;
    while (slots < 2 * keys.size()) slots *= 2;
    table.slots.resize(slots);
    table.shift = static_cast<unsigned>(64 - std::countr_zero(slots));
    for (auto& [key, ids] : keys) {
      std::stable_sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) {
        return phrases[a].size() < phrases[b].size();
      });
      // The same phrase twice: each id is still reported.
      std::size_t s = static_cast<std::size_t>((key * kMix) >> table.shift);
      while (table.slots[s].count != 0) s = (s + 1) & (slots - 1);
      table.slots[s] = {key, static_cast<std::uint32_t>(table.ids.size()),
                        static_cast<std::uint32_t>(ids.size())};
      for (std::uint32_t id : ids) {
        table.ids.push_back(id);
        markPair(table.pairs, phrases[id]);
      }
    }
  }
}

}  // namespace korvex
