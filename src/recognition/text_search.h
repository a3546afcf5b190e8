#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvex {

// Whether the needle's bytes stand at `at`; all of them may be read.
inline bool equalsAt(const char* at, std::string_view needle) {
  const std::size_t n = needle.size();
  const char* want = needle.data();
  const auto word8 = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  if (n >= 8) {
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) {
      if (word8(at + i) != word8(want + i)) return false;
    }
    // The last word ends where the needle ends.
    return word8(at + n - 8) == word8(want + n - 8);
  }
  if (n >= 4) {
    std::uint32_t a, b, c, d;
    std::memcpy(&a, at, 4);
    std::memcpy(&b, want, 4);
    std::memcpy(&c, at + n - 4, 4);
    std::memcpy(&d, want + n - 4, 4);
    return a == b && c == d;
  }
  return std::memcmp(at, want, n) == 0;
}

// Where `needle` first occurs in `text` at or after `from`, or npos: the
// result of text.find(needle, from). Meant for the short stretch of a kill
// line after its phrase, where the weapon is looked for: the places of the
// needle's first two bytes are found 16 at a time and only those compared,
// with no call into the C library for each blank of a name. Reads no byte
// outside the text.
inline std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from) {
  const std::size_t size = text.size();
  const std::size_t n = needle.size();
  if (from > size || n > size - from) return std::string_view::npos;
#if defined(__SSE2__)
  // Two 16-byte loads a turn, one a byte after the other, must fit the text.
  if (n >= 2 && size >= 17) {
    const char* const begin = text.data();
    const char* const last = begin + (size - n);  // the last place the needle fits
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i second = _mm_set1_epi8(needle[1]);
    const auto placesAt = [&](const char* block) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    };
    // Each mask bit k stands for the place block + k; a place past `last`
    // ends the search, as every later one is past it too.
    const auto firstMatch = [&](const char* block, unsigned places) -> const char* {
      for (; places != 0; places &= places - 1) {
        const char* at = block + __builtin_ctz(places);
        if (at > last) return last + 1;
        if (equalsAt(at, needle)) return at;
      }
      return nullptr;
    };
    const char* block = begin + from;
    for (; block + 17 <= begin + size; block += 16) {
      if (const char* at = firstMatch(block, placesAt(block))) return at > last ? std::string_view::npos : at - begin;
    }
    // The places left, from the 17 bytes that end the text.
    if (block <= last) {
      const char* const tail = begin + size - 17;
      const auto skipped = static_cast<unsigned>(block - tail);
      const unsigned places = placesAt(tail) >> skipped << skipped;
      if (const char* at = firstMatch(tail, places)) return at > last ? std::string_view::npos : at - begin;
    }
    return std::string_view::npos;
  }
#endif
  return text.find(needle, from);
}

}  // namespace korvex
