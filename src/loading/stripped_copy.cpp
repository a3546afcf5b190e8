#include "loading/stripped_copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "loading/color_codes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define KORVEX_SHUFFLED_COPY 1
#endif

namespace korvex {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Without "^^" no removal can bring a caret next to a new digit, so each
// caret leaves with the digit right after it, if any, and that is the whole
// stripping; a line with "^^" is stripped pass by pass instead.
std::size_t copyThenStrip(const char* text, std::size_t length, char* out) {
  std::memcpy(out, text, length);
  return stripColorCodesInPlace(out, length);
}

#if defined(__SSE2__)
// 64 bytes at a time: the carets as bits, then the bytes between one caret
// (and its digit) and the next copied 16 at a time.
std::size_t copyByRuns(const char* text, std::size_t length, char* out) {
  const __m128i caret = _mm_set1_epi8('^');
  // Moves [from, from + n) to `to`, 16 bytes at a time.
  const auto copyRun = [](const char* from, std::size_t n, char* to) {
    for (std::size_t c = 0; c < n; c += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + c),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c)));
    }
  };
  char* to = out;
  std::size_t next = 0;           // the first byte not yet copied or dropped
  std::uint64_t caretBefore = 0;  // 1 when the byte before the window is a caret
  for (std::size_t base = 0; base < length; base += 64) {
    const std::size_t n = std::min<std::size_t>(64, length - base);
    std::uint64_t carets = 0;
    for (std::size_t k = 0; k < n; k += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + base + k));
      carets |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, caret)))} << k;
    }
    if (n < 64) carets &= (std::uint64_t{1} << n) - 1;
    if (((carets << 1 | caretBefore) & carets) != 0) return copyThenStrip(text, length, out);
    caretBefore = carets >> 63;
    for (; carets != 0; carets &= carets - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(carets));
      copyRun(text + next, at - next, to);
      to += at - next;
      next = at + 1 + static_cast<std::size_t>(at + 1 < length && isDigit(text[at + 1]));
    }
  }
  copyRun(text + next, length - next, to);
  to += length - next;
  return static_cast<std::size_t>(to - out);
}
#endif

#if defined(KORVEX_SHUFFLED_COPY)
// For each set of bytes of eight that stay (as bits): where they are, in
// order, then bytes that select nothing; and how many there are.
struct Gathers {
  alignas(16) std::array<std::array<std::uint8_t, 16>, 256> from{};
  std::array<std::uint8_t, 256> count{};
};

constexpr Gathers makeGathers() {
  Gathers gathers;
  for (unsigned stay = 0; stay < 256; ++stay) {
    std::uint8_t n = 0;
    for (std::uint8_t bit = 0; bit < 8; ++bit) {
      if ((stay >> bit & 1) != 0) gathers.from[stay][n++] = bit;
    }
    gathers.count[stay] = n;
    for (std::size_t i = n; i < 16; ++i) gathers.from[stay][i] = 0x80;
  }
  return gathers;
}

constexpr Gathers kGathers = makeGathers();

// 16 bytes at a time: the bytes that stay are gathered to the front of each
// half by a shuffle and stored eight at a time, with no branch on what the
// line holds. Needs the processor's byte shuffle.
__attribute__((target("ssse3"))) std::size_t copyByShuffles(const char* text, std::size_t length,
                                                           char* out) {
  const __m128i caret = _mm_set1_epi8('^');
  const __m128i belowZero = _mm_set1_epi8('0' - 1);
  const __m128i aboveNine = _mm_set1_epi8('9' + 1);
  const __m128i upperHalf = _mm_set1_epi8(8);
  const auto gather = [](unsigned stay) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kGathers.from[stay].data()));
  };
  char* to = out;
  unsigned caretBefore = 0;  // 1 when the byte before the block is a caret
  for (std::size_t base = 0; base < length; base += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + base));
    const auto carets = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, caret)));
    const auto digits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(block, belowZero), _mm_cmplt_epi8(block, aboveNine))));
    const unsigned afterCaret = (carets << 1 | caretBefore) & 0xFFFFu;
    if ((afterCaret & carets) != 0) return copyThenStrip(text, length, out);
    caretBefore = carets >> 15;
    unsigned stay = ~(carets | (afterCaret & digits)) & 0xFFFFu;
    if (length - base < 16) stay &= (1u << (length - base)) - 1;
    const unsigned low = stay & 0xFFu;
    const unsigned high = stay >> 8;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(block, gather(low)));
    to += kGathers.count[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to),
                     _mm_shuffle_epi8(block, _mm_add_epi8(gather(high), upperHalf)));
    to += kGathers.count[high];
  }
  return static_cast<std::size_t>(to - out);
}
#endif

constexpr StrippedCopy kPortable =
#if defined(__SSE2__)
    copyByRuns;
#else
    copyThenStrip;
#endif

struct Copies {
  std::array<StrippedCopy, 2> all{};
  std::size_t count = 0;
};

Copies findCopies() {
  Copies copies;
#if defined(KORVEX_SHUFFLED_COPY)
  // This may run before the constructors that read the processor's features.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) copies.all[copies.count++] = copyByShuffles;
#endif
  copies.all[copies.count++] = kPortable;
  return copies;
}

const Copies kCopies = findCopies();

}  // namespace

std::size_t copyStripped(const char* text, std::size_t length, char* out) {
  return kCopies.all[0](text, length, out);
}

std::span<const StrippedCopy> strippedCopies() { return {kCopies.all.data(), kCopies.count}; }

}  // namespace korvex
