#include "data/flag_credits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "data/ancestor_forest.h"
#include "data/name_ids.h"
#include "data/name_trie.h"
#include "data/prefetch.h"
#include "data/suffix_automaton.h"
#include "data/text_filter.h"
#include "io/parallel.h"

namespace korvex {
namespace {

using Team = FlagCredits::Team;
constexpr std::uint32_t kNone = UINT32_MAX;

using Texts = std::span<const std::string_view>;

// The player texts copied side by side, in group order. Each pass below
// reads every text, some more than once; where they stand (one every few
// lines all over the log, with many players) nearly every read would miss
// the cache, here only this copy's do, and a few texts ahead at a time.
class PlayerTexts {
 public:
  explicit PlayerTexts(Texts texts) {
    std::size_t bytes = 0;
    for (const std::string_view text : texts) {
      bytes += text.size();
      longest_ = std::max(longest_, text.size());
    }
    text_.reserve(bytes);
    constexpr std::size_t kAhead = 16;
    for (std::size_t g = 0; g < texts.size(); ++g) {
      if (g + kAhead < texts.size()) prefetch(texts[g + kAhead].data());
      text_.append(texts[g]);
    }
    views_.reserve(texts.size());
    std::size_t at = 0;
    for (const std::string_view text : texts) {
      views_.push_back(std::string_view(text_).substr(at, text.size()));
      at += text.size();
    }
  }
  Texts views() const { return views_; }
  std::size_t bytes() const { return text_.size(); }
  std::size_t longest() const { return longest_; }

 private:
  std::string text_;
  std::vector<std::string_view> views_;
  std::size_t longest_ = 0;
};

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
    for (const FlagEventIndex::Tally& tally : events_.tallies(group)) {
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

// (A piece's filter is about a byte per byte of all the texts, and is
// joined to the first: pieces of fewer bytes would cost more than they do.)
constexpr std::size_t kMinimumFilterBytesPerPiece = 256 * 1024;

// The filter of all the player texts. Many texts are added in pieces side
// by side, each piece to a filter of its own, and the filters joined.
// Each piece's filter is as large as the whole one (they are joined): the
// pieces' filters together keep within this, however many cores there are.
constexpr std::size_t kFilterPiecesBytes = 16 << 20;

TextFilter filterOf(Texts players, std::size_t textBytes, bool withQuads) {
  const auto texts = static_cast<std::uint32_t>(players.size());
  const std::size_t pieces =
      std::min(pieceCount(textBytes, kMinimumFilterBytesPerPiece),
               std::max<std::size_t>(1, kFilterPiecesBytes / TextFilter::bytesFor(textBytes, withQuads)));
  std::vector<std::optional<TextFilter>> local(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    // Made and marked apart from the others' (their memory, and cache lines).
    TextFilter filter(textBytes, withQuads);
    const auto first = static_cast<std::uint32_t>(std::uint64_t{texts} * piece / pieces);
    const auto last = static_cast<std::uint32_t>(std::uint64_t{texts} * (piece + 1) / pieces);
    for (std::uint32_t g = first; g < last; ++g) filter.add(players[g]);
    local[piece].emplace(std::move(filter));
  });
  for (std::size_t piece = 1; piece < pieces; ++piece) local[0]->join(*local[piece]);
  return std::move(*local[0]);
}

// The nearest name nodes by node, and a bit by node for whether there is
// one: most places of the texts end no name, and their bits, which the
// cache holds, spare the read of a number, which it does not.
struct NearestNames {
  std::vector<std::uint32_t> of;    // by node: the name's number, or kNone
  std::vector<std::uint64_t> some;  // by node, a bit: whether `of` holds one

