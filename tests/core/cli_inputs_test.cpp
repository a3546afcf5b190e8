// The command line's new inputs and outputs: a log from standard input, a
// compressed log, --report, --json (to a file or standard output), --csv,
// and names in any encoding passing through to the exports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/cli_runner.h"
#include "core/csv_reader.h"
#include "core/gzip_support.h"
#include "core/temp_dir.h"

namespace korvex {
namespace {

using nlohmann::json;
using test_util::readBytes;
using test_util::TempDir;
using test_util::writeBytes;

// Exercises the ways a log can enter korvex and its results can leave: standard input, gzip files,
// a named report, and JSON and CSV exports. The fixture first analyses game.log in the ordinary
// way, and tests then compare the report and side files of other routes with that baseline byte
// for byte. runWithInput() starts the program by hand where a test must control its standard input
// or send its output to a device; other runs go through runKorvex(). Failure cases check the exit
// status and message, and which files were left alone or never made.
constexpr std::string_view kLog =
    "Anna^7 got the RED flag!\r\n"
    "Bert^7 was railed by Anna^7\r\n"
    "Cleo^7 was railed by Anna^7\r\n"
    "Anna^7 was railed by Bert^7\r\n"
    "Dora^7 waves\r\n";

// A regular file has a size and can be read again from its start, while a pipe has neither
// property, so reading code that leans on them would work for one and fail for the other.
enum class Stdin { Pipe, File };

// Runs korvex with standard input from a pipe fed with input, or from a
// regular file holding it.
test_util::CliRun runWithInput(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                               std::string_view input, Stdin kind,
                               const std::filesystem::path& output = {}) {
  const auto inputFile = scratch / "korvex.stdin";
  // The descriptors stay at -1 for a regular file, where no pipe is opened.
  int fds[2] = {-1, -1};
  if (kind == Stdin::File) {
    writeBytes(inputFile, input);
  } else if (pipe(fds) != 0) {
    throw std::runtime_error("pipe");
  }
  // Giving output sends standard output to a path of the caller's choice, such as a device; it is
  // then not read back and the result's text stays empty.
  const auto outPath = output.empty() ? scratch / "korvex.stdout" : output;
  const auto errPath = scratch / "korvex.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = kind == Stdin::File ? open(inputFile.c_str(), O_RDONLY) : fds[0];
    // The child must drop its copy of the write end. Otherwise the program would itself keep the
    // pipe open and wait forever for the end of its input.
    if (kind == Stdin::Pipe) close(fds[1]);
    dup2(in, 0);
    dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    // argv only points into these strings, so words has to stay alive and unchanged until execv.
    std::vector<std::string> words{KORVEX_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; 127 then appears as the exit status, and the copied test does
    // not run on.
    _exit(127);
  }
  if (kind == Stdin::Pipe) {
    // Leaves the child as the only reader of the pipe.
    close(fds[0]);
    // A write to a pipe may take only part of the data, so the loop goes on from the first byte
    // not yet written.
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t wrote = write(fds[1], input.data() + at, input.size() - at);
      if (wrote <= 0) break;  // the program stopped reading
      at += static_cast<std::size_t>(wrote);
    }
    // Closing the write end is what tells the program its input is over. It must come before
    // waitpid, or each process would wait for the other.
    close(fds[1]);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  // A program ended by a signal has no exit status and gives -1. The final 0 is a filler, as
  // memory use is not measured here.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output.empty() ? readBytes(outPath) : "",
          readBytes(errPath), 0};
}

class CliInputsTest : public ::testing::Test {
 protected:
  CliInputsTest() {
    std::filesystem::create_directories(dir / "side");
    std::filesystem::create_directories(dir / "plain-side");
    writeBytes(dir / "game.log", kLog);
    // The baseline uses a side folder of its own, so later runs do not overwrite the side files
    // they are compared with. Tests that rely on the baseline assert plain.status themselves
    // before using it.
    plain = test_util::runKorvex({"--side-dir", (dir / "plain-side").string(),
                                  (dir / "game.log").string()},
                                 dir.path());
  }

  // Puts the side folder in front, so the order of the given arguments, and which log comes last,
  // stays as the test wrote it.
  std::vector<std::string> withSide(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--side-dir", (dir / "side").string()});
    return args;
  }
  // The side files of a run match those of the plain run of game.log.
  void expectSameSideFiles() const {
    for (const char* name : {"logoutput.txt", "ignored.txt", "chat.txt", "unknown.txt"}) {
      EXPECT_EQ(readBytes(dir / "side" / name), readBytes(dir / "plain-side" / name)) << name;
    }
  }
  // Reads game.html anew on each call, so a test that moves, deletes or rewrites that file must
  // keep its own copy instead.
  std::string plainReport() const { return readBytes(dir / "game.html"); }

