#include "io/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "data/page_memory.h"
#include "io/file_error.h"
#include "io/parallel.h"

namespace korvex {
namespace {

constexpr std::size_t kMinimumBytesPerPiece = 4 << 20;

}  // namespace

void BytesRelease::operator()(char* block) const {
  if (pages > 0) {
    page_memory::release(block, pages);
  } else {
    delete[] block;
  }
}

// pread takes its own offset and leaves the descriptor's position alone, so several pieces can
// share fd. After a failure the count still covers the bytes that arrived before it, so callers
// must check error as well.
std::size_t readBytesAt(int fd, char* into, std::uint64_t offset, std::size_t length, int& error) {
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, into + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

int readKnownSize(int fd, std::uint64_t start, std::uint64_t size64, Bytes& bytes) {
  if (size64 > SIZE_MAX) return ENOMEM;
  const auto size = static_cast<std::size_t>(size64);
  bytes.data = std::make_unique_for_overwrite<char[]>(size);
  const std::size_t pieces = pieceCount(size, kMinimumBytesPerPiece);
  // Neighbouring pieces meet without a gap: 10 bytes in 3 pieces start at 0, 3 and 6, and first(3)
  // is 10.
  const auto first = [&](std::size_t i) { return size * i / pieces; };
  std::vector<int> errors(pieces, 0);
  std::vector<std::size_t> got(pieces, 0);
  forEachPiece(pieces, [&](std::size_t i) {
    got[i] = readBytesAt(fd, bytes.data.get() + first(i), start + first(i), first(i + 1) - first(i),
                    errors[i]);
  });
  for (std::size_t i = 0; i < pieces; ++i) {
    if (errors[i] != 0) return errors[i];
  }
  bool whole = true;
  // A short piece leaves a hole before the next piece's bytes, so lowering size alone would not
  // give a valid result.
  for (std::size_t i = 0; i < pieces; ++i) whole = whole && got[i] == first(i + 1) - first(i);
  if (whole) {
    bytes.size = size;
    return 0;
  }
  // It shrank while being read: what it holds now, from the start.
  int error = 0;
  bytes.size = readBytesAt(fd, bytes.data.get(), start, size, error);
  return error;
}

namespace {

// Gives the bytes twice the room (at least 64 KiB): their block of page
// memory grows by its page tables, so that they are never copied and the
// memory of a stream is touched once.
void growPages(Bytes& bytes) {
  const std::size_t capacity = bytes.data.get_deleter().pages;
  const std::size_t larger = std::max<std::size_t>(65536, capacity * 2);
  void* const block = capacity == 0 ? page_memory::allocate(larger)
                                    : page_memory::reallocate(bytes.data.get(), capacity, larger);
  if (block == nullptr) throw std::bad_alloc();
  static_cast<void>(bytes.data.release());  // the old block is now this one
  bytes.data.reset(static_cast<char*>(block));
  bytes.data.get_deleter().pages = larger;
}

// Reads to the end, growing the buffer as the bytes arrive. Returns 0 or an
// errno value.
int readToEnd(int fd, Bytes& bytes) {
  for (;;) {
    if (bytes.size == bytes.data.get_deleter().pages) growPages(bytes);
    const ssize_t n = ::read(fd, bytes.data.get() + bytes.size, bytes.data.get_deleter().pages - bytes.size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    bytes.size += static_cast<std::size_t>(n);
  }
}

}  // namespace

ReadResult readOpenFile(int fd) {
  ReadResult result;
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else {
    result.identity = {static_cast<std::uint64_t>(status.st_dev),
                       static_cast<std::uint64_t>(status.st_ino)};
    // An open file may be read from where it stands (standard input).
    const off_t at = S_ISREG(status.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
    try {
      // A reported size of 0, a position at the end or a failed lseek all lead to readToEnd.
      error = at >= 0 && status.st_size > at
                  ? readKnownSize(fd, static_cast<std::size_t>(at),
                                  static_cast<std::size_t>(status.st_size - at), result.bytes)
                  : readToEnd(fd, result.bytes);
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
  }
  if (error != 0) {
    result.status = ReadResult::Status::Unreadable;
    result.reason = errnoReason(error);
    // Drops whatever arrived before the failure; identity stays set.
    result.bytes = {};
  }
  return result;
}

ReadResult readWholeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    ReadResult result;
    result.status = error == ENOENT ? ReadResult::Status::Missing : ReadResult::Status::Unreadable;
    result.reason = errnoReason(error);
    return result;
  }
  ReadResult result = readOpenFile(fd);
  ::close(fd);
  return result;
}

}  // namespace korvex
