#pragma once

// Names for the cases of parameterized tests. GoogleTest takes only letters,
// digits and '_'; without a name it numbers the cases, and ctest would show
// the printed parameter instead, which for a struct is its bytes, different
// in every build. These give names that say what a case is and stay the same.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace korvex::test_names {

// The words of a description, each capitalised, run together: "a suicide
// first does not stop the scan" gives "ASuicideFirstDoesNotStopTheScan".
// An apostrophe is left out ("Bobby's" gives "Bobbys"); other bytes than
// letters and digits only part words.
inline std::string fromWords(std::string_view description) {
  std::string name;
  bool wordStart = true;
  for (unsigned char c : description) {
    if (c == '\'') continue;
    if (!std::isalnum(c) || c >= 0x80) {
      wordStart = true;
      continue;
    }
    name += static_cast<char>(wordStart ? std::toupper(c) : c);
    wordStart = false;
  }
  return name;
}

// A text spelt out, so that texts that differ only in punctuation keep
// different names: letters and digits stay, a blank becomes '_', any other
// byte its name ("Caret", "Colon", ...) or "xHH"; the empty text is "Empty".
// "Anna^7: hi" gives "AnnaCaret7Colon_hi".
inline std::string spelling(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (unsigned char c : text) {
    if (std::isalnum(c) && c < 0x80) {
      name += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case ' ': name += '_'; break;
      case '^': name += "Caret"; break;
      case '\'': name += "Apostrophe"; break;
      case '"': name += "Quote"; break;
      case '.': name += "Dot"; break;
      case ',': name += "Comma"; break;
      case ':': name += "Colon"; break;
      case ';': name += "Semicolon"; break;
      case '!': name += "Bang"; break;
      case '?': name += "Question"; break;
      case '/': name += "Slash"; break;
      case '\\': name += "Backslash"; break;
      case '-': name += "Dash"; break;
      case '_': name += "Underscore"; break;
      case '(': name += "Open"; break;
      case ')': name += "Close"; break;
      case '&': name += "Amp"; break;
      case '<': name += "Less"; break;
      case '>': name += "Greater"; break;
      case '\t': name += "Tab"; break;
      case '\r': name += "CR"; break;
      case '\n': name += "LF"; break;
      default: {
        char hex[4];
        std::snprintf(hex, sizeof hex, "x%02X", c);
        name += hex;
      }
    }
  }
  return name;
}

}  // namespace korvex::test_names
