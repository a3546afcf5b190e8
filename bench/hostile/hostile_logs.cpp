#include "hostile/hostile_logs.h"

#include <algorithm>
#include <string>

#include "hostile/line_kit.h"
#include "recognition/rules.h"

namespace hostile {
namespace {

using genlog::LineWriter;
using genlog::Random;

// Names of 65 to 300 bytes, each a letter and then a run of 'a', and one
// flag-event text holding every letter with a run of 'a' longer than any
// name: every name is in the text, and matching one costs its length at
// almost every place of the text when it is looked for naively.
void longRuns(LineWriter& out, std::uint64_t bytes, Random&) {
  constexpr std::string_view kLetters = "bcdefghijklmnopqrstuvwxyz";
  constexpr std::size_t kShortest = 65, kLongest = 300;
  std::string text;
  const std::size_t run = std::max<std::size_t>(kLongest, bytes / 4 / kLetters.size());
  for (char c : kLetters) text += c + std::string(run, 'a');
  flagLine(out, text);
  auto name = [&](std::uint64_t i) {
    return kLetters[i % kLetters.size()] +
           std::string(kShortest + (i / kLetters.size()) % (kLongest - kShortest), 'a');
  };
  for (std::uint64_t i = 0; out.bytes() < bytes; i += 2) {
    killLine(out, name(i), name(i + 1));
    if (i % 16 == 0) flagLine(out, name(i));
  }
}

// A flag-event text that holds every pair of letters and digits (a de
// Bruijn sequence), and many random 64-byte names: a filter on letter
// pairs lets every name through.
void letterPairs(LineWriter& out, std::uint64_t bytes, Random& random) {
  const std::size_t k = kNameBytes.size();
  std::string text;
  for (std::size_t a = 0; a < k; ++a) {
    for (std::size_t b = a; b < k; ++b) {
      text += kNameBytes[a];
      text += kNameBytes[b];
      if (b != a) {
        text += kNameBytes[b];
        text += kNameBytes[a];
      }
    }
  }
  flagLine(out, text);
  while (out.bytes() < bytes) killLine(out, randomName(random, 64), randomName(random, 64));
}

// The state of the name table's old unkeyed hash (64-bit FNV over 8-byte
// words, with a final mix of the state alone) after the first of two words.
std::uint64_t oldHashStateAfter(std::uint64_t w1) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ 16;
  h = (h ^ w1) * 0x100000001b3ULL;
  return h ^ (h >> 29);
}

bool fitsInName(std::uint64_t word) {
  for (int i = 0; i < 8; ++i) {
    const auto c = static_cast<unsigned char>(word >> (8 * i));
    if (c == '\r' || c == '\n' || c == ':' || c == '^' || c == 0) return false;
  }
  return true;
}

// 16-byte names that all have one value of the old unkeyed hash: the first
// word random, the second chosen so that the state after both is the same.
void oldHashCollisions(LineWriter& out, std::uint64_t bytes, Random& random) {
  const std::uint64_t target = random.next();
  auto name = [&] {
    for (;;) {
      std::uint64_t w1 = 0;
      for (int i = 0; i < 8; ++i) {
        w1 |= std::uint64_t{static_cast<unsigned char>(kNameBytes[random.below(kNameBytes.size())])} << (8 * i);
      }
      // The second word brings the state to `target`, whatever the first.
      const std::uint64_t w2 = oldHashStateAfter(w1) ^ target;
      if (!fitsInName(w2)) continue;
      std::string text(16, ' ');
      for (int i = 0; i < 8; ++i) {
        text[i] = static_cast<char>(w1 >> (8 * i));
        text[8 + i] = static_cast<char>(w2 >> (8 * i));
      }
      return text;
    }
  };
  std::uint64_t n = 0;
  while (out.bytes() < bytes) {
    const std::string victim = name(), killer = name();
    killLine(out, victim, killer);
    if (++n % 8 == 0) flagLine(out, killer);
  }
}

// Lines of little but carets with digits among them, kept and chat ones:
// every pass of colour-code removal has work on them, and a removal often
// brings a caret next to a digit of a later pass.
void caretLines(LineWriter& out, std::uint64_t bytes, Random& random) {
  auto carets = [&] {
    std::string run(500 + random.below(1500), '^');
    for (char& c : run) {
      if (random.percent(20)) c = static_cast<char>('0' + random.below(10));
    }
    return run;
  };
  while (out.bytes() < bytes) {
    out << carets() << "^7" << carets() << " was railed by " << carets() << "^^77" << carets() << "^7";
    out.endLine();
    out << carets() << "^7: " << carets() << "^^^777";
    out.endLine();
    out << "^7" << carets() << "^1" << carets() << "^" << carets();
    out.endLine();
  }
}

// A line of every weapon-kill phrase again and again without any weapon:
// each of those rules finds its phrase and then looks for its weapon.
std::string phrasesWithoutWeapons(std::size_t length) {
  std::string unit = "Victim^7";
  for (const korvex::Rule& rule : korvex::kRules) {
    if (rule.kind == korvex::RuleKind::WeaponKill) unit += std::string(rule.phrase) + "Someone^7";
  }
  for (const korvex::Rule& rule : korvex::kRules) {
    if (rule.kind != korvex::RuleKind::WeaponKill) continue;
    for (std::size_t at; (at = unit.find(rule.weapon)) != std::string::npos;) unit.erase(at, rule.weapon.size());
  }
  std::string line;
  while (line.size() < length) line += unit;
  return line;
}

// A few lines of a sixteenth of the log each: a kill by a huge name, a
// line of phrases whose weapons never come, a flag event and a chat line
// of huge names.
void longLines(LineWriter& out, std::uint64_t bytes, Random& random) {
  const std::size_t length = std::max<std::uint64_t>(bytes / 16, 1000);
  const std::string phrases = phrasesWithoutWeapons(length);
  while (out.bytes() < bytes) {
    killLine(out, "Victim", randomName(random, length));
    out << phrases;
    out.endLine();
    flagLine(out, randomName(random, length));
    out << randomName(random, length) << "^7: " << randomName(random, 16);
    out.endLine();
  }
}

// A new name in nearly every record: millions of distinct players, each
// killing, dying and now and then taking a flag.
void distinctNames(LineWriter& out, std::uint64_t bytes, Random& random) {
  std::uint64_t n = 0;
  while (out.bytes() < bytes) {
    const std::string victim = numberedName(n++, 8), killer = numberedName(n++, 8);
    killLine(out, victim, killer);
    if (random.percent(10)) flagLine(out, killer);
  }
}

// Names that are prefixes of each other: "Bob" before thousands of
// "Bob..." names, runs of 'a' that contain each other, and flag-event
// texts that contain whole chains of them.
void prefixChains(LineWriter& out, std::uint64_t bytes, Random& random) {
  constexpr std::size_t kChain = 2000;
  std::uint64_t n = 0;
  while (out.bytes() < bytes) {
    const std::string bob = "Bob" + numberedName(n++, 1);
    const std::string run(1 + random.below(kChain), 'a');
    killLine(out, bob, "Bob");
    killLine(out, run, bob);
    flagLine(out, bob);
    if (n % 64 == 0) flagLine(out, std::string(kChain, 'a') + "Bob" + run);
  }
}

}  // namespace

const std::vector<LogClass>& logClasses() {
  static const std::vector<LogClass> classes = {
      {"long-runs", "names over 64 bytes sharing long runs of 'a', one long flag-event text", longRuns},
      {"letter-pairs", "random 64-byte names, one flag-event text with every letter pair", letterPairs},
      {"old-hash", "names that all collide in the name table's old unkeyed hash", oldHashCollisions},
      {"carets", "lines of carets, kept and chat", caretLines},
      {"long-lines", "lines of a sixteenth of the log: huge names, phrases without weapons", longLines},
      {"distinct-names", "a new name in nearly every record", distinctNames},
      {"prefix-chains", "one name a prefix of thousands, runs of 'a' inside each other", prefixChains},
  };
  return classes;
}

}  // namespace hostile