  std::uint32_t at(std::uint32_t node) const {
    return (some[node / 64] >> (node % 64) & 1) != 0 ? of[node] : kNone;
  }
};

// For each node of the automaton, the nearest node at or above it (along
// the links) that is some name's: the name nodes, numbered in order of
// `names`, form a forest of their own under the links.
template <class Automaton>
NearestNames nearestNameNodes(const Automaton& automaton, const std::vector<std::uint32_t>& nameNumberOfNode) {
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
  std::vector<std::uint64_t> some(nearest.size() / 64 + 1, 0);
  for (std::uint32_t v = 0; v < nearest.size(); ++v) {
    if (nearest[v] != kNone) some[v / 64] |= std::uint64_t{1} << (v % 64);
  }
  return {std::move(nearest), std::move(some)};
}

// What a text adds to the sums: its weight at the place of a name it holds,
// or its counts taken back at the common ancestor of two such places.
struct Contribution {
  std::uint32_t place;
  std::uint32_t text;
  bool takeBack;
};

// A text along a chain of names inside each other meets thousands of them,
// in a few runs of rising places (or in one of falling places): those are
// merged (or turned round) instead of sorted.
constexpr std::size_t kMostRunsMerged = 8;

void sortPlaces(std::vector<std::uint32_t>& places) {
  std::size_t falls = 0;
  for (std::size_t i = 1; i < places.size() && falls <= kMostRunsMerged; ++i) falls += places[i] < places[i - 1];
  if (falls == 0) return;
  if (falls > kMostRunsMerged) {
    if (std::is_sorted(places.rbegin(), places.rend())) {
      std::reverse(places.begin(), places.end());
    } else {
      std::sort(places.begin(), places.end());
    }
    return;
  }
  auto sortedEnd = places.begin();
  while (sortedEnd != places.end()) {
    auto runEnd = std::is_sorted_until(sortedEnd, places.end());
    std::inplace_merge(places.begin(), sortedEnd, runEnd);
    sortedEnd = runEnd;
  }
}

// The contributions of texts [first, last), each in the bucket of its
// place (places cut into buckets.size() ranges of about equal size).
template <class Automaton>
void contributionsOf(const Automaton& automaton, const NearestNames& nearest,
                     const AncestorForest& forest, Texts players, std::uint32_t first,
                     std::uint32_t last, std::vector<std::vector<Contribution>>& buckets) {
  const std::uint64_t ranges = buckets.size();
  const std::uint64_t places = forest.size();
  const auto note = [&](std::uint32_t place, std::uint32_t text, bool takeBack) {
    buckets[static_cast<std::size_t>(place * ranges / places)].push_back({place, text, takeBack});
  };
  // Text g adds its weight at the places of the names it holds and takes it
  // back at the common ancestor of each two neighbours.
  const auto addText = [&](std::uint32_t g, std::vector<std::uint32_t>& held) {
    sortPlaces(held);
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (std::size_t i = 0; i < held.size(); ++i) {
      note(held[i], g, false);
      if (i == 0) continue;
      const std::uint32_t common = forest.commonAncestorPlace(held[i - 1], held[i]);
      if (common != kNone) note(common, g, true);
    }
  };
  // The texts are walked a few side by side (their steps wait on memory).
  // A name a text holds at places in a row is noted once; addText drops the
  // other repeats.
  std::array<std::string_view, kSideBySide> texts;
  std::array<std::vector<std::uint32_t>, kSideBySide> held;
  for (std::uint32_t batch = first; batch < last; batch += kSideBySide) {
    const std::size_t count = std::min<std::size_t>(kSideBySide, last - batch);
    for (std::size_t k = 0; k < count; ++k) {
      texts[k] = players[batch + k];
      held[k].clear();
    }
    automaton.walkEach(std::span(texts.data(), count), [&](std::size_t k, std::uint32_t node) {
      const std::uint32_t name = nearest.at(node);
      if (name == kNone) return;
      const std::uint32_t place = forest.place(name);
      if (held[k].empty() || held[k].back() != place) held[k].push_back(place);
    });
    for (std::size_t k = 0; k < count; ++k) addText(batch + static_cast<std::uint32_t>(k), held[k]);
  }
}

// Texts are walked in pieces side by side, a round of pieces at a time
// (so what they note waits in memory for one round only), and what they
// noted is added up by ranges of places, also side by side. Sums add counts
// and take the larger last event, so the order in which the contributions
// arrive changes nothing.
constexpr std::size_t kMinimumTextBytesPerPiece = 16 * 1024;
constexpr std::size_t kRoundBytesPerPiece = 64 * 1024;

template <class Automaton>
void addTexts(const Automaton& automaton, const NearestNames& nearest,
              const AncestorForest& forest, Texts players, const TextWeights& weights,
              std::vector<Sum>& byPlace) {
  const auto textCount = static_cast<std::uint32_t>(players.size());
  std::size_t textBytes = 0;
  for (std::uint32_t g = 0; g < textCount; ++g) textBytes += players[g].size();
  const std::size_t pieces = pieceCount(textBytes, kMinimumTextBytesPerPiece);
  const std::size_t rounds = std::max<std::size_t>(1, textBytes / (pieces * kRoundBytesPerPiece));
  // The texts of each piece of every round: about the same number of bytes.
  // (The bytes before a text decide its piece.)
  const std::size_t chunks = rounds * pieces;
  std::vector<std::uint32_t> starts{0};
  std::size_t before = 0;
  for (std::uint32_t g = 0; g < textCount; ++g) {
    while (starts.size() < chunks && before >= textBytes * starts.size() / chunks) starts.push_back(g);
    before += players[g].size();
  }
  while (starts.size() <= chunks) starts.push_back(textCount);

  std::vector<std::vector<std::vector<Contribution>>> noted(
      pieces, std::vector<std::vector<Contribution>>(pieces));
  for (std::size_t round = 0; round < rounds; ++round) {
    forEachPiece(pieces, [&](std::size_t piece) {
      const std::size_t chunk = round * pieces + piece;
      // (Filled apart from the others' buckets, whose ends would share
      // cache lines with these.)
      std::vector<std::vector<Contribution>> buckets = std::move(noted[piece]);
      for (auto& bucket : buckets) bucket.clear();
      contributionsOf(automaton, nearest, forest, players, starts[chunk], starts[chunk + 1], buckets);
      noted[piece] = std::move(buckets);
    });
    forEachPiece(pieces, [&](std::size_t range) {
      // A text's contributions to a range come one after another: its
      // weight is worked out once for them (a text along a chain of names
      // has thousands).
      Sum weight;
      std::uint32_t weightOf = kNone;
      for (const auto& piece : noted) {
        for (const Contribution& c : piece[range]) {
          if (c.text != weightOf) {
            weight = weights.of(c.text);
            weightOf = c.text;
          }
          if (c.takeBack) {
            byPlace[c.place].subtractCounts(weight);
          } else {
            byPlace[c.place].add(weight);
          }
        }
      }
    });
  }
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
                    const FlagEventIndex& events, Texts players) {
  std::vector<std::uint32_t> numberOfNode(automaton.nodeCount(), kNone);
  std::vector<std::uint32_t> nodes, numberOfName;  // the distinct name nodes
  for (const std::uint32_t node : nodeOfName) {
    if (numberOfNode[node] == kNone) {
      numberOfNode[node] = static_cast<std::uint32_t>(nodes.size());
      nodes.push_back(node);
    }
    numberOfName.push_back(numberOfNode[node]);
  }
  const NearestNames nearest = nearestNameNodes(automaton, numberOfNode);
  numberOfNode = std::vector<std::uint32_t>();
  std::vector<std::uint32_t> parent(nodes.size());
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const std::uint32_t link = automaton.parent(nodes[i]);
    parent[i] = link == kNone ? kNone : nearest.at(link);
  }
  const AncestorForest forest(parent);

