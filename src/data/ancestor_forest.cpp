/*
 * Lays a forest out in preorder and answers common-ancestor queries as a search for the shallowest
 * place in a range. The constructor first fills the place, parent and depth arrays, then builds
 * the table of minima, which compares depths and so needs them complete. A query scans the partly
 * covered blocks at its ends and reads the table for the whole blocks between.
 */
#include "data/ancestor_forest.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace korvex {

AncestorForest::AncestorForest(const std::vector<std::uint32_t>& parent) {
  const std::size_t n = parent.size();
  // Children lists by counting, then an explicit-stack preorder walk.
  std::vector<std::uint32_t> childBegin(n + 2, 0), children(n);
  // Roots are counted under index n. For parents {kNone, 0, 0} the running sums give {0, 2, 2, 2,
  // 3}: node 0's children fill slots 0 and 1, and the root slot 2.
  for (std::uint32_t v = 0; v < n; ++v) ++childBegin[(parent[v] == kNone ? n : parent[v]) + 1];
  for (std::size_t i = 1; i < childBegin.size(); ++i) childBegin[i] += childBegin[i - 1];
  {
    std::vector<std::uint32_t> fill(childBegin.begin(), childBegin.end() - 1);
    for (std::uint32_t v = 0; v < n; ++v) children[fill[parent[v] == kNone ? n : parent[v]]++] = v;
  }
  place_.assign(n, kNone);
  node_.reserve(n);
  parentPlace_.reserve(n);
  depth_.reserve(n);
  std::vector<std::uint32_t> stack;
  // The roots are the children of an imagined node n.
  for (std::uint32_t i = childBegin[n]; i < childBegin[n + 1]; ++i) stack.push_back(children[i]);
  std::vector<std::uint32_t> reversed;
  while (!stack.empty()) {
    const std::uint32_t v = stack.back();
    stack.pop_back();
    const auto at = static_cast<std::uint32_t>(node_.size());
    // A parent is popped before its children are pushed, so its place and depth are already known
    // here.
    place_[v] = at;
    node_.push_back(v);
    const bool root = parent[v] == kNone;
    parentPlace_.push_back(root ? kNone : place_[parent[v]]);
    depth_.push_back(root ? 0 : depth_[place_[parent[v]]] + 1);
    // Pushed in reverse so that children come out in order.
    for (std::uint32_t i = childBegin[v + 1]; i-- > childBegin[v];) stack.push_back(children[i]);
  }

  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  std::vector<std::uint32_t> level(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    const auto first = static_cast<std::uint32_t>(b * kBlock);
    level[b] = scan(first, static_cast<std::uint32_t>(std::min(n, (b + 1) * kBlock) - 1));
  }
  minima_.push_back(std::move(level));
  // Each entry joins two halves from the level below: 5 blocks give 4 entries of width 2, then 2
  // of width 4.
  for (std::size_t width = 2; width <= blocks; width *= 2) {
    const std::vector<std::uint32_t>& below = minima_.back();
    std::vector<std::uint32_t> next(blocks - width + 1);
    for (std::size_t b = 0; b < next.size(); ++b) next[b] = shallower(below[b], below[b + width / 2]);
    minima_.push_back(std::move(next));
  }
}

std::uint32_t AncestorForest::scan(std::uint32_t first, std::uint32_t last) const {
  std::uint32_t best = first;
  for (std::uint32_t i = first + 1; i <= last; ++i) best = shallower(best, i);
  return best;
}

std::uint32_t AncestorForest::commonAncestorPlace(std::uint32_t a, std::uint32_t b) const {
  if (a == b) return a;
  if (a > b) std::swap(a, b);
  // The shallowest node of (a, b] is a child of the common ancestor.
  const std::uint32_t first = a + 1;
  const std::size_t firstBlock = first / kBlock, lastBlock = b / kBlock;
  std::uint32_t best;
  if (lastBlock - firstBlock <= 1) {
    best = scan(first, b);
  } else {
    best = shallower(scan(first, static_cast<std::uint32_t>((firstBlock + 1) * kBlock - 1)),
                     scan(static_cast<std::uint32_t>(lastBlock * kBlock), b));
    const std::size_t from = firstBlock + 1, count = lastBlock - from;
    // Two runs of 2^k blocks, overlapping if need be, cover the range: for whole blocks 1 to 5, k
    // is 2 and the runs are 1 to 4 and 2 to 5.
    const auto k = static_cast<std::size_t>(std::bit_width(count) - 1);
    best = shallower(best, shallower(minima_[k][from], minima_[k][lastBlock - (std::size_t{1} << k)]));
  }
  // For places in different trees the range holds a root, whose parent is kNone.
  return parentPlace_[best];
}

}  // namespace korvex
