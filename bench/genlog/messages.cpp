/*
 * Holds the texts and weights from which the log's lines are put together, and gathers the phrases
 * that must not turn up in player names. GameLog builds a weighted choice from a table's weights
 * and uses the picked index on the same table, while the plain lists are drawn from evenly. Pieces
 * are joined with nothing between them, so the spaces and full stops inside the texts are part of
 * the format. Each array's size is spelled out: a surplus entry fails to compile, but a missing
 * one leaves a default entry at the end.
 */
#include "genlog/messages.h"

namespace genlog {

// In the order in which the analysis tries them, so that a line written for
// one message is never taken for an earlier one.
const std::array<Obituary, 45> kObituaries = {{
    {" almost dodged ", " Napalm Rocket", 6},
    {" almost dodged ", " Rocket", 30},
    {" was popped by ", " Goodyear Grenade", 3},
    {" was fried by ", " Napalm Grenade", 4},
    {" was shredded by ", " Shrapnel Grenade", 4},
    {" caught flak from ", " Shrapnel Grenade", 3},
    {" was popped by ", " Grenade", 14},
    {" ate ", " Napalm Rocket", 5},
    {" ate ", " Rocket", 26},
    {" was chewed up by ", "", 4},
    {" saw ", " Light", 2},
    {" didn't survive ", " Kamikaze run", 2},
    {" ate ", " Homing Missile", 4},
    {" swallowed a burst from ", " Uzi", 6},
    {" was railed by ", "", 14},
    {" was electrocuted by ", "", 8},
    {" was gunned down by ", " Super Shotgun", 16},
    {" 's head was blown off by ", "", 5},
    {" intercepted ", " Sentry Killer", 2},
    {" was liquidated by ", " Sentry Gun Rocket", 3},
    {" was melted ", " Plasmabomb", 2},
    {" was laid low by ", " Sentry Gun", 10},
    {" was sucked into ", " Magnotron", 2},
    {" was sniped by ", "", 10},
    {" was knifed by ", "", 3},
    {" fell for ", " Pipe Bomb", 6},
    {" was plugged by ", " Turret Grenade", 3},
    {" swallowed ", " Proximity Grenade", 3},
    {" was broiled by ", " Flamethrower", 6},
    {" was immolated by ", " Flames", 6},
    {" was too close to ", " Sentry Killer", 2},
    {" got torn up by ", " minigun", 6},
    {" caught ", " Handgrenade", 5},
    {" didn't see ", " Handgrenade", 7},
    {" fell prey to ", " plague", 2},
    {" was poisoned by ", " dart", 2},
    {" had his legs blown out from under him by ", "", 3},
    {" was cored by ", "", 3},
    {" was gunned down by ", "", 18},
    {" was blasted by ", "", 8},
    {" was assassinated by ", "", 3},
    {" was frozen by ", "", 3},
    {" was pummelled by ", "", 2},
    {" was pummeled by ", "", 1},
    {" committed suicide while plagued by ", "", 1},
}};

// Rows for Him or Her are given weight 0 for the other kind of player. Rows for Anyone are drawn
// for both, even where the text says "himself".
const std::array<SuicideMessage, 11> kSuicides = {{
    {" blew himself up.", Speaker::Anyone, 20},
    {" killed himself.", Speaker::Him, 12},
    {" killed herself.", Speaker::Her, 12},
    {" tripped on his own grenade.", Speaker::Him, 8},
    {" tripped on her own grenade.", Speaker::Her, 8},
    {" burned himself.", Speaker::Anyone, 5},
    {" was in the wrong place.", Speaker::Anyone, 4},
    {" cratered.", Speaker::Anyone, 10},
    {" sank like a rock.", Speaker::Anyone, 4},
    {" does a back flip into the lava.", Speaker::Anyone, 3},
    {" was squished.", Speaker::Anyone, 2},
}};

// The flag tells whose team name goes between the two texts: true the player's own, false the
// other side's. A Red player thus "got the BLUE flag!" but "defends the RED base." The weights add
// up to 74, so a capture is 2 deeds in 74.
const std::array<FlagMessage, 8> kFlagDeeds = {{
    {" got the ", false, " flag!", 30},
    {" captured the ", false, " flag!", 2},
    {" fragged ", false, "'s flag carrier!", 12},
    {" defends the ", true, " flag.", 10},
    {" defends the ", true, " base.", 8},
    {" defends ", true, "'s flag carrier against an aggressive enemy", 5},
    {" defends ", true, "'s flag carrier against an agressive enemy", 3},
    {" defends the ", true, "'s flag carrier.", 4},
}};

// Same layout as the deeds, but these lines never touch the score. Returns are twice as frequent
// as losses.
const std::array<FlagMessage, 2> kFlagChatter = {{
    {" returned the ", true, " flag!", 12},
    {" lost the ", false, " flag!", 6},
}};

// Each entry is equally likely, so listing a text twice would double its share.
const std::array<std::string_view, 40> kChat = {
    "gg",           "lol",          "rofl",           "ty",
    "np",           "omg that sentry", "cover me",    "def pls",
    "they have 3 on d", "incoming mid", "flag is out!", "I have the flag, escort!",
    "dont camp",    "sniper on the bridge", "rocket spam again", "who took my ammo",
    "need a nurse", "brb",          "re",             "nice shot",
    "lag...",       "one more map?", "switch teams pls", "gj all",
    "their fc is in the water", "build a sentry at the ramp", "where is our d?", "ez",
    "no way",       "wtf",          "push push push", "hold the base",
    "medic!",       "haha",         "stop spamming",  "any admin here?",
    "glhf",         "afk 2 min",    "mines at the door", "thx",
};

// Each entry is a whole line with no player in it. One is shaped like chat, with a name and a
// colon, though its speaker is not among the players.
const std::array<std::string_view, 12> kServerNotices = {
    "Server command overflow", "Server command overflow^7", "Unpure client detected",
    "Vote failed.",            "Vote passed.",              "Server is full.",
    "5 minutes remaining.",    "1 minute remaining.",       "Sudden death!",
    "Warmup over.",            "console: play nice, no spawn camping", "Fraglimit hit.",
};

// Drawn afresh for each match, so the same map can come up twice in a row.
const std::array<std::string_view, 10> kMaps = {
    "ctf_ruins",  "ctf_twinforts", "ctf_refinery", "ctf_glacier", "ctf_canyon",
    "ctf_docks",  "ctf_mill",      "ctf_citadel",  "ctf_bridges", "ctf_outpost",
};

// Used only in the "changed class to" lines; a player's class is not remembered, so it has no
// bearing on later kills.
const std::array<std::string_view, 10> kClasses = {
    "Marine", "Gunner", "Engineer", "Cyborg", "Sniper",
    "Arsonist", "Assassin", "Recon", "Nurse", "Spy",
};

// A name containing one of these texts could make its line read as a different message. The views
// point to literals and tables that last as long as the program, so they stay valid after the
// return.
std::vector<std::string_view> forbiddenInNames() {
  // These are mainly words that GameLog writes itself or that follow a team name, so the loops
  // below would not collect them.
  std::vector<std::string_view> texts = {
      "Sentry Gun", "connected", "entered the game", "Unpure client detected",
      "Server command overflow", " fell out of the world", " was telefragged by ",
      " changed class to ", " joined the ", " is on the ", " team", " flag", " base",
      " Sentry", " RED", " BLUE",
  };
  for (const Obituary& o : kObituaries) {
    texts.push_back(o.phrase);
    // An empty text occurs in every string, so as a forbidden text it would match any name.
    if (!o.weapon.empty()) texts.push_back(o.weapon);
  }
  for (const SuicideMessage& s : kSuicides) texts.push_back(s.phrase);
  // Only the part before the team name is added, because each part after it contains " flag" or "
  // base", which are listed above. Repeats are kept: " defends the " goes in three times.
  for (const FlagMessage& f : kFlagDeeds) texts.push_back(f.before);
  for (const FlagMessage& f : kFlagChatter) texts.push_back(f.before);
  return texts;
}

}  // namespace genlog
