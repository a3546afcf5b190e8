/*
 * Holds the layout of the report's weapon tables as data: which tables there are, which columns
 * each has, and which counts earn a player a row. Each count is a ClassCell that
 * ReportNumbers::cell() resolves for a player, and ReportNumbers::shownIn() tests a table's
 * filter. Code that walks classTables() therefore follows a change made here.
 */
#include "report/report_layout.h"

#include "data/weapon_methods.h"

namespace korvex {
namespace {

// Turns a weapon method's name into a cell holding its index, which makes ReportNumbers::cell()
// read that weapon's kills.
ClassCell tally(std::string_view method) { return weaponIndex(method); }

// The empty cell: ReportNumbers::cell() then reads intSentKill instead of a weapon tally.
constexpr ClassCell kSentryKills = std::nullopt;

}  // namespace

const std::vector<ClassTable>& classTables() {
  // Built on the first call and shared by later ones. In a column the first text is the printed
  // heading and the second the method looked up, and they may differ: "Homer" counts "Homing
  // Missile". Headings must be unique within a table, because the JSON export uses them as keys. A
  // filter may leave columns out: a player whose only Marine kills are by Hyperblaster gets no
  // Marine row. One method may serve two tables: "Super Shotgun" is a column under Engineer and,
  // as "SSG", under Assassin/Recon/Nurse, showing the same count in both, and neither filter
  // includes it.
  static const std::vector<ClassTable> tables = {
      {"Marine",
       {{"Rocket Splash", tally("Rocket Splash")},
        {"Rocket Hit", tally("Rocket Hit")},
        {"Turret Gren", tally("Turret Grenade")},
        {"Proxy Gren", tally("Proximity Grenade")},
        {"Hyperblaster", tally("Hyperblaster")},
        {"Homer", tally("Homing Missile")}},
       {tally("Rocket Splash"), tally("Rocket Hit")}},
      {"Gunner",
       {{"Megachaingun", tally("MegaChaingun")},
        {"Minigun", tally("Minigun")},
        {"Laser Def", tally("Laser Defense")},
        {"Shrapnel Grenade", tally("Shrapnel Grenade")}},
       {tally("MegaChaingun"), tally("Laser Defense")}},
      {"Engineer",
       {{"Super Shotgun", tally("Super Shotgun")},
        {"Sentry Rocket", tally("Sentry Rocket")},
        {"Sentry", tally("Sentry Gun")},
        {"Ion Fuser", tally("Ion Fuser")}},
       {tally("Sentry Gun"), tally("Sentry Rocket"), tally("Ion Fuser")}},
      {"Cyborg",
       {{"Kamikazi", tally("Kamikaze")},
        {"Grenade", tally("Grenade")},
        {"Lightning Gun", tally("Lightning Gun")},
        {"Plasma", tally("Plasmabomb")},
        {"Sentry KillerK", tally("Sentry Killer")},
        {"SK Splash", tally("SK Splash")},
        {"Sentry Kills", kSentryKills}},
       {tally("Plasmabomb"), tally("Kamikaze"), kSentryKills}},
      {"Sniper",
       {{"Headshot", tally("Sniper Headshot")},
        {"Sniper Rifle", tally("Sniper Rifle")},
        {"Legshot", tally("Sniper Legshot")},
        {"Railgun", tally("Rail Gun")},
        {"Pipebombs", tally("Pipe Bomb")}},
       {tally("Sniper Headshot"), tally("Sniper Rifle"), tally("Rail Gun")}},
      {"Arsonist",
       {{"Napalm RL Splash", tally("Napalm Rocket Splash")},
        {"Napalm RL Hit", tally("Napalm Rocket Hit")},
        {"Flamethrower", tally("Flamethrower")},
        {"Flame Damage", tally("Flame Damage")},
        {"Napalm Grenade", tally("Napalm Grenade")},
        {"Freeze Gun", tally("Freeze Gun")}},
       {tally("Flamethrower"), tally("Flame Damage"), tally("Napalm Rocket Hit"),
        tally("Napalm Rocket Splash")}},
      {"Assassin/Recon/Nurse",
       {{"Pistol", tally("Pistol")},
        {"Knife", tally("Knife")},
        {"Uzi", tally("Uzi")},
        {"Goodyear", tally("Goodyear Grenade")},
        {"Disease", tally("Disease")},
        {"Plague Dart", tally("Plague Dart")},
        {"SSG", tally("Super Shotgun")}},
       {tally("Pistol"), tally("Knife"), tally("Uzi"), tally("Goodyear Grenade"), tally("Disease"),
        tally("Plague Dart")}},
      {"Other",
       {{"Handgrenade Hit", tally("Handgrenade Hit")},
        {"Handgrenade Splash", tally("Handgrenade Splash")},
        {"Shotgun", tally("Shotgun")},
        {"Gauntlet", tally("Gauntlet")}},
       {tally("Handgrenade Hit"), tally("Handgrenade Splash"), tally("Shotgun"),
        tally("Gauntlet")}},
  };
  return tables;
}

}  // namespace korvex
