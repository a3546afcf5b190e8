#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define KORVEX_PAIR_FILTER 1
#endif

namespace korvex {

// Finds, in one pass over a line, the first occurrence of each of a fixed set
// of phrases. Only at the bytes that begin a phrase, and there only when the
// next four bytes are those of some phrase (a filter over a hash of them), are
// the phrases looked up, by their first bytes in a small hash table, and
// compared. Where all phrases begin with the same byte (the rules': a blank),
// those bytes are found 16 at a time; when the phrases are also three bytes
// or longer and the processor has SSSE3, the two bytes after each are
// filtered 16 places at a time too (by tables of their half bytes, looked up
// with a byte shuffle), so that most blanks of a line never reach the
// filter of four bytes one by one, nor its loop's unforeseeable end. The
// work at each place is bounded by the phrases that share its first bytes,
// so a line costs time linear in its length whatever it holds.
//
// Threads: a PhraseMatcher never changes once built; any number of threads
// may scan with one matcher at the same time, each with a Scan of its own.
class PhraseMatcher {
 public:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

  explicit PhraseMatcher(const std::vector<std::string_view>& phrases);

  std::size_t phraseCount() const { return phrases_.size(); }

  // What one thread's scans found: where each phrase first occurs in the line
  // scanned last. Belongs to one thread at a time.
  class Scan {
   public:
    explicit Scan(const PhraseMatcher& matcher)
        : first_(matcher.phraseCount(), kNotFound), stamp_(matcher.phraseCount(), 0) {}

    // The 0-based start of the first occurrence of the phrase, or kNotFound.
    std::size_t firstAt(std::size_t phrase) const {
      return stamp_[phrase] == generation_ ? first_[phrase] : kNotFound;
    }

   private:
    friend class PhraseMatcher;
    std::vector<std::size_t> first_;
    std::vector<std::uint64_t> stamp_;  // first_[i] holds for this line when stamp_[i] == generation_
    std::uint64_t generation_ = 0;
  };

  // Scans line; afterwards scan.firstAt(i) says where phrase i first occurs.
  // Calls found(i) once per phrase that occurs, in the order of their first
  // occurrences (phrases that begin at the same place: shorter first).
  template <class OnFound>
  void scan(std::string_view line, Scan& scan, OnFound found) const;

 private:
  using Byte = unsigned char;

  // The phrases whose first `length` bytes are one key (all of a phrase
  // shorter than kLongestKey), found by that key.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t first = 0;  // its phrases: ids[first .. first + count), shorter first
    std::uint32_t count = 0;  // 0: an empty slot
  };
  struct KeyTable {
    std::size_t length = 0;            // bytes of the key, 1 to kLongestKey
    std::vector<std::uint64_t> pairs;  // the first two bytes of its phrases, as bits
    std::vector<Slot> slots;           // open addressing; a power of two, at most half full
    std::vector<std::uint32_t> ids;
    unsigned shift = 63;               // first slot of a key: (key * kMix) >> shift
  };
  static constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
  static constexpr std::size_t kLongestKey = 8;
  static constexpr unsigned kQuadBits = 12;  // the filter over four bytes: 4096 bits

  static std::uint64_t load64(const Byte* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  }
  static std::uint32_t load32(const Byte* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
  }
  // The first min(room, 8) bytes at p as a key (the later bytes zero).
  static std::uint64_t keyAt(const Byte* p, std::size_t room) {
    if (room >= 8) return load64(p);
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < room; ++i) key |= std::uint64_t{p[i]} << (8 * i);
    return key;
  }
  static unsigned quadSlot(std::uint32_t quad) {
    return static_cast<unsigned>((quad * 0x9E3779B1u) >> (32 - kQuadBits));
  }
  static bool hasPair(const std::vector<std::uint64_t>& pairs, const Byte* p, std::size_t room) {
    // Only a one-byte phrase fits in the last byte: those set every pair.
    const unsigned pair = static_cast<unsigned>(p[0]) << 8 | (room > 1 ? p[1] : 0);
    return (pairs[pair >> 6] >> (pair & 63) & 1) != 0;
  }

  // Whether some phrase may begin at p, with room bytes left in the line.
  bool mayBegin(const Byte* p, std::size_t room) const {
    if (room < 4) return room >= shortest_;
    const unsigned slot = quadSlot(load32(p));
    return ((quads_[slot >> 6] >> (slot & 63)) & 1) != 0 || shortest_ < 4;
  }
  // The bytes of [window, min(window + 64, end)) that begin a phrase, as
  // bits; line is where the line begins.
  std::uint64_t startsIn(const Byte* line, const Byte* window, const Byte* end) const;

  // The places of a line that may begin a phrase, window by window: by the
  // start bytes, or by the start byte and the pair after it.
  template <class Note>
  void scanByStarts(const Byte* bytes, const Byte* end, Note& note) const;
