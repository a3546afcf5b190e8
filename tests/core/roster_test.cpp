/*
 * Builds kill tables record by record, runs GetIndividualPlayers on them and reads the resulting
 * roster from List7. Small tables are checked against rosters written out by hand; random and
 * large ones against literal::GetIndividualPlayers, which is run on a LiteralForm filled with the
 * same kills. The last two tests look below the row texts at the numbers nameIdsOf gives for the
 * roster, through appends, removals and packing. In each test the kills must be in the form before
 * GetIndividualPlayers runs, since the roster is drawn from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/test_names.h"
#include "reference/literal_form.h"
#include "teams/roster.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using test_records::addFlags;
using test_records::addKills;
using test_records::addRows;
using test_records::KillRecord;
using test_records::RandomRecords;
using test_records::Rows;
using test_records::rowsOf;

Rows rosterOf(const std::vector<KillRecord>& kills) {
  Form1 form;
  addKills(form, kills);
  GetIndividualPlayers(form);
  return rowsOf(form.List7);
}

// The text in what serves both as the printed value and, through fromWords, as the test's name, so
// two cases need texts that still differ as names: GoogleTest refuses duplicates within a suite.
struct RosterCase {
  const char* what;
  std::vector<KillRecord> kills;
  Rows roster;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RosterCase.
void PrintTo(const RosterCase& c, std::ostream* out) { *out << c.what; }

class RosterCases : public testing::TestWithParam<RosterCase> {};

TEST_P(RosterCases, ListsEachPlayerOnceInOrderOfFirstAppearance) {
  EXPECT_EQ(rosterOf(GetParam().kills), GetParam().roster);
}

// The expected rosters follow three rules: the killer column is read to its end before the victim
// column, a name is listed once with case significant, and a name holding "Himself" anywhere is
// left out of both columns. In the first case the killers give Bert, Anna, Dora; of the victims
// Anna, Carl, Bert, Anna only Carl is new, so he comes last although his record is the second.
INSTANTIATE_TEST_SUITE_P(
    Roster, RosterCases,
    testing::Values(
        RosterCase{"killers before victims, suicide victim last",
                   {{"Bert", "Anna", "Rail Gun"},
                    {"Himself", "Carl", "Suicide"},
                    {"Anna", "Bert", "Knife"},
                    {"Dora", "Anna", "Uzi"}},
                   {"Bert", "Anna", "Dora", "Carl"}},
        RosterCase{"only suicides", {{"Himself", "Eve", "Suicide"}, {"Himself", "Eve", "Suicide"}}, {"Eve"}},
        RosterCase{"case matters", {{"Anna", "anna", "Knife"}, {"anna", "Anna", "Knife"}}, {"Anna", "anna"}},
        RosterCase{"empty name", {{"", "Anna", "Knife"}, {"Anna", "", "Uzi"}}, {"", "Anna"}},
        RosterCase{"empty kill table", {}, {}},
        RosterCase{"Himself as a victim", {{"Anna", "Himself", "Knife"}}, {"Anna"}},
        RosterCase{"Himself-name as first row",
                   {{"Himselfish", "Anna", "Knife"}, {"Carl", "Himselfish", "Uzi"}},
                   {"Carl", "Anna"}},
        RosterCase{"two adjacent Himself-names at the start",
                   {{"Himselfish", "Anna", "Knife"}, {"xHimself", "Bert", "Uzi"}, {"Carl", "Anna", "Uzi"}},
                   {"Carl", "Anna", "Bert"}},
        RosterCase{"two adjacent Himself-names at the end",
                   {{"Carl", "AHimself", "Knife"}, {"Dora", "HimselfB", "Knife"}},
                   {"Carl", "Dora"}},
        RosterCase{"names that nearly hold Himself stay, long names that hold it go",
                   {{"Himsself", "xHimselxf", "Knife"},
                    {std::string(40, 'x') + "Himself", std::string(40, 'y') + "Himsel", "Knife"},
                    {"Himsel", "aaHimselfaa", "Knife"},
                    {std::string(26, 'z') + "Himself", std::string(25, 'z') + "Himself", "Knife"}},
                   {"Himsself", "Himsel", "xHimselxf", std::string(40, 'y') + "Himsel"}},
        RosterCase{"every name a killer by the second record",
                   {{"Anna", "Bert", "Knife"}, {"Bert", "Anna", "Knife"}, {"Himself", "Anna", "Suicide"},
                    {"Anna", "Bert", "Uzi"}},
                   {"Anna", "Bert"}},
        RosterCase{"one name only the last victim",
                   {{"Anna", "Bert", "Knife"}, {"Bert", "Anna", "Knife"}, {"Himself", "Anna", "Suicide"},
                    {"Anna", "Zed", "Uzi"}},
                   {"Anna", "Bert", "Zed"}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

TEST(Roster, IgnoresFlagAndSentryOnlyNamesAndChangesNoOtherTable) {
  Form1 form;
  addKills(form, {{"Anna", "Bert", "Knife"}});
  addFlags(form, {{"Flo", "Flag Grab (Red)"}});
  addRows(form.List10, {"Sam"});
  GetIndividualPlayers(form);
  EXPECT_EQ(rowsOf(form.List7), (Rows{"Anna", "Bert"}));
  EXPECT_EQ(rowsOf(form.List2), (Rows{"Anna"}));
  EXPECT_EQ(rowsOf(form.List3), (Rows{"Bert"}));
  EXPECT_EQ(rowsOf(form.List5), (Rows{"Flo"}));
  EXPECT_EQ(rowsOf(form.List10), (Rows{"Sam"}));
  // The counts are unsigned, so a sum of zero means both tables are empty.
  EXPECT_EQ(form.List8.count() + form.List9.count(), 0u);
}

TEST(Roster, MatchesTheReferenceOnRandomKillTables) {
  // So small a pool makes repeated names frequent, and the variants around "Himself" differ by one
  // letter before, one after, or only in case.
  const std::vector<std::string> names = {"",        "a",         "b",        "ab",     "Ab",
                                          "Himself", "Himselfa",  "aHimself", "himself"};
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    // Names the seed in a failure, which is enough to rebuild the same kill table.
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<KillRecord> kills(random.below(10));
    // A braced list is evaluated left to right, so the killer is drawn before the victim and a
    // seed gives the same records with any compiler.
    for (KillRecord& kill : kills) kill = {random.pick(names), random.pick(names), "Knife"};
    Form1 fast;
    literal::LiteralForm plain;
    addKills(fast, kills);
    addKills(plain, kills);
    GetIndividualPlayers(fast);
    literal::GetIndividualPlayers(plain);
    ASSERT_EQ(rowsOf(fast.List7), rowsOf(plain.List7));
  }
}

// Thousands of players, most of them new in each record: the roster's rows
// are then filled in pieces side by side (where the build cuts work finely
// enough, as the sanitizer builds do), in the reference's order all the same.
TEST(Roster, MatchesTheReferenceWithThousandsOfPlayers) {
  RandomRecords random(7);
  std::vector<KillRecord> kills(3000);
  const auto name = [&] {
    return random.chance(10) ? random.pick(std::vector<std::string>{"Himself", "aHimself", "Ann"})
                             : "p" + std::to_string(random.below(5000));
  };
  for (KillRecord& kill : kills) kill = {name(), name(), "Knife"};
  Form1 fast;
  literal::LiteralForm plain;
  addKills(fast, kills);
  addKills(plain, kills);
  GetIndividualPlayers(fast);
  literal::GetIndividualPlayers(plain);
  // Guards the test itself: with a small roster the comparison below could pass without reaching
  // the case of thousands of rows.
  EXPECT_GT(fast.List7.count(), 2000u);
  EXPECT_EQ(rowsOf(fast.List7), rowsOf(plain.List7));
}

// The kill index's number of each roster row, as team placement and the
// statistics read them: while the roster keeps its rows as numbers of the
// kill table's names, then after a row outside the kill table turns them into
// views, then after rows are removed.
TEST(Roster, NumbersOfItsRowsFollowTheRowsAsTheyChange) {
  Form1 form;
  addKills(form, {{"Bert", "Anna", "Knife"}, {"Dora", "Carl", "Uzi"}, {"Anna", "Dora", "Uzi"}});
  GetIndividualPlayers(form);
  // The sizes are asserted first because the loop uses positions in ids as row numbers of List7. A
  // failed ASSERT leaves only this lambda, and the test goes on.
  const auto expectNumbersOfRows = [&form](const char* when) {
    const NameIds& names = form.killIndex().names();
    const std::span<const std::uint32_t> ids = form.nameIdsOf(form.List7);
    ASSERT_EQ(ids.size(), form.List7.count()) << when;
    for (std::size_t r = 0; r < ids.size(); ++r) {
      EXPECT_EQ(ids[r], names.find(form.List7.row(r))) << when << ", row " << r;
    }
  };
  expectNumbersOfRows("as the roster made them");
  EXPECT_EQ(rowsOf(form.List7), (Rows{"Bert", "Dora", "Anna", "Carl"}));
  // No kill names Zed, so the index has no number for him and his row must read as kNone.
  form.List7.append("Zed");
  expectNumbersOfRows("after a row outside the kill table");
  EXPECT_EQ(form.nameIdsOf(form.List7).back(), NameIds::kNone);
  // The predicate gets row numbers from before the removal: of Bert, Dora, Anna, Carl, Zed, rows 1
  // and 3 stay.
  form.List7.keepIf([](std::size_t r) { return r % 2 == 1; });
  expectNumbersOfRows("after every other row is removed");
  EXPECT_EQ(rowsOf(form.List7), (Rows{"Dora", "Carl"}));
}

// Every kill naming two new players, as in a log of millions of distinct
// names: the roster's numbers are then two runs, which it keeps packed once
// team placement is done. It reads the same, gives its numbers back, and
// takes the players of later kills as a roster never packed does.
TEST(Roster, OfDistinctNamesReadsTheSameOncePacked) {
  std::vector<KillRecord> kills, later;
  // All 6000 names are distinct, so the roster is k0 to k2999 followed by v0 to v2999.
  for (int k = 0; k < 3000; ++k) kills.push_back({"k" + std::to_string(k), "v" + std::to_string(k), "Knife"});
  // The killers v0, v7, up to v343 are already listed as victims; only the 50 victims are new.
  for (int k = 0; k < 50; ++k) later.push_back({"v" + std::to_string(k * 7), "n" + std::to_string(k), "Uzi"});
  Form1 packed, plain;
  for (Form1* form : {&packed, &plain}) {
    addKills(*form, kills);
    GetIndividualPlayers(*form);
  }
  packed.releaseTeamPlacementData();
  EXPECT_TRUE(packed.List7.packNumbers()) << "packed already";
  EXPECT_FALSE(plain.List7.packNumbers(0.0)) << "no room for any run";
  // Compared before the numbers are asked for, so the rows are read from the packed form.
  EXPECT_EQ(rowsOf(packed.List7), rowsOf(plain.List7));
  const std::span<const std::uint32_t> ids = packed.nameIdsOf(packed.List7);
  const std::span<const std::uint32_t> plainIds = plain.nameIdsOf(plain.List7);
  // Given both ends of both ranges, std::equal also fails when the lengths differ.
  EXPECT_TRUE(std::equal(ids.begin(), ids.end(), plainIds.begin(), plainIds.end()));
  // Released again after the numbers were read, so that the later kills follow a release and not
  // that read.
  packed.releaseTeamPlacementData();
  for (Form1* form : {&packed, &plain}) {
    addKills(*form, later);
    GetIndividualPlayers(*form);
  }
  EXPECT_EQ(rowsOf(packed.List7), rowsOf(plain.List7));
  // 6000 rows from the first kills and one for each of the 50 new victims.
  EXPECT_EQ(packed.List7.count(), 6050u);
}

}  // namespace
}  // namespace korvex