  const TextWeights weights(events);
  std::vector<Sum> byPlace(nodes.size());
  addTexts(automaton, nearest, forest, players, weights, byPlace);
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

// The names that may occur in some text, distinct and sorted, and each
// given name that may (an index into the names) with the number of its
// distinct name: the others, most of millions of names, cost nothing more.
// The sorted names are copies side by side in one text: the trie reads them
// level by level, which over the names where they stand (all over the log)
// would miss the cache at nearly every byte.
struct DistinctNames {
  std::string text;
  std::vector<std::string_view> sorted;
  struct Member {
    std::uint32_t name;
    std::uint32_t distinct;
  };
  std::vector<Member> members;
};

std::uint64_t sortKey(std::string_view name) {
  // The first eight bytes, big-endian: most comparisons end here.
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  }
  return key;
}

constexpr std::size_t kMinimumNamesPerPiece = 64 * 1024;

// The player texts as long as the longest one. A name of that length is held
// by no other text: only by an equal one, which a look-up finds, so such
// names (with millions of names of one length, most of them) need neither
// the filter nor the automaton.
class LongestTexts {
 public:
  LongestTexts(Texts players, std::size_t longest) : length_(longest) {
    for (std::uint32_t g = 0; g < players.size(); ++g) {
      if (players[g].size() != longest) continue;
      texts_.intern(players[g]);
      groups_.push_back(g);
    }
  }
  std::size_t length() const { return length_; }
  // For each name (one of this length), the group of the text equal to it,
  // or kNone (groups[i] for names[i]). (The table's slots stay: several
  // threads may look up at once.)
  void groupsOf(NameList names, std::uint32_t* groups) const {
    texts_.findAll(names, groups);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (groups[i] != NameIds::kNone) groups[i] = groups_[groups[i]];
    }
  }

