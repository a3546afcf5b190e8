#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvex {

// Walks an automaton over up to kSideBySide texts at once, a byte of each in
// turn: calls visit(k, state) for each byte of texts[k], in the order of its
// bytes, the visits of different texts interleaved. Each step of a walk
// waits for a load from memory the cache rarely holds (automata over
// millions of bytes); steps of different texts do not depend on each other,
// so their loads overlap. A text that ends leaves the round, so texts of very
// different lengths cost no more than their bytes.
// step(state, byte) is the automaton's transition, start its first state.
inline constexpr std::size_t kSideBySide = 16;

template <class Step, class Visit>
void walkSideBySide(std::span<const std::string_view> texts, std::uint32_t start, Step step,
                    Visit visit) {
  struct Walk {
    std::uint32_t text;
    std::uint32_t state;
  };
  std::array<Walk, kSideBySide> walks;
  std::size_t active = 0;
  for (std::size_t k = 0; k < texts.size() && k < kSideBySide; ++k) {
    if (!texts[k].empty()) walks[active++] = {static_cast<std::uint32_t>(k), start};
  }
  for (std::size_t at = 0; active > 0; ++at) {
    for (std::size_t w = 0; w < active;) {
      Walk& walk = walks[w];
      const std::string_view text = texts[walk.text];
      walk.state = step(walk.state, static_cast<unsigned char>(text[at]));
      visit(walk.text, walk.state);
      if (at + 1 == text.size()) {
        walk = walks[--active];  // the last walk takes this place; it is stepped next
      } else {
        ++w;
      }
    }
  }
}

}  // namespace korvex
