#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace korvex {

// A document handed to the desktop's opener (xdg-open) without waiting for
// it: some openers stay until the browser they started quits, and a loop
// must go on meanwhile. The opener starts with no signal blocked and the
// default action for the signals this program ignores.
class Opener {
 public:
  Opener() = default;
  // An opener still running is left to itself: the program need not wait.
  ~Opener() { reap(); }
  Opener(const Opener&) = delete;
  Opener& operator=(const Opener&) = delete;

  // Starts the opener for path; "" on success, else why it could not start.
  std::string start(const std::filesystem::path& path);
  // The document as handed to the opener: its absolute path.
  const std::filesystem::path& document() const { return document_; }
  // Collects the opener once it has ended (waiting for it when wait is set);
  // "" while it runs or when it succeeded, else how it failed.
  std::string reap(bool wait = false);
  // Readable once the opener has ended; -1 when none runs (or the system
  // cannot tell: then reap() finds out when next called).
  int endFd() const { return pidFd_; }

 private:
  pid_t pid_ = -1;
  int pidFd_ = -1;
  std::filesystem::path document_;
};

}  // namespace korvex
