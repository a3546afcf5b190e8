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

// An Aho-Corasick automaton over a set of names: the trie of the names, laid
// out level by level with the children of a node side by side in byte order,
// and the failure links. Scanning a text visits, at each place, the node of
// the longest suffix there that is a prefix of some name; the names that end
// at that place are the nodes on its failure links. Built in time linear in
// the names, whatever they hold (apart from sorting them first).
// Built once; afterwards its const members may be used from several
// threads at once.
class NameTrie {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // names: distinct and sorted. The empty name is the root, node 0.
  explicit NameTrie(const std::vector<std::string_view>& names);

  // The number of nodes the trie of these sorted, distinct names has.
  static std::size_t nodesFor(const std::vector<std::string_view>& names);

  std::size_t nodeCount() const { return fail_.size(); }
  // The failure link; kNone for the root.
  std::uint32_t parent(std::uint32_t node) const { return fail_[node]; }
  // The node of names[i].
  std::uint32_t nodeOfName(std::size_t i) const { return nameNode_[i]; }

  // Calls visit(node) at each place of text, first to last.
  template <class Visit>
  void walk(std::string_view text, Visit visit) const {
    std::uint32_t node = 0;
    for (unsigned char c : text) {
      node = step(node, c);
      visit(node);
    }
  }
  // The same for several texts side by side (at most kSideBySide): calls
  // visit(k, node) at each place of texts[k] (data/walk_side_by_side.h).
  template <class Visit>
  void walkEach(std::span<const std::string_view> texts, Visit visit) const {
    walkSideBySide(texts, 0, [this](std::uint32_t node, unsigned char c) { return step(node, c); }, visit);
  }

 private:
  // The node after node at byte c: the longest suffix there that is a
  // prefix of some name.
  std::uint32_t step(std::uint32_t node, unsigned char c) const {
    for (;;) {
      const std::uint32_t next = child(node, c);
      if (next != kNone) return next;
      if (node == 0) return 0;
      node = fail_[node];
    }
  }
  // The link of the node below parent at byte c, from the links of the
  // shallower nodes.
  std::uint32_t failureLink(std::uint32_t parent, unsigned char c) const;
  std::uint32_t child(std::uint32_t node, unsigned char c) const {
    if (node == 0) return root_[c];
    const std::uint32_t first = firstChild_[node];
    const void* at = std::memchr(byte_.data() + first, c, firstChild_[node + 1] - first);
    return at == nullptr ? kNone
                         : first + static_cast<std::uint32_t>(static_cast<const unsigned char*>(at) -
                                                              (byte_.data() + first));
  }

  std::vector<unsigned char> byte_;        // the byte on the edge into each node
  std::vector<std::uint32_t> firstChild_;  // children of v: [firstChild_[v], firstChild_[v + 1])
  std::vector<std::uint32_t> fail_;
  std::vector<std::uint32_t> nameNode_;
  std::array<std::uint32_t, 256> root_{};
};

}  // namespace korvex
