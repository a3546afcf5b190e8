// Exports of so many players that their rows are laid out in pieces side by
// side: every player once, in the report's order, with its own counts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "report/csv_export.h"
#include "report/json_export.h"
#include "report/report_layout.h"
#include "report/utf8_text.h"

namespace korvex {
namespace {

// 21,001 players, 12,000 Blue in slots 0 to 11,999 and then 9,001 Red, each with counts worked out
// from its slot number s. A row that is lost, doubled or moved therefore shows in its own values.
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

  // A deque leaves earlier elements where they are when more are pushed, so views into these names
  // stay valid while the rest are added.
  std::deque<std::string> names;
  PlayerSlots slots;
  StatisticsLists lists;
};

// Every line, the last one too, must end in CRLF, and that pair must not occur inside a field.
// Empty text gives no lines.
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
    // Player 12000, the first Red one, must start with its name field and then
    // ",red,12000,24000,". The last comma keeps a longer number, such as 240001, from passing as a
    // match.
    const std::string start = csvField(many.names[s]) + (s < ManyPlayers::kBlue ? ",blue," : ",red,") +
                              std::to_string(s) + "," + std::to_string(2 * s) + ",";
    ASSERT_EQ(lines[s + 1].substr(0, start.size()), start) << "player " << s;
  }
}

// A player's object built with the JSON library, key by key.
nlohmann::ordered_json libraryObject(const ReportNumbers& numbers, std::size_t row) {
  using Json = nlohmann::ordered_json;
  // An ordered_json keeps keys in the order they are first assigned, so the order of the
  // statements below is part of the expected bytes.
  Json player = Json::object();
  // dump() throws on invalid UTF-8, so the raw name bytes are converted first.
  player["name"] = toUtf8(numbers.name(row));
  player["team"] = numbers.team(row) == Team::Blue ? "blue" : "red";
  player["frags"] = numbers.frags(row);
  player["deaths"] = numbers.deaths(row);
  player["suicides"] = numbers.suicides(row);
  Json flags = Json::object();
  // Same order as the columns in numbers.flags(row), with at least kFlagColumnCount entries, as
  // the loop reads one key for each column.
  const char* keys[] = {"grabs", "carrier_defends", "captures", "flag_defends", "base_defends", "carrier_frags"};
  for (std::size_t f = 0; f < kFlagColumnCount; ++f) flags[keys[f]] = numbers.flags(row)[f];
  flags["total"] = numbers.flagTotal(row);
  player["flags"] = flags;
  Json classes = Json::object();
  for (const ClassTable& table : classTables()) {
    Json columns = Json::object();
    for (const ClassColumn& column : table.columns) columns[std::string(column.heading)] = numbers.cell(column.cell, row);
    classes[std::string(table.name)] = columns;
  }
  player["classes"] = classes;
  return player;
}

// Each player's line of the export is, byte for byte, what the JSON library
// writes for its object: names that need escaping, high bytes, counts of
// every size.
TEST(ExportRows, PlayersAreWrittenAsTheJsonLibraryWritesThem) {
  // The explicit length 10 keeps the bytes after the zero byte; without it the string would end at
  // "nul".
  const std::vector<std::string> names = {"Anna",          "q\"uote\\back",  std::string("nul\0ctl\x01\x1f\x7f", 10),
                                          "tab\tline\nret\r", "caf\xc3\xa9",    "\x80\x9f\xff high",
                                          "",              "/slash/ & <b>",    "\xe2\x82\xac euro"};
  PlayerSlots slots;
  slots.ensure(names.size());
  for (std::size_t s = 0; s < names.size(); ++s) {
    slots.strName[s] = names[s];
    // Row 3 gives 3,000,000,021, already past a signed 32-bit integer, and row 8 gives
    // 8,000,000,056.
    slots.intFrags[s] = static_cast<Count>(s) * 1'000'000'007;
    slots.intSuicides[s] = -static_cast<Count>(s);
    // Eighteen digits, and a team's rows still add up without overflowing.
    slots.intFCKills[s] = INT64_MAX / 16 - static_cast<Count>(s);
    slots.intSentKill[s] = static_cast<Count>(s);
    // Row 2 sets weapons 2, 5, 8 and so on below kWeaponCount to 4, 7, 10, which mixes zero and
    // other counts in a row.
    for (std::size_t w = s; w < kWeaponCount; w += 3) slots.intWeaponKills.set(w, s, static_cast<Count>(w + s));
  }
  StatisticsLists lists;
  std::array<std::string, StatisticsLists::kColumnCount> cells;
  cells.fill("1");
  for (std::size_t r = 0; r < names.size() + 3; ++r) lists.appendRow(cells);
  const ReportNumbers numbers(slots, lists, 4, names.size() - 4);

  std::string json;
  writeJsonExport(numbers, {"korvex test", {}}, [&](std::string_view bytes) { json += bytes; });
  // The searched text is 12 characters long, so begin is the first byte of the first player's
  // object.
  const std::size_t begin = json.find("\"players\":[\n") + 12;
  const std::size_t end = json.find("\n],\n\"teams\"");
  std::vector<std::string> lines;
  for (std::size_t at = begin; at < end;) {
    // JSON escapes a newline inside a string, so a comma followed by a raw newline cannot come
    // from a name. The last player has no such pair before end, and min stops its line there.
    const std::size_t next = std::min(json.find(",\n", at), end);
    lines.push_back(json.substr(at, next - at));
    at = next + 2;
  }
  ASSERT_EQ(lines.size(), names.size());
  for (std::size_t s = 0; s < names.size(); ++s) EXPECT_EQ(lines[s], libraryObject(numbers, s).dump()) << "player " << s;
}

}  // namespace
}  // namespace korvex
