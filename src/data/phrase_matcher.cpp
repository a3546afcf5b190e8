/*
 * Builds the tables that a scan later only reads. The constructor sorts the phrases into one hash
 * table per key length and, on the way, sets the filters tried before those tables: the start
 * bytes, the hashes of four bytes and the pairs of first two bytes. buildPairFilter then runs on
 * the finished soleStart_ and shortest_ and, where the phrases and the processor allow, packs the
 * second and third bytes of the phrases into at most eight buckets.
 */
#include "data/phrase_matcher.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>

namespace korvex {
namespace {

// Bit (first << 8 | second) of the table's 65536: " a" is 0x2061, so word 129, bit 33. A one-byte
// phrase may be followed by anything, so it sets all 256 pairs of its first byte.
void markPair(std::vector<std::uint64_t>& pairs, std::string_view phrase) {
  const auto mark = [&](unsigned second) {
    const unsigned pair = static_cast<unsigned>(static_cast<unsigned char>(phrase[0])) << 8 | second;
    pairs[pair >> 6] |= std::uint64_t{1} << (pair & 63);
  };
  if (phrase.size() == 1) {
    for (unsigned second = 0; second < 256; ++second) mark(second);
  } else {
    mark(static_cast<unsigned char>(phrase[1]));
  }
}

}  // namespace

// phrases_ keeps the views and not the text, which must outlive the matcher.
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
    // -1 until a first byte is seen; once -2 it stays so, since no byte equals it.
    if (soleStart_ == -1) {
      soleStart_ = first;
    } else if (soleStart_ != first) {
      soleStart_ = -2;
    }
    startByte_[first] = true;
    shortest_ = std::min(shortest_, phrase.size());
    const auto* bytes = reinterpret_cast<const Byte*>(phrase.data());
    // A shorter phrase sets no bit here; mayBegin lets every place pass when shortest_ is below 4.
    if (phrase.size() >= 4) {
      const unsigned slot = quadSlot(load32(bytes));
      quads_[slot >> 6] |= std::uint64_t{1} << (slot & 63);
    }
    const std::size_t length = std::min(phrase.size(), kLongestKey);
    byKey[length][keyAt(bytes, length)].push_back(static_cast<std::uint32_t>(id));
  }

  // The map yields the lengths in ascending order, which lookUp relies on when it stops at the
  // first table longer than the room left.
  for (auto& [length, keys] : byKey) {
    KeyTable& table = tables_.emplace_back();
    table.length = length;
    table.pairs.assign(65536 / 64, 0);
    // Three keys get 8 slots and a shift of 61. At least half stay empty, so a probe for an absent
    // key ends.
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
      // Taken before the ids are appended, so first is where this key's run begins.
      table.slots[s] = {key, static_cast<std::uint32_t>(table.ids.size()),
                        static_cast<std::uint32_t>(ids.size())};
      for (std::uint32_t id : ids) {
        table.ids.push_back(id);
        markPair(table.pairs, phrases[id]);
      }
    }
  }
  buildPairFilter();
}

namespace {

// The half bytes a bucket's pairs hold at each of their two bytes, as bits.
struct PairBucket {
  std::array<unsigned, 4> halves{};  // low and high of byte 1, low and high of byte 2

  void add(unsigned char first, unsigned char second) {
    halves[0] |= 1u << (first & 15);
    halves[1] |= 1u << (first >> 4);
    halves[2] |= 1u << (second & 15);
    halves[3] |= 1u << (second >> 4);
  }
  // How many pairs of bytes the bucket lets through.
  unsigned passes() const {
    // The halves combine freely, so the product counts pairs nobody added: 0x61 0x62 with 0x72
    // 0x62 gives 2 * 2 * 1 * 1 = 4 for two pairs.
    unsigned count = 1;
    for (unsigned bits : halves) count *= static_cast<unsigned>(std::popcount(bits));
    return count;
  }
  PairBucket with(const PairBucket& other) const {
    PairBucket merged;
    for (std::size_t k = 0; k < halves.size(); ++k) merged.halves[k] = halves[k] | other.halves[k];
    return merged;
  }
};

}  // namespace

void PhraseMatcher::buildPairFilter() {
#if defined(KORVEX_PAIR_FILTER)
  // A shortest phrase of three bytes is what lets phrase[1] and phrase[2] be read below.
  if (soleStart_ < 0 || shortest_ < 3 || shortest_ == SIZE_MAX || !__builtin_cpu_supports("ssse3")) return;
  std::vector<PairBucket> buckets;
  std::vector<std::pair<unsigned char, unsigned char>> seen;
  for (std::string_view phrase : phrases_) {
    if (phrase.empty()) continue;
    const std::pair<unsigned char, unsigned char> pair{static_cast<unsigned char>(phrase[1]),
                                                       static_cast<unsigned char>(phrase[2])};
    if (std::find(seen.begin(), seen.end(), pair) != seen.end()) continue;
    seen.push_back(pair);
    buckets.emplace_back().add(pair.first, pair.second);
  }
  // Eight buckets at most (the bits of a byte): the two whose union lets
  // through the fewest pairs more than they did apart are merged first.
  while (buckets.size() > 8) {
    std::size_t bestA = 0, bestB = 1;
    long bestCost = LONG_MAX;
    for (std::size_t a = 0; a < buckets.size(); ++a) {
      for (std::size_t b = a + 1; b < buckets.size(); ++b) {
        // Zero when the union adds no false pair: 0x61 0x62 and 0x61 0x63 differ in one half byte,
        // so 2 - 1 - 1.
        const long cost = static_cast<long>(buckets[a].with(buckets[b]).passes()) -
                          static_cast<long>(buckets[a].passes()) - static_cast<long>(buckets[b].passes());
        if (cost < bestCost) {
          bestCost = cost;
          bestA = a;
          bestB = b;
        }
      }
    }
    buckets[bestA] = buckets[bestA].with(buckets[bestB]);
    buckets.erase(buckets.begin() + static_cast<std::ptrdiff_t>(bestB));
  }
  // Bucket b owns bit b in all four tables.
  for (std::size_t b = 0; b < buckets.size(); ++b) {
    const auto bit = static_cast<std::uint8_t>(1u << b);
    for (unsigned v = 0; v < 16; ++v) {
      if (buckets[b].halves[0] >> v & 1) pairLow_[0][v] |= bit;
      if (buckets[b].halves[1] >> v & 1) pairHigh_[0][v] |= bit;
      if (buckets[b].halves[2] >> v & 1) pairLow_[1][v] |= bit;
      if (buckets[b].halves[3] >> v & 1) pairHigh_[1][v] |= bit;
    }
  }
  byPairs_ = true;
#endif
}

}  // namespace korvex
