// The exports against the report, on every fixture: the same players in the
// same order with the same counts, read back from the report's HTML, the
// JSON and the CSV files; the report and the side files unchanged, byte for
// byte, with the export options on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "core/cli_runner.h"
#include "core/csv_reader.h"
#include "core/report_reader.h"
#include "core/temp_dir.h"
#include "report/utf8_text.h"

namespace korvex {
namespace {

// Key order matters here: the exports keep the report's order of columns.
using json = nlohmann::ordered_json;
using test_util::readBytes;
using test_util::ReportTable;
using test_util::TempDir;

const std::filesystem::path kFixtures = std::filesystem::path(KORVEX_TEST_DATA) / "fixtures";

// Directory iteration has no fixed order; sorting keeps the order of the tests the same on each
// machine.
std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One fixture's run with --json and --csv added, in a scratch copy.
struct ExportRun {
  // The original folder, used only for reading; the program works on the copy in dir.
  std::filesystem::path fixture;
  TempDir dir{"exports"};
  std::vector<std::string> logs;  // as given on the command line
  test_util::CliRun run;

  explicit ExportRun(const std::string& name) : fixture(kFixtures / name) {
    // Reports can land beside their logs, so the logs are copied and the fixture folder gets no
    // new files.
    std::filesystem::copy(fixture / "logs", dir / "logs", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir / "side");
    std::filesystem::create_directories(dir / "out");
    // The command file is split at white space, so no argument in it can hold a space. SIDE and
    // OUT stand for scratch folders, a word starting with logs/ becomes the path of the copied
    // log, and other words pass through unchanged.
    std::ifstream command(fixture / "command");
    std::vector<std::string> args{"--json", (dir / "stats.json").string(), "--csv",
                                  (dir / "csv").string()};
    std::string word;
    command >> word;  // the program's name
    while (command >> word) {
      if (word == "SIDE") {
        args.push_back((dir / "side").string());
      } else if (word == "OUT") {
        args.push_back((dir / "out").string());
      } else if (word.starts_with("logs/")) {
        // Kept in the exact spelling handed to the program, because the JSON's "logs" array is
        // compared with it.
        logs.push_back((dir / word).string());
        args.push_back(logs.back());
      } else {
        args.push_back(word);
      }
    }
    // Comes last: the program needs the copied logs, the folders and the full argument list.
    run = test_util::runKorvex(args, dir.path());
  }

  // The output standing where expected/REL says, e.g. logs/game.html.
  std::filesystem::path output(const std::filesystem::path& rel) const { return dir.path() / rel; }
};

class ExportFixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ExportFixtureTest, LegacyOutputsStayByteForByteWithTheExportsOn) {
  ExportRun r(GetParam());
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const auto expected = r.fixture / "expected";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(expected)) {
    // stats.json describes an export, not an older output, and JsonHoldsTheReportsNumbers compares
    // it by value.
    if (!entry.is_regular_file() || entry.path().filename() == "stats.json") continue;
    const auto rel = std::filesystem::relative(entry.path(), expected);
    // Comparing inside EXPECT_TRUE makes a failure print the file's relative path instead of two
    // whole files.
    EXPECT_TRUE(readBytes(entry.path()) == readBytes(r.output(rel))) << rel;
  }
  // The copied logs must still equal the originals, which shows that the run did not alter its
  // input.
  for (const auto& log : std::filesystem::directory_iterator(r.fixture / "logs")) {
    EXPECT_TRUE(readBytes(log.path()) == readBytes(r.dir / "logs" / log.path().filename()));
  }
}

// The report's tables read back from its HTML: the frag table, the flag
// table and the eight class tables.
std::vector<ReportTable> reportOf(const ExportRun& r) {
  // The fixture's command decides whether the report goes beside a log or to the out folder, so
  // both are searched and the first HTML file is taken.
  for (const char* folder : {"logs", "out"}) {
    for (const auto& entry : std::filesystem::directory_iterator(r.dir / folder)) {
      if (entry.path().extension() == ".html") return test_util::readReport(readBytes(entry.path()));
    }
  }
  throw std::runtime_error("no report");
}

// Picks the values in the order of keys, so the result can be compared cell by cell with a table
// row whatever else the object holds. A key that is absent makes at() throw, which fails the test.
json countsOf(const json& object, const std::vector<std::string>& keys) {
  json values = json::array();
  for (const auto& key : keys) values.push_back(object.at(key));
  return values;
}

// Both lists follow the column order of the report's tables, because the comparison goes by
// position. Reordering one breaks the match even when the numbers agree.
const std::vector<std::string> kFragKeys = {"frags", "deaths", "suicides"};
const std::vector<std::string> kFlagKeys = {"grabs",        "carrier_defends", "captures",
                                            "flag_defends", "base_defends",    "carrier_frags",
                                            "total"};

