/*
 * Exercises Table, the row list the analysis stages work on: removing, overwriting and appending
 * rows, and filtering them with keepIf. The filter is held against a plain walk that removes rows
 * one at a time, on fixed rows and on 500 random tables. The last test sends a fixture log through
 * the stages in their working order and checks after each one that the lists holding the columns
 * of one record table still have equal row counts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/form1.h"
#include "loading/load_file.h"
#include "recognition/kill_check.h"
#include "stats/indiv_stats.h"
#include "teams/roster.h"
#include "teams/team_resolution.h"
#include "test_support_loading.h"

namespace korvex {
namespace {

using test_loading::rowsOf;
using Rows = std::vector<std::string>;

Table tableOf(TextArena& arena, const Rows& rows) {
  Table table(arena);
  for (const auto& row : rows) table.append(row);
  return table;
}

// The walk the stages are written against: stand on a row, remove it without
// advancing when it goes, stop when the row number reaches the current count.
void walkRemoving(Table& table, bool (*goes)(std::string_view)) {
  std::size_t r = 0;
  while (r < table.count()) {
    if (goes(table.row(r))) {
      // The next row has now slid into position r, so r must stay. With a, x, x, b, advancing here
      // would step over the second x.
      table.remove(r);
    } else {
      ++r;
    }
  }
}

bool isEmptyRow(std::string_view row) { return row.empty(); }
bool isMarkedX(std::string_view row) { return row == "x"; }

TEST(WorkingTable, RemovingRowZeroMovesTheLaterRowsUp) {
  TextArena arena;
  Table table = tableOf(arena, {"a", "b", "c"});
  table.remove(0);
  EXPECT_EQ(rowsOf(table), (Rows{"b", "c"}));
}

TEST(WorkingTable, SettingARowToEmptyKeepsTheRowAndTheCount) {
  TextArena arena;
  Table table = tableOf(arena, {"a", "b", "c"});
  table.set(1, "");
  EXPECT_EQ(table.count(), 3u);
  EXPECT_EQ(rowsOf(table), (Rows{"a", "", "c"}));
}

TEST(WorkingTable, KeepsDuplicatesAndTheOrderOfAppending) {
  TextArena arena;
  Table table = tableOf(arena, {"Bert", "Anna", "Bert", ""});
  EXPECT_EQ(rowsOf(table), (Rows{"Bert", "Anna", "Bert", ""}));
}

TEST(WorkingTable, AppendAndSetCopyTheText) {
  TextArena arena;
  Table table(arena);
  std::string text = "Anna";
  table.append(text);
  table.append("b");
  std::string other = "Bert";
  table.set(1, other);
  // The new texts have the same length as the old ones, so a table that kept views of these
  // strings instead of copies would be likely to show XXXX and YYYY.
  text = "XXXX";
  other = "YYYY";
  EXPECT_EQ(rowsOf(table), (Rows{"Anna", "Bert"}));
}

TEST(WorkingTable, KeepIfExaminesEveryOriginalRowOnceInOrder) {
  TextArena arena;
  Table table = tableOf(arena, {"a", "x", "x", "b", "x", "c"});
  std::vector<std::size_t> examined;
  std::vector<std::string> seen;
  // The callback is given original row numbers, and table.row(r) must still return the original
  // text while the filter is running. Rows 1 and 2 are dropped, yet "b" is still examined as row
  // 3.
  table.keepIf([&](std::size_t r) {
    examined.push_back(r);
    seen.emplace_back(table.row(r));
    return table.row(r) != "x";
  });
  EXPECT_EQ(examined, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(seen, (Rows{"a", "x", "x", "b", "x", "c"}));
  EXPECT_EQ(rowsOf(table), (Rows{"a", "b", "c"}));
}

TEST(WorkingTable, WalkRemovesTwoAdjacentRowsAndExaminesTheOthersOnce) {
  TextArena arena;
  Table table = tableOf(arena, {"a", "x", "x", "b"});
  std::vector<std::string> examined;
  std::size_t r = 0;
  // r stays at 1 while both x rows go, then "b" arrives at row 1 and is kept. That makes four
  // examinations for four original rows.
  while (r < table.count()) {
    examined.emplace_back(table.row(r));
    if (table.row(r) == "x") {
      table.remove(r);
    } else {
      ++r;
    }
  }
  EXPECT_EQ(examined, (Rows{"a", "x", "x", "b"}));
  EXPECT_EQ(rowsOf(table), (Rows{"a", "b"}));
}

TEST(WorkingTable, KeepIfGivesTheTableOfTheLiteralWalk) {
  std::mt19937 random(20240611);
  // "" and "x" are each listed twice, so either predicate hits a third of the rows on average and
  // adjacent removals are common. Sizes start at 0, which brings in the empty table as well.
  const Rows alphabet{"", "x", "a", "b", "x", ""};
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> size(0, 12);
  for (int round = 0; round < 500; ++round) {
    Rows rows(size(random));
    for (auto& row : rows) row = alphabet[pick(random)];
    for (auto goes : {&isEmptyRow, &isMarkedX}) {
      TextArena arena;
      Table walked = tableOf(arena, rows);
      Table kept = tableOf(arena, rows);
      walkRemoving(walked, goes);
      kept.keepIf([&](std::size_t r) { return !goes(kept.row(r)); });
      ASSERT_EQ(rowsOf(kept), rowsOf(walked)) << "round " << round;
    }
  }
}

// Shows nothing, but remembers the maximum, so that code reading it back gets the value it set.
class SilentProgress : public Progress {
 public:
  void setVisible(bool) override {}
  void setMaximum(std::int64_t maximum) override { maximum_ = maximum; }
  std::int64_t maximum() const override { return maximum_; }
  void setValue(std::int64_t) override {}

 private:
  std::int64_t maximum_ = 0;
};

// List2, List3 and List4 are the columns of one record table, List5 and List6 those of another.
// Row r means the same record in each column, so a stage that removes a row from one must remove
// it from its partners too.
void expectRecordTablesAligned(const Form1& form, const char* stage) {
  EXPECT_EQ(form.List2.count(), form.List3.count()) << "after " << stage;
  EXPECT_EQ(form.List3.count(), form.List4.count()) << "after " << stage;
  EXPECT_EQ(form.List5.count(), form.List6.count()) << "after " << stage;
}

TEST(WorkingTable, RecordTableColumnsStayEqualAfterEveryStage) {
  test_loading::ScratchDir side("tables");
  test_loading::RecordingSink sink;
  SideFileProblems problems(sink);
  Form1 form;
  const LoadRequest request{KORVEX_TEST_DATA "/fixtures/many-players/logs/season.log", false,
                            side.path()};
  ASSERT_EQ(LoadFile(
                form, request, [&] { form.clearTables(); }, sink, problems),
            LoadOutcome::Loaded);
  expectRecordTablesAligned(form, "LoadFile");

  KillCheck(form);
  // Both tables need rows at this point, since the alignment checks would also pass with every
  // list empty.
  ASSERT_GT(form.List2.count(), 0u);
  ASSERT_GT(form.List5.count(), 0u);
  expectRecordTablesAligned(form, "KillCheck");
  GetIndividualPlayers(form);
  expectRecordTablesAligned(form, "GetIndividualPlayers");
  SplitByColor(form);
  expectRecordTablesAligned(form, "SplitByColor");
  for (int pass = 0; pass < 3; ++pass) {
    subCheckTeam(form);
    expectRecordTablesAligned(form, "subCheckTeam");
  }
  // The statistics stage removes kill rows as it works. Comparing with this count shows that the
  // alignment check after it covers real removals.
  const std::size_t killsBefore = form.List2.count();
  StatisticsLists lists;
  SilentProgress progress;
  GetIndivStats(form, lists, progress, [](std::size_t, std::size_t) {});
  EXPECT_LT(form.List2.count(), killsBefore);  // the stage did take records
  expectRecordTablesAligned(form, "GetIndivStats");
  EXPECT_TRUE(sink.shown.empty());
}

}  // namespace
}  // namespace korvex
