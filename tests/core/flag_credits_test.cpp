// FlagCredits against the literal GetFlagInfo of the reference analysis,
// over both of its indexes (the trie of the names and the suffix automaton
// of the texts), on fixed cases and on random and hostile shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "core/test_names.h"
#include "reference/literal_form.h"
#include "data/flag_credits.h"
#include "data/name_ids.h"
#include "test_support_records.h"

namespace korvex {
namespace {

using test_records::addFlags;
using test_records::FlagEvent;
using test_records::RandomRecords;
using Index = FlagCredits::Index;

// Used by the fixed cases alone; the random tests name the two concrete indexes themselves.
constexpr std::array<Index, 3> kIndexes = {Index::Names, Index::Texts, Index::Smaller};

// The team slot used for the literal routine; far from 0 so that a write to
// the wrong slot would not go unnoticed.
constexpr std::size_t kSlot = 7;

// The outcome of one name and kind in a form both routines can produce. The team is the text left
// in the slot after the call, not the team found, so an untouched slot is compared as well.
struct Credited {
  Count count;
  std::string team;
  bool operator==(const Credited&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Credited& credited) {
  return out << credited.count << " events, team \"" << credited.team << "\"";
}

// The kind must be one of kFlagKinds: for any other text this returns the size of the table, and
// the caller uses the result as an array index without a check.
std::size_t kindIndex(std::string_view kind) {
  return static_cast<std::size_t>(std::find(kFlagKinds.begin(), kFlagKinds.end(), kind) -
                                  kFlagKinds.begin());
}

// Turns the enum into the slot text that GetFlagInfo would leave. None means that no counted label
// named a team, so the earlier text stays: with "Blue" before and only the label "Flag Grab", the
// count is 1 and the slot is still "Blue".
std::string teamText(FlagCredits::Team team, const std::string& before) {
  switch (team) {
    case FlagCredits::Team::Red: return "Red";
    case FlagCredits::Team::Blue: return "Blue";
    case FlagCredits::Team::None: break;
  }
  return before;
}

std::string indexName(Index index) {
  return index == Index::Names ? "trie of the names" : index == Index::Texts ? "automaton of the texts" : "smaller index";
}

// The same flag events in the core's tables and in the reference's.
struct Events {
  explicit Events(const std::vector<FlagEvent>& flags) {
    addFlags(form, flags);
    // Entry i of List5 and entry i of List6 together make one event, so both lists grow in step.
    // The order of the events must be kept, since the last matching label with a team word decides
    // the team.
    for (const FlagEvent& flag : flags) {
      literal.List5.append(flag.player);
      literal.List6.append(flag.label);
    }
  }
  Form1 form;
  literal::LiteralForm literal;
};

Credited byGetFlagInfo(literal::LiteralForm& form, const std::string& name, std::string_view kind,
                       const std::string& before) {
  // Slot 7 exists only once there are eight entries. It is set anew before every call, so that no
  // team is left over from an earlier one.
  form.slots.ensure(kSlot + 1);
  form.slots.strTeam[kSlot] = before;
  const Count count = literal::GetFlagInfo(form, name, std::string(kind), kSlot);
  return {count, form.slots.strTeam[kSlot]};
}

Credited byFlagCredits(Form1& form, std::string_view name, std::string_view kind,
                       const std::string& before, Index index) {
  // Builds an index for this single name, which is why the result is read from credit 0.
  const FlagCredits credits(form.flagEventIndex(), std::vector<std::string_view>{name}, index);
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

// GoogleTest finds this overload by argument-dependent lookup and prints the description as the
// parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const CreditCase& c, std::ostream* out) { *out << c.what; }

class CreditCases : public testing::TestWithParam<CreditCase> {};

TEST_P(CreditCases, LiteralAndIndexedCountsAgree) {
  const CreditCase& c = GetParam();
  Events events(c.flags);
  // The literal routine is held to the same expected value as the indexes, so a failure here
  // points at the table of cases and a failure in the loop below at FlagCredits.
  EXPECT_EQ(byGetFlagInfo(events.literal, c.name, c.kind, c.before), c.expected) << "GetFlagInfo";
  for (const Index index : kIndexes) {
    EXPECT_EQ(byFlagCredits(events.form, c.name, c.kind, c.before, index), c.expected) << indexName(index);
  }
}

// In the first case "Bob" is also found inside "Bobby", so both grabs count; the capture is of
// another kind, and the later grab leaves "Blue", giving {2, "Blue"}. The descriptions become test
// names, which GoogleTest requires to be unique within the suite.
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
                   "Ann", "Flag Grab", "", {2, "Blue"}},
        CreditCase{"a name equal to the whole text", {{"Ann", "FC Frag (Blue)"}}, "Ann", "FC Frag", "", {1, "Blue"}},
        CreditCase{"a name longer than every text", {{"Ann", "FC Frag (Blue)"}}, "Anna", "FC Frag", "", {0, ""}},
        CreditCase{"one text holding the name twice counts once",
                   {{"aXa", "Flag Grab (Blue)"}, {"a", "Flag Grab (Red)"}}, "a", "Flag Grab", "", {2, "Red"}},
        CreditCase{"bytes of every value, a zero byte among them",
                   {{std::string("\xff\x00\x80z", 4), "Base Defense (Red)"}},
                   std::string("\x00\x80", 2), "Base Defense", "", {1, "Red"}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// For every name and kind, FlagCredits over either index gives the count and
// team slot that the literal GetFlagInfo gives, and teamAfter the slot after
// GetFlagInfo over all kinds in a random order. The names are credited as
// given, and as the distinct names of a look-up (which finds the names as
// long as the longest text by the texts); with the smaller index, a few
// names shorter than the longest text are sought in the texts directly.
void expectCreditsOfGetFlagInfo(Events& events, const std::vector<std::string>& names, RandomRecords& random) {
  const std::vector<std::string> before = {"", "Red", "Blue"};
  const std::vector<std::string_view> views(names.begin(), names.end());
  NameIds lookup;
  std::vector<std::uint32_t> idOf;
  for (const std::string_view name : views) idOf.push_back(lookup.intern(name));
  for (const bool byLookup : {false, true}) {
   for (const Index index : kIndexes) {
    SCOPED_TRACE(indexName(index) + (byLookup ? ", names by look-up" : ", names as given"));
    const FlagCredits credits = byLookup ? FlagCredits(events.form.flagEventIndex(), lookup, index)
                                         : FlagCredits(events.form.flagEventIndex(), views, index);
    for (std::size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE("name \"" + names[i] + "\"");
      const FlagCredits::Credit& credit = credits.credit(byLookup ? idOf[i] : i);
      for (std::size_t k = 0; k < kFlagKindCount; ++k) {
        const std::string start = random.pick(before);
        const Credited literal = byGetFlagInfo(events.literal, names[i], kFlagKinds[k], start);
        const Credited fast{credit.count[k], teamText(credit.lastTeam[k], start)};
        ASSERT_EQ(fast, literal) << kFlagKinds[k];
      }
      std::array<std::size_t, kFlagKindCount> order;
      std::iota(order.begin(), order.end(), 0);
      for (std::size_t k = kFlagKindCount; k > 1; --k) std::swap(order[k - 1], order[random.below(k)]);
      const std::string start = random.pick(before);
      events.literal.slots.strTeam[kSlot] = start;
      for (std::size_t k : order) literal::GetFlagInfo(events.literal, names[i], std::string(kFlagKinds[k]), kSlot);
      ASSERT_EQ(FlagCredits::teamAfter(credit, order, start), events.literal.slots.strTeam[kSlot]);
    }
   }
  }
}

std::vector<FlagEvent> randomEvents(RandomRecords& random, std::size_t count,
                                    const std::function<std::string()>& text) {
  std::vector<FlagEvent> flags(count);
  // A braced list is evaluated from left to right, so the player text is drawn before the label
  // and a seed gives the same events each time.
  for (FlagEvent& flag : flags) flag = {text(), random.flagLabel()};
  return flags;
}

// Names and player texts over two letters, so that one often contains another.
TEST(FlagCredits, MatchesGetFlagInfoOnRandomShortNames) {
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    // The count runs from 0 to 11, so some seeds test an empty table.
    Events events(randomEvents(random, random.below(12), [&] { return random.tinyText(5); }));
    std::vector<std::string> names(1 + random.below(6));
    for (std::string& name : names) name = random.tinyText(4);
    expectCreditsOfGetFlagInfo(events, names, random);
    // A failed ASSERT in the helper only leaves the helper; without this check the loop would go
    // on through the remaining seeds.
    if (HasFatalFailure()) return;
  }
}

// Names as long as the longest player text, which only an equal text holds,
// beside shorter ones: some texts equal to a name, others holding one.
TEST(FlagCredits, MatchesGetFlagInfoOnNamesAsLongAsTheLongestText) {
  for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    const std::size_t longest = 1 + random.below(5);
    const auto ofLength = [&](std::size_t length) {
      std::string text = random.tinyText(length);
      text.resize(length, 'a');
      return text;
    };
    std::vector<std::string> names(1 + random.below(8));
    for (std::string& name : names) name = random.chance(70) ? ofLength(longest) : random.tinyText(longest);
    Events events(randomEvents(random, 1 + random.below(12), [&] {
      return random.chance(50) ? random.pick(names).substr(0, longest) : random.tinyText(longest);
    }));
    expectCreditsOfGetFlagInfo(events, names, random);
    if (HasFatalFailure()) return;
  }
}

// Texts equal to names, most of them with events of one label, that label
// shared by many texts and met once by some and more often by others, beside
// texts with two labels: no text takes another's credit.
TEST(FlagCredits, MatchesGetFlagInfoOnTextsSharingOneLabel) {
  const std::vector<std::string> labels = {"Flag Grab (Red)", "Flag Grab (Blue)", "FC Frag"};
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<std::string> names(2 + random.below(8));
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = "n" + std::to_string(10 + i);
    std::vector<FlagEvent> flags;
    for (const std::string& name : names) {
      const std::string& label = random.pick(labels);
      for (std::size_t e = 1 + random.below(3); e > 0; --e) flags.push_back({name, label});
      if (random.chance(20)) flags.push_back({name, random.pick(labels)});
    }
    for (std::size_t k = flags.size(); k > 1; --k) std::swap(flags[k - 1], flags[random.below(k)]);
    Events events(flags);
    expectCreditsOfGetFlagInfo(events, names, random);
    if (HasFatalFailure()) return;
  }
}

// Names of over 64 bytes beside short ones; the player texts are often a
// name with a little before or after it.
TEST(FlagCredits, MatchesGetFlagInfoOnRandomLongNames) {
  for (std::uint32_t seed = 1; seed <= 500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<std::string> names(1 + random.below(6));
    for (std::string& name : names) {
      // The run of 60 to 67 letters puts the long names on both sides of 64 bytes, and the shared
      // letters make many of them prefixes of one another.
      name = random.chance(60) ? std::string(60 + random.below(8), 'a') + random.tinyText(4)
                               : random.tinyText(3);
    }
    // The names have to exist first, because the player texts are drawn from them. The other
    // branch gives runs of 0 to 69 letters, which may just reach a long name or just miss it.
    Events events(randomEvents(random, random.below(10), [&] {
      return random.chance(60) ? random.tinyText(2) + random.pick(names) + random.tinyText(2)
                               : std::string(random.below(70), 'a') + random.tinyText(3);
    }));
    expectCreditsOfGetFlagInfo(events, names, random);
    if (HasFatalFailure()) return;
  }
}

// The shapes of hostile logs, small enough for the literal routine: names
// inside each other in long chains, many names behind one prefix, texts
// that hold every name, and texts that meet many names in the reverse of
// their order.
TEST(FlagCredits, MatchesGetFlagInfoOnHostileShapes) {
  for (std::uint32_t seed = 1; seed <= 54; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomRecords random(seed);
    std::vector<std::string> names;
    std::function<std::string()> text;
    switch (seed % 4) {
      case 3:  // the alphabet backwards, over names of one and two letters
        for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string(1, c));
        names.push_back("ba");
        names.push_back("zy");
        text = [&] {
          std::string backwards;
          for (int c = 'a' + static_cast<int>(random.below(26)); c >= 'a'; --c) backwards += static_cast<char>(c);
          return random.chance(20) ? backwards + "a" + backwards : backwards;
        };
        break;
      case 0:  // chains: "", "a", "aa", ... with a stranger in some
        for (std::size_t k = 0; k <= 60; ++k) names.push_back(std::string(k, 'a') + (k % 7 == 0 ? "b" : ""));
        text = [&] { return std::string(random.below(70), 'a') + random.tinyText(2) + std::string(random.below(30), 'a'); };
        break;
      case 1:  // a prefix of hundreds
        names.push_back("Bob");
        for (std::size_t k = 0; k < 400; ++k) names.push_back("Bob" + random.tinyText(6));
        text = [&] { return random.tinyText(2) + random.pick(names) + random.pick(names) + random.tinyText(2); };
        break;
      default: {  // texts that hold every name
        for (std::size_t k = 0; k < 80; ++k) names.push_back(random.tinyText(8));
        std::string all;
        for (const std::string& name : names) all += name;
        text = [&, all] { return random.chance(50) ? all : random.tinyText(9); };
        break;
      }
    }
    Events events(randomEvents(random, 5 + random.below(40), text));
    expectCreditsOfGetFlagInfo(events, names, random);
    if (HasFatalFailure()) return;
  }
}

