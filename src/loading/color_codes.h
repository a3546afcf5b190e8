#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvex {

// Removes the game's colour codes: every "^1", then every "^2" ... "^9",
// "^0", each in one left-to-right pass over what the previous pass left,
// and last every remaining caret.
std::string StripColorCodes(std::string_view text);

// The same result, written over the text in place (the result is never
// longer). Returns the new length. One walk over the text whatever it holds;
// lines without two adjacent carets, nearly all of them, take a quicker one.
std::size_t stripColorCodesInPlace(char* text, std::size_t length);

// The length StripColorCodes would give, leaving the text as it is.
std::size_t strippedLength(std::string_view text);

}  // namespace korvex
