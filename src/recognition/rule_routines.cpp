/*
 * Runs a single rule on a single line without the phrase index, writing straight to the form. Each
 * Add routine has withPhrase search for the phrase and pass its position to the matching
 * rule_apply function, which reports to a TableSink. That function refuses a line before it
 * touches the sink, so a false result leaves the tables as they were.
 */
#include "recognition/rule_routines.h"

#include "recognition/rule_apply.h"

namespace korvex {
namespace {

// Straight into the tables, copying the caller's texts.
class TableSink {
 public:
  explicit TableSink(Form1& form) : form_(form) {}
  void kill(std::string_view killer, std::string_view victim, std::string_view method) {
    // One append to each of the three lists per kill keeps them in step: the same index in List2,
    // List3 and List4 is the same kill.
    form_.List3.append(victim);
    form_.List2.append(killer);
    form_.List4.append(method);
  }
  void flag(std::string_view player, std::string_view label) {
    form_.List5.append(player);
    form_.List6.append(label);
  }
  void sentry(std::string_view name) { form_.List10.append(name); }
  void done(std::size_t r) { MarkLineDone(form_, r); }

 private:
  Form1& form_;
};

// Finds the phrase, then lets the rule's kind cut the record.
template <class Apply>
bool withPhrase(Form1& form, std::string_view line, std::string_view phrase, Apply apply) {
  // Only the first occurrence counts. In "Anna was railed by Bert" p is 4 and the phrase has 15
  // characters, so the killer starts at 19.
  const std::size_t p = line.find(phrase);
  if (p == std::string_view::npos) return false;
  TableSink sink(form);
  return apply(sink, p);
}

}  // namespace

// The rule functions mark the row only after handing over the record, so a line that is a view of
// row r is still intact while its names are copied.
void MarkLineDone(Form1& form, std::size_t r) { form.List1.setStored(r, {}); }

bool AddKill(Form1& form, std::string_view line, std::string_view phrase,
             std::string_view method, std::size_t r) {
  return withPhrase(form, line, phrase, [&](TableSink& sink, std::size_t p) {
    return rule_apply::kill(sink, line, phrase.size(), method, r, p);
  });
}

bool AddWeaponKill(Form1& form, std::string_view line, std::string_view phrase,
                   std::string_view weapon, std::string_view method, std::size_t r) {
  return withPhrase(form, line, phrase, [&](TableSink& sink, std::size_t p) {
    // For "Anna was fried by Bert's Napalm Grenade" the phrase ends at 18 and the weapon begins at
    // 24, so the killer has 24 - 18 - 2 = 4 characters, just enough for a record.
    return rule_apply::weaponKill(sink, line, phrase.size(), weapon, method, r, p);
  });
}

bool AddSentryKill(Form1& form, std::string_view line, std::string_view phrase, std::size_t r) {
  return withPhrase(form, line, phrase, [&](TableSink& sink, std::size_t p) {
    return rule_apply::sentryKill(sink, line, phrase.size(), r, p);
  });
}

bool AddFlagEvent(Form1& form, std::string_view line, std::string_view phrase,
                  std::string_view label, std::size_t r) {
  return withPhrase(form, line, phrase, [&](TableSink& sink, std::size_t p) {
    return rule_apply::flagEvent(sink, line, label, r, p);
  });
}

bool AddSuicide(Form1& form, std::string_view line, std::string_view phrase, std::size_t r) {
  return withPhrase(form, line, phrase, [&](TableSink& sink, std::size_t p) {
    return rule_apply::suicide(sink, line, r, p);
  });
}

}  // namespace korvex
