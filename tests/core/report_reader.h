/*
 * Turns the text of an HTML report into tables of headings, rows and totals. The text is first
 * split into lines, then one forward pass matches each line against fixed markup: a heading opens
 * a table, and the columns, rows and totals that follow go into the table opened last. Markup
 * inside a row must match exactly or an exception is thrown, while unrecognised lines between rows
 * are passed over.
 */
#pragma once

// Reads an HTML report back into its tables, from the report's own text and
// nothing else, so that tests can hold the exports against what the report
// shows.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::test_util {

struct ReportRow {
  std::string name;  // as the player's bytes: character references undone
  bool blue = false;
  std::vector<std::int64_t> cells;
};

struct ReportTable {
  std::string heading;               // "Frag", "Flag", "Marine", ...
  std::vector<std::string> columns;  // the column headings after "Name"
  std::vector<ReportRow> rows;
  std::vector<std::vector<std::string>> totals;  // the Total lines, Blue first
};

// Works in one pass from left to right and never rereads what it has written, so "&amp;lt;" comes
// out as "&lt;" and is not undone a second time. Other references are copied as they stand.
inline std::string unescapeHtml(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [reference, c] : {std::pair<std::string_view, char>{"&amp;", '&'},
                                       {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}}) {
      if (text.substr(i, reference.size()) == reference) {
        out += c;
        // The loop's own ++i takes the last step, so the five characters of "&amp;" add 4 here.
        i += reference.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

// The lines are views into the report, whose text must outlive them. An empty report has no lines.
inline std::vector<std::string_view> reportLines(std::string_view report) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < report.size();) {
    const std::size_t end = report.find("\r\n", at);
    if (end == std::string_view::npos) throw std::runtime_error("report line without CR LF");
    lines.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The length test keeps head and tail from sharing characters and the unsigned subtraction from
// wrapping. On false, inner keeps its old value.
inline bool cutAround(std::string_view line, std::string_view head, std::string_view tail,
                      std::string_view& inner) {
  if (line.size() < head.size() + tail.size() || !line.starts_with(head) || !line.ends_with(tail)) {
    return false;
  }
  inner = line.substr(head.size(), line.size() - head.size() - tail.size());
  return true;
}

// Takes decimal digits only, so a sign, a space or leftover markup throws. "12" builds up as 0, 1,
// 12.
inline std::int64_t number(std::string_view text) {
  if (text.empty()) throw std::runtime_error("empty number in the report");
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw std::runtime_error("not a number: " + std::string(text));
    value = value * 10 + (c - '0');
  }
  return value;
}

// The report's ten tables, in order.
inline std::vector<ReportTable> readReport(std::string_view report) {
  std::vector<ReportTable> tables;
  const auto lines = reportLines(report);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i], inner;
    if (line.starts_with("<center>")) line.remove_prefix(8);
    if (cutAround(line, "<h2>", " Stats</h2>", inner)) {
      tables.push_back({std::string(inner), {}, {}, {}});
      continue;
    }
    if (tables.empty()) continue;
    ReportTable& table = tables.back();
    if (line == "<TR><td>") {
      ReportRow row;
      // From here the row moves the outer loop's index itself, so its cells never reach the column
      // branch below. As at() checks bounds, a report that ends inside a row throws.
      const std::string_view colour = lines.at(++i);
      row.blue = colour == "<font color=#0000FF>";
      if (!row.blue && colour != "<font color=#FF0000>") throw std::runtime_error("row colour");
      if (!cutAround(lines.at(++i), "", "</font></TD>", inner)) throw std::runtime_error("name");
      row.name = unescapeHtml(inner);
      while (lines.at(++i) != "</tr>") {
        if (!cutAround(lines[i], "<td>", "</TD>", inner)) throw std::runtime_error("cell");
        if (inner.starts_with("<b>")) inner.remove_prefix(3);  // the flag table's row total
        row.cells.push_back(number(inner));
      }
      table.rows.push_back(std::move(row));
    } else if (cutAround(line, "<tr><td><b>Total</b></TD><td><b>", "</TD></tr>", inner)) {
      std::vector<std::string> values;
      for (std::size_t at = 0;;) {
        const std::size_t next = inner.find("</TD><td><b>", at);
        // For the last value next is npos, and substr cuts the oversized length down to the end of
        // inner.
        values.emplace_back(inner.substr(at, next - at));
        if (next == std::string_view::npos) break;
        // 12 is the separator's length: with the values 5 and 7, next is 1 and the second value
        // starts at 13.
        at = next + 12;
      }
      table.totals.push_back(std::move(values));
    } else if (cutAround(line, "<td>", "</TD>", inner) && table.rows.empty() && inner != "Name") {
      // Headings count only until the table has its first row. "Name" is dropped because a row's
      // name has no entry in cells either.
      table.columns.emplace_back(inner);
    }
  }
  return tables;
}

}  // namespace korvex::test_util
