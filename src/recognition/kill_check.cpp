#include "recognition/kill_check.h"

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "io/parallel.h"
#include "data/phrase_matcher.h"
#include "recognition/rule_apply.h"
#include "recognition/rules.h"

namespace korvex {
namespace {

// The distinct phrases of the rules, and for each phrase the rules that use it
// as a bit set over rule positions (73 rules fit in two words).
struct RuleIndex {
  std::vector<std::string_view> phrases;
  std::vector<std::size_t> phraseOfRule;
  std::vector<std::array<std::uint64_t, 2>> rulesOfPhrase;

  RuleIndex() {
    for (const Rule& rule : kRules) {
      std::size_t id = 0;
      while (id < phrases.size() && phrases[id] != rule.phrase) ++id;
      if (id == phrases.size()) {
        phrases.push_back(rule.phrase);
        rulesOfPhrase.push_back({0, 0});
      }
      const auto position = phraseOfRule.size();
      phraseOfRule.push_back(id);
      rulesOfPhrase[id][position / 64] |= std::uint64_t{1} << (position % 64);
    }
  }
};

const RuleIndex& ruleIndex() {
  static const RuleIndex index;
  return index;
}

constexpr std::uint8_t kNoRule = 0xFF;

// Counts what the rules would record, without recording it.
struct CountingSink {
  std::size_t kills = 0, flags = 0, sentries = 0;
  void kill(std::string_view, std::string_view, std::string_view) { ++kills; }
  void flag(std::string_view, std::string_view) { ++flags; }
  void sentry(std::string_view) { ++sentries; }
  void done(std::size_t) {}
};

// Writes records into rows set aside for them, and marks the lines done.
struct FillingSink {
  std::span<std::string_view> killers, victims, methods, flagPlayers, flagLabels, sentries, lines;
  std::size_t kill_ = 0, flag_ = 0, sentry_ = 0;

  void kill(std::string_view killer, std::string_view victim, std::string_view method) {
    killers[kill_] = killer;
    victims[kill_] = victim;
    methods[kill_++] = method;
  }
  void flag(std::string_view player, std::string_view label) {
    flagPlayers[flag_] = player;
    flagLabels[flag_++] = label;
  }
  void sentry(std::string_view name) { sentries[sentry_++] = name; }
  void done(std::size_t r) { lines[r] = {}; }
};

// The first rule that matches the line, trying in rule order only the rules
// whose phrase occurs in it: the result is that of trying all 73 one by one,
// since a rule whose phrase is missing never matches.
std::uint8_t firstMatch(std::string_view line, PhraseMatcher& matcher, const RuleIndex& index,
                        CountingSink& counts) {
  std::array<std::uint64_t, 2> candidates{0, 0};
  matcher.scan(line, [&](std::size_t phrase) {
    candidates[0] |= index.rulesOfPhrase[phrase][0];
    candidates[1] |= index.rulesOfPhrase[phrase][1];
  });
  for (std::size_t word = 0; word < candidates.size(); ++word) {
    while (candidates[word] != 0) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(candidates[word]));
      candidates[word] &= candidates[word] - 1;
      const std::size_t position = word * 64 + bit;
      const std::size_t phraseAt = matcher.firstAt(index.phraseOfRule[position]);
      if (applyRule(counts, kRules[position], line, 0, phraseAt)) {
        return static_cast<std::uint8_t>(position);
      }
    }
  }
  return kNoRule;
}

constexpr std::size_t kMinimumRowsPerPiece = 32 * 1024;

}  // namespace

void KillCheck(Form1& form) {
  const RuleIndex& index = ruleIndex();
  // The rules never change: the automaton is built once.
  static const PhraseMatcher matcher(index.phrases);
  const std::span<const std::string_view> rows = form.List1.rows();
  const std::size_t n = rows.size();

  // Lines are independent, so pieces of the table are recognised side by
  // side. First each piece finds every line's rule and counts its records;
  // then the records get their rows, in line order, and each piece cuts its
  // records straight into them. Nothing is held twice.
  const std::size_t pieces = pieceCount(n, kMinimumRowsPerPiece);
  const auto first = [&](std::size_t piece) { return n * piece / pieces; };
  std::vector<std::uint8_t> ruleOfRow(n, kNoRule);
  std::vector<CountingSink> counts(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    PhraseMatcher own = matcher;
    for (std::size_t r = first(piece); r < first(piece + 1); ++r) {
      ruleOfRow[r] = firstMatch(rows[r], own, index, counts[piece]);
    }
  });

  CountingSink total;
  std::vector<CountingSink> offsets(pieces);
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    offsets[piece] = total;
    total.kills += counts[piece].kills;
    total.flags += counts[piece].flags;
    total.sentries += counts[piece].sentries;
  }
  const FillingSink all{form.List2.appendForFill(total.kills),  form.List3.appendForFill(total.kills),
                        form.List4.appendForFill(total.kills),  form.List5.appendForFill(total.flags),
                        form.List6.appendForFill(total.flags),  form.List10.appendForFill(total.sentries),
                        form.List1.rowsForFill()};
  forEachPiece(pieces, [&](std::size_t piece) {
    const CountingSink& at = offsets[piece];
    FillingSink sink = all;
    for (auto* column : {&sink.killers, &sink.victims, &sink.methods}) {
      *column = column->subspan(at.kills);
    }
    sink.flagPlayers = sink.flagPlayers.subspan(at.flags);
    sink.flagLabels = sink.flagLabels.subspan(at.flags);
    sink.sentries = sink.sentries.subspan(at.sentries);
    for (std::size_t r = first(piece); r < first(piece + 1); ++r) {
      if (ruleOfRow[r] == kNoRule) continue;
      const Rule& rule = kRules[ruleOfRow[r]];
      const std::string_view line = rows[r];
      applyRule(sink, rule, line, r, line.find(rule.phrase));
    }
  });

  form.List1.keepIf([&](std::size_t r) { return !form.List1.row(r).empty(); });
}

}  // namespace korvex
