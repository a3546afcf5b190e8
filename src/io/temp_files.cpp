#include "io/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <string>

namespace korvex::temp_files {
namespace {

constexpr int kAttempts = 64;

struct Registry {
  std::mutex mutex;
  std::set<std::filesystem::path> names;
  std::mt19937_64 random{std::random_device{}()};

  // Short, so that it fits in any folder whatever the length of the name it
  // is published under; begins with a dot, so listings pass over it.
  std::string randomName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".korvex-";
    std::uint64_t bits = random();
    for (int i = 0; i < 8; ++i, bits /= 36) name += kLetters[bits % 36];
    return name;
  }
};

// Never destroyed: a signal may arrive while the program's statics are torn down.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  const auto parent = path.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool hasNoHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Gives the file named link (a second name of a file of ours) the name
// target, replacing whatever stood there in one step; link's name is gone
// afterwards. A regular file standing there is swapped with ours and then
// removed: a rename over it would be the same one step for anyone opening
// target, but some file systems (ext4) start writing the new file's pages
// out within a rename that replaces a file, and the program would wait for
// that; swapped, they are written out later, as after any write.
int replaceWith(const std::filesystem::path& link, const std::filesystem::path& target) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  struct stat there {};
  if (::lstat(target.c_str(), &there) == 0 && S_ISREG(there.st_mode) &&
      ::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat swapped {};
    if (::lstat(link.c_str(), &swapped) == 0 && S_ISREG(swapped.st_mode)) {
      ::unlink(link.c_str());
      return 0;
    }
    // Something else came to stand there meanwhile: it goes back, and is
    // replaced as by a rename. Should it not go back, it keeps link's name.
    if (::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) return errno;
  }
#endif
  if (::rename(link.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(link.c_str());
    return error;
  }
  return 0;
}

}  // namespace

int create(const std::filesystem::path& dir, std::filesystem::path& name, int& error) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto candidate = (dir.empty() ? std::filesystem::path(".") : dir) / r.randomName();
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      r.names.insert(candidate);
      name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  error = errno != 0 ? errno : EIO;
  return -1;
}

void remove(const std::filesystem::path& name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.names.erase(name) != 0) ::unlink(name.c_str());
}

int publish(const std::filesystem::path& name, int fd, const std::filesystem::path& target,
            Kept& kept) {
  kept = Kept::PrivateName;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  struct stat own {};
  struct stat named {};
  if (::fstat(fd, &own) != 0) return errno;
  // Only the file we wrote is ever published, even if someone renamed
  // another file to its private name meanwhile.
  if (r.names.count(name) == 0 || ::lstat(name.c_str(), &named) != 0 || !sameFile(own, named)) {
    return ESTALE;
  }
  struct stat there {};
  if (::lstat(target.c_str(), &there) == 0 && sameFile(own, there)) return 0;  // published already

  const auto dir = folderOf(target);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const auto link = dir / r.randomName();
    if (::link(name.c_str(), link.c_str()) != 0) {
      const int error = errno;
      if (error == EEXIST) continue;
      if (!hasNoHardLinks(error)) return error;
      if (::rename(name.c_str(), target.c_str()) != 0) return errno;
      r.names.erase(name);
      kept = Kept::Nothing;
      return 0;
    }
    struct stat linked {};
    if (::lstat(link.c_str(), &linked) != 0 || !sameFile(own, linked)) {
      ::unlink(link.c_str());
      return ESTALE;
    }
    return replaceWith(link, target);
  }
  return EEXIST;
}

void removeAll() {
  Registry& r = registry();
  r.mutex.lock();  // never unlocked: the program ends
  for (const auto& name : r.names) ::unlink(name.c_str());
  r.names.clear();
}

}  // namespace korvex::temp_files
