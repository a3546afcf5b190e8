/*
 * Turns bytes of uncertain encoding into valid UTF-8. toUtf8 first asks isValidUtf8 about the
 * whole string and copies it if it passes; otherwise it maps each byte to a code point and lets
 * appendCodePoint encode it.
 */
#include "report/utf8_text.h"

#include <array>
#include <cstdint>

namespace korvex {
namespace {

// Windows-1252 from 0x80 to 0x9F; the undefined bytes map to themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes, so c must be below 0x10000, which holds for every value toUtf8
// passes. For example, 0xE9 becomes 0xC3 0xA9.
void appendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = 0;
    // The second byte's range rules out overlong forms, surrogates and code
    // points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence.
      return false;
    }
    // The length test must come first: it keeps p[1], and the later bytes read below, inside the
    // string.
    if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (!isContinuation(p[i])) return false;
    }
    p += length;
  }
  return true;
}

std::string toUtf8(std::string_view bytes) {
  // The choice is made for the whole string: 0xC3 0xA9 stays as it is, but with a stray 0xFF after
  // it all three bytes are converted singly.
  if (isValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80 && c < 0xA0) {
      appendCodePoint(out, kHighControls[c - 0x80]);
    } else {
      // Outside 0x80 to 0x9F a Windows-1252 byte equals its Unicode code point, so no table is
      // needed.
      appendCodePoint(out, c);
    }
  }
  return out;
}

}  // namespace korvex
