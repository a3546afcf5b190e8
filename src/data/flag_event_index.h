#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/name_ids.h"
#include "data/player_slots.h"
#include "data/table.h"

namespace korvex {

// The flag-event table (List5 player, List6 label) grouped by exact player
// text: for each distinct text and each label it has, how many events and
// the last one. Team placement and the flag counts both read it, so it is
// built once for both. Built once; afterwards its const members may be used
// from several threads at once.
struct FlagEventIndex {
  struct Tally {
    std::uint32_t label;  // in labels
    Count count = 0;
    std::uint64_t last = 0;  // row of the last such event
  };

  std::vector<std::string_view> players;  // the distinct player texts: the groups
  NameIds labels;                         // the distinct labels

  // The tallies of a group, one per label it has.
  std::span<const Tally> tallies(std::uint32_t group) const {
    return std::span(allTallies).subspan(tallyBegin[group], tallyBegin[group + 1] - tallyBegin[group]);
  }

  static FlagEventIndex build(const Table& players, const Table& labels);

  // The tallies of all groups side by side, group after group: most texts
  // of a log with many players have a label or two, and a vector each would
  // cost more than they hold.
  std::vector<Tally> allTallies;
  std::vector<std::size_t> tallyBegin{0};  // by group, and one past the last
};

}  // namespace korvex
