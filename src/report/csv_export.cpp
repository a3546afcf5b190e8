/*
 * Lays out the report's numbers as two comma-separated tables, one row per player and one per
 * team, and hands the text to a callback. Both tables share one run of ten count headings, so the
 * row code of each must append its counts in that order. Player rows go through RowPieces, while
 * the team table is built whole and written once.
 */
#include "report/csv_export.h"

#include <string>

#include "report/row_pieces.h"
#include "report/utf8_text.h"

namespace korvex {
namespace {

constexpr std::string_view kCountHeader =
    "frags,deaths,suicides,flag_grabs,flag_carrier_defends,flag_captures,flag_defends,"
    "base_defends,flag_carrier_frags,flag_total";

constexpr std::size_t kChunk = 1 << 20;

const char* teamName(Team team) { return team == Team::Blue ? "blue" : "red"; }

void appendCount(std::string& out, Count value) {
  // The comma comes first, so the row must already hold its leading cell.
  out += ',';
  out += std::to_string(value);
}

}  // namespace

std::string csvField(std::string_view text) {
  bool quote = false;
  for (char c : text) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, pass as
    // control characters and force quotes.
    quote = quote || c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  }
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    // For example, a"b becomes "a""b".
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
  RowPieces(out, write, kChunk).rows(0, numbers.players(), [&](std::string& text, std::size_t row) {
    text += csvField(toUtf8(numbers.name(row)));
    text += ',';
    text += teamName(numbers.team(row));
    appendCount(text, numbers.frags(row));
    appendCount(text, numbers.deaths(row));
    appendCount(text, numbers.suicides(row));
    for (Count count : numbers.flags(row)) appendCount(text, count);
    appendCount(text, numbers.flagTotal(row));
    // The same walk as in the header, so that each count lands under its own heading.
    for (const ClassTable& table : classTables()) {
      for (const ClassColumn& column : table.columns) appendCount(text, numbers.cell(column.cell, row));
    }
    text += "\r\n";
  });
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
      // Ten commas make ten empty cells, one per heading in kCountHeader, which keeps the row as
      // wide as the others.
      out += std::string(10, ',');
    }
    out += "\r\n";
  }
  write(out);
}

}  // namespace korvex