  TempDir dir{"inputs"};
  test_util::CliRun plain;
};

TEST_F(CliInputsTest, StandardInputFromAPipeOrAFileGivesTheSameResults) {
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (Stdin kind : {Stdin::Pipe, Stdin::File}) {
    const auto report = dir / "from-stdin.html";
    // Without this the second round could pass on the report left by the first.
    std::filesystem::remove(report);
    const auto run = runWithInput(withSide({"--report", report.string(), "--json",
                                            (dir / "stats.json").string(), "-"}),
                                  dir.path(), kLog, kind);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, report.string() + "\n");
    EXPECT_EQ(readBytes(report), plainReport());
    expectSameSideFiles();
    EXPECT_EQ(json::parse(readBytes(dir / "stats.json")).at("logs"), json::array({"-"}));
  }
}

TEST_F(CliInputsTest, StandardInputInAppendModeIsOneLogAmongOthers) {
  // Uses players who do not occur in kLog, so the total shows that both logs were counted.
  writeBytes(dir / "first.log", "Eve^7 got the BLUE flag!\r\nFinn^7 was railed by Eve^7\r\n");
  const auto run = runWithInput(withSide({"--report", (dir / "both.html").string(), "--json",
                                          (dir / "stats.json").string(),
                                          (dir / "first.log").string(), "-"}),
                                dir.path(), kLog, Stdin::Pipe);
  ASSERT_EQ(run.status, 0) << run.err;
  const json doc = json::parse(readBytes(dir / "stats.json"));
  EXPECT_EQ(doc.at("logs"), json::array({(dir / "first.log").string(), "-"}));
  EXPECT_EQ(doc.at("players").size(), 5u);  // Anna, Bert and Cleo; Eve and Finn
  // With standard input first, the report is named after the last log.
  const auto named = runWithInput(withSide({"-", (dir / "first.log").string()}), dir.path(), kLog,
                                  Stdin::Pipe);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "first.html"));
}

TEST_F(CliInputsTest, UsageErrorsOfTheNewOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {"-"},                                  // the report needs a name
      {(dir / "game.log").string(), "-"},     // so does that of an append run ending with -
      {"--report", "r.html", "-", "-"},       // standard input read twice
      {"--report", "r.html", "-o", dir.path().string(), (dir / "game.log").string()},
      {"--report", "", (dir / "game.log").string()},
      {"--json", "", (dir / "game.log").string()},
      {"--csv", "", (dir / "game.log").string()},
      {"--json"},
  };
  for (const auto& args : cases) {
    // The input is a valid log, so the failure can come only from the arguments.
    const auto run = runWithInput(withSide(args), dir.path(), kLog, Stdin::Pipe);
    // Status 2 marks a usage error, apart from the 1 of a run that fails while working.
    EXPECT_EQ(run.status, 2) << args.back() << run.err;
    EXPECT_NE(run.err, "") << args.back();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "r.html"));
  EXPECT_FALSE(std::filesystem::exists(dir / "-.html"));
}

TEST_F(CliInputsTest, ReportGoesExactlyWhereToldAndJsonCanGoToStandardOutput) {
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Moves the baseline away, so that a game.html found later could only come from the run below.
  std::filesystem::rename(dir / "game.html", dir / "plain.html");
  const auto run = test_util::runKorvex(
      withSide({"--report", (dir / "named.htm").string(), "--json", "-", (dir / "game.log").string()}),
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "game.html"));
  EXPECT_EQ(readBytes(dir / "named.htm"), readBytes(dir / "plain.html"));
  // Standard output holds the JSON document and nothing else.
  const json doc = json::parse(run.out);
  // Anna, Bert and Cleo; Dora only waves, which does not make her a player.
  EXPECT_EQ(doc.at("players").size(), 3u);
  EXPECT_EQ(run.out.back(), '\n');
}

TEST_F(CliInputsTest, CompressedLogsReadAsTheirContent) {
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The first line has 26 bytes and the second 29, so a cut at 55 falls exactly between the second
  // and third lines.
  const std::string half = std::string(kLog.substr(0, 55));
  const std::string rest = std::string(kLog.substr(55));
  writeBytes(dir / "one.log.gz", test_util::gzipMember(kLog));
  // Gzip data may consist of several members in a row. A reader that stopped after the first would
  // lose the last three lines of the log.
  writeBytes(dir / "two.log.gz", test_util::gzipMember(half) + test_util::gzipMember(rest));
  for (const char* name : {"one", "two"}) {
    const auto run = test_util::runKorvex(
        withSide({(dir / (std::string(name) + ".log.gz")).string()}), dir.path());
    ASSERT_EQ(run.status, 0) << name << run.err;
    // Both endings go: one.log.gz gives one.html.
    EXPECT_EQ(run.out, (dir / (std::string(name) + ".html")).string() + "\n");
    EXPECT_EQ(readBytes(dir / (std::string(name) + ".html")), plainReport()) << name;
    expectSameSideFiles();
  }
  // Compressed standard input too.
  const auto piped = runWithInput(withSide({"--report", (dir / "piped.html").string(), "-"}),
                                  dir.path(), test_util::gzipMember(kLog), Stdin::Pipe);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(readBytes(dir / "piped.html"), plainReport());
}