 private:
  std::size_t length_;
  NameIds texts_;
  std::vector<std::uint32_t> groups_;  // by number in texts_
};

// A name as long as the longest text, and the group of the text equal to it.
struct EqualText {
  std::uint32_t name;
  std::uint32_t group;
};

// Where the names are cut into pieces to be tried side by side (each piece
// from its start to the next): about as many names a piece or, among fewer
// names than make two such pieces, about as many bytes (a few thousand names
// of thousands of bytes are as much work as millions of short ones).
constexpr std::size_t kMinimumNameBytesPerPiece = 256 * 1024;

std::vector<std::uint32_t> namePieces(NameList names) {
  const auto count = static_cast<std::uint32_t>(names.size());
  std::vector<std::uint32_t> starts{0};
  std::size_t pieces = pieceCount(count, kMinimumNamesPerPiece);
  if (pieces == 1) {
    std::size_t bytes = 0;
    for (const std::string_view name : names) bytes += name.size();
    pieces = pieceCount(bytes, kMinimumNameBytesPerPiece);
    std::size_t before = 0;
    for (std::uint32_t i = 0; i < count && pieces > 1; ++i) {
      while (starts.size() < pieces && before >= bytes * starts.size() / pieces) starts.push_back(i);
      before += names[i].size();
    }
  } else {
    for (std::size_t piece = 1; piece < pieces; ++piece) starts.push_back(static_cast<std::uint32_t>(count * piece / pieces));
  }
  while (starts.size() <= pieces) starts.push_back(count);
  return starts;
}

