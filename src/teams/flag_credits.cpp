#include "teams/flag_credits.h"

#include <deque>
#include <unordered_map>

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

// Aho-Corasick over the names, with sparse transitions: reports, for a text,
// every name that occurs in it, each once.
class NameAutomaton {
 public:
  explicit NameAutomaton(const NameIds& names) {
    newNode();
    for (std::uint32_t id = 0; id < names.size(); ++id) {
      const std::string_view name = names.name(id);
      if (name.empty()) continue;
      std::uint32_t node = 0;
      for (unsigned char c : name) {
        std::uint32_t child = childOf(node, c);
        if (child == kNone) {
          child = newNode();
          edges_.emplace(key(node, c), child);
          sibling_[child] = firstChild_[node];
          firstChild_[node] = child;
          byte_[child] = c;
        }
        node = child;
      }
      terminal_[node] = id;
    }
    linkFailures();
  }

  // Calls found(name id) once for each name contained in text; stamp must
  // differ from every earlier call's.
  template <class OnFound>
  void scan(std::string_view text, std::uint32_t stamp, OnFound found) {
    std::uint32_t node = 0;
    for (unsigned char c : text) {
      std::uint32_t child = childOf(node, c);
      while (child == kNone && node != 0) {
        node = fail_[node];
        child = childOf(node, c);
      }
      node = child == kNone ? 0 : child;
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
  static std::uint64_t key(std::uint32_t node, unsigned char c) {
    return (std::uint64_t{node} << 8) | c;
  }

  std::uint32_t childOf(std::uint32_t node, unsigned char c) const {
    const auto it = edges_.find(key(node, c));
    return it == edges_.end() ? kNone : it->second;
  }

  std::uint32_t newNode() {
    const auto id = static_cast<std::uint32_t>(fail_.size());
    fail_.push_back(0);
    dict_.push_back(kNone);
    terminal_.push_back(kNone);
    stamp_.push_back(UINT32_MAX);
    firstChild_.push_back(kNone);
    sibling_.push_back(kNone);
    byte_.push_back(0);
    return id;
  }

  void linkFailures() {
    std::deque<std::uint32_t> queue;
    for (std::uint32_t c = firstChild_[0]; c != kNone; c = sibling_[c]) queue.push_back(c);
    while (!queue.empty()) {
      const std::uint32_t node = queue.front();
      queue.pop_front();
      for (std::uint32_t child = firstChild_[node]; child != kNone; child = sibling_[child]) {
        std::uint32_t f = fail_[node];
        std::uint32_t target = childOf(f, byte_[child]);
        while (target == kNone && f != 0) {
          f = fail_[f];
          target = childOf(f, byte_[child]);
        }
        fail_[child] = target == kNone ? 0 : target;
        const std::uint32_t failNode = fail_[child];
        dict_[child] = terminal_[failNode] != kNone ? failNode : dict_[failNode];
        queue.push_back(child);
      }
    }
  }

  std::unordered_map<std::uint64_t, std::uint32_t> edges_;
  std::vector<std::uint32_t> fail_, dict_, terminal_, stamp_, firstChild_, sibling_;
  std::vector<unsigned char> byte_;
};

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
                         const std::vector<std::string_view>& names) {
  // Group the events by their exact player text.
  NameIds labelIds;
  std::vector<LabelInfo> labelInfo;
  NameIds groupIds;
  std::vector<Group> groups;
  const std::size_t events = players.count();
  for (std::size_t r = 0; r < events; ++r) {
    const std::uint32_t l = labelIds.intern(labels.row(r));
    if (l == labelInfo.size()) labelInfo.push_back(describeLabel(labels.row(r)));
    const std::uint32_t g = groupIds.intern(players.row(r));
    if (g == groups.size()) groups.emplace_back();
    const LabelInfo& info = labelInfo[l];
    Group& group = groups[g];
    for (std::size_t k = 0; k < kFlagKindCount; ++k) {
      if (!info.isKind[k]) continue;
      ++group.count[k];
      if (info.team != Team::None) {
        group.lastTeamEvent[k] = static_cast<std::int64_t>(r);
        group.lastTeam[k] = info.team;
      }
    }
  }

  // Credit every distinct name with every group whose text contains it.
  NameIds nameIds;
  for (std::string_view name : names) nameIds.intern(name);
  std::vector<Accumulator> totals(nameIds.size());
  NameAutomaton automaton(nameIds);
  const std::uint32_t empty = nameIds.find({});
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    const std::string_view text = groupIds.name(g);
    automaton.scan(text, g, [&](std::uint32_t id) { totals[id].add(groups[g]); });
    if (empty != NameIds::kNone && !text.empty()) totals[empty].add(groups[g]);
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
