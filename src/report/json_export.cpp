#include "report/json_export.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>
#include <vector>

#include "report/row_pieces.h"
#include "report/utf8_text.h"

namespace korvex {
namespace {

using Json = nlohmann::ordered_json;

// Same order as the array ReportNumbers::flags() returns: flagsObject pairs key f with count f, so
// reordering one without the other would mislabel the counts.
constexpr std::array<const char*, kFlagColumnCount> kFlagKeys = {
    "grabs", "carrier_defends", "captures", "flag_defends", "base_defends", "carrier_frags"};

// A threshold, not a limit: the buffer goes out after the player that brings it to 1048576 bytes
// or more.
constexpr std::size_t kChunk = 1 << 20;

Json flagsObject(const std::array<Count, kFlagColumnCount>& counts, Count total) {
  Json flags = Json::object();
  for (std::size_t f = 0; f < kFlagColumnCount; ++f) flags[kFlagKeys[f]] = counts[f];
  flags["total"] = total;
  return flags;
}

// The keys of a player's class counts as the JSON library writes them
// (quoted, escaped, a later column of the same heading taking the earlier
// one's place), worked out once: with millions of players, building each
// player's object costs far more than its text.
struct ClassKeys {
  struct Column {
    std::string key;  // quoted, with its colon
    ClassCell cell;
  };
  struct Table {
    std::string key;
    std::vector<Column> columns;
  };
  std::vector<Table> tables;
};

std::string quotedKey(std::string_view key) { return Json(std::string(key)).dump() + ":"; }

template <class Entry>
Entry& entryFor(std::vector<Entry>& entries, const std::string& key) {
  for (Entry& entry : entries) {
    if (entry.key == key) return entry;
  }
  return entries.emplace_back(Entry{key, {}});
}

const ClassKeys& classKeys() {
  static const ClassKeys keys = [] {
    ClassKeys built;
    for (const ClassTable& table : classTables()) {
      ClassKeys::Table& entry = entryFor(built.tables, quotedKey(table.name));
      for (const ClassColumn& column : table.columns) {
        entryFor(entry.columns, quotedKey(column.heading)).cell = column.cell;
      }
    }
    return built;
  }();
  return keys;
}

void appendCount(std::string& out, std::string_view key, Count value) {
  out += key;
  char digits[24];
  out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

// A player's object, the bytes the JSON library would write for it.
void appendPlayer(std::string& out, const ReportNumbers& numbers, std::size_t row) {
  out += "{\"name\":";
  out += Json(toUtf8(numbers.name(row))).dump();
  out += numbers.team(row) == Team::Blue ? ",\"team\":\"blue\"" : ",\"team\":\"red\"";
  appendCount(out, ",\"frags\":", numbers.frags(row));
  appendCount(out, ",\"deaths\":", numbers.deaths(row));
  appendCount(out, ",\"suicides\":", numbers.suicides(row));
  out += ",\"flags\":{";
  const auto flags = numbers.flags(row);
  for (std::size_t f = 0; f < kFlagColumnCount; ++f) {
    if (f > 0) out += ',';
    out += '"';
    out += kFlagKeys[f];
    appendCount(out, "\":", flags[f]);
  }
  appendCount(out, ",\"total\":", numbers.flagTotal(row));
  out += "},\"classes\":{";
  bool firstTable = true;
  for (const ClassKeys::Table& table : classKeys().tables) {
    if (!firstTable) out += ',';
    firstTable = false;
    out += table.key;
    out += '{';
    bool firstColumn = true;
    for (const ClassKeys::Column& column : table.columns) {
      if (!firstColumn) out += ',';
      firstColumn = false;
      appendCount(out, column.key, numbers.cell(column.cell, row));
    }
    out += '}';
  }
  out += "}}";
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
    appendPlayer(text, numbers, row);
  });
  Json teams = Json::object();
  teams["blue"] = teamObject(numbers.totals(Team::Blue));
  teams["red"] = teamObject(numbers.totals(Team::Red));
  out += "\n],\n\"teams\":" + teams.dump() + "}\n";
  write(out);
}

}  // namespace korvex
