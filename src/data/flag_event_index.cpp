#include "data/flag_event_index.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "io/parallel.h"

namespace korvex {
namespace {

using Tally = FlagEventIndex::Tally;

// Events grouped as they come: the tallies of a group are a list through
// one vector, newest first.
struct Grouping {
  static constexpr std::size_t kEnd = SIZE_MAX;
  struct Node {
    Tally tally;
    std::size_t next;
  };

  NameIds players;
  NameIds labels;
  std::vector<Node> nodes;
  std::vector<std::size_t> head;  // by group

  void add(std::uint32_t group, std::uint32_t label, Count count, std::uint64_t last) {
    if (group < head.size()) {
      for (std::size_t n = head[group]; n != kEnd; n = nodes[n].next) {
        Tally& tally = nodes[n].tally;
        if (tally.label == label) {
          tally.count += count;
          tally.last = std::max(tally.last, last);
          return;
        }
      }
    }
    addNew(group, label, count, last);
  }

  // A tally the group does not hold yet; returns its node.
  std::size_t addNew(std::uint32_t group, std::uint32_t label, Count count, std::uint64_t last) {
    if (group == head.size()) head.push_back(kEnd);
    nodes.push_back({Tally{label, count, last}, head[group]});
    head[group] = nodes.size() - 1;
    return head[group];
  }

  // Adds another piece's groups, later rows than these.
  void merge(const Grouping& piece) {
    std::vector<std::uint32_t> labelOf(piece.labels.size());
    for (std::uint32_t l = 0; l < labelOf.size(); ++l) labelOf[l] = labels.intern(piece.labels.name(l));
    for (std::uint32_t g = 0; g < piece.head.size(); ++g) {
      const std::uint32_t group = players.intern(piece.players.name(g));
      for (std::size_t n = piece.head[g]; n != kEnd; n = piece.nodes[n].next) {
        const Tally& tally = piece.nodes[n].tally;
        add(group, labelOf[tally.label], tally.count, tally.last);
      }
    }
  }

  // The groups with their tallies side by side, each group's in the order
  // its labels came.
  FlagEventIndex flattened() && {
    FlagEventIndex index = std::move(*this).talliesOnly();
    const NameList texts = players.names();
    index.players.assign(texts.begin(), texts.end());
    index.labels = std::move(labels);
    return index;
  }
  // The same without the texts and labels, which the caller gives.
  FlagEventIndex talliesOnly() && {
    FlagEventIndex index;
    index.allTallies.reserve(nodes.size());
    index.tallyBegin.reserve(head.size() + 1);
    for (const std::size_t first : head) {
      const std::size_t begin = index.allTallies.size();
      for (std::size_t n = first; n != kEnd; n = nodes[n].next) index.allTallies.push_back(nodes[n].tally);
      std::reverse(index.allTallies.begin() + static_cast<std::ptrdiff_t>(begin), index.allTallies.end());
      index.tallyBegin.push_back(index.allTallies.size());
    }
    return index;
  }
};

// Groups the events of rows [first, last).
Grouping groupRows(const Table& players, const Table& labels, std::size_t first, std::size_t last) {
  Grouping grouping;
  TextAddressCache labelCache;
  for (std::size_t r = first; r < last; ++r) {
    const std::uint32_t label = labelCache.intern(grouping.labels, labels.row(r));
    grouping.add(grouping.players.intern(players.row(r)), label, 1, r);
  }
  return grouping;
}

// Groups the events by the numbers the tables keep of their texts: no text
// is hashed or compared. False, and index untouched, when the tables keep
// none.
bool groupByNumbers(const Table& players, const Table& labels, FlagEventIndex& index) {
  const NameIds* playerTexts = players.names();
  const NameIds* labelTexts = labels.names();
  if (playerTexts == nullptr || labelTexts == nullptr || players.count() != labels.count()) return false;
  const std::span<const std::uint32_t> playerCodes = players.codes();
  const std::span<const std::uint32_t> labelCodes = labels.codes();
  constexpr std::uint32_t kNew = UINT32_MAX;
  std::vector<std::uint32_t> groupOf(playerTexts->size(), kNew);
  std::vector<std::uint32_t> labelOf(labelTexts->size(), kNew);
  std::vector<std::string_view> texts;
  NameIds labelNames;
  Grouping grouping;
  // With few texts and labels, a tally is found at once by the two numbers
  // (room for each pair of them, no more than the events); otherwise
  // through its group's list.
  const std::size_t labelCount = labelTexts->size();
  const bool byPair = playerTexts->size() * labelCount <= playerCodes.size();
  std::vector<std::size_t> nodeOf(byPair ? playerTexts->size() * labelCount : 0, Grouping::kEnd);
  for (std::size_t r = 0; r < playerCodes.size(); ++r) {
    std::uint32_t& group = groupOf[playerCodes[r]];
    if (group == kNew) {
      group = static_cast<std::uint32_t>(texts.size());
      texts.push_back(playerTexts->name(playerCodes[r]));
    }
    std::uint32_t& label = labelOf[labelCodes[r]];
    if (label == kNew) label = labelNames.intern(labelTexts->name(labelCodes[r]));
    if (!byPair) {
      grouping.add(group, label, 1, r);
      continue;
    }
    std::size_t& node = nodeOf[std::size_t{playerCodes[r]} * labelCount + labelCodes[r]];
    if (node == Grouping::kEnd) {
      node = grouping.addNew(group, label, 1, r);
    } else {
      Tally& tally = grouping.nodes[node].tally;
      ++tally.count;
      tally.last = r;
    }
  }
  index = std::move(grouping).talliesOnly();
  index.players = std::move(texts);
  index.labels = std::move(labelNames);
  return true;
}

constexpr std::size_t kMinimumEventsPerPiece = 32 * 1024;
constexpr std::size_t kSampledEvents = 4096;

// Whether the events seem to have few distinct player texts, from the first
// of them. Pieces pay off only then: otherwise nearly every text of a piece
// is new to the first piece's groups and is numbered again in the merge.
bool fewDistinctTexts(const Table& players) {
  NameIds texts;
  const std::size_t sampled = std::min(players.count(), kSampledEvents);
  for (std::size_t r = 0; r < sampled; ++r) texts.intern(players.row(r));
  return texts.size() * 4 <= sampled;
}

}  // namespace

FlagEventIndex FlagEventIndex::build(const Table& players, const Table& labels) {
  FlagEventIndex index;
  if (groupByNumbers(players, labels, index)) return index;
  // Otherwise by the texts: pieces of the table are grouped side by side,
  // then their groups are merged into the first piece's: counts add up, and
  // the last event of a group is the latest of the pieces' last events.
  const std::size_t events = players.count();
  std::size_t pieces = pieceCount(events, kMinimumEventsPerPiece);
  if (pieces > 1 && !fewDistinctTexts(players)) pieces = 1;
  std::vector<Grouping> local(pieces);
  forEachPiece(pieces, [&](std::size_t i) {
    local[i] = groupRows(players, labels, events * i / pieces, events * (i + 1) / pieces);
  });
  Grouping grouping = std::move(local[0]);
  for (std::size_t i = 1; i < pieces; ++i) {
    grouping.merge(local[i]);
    local[i] = Grouping();
  }
  return std::move(grouping).flattened();
}

}  // namespace korvex
