/*
 * Turns two analysis results into a text report that stays empty when they match.
 * describeDifferences walks the outputs in a fixed order and hands each pair to a byte or row
 * comparison, which returns an empty string for equal input. Non-empty answers are gathered under
 * the part's name, so one differing part does not hide the next.
 */
#include "reference/result_diff.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace korvex::literal {
namespace {

// Labels are looked up by position, so their order must follow the order of the tables, and each
// table compared needs an entry here.
const char* const kTableNames[] = {"List1", "List2", "List3", "List4", "List5",
                                   "List6", "List7", "List8", "List9", "List10"};
const char* const kListNames[] = {"lstName",      "lstFrags",        "lstDeaths",
                                  "lstSuicides",  "lstFlagGrabs",    "lstFCDefends",
                                  "lstFlagCaptures", "lstFlagDefends", "lstBaseDefends",
                                  "lstFCKills",   "lstSentKill"};

// Compares the shared rows first, so a changed or inserted row is reported by its zero-based index
// even when the sizes differ too. The size message appears only when one list is a prefix of the
// other.
std::string rowsDifference(const std::vector<std::string>& expected,
                           const std::vector<std::string>& actual) {
  for (std::size_t r = 0; r < expected.size() && r < actual.size(); ++r) {
    if (expected[r] != actual[r]) {
      return "row " + std::to_string(r) + ": expected \"" + escaped(expected[r]) + "\", got \"" +
             escaped(actual[r]) + "\"";
    }
  }
  if (expected.size() != actual.size()) {
    return std::to_string(expected.size()) + " rows expected, got " + std::to_string(actual.size());
  }
  return "";
}

// Flattens a slot to one line, such as "Bob" 3 1 | 2 0, so that rowsDifference can compare it. The
// bar keeps the two groups of counts apart.
std::string slotText(const TallyCounts& slot) {
  std::string text = "\"";
  text += escaped(slot.name);
  text += '"';
  auto addCount = [&](std::int64_t count) {
    text += ' ';
    text += std::to_string(count);
  };
  for (auto count : slot.counts) addCount(count);
  text += " |";
  for (auto count : slot.weaponKills) addCount(count);
  return text;
}

void add(std::string& report, const std::string& part, const std::string& difference) {
  if (!difference.empty()) report += part + ": " + difference + "\n";
}

}  // namespace

std::string escaped(const std::string& bytes) {
  std::string out;
  // Reading bytes as unsigned keeps high ones positive: 0xE9 becomes \351, where a negative value
  // would print far more than three octal digits.
  for (unsigned char c : bytes) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      // Octal takes at most three digits, so a following digit or letter
      // cannot join the escape when the text is pasted into a test.
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    }
  }
  return out;
}

std::string firstByteDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  if (at == expected.size() && at == actual.size()) return "";
  // The search starts before the difference, so a differing newline counts as the end of its line.
  // With "ab\ncd" against "ab\ncx", at is 4 and from is 3.
  const std::size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
  // Both texts match up to at, so from lies within each and substr cannot throw, even when one
  // text ends there.
  auto around = [&](const std::string& text) { return escaped(text.substr(from, at - from + 60)); };
  return "byte " + std::to_string(at) + " (sizes " + std::to_string(expected.size()) + " and " +
         std::to_string(actual.size()) + ")\n  expected \"" + around(expected) + "\"\n  got      \"" +
         around(actual) + "\"";
}

std::string describeDifferences(const RunResult& expected, const RunResult& actual) {
  std::string report;
  add(report, "logoutput.txt", firstByteDifference(expected.logoutputTxt, actual.logoutputTxt));
  add(report, "ignored.txt", firstByteDifference(expected.ignoredTxt, actual.ignoredTxt));
  add(report, "chat.txt", firstByteDifference(expected.chatTxt, actual.chatTxt));
  add(report, "unknown.txt", firstByteDifference(expected.unknownTxt, actual.unknownTxt));
  add(report, "report", firstByteDifference(expected.report, actual.report));
  for (std::size_t t = 0; t < expected.tables.size(); ++t) {
    add(report, kTableNames[t], rowsDifference(expected.tables[t], actual.tables[t]));
  }
  for (std::size_t c = 0; c < expected.statisticsLists.size(); ++c) {
    add(report, kListNames[c], rowsDifference(expected.statisticsLists[c], actual.statisticsLists[c]));
  }
  std::vector<std::string> expectedSlots, actualSlots;
  for (const auto& slot : expected.slots) expectedSlots.push_back(slotText(slot));
  for (const auto& slot : actual.slots) actualSlots.push_back(slotText(slot));
  add(report, "player slots", rowsDifference(expectedSlots, actualSlots));
  add(report, "progress", rowsDifference(expected.progress, actual.progress));
  return report;
}

}  // namespace korvex::literal
