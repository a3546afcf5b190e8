#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/form1.h"
#include "teams/first_record_joins.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using namespace team_marks;
using test_records::addKills;
using test_records::KillRecord;
using test_records::RandomRecords;

// The joins as the plain account gives them: each name's first record from
// KillIndex::firstKills, its partner there, and that partner's teams.
std::vector<std::uint8_t> joinsByFirstKills(const KillIndex& index, const std::vector<std::uint8_t>& marks) {
  const FirstRecords first = index.firstKills();
  std::vector<std::uint8_t> joins(marks.size(), 0);
  for (std::uint32_t id = 0; id < marks.size(); ++id) {
    const std::uint64_t k = first[id];
    if ((marks[id] & kPlaced) != 0 || k == KillIndex::kNoRecord) continue;
    const std::uint32_t killer = index.killer[k];
    const std::uint32_t victim = index.victim[k];
    const std::uint32_t partner = killer == id ? victim : killer;
    if ((marks[partner] & kBlue) != 0) joins[id] |= kJoinsRed;
    if ((marks[partner] & kRed) != 0) joins[id] |= kJoinsBlue;
  }
  return joins;
}

// Over random kill tables (suicides among them, names met first as a
// suicide's victim, names killing themselves) and random teams, the walk in
// any number of pieces, more pieces than records among them, marks the
// joins of the plain account and says whether there are any.
TEST(FirstRecordJoins, MatchTheFirstKillsInAnyNumberOfPieces) {
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<KillRecord> kills(random.below(24));
    for (KillRecord& kill : kills) {
      kill = random.chance(25) ? KillRecord{"Himself", random.pick(names), "Suicide"}
                               : KillRecord{random.pick(names), random.pick(names), "Knife"};
    }
    Form1 form;
    addKills(form, kills);
    const KillIndex& index = form.killIndex();
    std::vector<std::uint8_t> teams(index.names().size());
    for (std::uint8_t& team : teams) team = random.chance(60) ? 0 : static_cast<std::uint8_t>(1 + random.below(3));
    const std::vector<std::uint8_t> want = joinsByFirstKills(index, teams);
    const bool anyWanted = std::any_of(want.begin(), want.end(), [](std::uint8_t j) { return j != 0; });
    for (std::size_t pieces = 1; pieces <= 6; ++pieces) {
      SCOPED_TRACE("pieces " + std::to_string(pieces));
      std::vector<std::uint8_t> marks = teams;
      ASSERT_EQ(markFirstRecordJoins(index, marks, pieces), anyWanted);
      for (std::uint32_t id = 0; id < marks.size(); ++id) {
        ASSERT_EQ(marks[id] & kJoins, want[id]) << index.names().name(id);
        ASSERT_EQ(marks[id] & kPlaced, teams[id]) << index.names().name(id);
      }
    }
  }
}

}  // namespace
}  // namespace korvex
