/*
 * Checks KillIndex::build on kill tables in two storage forms: columns that hold text and columns
 * that hold numbers of interned names. Both must give the same index, also after edits that leave
 * the numbers out of order of appearance. Further tests spell out the numbering and the first kill
 * of a name, and the last one runs KillCheck on a form and compares the form's own index with one
 * built from the text of its tables.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/test_names.h"
#include "data/form1.h"
#include "data/kill_index.h"
#include "recognition/kill_check.h"

namespace korvex {
namespace {

using Rows = std::vector<std::string>;

struct Record {
  std::string killer, victim, method;
};

// The three columns of a kill table, as views or as numbers of names.
struct KillColumns {
  // Killers and victims share one numbering, so a player has the same number in both columns;
  // methods are numbered apart from them. Without numbering the tables get the arena alone.
  explicit KillColumns(bool numbered)
      : killers(numbered ? Table(arena, names) : Table(arena)),
        victims(numbered ? Table(arena, names) : Table(arena)),
        methods(numbered ? Table(arena, methodNames) : Table(arena)) {}

  // The arena and the numberings must be declared before the tables: members are initialised in
  // this order and destroyed in reverse, and the tables are built from them.
  TextArena arena;
  NameIds names, methodNames;
  Table killers, victims, methods;
};

Rows namesOf(const KillIndex& index) {
  return Rows(index.names().names().begin(), index.names().names().end());
}

// std::span has no equality operator, so the numbers are copied into a vector that EXPECT_EQ can
// compare and print.
std::vector<std::uint32_t> numbersOf(std::span<const std::uint32_t> numbers) {
  return {numbers.begin(), numbers.end()};
}

// The names are compared in order, because the killer and victim numbers mean the same players
// just when the name lists agree. EXPECT rather than ASSERT lets one run show all the parts that
// differ.
void expectSameIndex(const KillIndex& got, const KillIndex& want, const std::string& what) {
  EXPECT_EQ(namesOf(got), namesOf(want)) << what;
  EXPECT_EQ(numbersOf(got.killer), numbersOf(want.killer)) << what;
  EXPECT_EQ(numbersOf(got.victim), numbersOf(want.victim)) << what;
  EXPECT_EQ(got.method, want.method) << what;
  EXPECT_EQ(got.firstKills().values(), want.firstKills().values()) << what;
}

// The edit is run on the text columns and on the numbered ones after the records are appended. It
// is a plain function pointer, so the lambdas must not capture anything.
struct IndexCase {
  const char* name;
  std::vector<Record> records;
  void (*edit)(KillColumns&);
};

const std::vector<Record> kSeason = {{"Anna", "Bert", "Rail Gun"},
                                     {"Himself", "Carl", "Suicide"},
                                     {"Bert", "Anna", "Knife"},
                                     {"Dora", "Anna", "No Such Weapon"},
                                     {"Carl", "Dora", "Rocket Hit"}};

// An index over numbered columns is the index over the same rows as views,
// whether the numbers come in order of appearance or not.
TEST(KillIndex, NumberedColumnsGiveTheIndexOfTheirText) {
  const IndexCase cases[] = {
      {"as appended", kSeason, [](KillColumns&) {}},
      {"no suicide", {{"Anna", "Bert", "Knife"}, {"Bert", "Anna", "Knife"}}, [](KillColumns&) {}},
      {"empty", {}, [](KillColumns&) {}},
      {"Himself noted last, as the form does",
       {{"Anna", "Bert", "Knife"}},
       [](KillColumns& c) { c.names.intern("Himself"); }},
      {"a name no longer in any row",
       kSeason,
       [](KillColumns& c) {
         // Row 0 now holds two names added after all the others, while Bert and Anna first appear
         // in row 2. The index has to start with Erin and Fay all the same.
         c.killers.set(0, "Erin");
         c.victims.set(0, "Fay");
       }},
      {"first record removed",
       kSeason,
       [](KillColumns& c) {
         // A record is one row across three tables, so each edit that drops rows must do so in all
         // three or the columns no longer line up.
         for (Table* t : {&c.killers, &c.victims, &c.methods}) t->remove(0);
       }},
      {"records kept out of order of naming",
       kSeason,
       [](KillColumns& c) {
         for (Table* t : {&c.killers, &c.victims, &c.methods}) {
           // The rows left name Bert, Anna, Dora and Carl in that order, whereas they were
           // appended with Anna before Bert and Carl before Dora.
           t->keepIf([](std::size_t r) { return r >= 2; });
         }
       }},
      {"a victim named Himself",
       kSeason,
       [](KillColumns& c) { c.victims.set(2, "Himself"); }},
      {"names appended after Himself",
       {{"Anna", "Bert", "Knife"}},
       [](KillColumns& c) {
         // Himself is noted before Carl here, but no row names it, so the index has to put it
         // last: Anna, Bert, Carl, Himself. In the text columns this call has no effect on the
         // tables, which are not tied to names.
         c.names.intern("Himself");
         c.killers.append("Carl");
         c.victims.append("Anna");
         c.methods.append("Suicide");
       }},
  };
  for (const IndexCase& test : cases) {
    KillColumns views(false), numbered(true);
    for (KillColumns* columns : {&views, &numbered}) {
      for (const Record& record : test.records) {
        columns->killers.append(record.killer);
        columns->victims.append(record.victim);
        columns->methods.append(record.method);
      }
      test.edit(*columns);
    }
    // The index over text is the expected one; the numbered columns have to reproduce it.
    const KillIndex want = KillIndex::build(views.killers, views.victims, views.methods);
    const KillIndex got = KillIndex::build(numbered.killers, numbered.victims, numbered.methods);
    expectSameIndex(got, want, test.name);
  }
}

// Names in order of first appearance, a killer before its victim, then
// "Himself" when no record names it; methods by their tallies.
TEST(KillIndex, NumbersNamesInOrderOfAppearance) {
  for (const bool numbered : {false, true}) {
    KillColumns columns(numbered);
    for (const Record& record : std::vector<Record>{{"Bert", "Anna", "Knife"},
                                                    {"Anna", "Carl", "Suicide"},
                                                    {"Carl", "Bert", "Other"}}) {
      columns.killers.append(record.killer);
      columns.victims.append(record.victim);
      columns.methods.append(record.method);
    }
    const KillIndex index = KillIndex::build(columns.killers, columns.victims, columns.methods);
    // Record 0 brings Bert and Anna as 0 and 1, record 1 adds Carl as 2, and record 2 repeats
    // known names, so its killer is 2 and its victim 0.
    EXPECT_EQ(namesOf(index), (Rows{"Bert", "Anna", "Carl", "Himself"}));
    EXPECT_EQ(numbersOf(index.killer), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(numbersOf(index.victim), (std::vector<std::uint32_t>{1, 2, 0}));
    // The method text decides this, not the killer: Anna is the killer in that record. For the
    // same reason it still counts as Carl's first kill below.
    EXPECT_EQ(index.method[1], KillIndex::kSuicideMethod);
    EXPECT_EQ(index.method[2], KillIndex::kOtherMethod);
    EXPECT_EQ(index.firstKills().values(), (std::vector<std::uint64_t>{0, 0, 1, KillIndex::kNoRecord}));
  }
}

// A name's first kill is its first record as killer, or as victim of a
// killer other than "Himself"; a later record never moves it.
struct FirstKillsCase {
  const char* what;
  std::vector<Record> records;
  std::vector<std::pair<std::string, std::uint64_t>> firstKill;  // by name
};

class FirstKills : public testing::TestWithParam<FirstKillsCase> {};

TEST_P(FirstKills, AreTheEarliestRecordsThatCount) {
  KillColumns columns(false);
  for (const Record& record : GetParam().records) {
    columns.killers.append(record.killer);
    columns.victims.append(record.victim);
    columns.methods.append(record.method);
  }
  const KillIndex index = KillIndex::build(columns.killers, columns.victims, columns.methods);
  const FirstRecords firstKill = index.firstKills();
  // With the sizes equal, a name that the case does not list cannot slip through the lookups
  // below.
  ASSERT_EQ(firstKill.size(), GetParam().firstKill.size());
  for (const auto& [name, k] : GetParam().firstKill) {
    EXPECT_EQ(firstKill[index.names().find(name)], k) << name;
  }
}

constexpr std::uint64_t kNone = KillIndex::kNoRecord;

// In the first case Anna is the victim in record 0, but of Himself, so her first kill is record 1,
// while Himself gets 0 as a killer. A name met just as a victim of Himself, like Carl in the
// second case, has none. Himself is listed even without a suicide, as the index holds it
// regardless.
INSTANTIATE_TEST_SUITE_P(
    KillIndex, FirstKills,
    testing::Values(
        FirstKillsCase{"every name set by the first records, met again later",
                       {{"Himself", "Anna", "Suicide"}, {"Bert", "Anna", "Knife"}, {"Anna", "Bert", "Knife"},
                        {"Bert", "Anna", "Knife"}, {"Himself", "Bert", "Suicide"}},
                       {{"Himself", 0}, {"Anna", 1}, {"Bert", 1}}},
        FirstKillsCase{"a victim of Himself only at the end",
                       {{"Anna", "Bert", "Knife"}, {"Himself", "Carl", "Suicide"}, {"Bert", "Anna", "Knife"}},
                       {{"Anna", 0}, {"Bert", 0}, {"Himself", 1}, {"Carl", kNone}}},
        FirstKillsCase{"the last name set by the last record",
                       {{"Himself", "Anna", "Suicide"}, {"Anna", "Anna", "Knife"}, {"Dora", "Anna", "Knife"}},
                       {{"Himself", 0}, {"Anna", 1}, {"Dora", 2}}},
        FirstKillsCase{"no suicide", {{"Anna", "Bert", "Knife"}}, {{"Anna", 0}, {"Bert", 0}, {"Himself", kNone}}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// After recognition the form's index reads the names the recognition
// numbered, without a copy, and is the index of the tables' text.
TEST(KillIndex, FormIndexTakesTheRecognisedNumbers) {
  // The two rounds differ in the last line, so the index is checked both with and without a
  // suicide line at the end.
  for (const bool withSuicide : {true, false}) {
    Form1 form;
    for (const char* line : {"Anna was railed by Bert", "Bert was knifed by Carl", "unknown",
                             "Carl was knifed by Anna"}) {
      form.List1.append(line);
    }
    if (withSuicide) form.List1.append("Dora cratered.");
    KillCheck(form);
    const KillIndex& index = form.killIndex();
    // Comparing addresses shows that the index refers to the form's own names; equal contents
    // would also pass for a copy.
    EXPECT_EQ(&index.names(), &form.killNames);
    KillColumns views(false);
    // List2, List3 and List4 hold killer, victim and method of the same record in the same row.
    // Reading them back as text gives an index that does not use the recognised numbers.
    for (std::size_t k = 0; k < form.List2.count(); ++k) {
      views.killers.append(form.List2.row(k));
      views.victims.append(form.List3.row(k));
      views.methods.append(form.List4.row(k));
    }
    expectSameIndex(index, KillIndex::build(views.killers, views.victims, views.methods),
                    withSuicide ? "with a suicide" : "without");
  }
}

}  // namespace
}  // namespace korvex
