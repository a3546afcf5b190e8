#pragma once

#include <string>
#include <string_view>

#include "io/file_error.h"

namespace korvex {

// What the command line writes to its standard output and error.

// text with every control character (newlines included) and DEL written as
// an escape (\n, \r, \t, \xHH), so that a file name cannot forge a line of
// output. Other bytes pass unchanged.
std::string printable(std::string_view text);

// Which of the standard streams were closed when the program started. A
// closed one is opened on /dev/null, so that no file the program opens can
// take its number (and receive what was meant for standard output).
struct StandardStreams {
  bool inputClosed = false;
  bool outputClosed = false;
};
StandardStreams guardStandardStreams();

// Writes text to standard output, all of it; "" or the reason.
FileError writeToStandardOutput(std::string_view text);

}  // namespace korvex
