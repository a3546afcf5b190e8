// korvex-phrases: prints the distinct phrases of the message rules, one a
// line, in the order in which the rules try them. A line that contains none
// of them cannot be recognised, which makes the list a fair grep baseline.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "recognition/rules.h"

int main() {
  std::vector<std::string_view> printed;
  for (const korvex::Rule& rule : korvex::kRules) {
    if (std::find(printed.begin(), printed.end(), rule.phrase) != printed.end()) continue;
    printed.push_back(rule.phrase);
    std::fwrite(rule.phrase.data(), 1, rule.phrase.size(), stdout);
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
