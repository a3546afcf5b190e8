#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "genlog/line_writer.h"
#include "genlog/random.h"

namespace hostile {

// The messages the hostile logs are made of, as the game client writes them.
inline void killLine(genlog::LineWriter& out, std::string_view victim, std::string_view killer) {
  out << victim << "^7 was railed by " << killer << "^7";
  out.endLine();
}

inline void flagLine(genlog::LineWriter& out, std::string_view player) {
  out << player << "^7 got the BLUE flag!";
  out.endLine();
}

// Letters and digits only: no byte that screening or a rule looks at.
inline constexpr std::string_view kNameBytes =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

inline std::string randomName(genlog::Random& random, std::size_t length) {
  std::string name(length, ' ');
  for (char& c : name) c = kNameBytes[random.below(kNameBytes.size())];
  return name;
}

// A different name for every number, of at least `length` bytes.
inline std::string numberedName(std::uint64_t n, std::size_t length) {
  std::string name;
  do {
    name += kNameBytes[n % kNameBytes.size()];
    n /= kNameBytes.size();
  } while (n > 0);
  while (name.size() < length) name += '_';
  return name;
}

}  // namespace hostile
