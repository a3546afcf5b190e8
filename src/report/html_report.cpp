#include "report/html_report.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <string>
#include <vector>

#include "report/report_numbers.h"

namespace korvex {
namespace {

constexpr std::string_view kHead =
    "<html><head><meta http-equiv=Content-Type content=text/html; charset=windows-1252>"
    "<meta name=GENERATOR content=Microsoft FrontPage 4.0>"
    "<meta name=ProgId content=FrontPage.Editor.Document>"
    "<title>Korvex Output</title></head><body>";
constexpr std::string_view kClose = "  </table></body></html>";

// The closing line of each class table, in the order of classTables().
constexpr std::array<std::string_view, 8> kClassClosings = {
    "</table></body></html>", kClose, kClose, kClose, kClose, kClose, kClose,
    "</center></table></body></html>"};

// A count in plain decimal, without a string of its own.
class Decimal {
 public:
  explicit Decimal(Count value)
      : size_(static_cast<std::size_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr - text_)) {}
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[24];
  std::size_t size_;
};

// The character reference that stands for c in a name, or nothing.
std::string_view reference(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return {};
  }
}

// The text between the four is appended a run at a time: the report of a
// log with millions of players appends each name several times.
void appendEscaped(std::string& out, std::string_view name) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::string_view escaped = reference(name[i]);
    if (escaped.empty()) continue;
    out += name.substr(from, i - from);
    out += escaped;
    from = i + 1;
  }
  out += name.substr(from);
}

class ReportText {
 public:
  ReportText(const ReportNumbers& numbers, const std::function<void(std::string_view)>& write)
      : numbers_(numbers), write_(write) {
    // Every section has a row per player, or nearly: each name is escaped
    // once, and the rows read it from one text in order instead of from
    // where the log held it.
    nameEnds_.reserve(numbers_.players());
    for (std::size_t s = 0; s < numbers_.players(); ++s) {
      appendEscaped(names_, numbers_.name(s));
      nameEnds_.push_back(names_.size());
    }
  }

  void render() {
    line(kHead);
    fragSection();
    flagSection();
    const auto& tables = classTables();
    for (std::size_t t = 0; t < tables.size(); ++t) classSection(tables[t], kClassClosings.at(t));
    write_(out_);
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;

  void line(std::string_view text) { line({text}); }
  void line(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out_ += part;
    endLine();
  }
  void endLine() {
    out_ += "\r\n";
    endLines();
  }
  // After lines appended whole, line breaks and all.
  void endLines() {
    if (out_.size() >= kChunk) {
      write_(out_);
      out_.clear();
    }
  }
  // The lines of player rows, which a log with millions of players repeats
  // millions of times, go in with as few appends as their parts allow.
  void countCell(Count value) {
    out_ += "<td>";
    out_ += Decimal(value).view();
    out_ += "</TD>\r\n";
    endLines();
  }

  void rowStart(std::size_t s) {
    out_ += numbers_.team(s) == Team::Blue ? "<TR><td>\r\n<font color=#0000FF>\r\n"
                                           : "<TR><td>\r\n<font color=#FF0000>\r\n";
    const std::size_t begin = s == 0 ? 0 : nameEnds_[s - 1];
    out_ += std::string_view(names_).substr(begin, nameEnds_[s] - begin);
    out_ += "</font></TD>\r\n";
    endLines();
  }
  void rowEnd() {
    out_ += "</tr>\r\n";
    endLines();
  }

  // After the row of slot s: the Blue totals line after the last Blue row,
  // the Red totals line after the very last row (so both follow the last Blue
  // row when there is no Red player).
  template <class TotalsLine>
  void totalsAfter(std::size_t s, TotalsLine totals) {
    if (s + 1 == numbers_.blue()) totals(Team::Blue);
    if (s + 1 == numbers_.players()) totals(Team::Red);
  }

  void totalsLine(std::initializer_list<std::string_view> values) {
    std::string text = "<tr><td><b>Total</b></TD><td><b>";
    bool first = true;
    for (std::string_view value : values) {
      if (!first) text += "</TD><td><b>";
      text += value;
      first = false;
    }
    text += "</TD></tr>";
    line(text);
  }

  void fragSection() {
    line("<center><h2>Frag Stats</h2>");
    line("<table border=1><tr>");
    line("<td>Name</TD>");
    line("<td>Frags</TD>");
    line("<td>Deaths</TD>");
    line("<td>Suicides</TD>");
    for (std::size_t s = 0; s < numbers_.players(); ++s) {
      rowStart(s);
      countCell(numbers_.frags(s));
      countCell(numbers_.deaths(s));
      countCell(numbers_.suicides(s));
      rowEnd();
      totalsAfter(s, [&](Team team) {
        const auto text = numbers_.totalsText(team);
        totalsLine({text[0], text[1], text[2]});
      });
    }
    line(kClose);
  }

  void flagSection() {
    line("<h2>Flag Stats</h2>");
    line("<table border=1><tr>");
    line("<TR><td>Name</TD>");
    for (std::string_view heading :
         {"<td>Flag Grabs</TD>", "<td>Flag Carrier Def</TD>", "<td>Flag Cap</TD>",
          "<td>Flag Def</TD>", "<td>Base Def</TD>", "<td>Flag Carrier Frag</TD>",
          "<td>Total Flag Events</TD>"}) {
      line(heading);
    }
    line("</tr>");
    // The team's flag total as the section goes: it starts again after each
    // totals line, so a Red line right after the Blue one shows 0.
    Count teamTotal = 0;
    for (std::size_t s = 0; s < numbers_.players(); ++s) {
      rowStart(s);
      for (Count count : numbers_.flags(s)) countCell(count);
      const Count rowTotal = numbers_.flagTotal(s);
      line({"<td><b>", Decimal(rowTotal).view(), "</TD>"});
      rowEnd();
      teamTotal += rowTotal;
      totalsAfter(s, [&](Team team) {
        const auto text = numbers_.totalsText(team);
        const Decimal total(teamTotal);
        totalsLine({text[3], text[4], text[5], text[6], text[7], text[8], total.view()});
        teamTotal = 0;
      });
    }
    line(kClose);
  }

  void classSection(const ClassTable& table, std::string_view closing) {
    line({"<h2>", table.name, " Stats</h2>"});
    line("<table border=1><tr>");
    line("<TR><td>Name</TD>");
    for (const ClassColumn& column : table.columns) line({"<td>", column.heading, "</TD>"});
    line("</tr>");
    for (std::size_t s = 0; s < numbers_.players(); ++s) {
      if (!numbers_.shownIn(table, s)) continue;
      rowStart(s);
      for (const ClassColumn& column : table.columns) countCell(numbers_.cell(column.cell, s));
      rowEnd();
    }
    line(closing);
  }

  const ReportNumbers& numbers_;
  const std::function<void(std::string_view)>& write_;
  std::string names_;                 // every player's name, escaped
  std::vector<std::size_t> nameEnds_;  // by slot: where its name ends in names_
  std::string out_;
};

}  // namespace

std::string escapeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  appendEscaped(out, name);
  return out;
}

void OutputToHTML(const PlayerSlots& slots, const StatisticsLists& lists, std::size_t blueCount,
                  std::size_t redCount, const std::function<void(std::string_view)>& write) {
  const ReportNumbers numbers(slots, lists, blueCount, redCount);
  ReportText(numbers, write).render();
}

}  // namespace korvex
