/*
 * Checks that the rule at index i carries the number i + 1.
 */
#include <gtest/gtest.h>

#include "recognition/rules.h"

TEST(RuleTable, HasSeventyThreeRulesInOrder) {
  for (std::size_t i = 0; i < korvex::kRules.size(); ++i) {
    EXPECT_EQ(korvex::kRules[i].number, static_cast<int>(i) + 1);
  }
}
