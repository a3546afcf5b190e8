#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace genlog {

// The message texts the game client writes, with how often each turns up in
// a typical match (relative weights within their group).

// A death message: "Victim" phrase "Killer", or for a weapon kill
// "Victim" phrase "Killer's" weapon.
struct Obituary {
  std::string_view phrase;
  std::string_view weapon;  // empty: no weapon named
  unsigned weight;
};
extern const std::array<Obituary, 45> kObituaries;

enum class Speaker { Anyone, Him, Her };
struct SuicideMessage {
  std::string_view phrase;
  Speaker speaker;
  unsigned weight;
};
extern const std::array<SuicideMessage, 11> kSuicides;

// "Player" before TEAM after, where TEAM is the player's own team word or
// the enemy's ("RED", "BLUE").
struct FlagMessage {
  std::string_view before;
  bool ownTeam;
  std::string_view after;
  unsigned weight;
};
// The events that credit a player with a flag or base deed.
extern const std::array<FlagMessage, 8> kFlagDeeds;
// Flag messages that credit nobody: returns and losses.
extern const std::array<FlagMessage, 2> kFlagChatter;

inline constexpr std::string_view kSentryDestroyed = "'s Sentry Gun was destroyed by ";

extern const std::array<std::string_view, 40> kChat;
extern const std::array<std::string_view, 12> kServerNotices;
extern const std::array<std::string_view, 10> kMaps;
extern const std::array<std::string_view, 10> kClasses;

// Texts that must not occur inside a player name (checked with a blank on
// either side of it): every message phrase and weapon, and the words that
// decide where a log line goes.
std::vector<std::string_view> forbiddenInNames();

}  // namespace genlog