#if defined(KORVEX_PAIR_FILTER)
  template <class Note>
  __attribute__((target("ssse3"))) void scanByPairs(const Byte* bytes, const Byte* end, Note& note) const;
  // Bit k: the place at + k holds the start byte and then a pair of some
  // bucket; reads the 18 bytes from at.
  __attribute__((target("ssse3"))) unsigned pairPlacesAt(const Byte* at) const;
#endif
  // The bytes pairPlacesAt reads, and the shortest line scanned by pairs.
  static constexpr std::size_t kPairBlock = 18;

  // Sets up the tables of the two bytes after the start byte, when every
  // phrase has them; leaves byPairs_ false otherwise.
  void buildPairFilter();
  // The places byte k (1 or 2) of a phrase may hold: in bucket b when
  // low[k - 1][v & 15] and high[k - 1][v >> 4] both have bit b. A place whose
  // two bytes share no bucket begins no phrase.
  alignas(16) std::uint8_t pairLow_[2][16] = {};
  alignas(16) std::uint8_t pairHigh_[2][16] = {};
  bool byPairs_ = false;
  // Calls onPhrase(id) for every phrase that begins at p.
  template <class OnPhrase>
  void lookUp(const Byte* p, std::size_t room, OnPhrase onPhrase) const;
  static bool restEquals(const Byte* p, std::string_view phrase, std::size_t from);

  std::vector<std::string_view> phrases_;
  std::vector<std::uint32_t> empty_;  // phrases of no bytes: at 0 in every line
  std::vector<KeyTable> tables_;      // by key length, shortest first
  std::vector<std::uint64_t> quads_;  // hashes of the first four bytes of the phrases that have them
  std::size_t shortest_ = SIZE_MAX;   // the shortest phrase of at least one byte
  bool startByte_[256] = {};
  int soleStart_ = -1;  // the first byte of every phrase when they share one; -2 when not
};

template <class OnFound>
void PhraseMatcher::scan(std::string_view line, Scan& scan, OnFound found) const {
  const std::uint64_t generation = ++scan.generation_;
  const auto note = [&](std::uint32_t id, std::size_t at) {
    if (scan.stamp_[id] == generation) return;
    scan.stamp_[id] = generation;
    scan.first_[id] = at;
    found(static_cast<std::size_t>(id));
  };
  for (std::uint32_t id : empty_) note(id, 0);
  const auto* bytes = reinterpret_cast<const Byte*>(line.data());
  const Byte* const end = bytes + line.size();
#if defined(KORVEX_PAIR_FILTER)
  if (byPairs_ && line.size() >= kPairBlock) {
    scanByPairs(bytes, end, note);
    return;
  }
#endif
  scanByStarts(bytes, end, note);
}

template <class Note>
void PhraseMatcher::scanByStarts(const Byte* bytes, const Byte* end, Note& note) const {
  // Window by window of 64 bytes: the bytes that begin a phrase, then those
  // that pass the filter, as bits; then the phrases that begin at each.
  for (const Byte* window = bytes; window < end; window += 64) {
    std::uint64_t candidates = 0;
    for (std::uint64_t starts = startsIn(bytes, window, end); starts != 0; starts &= starts - 1) {
      const auto i = static_cast<unsigned>(std::countr_zero(starts));
      candidates |= std::uint64_t{mayBegin(window + i, static_cast<std::size_t>(end - window) - i)} << i;
    }
    for (; candidates != 0; candidates &= candidates - 1) {
      const Byte* p = window + std::countr_zero(candidates);
      lookUp(p, static_cast<std::size_t>(end - p),
             [&](std::uint32_t id) { note(id, static_cast<std::size_t>(p - bytes)); });
    }
  }
}

#if defined(KORVEX_PAIR_FILTER)
__attribute__((target("ssse3"))) inline unsigned PhraseMatcher::pairPlacesAt(const Byte* at) const {
  const __m128i halves = _mm_set1_epi8(0x0F);
  const auto buckets = [halves](__m128i v, const std::uint8_t* low, const std::uint8_t* high)
      __attribute__((target("ssse3"))) {
    const __m128i lo = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(low)),
                                        _mm_and_si128(v, halves));
    const __m128i hi = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(high)),
                                        _mm_and_si128(_mm_srli_epi16(v, 4), halves));
    return _mm_and_si128(lo, hi);
  };
  const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
  const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
  const __m128i shared =
      _mm_and_si128(buckets(b1, pairLow_[0], pairHigh_[0]), buckets(b2, pairLow_[1], pairHigh_[1]));
  const __m128i none = _mm_cmpeq_epi8(shared, _mm_setzero_si128());
  const __m128i starts = _mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(soleStart_)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(none, starts)));
}

