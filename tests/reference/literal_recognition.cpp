// Recognition as plain loops: every row of the log-line table against the
// 73 rules in order, then the sweep that removes the marked rows.
#include <string>
#include <vector>

#include "reference/literal_form.h"
#include "reference/literal_rules.h"

namespace korvex::literal {

void MarkLineDone(LiteralForm& form, std::size_t r) { form.List1.set(r, ""); }

bool AddKill(LiteralForm& form, const std::string& line, const std::string& phrase,
             const std::string& method, std::size_t r) {
  const std::size_t p = firstOccurrence(line, phrase);
  if (p == 0) return false;
  const std::string victim = leftChars(line, p - 1);
  const std::string killer = midChars(line, p + phrase.size());
  form.List3.append(victim);
  form.List2.append(killer);
  form.List4.append(method);
  MarkLineDone(form, r);
  return true;
}

bool AddWeaponKill(LiteralForm& form, const std::string& line, const std::string& phrase,
                   const std::string& weapon, const std::string& method, std::size_t r) {
  const std::size_t p = firstOccurrence(line, phrase);
  std::size_t w = firstOccurrence(line, weapon);
  if (p == 0 || w == 0) return false;
  const std::size_t s = p + phrase.size();
  // The weapon text must leave room for the possessive between the phrase
  // and itself; an earlier occurrence (in the victim's name) does not count.
  if (w < s + 2) {
    w = firstOccurrence(line, weapon, s + 2);
    if (w == 0) return false;
  }
  const std::string victim = leftChars(line, p - 1);
  const std::string killer = midChars(line, s, w - s - 2);
  if (victim.size() > 3 && killer.size() > 3) {
    form.List3.append(victim);
    form.List2.append(killer);
    form.List4.append(method);
  }
  MarkLineDone(form, r);
  return true;
}

bool AddSentryKill(LiteralForm& form, const std::string& line, const std::string& phrase,
                   std::size_t r) {
  const std::size_t p = firstOccurrence(line, phrase);
  if (p == 0) return false;
  const std::size_t s = p + phrase.size();
  // A line that ends with the phrase has no name to cut.
  if (s > line.size()) return false;
  form.List10.append(midChars(line, s, line.size() - s));
  MarkLineDone(form, r);
  return true;
}

bool AddFlagEvent(LiteralForm& form, const std::string& line, const std::string& phrase,
                  const std::string& label, std::size_t r) {
  const std::size_t p = firstOccurrence(line, phrase);
  if (p == 0) return false;
  form.List5.append(leftChars(line, p - 1));
  form.List6.append(label);
  MarkLineDone(form, r);
  return true;
}

bool AddSuicide(LiteralForm& form, const std::string& line, const std::string& phrase,
                std::size_t r) {
  const std::size_t p = firstOccurrence(line, phrase);
  if (p == 0) return false;
  form.List2.append("Himself");
  form.List3.append(leftChars(line, p - 1));
  form.List4.append("Suicide");
  MarkLineDone(form, r);
  return true;
}

bool applyRule(LiteralForm& form, const Rule& rule, const std::string& line, std::size_t r) {
  switch (rule.kind) {
    case Kind::PlainKill:
      return AddKill(form, line, rule.phrase, rule.method, r);
    case Kind::WeaponKill:
      return AddWeaponKill(form, line, rule.phrase, rule.weaponOrLabel, rule.method, r);
    case Kind::SentryKill:
      return AddSentryKill(form, line, rule.phrase, r);
    case Kind::FlagEvent:
      return AddFlagEvent(form, line, rule.phrase, rule.weaponOrLabel, r);
    case Kind::Suicide:
      return AddSuicide(form, line, rule.phrase, r);
  }
  return false;
}

void KillCheck(LiteralForm& form) {
  const std::size_t n = form.List1.count();
  for (std::size_t r = 0; r < n; ++r) {
    const std::string line = form.List1.row(r);
    for (const Rule& rule : kRules) {
      if (applyRule(form, rule, line, r)) break;
    }
  }
  // The sweep. Walking from row 0 and removing each empty row, then looking
  // at the same row number again, leaves exactly the rows that are not
  // empty, in their order; they are copied forward in one pass instead, as
  // one removal after another would take time growing with the square of a
  // long table.
  std::vector<std::string> left;
  for (std::size_t r = 0; r < form.List1.count(); ++r) {
    if (!form.List1.row(r).empty()) left.push_back(form.List1.row(r));
  }
  form.List1.clear();
  for (const std::string& row : left) form.List1.append(row);
}

}  // namespace korvex::literal
