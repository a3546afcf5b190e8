#include "io/log_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/gzip.h"
#include "io/text_file.h"

namespace korvex {

ReadResult readStandardInput() {
  ReadResult result;
  Bytes& bytes = result.bytes;
  // A file given as standard input tells its size; a pipe is read as it comes.
  std::size_t capacity = 65536;
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (at >= 0 && status.st_size > at) capacity = static_cast<std::size_t>(status.st_size - at) + 1;
  }
  bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
  for (;;) {
    if (bytes.size == capacity) {
      capacity *= 2;
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(bigger);
    }
    const ssize_t got = read(STDIN_FILENO, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (got > 0) {
      bytes.size += static_cast<std::size_t>(got);
    } else if (got == 0) {
      return result;
    } else if (errno != EINTR) {
      result.status = ReadResult::Status::Unreadable;
      result.reason = errnoReason(errno);
      result.bytes = {};
      return result;
    }
  }
}

ReadResult readLogSource(const std::filesystem::path& path) {
  ReadResult read = path == kStandardInput ? readStandardInput() : readWholeFile(path);
  if (read.status != ReadResult::Status::Ok || !isGzip(read.bytes.view())) return read;
  GunzipResult plain = gunzip(read.bytes.view());
  read.bytes = {};
  if (!plain.error.empty()) {
    read.status = ReadResult::Status::Unreadable;
    read.reason = std::move(plain.error);
    return read;
  }
  read.bytes = std::move(plain.bytes);
  return read;
}

}  // namespace korvex
