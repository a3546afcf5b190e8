#include "teams/flag_credits.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "data/name_ids.h"

namespace korvex {
namespace {

using Team = FlagCredits::Team;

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

// The flag events of one distinct player text, per kind.
struct Group {
  std::array<Count, kFlagKindCount> count{};
  std::array<std::int64_t, kFlagKindCount> lastTeamEvent{-1, -1, -1, -1, -1, -1};
  std::array<Team, kFlagKindCount> lastTeam{};
};

// Credits accumulated for one name: the group totals, and for the team the
// latest team-naming event per kind over all groups.
struct Accumulator {
  FlagCredits::Credit credit;
  std::array<std::int64_t, kFlagKindCount> lastTeamEvent{-1, -1, -1, -1, -1, -1};

  void add(const Group& group) {
    for (std::size_t k = 0; k < kFlagKindCount; ++k) {
      credit.count[k] += group.count[k];
      if (group.lastTeamEvent[k] > lastTeamEvent[k]) {
        lastTeamEvent[k] = group.lastTeamEvent[k];
        credit.lastTeam[k] = group.lastTeam[k];
      }
    }
  }
};

// What the player texts of the flag events hold, in brief: a name that is
// longer than all of them, or has a pair of adjacent bytes none of them has,
// is contained in none, and needs no further search.
class TextFilter {
 public:
  void add(std::string_view text) {
    longest_ = std::max(longest_, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      set(byteKey(text[i]));
      if (i + 1 < text.size()) set(pairKey(text[i], text[i + 1]));
    }
  }
  bool mayOccur(std::string_view name) const {
    if (name.size() > longest_) return false;
    if (name.size() == 1) return has(byteKey(name[0]));
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
      if (!has(pairKey(name[i], name[i + 1]))) return false;
    }
    return true;
  }

 private:
  static std::size_t byteKey(char c) { return 65536 + static_cast<unsigned char>(c); }
  static std::size_t pairKey(char a, char b) {
    return static_cast<std::size_t>(static_cast<unsigned char>(a)) << 8 | static_cast<unsigned char>(b);
  }
  void set(std::size_t key) { bits_[key / 64] |= std::uint64_t{1} << (key % 64); }
  bool has(std::size_t key) const { return (bits_[key / 64] >> (key % 64)) & 1; }

  std::size_t longest_ = 0;
  std::array<std::uint64_t, (65536 + 256) / 64> bits_{};
};

// Aho-Corasick over short names: reports, for a text, every name that occurs
// in it, each once. The trie keeps each node's children in a list (few below
// the root) and the root's in a table.
class NameAutomaton {
 public:
  void add(std::string_view name, std::uint32_t id) {
    std::uint32_t node = 0;
    for (unsigned char c : name) {
      std::uint32_t child = childOf(node, c);
      if (child == kNone) {
        child = newNode(c);
        if (node == 0) {
          root_[c] = child;
        } else {
          sibling_[child] = firstChild_[node];
          firstChild_[node] = child;
        }
      }
      node = child;
    }
    terminal_[node] = id;
  }

  void link() {
    std::deque<std::uint32_t> queue;
    for (std::uint32_t child : root_) {
      if (child != kNone) queue.push_back(child);
    }
    while (!queue.empty()) {
      const std::uint32_t node = queue.front();
      queue.pop_front();
      for (std::uint32_t child = firstChild_[node]; child != kNone; child = sibling_[child]) {
        fail_[child] = step(fail_[node], byte_[child]);
        const std::uint32_t failNode = fail_[child];
        dict_[child] = terminal_[failNode] != kNone ? failNode : dict_[failNode];
        queue.push_back(child);
      }
    }
  }