// The names that may occur in some text, and those as long as the longest
// text that equal one. Without `longest` the names of its length are left
// out (their equal texts are found otherwise); without `filter` so are the
// others.
void distinctCandidates(NameList names, const TextFilter* filter,
                        const LongestTexts* longest, std::size_t longestText, DistinctNames& distinct,
                        std::vector<EqualText>& equal) {
  // (The name's view is read here, in pieces, and not again from the
  // names as they stand, all over memory.)
  struct Entry {
    std::uint64_t key;
    std::string_view text;
    std::uint32_t name;
  };
  // Names are tried in pieces side by side: each name misses the cache.
  const std::vector<std::uint32_t> starts = namePieces(names);
  const std::size_t pieces = starts.size() - 1;
  std::vector<std::vector<Entry>> found(pieces);
  std::vector<std::vector<EqualText>> equalFound(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    const std::uint32_t first = starts[piece];
    const std::uint32_t last = starts[piece + 1];
    // (Into vectors of its own: the pieces' vectors side by side would
    // share cache lines.)
    std::vector<Entry> entries;
    std::vector<EqualText> equalHere;
    // The names as long as the longest text are looked up a block at a
    // time: with millions of them, the misses of the cache then overlap.
    constexpr std::uint32_t kBlock = 256;
    std::array<std::string_view, kBlock> asLong;
    std::array<std::uint32_t, kBlock> asLongAt, groups;
    for (std::uint32_t block = first; block < last; block += kBlock) {
      const std::uint32_t end = std::min(last, block + kBlock);
      std::size_t count = 0;
      for (std::uint32_t i = block; i < end; ++i) {
        if (names[i].size() == longestText) {
          if (longest == nullptr) continue;
          asLong[count] = names[i];
          asLongAt[count++] = i;
        } else if (filter != nullptr && (names[i].empty() || filter->mayOccur(names[i]))) {
          entries.push_back({sortKey(names[i]), names[i], i});
        }
      }
      if (count > 0) longest->groupsOf(std::span(asLong.data(), count), groups.data());
      for (std::size_t j = 0; j < count; ++j) {
        if (groups[j] != kNone) equalHere.push_back({asLongAt[j], groups[j]});
      }
    }
    found[piece] = std::move(entries);
    equalFound[piece] = std::move(equalHere);
  });
  for (const std::vector<EqualText>& piece : equalFound) equal.insert(equal.end(), piece.begin(), piece.end());
  std::vector<Entry> entries = std::move(found[0]);
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    entries.insert(entries.end(), found[piece].begin(), found[piece].end());
    found[piece] = std::vector<Entry>();
  }
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.text < b.text;
  });
  distinct.members.reserve(entries.size());
  std::vector<std::size_t> ends;  // of the distinct names in the text
  std::string_view last;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const std::string_view name = entries[e].text;
    if (ends.empty() || last != name) {
      distinct.text += name;
      ends.push_back(distinct.text.size());
      last = name;
    }
    distinct.members.push_back({entries[e].name, static_cast<std::uint32_t>(ends.size() - 1)});
  }
  distinct.sorted.reserve(ends.size());
  for (std::size_t d = 0, begin = 0; d < ends.size(); begin = ends[d++]) {
    distinct.sorted.push_back(std::string_view(distinct.text).substr(begin, ends[d] - begin));
  }
}

// The texts as long as the longest one, looked up among distinct names:
// the names equal to one, with its group, in the order of the groups. Many
// texts are looked up in pieces side by side (each look-up waits on memory;
// the names' look-up only reads).
constexpr std::size_t kMinimumTextsPerPiece = 16 * 1024;

std::vector<EqualText> equalByLookup(const NameIds& lookup, Texts players, std::size_t longestText) {
  // A released look-up is put back by the first find(), which writes the
  // table: that one comes before the pieces.
  lookup.find(std::string_view());
  const std::size_t pieces = pieceCount(players.size(), kMinimumTextsPerPiece);
  std::vector<std::vector<EqualText>> found(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    std::vector<EqualText> equal;  // apart from the other pieces' (cache lines)
    constexpr std::size_t kBlock = 256;
    std::array<std::string_view, kBlock> texts;
    std::array<std::uint32_t, kBlock> groups, ids;
    const auto lookUp = [&](std::size_t count) {
      lookup.findAll(std::span(texts.data(), count), ids.data());
      for (std::size_t j = 0; j < count; ++j) {
        if (ids[j] != NameIds::kNone) equal.push_back({ids[j], groups[j]});
      }
    };
    std::size_t count = 0;
    const auto last = static_cast<std::uint32_t>(players.size() * (piece + 1) / pieces);
    for (auto g = static_cast<std::uint32_t>(players.size() * piece / pieces); g < last; ++g) {
      if (players[g].size() != longestText) continue;
      texts[count] = players[g];
      groups[count++] = g;
      if (count == kBlock) {
        lookUp(count);
        count = 0;
      }
    }
    lookUp(count);
    found[piece] = std::move(equal);
  });
  std::vector<EqualText> equal = std::move(found[0]);
  for (std::size_t piece = 1; piece < pieces; ++piece) equal.insert(equal.end(), found[piece].begin(), found[piece].end());
  return equal;
}

