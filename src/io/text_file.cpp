/*
 * Puts bytes into files at explicit offsets and reports a failure as a FileError rather than
 * throwing it. LineFile and AtomicFile both collect output in a string and pass it to writeAt(),
 * which repeats short writes until all bytes are out; writePartsAt() does the same for a list of
 * pieces. Both classes keep their first error and go on advancing their positions after it, so the
 * bookkeeping stays consistent while nothing more is written. AtomicFile resolves its target in
 * the constructor, fills a PrivateFile beside it, and gives that file the target's name in
 * commit().
 */
#include "io/text_file.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <vector>

#include "io/internal_error.h"

namespace korvex {
namespace {

// Also the most that copyBetween() holds in memory at once.
constexpr std::size_t kAtomicBuffer = 1 << 20;
// Bytes handed over in parts this long or longer (the pieces of a report's
// rows) go to the file as they are, not copied into the buffer first.
constexpr std::size_t kAtomicDirect = 64 << 10;
// Bounds followSymlinks(), which would otherwise go round a cycle of links forever.
constexpr int kMaxSymlinks = 40;

}  // namespace

// pwrite takes its offset as an argument and leaves the descriptor's own position alone, so
// several threads can write disjoint ranges through one fd.
FileError writeAt(int fd, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return {errnoReason(errno)};
    }
    // No progress and no errno: without this return the loop would repeat the same call endlessly.
    if (wrote == 0) return {errnoReason(EIO)};
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    offset += static_cast<std::uint64_t>(wrote);
  }
  return {};
}

namespace {

// All of the parts, one after another from offset: as many at a time as a
// call takes, and the rest of a part the file took only some of again.
FileError writePartsAt(int fd, std::uint64_t offset, std::span<const std::string_view> parts) {
  std::vector<iovec> vectors;
  vectors.reserve(std::min<std::size_t>(parts.size(), IOV_MAX));
  std::size_t next = 0;     // the first part not handed to a call yet
  std::size_t skipped = 0;  // of it, the bytes already written
  while (next < parts.size()) {
    vectors.clear();
    for (std::size_t p = next; p < parts.size() && vectors.size() < IOV_MAX; ++p) {
      // Only the first part of a batch can have been written partly, so only it is cut.
      const std::string_view part = p == next ? parts[p].substr(skipped) : parts[p];
      if (!part.empty()) vectors.push_back({const_cast<char*>(part.data()), part.size()});
    }
    // Only empty parts were left.
    if (vectors.empty()) break;
    const ssize_t wrote = ::pwritev(fd, vectors.data(), static_cast<int>(vectors.size()), static_cast<off_t>(offset));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return {errnoReason(errno)};
    }
    if (wrote == 0) return {errnoReason(EIO)};
    offset += static_cast<std::uint64_t>(wrote);
    // Past the parts written whole, into the one written in part.
    auto left = static_cast<std::size_t>(wrote);
    // With parts of 5, 0 and 7 bytes and 8 written, left falls to 3, the empty part is passed, and
    // skipped becomes 3: the next call starts at the third part's fourth byte.
    while (next < parts.size() && left >= parts[next].size() - skipped) {
      left -= parts[next].size() - skipped;
      skipped = 0;
      ++next;
    }
    skipped += left;
  }
  return {};
}

}  // namespace

LineFile::LineFile(const PrivateFile& file, std::uint64_t offset, std::uint64_t length)
    : fd_(file.fd()), at_(offset), end_(offset + length) {
  if (!file.isOpen()) error_ = file.error() ? file.error() : FileError{errnoReason(EBADF)};
  buffer_.reserve(kBufferSize);
}

LineFile::~LineFile() {
  if (!closed_) flush();
}

void LineFile::overrun() { internalError("a side file's lines run past the part measured for them"); }

// With at_ 100000 and 200000 bytes held, Boundary writes 162144 bytes, up to 262144, and keeps
// 37856. at_ moves on even after an error, because writeLine() and close() compare it with end_.
void LineFile::flush(WriteUpTo upTo) {
  const std::size_t length = lengthToWrite(at_, buffer_.size(), upTo);
  if (!error_ && length > 0) error_ = writeAt(fd_, at_, {buffer_.data(), length});
  at_ += length;
  buffer_.erase(0, length);
}

