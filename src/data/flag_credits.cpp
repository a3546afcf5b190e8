#include "data/flag_credits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "data/ancestor_forest.h"
#include "data/name_trie.h"
#include "data/suffix_automaton.h"

namespace korvex {
namespace {

using Team = FlagCredits::Team;
constexpr std::uint32_t kNone = UINT32_MAX;

bool containsText(std::string_view text, std::string_view part) {
  if (part.empty()) return !text.empty();
  return text.find(part) != std::string_view::npos;
}

struct LabelInfo {
  std::array<bool, kFlagKindCount> isKind{};
  Team team = Team::None;  // "Blue" wins over "Red": GetFlagInfo sets it second
};

LabelInfo describeLabel(std::string_view label) {
  LabelInfo info;
  for (std::size_t k = 0; k < kFlagKindCount; ++k) info.isKind[k] = containsText(label, kFlagKinds[k]);
  if (containsText(label, "Red")) info.team = Team::Red;
  if (containsText(label, "Blue")) info.team = Team::Blue;
  return info;
}

// The last team-naming event as one number: its row, then its team in the
// two low bits, so that the larger of two is the later event; -1 for none.
using LastEvent = std::int64_t;
constexpr LastEvent kNoEvent = -1;

LastEvent lastEvent(std::uint64_t row, Team team) {
  return static_cast<LastEvent>(row << 2 | static_cast<std::uint64_t>(team));
}

// Per kind: how many events, and the last one that names a team.
struct Sum {
  std::array<Count, kFlagKindCount> count{};
  std::array<LastEvent, kFlagKindCount> last{kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent};

  void add(const Sum& other) {
    for (std::size_t k = 0; k < kFlagKindCount; ++k) {
      count[k] += other.count[k];
      last[k] = std::max(last[k], other.last[k]);
    }
  }
  // Takes back the counts of a text counted twice; its last event stays.
  void subtractCounts(const Sum& other) {
    for (std::size_t k = 0; k < kFlagKindCount; ++k) count[k] -= other.count[k];
  }
};

// The events of each distinct player text, summed per kind.
class TextWeights {
 public:
  explicit TextWeights(const FlagEventIndex& events) : events_(events) {
    for (std::uint32_t l = 0; l < events.labels.size(); ++l) labels_.push_back(describeLabel(events.labels.name(l)));
  }
  Sum of(std::uint32_t group) const {
    Sum sum;
    for (const FlagEventIndex::Tally& tally : events_.tallies[group]) {
      const LabelInfo& info = labels_[tally.label];
      for (std::size_t k = 0; k < kFlagKindCount; ++k) {
        if (!info.isKind[k]) continue;
        sum.count[k] += tally.count;
        if (info.team != Team::None) sum.last[k] = std::max(sum.last[k], lastEvent(tally.last, info.team));
      }
    }
    return sum;
  }

 private:
  const FlagEventIndex& events_;
  std::vector<LabelInfo> labels_;
};

// What the player texts hold, in brief: a name longer than all of them, or
// with a pair of adjacent bytes none of them has, is contained in none; nor,
// when there are many names to sort out, is one with a run of four bytes
// whose mark (a hash) no run of the texts left. Lets most names that are in
// no text skip the automaton.
class TextFilter {
 public:
  TextFilter(std::size_t textBytes, bool withQuads)
      : quads_(withQuads ? std::max<std::size_t>(1024, std::bit_ceil(textBytes)) / 8 : 0, 0),
        quadShift_(withQuads ? 64 - static_cast<int>(std::countr_zero(quads_.size() * 64)) : 0) {}

