#include "io/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "io/temp_files.h"

namespace korvex {
namespace {

// The file a publish replaces, held open across the rename so that the
// rename does not free it (for a large side file, or one still being
// written back, that takes long); -1 when there is none to hold.
int holdReplaced(const std::filesystem::path& target) {
  const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Lets the replaced file go beside the work that follows.
void releaseLater(int fd) {
  if (fd < 0) return;
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::exception&) {
    ::close(fd);
  }
}

}  // namespace

PrivateFile::PrivateFile(const std::filesystem::path& dir) : dir_(dir) {
  int error = 0;
  fd_ = temp_files::create(dir, name_, error);
  if (fd_ < 0) {
    error_.reason = "cannot create a file in the folder " + dir.string() + ": " + errnoReason(error);
  }
}

PrivateFile::PrivateFile(PrivateFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      dir_(std::move(other.dir_)),
      error_(std::move(other.error_)) {
  other.name_.clear();
}

PrivateFile& PrivateFile::operator=(PrivateFile&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    other.name_.clear();
    dir_ = std::move(other.dir_);
    error_ = std::move(other.error_);
  }
  return *this;
}

FileError PrivateFile::publish(const std::filesystem::path& target) {
  if (!isOpen()) return error_ ? error_ : FileError{errnoReason(EBADF)};
  if (name_.empty()) return {errnoReason(EPERM)};
  temp_files::Kept kept = temp_files::Kept::PrivateName;
  const int replaced = holdReplaced(target);
  const int error = temp_files::publish(name_, fd_, target, kept);
  releaseLater(replaced);
  if (error != 0) return {errnoReason(error)};
  if (kept == temp_files::Kept::Nothing) name_.clear();
  return {};
}

bool PrivateFile::unchangedAt(std::uint64_t size) const {
  struct stat own {};
  if (!republishable() || ::fstat(fd_, &own) != 0) return false;
  return own.st_nlink == 1 && static_cast<std::uint64_t>(own.st_size) == size;
}

FileError PrivateFile::setMode(unsigned mode) {
  if (isOpen() && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) return {errnoReason(errno)};
  return {};
}

void PrivateFile::discard() {
  if (!name_.empty()) {
    temp_files::remove(name_);
    name_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace korvex
