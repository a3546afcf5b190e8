#pragma once

// Names made to collide under the name table's quick hash, for the tests of
// the table's defence against crafted names.

#include <cstdint>
#include <string>

namespace korvex::test_names {

// Eight zero bytes, then the four bytes of i: with a key whose second word
// is 0, the quick hash gives all such names the same value.
inline std::string collidingName(std::uint32_t i) {
  std::string name(8, '\0');
  for (int b = 0; b < 4; ++b) name += static_cast<char>(i >> (8 * b));
  return name;
}

}  // namespace korvex::test_names