  void add(std::string_view text) {
    longest_ = std::max(longest_, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      set(pairs_, byteKey(text[i]));
      if (i + 1 < text.size()) set(pairs_, pairKey(text[i], text[i + 1]));
      if (i + 4 <= text.size() && !quads_.empty()) set(quads_, quadKey(text.data() + i));
    }
  }
  bool mayOccur(std::string_view name) const {
    if (name.size() > longest_) return false;
    if (name.size() == 1) return has(pairs_, byteKey(name[0]));
    // The marks of runs first: among many names, most that are in no text
    // fail there at once, while their pairs of bytes are common ones.
    for (std::size_t i = 0; i + 4 <= name.size() && !quads_.empty(); ++i) {
      if (!has(quads_, quadKey(name.data() + i))) return false;
    }
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
      if (!has(pairs_, pairKey(name[i], name[i + 1]))) return false;
    }
    return true;
  }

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

// For each node of the automaton, the nearest node at or above it (along
// the links) that is some name's: the name nodes, numbered in order of
// `names`, form a forest of their own under the links.
template <class Automaton>
std::vector<std::uint32_t> nearestNameNodes(const Automaton& automaton,
                                            const std::vector<std::uint32_t>& nameNumberOfNode) {
  constexpr std::uint32_t kUnknown = kNone - 1;
  std::vector<std::uint32_t> nearest(automaton.nodeCount(), kUnknown);
  auto open = [&](std::uint32_t u) { return u != kNone && nearest[u] == kUnknown && nameNumberOfNode[u] == kNone; };
  for (std::uint32_t v = 0; v < nearest.size(); ++v) {
    if (nearest[v] != kUnknown) continue;
    std::uint32_t u = v;
    while (open(u)) u = automaton.parent(u);
    const std::uint32_t found = u == kNone ? kNone : nearest[u] != kUnknown ? nearest[u] : nameNumberOfNode[u];
    for (u = v; open(u); u = automaton.parent(u)) nearest[u] = found;
    if (u != kNone && nearest[u] == kUnknown) nearest[u] = found;
  }
  return nearest;
}

// The sums over the distinct texts that contain each name, given the node
// of each name (names of one node occur in the same texts). The classic
// distinct-occurrence count: each text adds its weight at the name nodes
// where it ends a name, in preorder, and takes it back at the common
// ancestor of each two neighbours; a subtree then holds each text once.
struct NameSums {
  std::vector<Sum> sums;
  std::vector<std::uint32_t> sumOfName;  // index into sums
};

template <class Automaton>
NameSums sumsByName(const Automaton& automaton, const std::vector<std::uint32_t>& nodeOfName,
                    const FlagEventIndex& events) {
  std::vector<std::uint32_t> numberOfNode(automaton.nodeCount(), kNone);
  std::vector<std::uint32_t> nodes, numberOfName;  // the distinct name nodes
  for (const std::uint32_t node : nodeOfName) {
    if (numberOfNode[node] == kNone) {
      numberOfNode[node] = static_cast<std::uint32_t>(nodes.size());
      nodes.push_back(node);
    }
    numberOfName.push_back(numberOfNode[node]);
  }
  const std::vector<std::uint32_t> nearest = nearestNameNodes(automaton, numberOfNode);
  numberOfNode = {};
  std::vector<std::uint32_t> parent(nodes.size());
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const std::uint32_t link = automaton.parent(nodes[i]);
    parent[i] = link == kNone ? kNone : nearest[link];
  }
  const AncestorForest forest(parent);

  const TextWeights weights(events);
  std::vector<Sum> byPlace(nodes.size());
  std::vector<std::uint32_t> stamp(nodes.size(), kNone);
  // Text g adds its weight at the places of the names it holds and takes it
  // back at the common ancestor of each two neighbours.
  const auto addText = [&](std::uint32_t g, std::vector<std::uint32_t>& places) {
    if (places.empty()) return;
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    const Sum weight = weights.of(g);
    for (std::size_t i = 0; i < places.size(); ++i) {
      byPlace[places[i]].add(weight);
      if (i == 0) continue;
      const std::uint32_t common = forest.commonAncestorPlace(places[i - 1], places[i]);
      if (common != kNone) byPlace[common].subtractCounts(weight);
    }
  };
  // The texts are walked a few side by side (their steps wait on memory).
  // A name is noted once per text, but for the rare name that two texts of
  // the same batch hold in turn; addText drops the repeats (which would
  // change nothing, a place being its own common ancestor).
  std::array<std::string_view, kSideBySide> texts;
  std::array<std::vector<std::uint32_t>, kSideBySide> places;
  for (std::uint32_t first = 0; first < events.players.size(); first += kSideBySide) {
    const std::size_t count = std::min<std::size_t>(kSideBySide, events.players.size() - first);
    for (std::size_t k = 0; k < count; ++k) {
      texts[k] = events.players.name(first + static_cast<std::uint32_t>(k));
      places[k].clear();
    }
    automaton.walkEach(std::span(texts.data(), count), [&](std::size_t k, std::uint32_t node) {
      const std::uint32_t name = nearest[node];
      const auto g = static_cast<std::uint32_t>(first + k);
      if (name != kNone && stamp[name] != g) {
        stamp[name] = g;
        places[k].push_back(forest.place(name));
      }
    });
    for (std::size_t k = 0; k < count; ++k) addText(static_cast<std::uint32_t>(first + k), places[k]);
  }
  for (std::uint32_t p = static_cast<std::uint32_t>(byPlace.size()); p-- > 0;) {
    if (forest.parentPlace(p) != kNone) byPlace[forest.parentPlace(p)].add(byPlace[p]);
  }
  for (std::uint32_t& number : numberOfName) number = forest.place(number);
  return {std::move(byPlace), std::move(numberOfName)};
}

FlagCredits::Credit creditOf(const Sum& sum) {
  FlagCredits::Credit credit;
  credit.count = sum.count;
  for (std::size_t k = 0; k < kFlagKindCount; ++k) {
    credit.lastTeam[k] = sum.last[k] == kNoEvent ? Team::None : static_cast<Team>(sum.last[k] & 3);
  }
  return credit;
}

// The names that may occur in some text, distinct and sorted, and for each
// name given the number of its distinct name (kNone when it occurs in none).
// The sorted names are copies side by side in one text: the trie reads them
// level by level, which over the names where they stand (all over the log)
// would miss the cache at nearly every byte.
struct DistinctNames {
  std::string text;
  std::vector<std::string_view> sorted;
  std::vector<std::uint32_t> numberOf;
};

std::uint64_t sortKey(std::string_view name) {
  // The first eight bytes, big-endian: most comparisons end here.
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  }
  return key;
}

