#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/form1.h"
#include "data/line_rows.h"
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

// Every behaviour of a table holds for each way of storing its rows: as
// views; as numbers of names (here two tables sharing the names, the other
// one holding rows the tested one never has); as lines just loaded, which
// the first change other than appending lines turns into views; and as the
// numbers of names another NameIds holds (among names the table never has),
// which the first change other than appending more or keeping some turns
// into views; and those numbers packed as runs, which the first change
// unpacks; and as numbers of names kept in a byte each while they fit.
enum class Kind { Views, Numbered, NumberedInBytes, Lines, NamesOf, PackedNamesOf };

class TableRows : public ::testing::TestWithParam<Kind> {
 protected:
  Table makeTable() {
    if (GetParam() == Kind::NumberedInBytes) return Table(arena_, names_, Table::NumberWidth::ByteWhileTheyFit);
    return numbered() ? Table(arena_, names_) : Table(arena_);
  }
  Table tableOf(const Rows& rows) {
    Table table = makeTable();
    if (GetParam() == Kind::Lines) {
      table.appendStored(linesOf(rows));
      return table;
    }
    if (namesOf()) {
      table.appendNamesOf(owner_, idsOf(rows));
      if (GetParam() == Kind::PackedNamesOf) {
        const auto version = table.version();
        EXPECT_EQ(table.packNumbers(std::numeric_limits<double>::infinity()), !rows.empty());
        EXPECT_EQ(table.version(), version);
      }
      return table;
    }
    for (const auto& row : rows) table.append(row);
    return table;
  }
  // The rows one after another, each followed by CR LF, as a log's kept
  // text holds them; the third row begins a new block.
  LineRows linesOf(const Rows& rows) {
    std::string text;
    std::vector<std::size_t> starts;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == 2) text += "(a new block)";
      starts.push_back(text.size());
      text += rows[r] + "\r\n";
    }
    const std::string_view stored = arena_.store(text);
    LineRows lines;
    for (std::size_t r = 0; r < rows.size(); ++r) lines.push_back(stored.substr(starts[r], rows[r].size()));
    return lines;
  }
  // The numbers of the rows in owner_, which learns the new ones.
  std::vector<std::uint32_t> idsOf(const Rows& rows) {
    std::vector<std::uint32_t> ids;
    for (const std::string& row : rows) {
      const std::uint32_t known = owner_.find(row);
      ids.push_back(known != NameIds::kNone ? known : owner_.intern(arena_.store(row)));
    }
    return ids;
  }
  NameIds& owner() { return owner_; }
  bool numbered() const { return GetParam() == Kind::Numbered || GetParam() == Kind::NumberedInBytes; }
  bool namesOf() const { return GetParam() == Kind::NamesOf || GetParam() == Kind::PackedNamesOf; }
  void SetUp() override {
    if (numbered()) {
      for (const char* row : {"x", "Zed", "b", "Anna"}) other_.append(row);
    }
    if (namesOf()) idsOf({"Zed", "b", "Anna"});
  }
  void TearDown() override {
    if (numbered()) {
      EXPECT_EQ(rowsOf(other_), (Rows{"x", "Zed", "b", "Anna"}));
    }
  }

 private:
  TextArena arena_;
  NameIds names_;
  Table other_{arena_, names_};
  NameIds owner_;
};

INSTANTIATE_TEST_SUITE_P(Kinds, TableRows,
                         ::testing::Values(Kind::Views, Kind::Numbered, Kind::NumberedInBytes, Kind::Lines,
                                           Kind::NamesOf, Kind::PackedNamesOf),
                         [](const ::testing::TestParamInfo<Kind>& kind) {
                           switch (kind.param) {
                             case Kind::Views: return "Views";
                             case Kind::Numbered: return "Numbered";
                             case Kind::NumberedInBytes: return "NumberedInBytes";
                             case Kind::Lines: return "Lines";
                             case Kind::NamesOf: return "NamesOf";
                             case Kind::PackedNamesOf: return "PackedNamesOf";
                           }
                           return "";
                         });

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

TEST_P(TableRows, RemovingRowZeroMovesTheLaterRowsUp) {
  Table table = tableOf({"a", "b", "c"});
  table.remove(0);
  EXPECT_EQ(rowsOf(table), (Rows{"b", "c"}));
}

