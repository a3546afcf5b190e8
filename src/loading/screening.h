#pragma once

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

}  // namespace korvex
