#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/temp_dir.h"

namespace korvex::test_util {

// The command-line program running beside the test: started in a folder of
// its own with its output in files, signalled, and waited for. A program
// still running when the object goes is killed.
class BackgroundKorvex {
 public:
  // Starts korvex with args in workingDir; NAME=VALUE settings in environment
  // are added to the test's own. stdout and stderr go to the files out and err.
  BackgroundKorvex(const std::vector<std::string>& args, const std::filesystem::path& workingDir,
                   const std::filesystem::path& out, const std::filesystem::path& err,
                   const std::vector<std::string>& environment = {})
      : out_(out), err_(err) {
    std::vector<std::string> words{KORVEX_CLI};
    words.insert(words.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      if (chdir(workingDir.c_str()) != 0) _exit(126);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~BackgroundKorvex() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundKorvex(const BackgroundKorvex&) = delete;
  BackgroundKorvex& operator=(const BackgroundKorvex&) = delete;

  void signal(int number) const { kill(pid_, number); }

  // Waits for the end; the exit status, or -1 when a signal ended it.
  int wait() {
    if (pid_ > 0) {
      int raw = 0;
      while (waitpid(pid_, &raw, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid");
      }
      collect(raw);
    }
    return status_;
  }

  // Whether it has ended (so that waiting for more of its output is vain).
  bool ended() {
    int raw = 0;
    if (pid_ > 0 && waitpid(pid_, &raw, WNOHANG) == pid_) collect(raw);
    return pid_ < 0;
  }

  std::string out() const { return readIfThere(out_); }
  std::string err() const { return readIfThere(err_); }

 private:
  static std::string readIfThere(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? readBytes(path) : std::string();
  }

  void collect(int raw) {
    pid_ = -1;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  pid_t pid_ = -1;
  int status_ = -1;
  std::filesystem::path out_, err_;
};

// Polls condition every few milliseconds until it holds or timeout has
// passed; returns whether it held. For waiting on another process, never as
// a measure of time.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace korvex::test_util
