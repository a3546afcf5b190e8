/*
 * Checks the HTML report byte for byte, from the page head down to the class tables. Each test
 * fills a PlayerSlots with known counts, has reportOf collect what OutputToHTML writes, and
 * compares the text either whole or by section after linesOf and sectionOf have cut it up.
 * Expected reports are built separately from fixed heading lines and short item strings, which
 * expectedReport turns into rows. Statistics cells carry their own row number, so a totals line
 * taken from the wrong row shows at once. Names handed to the slots are views, so their texts must
 * outlive the slots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/test_names.h"
#include "report/html_report.h"
#include "report/report_layout.h"

namespace korvex {
namespace {

using Lines = std::vector<std::string>;

// The whole report as one text.
std::string reportOf(const PlayerSlots& slots, const StatisticsLists& lists, std::size_t blueCount,
                     std::size_t redCount) {
  std::string report;
  // The writer may call back several times with parts of the report. Each part is copied onto the
  // end of the string, so the result depends on the parts coming in report order and not on how
  // they are cut.
  OutputToHTML(slots, lists, blueCount, redCount, [&](std::string_view bytes) { report += bytes; });
  return report;
}

// The adjacent literals join into a single string, so the whole head counts as one line of the
// report and gets one CR LF from withLineEnds.
const std::string kHead =
    "<html><head><meta http-equiv=Content-Type content=text/html; charset=windows-1252>"
    "<meta name=GENERATOR content=Microsoft FrontPage 4.0>"
    "<meta name=ProgId content=FrontPage.Editor.Document>"
    "<title>Korvex Output</title></head><body>";

// The column headings here stand without a "<TR>" before "Name" and without a closing "</tr>",
// unlike those of the flag table. The tests compare exact text, so the two lists cannot be merged
// into one pattern.
const Lines kFragHeading = {"<center><h2>Frag Stats</h2>", "<table border=1><tr>", "<td>Name</TD>",
                            "<td>Frags</TD>", "<td>Deaths</TD>", "<td>Suicides</TD>"};
const Lines kFlagHeading = {"<h2>Flag Stats</h2>",       "<table border=1><tr>",
                            "<TR><td>Name</TD>",         "<td>Flag Grabs</TD>",
                            "<td>Flag Carrier Def</TD>", "<td>Flag Cap</TD>",
                            "<td>Flag Def</TD>",         "<td>Base Def</TD>",
                            "<td>Flag Carrier Frag</TD>", "<td>Total Flag Events</TD>",
                            "</tr>"};
// The two leading spaces are part of the expected text. Marine closes without them and Other with
// "</center>" in front, so those two sections spell out their own closing line. This constant must
// stay above kClassSections, which copies it during initialisation in order of definition.
const std::string kClose = "  </table></body></html>";

// The eight class tables without any row.
const Lines kClassSections = {
    "<h2>Marine Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Rocket Splash</TD>", "<td>Rocket Hit</TD>", "<td>Turret Gren</TD>", "<td>Proxy Gren</TD>",
    "<td>Hyperblaster</TD>", "<td>Homer</TD>", "</tr>", "</table></body></html>",
    "<h2>Gunner Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Megachaingun</TD>", "<td>Minigun</TD>", "<td>Laser Def</TD>", "<td>Shrapnel Grenade</TD>",
    "</tr>", kClose,
    "<h2>Engineer Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Super Shotgun</TD>", "<td>Sentry Rocket</TD>", "<td>Sentry</TD>", "<td>Ion Fuser</TD>",
    "</tr>", kClose,
    "<h2>Cyborg Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Kamikazi</TD>", "<td>Grenade</TD>", "<td>Lightning Gun</TD>", "<td>Plasma</TD>",
    "<td>Sentry KillerK</TD>", "<td>SK Splash</TD>", "<td>Sentry Kills</TD>", "</tr>", kClose,
    "<h2>Sniper Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Headshot</TD>", "<td>Sniper Rifle</TD>", "<td>Legshot</TD>", "<td>Railgun</TD>",
    "<td>Pipebombs</TD>", "</tr>", kClose,
    "<h2>Arsonist Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Napalm RL Splash</TD>", "<td>Napalm RL Hit</TD>", "<td>Flamethrower</TD>",
    "<td>Flame Damage</TD>", "<td>Napalm Grenade</TD>", "<td>Freeze Gun</TD>", "</tr>", kClose,
    "<h2>Assassin/Recon/Nurse Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Pistol</TD>", "<td>Knife</TD>", "<td>Uzi</TD>", "<td>Goodyear</TD>", "<td>Disease</TD>",
    "<td>Plague Dart</TD>", "<td>SSG</TD>", "</tr>", kClose,
    "<h2>Other Stats</h2>", "<table border=1><tr>", "<TR><td>Name</TD>",
    "<td>Handgrenade Hit</TD>", "<td>Handgrenade Splash</TD>", "<td>Shotgun</TD>",
    "<td>Gauntlet</TD>", "</tr>", "</center></table></body></html>"};

// The reverse of linesOf: every line, the last included, gets a CR LF, so an empty list gives an
// empty text.
std::string withLineEnds(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a report; fails when a line end is anything but CR LF.
Lines linesOf(const std::string& report) {
  Lines lines;
  std::size_t start = 0;
  while (start < report.size()) {
    // Only the pair CR LF ends a line. A text "a\r\nb" gives the one line "a" plus a test failure,
    // because "b" has no end and is left out.
    const std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line has no CR LF";
      break;
    }
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  // The cut above removes only whole pairs, so a lone CR or LF is still inside its line and is
  // caught here.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a stray line break in " << line;
  }
  return lines;
}

// The lines of the section with this heading, closing line included.
Lines sectionOf(const Lines& lines, const std::string& heading) {
  const auto begin = std::find(lines.begin(), lines.end(), heading);
  if (begin == lines.end()) {
    ADD_FAILURE() << "no section " << heading;
    return {};
  }
  // The search runs from the heading to the first line holding the closing tags, which may have
  // other text around them. Without such a line the section reaches to the end of the report.
  auto end = std::find_if(begin, lines.end(), [](const std::string& line) {
    return line.find("</body></html>") != std::string::npos;
  });
  return Lines(begin, end == lines.end() ? end : end + 1);
}

// The search resumes one character after each hit, so overlapping hits would count too. The parts
// searched for must not be empty.
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Turns a weapon's method name into its index in the kill tallies. The result is dereferenced
// unchecked, so the name must be one that weaponIndex knows.
std::size_t tally(std::string_view method) { return *weaponIndex(method); }

// A slot's name is a view: the texts of the tests' names stay here.
std::string_view keptName(const std::string& name) {
  // A deque leaves its elements in place when it grows at the end, so views handed out earlier
  // stay valid. A vector would move its strings, and short ones keep their characters inside the
  // string object itself. Being static, the names last until the program ends.
  static std::deque<std::string> names;
  return names.emplace_back(name);
}

// Slots with a name and distinct counts per slot: frags 10 + s, deaths
// 20 + s, suicides 30 + s, flag grabs s + 1, one FC defend, nothing else.
PlayerSlots numberedSlots(const Lines& names) {
  // Counts differ from slot to slot and from column to column, so swapped rows or columns change
  // the text. Slot 2 gets 12 frags, 22 deaths, 32 suicides and 3 grabs, with a flag total of 3 + 1
  // = 4. No weapon tally or sentry kill is set, so by default no class table shows these players.
  PlayerSlots slots;
  slots.ensure(names.size());
  for (std::size_t s = 0; s < names.size(); ++s) {
    slots.strName[s] = keptName(names[s]);
    slots.intFrags[s] = 10 + static_cast<Count>(s);
    slots.intDeaths[s] = 20 + static_cast<Count>(s);
    slots.intSuicides[s] = 30 + static_cast<Count>(s);
    slots.intFlagGrabs[s] = 1 + static_cast<Count>(s);
    slots.intFCDefends[s] = 1;
  }
  return slots;
}

// Statistics lists whose cells name their list and row ("Frags@2"), so that
// a totals line shows which row it copied.
StatisticsLists labelledLists(std::size_t rows) {
  // The entries stand in the column order of the statistics lists, and there must be at least
  // kColumnCount of them, since the loop below indexes them by column.
  static const Lines names = {"Name",     "Frags",    "Deaths",  "Suicides", "Grabs",  "FCDef",
                              "Captures", "FlagDef",  "BaseDef", "FCKills",  "Sentry"};
  StatisticsLists lists;
  for (std::size_t r = 0; r < rows; ++r) {
    std::array<std::string, StatisticsLists::kColumnCount> cells;
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = names[c] + "@" + std::to_string(r);
    lists.appendRow(cells);
  }
  return lists;
}

// With both teams empty no totals line may appear, even though three statistics rows are there to
// copy from. The ten closings are those of the frag table, the flag table and the eight class
// tables; the single "</center>" belongs to the last one.
TEST(HtmlReport, WithoutPlayersHoldsOnlyHeadingsAndClosings) {
  Lines expected = {kHead};
  expected.insert(expected.end(), kFragHeading.begin(), kFragHeading.end());
  expected.push_back(kClose);
  expected.insert(expected.end(), kFlagHeading.begin(), kFlagHeading.end());
  expected.push_back(kClose);
  expected.insert(expected.end(), kClassSections.begin(), kClassSections.end());
  const std::string report = reportOf(PlayerSlots{}, labelledLists(3), 0, 0);
  EXPECT_EQ(report, withLineEnds(expected));
  EXPECT_EQ(occurrences(report, "</body></html>"), 10);
  EXPECT_EQ(occurrences(report, "<center>"), 1);
  EXPECT_EQ(occurrences(report, "</center>"), 1);
}

// Spells out one frag section by hand, without the row builders used further down, so that a
// mistake in those builders cannot hide one in the report. With one Blue and no Red, the totals
// lines copy statistics rows 1 and 1 + 0 + 2 = 3, hence four labelled rows.
TEST(HtmlReport, FragRowsAndTotalsLinesAreWrittenExactly) {
  PlayerSlots slots = numberedSlots({"Anna"});
  const Lines lines = linesOf(reportOf(slots, labelledLists(4), 1, 0));
  const Lines expected = {"<center><h2>Frag Stats</h2>",
                          "<table border=1><tr>",
                          "<td>Name</TD>",
                          "<td>Frags</TD>",
                          "<td>Deaths</TD>",
                          "<td>Suicides</TD>",
                          "<TR><td>",
                          "<font color=#0000FF>",
                          "Anna</font></TD>",
                          "<td>10</TD>",
                          "<td>20</TD>",
                          "<td>30</TD>",
                          "</tr>",
                          "<tr><td><b>Total</b></TD><td><b>Frags@1</TD><td><b>Deaths@1</TD><td><b>Suicides@1</TD></tr>",
                          "<tr><td><b>Total</b></TD><td><b>Frags@3</TD><td><b>Deaths@3</TD><td><b>Suicides@3</TD></tr>",
                          "  </table></body></html>"};
  EXPECT_EQ(sectionOf(lines, "<center><h2>Frag Stats</h2>"), expected);
}

// ---- Placement of rows and totals lines for the team sizes ----

struct LayoutCase {
  const char* what;
  std::size_t blue;
  std::size_t red;
  // "blue s" / "red s": the row of slot s in that colour; "totals r t": a
  // totals line from statistics row r with team flag total t.
  Lines items;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to describe the
// parameter in its messages, so it must stay in the same namespace as the struct.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.what; }

// Any colour but "blue" gives the red font. The name is inserted as it stands, so slots used with
// this helper need names without characters that the report escapes.
Lines rowLines(const PlayerSlots& slots, const std::string& colour, std::size_t s, const Lines& cells) {
  Lines lines = {"<TR><td>", colour == "blue" ? "<font color=#0000FF>" : "<font color=#FF0000>",
                 std::string(slots.strName[s]) + "</font></TD>"};
  lines.insert(lines.end(), cells.begin(), cells.end());
  lines.push_back("</tr>");
  return lines;
}

std::string cell(Count value) { return "<td>" + std::to_string(value) + "</TD>"; }

// The separator goes before each value but the first, whose "<td><b>" is already in the opening
// text. Values {"1", "2"} give "<b>1</TD><td><b>2</TD></tr>" after the Total cell; the bold tag of
// a value is not closed in the expected text.
std::string totalsLine(const Lines& values) {
  std::string line = "<tr><td><b>Total</b></TD><td><b>";
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "</TD><td><b>" : "") + values[i];
  return line + "</TD></tr>";
}

// Builds frag and flag tables side by side, so that each item lands at the same place in both. The
// fixed flag cells 1 and 0 and the empty class sections hold only for slots as numberedSlots makes
// them, without any weapon tally or sentry kill added.
Lines expectedReport(const PlayerSlots& slots, const Lines& items) {
  Lines frag = kFragHeading;
  Lines flag = kFlagHeading;
  for (const std::string& item : items) {
    std::istringstream words(item);
    std::string kind;
    std::size_t number = 0;
    words >> kind >> number;
    if (kind == "totals") {
      // For "totals 2 5" the suffix is "@2" in every copied cell. The 5 is read as text and goes
      // only into the flag table, as the one cell that is not copied from the statistics lists.
      const std::string r = std::string("@").append(std::to_string(number));
      std::string teamTotal;
      words >> teamTotal;
      frag.push_back(totalsLine({"Frags" + r, "Deaths" + r, "Suicides" + r}));
      flag.push_back(totalsLine({"Grabs" + r, "FCDef" + r, "Captures" + r, "FlagDef" + r,
                                 "BaseDef" + r, "FCKills" + r, teamTotal}));
      continue;
    }
    const std::size_t s = number;
    const Lines fragRow = rowLines(slots, kind, s,
                                   {cell(slots.intFrags[s]), cell(slots.intDeaths[s]), cell(slots.intSuicides[s])});
    frag.insert(frag.end(), fragRow.begin(), fragRow.end());
    // The cells are grabs, one FC defend and four zeros. The total is therefore grabs + 1: slot 1
    // has 2 grabs and shows 3.
    const Lines flagRow = rowLines(slots, kind, s,
                                   {cell(slots.intFlagGrabs[s]), cell(1), cell(0), cell(0), cell(0), cell(0),
                                    "<td><b>" + std::to_string(slots.intFlagGrabs[s] + 1) + "</TD>"});
    flag.insert(flag.end(), flagRow.begin(), flagRow.end());
  }
  Lines report = {kHead};
  report.insert(report.end(), frag.begin(), frag.end());
  report.push_back(kClose);
  report.insert(report.end(), flag.begin(), flag.end());
  report.push_back(kClose);
  report.insert(report.end(), kClassSections.begin(), kClassSections.end());
  return report;
}

class ReportLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReportLayout, PlacesRowsAndTotalsLines) {
  const LayoutCase& c = GetParam();
  const Lines names = {"Anna", "Bert", "Carl"};
  // Takes only as many of the three names as the case has players, so blue and red together must
  // not exceed three.
  const PlayerSlots slots = numberedSlots(Lines(names.begin(), names.begin() + c.blue + c.red));
  // The last totals line reads row blue + red + 2, so blue + red + 3 rows are the fewest that
  // cover it.
  const std::string report = reportOf(slots, labelledLists(c.blue + c.red + 3), c.blue, c.red);
  // Comparing lists of lines points at the line that differs; the comparison of the whole text
  // after it also covers the line ends.
  EXPECT_EQ(linesOf(report), expectedReport(slots, c.items));
  EXPECT_EQ(report, withLineEnds(expectedReport(slots, c.items)));
}

// Blue's totals line uses row blue and comes only when Blue has players; the last one uses row
// blue + red + 2 and comes when anyone plays, even with Red empty. For two Blue and one Red these
// are rows 2 and 5, with flag totals (0 + 2) + (1 + 2) = 5 and 2 + 2 = 4.
INSTANTIATE_TEST_SUITE_P(
    HtmlReport, ReportLayout,
    testing::Values(
        LayoutCase{"two Blue, one Red", 2, 1, {"blue 0", "blue 1", "totals 2 5", "red 2", "totals 5 4"}},
        LayoutCase{"no Blue, two Red", 0, 2, {"red 0", "red 1", "totals 4 5"}},
        LayoutCase{"one Blue, no Red", 1, 0, {"blue 0", "totals 1 2", "totals 3 0"}},
        LayoutCase{"nobody", 0, 0, {}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

struct LargeCase {
  std::string what;
  std::size_t blue, red, nameBytes;
};

void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.what; }

class LargeReport : public testing::TestWithParam<LargeCase> {};

// A report of several megabytes, which the writer hands on in pieces, still
// holds every line once and in order; so does one with so many players
// that their rows are laid out in pieces side by side.
TEST_P(LargeReport, KeepsEveryLine) {
  const std::size_t blue = GetParam().blue;
  const std::size_t red = GetParam().red;
  Lines names;
  for (std::size_t s = 0; s < blue + red; ++s) {
    // The slot number in front keeps the names distinct, so a row that is lost, doubled or out of
    // place changes the text.
    names.push_back(std::to_string(s) + std::string(GetParam().nameBytes, 'n'));
  }
  const PlayerSlots slots = numberedSlots(names);
  // Each row's flag total is s + 2 (s + 1 grabs and one FC defend).
  Count blueTotal = 0;
  Count redTotal = 0;
  Lines items;
  for (std::size_t s = 0; s < blue; ++s) {
    items.push_back("blue " + std::to_string(s));
    blueTotal += static_cast<Count>(s) + 2;
  }
  items.push_back("totals " + std::to_string(blue) + " " + std::to_string(blueTotal));
  for (std::size_t s = blue; s < blue + red; ++s) {
    items.push_back("red " + std::to_string(s));
    redTotal += static_cast<Count>(s) + 2;
  }
  items.push_back("totals " + std::to_string(blue + red + 2) + " " + std::to_string(redTotal));
  const std::string report = reportOf(slots, labelledLists(blue + red + 3), blue, red);
  // Makes sure the case really is large, above 2,097,152 bytes. The long names alone bring 3000
  // players × 400 bytes × 2 tables = 2,400,000 bytes.
  ASSERT_GT(report.size(), 2u << 20);
  // Compared inside EXPECT_TRUE, so a failure does not print two texts of several megabytes.
  EXPECT_TRUE(report == withLineEnds(expectedReport(slots, items)));
}

INSTANTIATE_TEST_SUITE_P(
    HtmlReport, LargeReport,
    testing::Values(LargeCase{"long names", 2000, 1000, 400},
                    LargeCase{"many players", 30'000, 20'001, 3}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// ---- Class sections ----

const Lines kClassHeadings = {"<h2>Marine Stats</h2>",   "<h2>Gunner Stats</h2>",
                              "<h2>Engineer Stats</h2>", "<h2>Cyborg Stats</h2>",
                              "<h2>Sniper Stats</h2>",   "<h2>Arsonist Stats</h2>",
                              "<h2>Assassin/Recon/Nurse Stats</h2>", "<h2>Other Stats</h2>"};

// One player with a single count of 2, and the headings of the class tables that must then show
// him. An empty list means that the count has a column but does not by itself bring a row.
struct FilterCase {
  std::string method;  // "" for sentry kills
  Lines shownIn;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << (c.method.empty() ? std::string("sentry kills") : c.method); }

// The class tables whose rows hold the one player "Pat" of `slots`.
Lines classTablesShowingPat(const PlayerSlots& slots) {
  // One Blue player and no Red need statistics rows up to 3, hence the four. Pat also stands in
  // the frag and flag tables, so only the sections with class headings are searched, and the
  // result follows the order of kClassHeadings.
  const Lines lines = linesOf(reportOf(slots, labelledLists(4), 1, 0));
  Lines shownIn;
  for (const std::string& heading : kClassHeadings) {
    const Lines section = sectionOf(lines, heading);
    if (std::find(section.begin(), section.end(), "Pat</font></TD>") != section.end()) {
      shownIn.push_back(heading);
    }
  }
  return shownIn;
}

class ClassRowFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(ClassRowFilter, ShowsAPlayerOnlyWhereAFilterCountIsAboveZero) {
  PlayerSlots slots = numberedSlots({"Pat"});
  if (GetParam().method.empty()) {
    slots.intSentKill[0] = 2;
  } else {
    slots.intWeaponKills.set(tally(GetParam().method), 0, 2);
  }
  EXPECT_EQ(classTablesShowingPat(slots), GetParam().shownIn);
}

INSTANTIATE_TEST_SUITE_P(
    HtmlReport, ClassRowFilter,
    testing::Values(FilterCase{"Hyperblaster", {}},
                    FilterCase{"Rocket Hit", {"<h2>Marine Stats</h2>"}},
                    FilterCase{"Minigun", {}},
                    FilterCase{"Laser Defense", {"<h2>Gunner Stats</h2>"}},
                    FilterCase{"Super Shotgun", {}},
                    FilterCase{"Sentry Gun", {"<h2>Engineer Stats</h2>"}},
                    FilterCase{"", {"<h2>Cyborg Stats</h2>"}},
                    FilterCase{"Grenade", {}},
                    FilterCase{"Kamikaze", {"<h2>Cyborg Stats</h2>"}},
                    FilterCase{"Sniper Legshot", {}},
                    FilterCase{"Rail Gun", {"<h2>Sniper Stats</h2>"}},
                    FilterCase{"Freeze Gun", {}},
                    FilterCase{"Napalm Rocket Splash", {"<h2>Arsonist Stats</h2>"}},
                    FilterCase{"Plague Dart", {"<h2>Assassin/Recon/Nurse Stats</h2>"}},
                    FilterCase{"Gauntlet", {"<h2>Other Stats</h2>"}}),
    [](const auto& p) {
      // GoogleTest does not accept an empty test name, so the sentry case, whose method is "",
      // gets one of its own.
      return p.param.method.empty() ? std::string("SentryKills") : test_names::fromWords(p.param.method);
    });

// The class tables of a player with several counts: those of its filter
// counts above 0, whatever its other counts are.
struct TalliesCase {
  std::string what;
  // Set in list order for slot 0, so a method given twice ends with its last count: Gauntlet 2 and
  // then 0 counts as 0.
  std::vector<std::pair<std::string, Count>> tallies;
  Count sentryKills;
  Lines shownIn;
};

void PrintTo(const TalliesCase& c, std::ostream* out) { *out << c.what; }

class ClassRowsOfTallies : public testing::TestWithParam<TalliesCase> {};

TEST_P(ClassRowsOfTallies, ShowThePlayerInEveryTableOfAFilterCountAboveZero) {
  PlayerSlots slots = numberedSlots({"Pat"});
  for (const auto& [method, count] : GetParam().tallies) slots.intWeaponKills.set(tally(method), 0, count);
  slots.intSentKill[0] = GetParam().sentryKills;
  EXPECT_EQ(classTablesShowingPat(slots), GetParam().shownIn);
}

// Counts are judged one by one and not by their sum: Rocket Splash at -1 and Rocket Hit at 1 add
// up to 0, yet Marine must show the player, while Pistol at -4 brings no row.
INSTANTIATE_TEST_SUITE_P(
    HtmlReport, ClassRowsOfTallies,
    testing::Values(
        TalliesCase{"counts below zero", {{"Rocket Hit", -3}, {"Rail Gun", -1}}, -2, {}},
        TalliesCase{"filters of two tables", {{"Rocket Hit", 1}, {"Gauntlet", 2}}, 0,
                    {"<h2>Marine Stats</h2>", "<h2>Other Stats</h2>"}},
        TalliesCase{"one filter count above zero beside one below",
                    {{"Rocket Splash", -1}, {"Rocket Hit", 1}, {"Pistol", -4}}, 0, {"<h2>Marine Stats</h2>"}},
        TalliesCase{"columns outside the filters", {{"Hyperblaster", 5}, {"Minigun", 1}, {"Super Shotgun", 2}}, 0, {}},
        TalliesCase{"sentry kills beside tallies", {{"Kamikaze", 1}, {"Sniper Rifle", 3}}, 4,
                    {"<h2>Cyborg Stats</h2>", "<h2>Sniper Stats</h2>"}},
        TalliesCase{"a tally set back to zero", {{"Gauntlet", 2}, {"Gauntlet", 0}, {"Knife", 1}}, 0,
                    {"<h2>Assassin/Recon/Nurse Stats</h2>"}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// With so many players that the rows are laid out in pieces, each class
// table still holds exactly its players, in slot order.
TEST(HtmlReport, ClassTablesOfManyPlayersHoldTheirPlayersInOrder) {
  constexpr std::size_t kPlayers = 40'003;
  Lines names;
  for (std::size_t s = 0; s < kPlayers; ++s) names.push_back("p" + std::to_string(s));
  PlayerSlots slots = numberedSlots(names);
  // Player s has one tally of weapon s % kWeaponCount: 1, 0 or -1 by turns.
  const std::size_t weapons = kWeaponCount;
  for (std::size_t s = 0; s < kPlayers; ++s) {
    // The quotient is cast before 1 is taken off, so the result can be negative instead of
    // wrapping round as an unsigned number. The first round of weapons gets -1, the second 0, the
    // third 1, and then it starts again.
    slots.intWeaponKills.set(s % weapons, s, static_cast<Count>(s / weapons % 3) - 1);
    if (s % 7 == 0) slots.intSentKill[s] = 1;
  }
  // An odd number of players gives teams of 20,001 and 20,002, so the boundary between the teams
  // falls inside the run of slots that each class table must keep in order.
  const Lines lines = linesOf(reportOf(slots, labelledLists(kPlayers + 3), kPlayers / 2, kPlayers - kPlayers / 2));
  // The filters are taken from classTables() itself, so this test is about completeness and order;
  // ClassRowFilter fixes which weapons bring a row. The tables must stand in the same order as
  // kClassHeadings, since both are indexed by t.
  const auto& tables = classTables();
  for (std::size_t t = 0; t < tables.size(); ++t) {
    Lines expected;
    for (std::size_t s = 0; s < kPlayers; ++s) {
      bool shown = false;
      for (const ClassCell& filter : tables[t].filter) {
        // A filter cell without a weapon index stands for the sentry kills, which are kept apart
        // from the weapon tallies.
        const Count count = filter ? slots.intWeaponKills(*filter, s) : slots.intSentKill[s];
        shown = shown || count > 0;
      }
      if (shown) expected.push_back(names[s] + "</font></TD>");
    }
    Lines shown;
    for (const std::string& line : sectionOf(lines, kClassHeadings[t])) {
      // Within a class section only name lines end this way, so this picks one line per row.
      if (line.ends_with("</font></TD>")) shown.push_back(line);
    }
    // The sizes are compared first because the check after it tells only that the lists differ,
    // without printing thousands of names.
    EXPECT_EQ(shown.size(), expected.size()) << kClassHeadings[t];
    EXPECT_TRUE(shown == expected) << kClassHeadings[t];
  }
}

// With every tally distinct (method number n of the tally table holds n) and
// 99 sentry kills, each class row shows its cells in column order.
TEST(HtmlReport, ClassRowsShowTheirCellsInColumnOrder) {
  PlayerSlots slots = numberedSlots({"Pat"});
  for (std::size_t w = 0; w < kWeaponCount; ++w) slots.intWeaponKills.set(w, 0, static_cast<Count>(w + 1));
  slots.intSentKill[0] = 99;
  const Lines lines = linesOf(reportOf(slots, labelledLists(4), 1, 0));
  // Weapon w holds w + 1, so each number is the weapon's index plus one. The 17 stands in two rows
  // because Engineer's Super Shotgun and the SSG column of Assassin/Recon/Nurse show the same
  // tally; 99 is the sentry kills at the end of the Cyborg row.
  const std::vector<std::vector<Count>> cells = {
      {1, 2, 3, 4, 5, 6},    {7, 8, 9, 10},         {17, 18, 19, 20},     {11, 12, 13, 14, 15, 16, 99},
      {21, 22, 23, 24, 25},  {35, 36, 37, 38, 39, 40}, {26, 27, 28, 29, 32, 33, 17}, {30, 31, 34, 41}};
  for (std::size_t c = 0; c < kClassHeadings.size(); ++c) {
    const Lines section = sectionOf(lines, kClassHeadings[c]);
    const auto name = std::find(section.begin(), section.end(), "Pat</font></TD>");
    ASSERT_NE(name, section.end()) << kClassHeadings[c];
    Lines expected;
    for (Count value : cells[c]) expected.push_back(cell(value));
    // With "</tr>" as the last expected line, a row that has one cell too many fails as well.
    expected.push_back("</tr>");
    EXPECT_EQ(Lines(name + 1, name + 1 + static_cast<std::ptrdiff_t>(expected.size())), expected)
        << kClassHeadings[c];
  }
}

// ---- Flag totals ----

TEST(HtmlReport, FlagTotalsSumTheRowAndTheTeam) {
  PlayerSlots slots;
  slots.ensure(2);
  slots.strName = {"Anna", "Carl"};
  slots.intFlagGrabs[0] = 2;
  slots.intFlagCaptures[0] = 1;
  const Lines flag = sectionOf(linesOf(reportOf(slots, labelledLists(5), 1, 1)), "<h2>Flag Stats</h2>");
  const auto anna = std::find(flag.begin(), flag.end(), "Anna</font></TD>");
  ASSERT_NE(anna, flag.end());
  // Counted from the name line, six cells come first, then the row's total at 7: 2 grabs + 1
  // capture = 3. The "</tr>" is at 8 and Blue's totals line at 9.
  EXPECT_EQ(*(anna + 7), "<td><b>3</TD>");
  EXPECT_EQ(*(anna + 9), totalsLine({"Grabs@1", "FCDef@1", "Captures@1", "FlagDef@1", "BaseDef@1", "FCKills@1", "3"}));
  // The line just before the closing one. Red's totals come from row 1 + 1 + 2 = 4, and the team
  // total is 0 because Carl has no flag counts, so Anna's 3 must not carry over.
  EXPECT_EQ(flag[flag.size() - 2],
            totalsLine({"Grabs@4", "FCDef@4", "Captures@4", "FlagDef@4", "BaseDef@4", "FCKills@4", "0"}));
}

// A row is written into room made for its longest form: counts of twenty
// characters in every cell and a name that escapes to five times its bytes
// must come out whole, in every kind of row.
TEST(HtmlReport, RowsHoldTheirWidestCountsAndNames) {
  const std::string name(50, '&');
  std::string escaped;
  for (std::size_t i = 0; i < name.size(); ++i) escaped += "&amp;";
  constexpr Count kLowest = std::numeric_limits<Count>::min();
  constexpr Count kHighest = std::numeric_limits<Count>::max();
  // The row total and the team total add up all six flag counts, so kLowest would overflow here.
  // Six times this value is -6000000000000000000, which a 64-bit count still holds and which is
  // also twenty characters long.
  constexpr Count kFlag = -1000000000000000000;  // six of them still fit
  PlayerSlots slots;
  slots.ensure(1);
  slots.strName[0] = keptName(name);
  slots.intFrags[0] = slots.intDeaths[0] = slots.intSuicides[0] = kLowest;
  for (auto* flags : {&slots.intFlagGrabs, &slots.intFCDefends, &slots.intFlagCaptures,
                      &slots.intFlagDefends, &slots.intBaseDefends, &slots.intFCKills}) {
    (*flags)[0] = kFlag;
  }
  for (std::size_t w = 0; w < kWeaponCount; ++w) slots.intWeaponKills.set(w, 0, kHighest);
  slots.intSentKill[0] = kHighest;
  const Lines lines = linesOf(reportOf(slots, labelledLists(4), 1, 0));
  const auto rowAfterName = [&](const std::string& heading, std::size_t cells) {
    const Lines section = sectionOf(lines, heading);
    const auto at = std::find(section.begin(), section.end(), escaped + "</font></TD>");
    // A whole row is the name line, the cells and "</tr>". At least cells + 2 lines must therefore
    // be left from the name on, or the range returned below would run past the section.
    if (at == section.end() || section.end() - at <= static_cast<std::ptrdiff_t>(cells + 1)) {
      ADD_FAILURE() << "no whole row in " << heading;
      return Lines();
    }
    return Lines(at + 1, at + 2 + static_cast<std::ptrdiff_t>(cells));
  };
  EXPECT_EQ(rowAfterName("<center><h2>Frag Stats</h2>", 3),
            Lines({cell(kLowest), cell(kLowest), cell(kLowest), "</tr>"}));
  EXPECT_EQ(rowAfterName("<h2>Flag Stats</h2>", 7),
            Lines({cell(kFlag), cell(kFlag), cell(kFlag), cell(kFlag), cell(kFlag), cell(kFlag),
                   "<td><b>-6000000000000000000</TD>", "</tr>"}));
  // Columns per class table in the order of kClassHeadings, the name column not counted; Cyborg's
  // 7 include the sentry kills.
  const std::vector<std::size_t> classColumns = {6, 4, 4, 7, 5, 6, 7, 4};
  for (std::size_t c = 0; c < kClassHeadings.size(); ++c) {
    EXPECT_EQ(rowAfterName(kClassHeadings[c], classColumns[c]),
              [&] {
                // Weapon tallies and sentry kills all hold kHighest, so one repeated cell
                // describes every column.
                Lines expected(classColumns[c], cell(kHighest));
                expected.push_back("</tr>");
                return expected;
              }())
        << kClassHeadings[c];
  }
}

// ---- Names ----

TEST(HtmlReport, NamesAreWrittenAsText) {
  PlayerSlots slots = numberedSlots({"<script>alert(\"&\")</script> 'x'"});
  // Brings the player into the Marine table, so that the name is also checked in a class row.
  // Single quotes are expected to pass unchanged.
  slots.intWeaponKills.set(tally("Rocket Hit"), 0, 1);
  const std::string report = reportOf(slots, labelledLists(4), 1, 0);
  const std::string escaped = "&lt;script&gt;alert(&quot;&amp;&quot;)&lt;/script&gt; 'x'";
  EXPECT_EQ(occurrences(report, escaped + "</font></TD>"), 3);  // frag, flag and marine rows
  EXPECT_EQ(report.find("<script"), std::string::npos);
  EXPECT_EQ(report.find("</script"), std::string::npos);
}

TEST(HtmlReport, HighBytesPassUnchanged) {
  std::string name;
  for (int byte = 0x80; byte <= 0xFF; ++byte) name += static_cast<char>(byte);
  // Bytes from 0x80 to 0xFF must come through one for one, with no entity or re-encoding, since
  // the page declares a single-byte character set.
  EXPECT_EQ(escapeName(name), name);
  const std::string report = reportOf(numberedSlots({name}), labelledLists(4), 1, 0);
  // Two hits, one each in the frag and flag tables: without any weapon tally or sentry kill no
  // class table shows the player. The line ends on both sides make sure the name line holds
  // nothing else.
  EXPECT_EQ(occurrences(report, "\r\n" + name + "</font></TD>\r\n"), 2);
}

}  // namespace
}  // namespace korvex
