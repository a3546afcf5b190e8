/*
 * Holds GetHtmlPath to a table of log paths, output folders and expected report paths, then checks
 * over further names that the result differs from the log's own path.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/test_names.h"
#include "shell/html_path.h"

namespace korvex {
namespace {

// An empty outputDir puts the report beside the log.
struct PathCase {
  const char* log;
  const char* outputDir;
  const char* report;
};

class HtmlPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(HtmlPathTest, NamesTheReportAfterTheLog) {
  const PathCase& c = GetParam();
  // Compared as text, since path equality would treat doubled separators as one and hide a
  // leftover slash from "/out//".
  EXPECT_EQ(GetHtmlPath(c.log, c.outputDir).string(), c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlPathTest,
    ::testing::Values(
        PathCase{"/logs/game.log", "", "/logs/game.html"},
        PathCase{"/logs/a.log.log", "", "/logs/a.html.html"},
        // Folder names keep their ".log"; only the file name changes.
        PathCase{"/x.logs/game.log", "", "/x.logs/game.html"},
        PathCase{"/x.log/game.log", "/out", "/out/game.html"},
        // Case-sensitive: no ".log" in the name, so ".html" is appended.
        PathCase{"/logs/GAME.LOG", "", "/logs/GAME.LOG.html"},
        PathCase{"/logs/game.txt", "/out/", "/out/game.txt.html"},
        PathCase{"/logs/game", "", "/logs/game.html"},
        PathCase{"/logs/game.log", "/out", "/out/game.html"},
        PathCase{"/logs/game.log", "/out//", "/out/game.html"},
        PathCase{"/logs/game.log", "/", "/game.html"},
        PathCase{"/logs/my game.log", "", "/logs/my game.html"},
        PathCase{"/logs/a.logbook", "", "/logs/a.htmlbook"},
        PathCase{"/logs/sp\xe9l.v2.log", "", "/logs/sp\xe9l.v2.html"},
        PathCase{"game.log", "", "game.html"},
        // A compressed log is named after what it holds.
        PathCase{"/logs/game.log.gz", "", "/logs/game.html"},
        PathCase{"/logs/game.log.gz", "/out", "/out/game.html"},
        PathCase{"/logs/game.gz", "", "/logs/game.html"},
        PathCase{"/logs/.gz", "", "/logs/.gz.html"},
        PathCase{"/logs/game.log.GZ", "", "/logs/game.html.GZ"},
        PathCase{"/logs.gz/game.log", "", "/logs.gz/game.html"},
        PathCase{"", "/out", ""}),
    [](const auto& p) {
      // gtest needs unique test names and /logs/game.log stands in several cases, so the folder
      // joins the name whenever its first character is not the terminating null.
      const std::string log = test_names::spelling(p.param.log);
      return *p.param.outputDir ? log + "_into_" + test_names::spelling(p.param.outputDir) : log;
    });

TEST(HtmlPath, NeverReplacesTheLog) {
  // The folder /l is where these logs lie, so the second check aims the report at the log's own
  // directory. A name such as a.html is the risky one: exchanging its extension instead of
  // appending would give the log's path again.
  for (const char* log : {"/l/a.log", "/l/a", "/l/a.html", "/l/.log", "/l/a.LOG", "/l/a.log.txt",
                          "/l/a.gz", "/l/a.html.gz"}) {
    EXPECT_NE(GetHtmlPath(log, ""), log) << log;
    EXPECT_NE(GetHtmlPath(log, "/l"), log) << log;
  }
}

}  // namespace
}  // namespace korvex
