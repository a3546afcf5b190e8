#include "report/html_report.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <vector>

namespace korvex {
namespace {

constexpr std::string_view kHead =
    "<html><head><meta http-equiv=Content-Type content=text/html; charset=windows-1252>"
    "<meta name=GENERATOR content=Microsoft FrontPage 4.0>"
    "<meta name=ProgId content=FrontPage.Editor.Document>"
    "<title>Korvex Output</title></head><body>";
constexpr std::string_view kClose = "  </table></body></html>";

// A cell of a class table: a weapon tally, or (no index) the sentry kills.
using Cell = std::optional<std::size_t>;

struct ClassSection {
  std::string_view heading;
  std::vector<std::string_view> columns;
  std::vector<Cell> cells;
  std::vector<Cell> filter;  // a slot gets a row when one of these is above 0
  std::string_view closing;
};

Cell tally(std::string_view method) { return weaponIndex(method); }

const std::vector<ClassSection>& classSections() {
  static const std::vector<ClassSection> sections = {
      {"<h2>Marine Stats</h2>",
       {"<td>Rocket Splash</TD>", "<td>Rocket Hit</TD>", "<td>Turret Gren</TD>",
        "<td>Proxy Gren</TD>", "<td>Hyperblaster</TD>", "<td>Homer</TD>"},
       {tally("Rocket Splash"), tally("Rocket Hit"), tally("Turret Grenade"),
        tally("Proximity Grenade"), tally("Hyperblaster"), tally("Homing Missile")},
       {tally("Rocket Splash"), tally("Rocket Hit")},
       "</table></body></html>"},
      {"<h2>Gunner Stats</h2>",
       {"<td>Megachaingun</TD>", "<td>Minigun</TD>", "<td>Laser Def</TD>",
        "<td>Shrapnel Grenade</TD>"},
       {tally("MegaChaingun"), tally("Minigun"), tally("Laser Defense"), tally("Shrapnel Grenade")},
       {tally("MegaChaingun"), tally("Laser Defense")},
       kClose},
      {"<h2>Engineer Stats</h2>",
       {"<td>Super Shotgun</TD>", "<td>Sentry Rocket</TD>", "<td>Sentry</TD>", "<td>Ion Fuser</TD>"},
       {tally("Super Shotgun"), tally("Sentry Rocket"), tally("Sentry Gun"), tally("Ion Fuser")},
       {tally("Sentry Gun"), tally("Sentry Rocket"), tally("Ion Fuser")},
       kClose},
      {"<h2>Cyborg Stats</h2>",
       {"<td>Kamikazi</TD>", "<td>Grenade</TD>", "<td>Lightning Gun</TD>", "<td>Plasma</TD>",
        "<td>Sentry KillerK</TD>", "<td>SK Splash</TD>", "<td>Sentry Kills</TD>"},
       {tally("Kamikaze"), tally("Grenade"), tally("Lightning Gun"), tally("Plasmabomb"),
        tally("Sentry Killer"), tally("SK Splash"), std::nullopt},
       {tally("Plasmabomb"), tally("Kamikaze"), std::nullopt},
       kClose},
      {"<h2>Sniper Stats</h2>",
       {"<td>Headshot</TD>", "<td>Sniper Rifle</TD>", "<td>Legshot</TD>", "<td>Railgun</TD>",
        "<td>Pipebombs</TD>"},
       {tally("Sniper Headshot"), tally("Sniper Rifle"), tally("Sniper Legshot"), tally("Rail Gun"),
        tally("Pipe Bomb")},
       {tally("Sniper Headshot"), tally("Sniper Rifle"), tally("Rail Gun")},
       kClose},
      {"<h2>Arsonist Stats</h2>",
       {"<td>Napalm RL Splash</TD>", "<td>Napalm RL Hit</TD>", "<td>Flamethrower</TD>",
        "<td>Flame Damage</TD>", "<td>Napalm Grenade</TD>", "<td>Freeze Gun</TD>"},
       {tally("Napalm Rocket Splash"), tally("Napalm Rocket Hit"), tally("Flamethrower"),
        tally("Flame Damage"), tally("Napalm Grenade"), tally("Freeze Gun")},
       {tally("Flamethrower"), tally("Flame Damage"), tally("Napalm Rocket Hit"),
        tally("Napalm Rocket Splash")},
       kClose},
      {"<h2>Assassin/Recon/Nurse Stats</h2>",
       {"<td>Pistol</TD>", "<td>Knife</TD>", "<td>Uzi</TD>", "<td>Goodyear</TD>",
        "<td>Disease</TD>", "<td>Plague Dart</TD>", "<td>SSG</TD>"},
       {tally("Pistol"), tally("Knife"), tally("Uzi"), tally("Goodyear Grenade"), tally("Disease"),
        tally("Plague Dart"), tally("Super Shotgun")},
       {tally("Pistol"), tally("Knife"), tally("Uzi"), tally("Goodyear Grenade"), tally("Disease"),
        tally("Plague Dart")},
       kClose},
      {"<h2>Other Stats</h2>",
       {"<td>Handgrenade Hit</TD>", "<td>Handgrenade Splash</TD>", "<td>Shotgun</TD>",
        "<td>Gauntlet</TD>"},
       {tally("Handgrenade Hit"), tally("Handgrenade Splash"), tally("Shotgun"), tally("Gauntlet")},
       {tally("Handgrenade Hit"), tally("Handgrenade Splash"), tally("Shotgun"), tally("Gauntlet")},
       "</center></table></body></html>"},
  };
  return sections;
}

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

void appendEscaped(std::string& out, std::string_view name) {
  for (char c : name) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

class ReportText {
 public:
  ReportText(const PlayerSlots& slots, const StatisticsLists& lists, std::size_t blue,
             std::size_t red, const std::function<void(std::string_view)>& write)
      : slots_(slots), lists_(lists), blue_(blue), total_(blue + red), write_(write) {}

  void render() {
    line(kHead);
    fragSection();
    flagSection();
    for (const ClassSection& section : classSections()) classSection(section);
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
    if (out_.size() >= kChunk) {
      write_(out_);
      out_.clear();
    }
  }
  void countCell(Count value) { line({"<td>", Decimal(value).view(), "</TD>"}); }

  void rowStart(std::size_t s) {
    line("<TR><td>");
    line(s < blue_ ? "<font color=#0000FF>" : "<font color=#FF0000>");
    appendEscaped(out_, slots_.strName[s]);
    line("</font></TD>");
  }

  // After the row of slot s: the Blue totals line after the last Blue row,
  // the Red totals line after the very last row (so both follow the last Blue
  // row when there is no Red player).
  template <class TotalsLine>
  void totalsAfter(std::size_t s, TotalsLine totals) {
    if (s + 1 == blue_) totals(blue_);
    if (s + 1 == total_) totals(total_ + 2);
  }

  void totalsLine(const std::vector<std::string_view>& values) {
    std::string text = "<tr><td><b>Total</b></TD><td><b>";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) text += "</TD><td><b>";
      text += values[i];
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
    for (std::size_t s = 0; s < total_; ++s) {
      rowStart(s);
      countCell(slots_.intFrags[s]);
      countCell(slots_.intDeaths[s]);
      countCell(slots_.intSuicides[s]);
      line("</tr>");
      totalsAfter(s, [&](std::size_t row) {
        totalsLine({lists_.lstFrags.row(row), lists_.lstDeaths.row(row),
                    lists_.lstSuicides.row(row)});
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
    Count teamTotal = 0;
    for (std::size_t s = 0; s < total_; ++s) {
      rowStart(s);
      const Count counts[6] = {slots_.intFlagGrabs[s],    slots_.intFCDefends[s],
                               slots_.intFlagCaptures[s], slots_.intFlagDefends[s],
                               slots_.intBaseDefends[s],  slots_.intFCKills[s]};
      Count rowTotal = 0;
      for (Count count : counts) {
        countCell(count);
        rowTotal += count;
      }
      line({"<td><b>", Decimal(rowTotal).view(), "</TD>"});
      line("</tr>");
      teamTotal += rowTotal;
      totalsAfter(s, [&](std::size_t row) {
        const Decimal total(teamTotal);
        totalsLine({lists_.lstFlagGrabs.row(row), lists_.lstFCDefends.row(row),
                    lists_.lstFlagCaptures.row(row), lists_.lstFlagDefends.row(row),
                    lists_.lstBaseDefends.row(row), lists_.lstFCKills.row(row), total.view()});
        teamTotal = 0;
      });
    }
    line(kClose);
  }

  Count cellValue(const Cell& cell, std::size_t s) const {
    return cell ? slots_.intWeaponKills[*cell][s] : slots_.intSentKill[s];
  }

  void classSection(const ClassSection& section) {
    line(section.heading);
    line("<table border=1><tr>");
    line("<TR><td>Name</TD>");
    for (std::string_view column : section.columns) line(column);
    line("</tr>");
    for (std::size_t s = 0; s < total_; ++s) {
      bool shown = false;
      for (const Cell& cell : section.filter) shown = shown || cellValue(cell, s) > 0;
      if (!shown) continue;
      rowStart(s);
      for (const Cell& cell : section.cells) countCell(cellValue(cell, s));
      line("</tr>");
    }
    line(section.closing);
  }

  const PlayerSlots& slots_;
  const StatisticsLists& lists_;
  std::size_t blue_;
  std::size_t total_;
  const std::function<void(std::string_view)>& write_;
  std::string out_;
};

}  // namespace

std::string escapeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  appendEscaped(out, name);
  return out;
}

void OutputToHTML(const PlayerSlots& slots, const StatisticsLists& lists, std::size_t intTemp,
                  std::size_t intBegin, const std::function<void(std::string_view)>& write) {
  ReportText(slots, lists, intTemp, intBegin, write).render();
}

std::string OutputToHTML(const PlayerSlots& slots, const StatisticsLists& lists,
                         std::size_t intTemp, std::size_t intBegin) {
  std::string report;
  OutputToHTML(slots, lists, intTemp, intBegin, [&](std::string_view bytes) { report += bytes; });
  return report;
}

}  // namespace korvex
