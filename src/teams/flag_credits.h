#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/form1.h"

namespace korvex {

// The six flag kinds, in the order in which SplitByColor asks for them.
inline constexpr std::size_t kFlagKindCount = 6;
inline constexpr std::array<std::string_view, kFlagKindCount> kFlagKinds = {
    "Flag Defense", "Base Defense", "FC Frag", "FC Defense", "Flag Grab", "Flag Capture"};

// Counts the flag events of kind strMethod whose player text contains
// clnMember, and sets strTeam[intBegin] from each one whose label names a team
// (the last such event decides). Containment: the empty text is contained in
// every non-empty text and in no empty one.
Count GetFlagInfo(Form1& form, std::string_view clnMember, std::string_view strMethod,
                  std::size_t intBegin);

// What GetFlagInfo would give for a set of names and every kind, computed in
// one pass over the flag-event table and its distinct player texts.
class FlagCredits {
 public:
  enum class Team : std::uint8_t { None, Red, Blue };

  struct Credit {
    std::array<Count, kFlagKindCount> count{};
    // The team named by the last counted event of each kind that names one.
    std::array<Team, kFlagKindCount> lastTeam{};
  };

  FlagCredits(const Table& players, const Table& labels, const std::vector<std::string_view>& names);
  FlagCredits(const FlagEventIndex& events, const std::vector<std::string_view>& names);

  // The credit of names[i].
  const Credit& credit(std::size_t i) const { return credits_[i]; }

  // The team slot after GetFlagInfo for every kind, in the given order of
  // kinds (indexes into kFlagKinds), starting from before.
  static std::string_view teamAfter(const Credit& credit,
                                    const std::array<std::size_t, kFlagKindCount>& order,
                                    std::string_view before);

 private:
  std::vector<Credit> credits_;
};

bool containsText(std::string_view text, std::string_view part);

}  // namespace korvex