json cellsOf(const test_util::ReportRow& row) { return json(row.cells); }

// Total lines come as text, so each is turned into a number before it is compared with the JSON's
// numbers.
json totalsOf(const std::vector<std::string>& texts) {
  json values = json::array();
  for (const auto& text : texts) values.push_back(test_util::number(text));
  return values;
}

TEST_P(ExportFixtureTest, JsonHoldsTheReportsNumbers) {
  ExportRun r(GetParam());
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const json doc = json::parse(readBytes(r.dir / "stats.json"));
  EXPECT_EQ(doc.at("format"), "korvex-statistics");
  EXPECT_EQ(doc.at("version"), 1);
  EXPECT_TRUE(doc.at("generator").get<std::string>().starts_with("korvex "));
  EXPECT_EQ(doc.at("logs"), json(r.logs));

  const auto tables = reportOf(r);
  // The frag table, the flag table and eight class tables; the indexes below rely on this order.
  ASSERT_EQ(tables.size(), 10u);
  const json& players = doc.at("players");
  const ReportTable& frags = tables[0];
  const ReportTable& flags = tables[1];
  ASSERT_EQ(frags.heading, "Frag");
  ASSERT_EQ(players.size(), frags.rows.size());
  ASSERT_EQ(players.size(), flags.rows.size());
  // Counted from the report, not from the JSON, so the team checks below do not rest on the export
  // they test.
  std::size_t blue = 0;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const json& player = players[i];
    SCOPED_TRACE("player " + std::to_string(i));
    EXPECT_EQ(player.at("name"), toUtf8(frags.rows[i].name));
    EXPECT_EQ(player.at("team"), frags.rows[i].blue ? "blue" : "red");
    EXPECT_EQ(countsOf(player, kFragKeys), cellsOf(frags.rows[i]));
    EXPECT_EQ(countsOf(player.at("flags"), kFlagKeys), cellsOf(flags.rows[i]));
    blue += frags.rows[i].blue ? 1 : 0;
  }

  // The Total lines: Blue's when there are Blue players, Red's when there
  // are players at all (the report shows zeros for Red without players).
  const json& teams = doc.at("teams");
  const std::size_t red = players.size() - blue;
  // With 3 Blue and 2 Red players there are 2 lines, with only Red players 1, and with only Blue
  // players again 2, the second being Red's zeros.
  ASSERT_EQ(frags.totals.size(), (blue > 0 ? 1u : 0u) + (players.empty() ? 0u : 1u));
  if (blue > 0) {
    // Blue's line comes first when it exists, so front() is Blue's and back() is Red's. With only
    // Red players the single line is both, and just the Red branch reads it.
    EXPECT_EQ(countsOf(teams.at("blue"), kFragKeys), totalsOf(frags.totals.front()));
    EXPECT_EQ(countsOf(teams.at("blue").at("flags"), kFlagKeys), totalsOf(flags.totals.front()));
  } else {
    EXPECT_TRUE(teams.at("blue").is_null());
  }
  if (red > 0) {
    EXPECT_EQ(countsOf(teams.at("red"), kFragKeys), totalsOf(frags.totals.back()));
    EXPECT_EQ(countsOf(teams.at("red").at("flags"), kFlagKeys), totalsOf(flags.totals.back()));
  } else {
    // The formats differ here: the report may show zeros for Red, while the JSON holds null for a
    // team without players.
    EXPECT_TRUE(teams.at("red").is_null());
  }

  // Class tables: the same names and columns in the same order; the
  // report's rows are the players in order, those it leaves out skipped.
  ASSERT_EQ(players.front().at("classes").size(), 8u);
  // Class tables start after the frag and flag tables, and t moves on with each class, so a class
  // out of order shows up as a wrong heading.
  std::size_t t = 2;
  for (const auto& [name, columns] : players.front().at("classes").items()) {
    const ReportTable& table = tables[t++];
    EXPECT_EQ(name, table.heading);
    std::vector<std::string> keys;
    for (const auto& column : columns.items()) keys.push_back(column.key());
    EXPECT_EQ(keys, table.columns) << name;
    // p only moves forward, so rows must follow the players' order and no player serves two rows.
    // If rows exist for players 0 and 3, p matches at 0, steps to 1, passes 1 and 2, matches at 3
    // and ends at 4.
    std::size_t p = 0;
    for (const auto& row : table.rows) {
      // The name alone would not do: two players may share one, and the counts then tell which of
      // them the row belongs to.
      while (p < players.size() &&
             !(players[p].at("name") == toUtf8(row.name) &&
               countsOf(players[p].at("classes").at(name), keys) == cellsOf(row))) {
        ++p;
      }
      // Reaching the end means that no remaining player fits; later rows of this table then fail
      // as well.
      EXPECT_LT(p, players.size()) << name << ": no player for the row of " << row.name;
      ++p;
    }
  }

  // Where the fixture says what the export holds, it holds exactly that.
  const auto stats = r.fixture / "expected" / "stats.json";
  if (std::filesystem::exists(stats)) {
    // Plain json, unlike the ordered alias, ignores key order when comparing, so the expected file
    // may list its keys in another order. Column order has been checked against the report above.
    nlohmann::json got = nlohmann::json::parse(readBytes(r.dir / "stats.json"));
    // The generator text and the log paths depend on the build and the scratch folder, so they are
    // dropped here, and the fixture's file must leave them out too.
    got.erase("generator");
    got.erase("logs");
    EXPECT_EQ(got, nlohmann::json::parse(readBytes(stats)));
  }
}