TEST_P(TableRows, SettingARowToEmptyKeepsTheRowAndTheCount) {
  Table table = tableOf({"a", "b", "c"});
  table.set(1, "");
  EXPECT_EQ(table.count(), 3u);
  EXPECT_EQ(rowsOf(table), (Rows{"a", "", "c"}));
}

TEST_P(TableRows, KeepsDuplicatesAndTheOrderOfAppending) {
  Table table = tableOf({"Bert", "Anna", "Bert", ""});
  EXPECT_EQ(rowsOf(table), (Rows{"Bert", "Anna", "Bert", ""}));
}

TEST_P(TableRows, AppendAndSetCopyTheText) {
  Table table = makeTable();
  std::string text = "Anna";
  table.append(text);
  table.append("b");
  std::string other = "Bert";
  table.set(1, other);
  std::string stored = "Carl";
  table.appendStored(stored);  // a view: its text is the caller's to keep
  text = "XXXX";
  other = "YYYY";
  EXPECT_EQ(rowsOf(table), (Rows{"Anna", "Bert", "Carl"}));
}

// Version changes with every change; rewrites with every change but an append.
TEST_P(TableRows, VersionAndRewritesFollowTheChanges) {
  Table table = makeTable();
  struct Step {
    const char* what;
    void (*change)(Table&);
    bool rewrites;
  };
  const Step steps[] = {
      {"append", [](Table& t) { t.append("a"); }, false},
      {"append stored", [](Table& t) { t.appendStored("b"); }, false},
      {"set", [](Table& t) { t.set(0, "c"); }, true},
      {"remove", [](Table& t) { t.remove(0); }, true},
      {"keepIf", [](Table& t) { t.keepIf([](std::size_t) { return true; }); }, true},
      {"clear", [](Table& t) { t.clear(); }, true},
  };
  for (const Step& step : steps) {
    const std::uint64_t version = table.version();
    const std::uint64_t rewrites = table.rewrites();
    step.change(table);
    EXPECT_NE(table.version(), version) << step.what;
    EXPECT_EQ(table.rewrites() != rewrites, step.rewrites) << step.what;
  }
  EXPECT_EQ(table.count(), 0u);
}

TEST_P(TableRows, RowsAppendedAfterTheFirstStayInOrder) {
  Table table = tableOf({"a", "", "b", "c"});
  table.append("d");
  table.appendStored(std::string_view("e"));
  EXPECT_EQ(rowsOf(table), (Rows{"a", "", "b", "c", "d", "e"}));
  EXPECT_EQ(table.count(), 6u);
  if (numbered()) return;  // lines go to tables of views
  table.appendStored(linesOf({"f", "g", "h"}));
  table.appendStored(linesOf({"i"}));
  EXPECT_EQ(rowsOf(table), (Rows{"a", "", "b", "c", "d", "e", "f", "g", "h", "i"}));
  Table lines = tableOf({"f", "g", "h"});
  lines.appendStored(linesOf({"i", "", "j"}));
  EXPECT_EQ(rowsOf(lines), (Rows{"f", "g", "h", "i", "", "j"}));
}

// Numbers of names appended to any table read as those names, after its
// rows, whether they follow numbers of the same names (kept as numbers, and
// read right after their owner has learnt more names), numbers of other
// names, views or lines. A table of numbered names refuses them, as it
// refuses views in bulk.
TEST_P(TableRows, NamesAppendedByNumberStayInOrder) {
  Table table = tableOf({"a", "b"});
  if (numbered()) {
    EXPECT_THROW(table.appendNamesOf(owner(), idsOf({"Zed"})), std::logic_error);
    EXPECT_EQ(rowsOf(table), (Rows{"a", "b"}));
    return;
  }
  table.appendNamesOf(owner(), idsOf({"Zed", "c"}));
  idsOf({"d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"});
  table.appendNamesOf(owner(), idsOf({"a", ""}));
  EXPECT_EQ(rowsOf(table), (Rows{"a", "b", "Zed", "c", "a", ""}));
  EXPECT_EQ(table.count(), 6u);
  TextArena arena;
  NameIds elsewhere;
  const std::vector<std::uint32_t> ids{elsewhere.intern("q"), elsewhere.intern(arena.store("r"))};
  table.appendNamesOf(elsewhere, ids);
  EXPECT_EQ(rowsOf(table), (Rows{"a", "b", "Zed", "c", "a", "", "q", "r"}));
  table.keepIf([](std::size_t r) { return r % 2 == 0; });
  EXPECT_EQ(rowsOf(table), (Rows{"a", "Zed", "a", "q"}));
  table.clear();
  table.appendNamesOf(elsewhere, ids);
  EXPECT_EQ(rowsOf(table), (Rows{"q", "r"}));
  EXPECT_THROW(table.rows(), std::logic_error);
}

