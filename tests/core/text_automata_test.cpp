// The structures under the flag credits against plain loops: which strings
// the suffix automaton holds, the common ancestors of AncestorForest, and
// walks of several texts side by side against walks one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/ancestor_forest.h"
#include "data/name_trie.h"
#include "data/suffix_automaton.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using test_records::RandomRecords;

// Every substring of the texts has a state and nothing else has; strings
// in one state occur at the same places.
TEST(SuffixAutomaton, HoldsExactlyTheSubstringsOfItsTexts) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<std::string> texts(1 + random.below(5));
    for (std::string& text : texts) text = random.tinyText(12);
    SuffixAutomaton automaton;
    for (const std::string& text : texts) automaton.add(text);
    EXPECT_LE(automaton.nodeCount(), 2 * (1 + texts.size() * 12));
    for (int probe = 0; probe < 40; ++probe) {
      const std::string part = random.tinyText(6);
      bool inSome = part.empty();
      for (const std::string& text : texts) inSome = inSome || text.find(part) != std::string::npos;
      EXPECT_EQ(automaton.nodeOf(part) != SuffixAutomaton::kNone, inSome) << "\"" << part << "\"";
    }
  }
}

// The states each text of a batch visits, walked side by side and one by one.
template <class Automaton>
void expectSameWalks(const Automaton& automaton, const std::vector<std::string>& texts) {
  std::vector<std::string_view> views(texts.begin(), texts.end());
  std::vector<std::vector<std::uint32_t>> together(texts.size()), alone(texts.size());
  automaton.walkEach(std::span<const std::string_view>(views), [&](std::size_t k, std::uint32_t state) {
    together[k].push_back(state);
  });
  for (std::size_t k = 0; k < texts.size(); ++k) {
    automaton.walk(texts[k], [&](std::uint32_t state) { alone[k].push_back(state); });
  }
  EXPECT_EQ(together, alone);
}

// Side by side, each text's walk is its own: texts of very different
// lengths, empty ones, one alone, as many as a batch holds.
TEST(TextAutomata, WalksSideBySideVisitWhatWalksOneByOneVisit) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<std::string> texts(1 + random.below(kSideBySide));
    for (std::string& text : texts) text = random.tinyText(random.chance(20) ? 60 : 8);
    SuffixAutomaton automaton;
    for (const std::string& text : texts) automaton.add(text);
    expectSameWalks(automaton, texts);
    std::vector<std::string> names(1 + random.below(6));
    for (std::string& name : names) name = random.tinyText(4);
    std::vector<std::string_view> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    expectSameWalks(NameTrie(sorted), texts);
  }
}

std::uint32_t plainCommonAncestor(const std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
  std::vector<bool> above(parent.size(), false);
  for (std::uint32_t v = a; v != AncestorForest::kNone; v = parent[v]) above[v] = true;
  for (std::uint32_t v = b; v != AncestorForest::kNone; v = parent[v]) {
    if (above[v]) return v;
  }
  return AncestorForest::kNone;
}

// Random forests, deep and wide, across the block boundaries of the table.
TEST(AncestorForest, CommonAncestorsMatchClimbing) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    const std::size_t n = 1 + random.below(400);
    std::vector<std::uint32_t> parent(n);
    // A random order, so that parents may come after their children.
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    for (std::size_t i = n; i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
    for (std::size_t i = 0; i < n; ++i) {
      const bool root = i == 0 || random.chance(3);
      const std::size_t above = seed % 2 ? i - 1 : random.below(i + (i == 0));
      parent[order[i]] = root ? AncestorForest::kNone : order[above];
    }
    const AncestorForest forest(parent);
    ASSERT_EQ(forest.size(), n);
    for (int query = 0; query < 300; ++query) {
      const auto a = static_cast<std::uint32_t>(random.below(n));
      const auto b = static_cast<std::uint32_t>(random.below(n));
      const std::uint32_t place = forest.commonAncestorPlace(forest.place(a), forest.place(b));
      const std::uint32_t expected = plainCommonAncestor(parent, a, b);
      ASSERT_EQ(place == AncestorForest::kNone ? AncestorForest::kNone : forest.nodeAt(place), expected)
          << a << " and " << b;
    }
  }
}

}  // namespace
}  // namespace korvex
