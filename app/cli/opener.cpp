#include "app/cli/opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "io/file_error.h"

extern char** environ;

namespace korvex {
namespace {

constexpr const char* kOpenerProgram = "xdg-open";

}  // namespace

std::string Opener::start(const std::filesystem::path& path) {
  // Absolute, so that no name is taken for an option ("-x.html"); handed to
  // the opener as one argument, never through a shell. The opener must not
  // inherit what this program set up for itself (blocked and ignored
  // signals).
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  std::string program = kOpenerProgram;
  document_ = ec ? path : absolute;
  std::string argument = document_.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int error = posix_spawnp(&pid_, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) {
    // Through syscall(): this glibc's header declares pidfd_open without C linkage.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    return {};
  }
  pid_ = -1;
  return "cannot start " + program + ": " + errnoReason(error);
}

std::string Opener::reap(bool wait) {
  if (pid_ < 0) return {};
  int status = 0;
  pid_t done;
  while ((done = waitpid(pid_, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (done == 0) return {};
  pid_ = -1;
  if (pidFd_ >= 0) close(pidFd_);
  pidFd_ = -1;
  if (done < 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return std::string(kOpenerProgram) + " ended with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return std::string(kOpenerProgram) + " ended by signal " + std::to_string(WTERMSIG(status));
  }
  return {};
}

}  // namespace korvex
