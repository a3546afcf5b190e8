#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvex {

// Where screening sends one log line.
enum class LineFate : unsigned char {
  Kept,     // an event line: into the log-line table, colour codes removed
  Ignored,  // to "ignored.txt" exactly as read
  Chat,     // a coloured line with ':': colour codes removed, to "chat.txt"
            // and to "ignored.txt"
};

// Kept: contains "^7" or "Sentry Gun was destroyed by ", and none of
// "entered the game", "connected", "Unpure client detected", ":" and
// "Server command overflow". All tests are exact substring tests.
LineFate screenLine(std::string_view line);

// Bytes that must be readable after a line handed to screenPaddedLine (and
// to copyStripped): the tests read the line 16 bytes at a time.
inline constexpr std::size_t kLinePadding = 64;

// The same fate, for a line followed by at least kLinePadding readable bytes
// (the loader's lines, in its read buffer); those bytes are never looked at
// as part of the line.
LineFate screenPaddedLine(const char* line, std::size_t length);

// What screening needs to know of a line besides its texts: where it ends,
// whether it holds "^7" and whether it holds ':'. The loader finds them in
// the pass that looks for the end of the line.
struct LineMarks {
  const char* end;
  bool white;
  bool colon;
};

// The marks of the line that begins at `line` and ends at the first CR or LF
// before stop (when breaksEnd) or at stop. When no break comes before stop,
// end is stop. Bytes up to kLinePadding after stop may be read.
template <bool breaksEnd>
LineMarks markLine(const char* line, const char* stop);

// The fate of the line [line, marks.end) with its marks.
LineFate screenMarkedLine(const char* line, const LineMarks& marks);

template <bool breaksEnd>
inline LineMarks markLine(const char* line, const char* stop) {
#if defined(__SSE2__)
  const __m128i caret = _mm_set1_epi8('^');
  const __m128i seven = _mm_set1_epi8('7');
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  unsigned white = 0;
  unsigned colons = 0;
  for (const char* q = line; q < stop; q += 16) {
    const auto left = static_cast<std::size_t>(stop - q);
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
    // Bytes of the block before stop; pairs whose second byte is before it.
    const unsigned inRange = left >= 16 ? 0xFFFFu : (1u << left) - 1;
    const unsigned pairRange = left > 16 ? 0xFFFFu : (1u << (left - 1)) - 1;
    const auto pairs = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, caret), _mm_cmpeq_epi8(next, seven))));
    const auto colonsHere = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, colon)));
    if constexpr (breaksEnd) {
      const unsigned breaks = static_cast<unsigned>(_mm_movemask_epi8(
                                  _mm_or_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(here, cr)))) &
                              inRange;
      if (breaks != 0) {
        // A pair that reaches the break has a break, no '7', as its second byte.
        const int at = __builtin_ctz(breaks);
        const unsigned before = (1u << at) - 1;
        white |= pairs & pairRange & before;
        colons |= colonsHere & before;
        return {q + at, white != 0, colons != 0};
      }
    }
    white |= pairs & pairRange;
    colons |= colonsHere & inRange;
  }
  return {stop, white != 0, colons != 0};
#else
  bool white = false;
  bool colons = false;
  for (const char* q = line; q < stop; ++q) {
    if (breaksEnd && (*q == '\n' || *q == '\r')) return {q, white, colons};
    colons = colons || *q == ':';
    white = white || (*q == '^' && q + 1 < stop && q[1] == '7');
  }
  return {stop, white, colons};
#endif
}

}  // namespace korvex
