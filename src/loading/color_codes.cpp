#include "loading/color_codes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace korvex {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The pass that removes "^" + c: "^1" first ... "^9", then "^0".
std::uint8_t passOf(char c) { return c == '0' ? 10 : static_cast<std::uint8_t>(c - '0'); }

// All eleven passes in one walk, for lines where a removal can bring a caret
// next to a digit ("^^"). A digit goes with the nearest caret before it when
// everything between them went in earlier passes: pass p removes exactly
// the pairs next to each other when it begins, and a pair it makes stays.
// So the walk keeps the open carets on a stack, each with the latest pass
// that has emptied the text after it; a digit of a later pass closes the
// top one, and any byte that stays shuts them all. Every caret goes in the
// end. Calls keep(byte) for each byte that stays, in order.
template <class Keep>
void stripWithCaretRuns(const char* text, std::size_t length, Keep keep) {
  thread_local std::vector<std::uint8_t> open;  // by open caret: the last pass after it
  open.clear();
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '^') {
      open.push_back(0);
      continue;
    }
    if (isDigit(c) && !open.empty() && open.back() < passOf(c)) {
      open.pop_back();
      if (!open.empty()) open.back() = std::max(open.back(), passOf(c));
      continue;
    }
    keep(c);
    open.clear();
  }
}

}  // namespace

std::string StripColorCodes(std::string_view text) {
  std::string result(text);
  result.resize(stripColorCodesInPlace(result.data(), result.size()));
  return result;
}

std::size_t stripColorCodesInPlace(char* text, std::size_t length) {
  char* const end = text + length;
  char* caret = static_cast<char*>(std::memchr(text, '^', length));
  if (caret == nullptr) return length;

  // Without "^^" no removal can bring a caret next to a new digit, so each
  // caret leaves with the digit right after it, if any, or alone. With "^^"
  // the order of the passes matters.
  for (char* c = caret; c != nullptr;
       c = static_cast<char*>(std::memchr(c + 1, '^', static_cast<std::size_t>(end - c - 1)))) {
    if (c + 1 < end && c[1] == '^') {
      char* out = caret;
      stripWithCaretRuns(caret, static_cast<std::size_t>(end - caret), [&](char kept) { *out++ = kept; });
      return static_cast<std::size_t>(out - text);
    }
  }
  char* out = caret;
  char* in = caret;
  while (in < end) {
    // in is at a caret: skip it and a digit after it, then copy up to the next.
    in += (in + 1 < end && isDigit(in[1])) ? 2 : 1;
    char* next = in < end ? static_cast<char*>(std::memchr(in, '^', static_cast<std::size_t>(end - in))) : nullptr;
    char* const stop = next != nullptr ? next : end;
    std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    in = stop;
  }
  return static_cast<std::size_t>(out - text);
}

std::size_t strippedLength(std::string_view text) {
  std::size_t removed = 0;
  for (std::size_t i = text.find('^'); i != std::string_view::npos; i = text.find('^', i + 1)) {
    if (i + 1 < text.size() && text[i + 1] == '^') {
      std::size_t kept = i - removed;
      stripWithCaretRuns(text.data() + i, text.size() - i, [&](char) { ++kept; });
      return kept;
    }
    removed += (i + 1 < text.size() && isDigit(text[i + 1])) ? 2 : 1;
  }
  return text.size() - removed;
}

}  // namespace korvex
