#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "core/test_names.h"
#include "teams/flag_credits.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using test_records::addFlags;
using test_records::FlagEvent;
using test_records::RandomRecords;

// The team slot used for the literal routine; far from 0 so that a write to
// the wrong slot would not go unnoticed.
constexpr std::size_t kSlot = 7;

struct Credited {
  Count count;
  std::string team;
  bool operator==(const Credited&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Credited& credited) {
  return out << credited.count << " events, team \"" << credited.team << "\"";
}

std::size_t kindIndex(std::string_view kind) {
  return static_cast<std::size_t>(std::find(kFlagKinds.begin(), kFlagKinds.end(), kind) -
                                  kFlagKinds.begin());
}

std::string teamText(FlagCredits::Team team, const std::string& before) {
  switch (team) {
    case FlagCredits::Team::Red: return "Red";
    case FlagCredits::Team::Blue: return "Blue";
    case FlagCredits::Team::None: break;
  }
  return before;
}

Credited byGetFlagInfo(Form1& form, std::string_view name, std::string_view kind,
                       const std::string& before) {
  form.slots.ensure(kSlot + 1);
  form.slots.strTeam[kSlot] = before;
  const Count count = GetFlagInfo(form, name, kind, kSlot);
  return {count, form.slots.strTeam[kSlot]};
}

Credited byFlagCredits(const Form1& form, std::string_view name, std::string_view kind,
                       const std::string& before) {
  const FlagCredits credits(form.List5, form.List6, {name});
  const std::size_t k = kindIndex(kind);
  return {credits.credit(0).count[k], teamText(credits.credit(0).lastTeam[k], before)};
}

struct CreditCase {
  const char* what;
  std::vector<FlagEvent> flags;
  std::string name;
  std::string kind;
  std::string before;  // the team slot before the call
  Credited expected;
};

void PrintTo(const CreditCase& c, std::ostream* out) { *out << c.what; }

class CreditCases : public testing::TestWithParam<CreditCase> {};

TEST_P(CreditCases, LiteralAndIndexedCountsAgree) {
  const CreditCase& c = GetParam();
  Form1 form;
  addFlags(form, c.flags);
  EXPECT_EQ(byGetFlagInfo(form, c.name, c.kind, c.before), c.expected) << "GetFlagInfo";
  EXPECT_EQ(byFlagCredits(form, c.name, c.kind, c.before), c.expected) << "FlagCredits";
}

INSTANTIATE_TEST_SUITE_P(
    FlagInfo, CreditCases,
    testing::Values(
        CreditCase{"Bob is credited with Bobby's events; Bobby's comes last",
                   {{"Bob", "Flag Grab (Red)"}, {"Bobby", "Flag Grab (Blue)"}, {"Bob", "Flag Capture (Red)"}},
                   "Bob", "Flag Grab", "", {2, "Blue"}},
        CreditCase{"Bob is credited with Bobby's events; Bob's comes last",
                   {{"Bobby", "Flag Grab (Blue)"}, {"Bob", "Flag Grab (Red)"}},
                   "Bob", "Flag Grab", "", {2, "Red"}},
        CreditCase{"Bobby is not credited with Bob's events",
                   {{"Bob", "Flag Grab (Red)"}, {"Bobby", "Flag Grab (Blue)"}, {"Bob", "Flag Grab (Red)"}},
                   "Bobby", "Flag Grab", "", {1, "Blue"}},
        CreditCase{"containment is case-sensitive", {{"Bob", "Flag Grab (Red)"}}, "bob", "Flag Grab", "", {0, ""}},
        CreditCase{"the empty name takes every non-empty player text",
                   {{"", "Flag Grab (Red)"}, {"Ann", "Flag Grab (Blue)"}, {"Bo", "Flag Grab (Red)"}, {"", "Flag Grab (Blue)"}},
                   "", "Flag Grab", "", {2, "Red"}},
        CreditCase{"the empty name and only empty player texts",
                   {{"", "Flag Grab (Red)"}},
                   "", "Flag Grab", "Blue", {0, "Blue"}},
        CreditCase{"no events at all", {}, "Ann", "Flag Grab", "Blue", {0, "Blue"}},
        CreditCase{"events of another kind only",
                   {{"Ann", "Flag Capture (Red)"}, {"Ann", "FC Defense (Red)"}},
                   "Ann", "Flag Defense", "Blue", {0, "Blue"}},
        CreditCase{"a label without a team word counts but keeps the slot",
                   {{"Ann", "Flag Grab (Red)"}, {"Ann", "Flag Grab"}},
                   "Ann", "Flag Grab", "", {2, "Red"}},
        CreditCase{"only labels without a team word", {{"Ann", "Flag Grab"}}, "Ann", "Flag Grab", "Blue", {1, "Blue"}},
        CreditCase{"a label with both team words gives Blue",
                   {{"Ann", "Flag Grab (Red) Blue"}, {"Ann", "Flag Grab (Blue) Red"}},
                   "Ann", "Flag Grab", "", {2, "Blue"}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// For every name and kind, FlagCredits gives the count and team slot that
// GetFlagInfo gives, and teamAfter the slot after GetFlagInfo over all kinds
// in a random order.
void expectCreditsOfGetFlagInfo(Form1& form, const std::vector<std::string>& names,
                                RandomRecords& random) {
  const std::vector<std::string> before = {"", "Red", "Blue"};
  const std::vector<std::string_view> views(names.begin(), names.end());
  const FlagCredits credits(form.List5, form.List6, views);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE("name \"" + names[i] + "\"");
    for (std::size_t k = 0; k < kFlagKindCount; ++k) {
      const std::string start = random.pick(before);
      const Credited literal = byGetFlagInfo(form, names[i], kFlagKinds[k], start);
      const Credited fast{credits.credit(i).count[k], teamText(credits.credit(i).lastTeam[k], start)};
      ASSERT_EQ(fast, literal) << kFlagKinds[k];
    }
    std::array<std::size_t, kFlagKindCount> order;
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t k = kFlagKindCount; k > 1; --k) std::swap(order[k - 1], order[random.below(k)]);
    const std::string start = random.pick(before);
    form.slots.strTeam[kSlot] = start;
    for (std::size_t k : order) GetFlagInfo(form, names[i], kFlagKinds[k], kSlot);
    ASSERT_EQ(FlagCredits::teamAfter(credits.credit(i), order, start), form.slots.strTeam[kSlot]);
  }
}

// Names and player texts over two letters, so that one often contains another.
TEST(FlagCredits, MatchesGetFlagInfoOnRandomShortNames) {
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    Form1 form;
    std::vector<FlagEvent> flags(random.below(12));
    for (FlagEvent& flag : flags) flag = {random.tinyText(5), random.flagLabel()};
    addFlags(form, flags);
    std::vector<std::string> names(1 + random.below(6));
    for (std::string& name : names) name = random.tinyText(4);
    expectCreditsOfGetFlagInfo(form, names, random);
    if (HasFatalFailure()) return;
  }
}

// Names of over 64 bytes beside short ones; the player texts are often a
// name with a little before or after it.
TEST(FlagCredits, MatchesGetFlagInfoOnRandomLongNames) {
  for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<std::string> names(1 + random.below(6));
    for (std::string& name : names) {
      name = random.chance(60) ? std::string(60 + random.below(8), 'a') + random.tinyText(4)
                               : random.tinyText(3);
    }
    Form1 form;
    std::vector<FlagEvent> flags(random.below(10));
    for (FlagEvent& flag : flags) {
      const std::string text = random.chance(60)
                                   ? random.tinyText(2) + random.pick(names) + random.tinyText(2)
                                   : std::string(random.below(70), 'a') + random.tinyText(3);
      flag = {text, random.flagLabel()};
    }
    addFlags(form, flags);
    expectCreditsOfGetFlagInfo(form, names, random);
    if (HasFatalFailure()) return;
  }
}

// Enough events for the table to be grouped in pieces side by side.
TEST(FlagCredits, MatchesGetFlagInfoOnALargeTable) {
  RandomRecords random(99);
  Form1 form;
  std::vector<FlagEvent> flags(200'000);
  for (FlagEvent& flag : flags) flag = {random.tinyText(4), random.flagLabel()};
  addFlags(form, flags);
  std::vector<std::string> names(8);
  for (std::string& name : names) name = random.tinyText(3);
  names.push_back("");
  expectCreditsOfGetFlagInfo(form, names, random);
}

TEST(FlagInfo, ChangesNoTableAndNoOtherSlot) {
  Form1 form;
  addFlags(form, {{"Ann", "Flag Grab (Red)"}});
  form.slots.ensure(3);
  form.slots.strTeam = {"Blue", "", "Blue"};
  EXPECT_EQ(GetFlagInfo(form, "Ann", "Flag Grab", 1), 1);
  EXPECT_EQ(form.slots.strTeam, (std::vector<std::string>{"Blue", "Red", "Blue"}));
  EXPECT_EQ(form.List5.count(), 1u);
  EXPECT_EQ(form.List6.row(0), "Flag Grab (Red)");
}

}  // namespace
}  // namespace korvex
