/*
 * Holds the storage and text primitives under the literal stages: emptying tables, growing player
 * slots, tracing progress, and searching and cutting strings. The string functions work together:
 * for a match at position p, leftChars with p - 1 gives the text before it, and midChars from p
 * plus the phrase length gives the text after it.
 */
#include "reference/literal_form.h"

namespace korvex::literal {

// Spelt out here, not taken from the core, on purpose: the comparisons hold
// the core's own list (its names and their order) to this one.
const std::array<const char*, kTallyCount> kTallyMethods = {
    "Rocket Splash",     "Rocket Hit",        "Turret Grenade",   "Proximity Grenade",
    "Hyperblaster",      "Homing Missile",    "MegaChaingun",     "Minigun",
    "Laser Defense",     "Shrapnel Grenade",  "Kamikaze",         "Grenade",
    "Lightning Gun",     "Plasmabomb",        "Sentry Killer",    "SK Splash",
    "Super Shotgun",     "Sentry Rocket",     "Sentry Gun",       "Ion Fuser",
    "Sniper Headshot",   "Sniper Rifle",      "Sniper Legshot",   "Rail Gun",
    "Pipe Bomb",         "Pistol",            "Knife",            "Uzi",
    "Goodyear Grenade",  "Handgrenade Hit",   "Handgrenade Splash", "Disease",
    "Plague Dart",       "Shotgun",           "Napalm Rocket Splash", "Napalm Rocket Hit",
    "Flamethrower",      "Flame Damage",      "Napalm Grenade",   "Freeze Gun",
    "Gauntlet",
};

// Only grows, keeping existing counts and starting new ones at zero. The length of strName stands
// for all the arrays, so they must be resized together.
void Slots::ensure(std::size_t n) {
  if (strName.size() >= n) return;
  strName.resize(n);
  strTeam.resize(n);
  for (auto* counts : {&intFrags, &intDeaths, &intSuicides, &intFlagGrabs, &intFCDefends,
                       &intFlagCaptures, &intFlagDefends, &intBaseDefends, &intFCKills,
                       &intSentKill}) {
    counts->resize(n, 0);
  }
  for (auto& tally : intWeaponKills) tally.resize(n, 0);
}

// Slots, output texts and the progress trace are left as they are.
void LiteralForm::ClearLists() {
  for (Table* table : {&List1, &List2, &List3, &List4, &List5, &List6, &List7, &List8, &List9,
                       &List10}) {
    table->clear();
  }
  for (Table* list : lists.all()) list->clear();
}

void LiteralForm::setProgressValue(Count value) {
  progressTrace.push_back("value " + std::to_string(value));
}

void LiteralForm::setProgressMaximum(Count maximum) {
  progressMaximum = maximum;
  progressTrace.push_back("maximum " + std::to_string(maximum));
}

// The bound lets a match end on the last character: in "abc", "bc" is tried at 2, as 2 + 2 <= 4. A
// start beyond the text gives 0; start must be at least 1.
std::size_t firstOccurrence(const std::string& text, const std::string& find, std::size_t start) {
  // A plain scan, position by position.
  for (std::size_t at = start; at + find.size() <= text.size() + 1; ++at) {
    bool same = true;
    for (std::size_t k = 0; k < find.size() && same; ++k) {
      same = text[at - 1 + k] == find[k];
    }
    if (same) return at;
  }
  return 0;
}

bool contains(const std::string& text, const std::string& find) {
  // Needed because firstOccurrence finds an empty text at position 1 even in an empty one.
  if (text.empty()) return false;
  return firstOccurrence(text, find) != 0;
}

std::string leftChars(const std::string& text, std::size_t n) {
  return text.substr(0, n < text.size() ? n : text.size());
}

std::string midChars(const std::string& text, std::size_t start, std::size_t n) {
  // Without this check, a start more than one past the end would make substr throw.
  if (start > text.size()) return "";
  return text.substr(start - 1, n);
}

std::string midChars(const std::string& text, std::size_t start) {
  if (start > text.size()) return "";
  return text.substr(start - 1);
}

}  // namespace korvex::literal
