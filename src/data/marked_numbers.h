#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvex {

// Numbers for the few marked ones among many indexes (the names of a table,
// say): a bit per index, and for the marked indexes, in index order, their
// numbers. With millions of indexes and far fewer marked, that is a bit per
// index instead of four bytes, and the bits with their counts per word of 64
// stay in the cache.
//
// Threads: marked, settled and numbered by one thread; after that, any
// number of threads may read it at once.
class MarkedNumbers {
 public:
  // The set bits of a word. Where the build may not assume the POPCNT
  // instruction, std::popcount is a call into the compiler's runtime, which
  // costs more than these few operations on each of millions of look-ups.
  static unsigned countBits(std::uint64_t word) {
#if defined(__POPCNT__)
    return static_cast<unsigned>(std::popcount(word));
#else
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<unsigned>((word * 0x0101010101010101u) >> 56);
#endif
  }

  explicit MarkedNumbers(std::size_t indexes = 0) : bits_(indexes / 64 + 1, 0) {}

  void mark(std::uint32_t i) { bits_[i / 64] |= std::uint64_t{1} << (i % 64); }
  // After the last mark: every marked index gets room for a number, `unset`
  // until it is set.
  void settle(std::uint32_t unset) {
    before_.resize(bits_.size());
    std::uint32_t marked = 0;
    for (std::size_t w = 0; w < bits_.size(); ++w) {
      before_[w] = marked;
      marked += countBits(bits_[w]);
    }
    // One more: the place an index after the last marked one would take, so
    // that of(i, unmarked) reads it without a branch on the mark.
    numbers_.assign(std::size_t{marked} + 1, unset);
  }
  // The number of a marked index, to set (once settled).
  std::uint32_t& of(std::uint32_t i) { return numbers_[rank(i)]; }
  // The number of any index, or `unmarked` for one not marked. (Before
  // settle() only while nothing is marked.)
  // (The marks of millions of indexes are as good as random to the branch
  // predictor: a choice of values, not of loads.)
  std::uint32_t of(std::uint32_t i, std::uint32_t unmarked) const {
    if (numbers_.empty()) return unmarked;  // not settled: nothing is marked
    const std::uint32_t number = numbers_[rank(i)];
    return (bits_[i / 64] >> (i % 64) & 1) != 0 ? number : unmarked;
  }

  // of(i, unmarked) through plain pointers, for walks of millions of
  // look-ups that write bytes between them: a byte written may alias
  // anything, and the vectors' starts would be read again after each.
  // Of settled numbers only, and valid while they are neither marked nor
  // settled again. Unlike of(), it skips the number's load for an index not
  // marked: its walks are over names of which few are marked (two million
  // names and 210,000 team players: 27 instead of 30 ms on one core).
  class Reader {
   public:
    explicit Reader(const MarkedNumbers& numbers)
        : bits_(numbers.bits_.data()), before_(numbers.before_.data()), numbers_(numbers.numbers_.data()) {}
    std::uint32_t of(std::uint32_t i, std::uint32_t unmarked) const {
      const std::uint64_t word = bits_[i / 64];
      if ((word >> (i % 64) & 1) == 0) return unmarked;
      return numbers_[before_[i / 64] + countBits(word & ((std::uint64_t{1} << (i % 64)) - 1))];
    }

   private:
    const std::uint64_t* bits_;
    const std::uint32_t* before_;
    const std::uint32_t* numbers_;
  };

 private:
  std::size_t rank(std::uint32_t i) const {
    const std::uint64_t below = (std::uint64_t{1} << (i % 64)) - 1;
    return before_[i / 64] + countBits(bits_[i / 64] & below);
  }

  std::vector<std::uint64_t> bits_;     // by index: whether it is marked
  std::vector<std::uint32_t> before_;   // by word of bits_: the marks before it
  std::vector<std::uint32_t> numbers_;  // by marked index, in order
};

}  // namespace korvex
