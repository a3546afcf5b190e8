#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "data/player_slots.h"
#include "stats/statistics_lists.h"

namespace korvex {

// The report's bytes, every line ended by CR LF: frag and flag tables with a
// totals line per team, then one weapon table per class. The blueCount Blue
// players (slots 0 to blueCount - 1) come first, then the redCount Red ones.
// The bytes are handed to write() in pieces as they are laid out, so a
// report of any size needs little memory; with writeParts, the rows laid
// out side by side go to it several pieces at once (the same as a write()
// of each in turn).
void OutputToHTML(const PlayerSlots& slots, const StatisticsLists& lists, std::size_t blueCount,
                  std::size_t redCount, const std::function<void(std::string_view)>& write,
                  const std::function<void(std::span<const std::string_view>)>* writeParts = nullptr);

// A name as text: & < > " become character references; every other byte
// passes through unchanged.
std::string escapeName(std::string_view name);

}  // namespace korvex
