#include "loading/screening.h"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvex {
namespace {

// A fixed text, found by one of its letters 'e' (every text here has one):
// at each 'e' of the line the four bytes from there are compared with those
// of the text, and only where they agree is the whole text compared.
struct Needle {
  std::string_view text;
  std::size_t anchor;  // where its 'e' is
  std::uint32_t quad;  // its four bytes from there

  constexpr Needle(std::string_view t, std::size_t a)
      : text(t), anchor(a),
        quad(static_cast<std::uint32_t>(static_cast<unsigned char>(t[a])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(t[a + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(t[a + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(t[a + 3])) << 24) {}

  // Whether the text begins `at - anchor` in the line of `length` bytes.
  bool at(const char* line, std::size_t length, std::size_t at) const {
    return at >= anchor && at - anchor + text.size() <= length &&
           std::memcmp(line + at - anchor, text.data(), text.size()) == 0;
  }
};

constexpr Needle kSentry{"Sentry Gun was destroyed by ", 1};
constexpr Needle kDrops[] = {
    {"connected", 4},
    {"entered the game", 0},
    {"Unpure client detected", 5},
    {"Server command overflow", 1},
};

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

bool hasDrop(const char* line, std::size_t length) {
  return anyLetterE(line, length, [&](std::size_t at) {
    const std::uint32_t quad = load32(line + at);
    for (const Needle& needle : kDrops) {
      if (quad == needle.quad && needle.at(line, length, at)) return true;
    }
    return false;
  });
}

}  // namespace

LineFate screenMarkedLine(const char* line, const LineMarks& marks) {
  const auto length = static_cast<std::size_t>(marks.end - line);
  if (!marks.white && !hasSentry(line, length)) return LineFate::Ignored;
  if (marks.colon) return marks.white ? LineFate::Chat : LineFate::Ignored;
  return hasDrop(line, length) ? LineFate::Ignored : LineFate::Kept;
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
