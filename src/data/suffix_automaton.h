#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "data/walk_side_by_side.h"

namespace korvex {

// The suffix automaton of a set of texts (a generalized suffix automaton):
// one state per class of substrings that end at the same places of the
// texts, with a transition per byte and a suffix link. A string occurs in a
// text exactly where the state of one of the text's prefixes lies in the
// subtree, under the suffix links, of the string's own state. At most 2n
// states and 3n transitions for texts of n bytes in all, each found in time
// linear in the texts whatever they hold.
// Built once; afterwards its const members may be used from several
// threads at once.
class SuffixAutomaton {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Adds one text; an empty one adds nothing.
  void add(std::string_view text);

  std::size_t nodeCount() const { return link_.size(); }
  // The suffix link; kNone for the root, node 0.
  std::uint32_t parent(std::uint32_t node) const { return link_[node]; }

  // The state of text, or kNone when it is a substring of no text. The
  // empty text's state is the root.
  std::uint32_t nodeOf(std::string_view text) const;

  // Calls visit(state) for each prefix of text, shortest first; text must
  // be one of the texts added.
  template <class Visit>
  void walk(std::string_view text, Visit visit) const {
    std::uint32_t state = 0;
    for (unsigned char c : text) {
      state = next(state, c);
      visit(state);
    }
  }
  // The same for several texts side by side (at most kSideBySide): calls
  // visit(k, state) for each prefix of texts[k] (data/walk_side_by_side.h).
  template <class Visit>
  void walkEach(std::span<const std::string_view> texts, Visit visit) const {
    walkSideBySide(texts, 0, [this](std::uint32_t state, unsigned char c) { return next(state, c); }, visit);
  }

 private:
  std::uint32_t next(std::uint32_t state, unsigned char c) const {
    if (state == 0) return root_[c];
    if (edgeCount_[state] == 0) return kNone;
    const unsigned char* bytes = bytes_.data() + edgeBegin_[state];
    const void* at = std::memchr(bytes, c, edgeCount_[state]);
    return at == nullptr ? kNone : targets_[edgeBegin_[state] + (static_cast<const unsigned char*>(at) - bytes)];
  }
  std::uint32_t* edge(std::uint32_t state, unsigned char c);
  void addEdge(std::uint32_t state, unsigned char c, std::uint32_t target);
  std::uint32_t newState(std::uint32_t length, std::uint32_t link);
  std::uint32_t cloneOf(std::uint32_t state, std::uint32_t length);
  std::uint32_t extend(std::uint32_t last, unsigned char c);
  std::uint32_t allocate(std::size_t capacity);
  void release(std::uint32_t begin, std::size_t capacity);

  std::vector<std::uint32_t> length_{0};  // of the state's longest string
  std::vector<std::uint32_t> link_{kNone};
  // A state's transitions: edgeCount_ bytes and targets from edgeBegin_, in
  // a block whose size is the power of two at or above the count.
  std::vector<std::uint32_t> edgeBegin_{0};
  std::vector<std::uint16_t> edgeCount_{0};
  std::vector<unsigned char> bytes_;
  std::vector<std::uint32_t> targets_;
  std::array<std::vector<std::uint32_t>, 9> freeBlocks_;  // by log2 of the size
  std::array<std::uint32_t, 256> root_ = [] {
    std::array<std::uint32_t, 256> table{};
    table.fill(kNone);
    return table;
  }();
};

}  // namespace korvex
