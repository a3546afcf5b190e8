/*
 * Finds changes to one log by comparing stat results, with inotify telling when a comparison is
 * worthwhile. look() takes the snapshot and also renews the watches: the folder's when there is
 * none, the file's when another file bears the name. takeNotices() empties the queue and says
 * whether anything in it mattered. Both work on the same watch descriptors, where -1 means no
 * watch.
 */
#include "app/cli/log_follower.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace korvex {
namespace {

// Changes to the folder's entries, and to the files in it (filtered by name).
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;
// IN_ATTRIB also reports a changed link count, so deleting the file behind a symbolic link is
// noticed.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// File systems whose files other machines (or a user-space server) change
// without a notice here.
bool isRemoteFileSystem(const std::filesystem::path& folder) {
  struct statfs info {};
  // A folder that statfs cannot describe counts as local, so this check does not turn polling on.
  if (statfs(folder.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC:
    case V9FS_MAGIC:
    case CEPH_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case AFS_FS_MAGIC:
    case CODA_SUPER_MAGIC:
    case OCFS2_SUPER_MAGIC:
    case 0x01161970:  // GFS2
    case 0x0BD00BD0:  // Lustre
      return true;
    default:
      return false;
  }
}

}  // namespace

bool LogSnapshot::sameAs(const LogSnapshot& other) const {
  if (state != other.state) return false;
  if (state == State::Missing) return true;
  // Another reason counts as a change, so a log that fails in a new way is reported again.
  if (state == State::Unreachable) return reason == other.reason;
  // The status change time catches a rewrite that kept the size and put the modification time
  // back.
  return device == other.device && inode == other.inode && size == other.size &&
         sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

LogSnapshot takeSnapshot(const std::filesystem::path& path) {
  LogSnapshot snapshot;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    // Copied at once, because later library calls may change errno.
    const int error = errno;
    snapshot.state = error == ENOENT || error == ENOTDIR ? LogSnapshot::State::Missing
                                                         : LogSnapshot::State::Unreachable;
    snapshot.reason = std::generic_category().message(error);
    return snapshot;
  }
  snapshot.state = LogSnapshot::State::Present;
  snapshot.device = info.st_dev;
  snapshot.inode = info.st_ino;
  snapshot.size = info.st_size;
  snapshot.modified = info.st_mtim;
  snapshot.changed = info.st_ctim;
  return snapshot;
}

LogFollower::LogFollower(std::filesystem::path log, bool forcePolling) : log_(std::move(log)) {
  folder_ = log_.parent_path();
  // For "game.log" the parent path is empty: the folder becomes "." and name_ stays "game.log",
  // the form in which folder events give it.
  if (folder_.empty()) folder_ = ".";
  name_ = log_.filename().string();
  if (forcePolling) return;
  // Non-blocking, because takeNotices() reads until the queue is empty and must not hang there.
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return;
  watchFolder();
}

LogFollower::~LogFollower() {
  if (inotify_ >= 0) close(inotify_);
}

void LogFollower::watchFolder() {
  folderWatch_ = inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents);
  if (folderWatch_ >= 0) remote_ = isRemoteFileSystem(folder_);
}

void LogFollower::forgetFolder() {
  if (folderWatch_ >= 0) inotify_rm_watch(inotify_, folderWatch_);
  folderWatch_ = -1;
}

void LogFollower::watchFile(const LogSnapshot& snapshot) {
  // Adding a watch for a file already watched returns the same descriptor. Hence the comparison
  // below: removing the old one unchecked could remove the watch just obtained.
  const int watch = inotify_add_watch(inotify_, log_.c_str(), kFileEvents);
  // The watch of a file that left the name stays until replaced here: an
  // old file's writes are of no interest.
  if (fileWatch_ >= 0 && fileWatch_ != watch && fileWatch_ != folderWatch_) {
    inotify_rm_watch(inotify_, fileWatch_);
  }
  // When the watch could not be added this is -1, and the next look() that finds the log tries
  // again.
  fileWatch_ = watch;
  fileDevice_ = snapshot.device;
  fileInode_ = snapshot.inode;
}

bool LogFollower::takeNotices() {
  if (inotify_ < 0) return false;
  bool concerned = false;
  alignas(inotify_event) std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = read(inotify_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // An empty queue ends the loop here with EAGAIN.
    if (got <= 0) return concerned;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      // event.len counts the name with its padding of null bytes: a 16-byte header with a len of
      // 16 moves on by 32, to the next event.
      at += static_cast<ssize_t>(sizeof event + event.len);
      // Tested first: an overflow event carries descriptor -1, which would also match a
      // folderWatch_ that is not set. Since notices were lost, the log must be looked at.
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        concerned = true;
      } else if (event.wd == folderWatch_) {
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0) {
          // The folder itself went: the name is looked for every interval
          // until a folder is there again.
          if ((event.mask & IN_IGNORED) != 0) folderWatch_ = -1;
          // After IN_IGNORED the kernel has dropped the watch already and nothing is left to
          // remove. After a move the watch is still live and would go on following the folder
          // under its new name.
          forgetFolder();
          concerned = true;
        } else if (event.len > 0 && name_ == name) {
          concerned = true;
        }
      } else if (event.wd == fileWatch_) {
        if ((event.mask & IN_IGNORED) != 0) fileWatch_ = -1;
        concerned = true;
      }
    }
  }
}

LogSnapshot LogFollower::look() {
  const LogSnapshot snapshot = takeSnapshot(log_);
  if (inotify_ < 0) return snapshot;
  if (folderWatch_ < 0) watchFolder();
  if (snapshot.present() &&
      (fileWatch_ < 0 || snapshot.device != fileDevice_ || snapshot.inode != fileInode_)) {
    watchFile(snapshot);
  }
  return snapshot;
}

}  // namespace korvex
