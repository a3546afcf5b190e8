// Ending by a signal: temporary files go, the status says which signal, and
// in the unblocked mode programs started meanwhile get no blocked signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/child_process.h"
#include "core/temp_dir.h"
#include "io/temp_files.h"
#include "io/termination.h"

namespace korvex {
namespace {

// What the signal-taking process tells the test: whether its own thread
// (and so every program it starts) had SIGTERM blocked, and the temporary
// file it made.
struct Started {
  bool termBlocked = true;
  std::string tempName;
};

// Forks a process that starts termination in the unblocked mode, makes a
// temporary file in dir and waits for a signal.
pid_t startWaitingChild(const std::filesystem::path& dir, Started& started) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    termination::startUnblocked();
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    std::filesystem::path name;
    int error = 0;
    if (temp_files::create(dir, name, error) < 0) ::_exit(90);
    const std::string message = (sigismember(&blocked, SIGTERM) ? "1" : "0") + name.string();
    if (::write(channel[1], message.data(), message.size()) < 0) ::_exit(91);
    ::close(channel[1]);
    for (;;) ::pause();
  }
  ::close(channel[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, got);
  ::close(channel[0]);
  if (!message.empty()) {
    started.termBlocked = message[0] == '1';
    started.tempName = message.substr(1);
  }
  return pid;
}

TEST(TerminationTest, UnblockedModeEndsBySignalWithoutTemporaryFiles) {
  // A fresh process of its own: forking here would copy the test's threads'
  // locks in whatever state they are.
  if (test_util::rerunInChild()) return;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test_util::TempDir dir;
    Started started;
    const pid_t pid = startWaitingChild(dir.path(), started);
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(started.tempName.empty());
    EXPECT_FALSE(started.termBlocked);
    EXPECT_TRUE(std::filesystem::exists(started.tempName));
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_FALSE(std::filesystem::exists(started.tempName));
  }
}

}  // namespace
}  // namespace korvex