// A block of numbers is taken as it is by an empty table and appended as
// the numbers one by one would be otherwise; either way it is left empty.
TEST_P(TableRows, NamesAppendedAsABlockReadAsTheNumbersWould) {
  const auto blockOf = [this](const Rows& rows) {
    CodeVector block;
    for (const std::uint32_t id : idsOf(rows)) block.push_back(id);
    return block;
  };
  Table table = tableOf({"a", "b"});
  CodeVector block = blockOf({"Zed", "c"});
  if (numbered()) {
    EXPECT_THROW(table.appendNamesOf(owner(), std::move(block)), std::logic_error);
    return;
  }
  table.appendNamesOf(owner(), std::move(block));
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(rowsOf(table), (Rows{"a", "b", "Zed", "c"}));
  Table empty = makeTable();
  block = blockOf({"c", "", "a"});
  const std::uint32_t* numbers = block.data();
  empty.appendNamesOf(owner(), std::move(block));
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(rowsOf(empty), (Rows{"c", "", "a"}));
  EXPECT_EQ(empty.numbersIn(owner()).data(), numbers);
  empty.appendNamesOf(owner(), blockOf({"b"}));
  EXPECT_EQ(rowsOf(empty), (Rows{"c", "", "a", "b"}));
}

// Only a table of views hands out its rows as views, or takes them in bulk;
// the others refuse rather than give or keep the wrong rows.
TEST_P(TableRows, GivesAndTakesViewsInBulkOnlyAsATableOfViews) {
  Table table = tableOf({"a", "b"});
  const bool views = GetParam() == Kind::Views;
  if (views) {
    EXPECT_EQ(table.rows().size(), 2u);
  } else {
    EXPECT_THROW(table.rows(), std::logic_error);
  }
  if (numbered()) {
    EXPECT_THROW(table.appendForFill(1), std::logic_error);
    EXPECT_THROW(table.appendStored(RowVector()), std::logic_error);
    EXPECT_THROW(table.appendStored(LineRows()), std::logic_error);
    EXPECT_EQ(rowsOf(table), (Rows{"a", "b"}));
  } else {
    // A table of lines takes views as views: its rows turn into views first.
    table.appendForFill(1)[0] = "c";
    EXPECT_EQ(rowsOf(table), (Rows{"a", "b", "c"}));
    EXPECT_EQ(table.rows().size(), 3u);
  }
}

TEST_P(TableRows, KeepIfExaminesEveryOriginalRowOnceInOrder) {
  Table table = tableOf({"a", "x", "x", "b", "x", "c"});
  std::vector<std::size_t> examined;
  std::vector<std::string> seen;
  table.keepIf([&](std::size_t r) {
    examined.push_back(r);
    seen.emplace_back(table.row(r));
    return table.row(r) != "x";
  });
  EXPECT_EQ(examined, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(seen, (Rows{"a", "x", "x", "b", "x", "c"}));
  EXPECT_EQ(rowsOf(table), (Rows{"a", "b", "c"}));
}

TEST_P(TableRows, WalkRemovesTwoAdjacentRowsAndExaminesTheOthersOnce) {
  Table table = tableOf({"a", "x", "x", "b"});
  std::vector<std::string> examined;
  std::size_t r = 0;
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

// Up to 12 rows of "", "x", "a" and "b", drawn at random.
Rows randomRows(std::mt19937& random) {
  const Rows alphabet{"", "x", "a", "b", "x", ""};
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> size(0, 12);
  Rows rows(size(random));
  for (auto& row : rows) row = alphabet[pick(random)];
  return rows;
}

TEST_P(TableRows, KeepIfGivesTheTableOfTheLiteralWalk) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 500; ++round) {
    const Rows rows = randomRows(random);
    for (auto goes : {&isEmptyRow, &isMarkedX}) {
      Table walked = tableOf(rows);
      Table kept = tableOf(rows);
      walkRemoving(walked, goes);
      kept.keepIf([&](std::size_t r) { return !goes(kept.row(r)); });
      ASSERT_EQ(rowsOf(kept), rowsOf(walked)) << "round " << round;
    }
  }
}

