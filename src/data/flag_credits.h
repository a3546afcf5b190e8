#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/flag_event_index.h"
#include "data/marked_numbers.h"
#include "data/name_list.h"

namespace korvex {

class NameIds;

// The six flag kinds, in the order in which SplitByColor asks for them.
inline constexpr std::size_t kFlagKindCount = 6;
inline constexpr std::array<std::string_view, kFlagKindCount> kFlagKinds = {
    "Flag Defense", "Base Defense", "FC Frag", "FC Defense", "Flag Grab", "Flag Capture"};

// What GetFlagInfo gives for a set of names and every kind: for each name,
// how many flag events of each kind have a player text that contains the
// name, and the team named by the last of them that names one. Containment:
// the empty name is contained in every non-empty text and in no empty one.
//
// Computed for all names at once in time about linear in the distinct
// player texts plus the names, whatever they hold: an automaton over the
// texts (or over the names, when those are fewer) marks where each name
// occurs, and the events of each text are summed once per name on the
// automaton's link tree.
class FlagCredits {
 public:
  enum class Team : std::uint8_t { None, Red, Blue };

  struct Credit {
    std::array<Count, kFlagKindCount> count{};
    // The team named by the last counted event of each kind that names one.
    std::array<Team, kFlagKindCount> lastTeam{};
    bool operator==(const Credit&) const = default;
  };

  // Which side the automaton is built over; the smaller one unless a test
  // asks for the other.
  enum class Index { Smaller, Names, Texts };

  FlagCredits(const FlagEventIndex& events, NameList names,
              Index index = Index::Smaller);
  // The credits of names.names(), by number. A name as long as the longest
  // text is held by an equal text only: the texts of that length are looked
  // up among the names, so the work for such names goes by the flag events,
  // not by the names (with millions of names, most are of that length and in
  // no text). Meant for while the names' look-up is there (see
  // NameIds::releaseLookup), or it is built again first.
  FlagCredits(const FlagEventIndex& events, const NameIds& names, Index index = Index::Smaller);

  // The credit of names[i].
  const Credit& credit(std::size_t i) const {
    return credits_[creditOf_.of(static_cast<std::uint32_t>(i), 0)];
  }
  // The number of names[i]'s credit (0 for the empty credit, which most
  // names have), below creditCount(), and the credit of a number: walks over
  // millions of names work out what they need of each credit once.
  std::uint32_t creditNumber(std::size_t i) const { return creditOf_.of(static_cast<std::uint32_t>(i), 0); }
  std::size_t creditCount() const { return credits_.size(); }
  const Credit& numbered(std::uint32_t number) const { return credits_[number]; }

  // The team slot after GetFlagInfo for every kind, in the given order of
  // kinds (indexes into kFlagKinds), starting from before.
  // (Inline: team placement asks it of every one of millions of names.)
  static std::string_view teamAfter(const Credit& credit,
                                    const std::array<std::size_t, kFlagKindCount>& order,
                                    std::string_view before) {
    std::string_view team = before;
    for (std::size_t k : order) {
      if (credit.lastTeam[k] == Team::Red) team = "Red";
      if (credit.lastTeam[k] == Team::Blue) team = "Blue";
    }
    return team;
  }

 private:
  FlagCredits(const FlagEventIndex& events, NameList names, const NameIds* lookup,
              Index index);

  // By name: its credit; names not marked (most of millions, which no text
  // holds) have the empty credit 0.
  MarkedNumbers creditOf_;
  std::vector<Credit> credits_;
  // The number of a credit in credits_, added unless it is one of the
  // recent ones: names often share theirs (most names in flag texts have an
  // event or two alike), and one copy each would be fresh memory by the
  // megabyte.
  std::uint32_t numberOf(const Credit& credit);
  std::array<std::uint32_t, 256> recentCredits_{};
};

}  // namespace korvex
