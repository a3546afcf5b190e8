/*
 * Holds the table that turns a game message into a kill, a sentry loss, a flag event or a suicide.
 * Each entry pairs a phrase with the kind of record it leads to and the texts that go with it, and
 * applyRule passes a line to the routine for that kind. The position of an entry is part of its
 * meaning: the order settles which of several fitting rules is tried first, and the log generator
 * picks entries by index. The table is constant and holds only pointers to string literals, so
 * reading it needs no set-up.
 */
#pragma once
// The 73 recognition rules in the order of trial, as plain data. The
// literal recognition applies them; the log generator writes lines for them.
// They are spelt out here, not taken from the core's rule table, so that a
// wrong phrase, weapon text or method there shows up as a difference.

#include <array>
#include <cstddef>
#include <string>

#include "reference/literal_form.h"

namespace korvex::literal {

// The kind tells which fields of a rule count. Both kill kinds have a name on each side of the
// phrase, victim first, and WeaponKill also has a weapon text after the killer. A SentryKill or
// Suicide rests on the phrase alone, and a FlagEvent adds a label.
enum class Kind { PlainKill, WeaponKill, SentryKill, FlagEvent, Suicide };

// A field that a kind does not use holds an empty string and not a null pointer, so it can be
// compared or joined without a test.
struct Rule {
  Kind kind;
  // Every phrase starts with a blank, which separates it from the name in front; those of the
  // kills also end with one.
  const char* phrase;
  // A flag label holds the event and, in brackets, the team of the acting player, not of the flag:
  // getting the BLUE flag gives Flag Grab (Red). GetFlagInfo searches the label for both parts.
  const char* weaponOrLabel;  // weapon text, flag label, or "" for the others
  // The method need not be unique: both spellings of pummelled lead to Gauntlet.
  const char* method;         // kill rules only
};

// Where one weapon text contains another, the longer one must come first: ' Napalm Rocket' also
// contains ' Rocket', so the Napalm rule stands before the plain one under the same phrase.
// Likewise Super Shotgun stands before the plain kill ' was gunned down by '. The kinds are
// grouped as well: indexes 0 to 44 are kills, 45 the sentry, 46 to 61 flag events and 62 to 72
// suicides. The generator relies on these bounds, so inserting a rule means updating its constants
// and its fixed indexes such as 14.
inline constexpr std::array<Rule, 73> kRules = {{
    {Kind::WeaponKill, " almost dodged ", " Napalm Rocket", "Napalm Rocket Splash"},
    {Kind::WeaponKill, " almost dodged ", " Rocket", "Rocket Splash"},
    {Kind::WeaponKill, " was popped by ", " Goodyear Grenade", "Goodyear Grenade"},
    {Kind::WeaponKill, " was fried by ", " Napalm Grenade", "Napalm Grenade"},
    {Kind::WeaponKill, " was shredded by ", " Shrapnel Grenade", "Shrapnel Grenade"},
    {Kind::WeaponKill, " caught flak from ", " Shrapnel Grenade", "Shrapnel Grenade"},
    {Kind::WeaponKill, " was popped by ", " Grenade", "Grenade"},
    {Kind::WeaponKill, " ate ", " Napalm Rocket", "Napalm Rocket Hit"},
    {Kind::WeaponKill, " ate ", " Rocket", "Rocket Hit"},
    {Kind::PlainKill, " was chewed up by ", "", "MegaChaingun"},
    {Kind::WeaponKill, " saw ", " Light", "Laser Defense"},
    {Kind::WeaponKill, " didn't survive ", " Kamikaze run", "Kamikaze"},
    {Kind::WeaponKill, " ate ", " Homing Missile", "Homing Missile"},
    {Kind::WeaponKill, " swallowed a burst from ", " Uzi", "Uzi"},
    {Kind::PlainKill, " was railed by ", "", "Rail Gun"},
    {Kind::PlainKill, " was electrocuted by ", "", "Lightning Gun"},
    {Kind::WeaponKill, " was gunned down by ", " Super Shotgun", "Super Shotgun"},
    {Kind::PlainKill, " 's head was blown off by ", "", "Sniper Headshot"},
    {Kind::WeaponKill, " intercepted ", " Sentry Killer", "Sentry Killer"},
    {Kind::WeaponKill, " was liquidated by ", " Sentry Gun Rocket", "Sentry Rocket"},
    {Kind::WeaponKill, " was melted ", " Plasmabomb", "Plasmabomb"},
    {Kind::WeaponKill, " was laid low by ", " Sentry Gun", "Sentry Gun"},
    {Kind::WeaponKill, " was sucked into ", " Magnotron", "Magnotron Grenade"},
    {Kind::PlainKill, " was sniped by ", "", "Sniper Rifle"},
    {Kind::PlainKill, " was knifed by ", "", "Knife"},
    {Kind::WeaponKill, " fell for ", " Pipe Bomb", "Pipe Bomb"},
    {Kind::WeaponKill, " was plugged by ", " Turret Grenade", "Turret Grenade"},
    {Kind::WeaponKill, " swallowed ", " Proximity Grenade", "Proximity Grenade"},
    {Kind::WeaponKill, " was broiled by ", " Flamethrower", "Flamethrower"},
    {Kind::WeaponKill, " was immolated by ", " Flames", "Flame Damage"},
    {Kind::WeaponKill, " was too close to ", " Sentry Killer", "SK Splash"},
    {Kind::WeaponKill, " got torn up by ", " minigun", "Minigun"},
    {Kind::WeaponKill, " caught ", " Handgrenade", "Handgrenade Hit"},
    {Kind::WeaponKill, " didn't see ", " Handgrenade", "Handgrenade Splash"},
    {Kind::WeaponKill, " fell prey to ", " plague", "Disease"},
    {Kind::WeaponKill, " was poisoned by ", " dart", "Plague Dart"},
    {Kind::PlainKill, " had his legs blown out from under him by ", "", "Sniper Legshot"},
    {Kind::PlainKill, " was cored by ", "", "Ion Fuser"},
    {Kind::PlainKill, " was gunned down by ", "", "Shotgun"},
    {Kind::PlainKill, " was blasted by ", "", "Hyperblaster"},
    {Kind::PlainKill, " was assassinated by ", "", "Pistol"},
    {Kind::PlainKill, " was frozen by ", "", "Freeze Gun"},
    {Kind::PlainKill, " was pummelled by ", "", "Gauntlet"},
    {Kind::PlainKill, " was pummeled by ", "", "Gauntlet"},
    {Kind::PlainKill, " committed suicide while plagued by ", "", "Disease"},
    {Kind::SentryKill, " Sentry Gun was destroyed by ", "", ""},
    {Kind::FlagEvent, " defends the BLUE flag.", "Flag Defense (Blue)", ""},
    {Kind::FlagEvent, " got the BLUE flag!", "Flag Grab (Red)", ""},
    {Kind::FlagEvent, " defends the BLUE base.", "Base Defense (Blue)", ""},
    {Kind::FlagEvent, " captured the BLUE flag!", "Flag Capture (Red)", ""},
    {Kind::FlagEvent, " fragged BLUE's flag carrier!", "FC Frag (Red)", ""},
    {Kind::FlagEvent, " defends BLUE's flag carrier against an aggressive enemy", "FC Defense (Blue)", ""},
    {Kind::FlagEvent, " defends BLUE's flag carrier against an agressive enemy", "FC Defense (Blue)", ""},
    {Kind::FlagEvent, " defends the BLUE's flag carrier.", "FC Defense (Blue)", ""},
    {Kind::FlagEvent, " defends the RED flag.", "Flag Defense (Red)", ""},
    {Kind::FlagEvent, " got the RED flag!", "Flag Grab (Blue)", ""},
    {Kind::FlagEvent, " defends the RED base.", "Base Defense (Red)", ""},
    {Kind::FlagEvent, " captured the RED flag!", "Flag Capture (Blue)", ""},
    {Kind::FlagEvent, " fragged RED's flag carrier!", "FC Frag (Blue)", ""},
    {Kind::FlagEvent, " defends RED's flag carrier against an aggressive enemy", "FC Defense (Red)", ""},
    {Kind::FlagEvent, " defends RED's flag carrier against an agressive enemy", "FC Defense (Red)", ""},
    {Kind::FlagEvent, " defends the RED's flag carrier.", "FC Defense (Red)", ""},
    {Kind::Suicide, " blew himself up.", "", ""},
    {Kind::Suicide, " killed himself.", "", ""},
    {Kind::Suicide, " killed herself.", "", ""},
    {Kind::Suicide, " tripped on his own grenade.", "", ""},
    {Kind::Suicide, " tripped on her own grenade.", "", ""},
    {Kind::Suicide, " burned himself.", "", ""},
    {Kind::Suicide, " was in the wrong place.", "", ""},
    {Kind::Suicide, " cratered.", "", ""},
    {Kind::Suicide, " sank like a rock.", "", ""},
    {Kind::Suicide, " does a back flip into the lava.", "", ""},
    {Kind::Suicide, " was squished.", "", ""},
}};

// Applies one rule to row r of List1, whose text is line, through the
// routine of its kind.
bool applyRule(LiteralForm& form, const Rule& rule, const std::string& line, std::size_t r);

}  // namespace korvex::literal