// A second call does nothing but return the same error.
FileError LineFile::close() {
  if (!closed_) {
    flush();
    closed_ = true;
    if (at_ != end_) internalError("a side file's lines fall short of the part measured for them");
  }
  return error_;
}

FileError copyBetween(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                      std::uint64_t length) {
#if defined(__linux__)
  while (length > 0) {
    auto in = static_cast<off_t>(fromOffset);
    auto out = static_cast<off_t>(toOffset);
    const ssize_t copied = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(length), 0);
    if (copied < 0 && errno == EINTR) continue;
    // Whatever is left, from the advanced offsets, goes to the loop below, which finds and reports
    // a real error itself.
    if (copied <= 0) break;  // not here: through a buffer
    fromOffset += static_cast<std::uint64_t>(copied);
    toOffset += static_cast<std::uint64_t>(copied);
    length -= static_cast<std::uint64_t>(copied);
  }
#endif
  std::string buffer(std::min<std::uint64_t>(length, kAtomicBuffer), '\0');
  while (length > 0) {
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const ssize_t got = ::pread(from, buffer.data(), part, static_cast<off_t>(fromOffset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {errnoReason(errno)};
    // The source ended before length bytes were read.
    if (got == 0) return {errnoReason(EIO)};
    if (FileError error = writeAt(to, toOffset, {buffer.data(), static_cast<std::size_t>(got)})) return error;
    fromOffset += static_cast<std::uint64_t>(got);
    toOffset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
  }
  return {};
}

std::filesystem::path followSymlinks(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (int hop = 0; hop < kMaxSymlinks; ++hop) {
    std::error_code ec;
    // A path that does not exist is no symlink either, so it is returned as the file to create.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return at;
    const auto to = std::filesystem::read_symlink(at, ec);
    if (ec) return at;
    // A relative link counts from the folder holding it: "/a/b" leading to "../c" gives "/a/../c".
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return at;  // a loop: creating the file there fails with its own reason
}

AtomicFile::AtomicFile(const std::filesystem::path& path) : target_(followSymlinks(path)) {
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    error_.reason = errnoReason(EISDIR);
    return;
  }
  // A device or a pipe is never replaced by a file of ours.
  if (exists && !S_ISREG(existing.st_mode)) {
    error_.reason = "it is not a regular file";
    return;
  }
  const auto folder = target_.parent_path();
  // A bare file name has an empty parent path, which stands for the current folder.
  file_ = PrivateFile(folder.empty() ? std::filesystem::path(".") : folder);
  if (!file_.isOpen()) {
    error_ = file_.error();
    return;
  }
  // A failure here is kept in error_, so commit() will not publish.
  if (exists) error_ = file_.setMode(existing.st_mode & 07777);
  buffer_.reserve(kAtomicBuffer);
}

void AtomicFile::flush() {
  if (!error_ && !buffer_.empty()) error_ = writeAt(file_.fd(), written_, buffer_);
  written_ += buffer_.size();
  buffer_.clear();
}

void AtomicFile::write(std::string_view bytes) {
  if (error_) return;
  // Bytes already held come first in the file, so they must go out before a direct write at
  // written_.
  if (buffer_.size() + bytes.size() > kAtomicBuffer || bytes.size() >= kAtomicDirect) flush();
  if (bytes.size() >= kAtomicDirect) {
    if (!error_) error_ = writeAt(file_.fd(), written_, bytes);
    written_ += bytes.size();
    return;
  }
  buffer_.append(bytes);
}

void AtomicFile::writeParts(std::span<const std::string_view> parts) {
  if (error_) return;
  flush();
  if (!error_) error_ = writePartsAt(file_.fd(), written_, parts);
  for (const std::string_view part : parts) written_ += part.size();
}

FileError AtomicFile::commit() {
  flush();
  // An error from any earlier step skips the publishing, and the target stays as it was.
  if (!error_) error_ = file_.publish(target_);
  file_.discard();
  return error_;
}

}  // namespace korvex
