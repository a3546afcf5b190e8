#include "loading/screening.h"

#include <cstring>
#include <functional>

namespace korvex {
namespace {

// A fixed text to look for, with its skip table built once: the texts are
// long and their first letters common, so skipping beats scanning.
class Needle {
 public:
  explicit Needle(std::string_view text) : text_(text), searcher_(text.begin(), text.end()) {}
  bool in(std::string_view line) const {
    return line.size() >= text_.size() && searcher_(line.begin(), line.end()).first != line.end();
  }

 private:
  std::string_view text_;
  std::boyer_moore_horspool_searcher<std::string_view::const_iterator> searcher_;
};

const Needle kSentry("Sentry Gun was destroyed by ");
const Needle kEntered("entered the game");
const Needle kConnected("connected");
const Needle kUnpure("Unpure client detected");
const Needle kOverflow("Server command overflow");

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
  if (!coloured && !kSentry.in(line)) return LineFate::Ignored;
  if (std::memchr(line.data(), ':', line.size()) != nullptr) {
    return coloured ? LineFate::Chat : LineFate::Ignored;
  }
  if (kConnected.in(line) || kEntered.in(line) || kUnpure.in(line) || kOverflow.in(line)) {
    return LineFate::Ignored;
  }
  return LineFate::Kept;
}

}  // namespace korvex