void distinctCandidates(std::span<const std::string_view> names, const TextFilter& filter,
                        DistinctNames& distinct) {
  struct Entry {
    std::uint64_t key;
    std::uint32_t name;
  };
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    if (names[i].empty() || filter.mayOccur(names[i])) entries.push_back({sortKey(names[i]), i});
  }
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    return names[a.name] < names[b.name];
  });
  distinct.numberOf.assign(names.size(), kNone);
  std::vector<std::size_t> ends;  // of the distinct names in the text
  std::string_view last;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const std::string_view name = names[entries[e].name];
    if (ends.empty() || last != name) {
      distinct.text += name;
      ends.push_back(distinct.text.size());
      last = name;
    }
    distinct.numberOf[entries[e].name] = static_cast<std::uint32_t>(ends.size() - 1);
  }
  distinct.sorted.reserve(ends.size());
  for (std::size_t d = 0, begin = 0; d < ends.size(); begin = ends[d++]) {
    distinct.sorted.push_back(std::string_view(distinct.text).substr(begin, ends[d] - begin));
  }
}

}  // namespace

FlagCredits::FlagCredits(const FlagEventIndex& events, std::span<const std::string_view> names,
                         Index index)
    : creditOf_(names.size(), 0), credits_(1) {
  std::size_t textBytes = 0;
  for (std::uint32_t g = 0; g < events.players.size(); ++g) textBytes += events.players.name(g).size();
  if (textBytes == 0 || names.empty()) return;  // empty texts contain nothing
  // The marks of four-byte runs cost a walk over the texts; they pay off when
  // they spare the automaton many bytes of names.
  std::size_t nameBytes = 0;
  for (std::string_view name : names) nameBytes += name.size();
  TextFilter filter(textBytes, nameBytes * 8 >= textBytes);
  for (std::uint32_t g = 0; g < events.players.size(); ++g) filter.add(events.players.name(g));
  DistinctNames distinct;
  distinctCandidates(names, filter, distinct);
  if (distinct.sorted.empty()) return;

  // Index whichever side is smaller: the trie of the names, or the suffix
  // automaton of the texts (up to two states per byte).
  std::vector<std::uint32_t> nodes;  // of the distinct names, or kNone
  NameSums sums;
  const bool overNames = index == Index::Smaller ? NameTrie::nodesFor(distinct.sorted) <= 2 * textBytes
                                                : index == Index::Names;
  if (overNames) {
    const NameTrie trie(distinct.sorted);
    for (std::size_t i = 0; i < distinct.sorted.size(); ++i) nodes.push_back(trie.nodeOfName(i));
    sums = sumsByName(trie, nodes, events);
  } else {
    SuffixAutomaton automaton;
    for (std::uint32_t g = 0; g < events.players.size(); ++g) automaton.add(events.players.name(g));
    // A name in no text is left out; the others keep their order.
    std::vector<std::uint32_t> found;
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < distinct.sorted.size(); ++i) {
      const std::uint32_t node = automaton.nodeOf(distinct.sorted[i]);
      nodes.push_back(node == SuffixAutomaton::kNone ? kNone : kept);
      if (node != SuffixAutomaton::kNone) {
        found.push_back(node);
        ++kept;
      }
    }
    sums = sumsByName(automaton, found, events);
  }

  // Distinct names with events get a credit of their own; the rest share
  // the empty credit 0.
  std::vector<std::uint32_t> creditOfSum(sums.sums.size(), kNone);
  std::vector<std::uint32_t> creditOfDistinct(distinct.sorted.size(), 0);
  for (std::size_t d = 0; d < distinct.sorted.size(); ++d) {
    const std::uint32_t found = overNames ? static_cast<std::uint32_t>(d) : nodes[d];
    if (found == kNone) continue;
    const std::uint32_t s = sums.sumOfName[found];
    const Sum& sum = sums.sums[s];
    if (std::all_of(sum.count.begin(), sum.count.end(), [](Count c) { return c == 0; })) continue;
    if (creditOfSum[s] == kNone) {
      creditOfSum[s] = static_cast<std::uint32_t>(credits_.size());
      credits_.push_back(creditOf(sum));
    }
    creditOfDistinct[d] = creditOfSum[s];
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (distinct.numberOf[i] != kNone) creditOf_[i] = creditOfDistinct[distinct.numberOf[i]];
  }
}

std::string_view FlagCredits::teamAfter(const Credit& credit,
                                        const std::array<std::size_t, kFlagKindCount>& order,
                                        std::string_view before) {
  std::string_view team = before;
  for (std::size_t k : order) {
    if (credit.lastTeam[k] == Team::Red) team = "Red";
    if (credit.lastTeam[k] == Team::Blue) team = "Blue";
  }
  return team;
}

}  // namespace korvex
