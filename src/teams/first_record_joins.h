#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/kill_index.h"

namespace korvex {

// The marks a propagation pass keeps per name of the kill index (by number):
// the team tables it stands in as the pass begins, and the ones it joins.
namespace team_marks {
inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kRed = 2;
inline constexpr std::uint8_t kPlaced = kBlue | kRed;
inline constexpr std::uint8_t kJoinsBlue = 4;
inline constexpr std::uint8_t kJoinsRed = 8;
inline constexpr std::uint8_t kJoins = kJoinsBlue | kJoinsRed;
// The walk's own: the records name it (left on some names).
inline constexpr std::uint8_t kSeen = 16;
}  // namespace team_marks

// For every name not placed (no kBlue or kRed in marks[id]) whose first
// record, as killer or as victim of a real kill (killer not "Himself"), names
// a placed partner: adds kJoinsRed when the partner is Blue and kJoinsBlue
// when it is Red. Returns whether any name joins.
//
// The records are walked in order, noting the names already seen, instead
// of a first record kept per name and read per roster row: sequential reads
// of the records. One walk notes them among the marks (a mark is read for
// each name anyway, and the byte of each name is its own: no write waits on
// the one before). The records may be cut into `pieces` walked side by side,
// each with a bit per name (of millions of names, a fraction of a megabyte);
// a name's first record in a piece is its first when no earlier piece names
// it.
bool markFirstRecordJoins(const KillIndex& index, std::span<std::uint8_t> marks, std::size_t pieces);

}  // namespace korvex
