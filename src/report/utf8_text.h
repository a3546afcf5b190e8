#pragma once

#include <string>
#include <string_view>

namespace korvex {

// Whether bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Names and paths as UTF-8 text for the exports. Bytes that are valid UTF-8
// stay as they are; otherwise every byte is read as Windows-1252 (the
// report's character set), the five bytes it leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) as the code points of the same value. Either way
// nothing is lost and the same bytes always give the same text.
std::string toUtf8(std::string_view bytes);

}  // namespace korvex
