#include "recognition/rule_routines.h"

namespace korvex {
namespace {

constexpr std::size_t kShortestName = 4;  // names of 3 characters or fewer make no record

// Appends a row either as a view (text already in the arena or static) or as
// a copy (text that belongs to the caller).
void put(Table& table, std::string_view text, bool stored) {
  if (stored) {
    table.appendStored(text);
  } else {
    table.append(text);
  }
}

void appendKill(Form1& form, std::string_view killer, std::string_view victim,
                std::string_view method, bool stored) {
  put(form.List3, victim, stored);
  put(form.List2, killer, stored);
  put(form.List4, method, stored);
}

bool killAt(Form1& form, std::string_view line, std::size_t phraseLength, std::string_view method,
            std::size_t r, std::size_t p, bool stored) {
  appendKill(form, line.substr(p + phraseLength), line.substr(0, p), method, stored);
  MarkLineDone(form, r);
  return true;
}

bool weaponKillAt(Form1& form, std::string_view line, std::size_t phraseLength,
                  std::string_view weapon, std::string_view method, std::size_t r, std::size_t p,
                  bool stored) {
  const std::size_t s = p + phraseLength;
  // An earlier occurrence (in the victim's name, or overlapping the phrase)
  // would give the killer a negative length; the next one that leaves room
  // for the "'s" is the weapon.
  const std::size_t w = line.find(weapon, s + 2);
  if (w == std::string_view::npos) return false;
  const std::string_view victim = line.substr(0, p);
  const std::string_view killer = line.substr(s, w - s - 2);
  if (victim.size() >= kShortestName && killer.size() >= kShortestName) {
    appendKill(form, killer, victim, method, stored);
  }
  MarkLineDone(form, r);
  return true;
}

bool sentryKillAt(Form1& form, std::string_view line, std::size_t phraseLength, std::size_t r,
                  std::size_t p, bool stored) {
  const std::size_t s = p + phraseLength;
  // A line that ends with the phrase names nobody.
  if (s >= line.size()) return false;
  put(form.List10, line.substr(s, line.size() - s - 1), stored);
  MarkLineDone(form, r);
  return true;
}

bool flagEventAt(Form1& form, std::string_view line, std::string_view label, std::size_t r,
                 std::size_t p, bool stored) {
  put(form.List5, line.substr(0, p), stored);
  put(form.List6, label, stored);
  MarkLineDone(form, r);
  return true;
}

bool suicideAt(Form1& form, std::string_view line, std::size_t r, std::size_t p, bool stored) {
  form.List2.appendStored(kSuicideKiller);
  put(form.List3, line.substr(0, p), stored);
  form.List4.appendStored(kSuicideMethod);
  MarkLineDone(form, r);
  return true;
}

}  // namespace

void MarkLineDone(Form1& form, std::size_t r) { form.List1.setStored(r, {}); }

bool AddKill(Form1& form, std::string_view line, std::string_view phrase,
             std::string_view method, std::size_t r) {
  const std::size_t p = line.find(phrase);
  return p != std::string_view::npos && killAt(form, line, phrase.size(), method, r, p, false);
}

bool AddWeaponKill(Form1& form, std::string_view line, std::string_view phrase,
                   std::string_view weapon, std::string_view method, std::size_t r) {
  const std::size_t p = line.find(phrase);
  return p != std::string_view::npos &&
         weaponKillAt(form, line, phrase.size(), weapon, method, r, p, false);
}

bool AddSentryKill(Form1& form, std::string_view line, std::string_view phrase, std::size_t r) {
  const std::size_t p = line.find(phrase);
  return p != std::string_view::npos && sentryKillAt(form, line, phrase.size(), r, p, false);
}

bool AddFlagEvent(Form1& form, std::string_view line, std::string_view phrase,
                  std::string_view label, std::size_t r) {
  const std::size_t p = line.find(phrase);
  return p != std::string_view::npos && flagEventAt(form, line, label, r, p, false);
}

bool AddSuicide(Form1& form, std::string_view line, std::string_view phrase, std::size_t r) {
  const std::size_t p = line.find(phrase);
  return p != std::string_view::npos && suicideAt(form, line, r, p, false);
}

bool applyRuleAt(Form1& form, const Rule& rule, std::string_view line, std::size_t r,
                 std::size_t phraseAt) {
  const std::size_t length = rule.phrase.size();
  switch (rule.kind) {
    case RuleKind::PlainKill:
      return killAt(form, line, length, rule.result, r, phraseAt, true);
    case RuleKind::WeaponKill:
      return weaponKillAt(form, line, length, rule.weapon, rule.result, r, phraseAt, true);
    case RuleKind::SentryKill:
      return sentryKillAt(form, line, length, r, phraseAt, true);
    case RuleKind::FlagEvent:
      return flagEventAt(form, line, rule.result, r, phraseAt, true);
    case RuleKind::Suicide:
      return suicideAt(form, line, r, phraseAt, true);
  }
  return false;
}

}  // namespace korvex
