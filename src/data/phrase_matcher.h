#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvex {

// Finds, in one pass over a line, the first occurrence of each of a fixed set
// of phrases (an Aho-Corasick automaton laid out as a table over byte classes).
class PhraseMatcher {
 public:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

  explicit PhraseMatcher(const std::vector<std::string_view>& phrases);

  // Scans line; afterwards firstAt(i) is the 0-based start of the first
  // occurrence of phrase i, or kNotFound. Calls found(i) once per phrase
  // that occurs, in the order of their first ends.
  template <class OnFound>
  void scan(std::string_view line, OnFound found);

  std::size_t firstAt(std::size_t phrase) const {
    return stamp_[phrase] == generation_ ? first_[phrase] : kNotFound;
  }

 private:
  std::uint8_t classOf_[256] = {};
  std::size_t classCount_ = 1;
  std::vector<std::uint32_t> next_;       // next_[offset + class]: offset of the next state
  std::uint32_t firstOutput_ = 0;         // offsets from here on end a phrase
  std::vector<std::uint32_t> outBegin_;   // outputs of a state: outIds_[outBegin_[s] .. outBegin_[s+1])
  std::vector<std::uint32_t> outIds_;
  std::vector<std::size_t> lengths_;
  std::vector<std::size_t> first_;
  std::vector<std::uint64_t> stamp_;
  std::uint64_t generation_ = 0;
};

template <class OnFound>
void PhraseMatcher::scan(std::string_view line, OnFound found) {
  ++generation_;
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::uint32_t* next = next_.data();
  // States are stored as row offsets, and those that end a phrase come last,
  // so the common step is one load and one compare.
  const std::uint8_t* classOf = classOf_;
  const std::uint32_t firstOutput = firstOutput_;
  std::uint32_t state = 0;
  const unsigned char* const end = bytes + line.size();
  for (const unsigned char* p = bytes; p != end;) {
    state = next[state + classOf[*p++]];
    if (state < firstOutput) [[likely]] continue;
    const std::size_t endsAt = static_cast<std::size_t>(p - bytes);
    const std::uint32_t s = state / static_cast<std::uint32_t>(classCount_);
    for (std::uint32_t o = outBegin_[s]; o < outBegin_[s + 1]; ++o) {
      const std::uint32_t id = outIds_[o];
      if (stamp_[id] == generation_) continue;
      stamp_[id] = generation_;
      first_[id] = endsAt - lengths_[id];
      found(id);
    }
  }
}

}  // namespace korvex
