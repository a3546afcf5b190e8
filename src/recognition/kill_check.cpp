#include "recognition/kill_check.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "io/parallel.h"
#include "recognition/phrase_matcher.h"
#include "recognition/record_batch.h"
#include "recognition/rule_routines.h"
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

// Tries, in rule order, only the rules whose phrase occurs in the line: the
// result is that of trying all 73 one by one, since a rule whose phrase is
// missing never matches.
void recognise(std::string_view line, std::size_t r, PhraseMatcher& matcher,
               const RuleIndex& index, RecordBatch& batch) {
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
      if (applyRuleAt(batch, kRules[position], line, r, phraseAt)) return;
    }
  }
}

constexpr std::size_t kMinimumRowsPerPiece = 32 * 1024;

}  // namespace

void KillCheck(Form1& form) {
  const RuleIndex& index = ruleIndex();
  const PhraseMatcher matcher(index.phrases);
  const std::vector<std::string_view>& rows = form.List1.rows();
  const std::size_t n = rows.size();

  // Lines are independent: recognise pieces of the table side by side, then
  // append their records in line order.
  const std::size_t pieces = pieceCount(n, kMinimumRowsPerPiece);
  std::vector<RecordBatch> batches(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    PhraseMatcher own = matcher;
    const std::size_t first = n * piece / pieces;
    const std::size_t last = n * (piece + 1) / pieces;
    batches[piece].reserve(last - first);
    for (std::size_t r = first; r < last; ++r) recognise(rows[r], r, own, index, batches[piece]);
  });
  for (const RecordBatch& batch : batches) batch.applyTo(form);

  form.List1.keepIf([&](std::size_t r) { return !form.List1.row(r).empty(); });
}

}  // namespace korvex
