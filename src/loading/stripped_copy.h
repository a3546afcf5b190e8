#pragma once

#include <cstddef>
#include <span>

namespace korvex {

// Writes what StripColorCodes gives to out and returns its length: the
// loader's copy of a line, made while the line is in the cache. The text
// must be followed by at least 16 readable bytes, and out must have room
// for length + 16 bytes (the copy moves 16 bytes at a time; what lies
// beyond the result is left unspecified).
std::size_t copyStripped(const char* text, std::size_t length, char* out);

// The ways of making that copy that this processor can run, the one
// copyStripped uses first; each gives the same bytes. For the tests.
using StrippedCopy = std::size_t (*)(const char* text, std::size_t length, char* out);
std::span<const StrippedCopy> strippedCopies();

}  // namespace korvex
