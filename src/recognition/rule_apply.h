#pragma once

#include <cstddef>
#include <string_view>

#include "recognition/rules.h"
#include "recognition/text_search.h"

namespace korvex {

// How each kind of rule cuts its record from a line whose phrase begins at
// the 0-based position p. A Sink receives what is found:
//   kill(killer, victim, method), flag(player, label), sentry(name), done(r).
// Each returns true when the line holds what the rule needs (the line is then
// done, with at most one record), false when it changed nothing.
namespace rule_apply {

inline constexpr std::size_t kShortestName = 4;  // names of 3 characters or fewer make no record

template <class Sink>
bool kill(Sink& sink, std::string_view line, std::size_t phraseLength, std::string_view method,
          std::size_t r, std::size_t p) {
  sink.kill(line.substr(p + phraseLength), line.substr(0, p), method);
  sink.done(r);
  return true;
}

template <class Sink>
bool weaponKill(Sink& sink, std::string_view line, std::size_t phraseLength,
                std::string_view weapon, std::string_view method, std::size_t r, std::size_t p) {
  const std::size_t s = p + phraseLength;
  // An earlier occurrence (in the victim's name, or overlapping the phrase)
  // would give the killer a negative length; the next one that leaves room
  // for the "'s" is the weapon.
  const std::size_t w = findFrom(line, weapon, s + 2);
  if (w == std::string_view::npos) return false;
  const std::string_view victim = line.substr(0, p);
  const std::string_view killer = line.substr(s, w - s - 2);
  if (victim.size() >= kShortestName && killer.size() >= kShortestName) {
    sink.kill(killer, victim, method);
  }
  sink.done(r);
  return true;
}

template <class Sink>
bool sentryKill(Sink& sink, std::string_view line, std::size_t phraseLength, std::size_t r,
                std::size_t p) {
  const std::size_t s = p + phraseLength;
  // A line that ends with the phrase names nobody.
  if (s >= line.size()) return false;
  sink.sentry(line.substr(s, line.size() - s - 1));
  sink.done(r);
  return true;
}

template <class Sink>
bool flagEvent(Sink& sink, std::string_view line, std::string_view label, std::size_t r,
               std::size_t p) {
  sink.flag(line.substr(0, p), label);
  sink.done(r);
  return true;
}

template <class Sink>
bool suicide(Sink& sink, std::string_view line, std::size_t r, std::size_t p) {
  sink.kill(kSuicideKiller, line.substr(0, p), kSuicideMethod);
  sink.done(r);
  return true;
}

}  // namespace rule_apply

// Applies one rule to row r, whose phrase begins at position phraseAt of line.
template <class Sink>
bool applyRule(Sink& sink, const Rule& rule, std::string_view line, std::size_t r,
               std::size_t phraseAt) {
  const std::size_t length = rule.phrase.size();
  switch (rule.kind) {
    case RuleKind::PlainKill:
      return rule_apply::kill(sink, line, length, rule.result, r, phraseAt);
    case RuleKind::WeaponKill:
      return rule_apply::weaponKill(sink, line, length, rule.weapon, rule.result, r, phraseAt);
    case RuleKind::SentryKill:
      return rule_apply::sentryKill(sink, line, length, r, phraseAt);
    case RuleKind::FlagEvent:
      return rule_apply::flagEvent(sink, line, rule.result, r, phraseAt);
    case RuleKind::Suicide:
      return rule_apply::suicide(sink, line, r, phraseAt);
  }
  return false;
}

}  // namespace korvex
