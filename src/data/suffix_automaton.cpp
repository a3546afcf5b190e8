/*
 * Grows the automaton a byte at a time: add() carries the current state through extend(), which
 * makes states with newState() or cloneOf() and wires them with addEdge(). The root looks its
 * transitions up directly in root_; other states keep theirs in a block at one offset of both
 * bytes_ and targets_. A block that fills up is swapped for a larger one, and the old one waits in
 * freeBlocks_ until allocate() needs that size again.
 */
#include "data/suffix_automaton.h"

#include <bit>

namespace korvex {
namespace {

// 5 transitions take a block of 8. Sizes run from 1 to 256, which sizeClass() maps to 0 to 8.
std::size_t blockSize(std::size_t count) { return count == 0 ? 0 : std::bit_ceil(count); }
std::size_t sizeClass(std::size_t size) { return static_cast<std::size_t>(std::countr_zero(size)); }

}  // namespace

void SuffixAutomaton::add(std::string_view text) {
  std::uint32_t last = 0;
  for (unsigned char c : text) last = extend(last, c);
}

std::uint32_t SuffixAutomaton::nodeOf(std::string_view text) const {
  std::uint32_t state = 0;
  for (unsigned char c : text) {
    state = next(state, c);
    if (state == kNone) return kNone;
  }
  return state;
}

std::uint32_t* SuffixAutomaton::edge(std::uint32_t state, unsigned char c) {
  if (state == 0) return root_[c] == kNone ? nullptr : &root_[c];
  if (edgeCount_[state] == 0) return nullptr;
  unsigned char* bytes = bytes_.data() + edgeBegin_[state];
  void* at = std::memchr(bytes, c, edgeCount_[state]);
  return at == nullptr ? nullptr : &targets_[edgeBegin_[state] + (static_cast<unsigned char*>(at) - bytes)];
}

std::uint32_t SuffixAutomaton::allocate(std::size_t size) {
  std::vector<std::uint32_t>& free = freeBlocks_[sizeClass(size)];
  if (!free.empty()) {
    const std::uint32_t begin = free.back();
    free.pop_back();
    return begin;
  }
  const auto begin = static_cast<std::uint32_t>(bytes_.size());
  // This may move both arrays, so blocks are known by offset and pointers into them must be taken
  // after allocate().
  bytes_.resize(bytes_.size() + size);
  targets_.resize(targets_.size() + size);
  return begin;
}

void SuffixAutomaton::release(std::uint32_t begin, std::size_t size) {
  if (size > 0) freeBlocks_[sizeClass(size)].push_back(begin);
}

void SuffixAutomaton::addEdge(std::uint32_t state, unsigned char c, std::uint32_t target) {
  if (state == 0) {
    root_[c] = target;
    return;
  }
  const std::size_t count = edgeCount_[state];
  // True at 0, 1, 2, 4 and so on. No capacity is stored, so a block must stay the smallest power
  // of two that holds its count.
  if (count == blockSize(count)) {
    // The block is full: move to one twice the size.
    const std::size_t size = count == 0 ? 1 : count * 2;
    const std::uint32_t begin = allocate(size);
    const std::uint32_t old = edgeBegin_[state];
    if (count > 0) {
      std::memcpy(bytes_.data() + begin, bytes_.data() + old, count);
      std::memcpy(targets_.data() + begin, targets_.data() + old, count * sizeof(std::uint32_t));
      release(old, count);
    }
    edgeBegin_[state] = begin;
  }
  bytes_[edgeBegin_[state] + count] = c;
  targets_[edgeBegin_[state] + count] = target;
  edgeCount_[state] = static_cast<std::uint16_t>(count + 1);
}

std::uint32_t SuffixAutomaton::newState(std::uint32_t length, std::uint32_t link) {
  const auto id = static_cast<std::uint32_t>(link_.size());
  length_.push_back(length);
  link_.push_back(link);
  edgeBegin_.push_back(0);
  edgeCount_.push_back(0);
  return id;
}

std::uint32_t SuffixAutomaton::cloneOf(std::uint32_t state, std::uint32_t length) {
  const std::uint32_t id = newState(length, link_[state]);
  const std::size_t count = edgeCount_[state];
  if (count > 0) {
    const std::uint32_t begin = allocate(blockSize(count));
    std::memcpy(bytes_.data() + begin, bytes_.data() + edgeBegin_[state], count);
    std::memcpy(targets_.data() + begin, targets_.data() + edgeBegin_[state],
                count * sizeof(std::uint32_t));
    edgeBegin_[id] = begin;
    edgeCount_[id] = static_cast<std::uint16_t>(count);
  }
  return id;
}

// One step of the construction: the state of (the string of last) + c.
// Texts after the first start again at the root, so the transition may
// already be there.
std::uint32_t SuffixAutomaton::extend(std::uint32_t last, unsigned char c) {
  // Repoints the transitions on c from p and its suffix links that lead to
  // `from` to `to`.
  auto redirect = [&](std::uint32_t p, std::uint32_t from, std::uint32_t to) {
    // The transitions into `from` form an unbroken run up the links, so the first other target
    // ends the walk.
    for (; p != kNone; p = link_[p]) {
      std::uint32_t* e = edge(p, c);
      if (e == nullptr || *e != from) break;
      *e = to;
    }
  };
  if (const std::uint32_t* e = edge(last, c)) {
    // Copied out first, because cloneOf() may resize targets_ and leave e dangling.
    const std::uint32_t q = *e;
    // Otherwise q's longest string is longer than last's plus c, and a clone must take over the
    // shorter ones.
    if (length_[q] == length_[last] + 1) return q;
    const std::uint32_t clone = cloneOf(q, length_[last] + 1);
    redirect(last, q, clone);
    link_[q] = clone;
    return clone;
  }
  const std::uint32_t cur = newState(length_[last] + 1, 0);
  std::uint32_t p = last;
  for (; p != kNone && edge(p, c) == nullptr; p = link_[p]) addEdge(p, c, cur);
  if (p == kNone) return cur;
  const std::uint32_t q = *edge(p, c);
  if (length_[p] + 1 == length_[q]) {
    link_[cur] = q;
    return cur;
  }
  // In "abb", the second b makes state 3 and stops at the root, whose b leads to state 2 of length
  // 2, not 1. Clone 4 gets length 1 and the root's b; states 2 and 3 then both link to it.
  const std::uint32_t clone = cloneOf(q, length_[p] + 1);
  redirect(p, q, clone);
  link_[q] = clone;
  link_[cur] = clone;
  return cur;
}

}  // namespace korvex