// So few names shorter than the longest text are sought in every text
// directly: that costs less than the filter over all the texts.
constexpr std::size_t kFewShorterNames = 4;

// The names shorter than the longest text, in order, up to `most` + 1 of
// them (more than `most` is all the caller needs to know). Millions of names
// are read in pieces side by side.
std::vector<std::uint32_t> fewShorterNames(NameList names, std::size_t longestText,
                                           std::size_t most) {
  const std::size_t pieces = pieceCount(names.size(), kMinimumNamesPerPiece);
  std::vector<std::vector<std::uint32_t>> found(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    std::vector<std::uint32_t> shorter;
    const auto last = static_cast<std::uint32_t>(names.size() * (piece + 1) / pieces);
    for (auto i = static_cast<std::uint32_t>(names.size() * piece / pieces); i < last && shorter.size() <= most; ++i) {
      if (names[i].size() < longestText) shorter.push_back(i);
    }
    found[piece] = std::move(shorter);
  });
  std::vector<std::uint32_t> shorter;
  for (const std::vector<std::uint32_t>& piece : found) {
    shorter.insert(shorter.end(), piece.begin(), piece.end());
    if (shorter.size() > most) {
      shorter.resize(most + 1);
      break;
    }
  }
  return shorter;
}

// The events of the distinct texts that contain the name, read text by text.
Sum sumOfTextsHolding(std::string_view name, Texts players, const TextWeights& weights) {
  Sum sum;
  for (std::uint32_t g = 0; g < players.size(); ++g) {
    if (containsText(players[g], name)) sum.add(weights.of(g));
  }
  return sum;
}

bool noEvents(const Sum& sum) {
  return std::all_of(sum.count.begin(), sum.count.end(), [](Count c) { return c == 0; });
}

}  // namespace

FlagCredits::FlagCredits(const FlagEventIndex& events, NameList names,
                         Index index)
    : FlagCredits(events, names, nullptr, index) {}

FlagCredits::FlagCredits(const FlagEventIndex& events, const NameIds& names, Index index)
    : FlagCredits(events, names.names(), &names, index) {}

