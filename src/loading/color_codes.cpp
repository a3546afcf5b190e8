#include "loading/color_codes.h"

#include <cstring>

namespace korvex {
namespace {

// One removal pass: drops every non-overlapping "^" + digit, scanning left
// to right; with digit '\0' it drops every caret.
std::size_t removePass(char* text, std::size_t length, char digit) {
  std::size_t out = 0;
  std::size_t in = 0;
  while (in < length) {
    if (text[in] == '^') {
      if (digit == '\0') {
        ++in;
        continue;
      }
      if (in + 1 < length && text[in + 1] == digit) {
        in += 2;
        continue;
      }
    }
    text[out++] = text[in++];
  }
  return out;
}

std::size_t literalPasses(char* text, std::size_t length) {
  for (char digit : {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}) {
    length = removePass(text, length, digit);
  }
  return removePass(text, length, '\0');
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
  // the order of the passes matters; run them as they are.
  for (char* c = caret; c != nullptr;
       c = static_cast<char*>(std::memchr(c + 1, '^', static_cast<std::size_t>(end - c - 1)))) {
    if (c + 1 < end && c[1] == '^') return literalPasses(text, length);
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
    if (i + 1 < text.size() && text[i + 1] == '^') return StripColorCodes(text).size();
    removed += (i + 1 < text.size() && isDigit(text[i + 1])) ? 2 : 1;
  }
  return text.size() - removed;
}

}  // namespace korvex
