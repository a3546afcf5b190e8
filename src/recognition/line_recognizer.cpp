/*
 * Matches log lines against kRules by scanning each line once for the rules' phrases, then trying
 * just the rules whose phrase turned up. The phrase index is shared by the recognizers, while each
 * keeps its own scan state. What a matching rule extracts goes through a sink into a
 * RecognizedLines, and a whole-table walk adds one mark per row beside it.
 */
#include "recognition/line_recognizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "recognition/rule_apply.h"
#include "recognition/rules.h"

namespace korvex {
namespace {

std::vector<std::string_view> distinctPhrases() {
  std::vector<std::string_view> phrases;
  for (const Rule& rule : kRules) {
    if (std::find(phrases.begin(), phrases.end(), rule.phrase) == phrases.end()) {
      phrases.push_back(rule.phrase);
    }
  }
  return phrases;
}

// The distinct phrases of the rules, their automaton, and for each phrase the
// rules that use it as a bit set over rule positions (73 rules fit in two
// words). Built once; never changes afterwards.
struct RuleIndex {
  // A phrase's position here is its id in the matcher and in rulesOfPhrase. Members initialise in
  // declaration order, so this one must stay ahead of both.
  std::vector<std::string_view> phrases = distinctPhrases();
  PhraseMatcher matcher{phrases};
  std::vector<std::size_t> phraseOfRule;
  std::vector<std::array<std::uint64_t, 2>> rulesOfPhrase{phrases.size(), {0, 0}};

  RuleIndex() {
    for (const Rule& rule : kRules) {
      const auto id = static_cast<std::size_t>(
          std::find(phrases.begin(), phrases.end(), rule.phrase) - phrases.begin());
      const auto position = phraseOfRule.size();
      phraseOfRule.push_back(id);
      // Rule 70, for example, sets bit 6 of word 1; two words cover positions 0 to 127.
      rulesOfPhrase[id][position / 64] |= std::uint64_t{1} << (position % 64);
    }
  }
};

const RuleIndex& ruleIndex() {
  static const RuleIndex index;
  return index;
}

// Adds records to a run; the row is noted by the caller.
struct RunSink {
  RecognizedLines& into;
  void kill(std::string_view killer, std::string_view victim, std::string_view method) {
    into.addKill(killer, victim, method);
  }
  void flag(std::string_view player, std::string_view label) {
    into.addFlag(player, label);
  }
  void sentry(std::string_view name) { into.sentries.push_back(name); }
  void done(std::size_t) {}
};

}  // namespace

LineRecognizer::LineRecognizer() : scan_(ruleIndex().matcher) {}

bool LineRecognizer::recognise(std::string_view line, RecognizedLines& into) {
  const RuleIndex& index = ruleIndex();
  std::array<std::uint64_t, 2> candidates{0, 0};
  index.matcher.scan(line, scan_, [&](std::size_t phrase) {
    candidates[0] |= index.rulesOfPhrase[phrase][0];
    candidates[1] |= index.rulesOfPhrase[phrase][1];
  });
  RunSink sink{into};
  for (std::size_t word = 0; word < candidates.size(); ++word) {
    // Taking the lowest set bit first tries candidates in kRules order, so the earliest rule that
    // applies wins; a candidate that does not apply passes the line on to the next.
    for (std::uint64_t rules = candidates[word]; rules != 0; rules &= rules - 1) {
      const std::size_t position = word * 64 + static_cast<std::size_t>(std::countr_zero(rules));
      const std::size_t phraseAt = scan_.firstAt(index.phraseOfRule[position]);
      if (applyRule(sink, kRules[position], line, 0, phraseAt)) return true;
    }
  }
  return false;
}

RowRecognizerFactory LineRecognizer::factory() {
  return [] { return std::make_unique<LineRecognizer>(); };
}

void LineRecognizer::recogniseAll(const Table& table, std::size_t first, std::size_t last,
                                  RecognizedLines& into) {
  into.recognised.reserve(into.recognised.size() + (last - first));
  constexpr std::size_t kRowsBetweenNotes = 4096;
  for (std::size_t r = first; r < last; ++r) {
    if ((r - first) % kRowsBetweenNotes == 0) into.walked(r - first, last - first);
    // Unmatched rows get a 0, keeping marks aligned with rows: List1Sweep finds a row by its
    // mark's position.
    into.recognised.push_back(recognise(table.row(r), into) ? 1 : 0);
  }
  into.settle();
}

}  // namespace korvex
