#include "loading/screening.h"

#include <cstring>

namespace korvex {
namespace {

bool contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

bool hasWhiteCode(std::string_view line) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, '^', static_cast<std::size_t>(end - p)));
    if (p == nullptr) return false;
    if (p + 1 < end && p[1] == '7') return true;
    ++p;
  }
  return false;
}

}  // namespace

LineFate screenLine(std::string_view line) {
  const bool coloured = hasWhiteCode(line);
  if (!coloured && !contains(line, "Sentry Gun was destroyed by ")) return LineFate::Ignored;
  if (std::memchr(line.data(), ':', line.size()) != nullptr) {
    return coloured ? LineFate::Chat : LineFate::Ignored;
  }
  if (contains(line, "connected") || contains(line, "entered the game") ||
      contains(line, "Unpure client detected") || contains(line, "Server command overflow")) {
    return LineFate::Ignored;
  }
  return LineFate::Kept;
}

}  // namespace korvex