TEST_F(CliInputsTest, DamagedCompressedLogsAreUnreadableLogs) {
  const std::string whole = test_util::gzipMember(kLog);
  // A gzip member ends with eight bytes of checksum and length. Cutting five leaves the compressed
  // data whole, so only the incomplete ending gives the damage away.
  writeBytes(dir / "cut.log.gz", whole.substr(0, whole.size() - 5));
  std::string flipped = whole;
  // Flips a single bit and keeps the length. After a plain ten-byte gzip header, byte 12 lies in
  // the compressed data.
  flipped[12] = static_cast<char>(flipped[12] ^ 0x40);
  writeBytes(dir / "bad.log.gz", flipped);
  // Only cut.html exists beforehand, so the two cases show both that a failed run leaves an old
  // report alone and that it makes no new one.
  writeBytes(dir / "cut.html", "the previous report");
  for (const char* name : {"cut", "bad"}) {
    const auto log = dir / (std::string(name) + ".log.gz");
    const auto run = test_util::runKorvex(
        withSide({"--json", (dir / "stats.json").string(), log.string()}), dir.path());
    EXPECT_EQ(run.status, 1) << name;
    // Checks the message up to the point where the two kinds of damage may be described
    // differently.
    EXPECT_TRUE(run.err.starts_with("korvex: Cannot read the log " + log.string() +
                                    ": the gzip data is "))
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "stats.json"));
  }
  EXPECT_EQ(readBytes(dir / "cut.html"), "the previous report");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.html"));
}

// Names as players choose them: UTF-8, Windows-1252 (the five undefined
// bytes among them), control characters, commas and quotes.
TEST_F(CliInputsTest, NamesReachTheExportsAsText) {
  // Each pair holds the bytes in the log and the UTF-8 text expected in the exports. Valid UTF-8
  // passes unchanged; otherwise bytes are read as Windows-1252, so 0x80 becomes the euro sign, and
  // an undefined byte such as 0x81 becomes the code point of the same number. The explicit length
  // 13 keeps the NUL inside the string.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Zo\xc3\xab", "Zo\xc3\xab"},
      {"Z\x80ro", "Z\xe2\x82\xacro"},
      {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
      {std::string("nul\0tab\tbell\x07", 13), std::string("nul\0tab\tbell\x07", 13)},
      {"a,b \"c\"", "a,b \"c\""},
      {"back\\slash</font>", "back\\slash</font>"},
  };
  // Anna comes first in the log and so first in the exports, ahead of the names under test.
  std::string log = "Anna^7 got the RED flag!\r\n";
  for (const auto& [bytes, text] : names) log += bytes + "^7 was railed by Anna^7\r\n";
  writeBytes(dir / "names.log", log);
  const auto run = test_util::runKorvex(
      withSide({"--json", (dir / "stats.json").string(), "--csv", (dir / "csv").string(),
                (dir / "names.log").string()}),
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = readBytes(dir / "stats.json");
  const json doc = json::parse(text);
  const auto csv = test_util::readCsv(readBytes(dir / "csv" / "players.csv"));
  ASSERT_EQ(doc.at("players").size(), names.size() + 1);
  // The six names and Anna make seven players; the CSV has a header row as well, so eight rows.
  ASSERT_EQ(csv.size(), names.size() + 2);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Index 0 is Anna in the JSON. In the CSV row 0 is the header and row 1 is Anna, hence the
    // shift by two there.
    EXPECT_EQ(doc.at("players")[i + 1].at("name"), names[i].second) << i;
    EXPECT_EQ(csv[i + 2][0], names[i].second) << i;
  }
  // JSON spells control characters as escapes: no raw control byte inside.
  for (char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n');
  EXPECT_NE(text.find("\"nul\\u0000tab\\tbell\\u0007\""), std::string::npos);
}

TEST_F(CliInputsTest, AnExportThatCannotBeWrittenFailsTheRunButNotTheReport) {
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The loop below deletes game.html, so the baseline is kept under another name.
  std::filesystem::copy_file(dir / "game.html", dir / "plain-report.html");
  // A regular file standing where a parent folder is needed makes the CSV folder impossible to
  // create.
  writeBytes(dir / "a-file", "x");
  const struct {
    std::vector<std::string> option;
    std::string message;
  } cases[] = {
      {{"--json", (dir / "no-such-folder" / "s.json").string()},
       "korvex: Cannot write the JSON export " + (dir / "no-such-folder" / "s.json").string() + ": "},
      {{"--csv", (dir / "a-file" / "csv").string()},
       "korvex: Cannot write the CSV export " + (dir / "a-file" / "csv").string() + ": "},
  };
  for (const auto& c : cases) {
    // With the old report gone, the one compared below must have been written by the failing run
    // itself.
    std::filesystem::remove(dir / "game.html");
    auto args = c.option;
    args.push_back((dir / "game.log").string());
    const auto run = test_util::runKorvex(withSide(args), dir.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
    EXPECT_EQ(readBytes(dir / "game.html"), readBytes(dir / "plain-report.html"));
  }
  // Standard output that cannot be written.
  const auto full = runWithInput(withSide({"--json", "-", (dir / "game.log").string()}), dir.path(),
                                 "", Stdin::Pipe, "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "korvex: Cannot write the JSON export to standard output: No space left on device\n");
}

}  // namespace
}  // namespace korvex
