/*
 * Writes the report's numbers as two CSV texts, one row per player and one row per team, through a
 * callback that receives the text in pieces. Both begin their counts with the same ten columns, so
 * the header constant, the order of the appended counts and the empty team row have to change
 * together. Player rows then add the class-table columns.
 */
#include "report/csv_export.h"

#include <string>

#include "report/utf8_text.h"

namespace korvex {
namespace {

constexpr std::string_view kCountHeader =
    "frags,deaths,suicides,flag_grabs,flag_carrier_defends,flag_captures,flag_defends,"
    "base_defends,flag_carrier_frags,flag_total";

// Checked after each whole player row, so a piece can run somewhat past 1,048,576 bytes but always
// ends at a row's end.
constexpr std::size_t kChunk = 1 << 20;

const char* teamName(Team team) { return team == Team::Blue ? "blue" : "red"; }

void appendCount(std::string& out, Count value) {
  out += ',';
  out += std::to_string(value);
}

}  // namespace

std::string csvField(std::string_view text) {
  bool quote = false;
  for (char c : text) {
    // Without the cast, bytes of 0x80 and above would be negative where char is signed, and UTF-8
    // names would be quoted needlessly.
    quote = quote || c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  }
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

void writePlayersCsv(const ReportNumbers& numbers,
                     const std::function<void(std::string_view)>& write) {
  std::string out = "name,team,";
  out += kCountHeader;
  for (const ClassTable& table : classTables()) {
    for (const ClassColumn& column : table.columns) {
      out += ',';
      out += csvField(std::string(table.name) + "/" + std::string(column.heading));
    }
  }
  out += "\r\n";
  for (std::size_t row = 0; row < numbers.players(); ++row) {
    out += csvField(toUtf8(numbers.name(row)));
    out += ',';
    out += teamName(numbers.team(row));
    appendCount(out, numbers.frags(row));
    appendCount(out, numbers.deaths(row));
    appendCount(out, numbers.suicides(row));
    for (Count count : numbers.flags(row)) appendCount(out, count);
    appendCount(out, numbers.flagTotal(row));
    for (const ClassTable& table : classTables()) {
      // Walks tables and columns in the same nesting as the header loop, which keeps each count
      // under its heading.
      for (const ClassColumn& column : table.columns) appendCount(out, numbers.cell(column.cell, row));
    }
    out += "\r\n";
    if (out.size() >= kChunk) {
      write(out);
      out.clear();
    }
  }
  // Sends what is left after the last full piece; with no players that is the header alone.
  write(out);
}

void writeTeamsCsv(const ReportNumbers& numbers, const std::function<void(std::string_view)>& write) {
  std::string out = "team,";
  out += kCountHeader;
  out += "\r\n";
  for (Team team : {Team::Blue, Team::Red}) {
    out += teamName(team);
    if (const auto totals = numbers.totals(team)) {
      appendCount(out, totals->frags);
      appendCount(out, totals->deaths);
      appendCount(out, totals->suicides);
      for (Count count : totals->flags) appendCount(out, count);
      appendCount(out, totals->flagTotal);
    } else {
      // Ten commas after the team name make ten empty cells, one for each name in kCountHeader.
      out += std::string(10, ',');
    }
    out += "\r\n";
  }
  write(out);
}

}  // namespace korvex
