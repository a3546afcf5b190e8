// The flag-event index from tables that number their texts and from tables
// of views: the same groups with the same tallies, whichever way (and in
// however many pieces) they were found.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/test_names.h"
#include "data/flag_event_index.h"
#include "data/text_arena.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using test_records::RandomRecords;

// Each text with its tallies as (label, count, last event), labels by text.
using Groups = std::map<std::string, std::map<std::string, std::pair<Count, std::uint64_t>>>;

Groups groupsOf(const FlagEventIndex& index) {
  Groups groups;
  for (std::uint32_t g = 0; g < index.players.size(); ++g) {
    auto& tallies = groups[std::string(index.players[g])];
    EXPECT_TRUE(tallies.empty()) << "text " << index.players[g] << " in two groups";
    for (const FlagEventIndex::Tally& tally : index.tallies(g)) {
      const auto [at, added] =
          tallies.emplace(std::string(index.labels.name(tally.label)), std::pair(tally.count, tally.last));
      EXPECT_TRUE(added) << "label " << at->first << " twice in the group of " << index.players[g];
    }
  }
  return groups;
}

// Each text's labels, in the order the index gives its tallies.
std::map<std::string, std::vector<std::string>> talliesInOrder(const FlagEventIndex& index) {
  std::map<std::string, std::vector<std::string>> labels;
  for (std::uint32_t g = 0; g < index.players.size(); ++g) {
    auto& inOrder = labels[std::string(index.players[g])];
    for (const FlagEventIndex::Tally& tally : index.tallies(g)) inOrder.emplace_back(index.labels.name(tally.label));
  }
  return labels;
}

struct IndexCase {
  const char* what;
  std::size_t events;
  std::size_t playerText;  // longest random player text
  bool everyLabel = false;  // labels among all twenty of flagLabel(), not three
};

// The texts of the groups, in the order of their numbers.
std::vector<std::string> groupTexts(const FlagEventIndex& index) {
  return {index.players.begin(), index.players.end()};
}

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.what; }

class FlagEventIndexTables : public testing::TestWithParam<IndexCase> {};

TEST_P(FlagEventIndexTables, NumberedAndViewedTablesGiveTheSameGroups) {
  RandomRecords random(7);
  TextArena arena;
  NameIds playerNames, labelNames;
  Table numberedPlayers(arena, playerNames), numberedLabels(arena, labelNames);
  Table viewedPlayers(arena), viewedLabels(arena);
  Groups expected;
  for (std::size_t r = 0; r < GetParam().events; ++r) {
    const std::string player = random.tinyText(GetParam().playerText);
    const std::string label = GetParam().everyLabel ? random.flagLabel()
                              : random.chance(50)   ? "Flag Grab Red"
                              : random.chance(50)   ? "Flag Capture"
                                                    : "";
    numberedPlayers.append(player);
    numberedLabels.append(label);
    viewedPlayers.append(player);
    viewedLabels.append(label);
    auto& tally = expected[player][label];
    ++tally.first;
    tally.second = r;
  }
  const FlagEventIndex numbered = FlagEventIndex::build(numberedPlayers, numberedLabels);
  const FlagEventIndex viewed = FlagEventIndex::build(viewedPlayers, viewedLabels);
  EXPECT_EQ(groupsOf(numbered), expected);
  EXPECT_EQ(groupsOf(viewed), expected);
  // Each group's tallies come in the order their labels first came, and
  // the groups in the order their texts first came.
  EXPECT_EQ(talliesInOrder(numbered), talliesInOrder(viewed));
  EXPECT_EQ(groupTexts(numbered), groupTexts(viewed));
}

INSTANTIATE_TEST_SUITE_P(
    FlagEventIndex, FlagEventIndexTables,
    testing::Values(IndexCase{"a few events", 40, 3}, IndexCase{"few texts, in pieces", 150'000, 6},
                    IndexCase{"mostly distinct texts", 150'000, 40},
                    IndexCase{"few texts, every label", 20'000, 3, true},
                    IndexCase{"many texts, every label", 20'000, 12, true}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

}  // namespace
}  // namespace korvex
