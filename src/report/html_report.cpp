#include "report/html_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/prefetch.h"
#include "io/internal_error.h"
#include "io/parallel.h"
#include "report/report_numbers.h"
#include "report/row_pieces.h"
#include "report/row_writer.h"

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

// With many players, names are escaped in pieces side by side.
constexpr std::size_t kMinimumNamesPerPiece = 4096;
constexpr std::size_t kNamesAhead = 16;

class ReportText {
 public:
  ReportText(const ReportNumbers& numbers, const std::function<void(std::string_view)>& write,
             const RowPieces::PartsWriter* writeParts)
      : numbers_(numbers), write_(write), rows_(out_, write_, kChunk, writeParts) {
    // Every section has a row per player, or nearly: each name is escaped
    // once, and the rows read it from one text in order instead of from
    // where the log held it; the class tables a player has a row in are
    // told in the same walk. Many names are escaped in pieces side by side.
    const std::size_t players = numbers_.players();
    const std::size_t pieces = pieceCount(players, kMinimumNamesPerPiece);
    std::vector<std::string> texts(pieces);
    slotTexts_.resize(players);
    forEachPiece(pieces, [&](std::size_t piece) {
      // A piece appends to a text of its own: strings side by side in one
      // vector would share cache lines.
      std::string text;
      const std::size_t last = players * (piece + 1) / pieces;
      for (std::size_t s = players * piece / pieces; s < last; ++s) {
        // The names lie all over the log's text: their reads are asked
        // for a few names ahead, so that their misses overlap.
        if (s + kNamesAhead < last) prefetch(numbers_.name(s + kNamesAhead).data());
        appendEscaped(text, numbers_.name(s));
        slotTexts_[s] = {text.size(), numbers_.classTablesOf(s)};
      }
      texts[piece] = std::move(text);
    });
    std::size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    if (bytes > SlotText::kMostNameBytes) internalError("the escaped names outgrow their ends' bits");
    // The pieces' ends count from their own start.
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const std::size_t offset = names_.size();
      if (piece == 0) {
        names_ = std::move(texts[0]);
      } else {
        names_ += texts[piece];
        texts[piece] = {};
      }
      if (offset == 0) continue;
      for (std::size_t s = players * piece / pieces; s < players * (piece + 1) / pieces; ++s) {
        slotTexts_[s].nameEnd += offset;
      }
    }
  }

  void render() {
    line(kHead);
    fragSection();
    flagSection();
    const auto& tables = classTables();
    for (std::size_t t = 0; t < tables.size(); ++t) classSection(t, kClassClosings.at(t));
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
  void endLines() { rows_.flushIfFull(); }
  // The lines of player rows, which a log with millions of players repeats
  // millions of times, are written into room made for the whole row.
  static constexpr std::string_view kBlueRowStart = "<TR><td>\r\n<font color=#0000FF>\r\n";
  static constexpr std::string_view kRedRowStart = "<TR><td>\r\n<font color=#FF0000>\r\n";
  static constexpr std::string_view kNameEnd = "</font></TD>\r\n";
  static constexpr std::string_view kCellStart = "<td>";
  static constexpr std::string_view kBoldCellStart = "<td><b>";
  static constexpr std::string_view kCellEnd = "</TD>\r\n";
  static constexpr std::string_view kRowEnd = "</tr>\r\n";
  static constexpr std::size_t kCellBytes = kBoldCellStart.size() + RowWriter::kCountBytes + kCellEnd.size();

  std::string_view escapedName(std::size_t s) const {
    const std::size_t begin = s == 0 ? 0 : slotTexts_[s - 1].nameEnd;
    return std::string_view(names_).substr(begin, slotTexts_[s].nameEnd - begin);
  }
  // The most bytes of the row of slot s with this many cells of counts.
  std::size_t rowBytes(std::size_t s, std::size_t cells) const {
    return kBlueRowStart.size() + escapedName(s).size() + kNameEnd.size() + cells * kCellBytes + kRowEnd.size();
  }

  static void countCell(RowWriter& row, Count value) {
    row.put(kCellStart);
    row.putCount(value);
    row.put(kCellEnd);
  }

  void rowStart(RowWriter& row, std::size_t s) const {
    static_assert(kBlueRowStart.size() == kRedRowStart.size());
    row.put(numbers_.team(s) == Team::Blue ? kBlueRowStart : kRedRowStart);
    row.put(escapedName(s));
    row.put(kNameEnd);
  }
  static void rowEnd(RowWriter& row) { row.put(kRowEnd); }

  // The rows of slots [first, last): row(out, s) appends the lines of slot
  // s (in pieces side by side when there are many).
  template <class Row>
  void playerRows(std::size_t first, std::size_t last, const Row& row) {
    rows_.rows(first, last, row);
  }

  // The rows of every player, with a team's totals line after its last row:
  // the Blue one after the Blue rows, the Red one after the very last row
  // (so both follow the last Blue row when there is no Red player).
  template <class Row, class TotalsLine>
  void playerRowsWithTotals(const Row& row, TotalsLine totals) {
    playerRows(0, numbers_.blue(), row);
    if (numbers_.blue() > 0) totals(Team::Blue);
    playerRows(numbers_.blue(), numbers_.players(), row);
    if (numbers_.players() > 0) totals(Team::Red);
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
    playerRowsWithTotals(
        [&](std::string& out, std::size_t s) {
          RowWriter row(out, rowBytes(s, 3));
          rowStart(row, s);
          countCell(row, numbers_.frags(s));
          countCell(row, numbers_.deaths(s));
          countCell(row, numbers_.suicides(s));
          rowEnd(row);
        },
        [&](Team team) {
          const auto text = numbers_.totalsText(team);
          totalsLine({text[0], text[1], text[2]});
        });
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
    // A team's flag total is the sum of its rows' totals (so a Red line
    // right after the Blue one, with no Red player, shows 0).
    const auto teamTotal = [&](Team team) {
      Count total = 0;
      const std::size_t first = team == Team::Blue ? 0 : numbers_.blue();
      const std::size_t last = team == Team::Blue ? numbers_.blue() : numbers_.players();
      for (std::size_t s = first; s < last; ++s) total += numbers_.flagTotal(s);
      return total;
    };
    playerRowsWithTotals(
        [&](std::string& out, std::size_t s) {
          const auto flags = numbers_.flags(s);
          RowWriter row(out, rowBytes(s, flags.size() + 1));
          rowStart(row, s);
          Count total = 0;  // flagTotal(s), from the counts at hand
          for (Count count : flags) {
            countCell(row, count);
            total += count;
          }
          row.put(kBoldCellStart);
          row.putCount(total);
          row.put(kCellEnd);
          rowEnd(row);
        },
        [&](Team team) {
          const auto text = numbers_.totalsText(team);
          const Decimal total(teamTotal(team));
          totalsLine({text[3], text[4], text[5], text[6], text[7], text[8], total.view()});
        });
    line(kClose);
  }

  void classSection(std::size_t t, std::string_view closing) {
    const ClassTable& table = classTables()[t];
    line({"<h2>", table.name, " Stats</h2>"});
    line("<table border=1><tr>");
    line("<TR><td>Name</TD>");
    for (const ClassColumn& column : table.columns) line({"<td>", column.heading, "</TD>"});
    line("</tr>");
    playerRows(0, numbers_.players(), [&](std::string& out, std::size_t s) {
      if ((slotTexts_[s].classTables >> t & 1) == 0) return;
      RowWriter row(out, rowBytes(s, table.columns.size()));
      rowStart(row, s);
      for (const ClassColumn& column : table.columns) countCell(row, numbers_.cell(column.cell, s));
      rowEnd(row);
    });
    line(closing);
  }

  const ReportNumbers& numbers_;
  const std::function<void(std::string_view)>& write_;
  std::string names_;                 // every player's name, escaped
  // By slot: where its name ends in names_, and the class tables it has a
  // row in, in the 8 bytes the end alone would take (no text in memory
  // reaches 2^56 bytes).
  struct SlotText {
    static constexpr std::size_t kMostNameBytes = (std::uint64_t{1} << 56) - 1;
    std::uint64_t nameEnd : 56;
    std::uint64_t classTables : 8;
  };
  static_assert(sizeof(SlotText) == 8 && sizeof(ClassTableSet) == 1);
  std::vector<SlotText> slotTexts_;
  std::string out_;
  RowPieces rows_;
};

}  // namespace

std::string escapeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  appendEscaped(out, name);
  return out;
}

void OutputToHTML(const PlayerSlots& slots, const StatisticsLists& lists, std::size_t blueCount,
                  std::size_t redCount, const std::function<void(std::string_view)>& write,
                  const std::function<void(std::span<const std::string_view>)>* writeParts) {
  const ReportNumbers numbers(slots, lists, blueCount, redCount);
  ReportText(numbers, write, writeParts).render();
}

}  // namespace korvex
