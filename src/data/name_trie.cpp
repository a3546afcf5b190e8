#include "data/name_trie.h"

#include <algorithm>

#include "io/parallel.h"

namespace korvex {
namespace {

constexpr std::size_t kMinimumNodesPerPiece = 16 * 1024;

}  // namespace

std::size_t NameTrie::nodesFor(const std::vector<std::string_view>& names) {
  std::size_t nodes = 1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    std::size_t shared = 0;
    if (i > 0) {
      const std::string_view before = names[i - 1];
      shared = static_cast<std::size_t>(
          std::mismatch(name.begin(), name.begin() + std::min(name.size(), before.size()), before.begin())
              .first -
          name.begin());
    }
    nodes += name.size() - shared;
  }
  return nodes;
}

NameTrie::NameTrie(const std::vector<std::string_view>& names) : nameNode_(names.size(), kNone) {
  root_.fill(kNone);
  // Level by level: a node stands for the run of sorted names that share its
  // prefix; its children split the run by the next byte.
  struct Run {
    std::uint32_t lo, hi;
  };
  std::vector<Run> level{{0, static_cast<std::uint32_t>(names.size())}}, nextLevel;
  std::vector<std::uint32_t> parentOf{kNone};
  byte_.push_back(0);
  std::uint32_t levelStart = 0;
  std::vector<std::uint32_t> levelStarts;
  // The nodes of a level find their children side by side in pieces (each
  // reads only its own runs of names), which are then numbered in order.
  struct Child {
    std::uint32_t parent;
    Run run;
    unsigned char byte;
  };
  std::vector<std::vector<Child>> found;
  std::vector<std::uint32_t> childCount;
  for (std::size_t depth = 0; !level.empty(); ++depth) {
    levelStarts.push_back(levelStart);
    const std::size_t pieces = pieceCount(level.size(), kMinimumNodesPerPiece);
    found.resize(pieces);
    childCount.assign(level.size(), 0);
    forEachPiece(pieces, [&](std::size_t piece) {
      std::vector<Child> children = std::move(found[piece]);  // apart from the others' (cache lines)
      children.clear();
      for (std::size_t k = level.size() * piece / pieces; k < level.size() * (piece + 1) / pieces; ++k) {
        const auto node = static_cast<std::uint32_t>(levelStart + k);
        std::uint32_t lo = level[k].lo;
        const std::uint32_t hi = level[k].hi;
        // A name as long as the prefix is the prefix itself, first in the run.
        if (lo < hi && names[lo].size() == depth) nameNode_[lo++] = node;
        const std::size_t before = children.size();
        while (lo < hi) {
          const char c = names[lo][depth];
          std::uint32_t end = lo + 1;
          while (end < hi && names[end][depth] == c) ++end;
          children.push_back({node, {lo, end}, static_cast<unsigned char>(c)});
          lo = end;
        }
        childCount[k] = static_cast<std::uint32_t>(children.size() - before);
      }
      found[piece] = std::move(children);
    });
    for (std::size_t k = 0, first = byte_.size(); k < level.size(); first += childCount[k++]) {
      firstChild_.push_back(static_cast<std::uint32_t>(first));
    }
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      for (const Child& child : found[piece]) {
        if (child.parent == 0) root_[child.byte] = static_cast<std::uint32_t>(byte_.size());
        byte_.push_back(child.byte);
        parentOf.push_back(child.parent);
        nextLevel.push_back(child.run);
      }
    }
    levelStart += static_cast<std::uint32_t>(level.size());
    level.swap(nextLevel);
    nextLevel.clear();
  }
  firstChild_.push_back(static_cast<std::uint32_t>(byte_.size()));
  levelStarts.push_back(levelStart);

  // Failure links in level order: a node's link is found from its parent's
  // and those of shallower nodes, so the nodes of one level may be linked in
  // pieces side by side.
  fail_.assign(byte_.size(), 0);
  fail_[0] = kNone;
  for (std::size_t depth = 1; depth + 1 < levelStarts.size(); ++depth) {
    const std::uint32_t first = levelStarts[depth];
    const std::uint32_t count = levelStarts[depth + 1] - first;
    const std::size_t pieces = pieceCount(count, kMinimumNodesPerPiece);
    forEachPiece(pieces, [&](std::size_t piece) {
      const auto begin = static_cast<std::uint32_t>(first + std::uint64_t{count} * piece / pieces);
      const auto end = static_cast<std::uint32_t>(first + std::uint64_t{count} * (piece + 1) / pieces);
      for (std::uint32_t v = begin; v < end; ++v) fail_[v] = failureLink(parentOf[v], byte_[v]);
    });
  }
}

std::uint32_t NameTrie::failureLink(std::uint32_t parent, unsigned char c) const {
  if (parent == 0) return 0;
  for (std::uint32_t f = fail_[parent];; f = fail_[f]) {
    const std::uint32_t next = child(f, c);
    if (next != kNone) return next;
    if (f == 0) return 0;
  }
}

}  // namespace korvex
