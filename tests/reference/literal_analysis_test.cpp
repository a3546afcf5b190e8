// The literal analysis on its own, on hand-worked single lines: it is the
// yardstick for the core, so it must get these right by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/test_names.h"
#include "reference/literal_analysis.h"
#include "reference/literal_form.h"

namespace korvex::literal {
namespace {

using Rows = std::vector<std::string>;

TEST(LiteralColourCodes, EachPassRemovesOneCodeWithoutRescanning) {
  EXPECT_EQ(StripColorCodes("^1R^2e^3d"), "Red");
  EXPECT_EQ(StripColorCodes("x^ay"), "xay");
  EXPECT_EQ(StripColorCodes("^7^7"), "");
  EXPECT_EQ(StripColorCodes("5^^1^2"), "5");
  EXPECT_EQ(StripColorCodes("a^^77b"), "a7b");
  EXPECT_EQ(StripColorCodes("^^71"), "1");
}

struct LineCase {
  const char* line;  // logged with "^7" after it, so it is kept
  Rows killers, victims, methods;
  Rows unknown;  // what stays unrecognised
};

class LiteralRecognition : public testing::TestWithParam<LineCase> {};

TEST_P(LiteralRecognition, RecordsTheKillOfOneLine) {
  const LineCase& c = GetParam();
  // No flag events, so nobody is placed and the kill table stays whole.
  const RunResult result = analyseLogs({std::string(c.line) + "^7\n"});
  EXPECT_EQ(result.tables[1], c.killers);
  EXPECT_EQ(result.tables[2], c.victims);
  EXPECT_EQ(result.tables[3], c.methods);
  EXPECT_EQ(result.tables[0], c.unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LiteralRecognition,
    testing::Values(
        LineCase{"Anna was railed by Bert", {"Bert"}, {"Anna"}, {"Rail Gun"}, {}},
        LineCase{"Anna almost dodged Bert's Napalm Rocket", {"Bert"}, {"Anna"}, {"Napalm Rocket Splash"}, {}},
        LineCase{"Anna almost dodged Bert's Rocket", {"Bert"}, {"Anna"}, {"Rocket Splash"}, {}},
        LineCase{"Anna almost dodged Bertie Rocket", {"Bert"}, {"Anna"}, {"Rocket Splash"}, {}},
        // A name of three characters: recognised, but no record.
        LineCase{"Ann almost dodged Bert's Rocket", {}, {}, {}, {}},
        LineCase{"Anna was gunned down by Bert", {"Bert"}, {"Anna"}, {"Shotgun"}, {}},
        LineCase{"Anna was gunned down by Bert's Super Shotgun", {"Bert"}, {"Anna"}, {"Super Shotgun"}, {}},
        LineCase{"Anna ate Bert's Homing Missile", {"Bert"}, {"Anna"}, {"Homing Missile"}, {}},
        LineCase{"Anna committed suicide while plagued by Bert", {"Bert"}, {"Anna"}, {"Disease"}, {}},
        LineCase{"Anna was railed by Bert was railed by Carl", {"Bert was railed by Carl"}, {"Anna"}, {"Rail Gun"}, {}},
        LineCase{"Anna Was Railed By Bert", {}, {}, {}, {"Anna Was Railed By Bert"}},
        LineCase{" was railed by Bert", {"Bert"}, {""}, {"Rail Gun"}, {}},
        LineCase{"Anna killed herself.", {"Himself"}, {"Anna"}, {"Suicide"}, {}},
        // The weapon text inside the victim's name: its next occurrence counts.
        LineCase{"Mr Rocket almost dodged Bert's Rocket", {"Bert"}, {"Mr Rocket"}, {"Rocket Splash"}, {}},
        // ... and with no later occurrence the weapon rules do not match.
        LineCase{"Mr Rocket almost dodged Bert", {}, {}, {}, {"Mr Rocket almost dodged Bert"}},
        // A sentry line that ends with the phrase has no name: not recognised.
        LineCase{"Anna's Sentry Gun was destroyed by ", {}, {}, {}, {"Anna's Sentry Gun was destroyed by "}},
        LineCase{"Sentry Gun was destroyed by Bert.", {}, {}, {}, {"Sentry Gun was destroyed by Bert."}}),
    [](const auto& p) { return test_names::spelling(p.param.line); });

TEST(LiteralRecognition, SentryKillDropsTheLastCharacter) {
  const RunResult result = analyseLogs(
      {"Anna's Sentry Gun was destroyed by Bert.\nAnna's Sentry Gun was destroyed by Bert\n"});
  EXPECT_EQ(result.tables[9], (Rows{"Bert", "Ber"}));
}

TEST(LiteralRecognition, FlagEventsCarryTheTeamOfThePlayerWhoCausedThem) {
  const RunResult result = analyseLogs(
      {"Anna^7 got the BLUE flag!\nAnna^7 defends BLUE's flag carrier against an agressive enemy\n"});
  EXPECT_EQ(result.tables[4], (Rows{"Anna", "Anna"}));
  EXPECT_EQ(result.tables[5], (Rows{"Flag Grab (Red)", "FC Defense (Blue)"}));
}

// A is placed by a flag event; B, C and D are reached one kill record
// further each, so D needs a third team pass.
const std::string kChainLog =
    "Aaaa^7 got the RED flag!\n"
    "Bbbb^7 was railed by Aaaa^7\n"
    "Bbbb^7 killed himself.\n"
    "Cccc^7 was railed by Bbbb^7\n"
    "Dddd^7 killed himself.\n"
    "Cccc^7 was railed by Dddd^7\n";

TEST(LiteralTeams, OpenMakesThreePassesAndProcessTwo) {
  const RunResult open = analyseLogs({kChainLog});
  EXPECT_EQ(open.tables[7], (Rows{"Aaaa", "Cccc"}));
  EXPECT_EQ(open.tables[8], (Rows{"Bbbb", "Dddd"}));

  const RunResult process = analyseLogs({kChainLog, ""});
  EXPECT_EQ(process.tables[7], (Rows{"Aaaa", "Cccc"}));
  EXPECT_EQ(process.tables[8], (Rows{"Bbbb"}));
}

}  // namespace
}  // namespace korvex::literal
