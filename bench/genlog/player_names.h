#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "genlog/random.h"

namespace genlog {

// count distinct player names as players pick them: handles, "Adjective
// Noun" pairs, ranks, clan decorations, digits, leet and odd casing, a few
// that extend another name ("Bob", "Bobby"). No name contains a caret or a
// colon, and none holds any of the given fragments, checked with a blank on
// either side of the name so that no message text can hide in it.
std::vector<std::string> makePlayerNames(std::size_t count, Random& random,
                                         const std::vector<std::string_view>& forbidden);

// The name as the log shows it: a few colour codes ("^0".."^9") between its
// characters or in front, and always "^7" at the end. Removing the colour
// codes gives the name back.
std::string colourName(std::string_view name, Random& random);

}  // namespace genlog
