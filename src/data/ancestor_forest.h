#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvex {

// A forest given by each node's parent, with the nodes in preorder and the
// lowest common ancestor of any two nodes: the parent of the shallowest node
// between them in preorder, found with a table of minima over blocks of the
// preorder (linear space, a short scan per query).
// Built once; afterwards its const members may be used from several
// threads at once.
class AncestorForest {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // parent[v]: v's parent, or kNone for a root. Must describe a forest.
  explicit AncestorForest(const std::vector<std::uint32_t>& parent);

  std::size_t size() const { return node_.size(); }
  // The place of a node in preorder, and the node at a place.
  std::uint32_t place(std::uint32_t node) const { return place_[node]; }
  std::uint32_t nodeAt(std::uint32_t place) const { return node_[place]; }
  // The parent of the node at a place, as a place; kNone for a root.
  std::uint32_t parentPlace(std::uint32_t place) const { return parentPlace_[place]; }

  // The deepest common ancestor of the nodes at places a and b, as a
  // place; kNone when they lie in different trees.
  std::uint32_t commonAncestorPlace(std::uint32_t a, std::uint32_t b) const;

 private:
  static constexpr std::size_t kBlock = 32;

  std::uint32_t shallower(std::uint32_t a, std::uint32_t b) const {
    return depth_[b] < depth_[a] ? b : a;
  }
  std::uint32_t scan(std::uint32_t first, std::uint32_t last) const;  // shallowest in [first, last]

  std::vector<std::uint32_t> place_, node_, parentPlace_, depth_;  // depth_ by place
  // minima_[k][b]: the shallowest place in blocks b to b + 2^k - 1.
  std::vector<std::vector<std::uint32_t>> minima_;
};

}  // namespace korvex
