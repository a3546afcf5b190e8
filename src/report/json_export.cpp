#include "report/json_export.h"

#include <nlohmann/json.hpp>

#include "report/row_pieces.h"
#include "report/utf8_text.h"

namespace korvex {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<const char*, kFlagColumnCount> kFlagKeys = {
    "grabs", "carrier_defends", "captures", "flag_defends", "base_defends", "carrier_frags"};

constexpr std::size_t kChunk = 1 << 20;

const char* teamName(Team team) { return team == Team::Blue ? "blue" : "red"; }

Json flagsObject(const std::array<Count, kFlagColumnCount>& counts, Count total) {
  Json flags = Json::object();
  for (std::size_t f = 0; f < kFlagColumnCount; ++f) flags[kFlagKeys[f]] = counts[f];
  flags["total"] = total;
  return flags;
}

Json playerObject(const ReportNumbers& numbers, std::size_t row) {
  Json player = Json::object();
  player["name"] = toUtf8(numbers.name(row));
  player["team"] = teamName(numbers.team(row));
  player["frags"] = numbers.frags(row);
  player["deaths"] = numbers.deaths(row);
  player["suicides"] = numbers.suicides(row);
  player["flags"] = flagsObject(numbers.flags(row), numbers.flagTotal(row));
  Json classes = Json::object();
  for (const ClassTable& table : classTables()) {
    Json columns = Json::object();
    for (const ClassColumn& column : table.columns) {
      columns[std::string(column.heading)] = numbers.cell(column.cell, row);
    }
    classes[std::string(table.name)] = std::move(columns);
  }
  player["classes"] = std::move(classes);
  return player;
}

Json teamObject(const std::optional<TeamTotals>& totals) {
  if (!totals) return nullptr;
  Json team = Json::object();
  team["frags"] = totals->frags;
  team["deaths"] = totals->deaths;
  team["suicides"] = totals->suicides;
  team["flags"] = flagsObject(totals->flags, totals->flagTotal);
  return team;
}

}  // namespace

void writeJsonExport(const ReportNumbers& numbers, const ExportInfo& info,
                     const std::function<void(std::string_view)>& write) {
  // The document's frame is written here and every value by the JSON
  // library, so that players go out one at a time: one line each.
  std::string out = "{\"format\":" + Json(kJsonFormatName).dump() +
                    ",\"version\":" + Json(kJsonFormatVersion).dump() +
                    ",\"generator\":" + Json(toUtf8(info.generator)).dump();
  Json logs = Json::array();
  for (const auto& log : info.logs) logs.push_back(toUtf8(log.string()));
  out += ",\"logs\":" + logs.dump() + ",\n\"players\":[";
  RowPieces(out, write, kChunk).rows(0, numbers.players(), [&](std::string& text, std::size_t row) {
    text += row == 0 ? "\n" : ",\n";
    text += playerObject(numbers, row).dump();
  });
  Json teams = Json::object();
  teams["blue"] = teamObject(numbers.totals(Team::Blue));
  teams["red"] = teamObject(numbers.totals(Team::Red));
  out += "\n],\n\"teams\":" + teams.dump() + "}\n";
  write(out);
}

}  // namespace korvex