// The sweep after recognition names the rows that stay instead of asking
// about each row: the same table, rows appended after it included.
TEST_P(TableRows, KeepOnlyGivesTheTableOfKeepIf) {
  std::mt19937 random(20261231);
  for (int round = 0; round < 500; ++round) {
    const Rows rows = randomRows(random);
    std::vector<std::size_t> stay;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (random() % 3 == 0) stay.push_back(r);
    }
    Table asked = tableOf(rows);
    Table named = tableOf(rows);
    asked.keepIf([&](std::size_t r) { return std::find(stay.begin(), stay.end(), r) != stay.end(); });
    named.keepOnly(stay);
    ASSERT_EQ(rowsOf(named), rowsOf(asked)) << "round " << round;
    asked.append("later");
    named.append("later");
    ASSERT_EQ(rowsOf(named), rowsOf(asked)) << "round " << round;
  }
}

// A table keeping its numbers in bytes keeps them so up to the number 255
// however it is handed them, widens them for good at 256 or when they are
// read as 4 bytes, and reads the same rows either way; cleared, it starts
// in bytes again.
TEST(NumbersInBytes, WidenForGoodAtTheFirstThatDoesNotFit) {
  enum class Way { Append, AppendStored, Set, Block, FillWithBytes, ReadAsFourBytes, FillWithFour };
  struct Case {
    Way way;
    std::uint32_t number;
    bool staysInBytes;
  };
  const Case cases[] = {
      {Way::Append, 255, true},         {Way::Append, 256, false},
      {Way::AppendStored, 255, true},   {Way::AppendStored, 256, false},
      {Way::Set, 255, true},            {Way::Set, 256, false},
      {Way::Block, 255, true},          {Way::Block, 256, false},
      {Way::FillWithBytes, 255, true},  {Way::ReadAsFourBytes, 1, false},
      {Way::FillWithFour, 1, false},    {Way::Append, 299, false},
  };
  TextArena arena;
  NameIds names;
  std::vector<std::string> texts;
  for (int n = 0; n < 300; ++n) texts.push_back("name " + std::to_string(n));
  for (const std::string& text : texts) names.intern(arena.store(text));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(c.way) << ", number " << c.number);
    Table table(arena, names, Table::NumberWidth::ByteWhileTheyFit);
    table.append(texts[7]);
    table.append(texts[3]);
    ASSERT_TRUE(table.keepsCodesInBytes());
    Rows expected{texts[7], texts[3]};
    const std::string text = texts[c.number];
    switch (c.way) {
      case Way::Append:
        table.append(text);
        expected.push_back(text);
        break;
      case Way::AppendStored:
        table.appendStored(arena.store(text));
        expected.push_back(text);
        break;
      case Way::Set:
        table.set(0, text);
        expected[0] = text;
        break;
      case Way::Block: {
        CodeVector block;
        block.push_back(0);
        block.push_back(c.number);
        table.appendCodes(std::move(block));
        EXPECT_TRUE(block.empty());
        expected.push_back(texts[0]);
        expected.push_back(text);
        break;
      }
      case Way::FillWithBytes:
        table.appendByteCodesForFill(1)[0] = static_cast<std::uint8_t>(c.number);
        expected.push_back(text);
        break;
      case Way::ReadAsFourBytes:
        EXPECT_EQ(std::vector<std::uint32_t>(table.codes().begin(), table.codes().end()),
                  (std::vector<std::uint32_t>{7, 3}));
        break;
      case Way::FillWithFour:
        table.appendCodesForFill(1)[0] = c.number;
        expected.push_back(text);
        break;
    }
    EXPECT_EQ(table.keepsCodesInBytes(), c.staysInBytes);
    EXPECT_EQ(table.byteCodes().size(), c.staysInBytes ? expected.size() : 0u);
    EXPECT_EQ(rowsOf(table), expected);
    // A number that fits leaves a widened table wide.
    table.append(texts[1]);
    expected.push_back(texts[1]);
    EXPECT_EQ(table.keepsCodesInBytes(), c.staysInBytes);
    table.keepIf([](std::size_t r) { return r != 1; });
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(rowsOf(table), expected);
    if (!c.staysInBytes) {
      EXPECT_THROW(table.appendByteCodesForFill(1), std::logic_error);
    }
    table.clear();
    EXPECT_TRUE(table.keepsCodesInBytes());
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
