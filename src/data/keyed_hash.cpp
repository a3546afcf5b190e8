/*
 * Turns a text and a two-word key into a 64-bit hash in two ways, and draws one such key per
 * process. quickHash folds blocks into a running seed, then mixes the ending and the length
 * through wide multiplications. sipHash13 absorbs eight-byte words into four state words and
 * finishes with extra rounds. Both read words through memcpy, so the text may start at any
 * address.
 */
#include "data/keyed_hash.h"

#include <bit>
#include <cstring>
#include <random>

namespace korvex {
namespace {

std::uint64_t read8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

std::uint64_t read4(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

__extension__ typedef unsigned __int128 Wide;  // GCC and clang on 64-bit targets

// The full 128-bit product of a and b, as its low and high halves.
void multiply(std::uint64_t& a, std::uint64_t& b) {
  const Wide product = static_cast<Wide>(a) * b;
  a = static_cast<std::uint64_t>(product);
  b = static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  multiply(a, b);
  return a ^ b;
}

constexpr std::uint64_t kLengthMix = 0xa0761d6478bd642fULL;

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

HashKey drawKey() {
  std::random_device source;
  // The source yields 32 bits a call; widening before the shift keeps the first half.
  auto word = [&] { return std::uint64_t{source()} << 32 | source(); };
  const std::uint64_t k0 = word();
  return {k0, word()};
}

}  // namespace

const HashKey& runHashKey() {
  static const HashKey key = drawKey();
  return key;
}

std::uint64_t quickHash(std::string_view text, const HashKey& key) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::uint64_t seed = key.k0;
  std::uint64_t a = 0, b = 0;
  if (n <= 16) {
    if (n >= 4) {
      // Two overlapping reads from each end cover every byte.
      const std::size_t step = (n >> 3) << 2;
      // The step is 0 for 4 to 7 bytes, 4 for 8 to 15, and 8 for 16. With n = 10 the reads start
      // at 0, 4, 6 and 2.
      a = read4(p) << 32 | read4(p + step);
      b = read4(p + n - 4) << 32 | read4(p + n - 4 - step);
    } else if (n > 0) {
      const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
      // One byte fills all three places and two give bytes 0, 1, 1; the length mixed in at the end
      // tells "a" from "aa".
      a = byte(0) << 16 | byte(n >> 1) << 8 | byte(n - 1);
    }
  } else {
    std::size_t left = n;
    // Stops with 1 to 16 bytes left: n = 40 folds two blocks, and the ending reads bytes 24 to 39.
    while (left > 16) {
      seed = fold(read8(p) ^ key.k1, read8(p + 8) ^ seed);
      p += 16;
      left -= 16;
    }
    // The last 16 bytes, overlapping the last block when n is not a multiple of 16.
    a = read8(p + left - 16);
    b = read8(p + left - 8);
  }
  a ^= key.k1;
  b ^= seed;
  multiply(a, b);
  return fold(a ^ kLengthMix ^ n, b ^ key.k1);
}

std::uint64_t sipHash13(std::string_view text, const HashKey& key) {
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
             key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const char* p = text.data();
  const std::size_t n = text.size();
  const std::size_t whole = n & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(read8(p + i));
  // The top byte holds the length modulo 256, above at most seven tail bytes. For n = 13, bytes 8
  // to 12 take the low 40 bits.
  std::uint64_t last = static_cast<std::uint64_t>(n) << 56;
  for (std::size_t i = whole; i < n; ++i) {
    last |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * (i - whole));
  }
  s.absorb(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace korvex
