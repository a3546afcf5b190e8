// The HTML report, written line by line in the order of the sections.
#include <vector>

#include "reference/literal_form.h"

namespace korvex::literal {
namespace {

// Adjacent literals join into one string, so the head reaches the report as a single line. It is
// written once, while every section ends with its own closing body and html tags.
const char* const kHead =
    "<html><head><meta http-equiv=Content-Type content=text/html; charset=windows-1252>"
    "<meta name=GENERATOR content=Microsoft FrontPage 4.0>"
    "<meta name=ProgId content=FrontPage.Editor.Document><title>Korvex Output</title></head><body>";

// A cell of a class section: a weapon tally by method name, or the sentry kills.
struct Cell {
  const char* method;  // nullptr: intSentKill
};

// columnHeadings and cells run in parallel: heading k labels cell k, so a change to one needs the
// same change at the same position in the other. The filter lists the values that earn a player a
// row, and it may leave out some of the cells.
struct ClassSection {
  const char* heading;
  std::vector<const char*> columnHeadings;
  std::vector<Cell> cells;
  std::vector<Cell> filter;
  const char* closing;
};

// The report's weapon tables, with their methods by name, spelt out here
// rather than taken from the core, so that the comparison checks the core's.
const std::vector<ClassSection>& classSections() {
  // The headings are output text and the names in the cells are lookup keys, so the two may be
  // spelt differently: the column headed Kamikazi reads the tally Kamikaze. A key must match an
  // entry of kTallyMethods exactly, or cellValue falls through to 0 and the column shows only
  // zeros.
  static const std::vector<ClassSection> sections = {
      {"<h2>Marine Stats</h2>",
       {"<td>Rocket Splash</TD>", "<td>Rocket Hit</TD>", "<td>Turret Gren</TD>",
        "<td>Proxy Gren</TD>", "<td>Hyperblaster</TD>", "<td>Homer</TD>"},
       {{"Rocket Splash"}, {"Rocket Hit"}, {"Turret Grenade"}, {"Proximity Grenade"},
        {"Hyperblaster"}, {"Homing Missile"}},
       {{"Rocket Splash"}, {"Rocket Hit"}},
       "</table></body></html>"},
      {"<h2>Gunner Stats</h2>",
       {"<td>Megachaingun</TD>", "<td>Minigun</TD>", "<td>Laser Def</TD>",
        "<td>Shrapnel Grenade</TD>"},
       {{"MegaChaingun"}, {"Minigun"}, {"Laser Defense"}, {"Shrapnel Grenade"}},
       {{"MegaChaingun"}, {"Laser Defense"}},
       "  </table></body></html>"},
      {"<h2>Engineer Stats</h2>",
       {"<td>Super Shotgun</TD>", "<td>Sentry Rocket</TD>", "<td>Sentry</TD>", "<td>Ion Fuser</TD>"},
       {{"Super Shotgun"}, {"Sentry Rocket"}, {"Sentry Gun"}, {"Ion Fuser"}},
       {{"Sentry Gun"}, {"Sentry Rocket"}, {"Ion Fuser"}},
       "  </table></body></html>"},
      {"<h2>Cyborg Stats</h2>",
       {"<td>Kamikazi</TD>", "<td>Grenade</TD>", "<td>Lightning Gun</TD>", "<td>Plasma</TD>",
        "<td>Sentry KillerK</TD>", "<td>SK Splash</TD>", "<td>Sentry Kills</TD>"},
       {{"Kamikaze"}, {"Grenade"}, {"Lightning Gun"}, {"Plasmabomb"}, {"Sentry Killer"},
        {"SK Splash"}, {nullptr}},
       {{"Plasmabomb"}, {"Kamikaze"}, {nullptr}},
       "  </table></body></html>"},
      {"<h2>Sniper Stats</h2>",
       {"<td>Headshot</TD>", "<td>Sniper Rifle</TD>", "<td>Legshot</TD>", "<td>Railgun</TD>",
        "<td>Pipebombs</TD>"},
       {{"Sniper Headshot"}, {"Sniper Rifle"}, {"Sniper Legshot"}, {"Rail Gun"}, {"Pipe Bomb"}},
       {{"Sniper Headshot"}, {"Sniper Rifle"}, {"Rail Gun"}},
       "  </table></body></html>"},
      {"<h2>Arsonist Stats</h2>",
       {"<td>Napalm RL Splash</TD>", "<td>Napalm RL Hit</TD>", "<td>Flamethrower</TD>",
        "<td>Flame Damage</TD>", "<td>Napalm Grenade</TD>", "<td>Freeze Gun</TD>"},
       {{"Napalm Rocket Splash"}, {"Napalm Rocket Hit"}, {"Flamethrower"}, {"Flame Damage"},
        {"Napalm Grenade"}, {"Freeze Gun"}},
       {{"Flamethrower"}, {"Flame Damage"}, {"Napalm Rocket Hit"}, {"Napalm Rocket Splash"}},
       "  </table></body></html>"},
      {"<h2>Assassin/Recon/Nurse Stats</h2>",
       {"<td>Pistol</TD>", "<td>Knife</TD>", "<td>Uzi</TD>", "<td>Goodyear</TD>",
        "<td>Disease</TD>", "<td>Plague Dart</TD>", "<td>SSG</TD>"},
       {{"Pistol"}, {"Knife"}, {"Uzi"}, {"Goodyear Grenade"}, {"Disease"}, {"Plague Dart"},
        {"Super Shotgun"}},
       {{"Pistol"}, {"Knife"}, {"Uzi"}, {"Goodyear Grenade"}, {"Disease"}, {"Plague Dart"}},
       "  </table></body></html>"},
      {"<h2>Other Stats</h2>",
       {"<td>Handgrenade Hit</TD>", "<td>Handgrenade Splash</TD>", "<td>Shotgun</TD>",
        "<td>Gauntlet</TD>"},
       {{"Handgrenade Hit"}, {"Handgrenade Splash"}, {"Shotgun"}, {"Gauntlet"}},
       {{"Handgrenade Hit"}, {"Handgrenade Splash"}, {"Shotgun"}, {"Gauntlet"}},
       "</center></table></body></html>"},
  };
  return sections;
}

Count cellValue(const Slots& s, const Cell& cell, std::size_t slot) {
  // The null marker has to be handled first, because comparing a std::string with a null pointer
  // below would be undefined.
  if (cell.method == nullptr) return s.intSentKill[slot];
  for (std::size_t m = 0; m < kTallyCount; ++m) {
    if (std::string(kTallyMethods[m]) == cell.method) return s.intWeaponKills[m][slot];
  }
  return 0;  // not reached: every cell names a tallied method
}

// Each character is replaced on its own in a single pass, so the ampersand of an inserted entity
// is never escaped again. A&B grows from three characters to seven; bytes outside the four cases
// pass through unchanged.
std::string escapedName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Leaves the row open: the caller adds the cells and the closing line. Slots hold the Blue players
// first, so with blue = 2 slots 0 and 1 get the blue font and slot 2 onwards the red one.
void writeRowStart(LiteralForm& form, std::size_t slot, std::size_t blue) {
  form.report.writeLine("<TR><td>");
  form.report.writeLine(slot < blue ? "<font color=#0000FF>" : "<font color=#FF0000>");
  form.report.writeLine(escapedName(form.slots.strName[slot]) + "</font></TD>");
}

void writeCell(LiteralForm& form, Count value) {
  form.report.writeLine("<td>" + std::to_string(value) + "</TD>");
}

void writeTotalsLine(LiteralForm& form, const std::vector<std::string>& values) {
  std::string line = "<tr><td><b>Total</b></TD><td><b>";
  for (std::size_t v = 0; v < values.size(); ++v) {
    // The prefix has already opened the first cell, so the separator goes only before later
    // values.
    if (v > 0) line += "</TD><td><b>";
    line += values[v];
  }
  form.report.writeLine(line + "</TD></tr>");
}

// Player cells come from the slots but totals from the statistics lists, so GetIndivStats must
// have appended its rows before. In those lists the Blue totals stand at row blue, followed by a
// separator row and the Red players, which puts the Red totals at players + 2. With 2 Blue and 3
// Red players these are rows 2 and 7.
void writeFragStats(LiteralForm& form, std::size_t blue, std::size_t players) {
  const Slots& s = form.slots;
  StatisticsLists& l = form.lists;
  form.report.writeLine("<center><h2>Frag Stats</h2>");
  form.report.writeLine("<table border=1><tr>");
  form.report.writeLine("<td>Name</TD>");
  form.report.writeLine("<td>Frags</TD>");
  form.report.writeLine("<td>Deaths</TD>");
  form.report.writeLine("<td>Suicides</TD>");
  for (std::size_t slot = 0; slot < players; ++slot) {
    writeRowStart(form, slot, blue);
    writeCell(form, s.intFrags[slot]);
    writeCell(form, s.intDeaths[slot]);
    writeCell(form, s.intSuicides[slot]);
    form.report.writeLine("</tr>");
    // With no Blue players this never holds, and the Blue totals line is left out.
    if (slot + 1 == blue) {
      writeTotalsLine(form, {l.lstFrags.row(blue), l.lstDeaths.row(blue), l.lstSuicides.row(blue)});
    }
    // If there are Blue players but no Red ones, both conditions hold in the same turn and the Red
    // totals directly follow the Blue ones.
    if (slot + 1 == players) {
      const std::size_t r = players + 2;
      writeTotalsLine(form, {l.lstFrags.row(r), l.lstDeaths.row(r), l.lstSuicides.row(r)});
    }
  }
  form.report.writeLine("  </table></body></html>");
}

void writeFlagStats(LiteralForm& form, std::size_t blue, std::size_t players) {
  const Slots& s = form.slots;
  StatisticsLists& l = form.lists;
  form.report.writeLine("<h2>Flag Stats</h2>");
  form.report.writeLine("<table border=1><tr>");
  form.report.writeLine("<TR><td>Name</TD>");
  for (const char* heading : {"<td>Flag Grabs</TD>", "<td>Flag Carrier Def</TD>", "<td>Flag Cap</TD>",
                              "<td>Flag Def</TD>", "<td>Base Def</TD>", "<td>Flag Carrier Frag</TD>",
                              "<td>Total Flag Events</TD>"}) {
    form.report.writeLine(heading);
  }
  form.report.writeLine("</tr>");
  // The lists have no column for the sum of all flag events, so it is added up here from the row
  // totals.
  Count teamTotal = 0;
  auto totals = [&](std::size_t r) {
    writeTotalsLine(form, {l.lstFlagGrabs.row(r), l.lstFCDefends.row(r), l.lstFlagCaptures.row(r),
                           l.lstFlagDefends.row(r), l.lstBaseDefends.row(r), l.lstFCKills.row(r),
                           std::to_string(teamTotal)});
    // The reset lets the Red sum start afresh; without it the second totals line would include the
    // Blue events.
    teamTotal = 0;
  };
  for (std::size_t slot = 0; slot < players; ++slot) {
    writeRowStart(form, slot, blue);
    // The order has to match the headings above and the list order in totals, since only position
    // ties a value to its column.
    const Count values[] = {s.intFlagGrabs[slot],   s.intFCDefends[slot],   s.intFlagCaptures[slot],
                            s.intFlagDefends[slot], s.intBaseDefends[slot], s.intFCKills[slot]};
    Count rowTotal = 0;
    for (Count value : values) {
      writeCell(form, value);
      rowTotal += value;
    }
    form.report.writeLine("<td><b>" + std::to_string(rowTotal) + "</TD>");
    form.report.writeLine("</tr>");
    teamTotal += rowTotal;
    if (slot + 1 == blue) totals(blue);
    if (slot + 1 == players) totals(players + 2);
  }
  form.report.writeLine("  </table></body></html>");
}

// These sections have no totals lines, and the heading row is written even when no player passes
// the filter.
void writeClassSection(LiteralForm& form, const ClassSection& section, std::size_t blue,
                       std::size_t players) {
  form.report.writeLine(section.heading);
  form.report.writeLine("<table border=1><tr>");
  form.report.writeLine("<TR><td>Name</TD>");
  for (const char* heading : section.columnHeadings) form.report.writeLine(heading);
  form.report.writeLine("</tr>");
  for (std::size_t slot = 0; slot < players; ++slot) {
    // One filter value above zero is enough. In the Assassin/Recon/Nurse section a player with
    // only Super Shotgun kills gets no row, because that method is a column there but not part of
    // the filter.
    bool shown = false;
    for (const Cell& cell : section.filter) {
      if (cellValue(form.slots, cell, slot) > 0) shown = true;
    }
    if (!shown) continue;
    writeRowStart(form, slot, blue);
    for (const Cell& cell : section.cells) writeCell(form, cellValue(form.slots, cell, slot));
    form.report.writeLine("</tr>");
  }
  form.report.writeLine(section.closing);
}

}  // namespace

// Expects the slots to hold blueCount Blue players followed by redCount Red ones, and the
// statistics lists to be complete; GetIndivStats calls it once both are done.
void OutputToHTML(LiteralForm& form, std::size_t blueCount, std::size_t redCount) {
  const std::size_t players = blueCount + redCount;
  form.report.rewrite();
  form.report.writeLine(kHead);
  writeFragStats(form, blueCount, players);
  writeFlagStats(form, blueCount, players);
  for (const ClassSection& section : classSections()) {
    writeClassSection(form, section, blueCount, players);
  }
}

void subOpenHtml(LiteralForm& form) {
  form.unknownTxt.rewrite();
  for (std::size_t r = 0; r < form.List1.count(); ++r) form.unknownTxt.writeLine(form.List1.row(r));
}

}  // namespace korvex::literal
