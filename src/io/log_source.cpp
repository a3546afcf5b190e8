/*
 * Opens a log in one of two ways. A plain regular file stays open, with fd_, start_ and size_
 * telling where its bytes lie; everything else is read at once into read, decompressed if it is
 * gzip data. readWhole turns the first state into the second.
 */
#include "io/log_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "io/file_error.h"
#include "io/gzip.h"

namespace korvex {
namespace {

// Decompresses what was read when it is gzip data.
ReadResult decompressed(ReadResult read) {
  if (read.status != ReadResult::Status::Ok || !isGzip(read.bytes.view())) return read;
  GunzipResult plain = gunzip(read.bytes.view());
  // The compressed buffer is dropped here, so a failed decompression returns a reason and no
  // bytes.
  read.bytes = {};
  if (!plain.error.empty()) {
    read.status = ReadResult::Status::Unreadable;
    read.reason = std::move(plain.error);
    return read;
  }
  read.bytes = std::move(plain.bytes);
  return read;
}

ReadResult unreadable(int error) {
  ReadResult result;
  result.status = ReadResult::Status::Unreadable;
  result.reason = errnoReason(error);
  return result;
}

}  // namespace

ReadResult readStandardInput() { return readOpenFile(STDIN_FILENO); }

ReadResult readLogSource(const std::filesystem::path& path) {
  return decompressed(path == kStandardInput ? readStandardInput() : readWholeFile(path));
}

OpenedLog::OpenedLog(const std::filesystem::path& path, Kinds kinds) {
  const bool regularOnly = kinds == Kinds::RegularFilesOnly;
  if (path == kStandardInput && !regularOnly) {
    read = readLogSource(path);
    return;
  }
  // A pipe opened without O_NONBLOCK would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
  if (fd < 0) {
    // Saved first, since building the reason may change errno.
    const int error = errno;
    read = unreadable(error);
    if (error == ENOENT) read.status = ReadResult::Status::Missing;
    return;
  }
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  if (known) stamp_ = stampOf(status);
  if (regularOnly && !(known && S_ISREG(status.st_mode))) {
    read = unreadable(known ? ESPIPE : errno);
    ::close(fd);
    return;
  }
  if (known && S_ISREG(status.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    // A regular file that states size 0, as those under /proc do, may still have content, so it
    // goes to the whole read below.
    if (at >= 0 && status.st_size > at) {
      char signature[2];
      int error = 0;
      const std::size_t got = readBytesAt(fd, signature, static_cast<std::uint64_t>(at), 2, error);
      if (error != 0) {
        read = unreadable(error);
        read.identity = {static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
        ::close(fd);
        return;
      }
      // A file with one byte left counts as plain, since the signature needs two.
      if (!isGzip({signature, got})) {
        read.identity = {static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
        // From here the object owns the descriptor: readWhole or the destructor closes it.
        fd_ = fd;
        start_ = static_cast<std::uint64_t>(at);
        // Counted from where the file stands: 1000 bytes standing at 200 give start_ 200 and size_
        // 800.
        size_ = static_cast<std::uint64_t>(status.st_size - at);
        return;
      }
    }
  }
  // Everything else is read whole, from where the file stands.
  read = decompressed(readOpenFile(fd));
  ::close(fd);
}

OpenedLog::Stamp OpenedLog::stampOf(const struct stat& status) {
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_mtim),
          nanoseconds(status.st_ctim)};
}

// False without a stamp, for standard input and when the path cannot be looked at. A file put in
// place of the old one differs by inode, one rewritten in place by its size or times.
bool OpenedLog::stillAt(const std::filesystem::path& path) const {
  struct stat status {};
  return stamp_ && path != kStandardInput && ::stat(path.c_str(), &status) == 0 &&
         stampOf(status) == *stamp_;
}

OpenedLog::~OpenedLog() {
  if (fd_ >= 0) ::close(fd_);
}

// Needs the descriptor still open, so it can serve only once, and only after the constructor kept
// the file.
void OpenedLog::readWhole() {
  ReadResult again;
  again.identity = read.identity;
  int error = 0;
  try {
    error = readKnownSize(fd_, start_, size_, again.bytes);
  } catch (const std::bad_alloc&) {
    // Caught so that the descriptor is still closed below and the failure becomes a reason in
    // read.
    error = ENOMEM;
  }
  ::close(fd_);
  // Keeps the destructor from closing a number that may by then belong to another file.
  fd_ = -1;
  if (error != 0) {
    again.status = ReadResult::Status::Unreadable;
    again.reason = errnoReason(error);
    again.bytes = {};
  }
  read = decompressed(std::move(again));
}

}  // namespace korvex