FlagCredits::FlagCredits(const FlagEventIndex& events, NameList names,
                         const NameIds* lookup, Index index)
    : creditOf_(names.size()), credits_(1) {
  if (names.empty()) return;
  const PlayerTexts texts(events.players);
  const Texts players = texts.views();
  const std::size_t textBytes = texts.bytes();
  const std::size_t longestText = texts.longest();
  if (textBytes == 0) return;  // empty texts contain nothing
  // The marks of four-byte runs cost a walk over the texts; they pay off when
  // they spare the automaton many bytes of names.
  // (Counted only as far as that: millions of names need not all be read.)
  bool manyNameBytes = false;
  for (std::size_t i = 0, nameBytes = 0; i < names.size() && !manyNameBytes; ++i) {
    nameBytes += names[i].size();
    manyNameBytes = nameBytes * 8 >= textBytes;
  }
  // A few names shorter than the longest text are sought directly, unless
  // one index was asked for: then every name goes through that one.
  const std::vector<std::uint32_t> shorter =
      fewShorterNames(names, longestText, index == Index::Smaller ? kFewShorterNames : 0);
  const bool shorterDirectly = index == Index::Smaller && shorter.size() <= kFewShorterNames;
  DistinctNames distinct;
  std::vector<EqualText> equal;
  if (lookup != nullptr) equal = equalByLookup(*lookup, players, longestText);
  if (lookup == nullptr || !shorterDirectly) {
    std::optional<TextFilter> filter;
    if (!shorterDirectly) filter.emplace(filterOf(players, textBytes, manyNameBytes));
    std::optional<LongestTexts> longest;
    if (lookup == nullptr) longest.emplace(players, longestText);
    distinctCandidates(names, filter ? &*filter : nullptr, longest ? &*longest : nullptr, longestText, distinct,
                       equal);
  }
  // The names that only an equal text holds: that text's events; and the
  // few shorter names sought directly: the events of the texts holding them.
  struct Given {
    std::uint32_t name;
    std::uint32_t credit;
  };
  std::vector<Given> given;
  const TextWeights weights(events);
  const auto give = [&](std::uint32_t name, const Sum& sum) {
    if (!noEvents(sum)) given.push_back({name, numberOf(creditOf(sum))});
  };
  // A text with events of one label (most texts) has the credit of that
  // label and their count: worked out once for each, not for each of a
  // hundred thousand texts.
  struct OneLabel {
    Count count = 0;
    std::uint32_t credit = kNone;  // kNone: none worked out yet
  };
  std::vector<OneLabel> byLabel(events.labels.size());
  for (const EqualText& e : equal) {
    const std::span<const FlagEventIndex::Tally> tallies = events.tallies(e.group);
    if (tallies.size() != 1) {
      give(e.name, weights.of(e.group));
      continue;
    }
    OneLabel& known = byLabel[tallies[0].label];
    if (known.credit == kNone || known.count != tallies[0].count) {
      const Sum sum = weights.of(e.group);
      known = {tallies[0].count, noEvents(sum) ? 0 : numberOf(creditOf(sum))};
    }
    if (known.credit != 0) given.push_back({e.name, known.credit});
  }
  if (shorterDirectly) {
    for (const std::uint32_t name : shorter) give(name, sumOfTextsHolding(names[name], players, weights));
  }
  const auto markGiven = [&] {
    for (const Given& g : given) creditOf_.mark(g.name);
    creditOf_.settle(0);
    for (const Given& g : given) creditOf_.of(g.name) = g.credit;
  };
  if (distinct.sorted.empty()) {
    if (!given.empty()) markGiven();
    return;
  }

  // Index whichever side is smaller: the trie of the names, or the suffix
  // automaton of the texts (up to two states per byte).
  std::vector<std::uint32_t> nodes;  // of the distinct names, or kNone
  NameSums sums;
  const bool overNames = index == Index::Smaller ? NameTrie::nodesFor(distinct.sorted) <= 2 * textBytes
                                                : index == Index::Names;
  if (overNames) {
    const NameTrie trie(distinct.sorted);
    for (std::size_t i = 0; i < distinct.sorted.size(); ++i) nodes.push_back(trie.nodeOfName(i));
    sums = sumsByName(trie, nodes, events, players);
  } else {
    SuffixAutomaton automaton;
    for (std::uint32_t g = 0; g < players.size(); ++g) automaton.add(players[g]);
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
    sums = sumsByName(automaton, found, events, players);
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
    if (noEvents(sum)) continue;
    if (creditOfSum[s] == kNone) creditOfSum[s] = numberOf(creditOf(sum));
    creditOfDistinct[d] = creditOfSum[s];
  }
  for (const DistinctNames::Member& member : distinct.members) {
    if (creditOfDistinct[member.distinct] != 0) creditOf_.mark(member.name);
  }
  markGiven();
  for (const DistinctNames::Member& member : distinct.members) {
    if (const std::uint32_t c = creditOfDistinct[member.distinct]; c != 0) creditOf_.of(member.name) = c;
  }
}

std::uint32_t FlagCredits::numberOf(const Credit& credit) {
  std::uint64_t h = 0;
  for (std::size_t k = 0; k < kFlagKindCount; ++k) {
    h = (h + static_cast<std::uint64_t>(credit.count[k]) * 4 + static_cast<std::uint64_t>(credit.lastTeam[k])) *
        0x9E3779B97F4A7C15ULL;
  }
  std::uint32_t& recent = recentCredits_[h >> 56];
  if (recent == 0 || !(credits_[recent] == credit)) {
    recent = static_cast<std::uint32_t>(credits_.size());
    credits_.push_back(credit);
  }
  return recent;
}

}  // namespace korvex
