/*
 * Checks how players get onto the Blue or Red team. Kill records and flag events go into a form's
 * tables, GetIndividualPlayers fills the roster in List7, SplitByColor places roster players by
 * their flag events, and each subCheckTeam pass then places more of them on the side opposite
 * someone they killed or were killed by. The stages share state only through the form, so they
 * have to run in that order. Small hand-written cases pin down single rules, and random record
 * sets are then run through both these functions and the plain reference in the literal namespace,
 * comparing the tables after each stage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/test_names.h"
#include "reference/literal_form.h"
#include "stats/indiv_stats.h"
#include "teams/roster.h"
#include "teams/team_resolution.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using test_records::addFlags;
using test_records::addKills;
using test_records::addRows;
using test_records::FlagEvent;
using test_records::KillRecord;
using test_records::RandomRecords;
using test_records::RecordingProgress;
using test_records::Rows;
using test_records::rowsOf;

constexpr std::size_t kSlotCount = 201;

// The rows are compared in order, so a player placed on the right team but at the wrong position,
// or placed twice, fails a test too.
struct Teams {
  Rows blue;
  Rows red;
  bool operator==(const Teams&) const = default;
};

// Quotes around each name keep the empty name, which is a legal player here, visible in a failure
// message.
std::ostream& operator<<(std::ostream& out, const Teams& teams) {
  out << "Blue {";
  for (const auto& name : teams.blue) out << " \"" << name << "\"";
  out << " } Red {";
  for (const auto& name : teams.red) out << " \"" << name << "\"";
  return out << " }";
}

// Works for Form1 and for the reference's LiteralForm, since both keep Blue in List8 and Red in
// List9.
template <class Form>
Teams teamsOf(const Form& form) {
  return {rowsOf(form.List8), rowsOf(form.List9)};
}

// With passes at 0 the result is the placement by flags alone; each further pass can build on the
// players placed before it.
Teams resolve(const std::vector<FlagEvent>& flags, const std::vector<KillRecord>& kills, int passes) {
  Form1 form;
  addFlags(form, flags);
  addKills(form, kills);
  GetIndividualPlayers(form);
  SplitByColor(form);
  for (int pass = 0; pass < passes; ++pass) subCheckTeam(form);
  return teamsOf(form);
}

// ---- Cases ----

struct TeamCase {
  // Also becomes the test's name through fromWords, so within one suite two descriptions must
  // differ in more than case or punctuation.
  const char* what;
  std::vector<FlagEvent> flags;
  std::vector<KillRecord> kills;
  int passes;
  Teams expected;
};

void PrintTo(const TeamCase& c, std::ostream* out) { *out << c.what; }

// One fixture for both suites below, so that flag rules and kill rules run through the same test
// body.
class TeamCases : public testing::TestWithParam<TeamCase> {};

TEST_P(TeamCases, PlacesPlayersAsExpected) {
  const TeamCase& c = GetParam();
  EXPECT_EQ(resolve(c.flags, c.kills, c.passes), c.expected);
}

// Puts Ann on the roster. Zed comes along with her, but has no flag event and so stays unplaced
// when no pass is run.
const std::vector<KillRecord> kAnnOnRoster = {{"Ann", "Zed", "Knife"}};

// The kind of event outweighs its position: Flag Grab (Red) beats Flag Defense (Blue) in either
// order, while of two captures the later one wins. A player also takes events whose player text
// merely contains the name, which is why Bob, Red by his own event, ends up Blue through Bobby's.
// The empty name gets Red from Bo, not Blue from its own later row.
INSTANTIATE_TEST_SUITE_P(
    ByFlags, TeamCases,
    testing::Values(
        TeamCase{"a single Flag Grab (Red)", {{"Ann", "Flag Grab (Red)"}}, kAnnOnRoster, 0, {{}, {"Ann"}}},
        TeamCase{"Flag Defense (Blue), then Flag Grab (Red)",
                 {{"Ann", "Flag Defense (Blue)"}, {"Ann", "Flag Grab (Red)"}}, kAnnOnRoster, 0, {{}, {"Ann"}}},
        TeamCase{"Flag Grab (Red), then Flag Defense (Blue)",
                 {{"Ann", "Flag Grab (Red)"}, {"Ann", "Flag Defense (Blue)"}}, kAnnOnRoster, 0, {{}, {"Ann"}}},
        TeamCase{"Flag Capture (Blue), then Flag Capture (Red)",
                 {{"Ann", "Flag Capture (Blue)"}, {"Ann", "Flag Capture (Red)"}}, kAnnOnRoster, 0, {{}, {"Ann"}}},
        TeamCase{"FC Frag comes after Base Defense",
                 {{"Ann", "FC Frag (Blue)"}, {"Ann", "Base Defense (Red)"}}, kAnnOnRoster, 0, {{"Ann"}, {}}},
        TeamCase{"Bob takes Bobby's later event",
                 {{"Bob", "Flag Grab (Red)"}, {"Bobby", "Flag Grab (Blue)"}},
                 {{"Bob", "Bobby", "Knife"}}, 0, {{"Bob", "Bobby"}, {}}},
        TeamCase{"the empty name follows the last non-empty player text",
                 {{"Ann", "Flag Grab (Blue)"}, {"Bo", "Flag Grab (Red)"}, {"", "Flag Grab (Blue)"}},
                 {{"", "Ann", "Knife"}, {"Bo", "", "Knife"}}, 0, {{"Ann"}, {"", "Bo"}}},
        TeamCase{"no flag events, no placement", {}, kAnnOnRoster, 3, {{}, {}}},
        TeamCase{"team tables in roster order",
                 {{"Cy", "Flag Grab (Red)"}, {"Ann", "Flag Grab (Red)"}},
                 {{"Ann", "Bo", "Knife"}, {"Cy", "Bo", "Knife"}}, 0, {{}, {"Ann", "Cy"}}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

const std::vector<FlagEvent> kABlue = {{"A", "Flag Grab (Blue)"}};
// Neighbours in the chain belong on opposite teams, so with A Blue the full answer is B Red, C
// Blue, D Red, reached one link per pass.
const std::vector<KillRecord> kChain = {{"A", "B", "Knife"}, {"B", "C", "Knife"}, {"C", "D", "Knife"}};

// A pass works from the teams as they stood when it began: B, placed in pass 1, helps C only in
// pass 2. A player's first record that is not a suicide decides alone. With B's first record
// against the unplaced Z, the later kill by Ann's counterpart A is not consulted, even after three
// passes.
INSTANTIATE_TEST_SUITE_P(
    ByKills, TeamCases,
    testing::Values(
        TeamCase{"A-B-C, pass 1 places B only",
                 kABlue, {{"A", "B", "Knife"}, {"B", "C", "Knife"}}, 1, {{"A"}, {"B"}}},
        TeamCase{"A-B-C, pass 2 places C",
                 kABlue, {{"A", "B", "Knife"}, {"B", "C", "Knife"}}, 2, {{"A", "C"}, {"B"}}},
        TeamCase{"a three-step chain after two passes", kABlue, kChain, 2, {{"A", "C"}, {"B"}}},
        TeamCase{"a three-step chain after three passes", kABlue, kChain, 3, {{"A", "C"}, {"B", "D"}}},
        TeamCase{"a suicide first does not stop the scan",
                 {{"R", "Flag Grab (Red)"}},
                 {{"Himself", "P", "Suicide"}, {"R", "P", "Knife"}}, 1, {{"P"}, {"R"}}},
        TeamCase{"only the first record counts",
                 kABlue, {{"B", "Z", "Knife"}, {"A", "B", "Knife"}}, 3, {{"A"}, {}}},
        TeamCase{"killed by a Red player goes to Blue",
                 {{"R", "Flag Grab (Red)"}}, {{"R", "P", "Knife"}}, 1, {{"P"}, {"R"}}},
        TeamCase{"killing a Red player goes to Blue",
                 {{"R", "Flag Grab (Red)"}}, {{"P", "R", "Knife"}}, 1, {{"P"}, {"R"}}},
        TeamCase{"only ever the victim of suicides",
                 {{"R", "Flag Grab (Red)"}},
                 {{"Himself", "P", "Suicide"}, {"R", "Q", "Knife"}, {"Himself", "P", "Suicide"}},
                 3, {{"Q"}, {"R"}}},
        TeamCase{"placed players are not appended again",
                 kABlue, {{"B", "A", "Knife"}, {"A", "B", "Knife"}}, 3, {{"A"}, {"B"}}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

TEST(TeamResolution, EmptyKillTableOrRosterKeepsTheFlagPlacement) {
  Form1 noKills;
  addFlags(noKills, {{"Ann", "Flag Grab (Blue)"}});
  // The roster is written directly here, without any kill. Bo has neither a flag event nor a kill
  // record, so no pass can place him.
  addRows(noKills.List7, {"Ann", "Bo"});
  SplitByColor(noKills);
  for (int pass = 0; pass < 3; ++pass) subCheckTeam(noKills);
  EXPECT_EQ(teamsOf(noKills), (Teams{{"Ann"}, {}}));

  Form1 noRoster;
  addFlags(noRoster, {{"Ann", "Flag Grab (Blue)"}});
  addKills(noRoster, {{"Ann", "Bo", "Knife"}});
  // GetIndividualPlayers is left out on purpose, so List7 is empty. Ann then stays unplaced
  // despite her flag event, because only roster players are placed.
  SplitByColor(noRoster);
  for (int pass = 0; pass < 3; ++pass) subCheckTeam(noRoster);
  EXPECT_EQ(teamsOf(noRoster), (Teams{{}, {}}));
}

// A pass that appends nobody is not repeated over the same tables, but one
// after a change of any table it reads places whom the change lets it place.
struct ChangeCase {
  const char* what;
  // Edits the form between two passes; the roster and the flag placement are not computed again
  // afterwards.
  std::function<void(Form1&)> change;
  Teams expected;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.what; }

class TeamPassAfterAChange : public testing::TestWithParam<ChangeCase> {};

// The two passes before the change place nobody, so the form is in the state where a repeated pass
// may be skipped. The single pass after the change has to notice it and do the work.
TEST_P(TeamPassAfterAChange, PlacesWhomTheChangeLetsItPlace) {
  Form1 form;
  addFlags(form, {{"Ann", "Flag Grab (Blue)"}});
  // Bo and Cy are linked only to each other, and Ann only to herself, so her team cannot reach
  // them until a table changes.
  addKills(form, {{"Bo", "Cy", "Knife"}, {"Ann", "Ann", "Knife"}});
  GetIndividualPlayers(form);
  SplitByColor(form);
  for (int pass = 0; pass < 2; ++pass) subCheckTeam(form);
  ASSERT_EQ(teamsOf(form), (Teams{{"Ann"}, {}}));
  GetParam().change(form);
  subCheckTeam(form);
  EXPECT_EQ(teamsOf(form), GetParam().expected);
}

// With Cy added to Blue, his killer Bo goes to Red; with Bo added to Red, his victim Cy goes to
// Blue. Dee, who killed the Blue Ann, goes to Red.
INSTANTIATE_TEST_SUITE_P(
    TeamResolution, TeamPassAfterAChange,
    testing::Values(
        ChangeCase{"a team row appended", [](Form1& form) { form.List8.append("Cy"); },
                   {{"Ann", "Cy"}, {"Bo"}}},
        ChangeCase{"a red row appended", [](Form1& form) { form.List9.append("Bo"); },
                   {{"Ann", "Cy"}, {"Bo"}}},
        ChangeCase{"a kill and its killer's roster row appended",
                   [](Form1& form) {
                     addKills(form, {{"Dee", "Ann", "Knife"}});
                     form.List7.append("Dee");
                   },
                   {{"Ann"}, {"Dee"}}},
        ChangeCase{"a kill's victim changed",
                   [](Form1& form) {
                     // List3 has two rows before and after, so the row counts of the tables do not
                     // reveal this change. Bo's victim is now Ann, who is Blue, which makes Bo
                     // Red.
                     form.List3.clear();
                     form.List3.append("Ann");
                     form.List3.append("Ann");
                   },
                   {{"Ann"}, {"Bo"}}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// The statistics stage marks team slots by team-table row; a second run must
// not see those marks. Zed, roster row 0, has no flag event, while Bert,
// row 0 of the Blue table, marks slot 0 "Blue" during the statistics.
TEST(TeamResolution, ASecondRunGivesTheSameTeams) {
  const std::vector<FlagEvent> flags = {{"Bert", "Flag Grab (Blue)"}};
  const std::vector<KillRecord> kills = {{"Zed", "Zed", "Knife"}, {"Bert", "Carl", "Knife"}};
  // Declared outside the loop so that the second run works on the same form and slots the first
  // one used.
  Form1 form;
  StatisticsLists lists;
  RecordingProgress progress;
  std::vector<Teams> runs;
  for (int run = 0; run < 2; ++run) {
    form.clearTables();
    lists.clear();
    addFlags(form, flags);
    addKills(form, kills);
    GetIndividualPlayers(form);
    SplitByColor(form);
    for (int pass = 0; pass < 3; ++pass) subCheckTeam(form);
    // Taken before the statistics run, which writes its own marks into the team slots.
    runs.push_back(teamsOf(form));
    GetIndivStats(form, lists, progress, [](std::size_t, std::size_t) {});
    // Makes sure the mark is really there; without it the second run would have nothing to
    // overlook and the test would prove nothing.
    ASSERT_EQ(form.slots.strTeam[0], "Blue");
  }
  // Carl is Red as Bert's victim. Zed's only record is against himself, so he is on neither team;
  // a leftover "Blue" in slot 0 would count for him.
  EXPECT_EQ(runs[0], (Teams{{"Bert"}, {"Carl"}}));
  EXPECT_EQ(runs[1], runs[0]);
}

// Over random small record sets, SplitByColor and each of three passes give
// the tables and team slots of the reference; in some, the roster and the
// team tables start with rows an earlier analysis left, names of the kill
// table among them and names outside it.
TEST(TeamResolution, MatchesTheReferenceOnRandomRecords) {
  // Many of these contain one another, and the empty one is in all of them, which exercises the
  // matching by containment. "bHimself" contains the killer text of a suicide.
  const std::vector<std::string> names = {"", "a", "b", "ab", "ba", "aab", "bHimself"};
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    // Gives 0 to 13 records, so empty kill tables occur as well.
    std::vector<KillRecord> kills(random.below(14));
    for (KillRecord& kill : kills) {
      if (random.chance(15)) {
        kill = {"Himself", random.pick(names), "Suicide"};
      } else {
        kill = {random.pick(names), random.pick(names), "Knife"};
      }
    }
    std::vector<FlagEvent> flags(random.below(6));
    for (FlagEvent& flag : flags) {
      flag = {random.chance(50) ? random.pick(names) : random.tinyText(4), random.flagLabel()};
    }
    Form1 fast;
    literal::LiteralForm plain;
    if (random.chance(30)) {
      for (const auto& [fastTable, plainTable] : {std::pair{&fast.List7, &plain.List7}, std::pair{&fast.List8, &plain.List8},
                                                  std::pair{&fast.List9, &plain.List9}}) {
        for (std::size_t r = random.below(4); r > 0; --r) {
          // No name in the kill records has a capital X, so the second form yields a row outside
          // them. Each row is drawn once and appended to both sides, which must start out equal.
          const std::string row = random.chance(50) ? random.pick(names) : random.tinyText(3) + "X";
          fastTable->append(row);
          plainTable->append(row);
        }
      }
    }
    addKills(fast, kills);
    addFlags(fast, flags);
    GetIndividualPlayers(fast);
    addKills(plain, kills);
    addFlags(plain, flags);
    literal::GetIndividualPlayers(plain);
    // Marks left by an earlier run, different on the two sides, must not matter.
    fast.slots.ensure(kSlotCount);
    plain.slots.ensure(kSlotCount);
    for (std::size_t i = 0; i < fast.slots.strTeam.size(); ++i) fast.slots.strTeam.set(i, random.chance(50) ? "Red" : "Blue");
    for (std::string& team : plain.slots.strTeam) team = random.chance(50) ? "Red" : "Blue";
    SplitByColor(fast);
    literal::SplitByColor(plain);
    for (std::size_t i = 0; i < fast.List7.count(); ++i) {
      // The reference notes each roster row as its slot's name; the
      // statistics name the slots anew, so the program reads them in List7.
      ASSERT_EQ(fast.List7.row(i), plain.slots.strName[i]) << "slot " << i;
      ASSERT_EQ(fast.slots.strTeam[i], plain.slots.strTeam[i]) << "slot " << i;
    }
    ASSERT_EQ(teamsOf(fast), teamsOf(plain)) << "after SplitByColor";
    // Comparing after every pass names the first one that differs, before later passes build on
    // the difference.
    for (int pass = 1; pass <= 3; ++pass) {
      subCheckTeam(fast);
      literal::subCheckTeam(plain);
      ASSERT_EQ(teamsOf(fast), teamsOf(plain)) << "after pass " << pass;
    }
  }
}

// Thousands of players, most of them in one record or two: the placement by
// flags goes through the rows a block at a time, and the propagation passes
// find players to place in each of three passes (in pieces side by side
// where the build cuts work finely enough, as the sanitizer builds do), as
// the reference does.
TEST(TeamResolution, MatchesTheReferenceWithThousandsOfPlayers) {
  RandomRecords random(11);
  // Shorter names are contained in longer ones here too, as "p1" is in "p10".
  const auto name = [&random] { return "p" + std::to_string(random.below(2500)); };
  std::vector<KillRecord> kills(1500);
  for (KillRecord& kill : kills) {
    kill = random.chance(5) ? KillRecord{"Himself", name(), "Suicide"} : KillRecord{name(), name(), "Knife"};
  }
  std::vector<FlagEvent> flags(120);
  for (FlagEvent& flag : flags) flag = {name(), random.flagLabel()};
  Form1 fast;
  literal::LiteralForm plain;
  addKills(fast, kills);
  addFlags(fast, flags);
  addKills(plain, kills);
  addFlags(plain, flags);
  GetIndividualPlayers(fast);
  literal::GetIndividualPlayers(plain);
  SplitByColor(fast);
  literal::SplitByColor(plain);
  // Guards the size the test is about: 1500 records could in principle draw few distinct names.
  ASSERT_GT(fast.List7.count(), 1000u);
  for (std::size_t i = 0; i < fast.List7.count(); ++i) {
    ASSERT_EQ(fast.slots.strTeam[i], plain.slots.strTeam[i]) << "slot " << i;
  }
  ASSERT_EQ(teamsOf(fast), teamsOf(plain)) << "after SplitByColor";
  for (int pass = 1; pass <= 3; ++pass) {
    const std::size_t placed = fast.List8.count() + fast.List9.count();
    subCheckTeam(fast);
    literal::subCheckTeam(plain);
    ASSERT_EQ(teamsOf(fast), teamsOf(plain)) << "after pass " << pass;
    // The tables equal the reference's at this point, so this checks the data: a pass that placed
    // nobody would compare nothing new.
    EXPECT_GT(fast.List8.count() + fast.List9.count(), placed) << "pass " << pass << " placed nobody";
  }
}

}  // namespace
}  // namespace korvex
