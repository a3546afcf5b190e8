/*
 * Feeds log lines to the core's rule recognition and compares the resulting tables with
 * hand-written records and with a plain reference that applies the same rules. A line enters as a
 * row of List1; KillCheck moves what it says into the record tables List2 to List6 and List10 and
 * takes the row out. The core's Form1 and the reference's LiteralForm share no type, so the
 * helpers are templates that read both through rowsOf. Fixed cases pin single rules and borderline
 * lines, and seeded random lines then compare both sides table by table. The phrase matcher and
 * the single rule routines are also tested on their own, so that a difference can be traced to one
 * layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/form1.h"
#include "data/phrase_matcher.h"
#include "recognition/kill_check.h"
#include "recognition/rule_apply.h"
#include "recognition/rules.h"
#include "reference/literal_form.h"
#include "reference/literal_rules.h"
#include "test_support_loading.h"

namespace korvex {
namespace {

using test_loading::rowsOf;
using Rows = std::vector<std::string>;

// Stands beside the imported rowsOf for the core's tables, so that the templates below can call
// one name on either form.
Rows rowsOf(const literal::Table& table) { return table.rows(); }

// What recognition leaves in the record tables.
struct Records {
  // The three run in parallel: row k of each belongs to the same kill, so a kill adds one row to
  // all three or to none.
  Rows killers, victims, methods;  // List2, List3, List4
  Rows flagPlayers, flagLabels;    // List5, List6
  Rows sentries;                   // List10
};

// Expected both for a line no rule takes and for one that is taken without leaving a record; what
// happens to its row in List1 tells the two apart.
Records none() { return {}; }
Records kill(std::string killer, std::string victim, std::string method) {
  return {{std::move(killer)}, {std::move(victim)}, {std::move(method)}, {}, {}, {}};
}
// The killer column reads "Himself" for each suicide rule, "killed herself" included, and the
// phrase that matched is not kept.
Records suicide(std::string victim) { return kill("Himself", std::move(victim), "Suicide"); }
Records flag(std::string player, std::string label) {
  return {{}, {}, {}, {std::move(player)}, {std::move(label)}, {}};
}
Records sentry(std::string destroyer) { return {{}, {}, {}, {}, {}, {std::move(destroyer)}}; }

// Form: the core's Form1 or the reference's LiteralForm.
template <class Form>
void expectRecords(const Form& form, const Records& expected) {
  // Tables the caller left empty in expected must be empty in the form too, so a record that lands
  // in the wrong table fails twice. List1 is not looked at here; callers check it themselves.
  EXPECT_EQ(rowsOf(form.List2), expected.killers) << "killers";
  EXPECT_EQ(rowsOf(form.List3), expected.victims) << "victims";
  EXPECT_EQ(rowsOf(form.List4), expected.methods) << "methods";
  EXPECT_EQ(rowsOf(form.List5), expected.flagPlayers) << "flag players";
  EXPECT_EQ(rowsOf(form.List6), expected.flagLabels) << "flag labels";
  EXPECT_EQ(rowsOf(form.List10), expected.sentries) << "sentry kills";
}

using Snapshot = std::array<Rows, 10>;

// Position t holds List t+1, so List2 is at 1 and List10 at 9. The index arithmetic further down
// relies on this order.
template <class Form>
Snapshot snapshot(const Form& form) {
  return {rowsOf(form.List1), rowsOf(form.List2), rowsOf(form.List3), rowsOf(form.List4),
          rowsOf(form.List5), rowsOf(form.List6), rowsOf(form.List7), rowsOf(form.List8),
          rowsOf(form.List9), rowsOf(form.List10)};
}

template <class Form>
void fillList1(Form& form, const Rows& lines) {
  for (const auto& line : lines) form.List1.append(line);
}

// ---------------------------------------------------------------------------
// Every rule with a line whose first matching rule it is.

struct RuleCase {
  // Counts from 1 in the order the rules are tried, so rule r is element r-1 of the reference's
  // kRules.
  int rule;
  std::string line;
  Records expected;
  // Must be in rising order, because it is compared with a list that is collected from the first
  // rule to the last.
  std::vector<int> alsoMatchedBy;  // later rules that would match the line too
};

// Order matters where one weapon text ends another. "Anna almost dodged Bert's Napalm Rocket" fits
// rule 1 and rule 2; rule 1 cuts the killer "Bert", while rule 2 would find " Rocket" later and
// cut "Bert's Napa". As for the colours, a defence is labelled with the colour in the line, but a
// grab, a capture or a carrier frag with the other one: "got the BLUE flag!" gives "Flag Grab
// (Red)".
std::vector<RuleCase> ruleCases() {
  // clang-format off
  return {
      {1, "Anna almost dodged Bert's Napalm Rocket", kill("Bert", "Anna", "Napalm Rocket Splash"), {2}},
      {2, "Anna almost dodged Bert's Rocket", kill("Bert", "Anna", "Rocket Splash"), {}},
      {3, "Anna was popped by Bert's Goodyear Grenade", kill("Bert", "Anna", "Goodyear Grenade"), {7}},
      {4, "Anna was fried by Bert's Napalm Grenade", kill("Bert", "Anna", "Napalm Grenade"), {}},
      {5, "Anna was shredded by Bert's Shrapnel Grenade", kill("Bert", "Anna", "Shrapnel Grenade"), {}},
      {6, "Anna caught flak from Bert's Shrapnel Grenade", kill("Bert", "Anna", "Shrapnel Grenade"), {}},
      {7, "Anna was popped by Bert's Grenade", kill("Bert", "Anna", "Grenade"), {}},
      {8, "Anna ate Bert's Napalm Rocket", kill("Bert", "Anna", "Napalm Rocket Hit"), {9}},
      {9, "Anna ate Bert's Rocket", kill("Bert", "Anna", "Rocket Hit"), {}},
      {10, "Anna was chewed up by Bert", kill("Bert", "Anna", "MegaChaingun"), {}},
      {11, "Anna saw Bert's Light", kill("Bert", "Anna", "Laser Defense"), {}},
      {12, "Anna didn't survive Bert's Kamikaze run", kill("Bert", "Anna", "Kamikaze"), {}},
      {13, "Anna ate Bert's Homing Missile", kill("Bert", "Anna", "Homing Missile"), {}},
      {14, "Anna swallowed a burst from Bert's Uzi", kill("Bert", "Anna", "Uzi"), {}},
      {15, "Anna was railed by Bert", kill("Bert", "Anna", "Rail Gun"), {}},
      {16, "Anna was electrocuted by Bert", kill("Bert", "Anna", "Lightning Gun"), {}},
      {17, "Anna was gunned down by Bert's Super Shotgun", kill("Bert", "Anna", "Super Shotgun"), {39}},
      {18, "Anna 's head was blown off by Bert", kill("Bert", "Anna", "Sniper Headshot"), {}},
      {19, "Anna intercepted Bert's Sentry Killer", kill("Bert", "Anna", "Sentry Killer"), {}},
      {20, "Anna was liquidated by Bert's Sentry Gun Rocket", kill("Bert", "Anna", "Sentry Rocket"), {}},
      // The phrase stops before "by", so the killer keeps it.
      {21, "Anna was melted by Bert's Plasmabomb", kill("by Bert", "Anna", "Plasmabomb"), {}},
      {22, "Anna was laid low by Bert's Sentry Gun", kill("Bert", "Anna", "Sentry Gun"), {}},
      {23, "Anna was sucked into Bert's Magnotron", kill("Bert", "Anna", "Magnotron Grenade"), {}},
      {24, "Anna was sniped by Bert", kill("Bert", "Anna", "Sniper Rifle"), {}},
      {25, "Anna was knifed by Bert", kill("Bert", "Anna", "Knife"), {}},
      {26, "Anna fell for Bert's Pipe Bomb", kill("Bert", "Anna", "Pipe Bomb"), {}},
      {27, "Anna was plugged by Bert's Turret Grenade", kill("Bert", "Anna", "Turret Grenade"), {}},
      {28, "Anna swallowed Bert's Proximity Grenade", kill("Bert", "Anna", "Proximity Grenade"), {}},
      {29, "Anna was broiled by Bert's Flamethrower", kill("Bert", "Anna", "Flamethrower"), {}},
      {30, "Anna was immolated by Bert's Flames", kill("Bert", "Anna", "Flame Damage"), {}},
      {31, "Anna was too close to Bert's Sentry Killer", kill("Bert", "Anna", "SK Splash"), {}},
      {32, "Anna got torn up by Bert's minigun", kill("Bert", "Anna", "Minigun"), {}},
      {33, "Anna caught Bert's Handgrenade", kill("Bert", "Anna", "Handgrenade Hit"), {}},
      {34, "Anna didn't see Bert's Handgrenade", kill("Bert", "Anna", "Handgrenade Splash"), {}},
      {35, "Anna fell prey to Bert's plague", kill("Bert", "Anna", "Disease"), {}},
      {36, "Anna was poisoned by Bert's dart", kill("Bert", "Anna", "Plague Dart"), {}},
      {37, "Anna had his legs blown out from under him by Bert", kill("Bert", "Anna", "Sniper Legshot"), {}},
      {38, "Anna was cored by Bert", kill("Bert", "Anna", "Ion Fuser"), {}},
      {39, "Anna was gunned down by Bert", kill("Bert", "Anna", "Shotgun"), {}},
      {40, "Anna was blasted by Bert", kill("Bert", "Anna", "Hyperblaster"), {}},
      {41, "Anna was assassinated by Bert", kill("Bert", "Anna", "Pistol"), {}},
      {42, "Anna was frozen by Bert", kill("Bert", "Anna", "Freeze Gun"), {}},
      {43, "Anna was pummelled by Bert", kill("Bert", "Anna", "Gauntlet"), {}},
      {44, "Anna was pummeled by Bert", kill("Bert", "Anna", "Gauntlet"), {}},
      {45, "Anna committed suicide while plagued by Bert", kill("Bert", "Anna", "Disease"), {}},
      {46, "Anna's Sentry Gun was destroyed by Bert.", sentry("Bert"), {}},
      {47, "Anna defends the BLUE flag.", flag("Anna", "Flag Defense (Blue)"), {}},
      {48, "Anna got the BLUE flag!", flag("Anna", "Flag Grab (Red)"), {}},
      {49, "Anna defends the BLUE base.", flag("Anna", "Base Defense (Blue)"), {}},
      {50, "Anna captured the BLUE flag!", flag("Anna", "Flag Capture (Red)"), {}},
      {51, "Anna fragged BLUE's flag carrier!", flag("Anna", "FC Frag (Red)"), {}},
      {52, "Anna defends BLUE's flag carrier against an aggressive enemy", flag("Anna", "FC Defense (Blue)"), {}},
      {53, "Anna defends BLUE's flag carrier against an agressive enemy", flag("Anna", "FC Defense (Blue)"), {}},
      {54, "Anna defends the BLUE's flag carrier.", flag("Anna", "FC Defense (Blue)"), {}},
      {55, "Anna defends the RED flag.", flag("Anna", "Flag Defense (Red)"), {}},
      {56, "Anna got the RED flag!", flag("Anna", "Flag Grab (Blue)"), {}},
      {57, "Anna defends the RED base.", flag("Anna", "Base Defense (Red)"), {}},
      {58, "Anna captured the RED flag!", flag("Anna", "Flag Capture (Blue)"), {}},
      {59, "Anna fragged RED's flag carrier!", flag("Anna", "FC Frag (Blue)"), {}},
      {60, "Anna defends RED's flag carrier against an aggressive enemy", flag("Anna", "FC Defense (Red)"), {}},
      {61, "Anna defends RED's flag carrier against an agressive enemy", flag("Anna", "FC Defense (Red)"), {}},
      {62, "Anna defends the RED's flag carrier.", flag("Anna", "FC Defense (Red)"), {}},
      {63, "Anna blew himself up.", suicide("Anna"), {}},
      {64, "Anna killed himself.", suicide("Anna"), {}},
      {65, "Anna killed herself.", suicide("Anna"), {}},
      {66, "Anna tripped on his own grenade.", suicide("Anna"), {}},
      {67, "Anna tripped on her own grenade.", suicide("Anna"), {}},
      {68, "Anna burned himself.", suicide("Anna"), {}},
      {69, "Anna was in the wrong place.", suicide("Anna"), {}},
      {70, "Anna cratered.", suicide("Anna"), {}},
      {71, "Anna sank like a rock.", suicide("Anna"), {}},
      {72, "Anna does a back flip into the lava.", suicide("Anna"), {}},
      {73, "Anna was squished.", suicide("Anna"), {}},
  };
  // clang-format on
}

// GoogleTest finds this overload by the argument's type and prints the line in a failure instead
// of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << "rule " << c.rule << ": \"" << c.line << '"';
}

class RecognitionRule : public testing::TestWithParam<RuleCase> {};

TEST_P(RecognitionRule, KillCheckRecordsTheLineAndTakesItOutOfList1) {
  const RuleCase& c = GetParam();
  Form1 form;
  // The rows around the line show that only the matched row goes and that its neighbours keep
  // their order.
  fillList1(form, {"noise before", c.line, "noise after"});
  KillCheck(form);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"noise before", "noise after"}));
  expectRecords(form, c.expected);
}

// Each rule on its own, through the reference's rule routines.
TEST_P(RecognitionRule, NoEarlierRuleMatchesAndOnlyTheKnownLaterOnesWould) {
  const RuleCase& c = GetParam();
  std::vector<int> matched;
  for (std::size_t i = 0; i < literal::kRules.size(); ++i) {
    // A new form for each rule, since a rule that matches blanks its row and appends records,
    // which must not carry over to the next rule.
    literal::LiteralForm form;
    fillList1(form, {c.line});
    if (literal::applyRule(form, literal::kRules[i], c.line, 0)) matched.push_back(static_cast<int>(i) + 1);
  }
  // The case's own rule has to come first in the list, so a match by an earlier rule fails the
  // comparison just as an unlisted later one does.
  std::vector<int> expected{c.rule};
  expected.insert(expected.end(), c.alsoMatchedBy.begin(), c.alsoMatchedBy.end());
  EXPECT_EQ(matched, expected);
}

// The rule number makes the test name, and GoogleTest requires such names to be unique, so a
// second case for the same rule would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(AllRules, RecognitionRule, testing::ValuesIn(ruleCases()),
                         [](const testing::TestParamInfo<RuleCase>& param) {
                           return "Rule" + std::to_string(param.param.rule);
                         });

// ---------------------------------------------------------------------------
// Lines where the order of the rules, the cutting of names or the exactness
// of the match decides.

struct LineCase {
  // Becomes part of the test's name, so it may hold no blanks or punctuation and must not occur
  // twice.
  const char* name;
  std::string line;
  // Whether the row leaves List1. It can be true while expected is none(): a weapon kill with too
  // short a name uses up its line without a record.
  bool recognised;
  Records expected;
};

// Names are cut by position alone. For a weapon kill the victim is the text before the phrase, and
// the killer runs from the phrase's end to two characters before the weapon text, which begins
// with a blank: "Bertie Rocket" gives "Bert". With fewer than two characters in between the rule
// does not match, and with a name under four characters it matches but records nothing. Plain
// kills have no such limit and record even empty names. A sentry kill drops the last character,
// whatever it is, so "Bert" without its full stop becomes "Ber".
std::vector<LineCase> lineCases() {
  return {
      {"Rule2WhenNoNapalm", "Anna almost dodged Bert's Rocket", true,
       kill("Bert", "Anna", "Rocket Splash")},
      {"Rule9BeforeRule13", "Anna ate Bert's Rocket and Homing Missile", true,
       kill("Bert", "Anna", "Rocket Hit")},
      {"Rule39WithoutSuperShotgun", "Anna was gunned down by Bert", true,
       kill("Bert", "Anna", "Shotgun")},
      {"ObituaryBeforeSuicide", "Anna was railed by Bert killed himself.", true,
       kill("Bert killed himself.", "Anna", "Rail Gun")},
      {"RuleOrderNotLinePosition", "Anna killed himself. Bert was railed by Carl", true,
       kill("Carl", "Anna killed himself. Bert", "Rail Gun")},
      {"SentryBeforeFlag", "Anna's Sentry Gun was destroyed by Bert got the RED flag!", true,
       sentry("Bert got the RED flag")},
      {"FlagBeforeSuicide", "Anna got the BLUE flag! cratered.", true,
       flag("Anna", "Flag Grab (Red)")},
      {"ShortVictimNoRecord", "Ann almost dodged Bert's Rocket", true, none()},
      {"ShortKillerNoRecord", "Anna almost dodged Bob's Rocket", true, none()},
      {"FourCharacterNamesRecord", "Anna ate Bert's Rocket", true,
       kill("Bert", "Anna", "Rocket Hit")},
      {"TwoCharactersCutWhateverTheyAre", "Anna almost dodged Bertie Rocket", true,
       kill("Bert", "Anna", "Rocket Splash")},
      {"FirstOccurrenceDecides", "Anna was railed by Bert was railed by Carl", true,
       kill("Bert was railed by Carl", "Anna", "Rail Gun")},
      {"CaseSensitiveKill", "Anna Was Railed By Bert", false, none()},
      {"CaseSensitiveFlag", "Anna got the blue flag!", false, none()},
      {"CaseSensitiveSuicide", "Anna Cratered.", false, none()},
      {"FlagNeedsItsFullStop", "Anna defends the BLUE flag", false, none()},
      {"PhraseAtTheStartEmptyVictim", " was railed by Bert", true, kill("Bert", "", "Rail Gun")},
      {"PhraseAtTheEndEmptyKiller", "Anna was railed by ", true, kill("", "Anna", "Rail Gun")},
      {"NoLeadingBlankNoMatch", "was railed by Bert", false, none()},
      {"FlagPhraseAtTheStartEmptyPlayer", " got the BLUE flag!", true, flag("", "Flag Grab (Red)")},
      {"SuicidePhraseAtTheStartEmptyVictim", " cratered.", true, suicide("")},
      {"SentryLastCharacterAlwaysDropped", "Anna's Sentry Gun was destroyed by Bert", true,
       sentry("Ber")},
      {"SentrySingleCharacterGivesEmptyName", "Anna's Sentry Gun was destroyed by B", true,
       sentry("")},
      {"SentryPhraseAtTheEndIsNoKill", "Anna's Sentry Gun was destroyed by ", false, none()},
      {"SentryPhraseNeedsLeadingBlank", "Sentry Gun was destroyed by Bert.", false, none()},
      // A weapon text inside the victim's name is not the weapon.
      {"WeaponInVictimName", "Mr Rocket almost dodged Bert's Rocket", true,
       kill("Bert", "Mr Rocket", "Rocket Splash")},
      {"WeaponOnlyTooEarlyLetsLaterRulesTry", "Anna Rocket almost dodged Bert was railed by Carl",
       true, kill("Carl", "Anna Rocket almost dodged Bert", "Rail Gun")},
      {"WeaponOnlyTooEarlyNothingElse", "Anna Rocket almost dodged Bert", false, none()},
      {"WeaponOverlappingThePhrase", "Anna ate Rocket", false, none()},
      {"WeaponRightAfterThePhrase", "Anna almost dodged  Rocket", false, none()},
      {"WeaponOneAfterThePhrase", "Anna almost dodged x Rocket", false, none()},
      {"WeaponTwoAfterThePhraseEmptyKiller", "Anna almost dodged xy Rocket", true, none()},
  };
}

void PrintTo(const LineCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

// The same cases run through the core and through the reference, so an expectation changed here
// has to hold for both.
class RecognitionLine : public testing::TestWithParam<LineCase> {};

TEST_P(RecognitionLine, GivesTheDecidedRecord) {
  const LineCase& c = GetParam();
  Form1 form;
  fillList1(form, {c.line});
  KillCheck(form);
  // An unrecognised line must stay in List1 unchanged, because the rows left there are the unknown
  // lines.
  EXPECT_EQ(rowsOf(form.List1), c.recognised ? Rows{} : Rows{c.line});
  expectRecords(form, c.expected);
}

// Checks the reference against the decided records by itself; otherwise the random comparisons
// below could pass with both sides wrong in the same way.
TEST_P(RecognitionLine, LiteralRulesAgree) {
  const LineCase& c = GetParam();
  literal::LiteralForm form;
  fillList1(form, {c.line});
  literal::KillCheck(form);
  EXPECT_EQ(rowsOf(form.List1), c.recognised ? Rows{} : Rows{c.line});
  expectRecords(form, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, RecognitionLine, testing::ValuesIn(lineCases()),
                         [](const testing::TestParamInfo<LineCase>& param) {
                           return std::string(param.param.name);
                         });

// ---------------------------------------------------------------------------
// The stage as a whole.

TEST(RecognitionSweep, RemovesRecognisedAndEmptyRowsAndKeepsTheOrderOfTheRest) {
  Form1 form;
  // Records from an earlier log stay ahead of this run's.
  form.List2.append("Old");
  form.List3.append("Kill");
  form.List4.append("Knife");
  form.List10.append("Sentry Old");
  fillList1(form,
            {"", "Anna was railed by Bert", "unknown one", "", "Carl cratered.",
             "Dora was knifed by Erin", "unknown two", "Fay's Sentry Gun was destroyed by Gil.",
             "Ann almost dodged Bert's Rocket", ""});
  // Of the ten rows three are empty, four give records, and the one with "Ann" is taken without a
  // record because the name has three characters. That leaves the two unknown ones.
  KillCheck(form);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"unknown one", "unknown two"}));
  expectRecords(form, {{"Old", "Bert", "Himself", "Erin"},
                       {"Kill", "Anna", "Carl", "Dora"},
                       {"Knife", "Rail Gun", "Suicide", "Knife"},
                       {},
                       {},
                       {"Sentry Old", "Gil"}});
}

// The analysis writes the unknown lines while the statistics are made: the
// records are complete before List1 is swept, and the sweep, run later,
// still takes out exactly the rows the rules took.
TEST(RecognitionSweep, RunsAfterTheRecordsAreCompleteAndLeavesTheRowsNoRuleTook) {
  const Rows lines = {"Anna was railed by Bert", "", "unknown one", "Carl cratered.", "unknown two", ""};
  Form1 form;
  fillList1(form, lines);
  List1Sweep sweep = RecordEvents(form);
  // Between the two steps List1 still holds all six rows, the empty ones included, although the
  // records are already complete. A sweep done too early would fail here.
  EXPECT_EQ(rowsOf(form.List1), lines);
  expectRecords(form, {{"Bert", "Himself"}, {"Anna", "Carl"}, {"Rail Gun", "Suicide"}, {}, {}, {}});
  sweep(form.List1);
  EXPECT_EQ(rowsOf(form.List1), (Rows{"unknown one", "unknown two"}));
}

TEST(RecognitionLongLine, LineLongerThanASignedSixteenBitCountIsRecognised) {
  // Either name alone is longer than 32767, the largest signed 16-bit value. The first phrase
  // therefore starts at 40000, and the lengths of the cut names pass the limit as well.
  const std::string victim(40000, 'v');
  const std::string killer(33000, 'k');
  Form1 form;
  fillList1(form, {victim + " was railed by " + killer,
                   victim + " almost dodged " + killer + "'s Napalm Rocket",
                   victim + "'s Sentry Gun was destroyed by " + killer + "."});
  KillCheck(form);
  EXPECT_EQ(form.List1.count(), 0u);
  expectRecords(
      form,
      {{killer, killer}, {victim, victim}, {"Rail Gun", "Napalm Rocket Splash"}, {}, {}, {killer}});
}

// ---------------------------------------------------------------------------
// Random lines from fragments of the rules' own texts and player names.

class LineMaker {
 public:
  // The same seed gives the same lines on each run with one standard library, so a failing round
  // can be repeated. Another library may draw other lines, as the standard does not fix how its
  // distributions work.
  explicit LineMaker(unsigned seed) : random_(seed) {
    for (const Rule& rule : kRules) {
      // A phrase must not be empty, because substr(1) below throws on an empty text. The weapon is
      // left out for rules that have none, so that no empty fragments dilute the draw.
      fragments_.emplace_back(rule.phrase);
      if (!rule.weapon.empty()) fragments_.emplace_back(rule.weapon);
      // Near misses: the phrase cut short or at its start, or in other case.
      fragments_.emplace_back(rule.phrase.substr(0, rule.phrase.size() - 1));
      // Without its first character a phrase usually loses the blank that the match needs: "was
      // railed by Bert" at the start of a line is no kill.
      fragments_.emplace_back(rule.phrase.substr(1));
      std::string upper(rule.phrase);
      std::transform(upper.begin(), upper.end(), upper.begin(),
                     [](char ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; });
      fragments_.push_back(upper);
    }
    // Chosen for the edges of the cutting: names of under four characters, an empty one, names
    // that contain a weapon word, and loose marks that can complete or spoil a phrase next to
    // them.
    for (const char* name : {"Anna", "Bert", "Ann", "Bo", "", "Mr Rocket", "Grenade Gus", "x", "'s",
                             " ", ".", "!", "Light", "Rocket", "Sentry Gun", "Bert's Rocket"}) {
      names_.emplace_back(name);
    }
  }

  // Half shaped like a message (name, phrase, name, possessive, weapon),
  // half loose pieces; both often hold more than one rule's texts.
  std::string line() {
    std::string text;
    if (chance(2)) {
      // For a weapon rule the parts can join to "Anna" + " almost dodged " + "Bert" + "'s" + "
      // Rocket", a whole message. One time in four the weapon is swapped for a random fragment,
      // and one time in three something is added at the end, which can bring in a second rule's
      // text.
      const Rule& rule =
          kRules[std::uniform_int_distribution<std::size_t>(0, kRuleCount - 1)(random_)];
      text = pick(names_) + std::string(rule.phrase) + pick(names_) + pick(possessives_);
      text += chance(4) ? pick(fragments_) : std::string(rule.weapon);
      if (chance(3)) text += pick(chance(2) ? names_ : fragments_);
      return text;
    }
    const int pieces = std::uniform_int_distribution<int>(1, 6)(random_);
    for (int i = 0; i < pieces; ++i) text += pick(chance(2) ? names_ : fragments_);
    return text;
  }

  // True once in oneIn draws on average; oneIn must be at least 1, and with 1 it is true each
  // time. It is public because the tests also use it to mix in empty rows.
  bool chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random_) == 1; }

 private:
  // The list must not be empty, since size() - 1 would wrap round. The reference stays valid
  // because the lists are not changed after construction.
  const std::string& pick(const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }

  std::mt19937 random_;
  std::vector<std::string> fragments_;
  std::vector<std::string> names_;
  // The repeated "'s" makes the regular form the most frequent one. The others upset the cut of
  // two characters: "Bert" + "s" + " Rocket" leaves "Ber", which is too short for a record.
  const std::vector<std::string> possessives_{"'s", "'s", "'s", "s", "", "xy", "'s '"};
};

TEST(KillCheckAgainstLiteralRules, GivesTheSameTablesOnRandomLines) {
  LineMaker maker(4242);
  for (int round = 0; round < 10; ++round) {
    Rows lines;
    // About one row in forty is empty, as the sweep has to drop those too.
    for (int i = 0; i < 500; ++i) lines.push_back(maker.chance(40) ? "" : maker.line());
    Form1 fast;
    literal::LiteralForm plain;
    fillList1(fast, lines);
    fillList1(plain, lines);
    KillCheck(fast);
    literal::KillCheck(plain);
    // All ten tables are compared, not only those that hold records, so a stray write to List7,
    // List8 or List9 shows up as well.
    const Snapshot got = snapshot(fast);
    const Snapshot want = snapshot(plain);
    for (std::size_t t = 0; t < got.size(); ++t) {
      ASSERT_EQ(got[t], want[t]) << "List" << t + 1 << ", round " << round;
    }
  }
}

// Beyond some ten thousand rows the table is recognised in pieces side by
// side; the records must still come in the order of the lines.
TEST(KillCheckAgainstLiteralRules, GivesTheSameTablesOnALargeTable) {
  LineMaker maker(777);
  Rows lines;
  for (int i = 0; i < 150000; ++i) lines.push_back(maker.chance(40) ? "" : maker.line());
  Form1 fast;
  literal::LiteralForm plain;
  fillList1(fast, lines);
  fillList1(plain, lines);
  KillCheck(fast);
  literal::KillCheck(plain);
  const Snapshot got = snapshot(fast);
  const Snapshot want = snapshot(plain);
  for (std::size_t t = 0; t < got.size(); ++t) {
    // Reports the first differing row only; printing whole tables made from 150000 lines would
    // bury it. EXPECT instead of ASSERT lets the remaining tables be compared too.
    EXPECT_EQ(test_loading::firstDifference(got[t], want[t]), "") << "List" << t + 1;
  }
}

// The rules' phrases never occur inside one another, but the matcher must
// not rely on that: here phrases end inside others and share prefixes. The
// later sets, like the rules, have one first byte for all phrases (the scan
// then finds those bytes 16 at a time), with one-byte phrases, phrases longer
// than the lookup key and one given twice; lines span several windows. In
// the last two every phrase has three bytes or more, as the rules' do: the
// two bytes after the first are then filtered 16 places at a time too, and
// lines of up to 17 bytes are scanned the other way.
struct PhraseSet {
  std::vector<std::string_view> phrases;
  // Lines are drawn from these characters alone. Keeping them few makes phrases occur often,
  // overlap and nearly match, which letters from a wide range would seldom do.
  std::string alphabet;
};

class PhraseMatcherRandom : public ::testing::TestWithParam<PhraseSet> {};

TEST_P(PhraseMatcherRandom, FindsTheFirstOccurrenceOfEveryPhrase) {
  const std::vector<std::string_view>& phrases = GetParam().phrases;
  const std::string& alphabet = GetParam().alphabet;
  const PhraseMatcher matcher(phrases);
  // One scan object serves all 5000 lines, so a position left over from the line before would be
  // noticed.
  PhraseMatcher::Scan scan(matcher);
  std::mt19937 random(55);
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  // Zero is included, so empty lines are scanned as well.
  std::uniform_int_distribution<std::size_t> length(0, 150);
  for (int round = 0; round < 5000; ++round) {
    std::string line(length(random), ' ');
    for (char& c : line) c = alphabet[letter(random)];
    std::vector<int> reported(phrases.size(), 0);
    // The callback counts reports per phrase, to be checked apart from the positions that the scan
    // object keeps.
    matcher.scan(line, scan, [&](std::size_t phrase) { ++reported[phrase]; });
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      // A plain search for each phrase is the yardstick. Its npos is mapped to kNotFound below, so
      // the test does not depend on the two values being equal.
      const std::size_t want = line.find(phrases[i]);
      const std::size_t got = scan.firstAt(i);
      ASSERT_EQ(got, want == std::string::npos ? PhraseMatcher::kNotFound : want)
          << "phrase '" << phrases[i] << "' in '" << line << "'";
      // A phrase is reported once however often it occurs, and not at all if it is absent. A
      // phrase listed twice has to be reported under both of its indexes.
      ASSERT_EQ(reported[i], want == std::string::npos ? 0 : 1) << phrases[i] << " in " << line;
    }
  }
}

// In the first set the line "abab" holds "ab" and "abab" at 0 and "b", "ba" and "bab" at 1, so
// several phrases end at the same byte and all have to be found. The sets after it begin each
// phrase with a blank.
INSTANTIATE_TEST_SUITE_P(
    Sets, PhraseMatcherRandom,
    ::testing::Values(PhraseSet{{"ab", "b", "bab", "abab", "ba", "aab", "cab", "abc"}, "abc"},
                      PhraseSet{{" a", " ab ", " b", " ba", " a b", " ", " bb a"}, " ab"},
                      PhraseSet{{" b", " ab", " bab "}, " abx"},
                      PhraseSet{{" ab ab ab a", " ab ab ab ab ab b", " ba", " abab abab ", " ab",
                                 " b b b b b b b b b", " ab ab ab a"},
                                " ab"},
                      // More pairs after the blank than the filter of the two
                      // bytes after it has buckets, so that they share some.
                      PhraseSet{{" aa", " ab", " ac", " ba", " bb c", " bc", " ca", " cb", " cc ", " abc",
                                 " cab", " bca", " c c", " a b"},
                                " abc"}),
    [](const ::testing::TestParamInfo<PhraseSet>& set) {
      return "Set" + std::to_string(set.index);
    });

// One automaton, several threads scanning with it at once: each thread's
// results are its own.
TEST(PhraseMatcherThreads, ScansShareTheAutomaton) {
  const std::vector<std::string_view> phrases{" was railed by ", " ate ", " Rocket"};
  const PhraseMatcher matcher(phrases);
  std::vector<std::thread> threads;
  // One counter per thread, written by that thread alone and read after the joins, so no lock is
  // needed.
  std::vector<int> wrong(4, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      PhraseMatcher::Scan scan(matcher);
      // The t leading characters shift the line, so each thread expects positions of its own: "
      // ate " at t + 4 and " Rocket" at t + 15, which is 7 and 18 for t = 3. A result leaking from
      // another thread would not fit.
      const std::string line = std::string(t, 'x') + "Anna ate Bert's Rocket";
      for (int round = 0; round < 20000; ++round) {
        matcher.scan(line, scan, [](std::size_t) {});
        if (scan.firstAt(1) != t + 4 || scan.firstAt(2) != t + 15 ||
            scan.firstAt(0) != PhraseMatcher::kNotFound) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

// What the core's rule application hands its sink, in order.
struct RecordingSink {
  // The calls are kept as text in one list, so that their order is compared along with their
  // contents. The views are copied into strings here and need not outlive the call.
  Rows calls;
  void kill(std::string_view killer, std::string_view victim, std::string_view method) {
    calls.push_back("kill " + std::string(killer) + "|" + std::string(victim) + "|" + std::string(method));
  }
  void flag(std::string_view player, std::string_view label) {
    calls.push_back("flag " + std::string(player) + "|" + std::string(label));
  }
  void sentry(std::string_view name) { calls.push_back("sentry " + std::string(name)); }
  // Takes the row's index, not a rule number; it is expected after the record, or alone when a
  // matched line gives none.
  void done(std::size_t r) { calls.push_back("done " + std::to_string(r)); }
};

// The rows a rule routine of the reference appended, as the same calls.
Rows recordsAdded(const Snapshot& before, const Snapshot& after) {
  // Row k is read from List2, List3 and List4 together, which needs the three to have grown by the
  // same amount. The caller checks that with growth first.
  Rows calls;
  for (std::size_t k = before[1].size(); k < after[1].size(); ++k) {
    calls.push_back("kill " + after[1][k] + "|" + after[2][k] + "|" + after[3][k]);
  }
  for (std::size_t k = before[4].size(); k < after[4].size(); ++k) {
    calls.push_back("flag " + after[4][k] + "|" + after[5][k]);
  }
  for (std::size_t k = before[9].size(); k < after[9].size(); ++k) calls.push_back("sentry " + after[9][k]);
  return calls;
}

// Rows added to each table between two snapshots.
std::array<std::size_t, 10> growth(const Snapshot& before, const Snapshot& after) {
  std::array<std::size_t, 10> added{};
  // The sizes are unsigned, so a table that shrank would give a huge number, which matches none of
  // the expected patterns.
  for (std::size_t t = 0; t < added.size(); ++t) added[t] = after[t].size() - before[t].size();
  return added;
}

// Every rule on lines that often hold several rules' texts, earlier rules
// not tried first: the reference's routine keeps the routines' contract,
// and the core's rule cuts the very same record (or none) from the line.
TEST(RuleRoutineContract, CoreCutsWhatTheLiteralRoutineCutsAndFalseChangesNothing) {
  using Added = std::array<std::size_t, 10>;
  const Added nothing{};
  // Counts by table, with List t+1 at position t: a kill adds one row each to List2, List3 and
  // List4. List1 stays at 0 because a routine blanks its row and does not remove it.
  const Added killRecord{0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  const Added flagEvent{0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  const Added sentryKill{0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  LineMaker maker(99);
  for (int round = 0; round < 3000; ++round) {
    const std::string line = maker.line();
    for (std::size_t i = 0; i < kRuleCount; ++i) {
      // Both rule lists are read with the same index, so they must hold the rules in the same
      // order.
      const Rule& rule = kRules[i];
      SCOPED_TRACE("rule " + std::to_string(rule.number) + ", line \"" + line + "\"");
      literal::LiteralForm form;
      // The line stands at row 1 between two others, so a routine that blanks the wrong row is
      // caught.
      fillList1(form, {"row before", line, "row after"});
      const Snapshot before = snapshot(form);
      const bool matched = literal::applyRule(form, literal::kRules[i], line, 1);
      const Snapshot after = snapshot(form);

      RecordingSink sink;
      const std::size_t phraseAt = line.find(rule.phrase);
      // The core's applyRule is given the place of the phrase instead of searching for it, so it
      // is called only when the phrase was found. It can still return false, for instance when the
      // weapon text is missing.
      const bool coreMatched = phraseAt != std::string::npos && applyRule(sink, rule, line, 1, phraseAt);
      ASSERT_EQ(coreMatched, matched);
      if (!matched) {
        // A rule that returns false must leave no trace, since the next rule is then tried on the
        // same line.
        ASSERT_EQ(after, before);
        ASSERT_EQ(sink.calls, Rows{});
        continue;
      }
      // A matched row becomes empty and keeps its place, so the indexes of the rows after it stay
      // right; the row is dropped only by the later sweep.
      ASSERT_EQ(after[0], (Rows{"row before", "", "row after"}));
      const Added added = growth(before, after);
      switch (rule.kind) {
        case RuleKind::PlainKill:
        case RuleKind::Suicide: ASSERT_EQ(added, killRecord); break;
        // Two results are allowed here: a weapon rule that matches with a name under four
        // characters takes the line but adds no row.
        case RuleKind::WeaponKill: ASSERT_TRUE(added == killRecord || added == nothing); break;
        case RuleKind::FlagEvent: ASSERT_EQ(added, flagEvent); break;
        case RuleKind::SentryKill: ASSERT_EQ(added, sentryKill); break;
      }
      Rows want = recordsAdded(before, after);
      // The row is marked as done after its record. For a weapon kill without a record this is the
      // only call expected.
      want.push_back("done 1");
      ASSERT_EQ(sink.calls, want);
    }
  }
}

}  // namespace
}  // namespace korvex
