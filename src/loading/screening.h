#pragma once

#include <cstddef>
#include <iterator>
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

// The pairs of bytes by which the texts that drop a line are found: "co" of
// "connected" and of "Server command overflow", "ga" of "entered the game"
// and "Un" of "Unpure client detected". Event lines seldom hold any, so a
// line without one needs no look for the texts.
inline constexpr char kDropPairs[3][2] = {{'c', 'o'}, {'g', 'a'}, {'U', 'n'}};

// What screening needs to know of a line besides its texts: where it ends,
// whether it holds "^7", whether it holds ':' and whether a pair of
// kDropPairs begins in it (true may also mean "not looked for"). The loader
// finds them in the pass that looks for the end of the line.
struct LineMarks {
  const char* end;
  bool white;
  bool colon;
  bool dropPair;
};

// The marks of the line that begins at `line` and ends at the first CR or LF
// (breaksEnd: one must come, as the loader puts one after the bytes it has
// read) or at stop (not breaksEnd: the line's breaks are not looked for).
// Bytes up to kLinePadding after the end or stop may be read.
template <bool breaksEnd>
LineMarks markLine(const char* line, const char* stop = nullptr);

// The fate of the line [line, marks.end) with its marks, for a line whose
// marks leave it open (no "^7", or a ':' or a pair of kDropPairs in it).
LineFate screenByTexts(const char* line, const LineMarks& marks);

// The fate of the line [line, marks.end) with its marks.
inline LineFate screenMarkedLine(const char* line, const LineMarks& marks) {
  // Nearly every event line: its marks say all.
  if (marks.white && !marks.colon && !marks.dropPair) return LineFate::Kept;
  return screenByTexts(line, marks);
}

#if defined(__SSE2__)
namespace marks_detail {

struct BlockMarks {
  unsigned white, colons, drops, breaks;
};

// The places of the 16 bytes `here` where the pair (first, second) begins,
// `next` being the 16 bytes one on.
inline __m128i pairAt(__m128i here, __m128i next, char first, char second) {
  return _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(first)), _mm_cmpeq_epi8(next, _mm_set1_epi8(second)));
}

// The places where a pair of kDropPairs begins, as pairAt.
inline __m128i dropPairsAt(__m128i here, __m128i next) {
  __m128i drops = pairAt(here, next, kDropPairs[0][0], kDropPairs[0][1]);
  for (std::size_t i = 1; i < std::size(kDropPairs); ++i) {
    drops = _mm_or_si128(drops, pairAt(here, next, kDropPairs[i][0], kDropPairs[i][1]));
  }
  return drops;
}

// The marks of the 16 bytes at q, each bit a place: a pair begins there
// (white: "^7"; drops: one of kDropPairs), or a ':' or a break is there.
inline BlockMarks blockMarks(const char* q) {
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
  const __m128i drops = dropPairsAt(here, next);
  const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(here, _mm_set1_epi8('\r')));
  return {static_cast<unsigned>(_mm_movemask_epi8(pairAt(here, next, '^', '7'))),
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, _mm_set1_epi8(':')))),
          static_cast<unsigned>(_mm_movemask_epi8(drops)), static_cast<unsigned>(_mm_movemask_epi8(breaks))};
}

}  // namespace marks_detail
#endif

template <bool breaksEnd>
inline LineMarks markLine(const char* line, const char* stop) {
#if defined(__SSE2__)
  unsigned white = 0;
  unsigned colons = 0;
  unsigned drops = 0;
  if constexpr (breaksEnd) {
    // A pair that reaches the break has a break, no '7' or letter, as its
    // second byte; places after the break are not the line's.
    for (const char* q = line;; q += 16) {
      const marks_detail::BlockMarks block = marks_detail::blockMarks(q);
      if (block.breaks != 0) {
        const int at = __builtin_ctz(block.breaks);
        const unsigned before = (1u << at) - 1;
        white |= block.white & before;
        colons |= block.colons & before;
        drops |= block.drops & before;
        return {q + at, white != 0, colons != 0, drops != 0};
      }
      white |= block.white;
      colons |= block.colons;
      drops |= block.drops;
    }
  } else {
    for (const char* q = line; q < stop; q += 16) {
      const auto left = static_cast<std::size_t>(stop - q);
      const marks_detail::BlockMarks block = marks_detail::blockMarks(q);
      // Bytes of the block before stop; pairs whose second byte is before it.
      const unsigned inRange = left >= 16 ? 0xFFFFu : (1u << left) - 1;
      const unsigned pairRange = left > 16 ? 0xFFFFu : (1u << (left - 1)) - 1;
      white |= block.white & pairRange;
      colons |= block.colons & inRange;
      drops |= block.drops & pairRange;
    }
    return {stop, white != 0, colons != 0, drops != 0};
  }
#else
  bool white = false;
  bool colons = false;
  const char* q = line;
  for (; breaksEnd || q < stop; ++q) {
    if (breaksEnd && (*q == '\n' || *q == '\r')) break;
    colons = colons || *q == ':';
    white = white || (*q == '^' && (breaksEnd || q + 1 < stop) && q[1] == '7');
  }
  return {q, white, colons, true};
#endif
}

}  // namespace korvex
