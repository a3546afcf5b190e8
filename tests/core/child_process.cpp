#include "core/child_process.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace korvex::test_util {
namespace {

// Set in the child: "1" for a plain rerun, "nobody" when the child drops its
// privileges as it starts.
constexpr const char* kChildMark = "KORVEX_TEST_CHILD";
constexpr const char* kProgramCopy = "KORVEX_TEST_PROGRAM";

struct Unprivileged {
  uid_t uid = 65534;
  gid_t gid = 65534;
};

Unprivileged nobody() {
  Unprivileged user;
  if (const passwd* entry = getpwnam("nobody")) {
    user.uid = entry->pw_uid;
    user.gid = entry->pw_gid;
  }
  return user;
}

// Before main(), so before any fixture makes its folders: a child that is to
// run unprivileged gives up root here, for good.
const bool droppedPrivileges = [] {
  const char* mark = std::getenv(kChildMark);
  if (mark == nullptr || std::string(mark) != "nobody") return false;
  const Unprivileged user = nobody();
  if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0 ||
      setuid(0) == 0) {
    std::perror("cannot drop privileges for an unprivileged test");
    std::_Exit(1);
  }
  return true;
}();

std::string currentTestName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Starts the child and waits for it; scratch, when set, is its TMPDIR.
void runChild(const std::string& mark, const std::function<void()>& prepare,
              const std::filesystem::path& scratch, const std::filesystem::path& programCopy) {
  const std::string filter = "--gtest_filter=" + currentTestName();
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (prepare) prepare();
    setenv(kChildMark, mark.c_str(), 1);
    if (!scratch.empty()) setenv("TMPDIR", scratch.c_str(), 1);
    if (!programCopy.empty()) setenv(kProgramCopy, programCopy.c_str(), 1);
    execl("/proc/self/exe", "korvex_core_tests", filter.c_str(), static_cast<char*>(nullptr));
    std::perror("cannot start the test binary again");
    _exit(127);
  }
  ASSERT_GT(pid, 0) << "cannot fork";
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test failed in its child process (" << mark << "); its output is above";
}

}  // namespace

bool rerunInChild(const std::function<void()>& prepare) {
  if (std::getenv(kChildMark) != nullptr) return false;
  runChild("1", prepare, {}, {});
  return true;
}

bool rerunUnprivileged(const std::function<void()>& prepare) {
  if (std::getenv(kChildMark) != nullptr) {
    EXPECT_TRUE(droppedPrivileges || geteuid() != 0);
    return false;
  }
  if (geteuid() != 0) return false;
  // A folder of nobody's own, holding a copy of korvex that nobody can reach
  // wherever the build lives (a build under /root is closed to others).
  char pattern[] = "/tmp/korvex-nobody-XXXXXX";
  const char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr) << "cannot make a scratch folder";
  if (made == nullptr) return true;
  const std::filesystem::path scratch = made;
  const std::filesystem::path bin = scratch / "bin";
  std::filesystem::create_directory(bin);
  const auto copy = bin / "korvex";
  std::filesystem::copy_file(KORVEX_CLI, copy);
  chmod(copy.c_str(), 0755);
  chmod(bin.c_str(), 0755);
  const Unprivileged user = nobody();
  EXPECT_EQ(chown(scratch.c_str(), user.uid, user.gid), 0);
  runChild("nobody", prepare, scratch, copy);
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return true;
}

std::string korvexProgram() {
  const char* copy = std::getenv(kProgramCopy);
  return copy != nullptr ? copy : KORVEX_CLI;
}

}  // namespace korvex::test_util
