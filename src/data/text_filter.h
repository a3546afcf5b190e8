#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace korvex {

// What the player texts hold, in brief: a name longer than all of them, or
// with a pair of adjacent bytes none of them has, is contained in none; nor,
// when there are many names to sort out, is one with a run of four bytes
// whose mark (a hash) no run of the texts left. Lets most names that are in
// no text skip the automaton.
//
// Threads: a filter is built by one thread; once built, any number may ask it.
class TextFilter {
 public:
  // textBytes: about how many bytes of text it will see; withQuads: keep the
  // marks of four-byte runs (worth it only among many names).
  TextFilter(std::size_t textBytes, bool withQuads);

  // The memory a filter made with these arguments takes.
  static std::size_t bytesFor(std::size_t textBytes, bool withQuads);

  void add(std::string_view text);
  // Takes in what another filter of the same size has seen.
  void join(const TextFilter& other);
  bool mayOccur(std::string_view name) const;

 private:
  static std::size_t byteKey(char c) { return 65536 + static_cast<unsigned char>(c); }
  static std::size_t pairKey(char a, char b) {
    return static_cast<std::size_t>(static_cast<unsigned char>(a)) << 8 | static_cast<unsigned char>(b);
  }
  std::size_t quadKey(const char* p) const {
    std::uint32_t quad;
    std::memcpy(&quad, p, 4);
    return static_cast<std::size_t>((quad * 0x9E3779B97F4A7C15ULL) >> quadShift_);
  }
  static void set(std::vector<std::uint64_t>& bits, std::size_t key) { bits[key / 64] |= std::uint64_t{1} << (key % 64); }
  static bool has(const std::vector<std::uint64_t>& bits, std::size_t key) { return (bits[key / 64] >> (key % 64)) & 1; }

  std::size_t longest_ = 0;
  std::vector<std::uint64_t> pairs_ = std::vector<std::uint64_t>((65536 + 256) / 64, 0);
  std::vector<std::uint64_t> quads_;  // about 8 bits per byte of text
  int quadShift_;
};

}  // namespace korvex
