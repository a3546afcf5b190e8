#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/page_allocator.h"

namespace korvex {

// The team slot of each player, "Red", "Blue" or "", in one byte a slot:
// team placement gives every roster player a slot, and with millions of
// players a view each would take tens of megabytes. Reads give views of the
// program's own texts.
//
// Threads: as std::vector; distinct slots may be set from several threads
// at once.
class TeamColumn {
 public:
  TeamColumn() = default;
  TeamColumn(std::initializer_list<std::string_view> teams) {
    for (const std::string_view team : teams) codes_.push_back(codeOf(team));
  }

  std::string_view operator[](std::size_t slot) const { return kTexts[codes_[slot]]; }
  // Throws std::invalid_argument for a text that names no team.
  void set(std::size_t slot, std::string_view team) { codes_[slot] = codeOf(team); }

  // A team as the slots keep it: for walks over millions of slots that work
  // out the team of each of a few groups once (codeOf throws as set does).
  using Code = std::uint8_t;
  static Code codeOf(std::string_view team) {
    if (team.empty()) return 0;
    if (team == kTexts[1]) return 1;
    if (team == kTexts[2]) return 2;
    throw std::invalid_argument("not a team: " + std::string(team));
  }
  // Slots from `first` on take these codes.
  void setCodes(std::size_t first, std::span<const Code> codes) {
    std::copy(codes.begin(), codes.end(), codes_.begin() + static_cast<std::ptrdiff_t>(first));
  }

  std::size_t size() const { return codes_.size(); }
  // New slots are "".
  void resize(std::size_t slots) {
    if (slots > codes_.capacity()) {
      // Grown by hand: GCC 12 takes the vector's own growth, inlined here,
      // for a write past its block (-Wstringop-overflow).
      PageBackedVector<std::uint8_t> grown;
      grown.reserve(std::max(slots, 2 * codes_.size()));
      grown.assign(codes_.begin(), codes_.end());
      codes_.swap(grown);
    }
    codes_.resize(slots, 0);
  }
  // Slots from `first` on become "".
  void clearFrom(std::size_t first) {
    for (std::size_t s = first; s < codes_.size(); ++s) codes_[s] = 0;
  }

  bool operator==(const TeamColumn&) const = default;

 private:
  static constexpr std::string_view kTexts[] = {"", "Red", "Blue"};

  PageBackedVector<std::uint8_t> codes_;
};

}  // namespace korvex
