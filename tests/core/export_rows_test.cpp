// Exports of so many players that their rows are laid out in pieces side by
// side: every player once, in the report's order, with its own counts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <string>
#include <vector>

#include "report/csv_export.h"
#include "report/json_export.h"

namespace korvex {
namespace {

struct ManyPlayers {
  static constexpr std::size_t kBlue = 12'000;
  static constexpr std::size_t kRed = 9'001;

  ManyPlayers() {
    slots.ensure(kBlue + kRed);
    for (std::size_t s = 0; s < kBlue + kRed; ++s) {
      // Some names need quoting in the CSV and escaping in the JSON.
      names.push_back("p" + std::to_string(s) + (s % 5 == 0 ? ",\"q\"" : ""));
      slots.strName[s] = names.back();
      slots.intFrags[s] = static_cast<Count>(s);
      slots.intDeaths[s] = static_cast<Count>(2 * s);
      slots.intWeaponKills.set(s % kWeaponCount, s, static_cast<Count>(s + 1));
    }
    // The totals rows the exports read: after Blue, and at the very end.
    std::array<std::string, StatisticsLists::kColumnCount> cells;
    cells.fill("0");
    for (std::size_t r = 0; r < kBlue + kRed + 3; ++r) lists.appendRow(cells);
  }

  std::deque<std::string> names;
  PlayerSlots slots;
  StatisticsLists lists;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ExportRows, ManyPlayersComeOutOnceAndInOrder) {
  const ManyPlayers many;
  const ReportNumbers numbers(many.slots, many.lists, ManyPlayers::kBlue, ManyPlayers::kRed);
  const std::size_t players = ManyPlayers::kBlue + ManyPlayers::kRed;

  std::string json;
  writeJsonExport(numbers, {"korvex test", {}}, [&](std::string_view bytes) { json += bytes; });
  const auto doc = nlohmann::ordered_json::parse(json);
  ASSERT_EQ(doc.at("players").size(), players);
  for (std::size_t s = 0; s < players; ++s) {
    const auto& player = doc.at("players")[s];
    ASSERT_EQ(player.at("name"), many.names[s]) << "player " << s;
    ASSERT_EQ(player.at("team"), s < ManyPlayers::kBlue ? "blue" : "red") << "player " << s;
    ASSERT_EQ(player.at("frags"), s) << "player " << s;
    ASSERT_EQ(player.at("deaths"), 2 * s) << "player " << s;
  }

  std::string csv;
  writePlayersCsv(numbers, [&](std::string_view bytes) { csv += bytes; });
  const std::vector<std::string> lines = linesOf(csv);
  ASSERT_EQ(lines.size(), players + 1);
  for (std::size_t s = 0; s < players; ++s) {
    const std::string start = csvField(many.names[s]) + (s < ManyPlayers::kBlue ? ",blue," : ",red,") +
                              std::to_string(s) + "," + std::to_string(2 * s) + ",";
    ASSERT_EQ(lines[s + 1].substr(0, start.size()), start) << "player " << s;
  }
}

}  // namespace
}  // namespace korvex
