#include "reference/log_generator.h"

#include "reference/literal_rules.h"

namespace korvex::literal {
namespace {

// Rows of the rule table by kind (0-based: rules 1 to 45 are 0 to 44).
constexpr std::size_t kFirstSentryRule = 45;
constexpr std::size_t kFirstFlagRule = 46;
constexpr std::size_t kFirstSuicideRule = 62;

// Names that trip up matching: substrings of each other, "Himself" inside,
// empty and short names, markup characters, high bytes, weapon texts and
// phrase fragments inside names.
const std::vector<std::string> kTrickyNames = {
    "Bob",        "Bobby",       "Bo",          "Anna",          "Ann",
    "anna",       "Himself",     "Himselfish",  "NotHimself",    "",
    "Al",         "X",           "Joe",         "A&B",           "<b>Bold</b>",
    "The \"Pro\"", "Caf\xe9",    "\xff\xfe\x80", "Mr Rocket",     "Dr Grenade",
    "The Light",  "Big Uzi Fan", "Red",         "Blue",          "Napalm Rocket Man",
    "Who saw Me", "Sentry Gun Fan", "Flag Grab", "Bob ",         " Bob",
    "x^y",        "Kappa^",      "Zo\x01\x7f",  "BLUE flag!",    "Pipe Bomb",
    std::string("Nu\0l", 4),
};

const std::vector<std::string> kPossessives = {"^7's", "^7's", "^7's", "'s", "^7^1's", "xx", "", "'"};
const std::vector<std::string> kTails = {"", "", "", ".", "!", "^7", " again"};
const std::vector<std::string> kColourCodes = {"^1", "^2", "^3", "^4", "^5", "^6", "^7", "^8", "^9", "^0"};

}  // namespace

std::uint64_t LogGenerator::next() {
  // splitmix64: the same sequence on every platform and library.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string LogGenerator::randomName() {
  static const std::string letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.'";
  std::string name;
  const std::size_t length = 1 + below(10);
  for (std::size_t k = 0; k < length; ++k) {
    if (chance(3)) {
      name += static_cast<char>(0x80 + below(0x80));
    } else if (chance(2)) {
      name += "&<>\"^"[below(5)];
    } else {
      name += letters[below(letters.size())];
    }
  }
  return name;
}

void LogGenerator::buildPool(const LogShape& shape) {
  pool_.clear();
  if (shape.hostileNames) {
    const std::size_t chain = 1 + below(shape.players / 2 + 1);
    for (std::size_t k = 1; k <= chain && pool_.size() < shape.players; ++k) {
      pool_.push_back(std::string(k, 'a') + (chance(10) ? "b" : ""));
    }
    const std::string prefix = chance(50) ? "Bob" : randomName();
    pool_.push_back(prefix);
    while (pool_.size() < shape.players && chance(90)) pool_.push_back(prefix + randomName());
  }
  while (pool_.size() < shape.players) {
    const unsigned roll = static_cast<unsigned>(below(100));
    if (shape.numberedPlayers && roll < 70) {
      pool_.push_back("Pl" + std::to_string(pool_.size()));
    } else if (roll < 40) {
      pool_.push_back(pickFrom(kTrickyNames));
    } else if (roll < 55 && !pool_.empty()) {
      // A prefix or an extension of a name already in the pool.
      const std::string& other = pickFrom(pool_);
      pool_.push_back(chance(50) ? other.substr(0, below(other.size() + 1)) : other + randomName());
    } else {
      pool_.push_back(randomName());
    }
  }
}

std::string LogGenerator::decorated(const std::string& name) {
  std::string out;
  if (chance(20)) out += pickFrom(kColourCodes);
  for (char c : name) {
    if (chance(8)) out += pickFrom(kColourCodes);
    out += c;
  }
  if (chance(80)) return out + "^7";
  // Caret runs whose result depends on each pass not rescanning its output;
  // the empty ending leaves a name without any colour code, so the line is
  // kept only through another name.
  static const std::vector<std::string> kOddEndings = {"^^7", "^^71", "^7^7", "^^77", "^^^777",
                                                       "5^^1^2^7", ""};
  return out + pickFrom(kOddEndings);
}

// The rules read a line without its colour codes: a code inside the phrase
// or the weapon leaves the text to be found only once the line is stripped.
std::string LogGenerator::codedInside(std::string text) {
  if (chance(8)) text.insert(below(text.size() + 1), pickFrom(kColourCodes));
  return text;
}

std::string LogGenerator::killLine() {
  const Rule& rule = kRules[below(kFirstSentryRule)];
  std::string line = anyName() + codedInside(rule.phrase) + anyName();
  if (rule.kind == Kind::WeaponKill) {
    if (chance(92)) line += pickFrom(kPossessives) + codedInside(rule.weaponOrLabel);
    line += pickFrom(kTails);
  }
  return line;
}

std::string LogGenerator::sentryLine() {
  const std::string phrase = kRules[kFirstSentryRule].phrase;
  const bool plain = chance(30);  // no colour codes at all
  std::string owner = plain ? pickFrom(pool_) : anyName();
  std::string destroyer = plain ? pickFrom(pool_) : anyName();
  switch (below(6)) {
    case 0:
      return owner + "'s" + phrase;  // ends with the phrase
    case 1:
      return owner + "'s" + phrase + destroyer;  // no full stop
    case 2:
      return phrase.substr(1) + destroyer + ".";  // no leading blank
    default:
      return owner + "'s" + phrase + destroyer + ".";
  }
}

bool LogGenerator::placesOnAllowedTeam(std::size_t rule) const {
  const std::string label = kRules[rule].weaponOrLabel;
  if (teams_ == Teams::BlueOnly) return label.find("(Blue)") != std::string::npos;
  if (teams_ == Teams::RedOnly) return label.find("(Red)") != std::string::npos;
  return true;
}

std::string LogGenerator::flagLine() {
  std::size_t number = kFirstFlagRule + below(kFirstSuicideRule - kFirstFlagRule);
  while (!placesOnAllowedTeam(number)) number = kFirstFlagRule + below(kFirstSuicideRule - kFirstFlagRule);
  const Rule& rule = kRules[number];
  std::string phrase = rule.phrase;
  if (chance(5)) phrase.pop_back();  // without its punctuation: not recognised
  return flagPlayer() + phrase + (chance(10) ? "^7" : "");
}

// The player of a flag event; with hostile names now and then several names
// run together, so that the text holds all of them.
std::string LogGenerator::flagPlayer() {
  if (!hostile_ || chance(60)) return anyName();
  std::string text;
  for (std::size_t n = 2 + below(6); n > 0; --n) text += pickFrom(pool_);
  return text + "^7";
}

std::string LogGenerator::suicideLine() {
  const Rule& rule = kRules[kFirstSuicideRule + below(kRules.size() - kFirstSuicideRule)];
  return anyName() + codedInside(rule.phrase);
}

std::string LogGenerator::chatOrNoticeLine() {
  switch (below(10)) {
    case 0:
      return anyName() + ": gg";
    case 1:
      return pickFrom(pool_) + ": no colour here";
    case 2:
      return anyName() + ": " + pickFrom(pool_) + kRules[14].phrase + pickFrom(pool_);
    case 3:
      return anyName() + " entered the game";
    case 4:
      return anyName() + " connected";
    case 5:
      return anyName() + " disconnected";
    case 6:
      return "Unpure client detected^7 " + pickFrom(pool_);
    case 7:
      return "Server command overflow^7";
    case 8:
      return "Changing map to ctf_" + randomName();
    default:
      return "^1R^2e^3d^7 " + randomName();  // coloured but no known message
  }
}

std::string LogGenerator::oddLine() {
  switch (below(12)) {
    case 0:  // two phrases: the first rule in the table order wins
      return anyName() + kRules[14].phrase + anyName() + kRules[14].phrase + anyName();
    case 1:
      return anyName() + kRules[63].phrase + kRules[14].phrase + anyName();
    case 2:  // the line begins with the phrase: an empty name
      return std::string(kRules[below(kRules.size())].phrase) + anyName();
    case 3:
      return anyName() + " Was Railed By " + anyName();
    case 4:  // the weapon text also stands in the victim's name
      return "Mr Rocket^7 almost dodged " + anyName() + "'s Rocket" + pickFrom(kTails);
    case 5:  // the weapon text only in the victim's name
      return "Mr Rocket^7 almost dodged " + anyName();
    case 6:  // the weapon text overlaps the phrase's last blank
      return anyName() + " almost dodged Rocket";
    case 7:
      return anyName() + " ate 's Rocket";
    case 8:
      return "";
    case 9:
      return anyName() + kRules[12].phrase + anyName() + "'s Homing Missile";
    case 10:
      return anyName() + " was laid low by " + anyName() + "'s Sentry Gun Rocket";
    default:
      return randomName() + "^7" + randomName();
  }
}

std::string LogGenerator::messageLine() {
  const unsigned roll = static_cast<unsigned>(below(100));
  if (roll < 40) return teams_ == Teams::Both ? killLine() : suicideLine();
  if (roll < 52) return flagLine();
  if (roll < 60) return suicideLine();
  if (roll < 66) return sentryLine();
  if (roll < 84 || teams_ != Teams::Both) return chatOrNoticeLine();
  return oddLine();
}

// Fresh players, the first placed by a flag event, each next one reached
// only through a kill record with the previous one (and sometimes a suicide
// before it, which must not count), so placing the last one needs as many
// team passes as the chain is long.
std::vector<std::string> LogGenerator::killChain() {
  const std::size_t length = 1 + below(5);
  std::vector<std::string> names;
  const std::string base = "Chain" + std::to_string(chainCounter_++) + "_";
  for (std::size_t k = 0; k <= length; ++k) names.push_back(base + static_cast<char>('a' + k));

  std::vector<std::string> lines;
  const Rule& flag = kRules[kFirstFlagRule + below(kFirstSuicideRule - kFirstFlagRule)];
  lines.push_back(names[0] + "^7" + flag.phrase);
  for (std::size_t k = 0; k < length; ++k) {
    if (chance(30)) lines.push_back(names[k + 1] + "^7" + kRules[kFirstSuicideRule].phrase);
    const Rule& kill = kRules[below(kFirstSentryRule)];
    const bool forward = chance(50);
    const std::string& victim = forward ? names[k + 1] : names[k];
    const std::string& killer = forward ? names[k] : names[k + 1];
    std::string line = victim + "^7" + kill.phrase + killer + "^7";
    if (kill.kind == Kind::WeaponKill) line += std::string("'s") + kill.weaponOrLabel;
    lines.push_back(line);
  }
  return lines;
}

std::string LogGenerator::lineBreak() {
  static const std::vector<std::string> kBreaks = {"\n", "\r\n", "\r", "\n\r"};
  if (breakStyle_ == 3 || chance(5)) return pickFrom(kBreaks);
  return kBreaks[static_cast<std::size_t>(breakStyle_)];
}

std::string LogGenerator::log(const LogShape& shape) {
  breakStyle_ = static_cast<int>(below(4));
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < shape.lines; ++n) lines.push_back(messageLine());
  // Chains woven in at increasing random places, so their order holds.
  const std::size_t chains = teams_ == Teams::Both ? below(3 + shape.lines / 40) : 0;
  for (std::size_t c = 0; c < chains; ++c) {
    std::size_t at = below(lines.size() + 1);
    for (const std::string& line : killChain()) {
      at += below(3);
      if (at > lines.size()) at = lines.size();
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
      ++at;
    }
  }
  if (teams_ == Teams::Both && chance(10) && !lines.empty()) {
    // A line longer than any 16-bit length: a kill by a very long name.
    lines[below(lines.size())] = anyName() + kRules[14].phrase + std::string(40000, 'L') + "^7";
  }
  std::string text;
  for (const std::string& line : lines) text += line + lineBreak();
  if (chance(30)) text += messageLine();  // a last line without a break
  return text;
}

std::vector<std::string> LogGenerator::logs(const LogShape& shape) {
  buildPool(shape);
  teams_ = shape.teams;
  hostile_ = shape.hostileNames;
  std::vector<std::string> result;
  for (std::size_t n = 0; n < shape.logs; ++n) result.push_back(log(shape));
  return result;
}

}  // namespace korvex::literal
