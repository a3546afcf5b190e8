// Where the side files go when no folder is given: beside the program when it
// may keep files there, otherwise in the per-user data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/temp_dir.h"
#include "shell/side_dir.h"

namespace korvex {
namespace {

// Points XDG_DATA_HOME at a scratch folder for the test's length.
class ScratchDataHome {
 public:
  ScratchDataHome() {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
  }
  ~ScratchDataHome() {
    if (old_.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", old_.c_str(), 1);
    }
  }
  std::filesystem::path dataDir() const { return home_ / "korvex-log-analyzer"; }

 private:
  test_util::TempDir home_;
  std::string old_;
};

TEST(SideFileDir, TheProgramFolderOnlyWhenItMayHoldFiles) {
  ScratchDataHome home;
  test_util::TempDir ownFolder;
  EXPECT_TRUE(programFolderHoldsFiles(ownFolder.path()));
  EXPECT_EQ(defaultSideFileDir(ownFolder.path()), ownFolder.path());

  // An installed program: its folder belongs to the package manager, even
  // for root, who could write there; a folder nobody may write to likewise.
  for (const char* folder : {"/usr/bin", "/usr/bin/", "/usr/local/bin", "/proc"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(programFolderHoldsFiles(folder));
    EXPECT_EQ(defaultSideFileDir(folder), home.dataDir());
  }
  EXPECT_TRUE(std::filesystem::is_directory(home.dataDir()));
}

}  // namespace
}  // namespace korvex
