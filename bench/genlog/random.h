#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace genlog {

// A small, fast generator whose sequence depends on the seed alone, so the
// same seed gives the same log with every compiler and standard library
// (the standard distributions do not promise that).
class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (auto& word : state_) word = splitMix(seed);
  }

  std::uint64_t next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
  }

  // Uniform in [0, n), n > 0 and below 2^32.
  std::size_t below(std::size_t n) {
    return static_cast<std::size_t>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }

  // True with the given chance in percent.
  bool percent(unsigned chance) { return below(100) < chance; }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  std::uint64_t state_[4];
};

// Picks an index with a chance proportional to its weight.
class WeightedChoice {
 public:
  explicit WeightedChoice(const std::vector<unsigned>& weights) {
    unsigned total = 0;
    for (unsigned w : weights) cumulative_.push_back(total += w);
  }

  std::size_t pick(Random& random) const {
    const auto roll = static_cast<unsigned>(random.below(cumulative_.back()));
    std::size_t i = 0;
    while (cumulative_[i] <= roll) ++i;
    return i;
  }

 private:
  std::vector<unsigned> cumulative_;
};

}  // namespace genlog
