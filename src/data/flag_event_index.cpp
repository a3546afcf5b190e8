#include "data/flag_event_index.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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
    std::vector<const Tally*> inOrder;
    for (std::uint32_t g = 0; g < piece.head.size(); ++g) {
      const std::uint32_t group = players.intern(piece.players.name(g));
      // A group's list runs from its latest label back: its tallies are
      // added in the order their labels came, so that the labels new to
      // the group follow in that order too, as in one walk of the rows.
      inOrder.clear();
      for (std::size_t n = piece.head[g]; n != kEnd; n = piece.nodes[n].next) inOrder.push_back(&piece.nodes[n].tally);
      for (auto t = inOrder.rbegin(); t != inOrder.rend(); ++t) add(group, labelOf[(*t)->label], (*t)->count, (*t)->last);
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

// The groups of the events in the tables' numbers of their texts (groupOf[c]
// the group of the text numbered c) are filled into index group by group: each
// group's rows in row order, a tally for each label in the order the
// group's labels came. Index is a type for row numbers: with at most a
// few billion events 4 bytes each, not 8.
template <class Index>
void fillGroups(std::span<const std::uint32_t> playerCodes, std::span<const std::uint32_t> labelCodes,
                std::span<const std::uint32_t> groupOf, std::span<const std::uint32_t> labelOf,
                std::size_t groups, std::size_t labels, FlagEventIndex& index) {
  // The rows of each group side by side (a counting sort): their numbers
  // take 4 bytes, where a list of tallies took 32 and more for each.
  std::vector<Index> rowsBegin(groups + 1, 0);
  for (const std::uint32_t code : playerCodes) ++rowsBegin[groupOf[code] + 1];
  for (std::size_t g = 1; g <= groups; ++g) rowsBegin[g] += rowsBegin[g - 1];
  std::vector<Index> rowsOf(playerCodes.size());
  {
    std::vector<Index> fill(rowsBegin.begin(), rowsBegin.end() - 1);
    for (std::size_t r = 0; r < playerCodes.size(); ++r) rowsOf[fill[groupOf[playerCodes[r]]]++] = static_cast<Index>(r);
  }
  // Where the group being filled has its tally of each label, if it has
  // one; first only whether it has one, to count the tallies and give them
  // their room exactly.
  constexpr std::size_t kNoTally = SIZE_MAX;
  std::vector<std::size_t> tallyOfLabel(labels, kNoTally);
  std::size_t tallies = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t i = rowsBegin[g]; i < rowsBegin[g + 1]; ++i) {
      std::size_t& seenIn = tallyOfLabel[labelOf[labelCodes[rowsOf[i]]]];
      if (seenIn != g) {
        seenIn = g;
        ++tallies;
      }
    }
  }
  std::fill(tallyOfLabel.begin(), tallyOfLabel.end(), kNoTally);
  index.allTallies.reserve(tallies);
  index.tallyBegin.reserve(groups + 1);
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t begin = index.allTallies.size();
    for (std::size_t i = rowsBegin[g]; i < rowsBegin[g + 1]; ++i) {
      const std::uint64_t r = rowsOf[i];
      const std::uint32_t label = labelOf[labelCodes[r]];
      std::size_t& at = tallyOfLabel[label];
      if (at == kNoTally || at < begin) {
        at = index.allTallies.size();
        index.allTallies.push_back(FlagEventIndex::Tally{label, 1, r});
      } else {
        FlagEventIndex::Tally& tally = index.allTallies[at];
        ++tally.count;
        tally.last = r;
      }
    }
    index.tallyBegin.push_back(index.allTallies.size());
  }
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
  // Groups and labels are numbered in the order they first come.
  constexpr std::uint32_t kNew = UINT32_MAX;
  std::vector<std::uint32_t> groupOf(playerTexts->size(), kNew);
  std::vector<std::uint32_t> labelOf(labelTexts->size(), kNew);
  std::uint32_t groups = 0;
  NameIds labelNames;
  for (std::size_t r = 0; r < playerCodes.size(); ++r) {
    if (std::uint32_t& group = groupOf[playerCodes[r]]; group == kNew) group = groups++;
    std::uint32_t& label = labelOf[labelCodes[r]];
    if (label == kNew) label = labelNames.intern(labelTexts->name(labelCodes[r]));
  }
  FlagEventIndex grouped;
  grouped.players.resize(groups);
  for (std::uint32_t code = 0; code < groupOf.size(); ++code) {
    if (groupOf[code] != kNew) grouped.players[groupOf[code]] = playerTexts->name(code);
  }
  if (playerCodes.size() < UINT32_MAX) {
    fillGroups<std::uint32_t>(playerCodes, labelCodes, groupOf, labelOf, groups, labelNames.size(), grouped);
  } else {
    fillGroups<std::uint64_t>(playerCodes, labelCodes, groupOf, labelOf, groups, labelNames.size(), grouped);
  }
  grouped.labels = std::move(labelNames);
  index = std::move(grouped);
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
