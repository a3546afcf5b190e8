// Inputs the fuzzers once found a fault with: each must now run through the
// whole analysis and give its report.
#include <gtest/gtest.h>

#include "core/fake_host.h"
#include "core/temp_dir.h"
#include "shell/analysis_run.h"

namespace korvex {
namespace {

TEST(FuzzRegressions, EverySavedInputIsAnalysed) {
  const std::filesystem::path saved = std::filesystem::path(KORVEX_TEST_DATA) / ".." / "fuzz" / "regressions";
  int inputs = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(saved)) {
    if (!entry.is_regular_file()) continue;
    ++inputs;
    test_util::TempDir dir;
    test_util::FakeHost host;
    host.side = dir.path();
    const auto log = dir / "input.log";
    std::filesystem::copy_file(entry.path(), log);
    host.dialogAnswers = {log};
    AnalysisShell shell(host);
    EXPECT_EQ(shell.mnuOpen_Click(), RunOutcome::ReportOpened) << entry.path();
    EXPECT_TRUE(host.messages.empty()) << entry.path();
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace korvex
