#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace korvex {

enum class RuleKind { PlainKill, WeaponKill, SentryKill, FlagEvent, Suicide };

// One message rule. Every phrase begins with a blank; kill phrases also end
// with one, so names are cut without the blanks around the phrase.
struct Rule {
  int number;               // place in the order of trial, 1 to 73
  RuleKind kind;
  std::string_view phrase;  // must occur in the line
  std::string_view weapon;  // weapon kills only: must occur too
  std::string_view result;  // method of a kill rule, label of a flag event
};

inline constexpr std::size_t kRuleCount = 73;

// The rules in their order of trial: the first that matches a line wins.
extern const std::array<Rule, kRuleCount> kRules;

inline constexpr std::string_view kSuicideKiller = "Himself";
inline constexpr std::string_view kSuicideMethod = "Suicide";

}  // namespace korvex
