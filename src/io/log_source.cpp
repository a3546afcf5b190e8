#include "io/log_source.h"

#include <unistd.h>

#include "io/gzip.h"

namespace korvex {

ReadResult readStandardInput() { return readOpenFile(STDIN_FILENO); }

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
