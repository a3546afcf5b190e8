/*
 * Feeds the same tables to the core's GetIndivStats and to the slower-to-read but plain
 * literal::GetIndivStats, then holds slots, kill table, statistics lists and team tables of the
 * two against each other. A Tables value describes the input, fill writes it into either form over
 * leftover slot contents, and StatsRun runs both stages in its constructor, so a test has just to
 * ask for the comparison. Most cases add expected numbers worked out by hand, which also pin down
 * behaviour the two stages share. The last tests draw random tables from names and methods chosen
 * to collide.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/test_names.h"
#include "reference/literal_form.h"
#include "stats/indiv_stats.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using test_records::addFlags;
using test_records::addKills;
using test_records::addRows;
using test_records::FlagEvent;
using test_records::KillRecord;
using test_records::killsOf;
using test_records::RandomRecords;
using test_records::RecordingProgress;
using test_records::Rows;
using test_records::rowsOf;

// Both fill and expectSameAsReference walk this many slots, far more than the cases place players
// in, so what a run does to slots beyond its players is compared too.
constexpr std::size_t kSlotCount = 201;

// The tally of a method: its place in the reference's own spelling of the
// tally list, which the comparison with the reference holds the core's to.
std::size_t tallyOf(std::string_view method) {
  for (std::size_t w = 0; w < literal::kTallyCount; ++w) {
    if (literal::kTallyMethods[w] == method) return w;
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so the 0 after it gives
  // the caller a valid index to go on with.
  ADD_FAILURE() << "no tally for " << method;
  return 0;
}

// ---- The core against the reference's statistics stage ----

// The weapon tallies of the core's slots and of the reference's.
Count weaponKills(const PlayerSlots& slots, std::size_t w, std::size_t s) { return slots.intWeaponKills(w, s); }
Count weaponKills(const literal::Slots& slots, std::size_t w, std::size_t s) { return slots.intWeaponKills[w][s]; }
// The core is written through set and read through a call, the reference through plain nested
// arrays. These overloads hide that difference, so that slotText and fill can be one template for
// both.
void setWeaponKills(PlayerSlots& slots, std::size_t w, std::size_t s, Count n) { slots.intWeaponKills.set(w, s, n); }
void setWeaponKills(literal::Slots& slots, std::size_t w, std::size_t s, Count n) { slots.intWeaponKills[w][s] = n; }
void setTeam(PlayerSlots& slots, std::size_t s, std::string_view team) { slots.strTeam.set(s, team); }
void setTeam(literal::Slots& slots, std::size_t s, std::string_view team) { slots.strTeam[s] = team; }

// Slots: the core's PlayerSlots or the reference's Slots (the same arrays).
template <class Slots>
std::string slotText(const Slots& slots, std::size_t s) {
  std::string text = "\"" + std::string(slots.strName[s]) + "\" team \"" + std::string(slots.strTeam[s]) + "\":";
  // The braced list needs one common pointer type, so the ten columns must share their type within
  // a Slots. Their order is the one countsOf uses, which lets a failure message be read against a
  // Counts value.
  for (const auto* counts : {&slots.intFrags, &slots.intDeaths, &slots.intSuicides,
                             &slots.intFlagGrabs, &slots.intFCDefends, &slots.intFlagCaptures,
                             &slots.intFlagDefends, &slots.intBaseDefends, &slots.intFCKills,
                             &slots.intSentKill}) {
    text += " " + std::to_string((*counts)[s]);
  }
  text += " |";
  for (std::size_t w = 0; w < kWeaponCount; ++w) text += " " + std::to_string(weaponKills(slots, w, s));
  return text;
}

using StatsRow = std::vector<std::string>;

// Turns the lists, which are stored by column, into rows, so that a mismatch shows whole player
// lines. The cells become strings of their own, giving both overloads the same result type for the
// comparison.
std::vector<StatsRow> rowsOf(const StatisticsLists& lists) {
  std::vector<StatsRow> rows(lists.count());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const TextList* list : lists.columns()) rows[r].emplace_back(list->row(r));
  }
  return rows;
}

std::vector<StatsRow> rowsOf(const literal::StatisticsLists& lists) {
  // The name column sets the number of rows; the other columns are read at the same row numbers.
  std::vector<StatsRow> rows(lists.lstName.count());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const literal::Table* list : lists.all()) rows[r].push_back(list->row(r));
  }
  return rows;
}

// Input of one run. Blue and red go to List8 and List9, sentries to List10. Flags and sentries
// default to empty, so a case that does without them can leave them out of its braces.
struct Tables {
  Rows blue;
  Rows red;
  std::vector<KillRecord> kills;
  std::vector<FlagEvent> flags = {};
  Rows sentries = {};
};

template <class Form>
void fill(Form& form, const Tables& setup) {
  addRows(form.List8, setup.blue);
  addRows(form.List9, setup.red);
  addKills(form, setup.kills);
  addFlags(form, setup.flags);
  addRows(form.List10, setup.sentries);
  // What an earlier, larger run left in the slots.
  form.slots.ensure(kSlotCount);
  // The leftovers are chosen to be wrong for the cases: each count starts at 9, and the team
  // alternates between empty in even slots and Red in odd ones. A stage that added to a slot
  // without clearing it would turn an expected 1 into 10.
  for (std::size_t s = 0; s < kSlotCount; ++s) {
    form.slots.strName[s] = "old";
    setTeam(form.slots, s, s % 2 ? "Red" : "");
    for (auto* counts : {&form.slots.intFrags, &form.slots.intDeaths, &form.slots.intSuicides,
                         &form.slots.intFlagGrabs, &form.slots.intFCDefends,
                         &form.slots.intFlagCaptures, &form.slots.intFlagDefends,
                         &form.slots.intBaseDefends, &form.slots.intFCKills,
                         &form.slots.intSentKill}) {
      (*counts)[s] = 9;
    }
    for (std::size_t w = 0; w < kWeaponCount; ++w) setWeaponKills(form.slots, w, s, 9);
  }
}

// Runs the statistics stage of the core and of the reference on the same
// tables.
class StatsRun {
 public:
  // Both forms are filled before either stage runs. The report callback writes into the same list
  // of calls as the progress bar, so one comparison covers the order of the two, and it notes how
  // many list rows were ready when the report was asked for.
  explicit StatsRun(const Tables& setup) {
    fill(fast_, setup);
    fill(plain_, setup);
    GetIndivStats(fast_, fastLists_, progress_, [&](std::size_t blue, std::size_t red) {
      progress_.calls.push_back("report " + std::to_string(blue) + " " + std::to_string(red) +
                                " after " + std::to_string(fastLists_.count()) + " rows");
    });
    literal::GetIndivStats(plain_);
  }

  // Slots come first and are compared one at a time, so a failure names the first slot that
  // differs. The ASSERT macros return from this method alone; a caller that must not go on has to
  // look at HasFatalFailure.
  void expectSameAsReference() const {
    for (std::size_t s = 0; s < kSlotCount; ++s) {
      ASSERT_EQ(slotText(fast_.slots, s), slotText(plain_.slots, s)) << "slot " << s;
    }
    ASSERT_EQ(killsOf(fast_), killsOf(plain_)) << "kill table";
    ASSERT_EQ(rowsOf(fastLists_), rowsOf(plain_.lists)) << "statistics lists";
    // The team tables are compared after the run as well, so a change the stage makes to its input
    // has to match the reference's.
    ASSERT_EQ(test_records::rowsOf(fast_.List8), test_records::rowsOf(plain_.List8));
    ASSERT_EQ(test_records::rowsOf(fast_.List9), test_records::rowsOf(plain_.List9));
  }

  const PlayerSlots& slots() const { return fast_.slots; }
  const Form1& form() const { return fast_; }
  const StatisticsLists& lists() const { return fastLists_; }
  const std::vector<std::string>& calls() const { return progress_.calls; }
  // The index comes from the reference's list of methods but is used on the core's slots, so a
  // core that ordered its tallies differently would fail here.
  Count tally(std::size_t s, std::string_view method) const {
    return fast_.slots.intWeaponKills(tallyOf(method), s);
  }

 private:
  Form1 fast_;
  literal::LiteralForm plain_;
  StatisticsLists fastLists_;
  RecordingProgress progress_;
};

// frags, deaths, suicides, grabs, FC defends, captures, flag defends,
// base defends, FC kills, sentry kills
using Counts = std::array<Count, 10>;

// The order here must stay that of the comment on Counts, since the expected values in the cases
// are bare numbers told apart by position.
Counts countsOf(const PlayerSlots& slots, std::size_t s) {
  return {slots.intFrags[s],        slots.intDeaths[s],       slots.intSuicides[s],
          slots.intFlagGrabs[s],    slots.intFCDefends[s],    slots.intFlagCaptures[s],
          slots.intFlagDefends[s],  slots.intBaseDefends[s],  slots.intFCKills[s],
          slots.intSentKill[s]};
}

// Checking one tally would miss a kill booked under the wrong weapon; the sum over all of them
// shows it.
Count tallySum(const PlayerSlots& slots, std::size_t s) {
  Count sum = 0;
  for (std::size_t w = 0; w < kWeaponCount; ++w) sum += slots.intWeaponKills(w, s);
  return sum;
}

// ---- Cases ----

TEST(IndivStats, ATeamKillIsAFragAndADeath) {
  // Both names stand in Blue, so they take slots 0 and 1. The kill is still counted like one
  // between teams: frag and Rail Gun tally for Anna, death for Bert.
  const StatsRun run({{"Anna", "Bert"}, {}, {{"Anna", "Bert", "Rail Gun"}}});
  run.expectSameAsReference();
  EXPECT_EQ(countsOf(run.slots(), 0), (Counts{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(countsOf(run.slots(), 1), (Counts{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(run.tally(0, "Rail Gun"), 1);
}

// Flag and sentry counts past what 2 bytes hold, worked out side by side:
// their columns widen for them. (Frags and deaths count in one walk and
// widen as CountColumn's own tests show.)
TEST(IndivStats, FlagAndSentryCountsPastTwoBytesComeOutWhole) {
  // 33,000 lies just above 32,767, the largest value of a signed 16-bit integer, so a column that
  // stayed that narrow could not hold the result.
  constexpr Count kMany = 33'000;
  Tables setup{{"Anna"}, {"Bert"}, {{"Anna", "Bert", "Rail Gun"}}};
  for (Count i = 0; i < kMany; ++i) {
    setup.flags.push_back({"Anna", "Flag Capture (Red)"});
    setup.sentries.push_back("Bert");
  }
  const StatsRun run(setup);
  run.expectSameAsReference();
  EXPECT_EQ(countsOf(run.slots(), 0), (Counts{1, 0, 0, 0, 0, kMany, 0, 0, 0, 0}));
  EXPECT_EQ(countsOf(run.slots(), 1), (Counts{0, 1, 0, 0, 0, 0, 0, 0, 0, kMany}));
}

TEST(IndivStats, DeathsIncludeSuicidesAndSuicidesLeaveTheKillTable) {
  // Eve is the victim in all five records, hence 5 deaths, 2 of them suicides. The suicides sit at
  // records 0 and 2, so taking them out has to close two separate gaps and keep the others in
  // order. Those stay because their killers have no slot to tally them.
  const StatsRun run({{"Eve"},
                      {},
                      {{"Himself", "Eve", "Suicide"},
                       {"Ann", "Eve", "Knife"},
                       {"Himself", "Eve", "Suicide"},
                       {"Bo", "Eve", "Uzi"},
                       {"Cy", "Eve", "Knife"}}});
  run.expectSameAsReference();
  EXPECT_EQ(run.slots().intDeaths[0], 5);
  EXPECT_EQ(run.slots().intSuicides[0], 2);
  EXPECT_EQ(killsOf(run.form()), (std::vector<KillRecord>{{"Ann", "Eve", "Knife"},
                                                          {"Bo", "Eve", "Uzi"},
                                                          {"Cy", "Eve", "Knife"}}));
}

// Bob and Bo share a prefix, bob differs by case: only the flag counts match
// by containment (Bob's player text contains Bo).
TEST(IndivStats, NamesCompareExactlyExceptForFlagEvents) {
  const StatsRun run({{"Bob", "Bo"},
                      {},
                      {{"bob", "Zed", "Rail Gun"},
                       {"Bob", "Zed", "Knife"},
                       {"Zed", "Bob", "Uzi"},
                       {"Himself", "Bob", "Suicide"},
                       {"Zed", "bob", "Uzi"},
                       {"Himself", "bob", "Suicide"}},
                      {{"Bob", "Flag Grab (Blue)"}, {"bob", "Flag Capture (Blue)"}},
                      {"Bob", "bob", "Bob"}});
  run.expectSameAsReference();
  // Bob's line: one frag with the Knife, two deaths of which one is the suicide, one grab, and two
  // sentry kills from the three rows, as the lower-case bob is someone else.
  EXPECT_EQ(countsOf(run.slots(), 0), (Counts{1, 2, 1, 1, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(run.tally(0, "Knife"), 1);
  EXPECT_EQ(run.tally(0, "Rail Gun"), 0);
  // Bo gets a grab from the event of Bob, whose text contains Bo. The capture by bob reaches
  // neither slot, because containment still heeds case.
  EXPECT_EQ(countsOf(run.slots(), 1), (Counts{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tallySum(run.slots(), 1), 0);
}

TEST(IndivStats, AKillByAnUnplacedPlayerCountsOnlyAsTheVictimsDeath) {
  const StatsRun run({{"Anna"}, {}, {{"Zed", "Anna", "Rail Gun"}}});
  run.expectSameAsReference();
  EXPECT_EQ(countsOf(run.slots(), 0), (Counts{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(run.lists().count(), 4u);  // one player, two totals rows, the separator
  // Zed has no slot to take the Rail Gun tally, so the record is not removed although its method
  // has one.
  EXPECT_EQ(killsOf(run.form()), (std::vector<KillRecord>{{"Zed", "Anna", "Rail Gun"}}));
}

// A name standing twice in the team tables: the first slot takes every
// suicide and weapon kill, the second keeps what is only counted.
struct TwiceCase {
  const char* what;
  Rows blue;
  Rows red;
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stand in
// the namespace of TwiceCase.
void PrintTo(const TwiceCase& c, std::ostream* out) { *out << c.what; }

class NameStandingTwice : public testing::TestWithParam<TwiceCase> {};

TEST_P(NameStandingTwice, FirstSlotTakesSuicidesAndTallies) {
  const StatsRun run({GetParam().blue,
                      GetParam().red,
                      {{"Himself", "Anna", "Suicide"},
                       {"Anna", "Bert", "Rail Gun"},
                       {"Himself", "Anna", "Suicide"},
                       {"Bert", "Anna", "Knife"},
                       {"Anna", "Bert", "Magnotron Grenade"}},
                      {{"Anna", "Flag Grab (Blue)"}},
                      {"Anna"}});
  run.expectSameAsReference();
  // Anna makes two kills and dies once by Bert's Knife. The first slot adds the two suicides to
  // that death, giving 3; the second is left with 1. Frags are 2 in both, although the Rail Gun
  // tally went to the first slot alone.
  EXPECT_EQ(countsOf(run.slots(), 0), (Counts{2, 3, 2, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(run.tally(0, "Rail Gun"), 1);
  EXPECT_EQ(countsOf(run.slots(), 1), (Counts{2, 1, 0, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(tallySum(run.slots(), 1), 0);
}

// Blue players take the slots before Red ones, so slots 0 and 1 are the two Annas in all three
// cases. The names made from the labels have to be unique and usable as gtest test names.
INSTANTIATE_TEST_SUITE_P(IndivStats, NameStandingTwice,
                         testing::Values(TwiceCase{"in both tables", {"Anna"}, {"Anna"}},
                                         TwiceCase{"twice in Blue", {"Anna", "Anna"}, {}},
                                         TwiceCase{"twice in Red", {}, {"Anna", "Anna"}}),
                         [](const auto& p) { return test_names::fromWords(p.param.what); });

TEST(IndivStats, EachTallyCountsOnlyItsOwnMethod) {
  // Several of these texts contain Grenade, which is itself a method, so matching by containment
  // would count too much. Grenade stands first and last to show that a tally adds up over records
  // apart from each other.
  const std::vector<std::string> methods = {"Grenade",          "Shrapnel Grenade", "Napalm Grenade",
                                            "Turret Grenade",   "Proximity Grenade", "Goodyear Grenade",
                                            "Magnotron Grenade", "Handgrenade Hit",  "Grenade"};
  std::vector<KillRecord> kills;
  for (const std::string& method : methods) kills.push_back({"Anna", "Bert", method});
  const StatsRun run({{"Anna"}, {"Bert"}, kills});
  run.expectSameAsReference();
  EXPECT_EQ(run.tally(0, "Grenade"), 2);
  // Starts at 1 and stops before the last entry, since both ends are Grenade, checked above with
  // its count of 2. Magnotron Grenade is passed over because tallyOf would report a failure for a
  // method it cannot find.
  for (std::size_t m = 1; m + 1 < methods.size(); ++m) {
    if (methods[m] != "Magnotron Grenade") {
      EXPECT_EQ(run.tally(0, methods[m]), 1) << methods[m];
    }
  }
  EXPECT_EQ(tallySum(run.slots(), 0), 8);  // the Magnotron kill has no tally
  EXPECT_EQ(run.slots().intFrags[0], 9);
  EXPECT_EQ(run.slots().intDeaths[1], 9);
  EXPECT_EQ(killsOf(run.form()), (std::vector<KillRecord>{{"Anna", "Bert", "Magnotron Grenade"}}));
}

// Methods outside the tally table, the empty text among them: a frag and a
// death, no tally, and the record stays in the kill table.
class MethodWithoutTally : public testing::TestWithParam<std::string> {};

TEST_P(MethodWithoutTally, CountsAsFragAndDeathOnly) {
  const StatsRun run({{"Anna"}, {"Bert"}, {{"Anna", "Bert", GetParam()}}});
  run.expectSameAsReference();
  EXPECT_EQ(run.slots().intFrags[0], 1);
  EXPECT_EQ(run.slots().intDeaths[1], 1);
  EXPECT_EQ(tallySum(run.slots(), 0), 0);
  EXPECT_EQ(killsOf(run.form()), (std::vector<KillRecord>{{"Anna", "Bert", GetParam()}}));
}

// The lower-case grenade differs from a tallied method by case alone, and the last value ends in a
// space, so a lookup that folded case or trimmed text would show up as a tally.
INSTANTIATE_TEST_SUITE_P(IndivStats, MethodWithoutTally,
                         testing::Values("Magnotron Grenade", "", "Telefrag", "grenade", "Rocket Splash "),
                         [](const auto& p) { return test_names::spelling(p.param); });

TEST(IndivStats, MovesTheProgressBarByPlayerAndCallsTheReportOnce) {
  const StatsRun run({{"Anna", "Bert"}, {"Carl"}, {}});
  // With three players the maximum is 50 + 3 * 100 = 350, and the bar moves to 30, 130 and 230,
  // one step of 100 per player. The next value, 280, is 8/10 of the maximum and the final 315 is
  // 9/10. The report comes between them, once all six rows stand: three players, two totals, one
  // separator.
  EXPECT_EQ(run.calls(), (std::vector<std::string>{"maximum 350", "maximum 350", "value 30",
                                                   "value 130", "value 230", "value 280",
                                                   "report 2 1 after 6 rows", "value 315"}));
  const StatsRun empty({{}, {}, {}});
  // Without players the maximum is 50 and the same shares give 40 and 45. The report is still
  // called, with the three rows that do not depend on players.
  EXPECT_EQ(empty.calls(), (std::vector<std::string>{"maximum 50", "maximum 50", "value 40",
                                                     "report 0 0 after 3 rows", "value 45"}));
}

// The flag counts mark team slots by the player's row in its own team table,
// over the kinds in column order (Grab, FC Defense, Capture, Flag Defense,
// Base Defense, FC Frag): Carl, slot 2 but Red row 0, writes slot 0.
TEST(IndivStats, FlagCountsMarkTheTeamSlotAtTheTeamRow) {
  Form1 form;
  addRows(form.List8, {"Anna", "Bert"});
  addRows(form.List9, {"Carl"});
  addFlags(form, {{"Bert", "Flag Capture (Red)"}, {"Bert", "FC Frag (Blue)"}, {"Carl", "Flag Grab (Red)"}});
  form.slots.ensure(4);
  // The start values make the writes visible: slot 0 turns from Blue to Red through Carl, slot 1
  // from Red to Blue through Bert. Slots 2 and 3 keep what they had, even though slot 2 is Carl's
  // own.
  form.slots.strTeam = {"Blue", "Red", "Blue", "Red"};
  StatisticsLists lists;
  RecordingProgress progress;
  GetIndivStats(form, lists, progress, [](std::size_t, std::size_t) {});
  EXPECT_EQ(form.slots.strTeam, (TeamColumn{"Red", "Blue", "Blue", "Red"}));
}

// ---- The statistics lists ----

const Tables kListsTables = {
    {},
    {},
    {{"Anna", "Carl", "Rail Gun"},
     {"Carl", "Bert", "Knife"},
     {"Bert", "Carl", "Rail Gun"},
     {"Himself", "Anna", "Suicide"}},
    {{"Anna", "Flag Grab (Blue)"}, {"Carl", "Flag Capture (Red)"}, {"Bert", "FC Frag (Blue)"}},
    {"Carl", "Carl"}};

// One blank cell for each of the 11 columns: the name and the ten counts.
const StatsRow kSeparator(11, " ");
// An empty Blue team leaves its totals as empty text except for the sentry count, while an empty
// Red team shows zeros throughout. The two rows must not be merged into one constant.
const StatsRow kEmptyBlueTotals = {"Totals", "", "", "", "", "", "", "", "", "", "0"};
const StatsRow kZeroRedTotals = {"Totals", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
// After the name, the cells follow the order of Counts. Anna's single death is her suicide, so it
// appears under both deaths and suicides.
const StatsRow kAnna = {"Anna", "1", "1", "1", "1", "0", "0", "0", "0", "0", "0"};
const StatsRow kBert = {"Bert", "1", "1", "0", "0", "0", "0", "0", "0", "1", "0"};
const StatsRow kCarl = {"Carl", "1", "2", "0", "0", "0", "1", "0", "0", "0", "2"};

struct ListsCase {
  const char* what;
  Rows blue;
  Rows red;
  std::vector<StatsRow> rows;
};

void PrintTo(const ListsCase& c, std::ostream* out) { *out << c.what; }

class StatisticsListRows : public testing::TestWithParam<ListsCase> {};

TEST_P(StatisticsListRows, HoldPlayersTotalsAndSeparator) {
  // The events stay the same in each case and the teams alone change, so a player's line does not
  // depend on who else is placed: Bert keeps his death by Carl even when Carl has no slot.
  Tables setup = kListsTables;
  setup.blue = GetParam().blue;
  setup.red = GetParam().red;
  const StatsRun run(setup);
  run.expectSameAsReference();
  EXPECT_EQ(rowsOf(run.lists()), GetParam().rows);
}

// Rows run Blue players, Blue totals, separator, Red players, Red totals. A totals row adds up its
// own team: Anna and Carl together in Red have 1 + 2 = 3 deaths.
INSTANTIATE_TEST_SUITE_P(
    IndivStats, StatisticsListRows,
    testing::Values(
        ListsCase{"two Blue, one Red",
                  {"Anna", "Bert"},
                  {"Carl"},
                  {kAnna, kBert, {"Totals", "2", "2", "1", "1", "0", "0", "0", "0", "1", "0"}, kSeparator,
                   kCarl, {"Totals", "1", "2", "0", "0", "0", "1", "0", "0", "0", "2"}}},
        ListsCase{"no Blue, two Red",
                  {},
                  {"Anna", "Carl"},
                  {kEmptyBlueTotals, kSeparator, kAnna, kCarl,
                   {"Totals", "2", "3", "1", "1", "0", "1", "0", "0", "0", "2"}}},
        ListsCase{"one Blue, no Red",
                  {"Bert"},
                  {},
                  {kBert, {"Totals", "1", "1", "0", "0", "0", "0", "0", "0", "1", "0"}, kSeparator,
                   kZeroRedTotals}},
        ListsCase{"nobody", {}, {}, {kEmptyBlueTotals, kSeparator, kZeroRedTotals}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// ---- Random comparison ----

// Kill tables of a few records, and ones long enough for the statistics to
// tally every weapon of their few players in the walk over the records
// (and to read the players from a plain array).
struct RandomTablesCase {
  const char* what;
  std::uint32_t seeds;
  std::size_t maxRecords;
};

class RandomTables : public testing::TestWithParam<RandomTablesCase> {};

// The tables are drawn from few names, so duplicates within and across teams, unplaced killers and
// empty names turn up by themselves.
TEST_P(RandomTables, MatchTheReference) {
  // The names are picked to be confused: a is contained in ab and ba, A differs by case, the empty
  // text is contained in any other, and Himself is also the killer of a suicide record.
  const std::vector<std::string> names = {"", "a", "b", "ab", "A", "ba", "Himself"};
  std::vector<std::string> methods(literal::kTallyMethods.begin(), literal::kTallyMethods.end());
  // Suicide is listed twice so that it is picked twice as often as another single entry. Here it
  // can meet any killer, not just Himself.
  for (const char* other : {"Suicide", "Suicide", "Magnotron Grenade", "Telefrag", ""}) methods.push_back(other);
  for (std::uint32_t seed = 1; seed <= GetParam().seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    // The parentheses make each Rows a number of empty names, filled in below. The elements of a
    // braced list are evaluated from left to right, so the draws happen in a fixed order for a
    // given seed.
    Tables setup{Rows(random.below(4)), Rows(random.below(4)),
                 std::vector<KillRecord>(random.below(GetParam().maxRecords))};
    for (std::string& name : setup.blue) name = random.pick(names);
    for (std::string& name : setup.red) name = random.pick(names);
    for (KillRecord& kill : setup.kills) {
      if (random.chance(20)) {
        kill = {"Himself", random.pick(names), "Suicide"};
      } else {
        // Part of the records take their method from the first entries of the tally list, so the
        // same few tallies are hit again and again.
        kill = {random.pick(names), random.pick(names),
                random.chance(50) ? random.pick(methods) : literal::kTallyMethods[random.below(3)]};
      }
    }
    setup.flags.resize(random.below(6));
    for (FlagEvent& flag : setup.flags) {
      // Flag events match by containment, so some players are short free texts that can hold a
      // team name without being equal to it.
      flag = {random.chance(50) ? random.pick(names) : random.tinyText(3), random.flagLabel()};
    }
    setup.sentries.resize(random.below(4));
    for (std::string& name : setup.sentries) name = random.pick(names);
    const StatsRun run(setup);
    run.expectSameAsReference();
    // A failed ASSERT in expectSameAsReference does not end this loop; returning here keeps the
    // output to the first seed that differs.
    if (testing::Test::HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(IndivStats, RandomTables,
                         testing::Values(RandomTablesCase{"short kill tables", 1500, 16},
                                         RandomTablesCase{"long kill tables", 60, 3000}),
                         [](const auto& p) { return test_names::fromWords(p.param.what); });

}  // namespace
}  // namespace korvex
