#include "loading/screening.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvex {
namespace {

// A fixed text, found by one of its pairs of bytes: where the pair is, the
// four bytes from there are compared with those of the text, and only where
// they agree is the whole text compared.
struct Needle {
  std::string_view text;
  std::size_t anchor;  // where its pair is
  std::uint32_t quad;  // its four bytes from there

  constexpr Needle(std::string_view t, std::string_view pair)
      : text(t), anchor(t.find(pair)),
        quad(static_cast<std::uint32_t>(static_cast<unsigned char>(t[anchor])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(t[anchor + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(t[anchor + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(t[anchor + 3])) << 24) {}

  // Whether the text begins `at - anchor` in the line of `length` bytes.
  bool at(const char* line, std::size_t length, std::size_t at) const {
    return at >= anchor && at - anchor + text.size() <= length &&
           std::memcmp(line + at - anchor, text.data(), text.size()) == 0;
  }
};

// The sentry text by its "en": it is looked for on the few lines without "^7".
constexpr Needle kSentry{"Sentry Gun was destroyed by ", "en"};
// The texts that drop a line, each by a pair that event lines seldom hold,
// so that on nearly every line none is found and nothing is compared.
constexpr Needle kDrops[] = {
    {"connected", "co"},
    {"entered the game", "ga"},
    {"Unpure client detected", "Un"},
    {"Server command overflow", "co"},
};
// A line without any of the pairs needs no look for the texts.
static_assert([] {
  for (const Needle& needle : kDrops) {
    bool paired = false;
    for (const auto& pair : kDropPairs) {
      paired = paired || (needle.text[needle.anchor] == pair[0] && needle.text[needle.anchor + 1] == pair[1]);
    }
    if (!paired) return false;
  }
  return true;
}());

std::uint32_t load32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// Calls found(at) for each 'e' of the line, in order, until it returns true.
template <class Found>
bool anyLetterE(const char* line, std::size_t length, Found found) {
#if defined(__SSE2__)
  const __m128i e = _mm_set1_epi8('e');
  for (std::size_t i = 0; i < length; i += 16) {
    const std::size_t left = length - i;
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i)), e)));
    if (left < 16) bits &= (1u << left) - 1;
    for (; bits != 0; bits &= bits - 1) {
      if (found(i + static_cast<std::size_t>(__builtin_ctz(bits)))) return true;
    }
  }
#else
  for (std::size_t i = 0; i < length; ++i) {
    if (line[i] == 'e' && found(i)) return true;
  }
#endif
  return false;
}

bool hasSentry(const char* line, std::size_t length) {
  if (length < kSentry.text.size()) return false;
  return anyLetterE(line, length, [&](std::size_t at) {
    return load32(line + at) == kSentry.quad && kSentry.at(line, length, at);
  });
}

// The places of the line where the pair of some drop text begins, 16 at a
// time, for found(at) until it returns true.
template <class Found>
bool anyDropPair(const char* line, std::size_t length, Found found) {
#if defined(__SSE2__)
  for (std::size_t i = 0; i < length; i += 16) {
    // The byte after the line's last is padding: a pair there is never a text's.
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i + 1));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(marks_detail::dropPairsAt(here, next)));
    if (length - i < 16) bits &= (1u << (length - i)) - 1;
    for (; bits != 0; bits &= bits - 1) {
      if (found(i + static_cast<std::size_t>(__builtin_ctz(bits)))) return true;
    }
  }
  return false;
#else
  for (std::size_t i = 0; i < length; ++i) {
    if (found(i)) return true;
  }
  return false;
#endif
}

bool hasDrop(const char* line, std::size_t length) {
  return anyDropPair(line, length, [&](std::size_t at) {
    const std::uint32_t quad = load32(line + at);
    for (const Needle& needle : kDrops) {
      if (quad == needle.quad && needle.at(line, length, at)) return true;
    }
    return false;
  });
}

}  // namespace

LineFate screenByTexts(const char* line, const LineMarks& marks) {
  const auto length = static_cast<std::size_t>(marks.end - line);
  if (!marks.white && !hasSentry(line, length)) return LineFate::Ignored;
  if (marks.colon) return marks.white ? LineFate::Chat : LineFate::Ignored;
  return marks.dropPair && hasDrop(line, length) ? LineFate::Ignored : LineFate::Kept;
}

LineFate screenPaddedLine(const char* line, std::size_t length) {
  return screenMarkedLine(line, markLine<false>(line, line + length));
}

LineFate screenLine(std::string_view line) {
  thread_local std::string padded;
  padded.assign(line);
  padded.append(kLinePadding, '\0');
  return screenPaddedLine(padded.data(), line.size());
}

}  // namespace korvex