// A null becomes an empty cell, and the number 12 becomes the text 12.
std::string csvNumber(const json& value) { return value.is_null() ? "" : value.dump(); }

TEST_P(ExportFixtureTest, CsvHoldsWhatTheJsonHolds) {
  ExportRun r(GetParam());
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const json doc = json::parse(readBytes(r.dir / "stats.json"));
  const auto players = test_util::readCsv(readBytes(r.dir / "csv" / "players.csv"));
  const auto teams = test_util::readCsv(readBytes(r.dir / "csv" / "teams.csv"));

  std::vector<std::string> header = {"name", "team"};
  // The CSV's names for kFragKeys followed by kFlagKeys, in that order; counts() below fills the
  // cells in the same order.
  const std::vector<std::string> countColumns = {
      "frags",         "deaths",       "suicides",           "flag_grabs", "flag_carrier_defends",
      "flag_captures", "flag_defends", "base_defends",       "flag_carrier_frags", "flag_total"};
  header.insert(header.end(), countColumns.begin(), countColumns.end());
  const std::size_t classStart = header.size();
  // Class columns take their names and order from the first player, as class/column. The size
  // check on each row below catches a player with a different number of columns.
  for (const auto& [name, columns] : doc.at("players").front().at("classes").items()) {
    for (const auto& column : columns.items()) header.push_back(name + "/" + column.key());
  }
  // One record more than there are players, for the header; player i is therefore record i + 1.
  ASSERT_EQ(players.size(), doc.at("players").size() + 1);
  EXPECT_EQ(players[0], header);

  // Serves players and teams alike, since both keep the frag counts at the top level and the flag
  // counts under "flags".
  const auto counts = [&](const json& object) {
    std::vector<std::string> cells;
    for (const auto& key : kFragKeys) cells.push_back(csvNumber(object.at(key)));
    for (const auto& key : kFlagKeys) cells.push_back(csvNumber(object.at("flags").at(key)));
    return cells;
  };
  for (std::size_t i = 0; i < doc.at("players").size(); ++i) {
    const json& player = doc.at("players")[i];
    std::vector<std::string> row = {player.at("name"), player.at("team")};
    const auto cells = counts(player);
    row.insert(row.end(), cells.begin(), cells.end());
    for (const auto& [name, columns] : player.at("classes").items()) {
      for (const auto& column : columns.items()) row.push_back(csvNumber(column.value()));
    }
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(players[i + 1], row) << "player " << i;
  }
  // Name and team plus the ten counts make 12 columns before the first class column.
  EXPECT_EQ(classStart, 12u);

  // The header, then Blue and Red; a team without players keeps its row.
  ASSERT_EQ(teams.size(), 3u);
  std::vector<std::string> teamHeader = {"team"};
  teamHeader.insert(teamHeader.end(), countColumns.begin(), countColumns.end());
  EXPECT_EQ(teams[0], teamHeader);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string team = i == 0 ? "blue" : "red";
    const json& totals = doc.at("teams").at(team);
    std::vector<std::string> row = {team};
    // For a null team, ten empty strings stand in for the three frag and seven flag counts, so the
    // row keeps its width.
    const auto cells = totals.is_null() ? std::vector<std::string>(10) : counts(totals);
    row.insert(row.end(), cells.begin(), cells.end());
    EXPECT_EQ(teams[i + 1], row);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExportFixtureTest, ::testing::ValuesIn(fixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& fixture) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so hyphens are replaced. Two folders that differ only in
                           // hyphen against underscore, such as a-b and a_b, would get the same
                           // name, which GoogleTest refuses.
                           std::string name = fixture.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace korvex