// Hundreds of names of thousands of bytes, inside each other and inside the
// texts: enough bytes of names for them to be tried in pieces side by side.
TEST(FlagCredits, MatchesGetFlagInfoOnManyLongNames) {
  RandomRecords random(7);
  std::vector<std::string> names;
  for (std::size_t k = 0; k < 300; ++k) names.push_back(std::string(1500 + random.below(1000), 'a') + random.tinyText(2));
  Events events(randomEvents(random, 20, [&] { return random.tinyText(2) + random.pick(names) + random.tinyText(2); }));
  const std::vector<std::string_view> views(names.begin(), names.end());
  const FlagCredits credits(events.form.flagEventIndex(), views);
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t k = 0; k < kFlagKindCount; ++k) {
      const Credited literal = byGetFlagInfo(events.literal, names[i], kFlagKinds[k], "");
      ASSERT_EQ((Credited{credits.credit(i).count[k], teamText(credits.credit(i).lastTeam[k], "")}), literal)
          << "name " << i << ", " << kFlagKinds[k];
    }
  }
}

// Enough events for the table to be grouped in pieces side by side.
TEST(FlagCredits, MatchesGetFlagInfoOnALargeTable) {
  RandomRecords random(99);
  Events events(randomEvents(random, 200'000, [&] { return random.tinyText(4); }));
  std::vector<std::string> names(8);
  for (std::string& name : names) name = random.tinyText(3);
  // The empty name matches every event with a non-empty player text, so it has the largest set of
  // events to count here.
  names.push_back("");
  expectCreditsOfGetFlagInfo(events, names, random);
}

}  // namespace
}  // namespace korvex
