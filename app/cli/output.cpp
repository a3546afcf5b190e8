/*
 * Makes text fit for a single output line, keeps descriptors 0 to 2 occupied, and writes to
 * standard output by system call so that the caller learns the reason of a failure.
 * guardStandardStreams() must run before other files are opened, since it knows a closed stream by
 * its free number.
 */
#include "app/cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvex {

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes above 0x7f pass as they are; 0x1b becomes \x1b.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

StandardStreams guardStandardStreams() {
  StandardStreams streams;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDIN_FILENO) streams.inputClosed = true;
    if (fd == STDOUT_FILENO) streams.outputClosed = true;
    // open() takes the lowest free number: this one.
    ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
  return streams;
}

FileError writeToStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, text.data(), text.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return {errnoReason(errno)};
    }
    // A write may take part of the text; the loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

}  // namespace korvex
