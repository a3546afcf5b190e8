#pragma once

#include <sys/types.h>
#include <time.h>

#include <filesystem>
#include <string>

namespace korvex {

// What stat says about the file at a path: enough to tell another file from
// the same one grown, shrunk or rewritten.
struct LogSnapshot {
  enum class State {
    Present,
    Missing,      // nothing at the path (or a folder on the way is gone)
    Unreachable,  // stat failed otherwise: reason says why
  };
  State state = State::Missing;
  std::string reason;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool present() const { return state == State::Present; }
  // Whether nothing the analysis could see has changed between the two.
  bool sameAs(const LogSnapshot& other) const;
};

LogSnapshot takeSnapshot(const std::filesystem::path& path);

// Follows a log by its name, as `tail -F` does: a new file at the name (log
// rotation), the file growing or being truncated, the name disappearing and
// coming back. Notice comes from inotify on the log's folder (for the name)
// and on the file itself (for a log that is a symbolic link to a file
// elsewhere). Where notice cannot be had, the caller looks at the log every
// interval instead (polling()): without inotify, on network and FUSE file
// systems (whose other clients' writes raise no notice here), and while the
// log's folder is gone, until it is back.
//
// Used from one thread.
class LogFollower {
 public:
  // forcePolling: no inotify at all; every change is found by looking.
  LogFollower(std::filesystem::path log, bool forcePolling);
  ~LogFollower();
  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  // Readable when notices are waiting; -1 without inotify.
  int noticeFd() const { return inotify_; }
  // Reads the waiting notices; true when one may concern the log.
  bool takeNotices();
  // Whether changes must be found by looking every interval.
  bool polling() const { return inotify_ < 0 || remote_ || folderWatch_ < 0; }
  // Looks at the log, and watches a new file at its name or its folder come
  // back.
  LogSnapshot look();

 private:
  void watchFolder();
  void watchFile(const LogSnapshot& snapshot);
  void forgetFolder();

  std::filesystem::path log_;
  std::filesystem::path folder_;
  std::string name_;
  int inotify_ = -1;
  int folderWatch_ = -1;
  int fileWatch_ = -1;
  dev_t fileDevice_ = 0;  // the file fileWatch_ watches
  ino_t fileInode_ = 0;
  bool remote_ = false;
};

}  // namespace korvex
