#pragma once

#include <cstddef>
#include <string_view>

namespace korvex {

// Where screening sends one log line.
enum class LineFate : unsigned char {
  Kept,     // an event line: into the log-line table, colour codes removed
  Ignored,  // to "ignored.txt" exactly as read
  Chat,     // a coloured line with ':': colour codes removed, to "chat.txt"
            // and to "ignored.txt"
};

// Kept: contains "^7" or "Sentry Gun was destroyed by ", and none of
// "entered the game", "connected", "Unpure client detected", ":" and
// "Server command overflow". All tests are exact substring tests.
LineFate screenLine(std::string_view line);

// Bytes that must be readable after a line handed to screenPaddedLine (and
// to copyStripped): the tests read the line 16 bytes at a time.
inline constexpr std::size_t kLinePadding = 64;

// The same fate, for a line followed by at least kLinePadding readable bytes
// (the loader's lines, in its read buffer); those bytes are never looked at
// as part of the line.
LineFate screenPaddedLine(const char* line, std::size_t length);

}  // namespace korvex