  // Calls found(name id) once for each name contained in text; stamp must
  // differ from every earlier call's.
  template <class OnFound>
  void scan(std::string_view text, std::uint32_t stamp, OnFound found) {
    std::uint32_t node = 0;
    for (unsigned char c : text) {
      node = step(node, c);
      // Walk the names that end here; a node already reported for this text
      // had its whole chain reported with it.
      for (std::uint32_t n = terminal_[node] != kNone ? node : dict_[node];
           n != kNone && stamp_[n] != stamp; n = dict_[n]) {
        stamp_[n] = stamp;
        found(terminal_[n]);
      }
    }
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  std::uint32_t childOf(std::uint32_t node, unsigned char c) const {
    if (node == 0) return root_[c];
    for (std::uint32_t child = firstChild_[node]; child != kNone; child = sibling_[child]) {
      if (byte_[child] == c) return child;
    }
    return kNone;
  }

  // The goto-or-fail transition of the automaton.
  std::uint32_t step(std::uint32_t node, unsigned char c) const {
    for (;;) {
      const std::uint32_t child = childOf(node, c);
      if (child != kNone) return child;
      if (node == 0) return 0;
      node = fail_[node];
    }
  }

  std::uint32_t newNode(unsigned char c) {
    const auto id = static_cast<std::uint32_t>(fail_.size());
    fail_.push_back(0);
    dict_.push_back(kNone);
    terminal_.push_back(kNone);
    stamp_.push_back(UINT32_MAX);
    firstChild_.push_back(kNone);
    sibling_.push_back(kNone);
    byte_.push_back(c);
    return id;
  }

  std::vector<std::uint32_t> fail_{0}, dict_{kNone}, terminal_{kNone}, stamp_{UINT32_MAX},
      firstChild_{kNone}, sibling_{kNone};
  std::vector<unsigned char> byte_{0};
  std::array<std::uint32_t, 256> root_ = [] {
    std::array<std::uint32_t, 256> table{};
    table.fill(kNone);
    return table;
  }();
};

// Names longer than this are searched for text by text instead of joining
// the automaton, whose size grows with the total length of its names.
constexpr std::size_t kLongName = 64;

}  // namespace

bool containsText(std::string_view text, std::string_view part) {
  if (part.empty()) return !text.empty();
  return text.find(part) != std::string_view::npos;
}

Count GetFlagInfo(Form1& form, std::string_view clnMember, std::string_view strMethod,
                  std::size_t intBegin) {
  const std::size_t n = form.List5.count();
  Count count = 0;
  form.slots.ensure(intBegin + 1);
  for (std::size_t r = 0; r < n; ++r) {
    const std::string_view label = form.List6.row(r);
    if (!containsText(label, strMethod) || !containsText(form.List5.row(r), clnMember)) continue;
    ++count;
    if (containsText(label, "Red")) form.slots.strTeam[intBegin] = "Red";
    if (containsText(label, "Blue")) form.slots.strTeam[intBegin] = "Blue";
  }
  return count;
}

FlagCredits::FlagCredits(const Table& players, const Table& labels,
                         const std::vector<std::string_view>& names)
    : FlagCredits(FlagEventIndex::build(players, labels), names) {}

FlagCredits::FlagCredits(const FlagEventIndex& events, const std::vector<std::string_view>& names) {
  // Per group of events with the same player text, per kind: how many, and
  // the last one whose label names a team.
  std::vector<LabelInfo> labelInfo;
  for (std::uint32_t l = 0; l < events.labels.size(); ++l) {
    labelInfo.push_back(describeLabel(events.labels.name(l)));
  }
  std::vector<Group> groups(events.tallies.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const FlagEventIndex::Tally& tally : events.tallies[g]) {
      const LabelInfo& info = labelInfo[tally.label];
      for (std::size_t k = 0; k < kFlagKindCount; ++k) {
        if (!info.isKind[k]) continue;
        groups[g].count[k] += tally.count;
        const auto last = static_cast<std::int64_t>(tally.last);
        if (info.team != Team::None && last > groups[g].lastTeamEvent[k]) {
          groups[g].lastTeamEvent[k] = last;
          groups[g].lastTeam[k] = info.team;
        }
      }
    }
  }
  const NameIds& groupIds = events.players;

  // Credit every distinct name with every group whose text contains it.
  NameIds nameIds;
  for (std::string_view name : names) nameIds.intern(name);
  std::vector<Accumulator> totals(nameIds.size());
  TextFilter filter;
  for (std::uint32_t g = 0; g < groups.size(); ++g) filter.add(groupIds.name(g));
  NameAutomaton automaton;
  std::vector<std::uint32_t> longNames;
  for (std::uint32_t id = 0; id < nameIds.size(); ++id) {
    const std::string_view name = nameIds.name(id);
    if (name.empty() || !filter.mayOccur(name)) continue;
    if (name.size() > kLongName) {
      longNames.push_back(id);
    } else {
      automaton.add(name, id);
    }
  }
  automaton.link();
  const std::uint32_t empty = nameIds.find({});
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    const std::string_view text = groupIds.name(g);
    automaton.scan(text, g, [&](std::uint32_t id) { totals[id].add(groups[g]); });
    if (empty != NameIds::kNone && !text.empty()) totals[empty].add(groups[g]);
  }
  for (const std::uint32_t id : longNames) {
    const std::string_view name = nameIds.name(id);
    const std::boyer_moore_horspool_searcher search(name.begin(), name.end());
    for (std::uint32_t g = 0; g < groups.size(); ++g) {
      const std::string_view text = groupIds.name(g);
      if (text.size() >= name.size() && search(text.begin(), text.end()).first != text.end()) {
        totals[id].add(groups[g]);
      }
    }
  }

  credits_.reserve(names.size());
  for (std::string_view name : names) credits_.push_back(totals[nameIds.find(name)].credit);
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
