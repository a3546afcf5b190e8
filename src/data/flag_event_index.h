#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/name_ids.h"
#include "data/player_slots.h"
#include "data/table.h"

namespace korvex {

// The flag-event table (List5 player, List6 label) grouped by exact player
// text: for each distinct text and each label it has, how many events and
// the last one. Team placement and the flag counts both read it, so it is
// built once for both.
struct FlagEventIndex {
  struct Tally {
    std::uint32_t label;  // in labels
    Count count = 0;
    std::uint64_t last = 0;  // row of the last such event
  };

  NameIds players;  // the distinct player texts: the groups
  NameIds labels;   // the distinct labels
  std::vector<std::vector<Tally>> tallies;  // by group

  static FlagEventIndex build(const Table& players, const Table& labels);
};

}  // namespace korvex