template <class Note>
__attribute__((target("ssse3"))) void PhraseMatcher::scanByPairs(const Byte* bytes, const Byte* end,
                                                                 Note& note) const {
  // The 18 bytes that end the line give the places up to the third last;
  // the last two begin no phrase of three bytes.
  const Byte* const tail = end - kPairBlock;
  for (const Byte* window = bytes; window < end; window += 64) {
    const auto left = static_cast<std::size_t>(end - window);
    const std::size_t length = left < 64 ? left : 64;
    std::uint64_t candidates = 0;
    std::size_t i = 0;
    for (; i < length && window + i <= tail; i += 16) {
      candidates |= std::uint64_t{pairPlacesAt(window + i)} << i;
    }
    if (i < length) {
      const auto skip = static_cast<std::size_t>(window + i - tail);
      if (skip < 16) candidates |= std::uint64_t{pairPlacesAt(tail) >> skip} << i;
    }
    for (; candidates != 0; candidates &= candidates - 1) {
      const Byte* p = window + std::countr_zero(candidates);
      const auto room = static_cast<std::size_t>(end - p);
      if (!mayBegin(p, room)) continue;
      lookUp(p, room, [&](std::uint32_t id) { note(id, static_cast<std::size_t>(p - bytes)); });
    }
  }
}
#endif

template <class OnPhrase>
void PhraseMatcher::lookUp(const Byte* p, std::size_t room, OnPhrase onPhrase) const {
  const std::uint64_t word = keyAt(p, room);
  for (const KeyTable& table : tables_) {
    if (table.length > room) break;
    if (!hasPair(table.pairs, p, room)) continue;
    const std::uint64_t key =
        table.length == kLongestKey ? word : word & ((std::uint64_t{1} << (8 * table.length)) - 1);
    const std::size_t mask = table.slots.size() - 1;
    for (auto s = static_cast<std::size_t>((key * kMix) >> table.shift);; s = (s + 1) & mask) {
      const Slot& slot = table.slots[s];
      if (slot.count == 0) break;
      if (slot.key != key) continue;
      for (std::uint32_t i = slot.first; i < slot.first + slot.count; ++i) {
        const std::uint32_t id = table.ids[i];
        if (phrases_[id].size() <= room && restEquals(p, phrases_[id], table.length)) onPhrase(id);
      }
      break;
    }
  }
}

inline bool PhraseMatcher::restEquals(const Byte* p, std::string_view phrase, std::size_t from) {
  const auto* want = reinterpret_cast<const Byte*>(phrase.data());
  std::size_t i = from;
  for (; i + 8 <= phrase.size(); i += 8) {
    if (load64(p + i) != load64(want + i)) return false;
  }
  // The last bytes as one word that ends where the phrase ends.
  if (i < phrase.size()) {
    const std::size_t last = phrase.size() - 8;
    if (phrase.size() >= 8) return load64(p + last) == load64(want + last);
    for (; i < phrase.size(); ++i) {
      if (p[i] != want[i]) return false;
    }
  }
  return true;
}

inline std::uint64_t PhraseMatcher::startsIn(const Byte* line, const Byte* window,
                                             const Byte* end) const {
  const auto left = static_cast<std::size_t>(end - window);
  const std::size_t length = left < 64 ? left : 64;
  std::uint64_t starts = 0;
  if (soleStart_ >= 0) {
    const auto start = static_cast<Byte>(soleStart_);
#if defined(__SSE2__)
    if (end - line >= 16) {
      const __m128i wanted = _mm_set1_epi8(static_cast<char>(start));
      const auto hitsAt = [&](const Byte* at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))};
      };
      std::size_t i = 0;
      for (; i + 16 <= length; i += 16) starts |= hitsAt(window + i) << i;
      // The last bytes: the 16 that end the line, never past it.
      if (i < length) starts |= (hitsAt(end - 16) >> (16 - (length - i))) << i;
      return starts;
    }
#endif
    for (std::size_t i = 0; i < length; ++i) starts |= std::uint64_t{window[i] == start} << i;
    return starts;
  }
  for (std::size_t i = 0; i < length; ++i) starts |= std::uint64_t{startByte_[window[i]]} << i;
  return starts;
}

}  // namespace korvex
