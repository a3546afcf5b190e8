/*
 * Defines the table that decides which messages are recognised and what is recorded for them. Four
 * small constexpr helpers fill in the fields their kind of rule uses and leave the others empty;
 * the single sentry rule is written out in full. The line recognizer builds its index from this
 * table, and applyRule reads the kind of a rule to choose how the line is cut.
 */
#include "recognition/rules.h"

namespace korvex {
namespace {

// Both phrase and text must occur, the text at least two characters after the phrase, or the rule
// fails and later ones get their turn. The method is separate from the text because the phrase can
// change the meaning: rules 1 and 8 look for the same rocket, but one records a splash and the
// other a hit.
constexpr Rule weapon(int n, std::string_view phrase, std::string_view text,
                      std::string_view method) {
  return {n, RuleKind::WeaponKill, phrase, text, method};
}
// Needs nothing beyond its phrase, so it matches whenever it is tried. The killer is the whole
// rest of the line, including any punctuation at its end.
constexpr Rule plain(int n, std::string_view phrase, std::string_view method) {
  return {n, RuleKind::PlainKill, phrase, {}, method};
}
// The label names the team of the player, not of the flag: taking the BLUE flag is recorded as
// "Flag Grab (Red)", while defending it is "Flag Defense (Blue)".
constexpr Rule flag(int n, std::string_view phrase, std::string_view label) {
  return {n, RuleKind::FlagEvent, phrase, {}, label};
}
// The result stays empty because the suicide routine takes its killer and method from
// kSuicideKiller and kSuicideMethod.
constexpr Rule suicide(int n, std::string_view phrase) {
  return {n, RuleKind::Suicide, phrase, {}, {}};
}

}  // namespace

// Order matters where rules share a phrase: the more specific weapon text goes first, and a plain
// rule goes after the weapon rules. For "Anna almost dodged Bert's Napalm Rocket" rule 1 finds the
// killer "Bert"; rule 2, if tried first, would cut "Bert's Napa". Rule 39 ahead of rule 17 would
// likewise take every Super Shotgun line. Change kRuleCount together with the list: a shorter list
// still compiles and ends in plain rules with an empty phrase. The bit sets of the rule index hold
// at most 128 rules.
const std::array<Rule, kRuleCount> kRules = {{
    weapon(1, " almost dodged ", " Napalm Rocket", "Napalm Rocket Splash"),
    weapon(2, " almost dodged ", " Rocket", "Rocket Splash"),
    weapon(3, " was popped by ", " Goodyear Grenade", "Goodyear Grenade"),
    weapon(4, " was fried by ", " Napalm Grenade", "Napalm Grenade"),
    weapon(5, " was shredded by ", " Shrapnel Grenade", "Shrapnel Grenade"),
    weapon(6, " caught flak from ", " Shrapnel Grenade", "Shrapnel Grenade"),
    weapon(7, " was popped by ", " Grenade", "Grenade"),
    weapon(8, " ate ", " Napalm Rocket", "Napalm Rocket Hit"),
    weapon(9, " ate ", " Rocket", "Rocket Hit"),
    plain(10, " was chewed up by ", "MegaChaingun"),
    weapon(11, " saw ", " Light", "Laser Defense"),
    weapon(12, " didn't survive ", " Kamikaze run", "Kamikaze"),
    weapon(13, " ate ", " Homing Missile", "Homing Missile"),
    weapon(14, " swallowed a burst from ", " Uzi", "Uzi"),
    plain(15, " was railed by ", "Rail Gun"),
    plain(16, " was electrocuted by ", "Lightning Gun"),
    weapon(17, " was gunned down by ", " Super Shotgun", "Super Shotgun"),
    plain(18, " 's head was blown off by ", "Sniper Headshot"),
    weapon(19, " intercepted ", " Sentry Killer", "Sentry Killer"),
    weapon(20, " was liquidated by ", " Sentry Gun Rocket", "Sentry Rocket"),
    weapon(21, " was melted ", " Plasmabomb", "Plasmabomb"),
    weapon(22, " was laid low by ", " Sentry Gun", "Sentry Gun"),
    weapon(23, " was sucked into ", " Magnotron", "Magnotron Grenade"),
    plain(24, " was sniped by ", "Sniper Rifle"),
    plain(25, " was knifed by ", "Knife"),
    weapon(26, " fell for ", " Pipe Bomb", "Pipe Bomb"),
    weapon(27, " was plugged by ", " Turret Grenade", "Turret Grenade"),
    weapon(28, " swallowed ", " Proximity Grenade", "Proximity Grenade"),
    weapon(29, " was broiled by ", " Flamethrower", "Flamethrower"),
    weapon(30, " was immolated by ", " Flames", "Flame Damage"),
    weapon(31, " was too close to ", " Sentry Killer", "SK Splash"),
    weapon(32, " got torn up by ", " minigun", "Minigun"),
    weapon(33, " caught ", " Handgrenade", "Handgrenade Hit"),
    weapon(34, " didn't see ", " Handgrenade", "Handgrenade Splash"),
    weapon(35, " fell prey to ", " plague", "Disease"),
    weapon(36, " was poisoned by ", " dart", "Plague Dart"),
    plain(37, " had his legs blown out from under him by ", "Sniper Legshot"),
    plain(38, " was cored by ", "Ion Fuser"),
    plain(39, " was gunned down by ", "Shotgun"),
    plain(40, " was blasted by ", "Hyperblaster"),
    plain(41, " was assassinated by ", "Pistol"),
    plain(42, " was frozen by ", "Freeze Gun"),
    plain(43, " was pummelled by ", "Gauntlet"),
    plain(44, " was pummeled by ", "Gauntlet"),
    plain(45, " committed suicide while plagued by ", "Disease"),
    {46, RuleKind::SentryKill, " Sentry Gun was destroyed by ", {}, {}},
    flag(47, " defends the BLUE flag.", "Flag Defense (Blue)"),
    flag(48, " got the BLUE flag!", "Flag Grab (Red)"),
    flag(49, " defends the BLUE base.", "Base Defense (Blue)"),
    flag(50, " captured the BLUE flag!", "Flag Capture (Red)"),
    flag(51, " fragged BLUE's flag carrier!", "FC Frag (Red)"),
    flag(52, " defends BLUE's flag carrier against an aggressive enemy", "FC Defense (Blue)"),
    flag(53, " defends BLUE's flag carrier against an agressive enemy", "FC Defense (Blue)"),
    flag(54, " defends the BLUE's flag carrier.", "FC Defense (Blue)"),
    flag(55, " defends the RED flag.", "Flag Defense (Red)"),
    flag(56, " got the RED flag!", "Flag Grab (Blue)"),
    flag(57, " defends the RED base.", "Base Defense (Red)"),
    flag(58, " captured the RED flag!", "Flag Capture (Blue)"),
    flag(59, " fragged RED's flag carrier!", "FC Frag (Blue)"),
    flag(60, " defends RED's flag carrier against an aggressive enemy", "FC Defense (Red)"),
    flag(61, " defends RED's flag carrier against an agressive enemy", "FC Defense (Red)"),
    flag(62, " defends the RED's flag carrier.", "FC Defense (Red)"),
    suicide(63, " blew himself up."),
    suicide(64, " killed himself."),
    suicide(65, " killed herself."),
    suicide(66, " tripped on his own grenade."),
    suicide(67, " tripped on her own grenade."),
    suicide(68, " burned himself."),
    suicide(69, " was in the wrong place."),
    suicide(70, " cratered."),
    suicide(71, " sank like a rock."),
    suicide(72, " does a back flip into the lava."),
    suicide(73, " was squished."),
}};

}  // namespace korvex
