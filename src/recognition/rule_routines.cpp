#include "recognition/rule_routines.h"

namespace korvex {
namespace {

constexpr std::size_t kShortestName = 4;  // names of 3 characters or fewer make no record

// Where the routines put what they find: straight into the tables (copying
// the caller's texts), or into a batch of views (the recognition stage).
class TableSink {
 public:
  explicit TableSink(Form1& form) : form_(form) {}
  void kill(std::string_view killer, std::string_view victim, std::string_view method) {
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

template <class Sink>
bool killAt(Sink& sink, std::string_view line, std::size_t phraseLength, std::string_view method,
            std::size_t r, std::size_t p) {
  sink.kill(line.substr(p + phraseLength), line.substr(0, p), method);
  sink.done(r);
  return true;
}

template <class Sink>
bool weaponKillAt(Sink& sink, std::string_view line, std::size_t phraseLength,
                  std::string_view weapon, std::string_view method, std::size_t r, std::size_t p) {
  const std::size_t s = p + phraseLength;
  // An earlier occurrence (in the victim's name, or overlapping the phrase)
  // would give the killer a negative length; the next one that leaves room
  // for the "'s" is the weapon.
  const std::size_t w = line.find(weapon, s + 2);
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
bool sentryKillAt(Sink& sink, std::string_view line, std::size_t phraseLength, std::size_t r,
                  std::size_t p) {
  const std::size_t s = p + phraseLength;
  // A line that ends with the phrase names nobody.
  if (s >= line.size()) return false;
  sink.sentry(line.substr(s, line.size() - s - 1));
  sink.done(r);
  return true;
}

template <class Sink>
bool flagEventAt(Sink& sink, std::string_view line, std::string_view label, std::size_t r,
                 std::size_t p) {
  sink.flag(line.substr(0, p), label);
  sink.done(r);
  return true;
}

template <class Sink>
bool suicideAt(Sink& sink, std::string_view line, std::size_t r, std::size_t p) {
  sink.kill(kSuicideKiller, line.substr(0, p), kSuicideMethod);
  sink.done(r);
  return true;
}

std::size_t find(std::string_view line, std::string_view phrase) { return line.find(phrase); }
constexpr std::size_t kMissing = std::string_view::npos;

}  // namespace

void MarkLineDone(Form1& form, std::size_t r) { form.List1.setStored(r, {}); }

bool AddKill(Form1& form, std::string_view line, std::string_view phrase,
             std::string_view method, std::size_t r) {
  TableSink sink(form);
  const std::size_t p = find(line, phrase);
  return p != kMissing && killAt(sink, line, phrase.size(), method, r, p);
}

bool AddWeaponKill(Form1& form, std::string_view line, std::string_view phrase,
                   std::string_view weapon, std::string_view method, std::size_t r) {
  TableSink sink(form);
  const std::size_t p = find(line, phrase);
  return p != kMissing && weaponKillAt(sink, line, phrase.size(), weapon, method, r, p);
}

bool AddSentryKill(Form1& form, std::string_view line, std::string_view phrase, std::size_t r) {
  TableSink sink(form);
  const std::size_t p = find(line, phrase);
  return p != kMissing && sentryKillAt(sink, line, phrase.size(), r, p);
}

bool AddFlagEvent(Form1& form, std::string_view line, std::string_view phrase,
                  std::string_view label, std::size_t r) {
  TableSink sink(form);
  const std::size_t p = find(line, phrase);
  return p != kMissing && flagEventAt(sink, line, label, r, p);
}

bool AddSuicide(Form1& form, std::string_view line, std::string_view phrase, std::size_t r) {
  TableSink sink(form);
  const std::size_t p = find(line, phrase);
  return p != kMissing && suicideAt(sink, line, r, p);
}

bool applyRuleAt(RecordBatch& batch, const Rule& rule, std::string_view line, std::size_t r,
                 std::size_t phraseAt) {
  const std::size_t length = rule.phrase.size();
  switch (rule.kind) {
    case RuleKind::PlainKill:
      return killAt(batch, line, length, rule.result, r, phraseAt);
    case RuleKind::WeaponKill:
      return weaponKillAt(batch, line, length, rule.weapon, rule.result, r, phraseAt);
    case RuleKind::SentryKill:
      return sentryKillAt(batch, line, length, r, phraseAt);
    case RuleKind::FlagEvent:
      return flagEventAt(batch, line, rule.result, r, phraseAt);
    case RuleKind::Suicide:
      return suicideAt(batch, line, r, phraseAt);
  }
  return false;
}

}  // namespace korvex
