#include "loading/walked_log.h"

#include <sys/stat.h>

namespace korvex {

std::unique_ptr<WalkedLog> walkAhead(const std::filesystem::path& log, const std::filesystem::path& dir,
                                     std::uint64_t largest) {
  if (log.empty() || log == kStandardInput) return nullptr;
  // Judged by the file's own size before it is read: a compressed log, once
  // read and decompressed, is walked whatever its size.
  struct stat status {};
  if (::stat(log.c_str(), &status) == 0 && static_cast<std::uint64_t>(status.st_size) > largest) {
    return nullptr;
  }
  auto walked = std::make_unique<WalkedLog>(log);
  const OpenedLog& opened = walked->opened;
  if (opened.read.status != ReadResult::Status::Ok) return nullptr;
  if (opened.inBlocks() && opened.size() > largest) return nullptr;
  SideFiles& files = walked->files.emplace(dir);
  // Side files that cannot be had now are tried again in the log's turn,
  // whose load says why when they still cannot.
  if (!files.ignored.isOpen() || !files.chat.isOpen()) return nullptr;
  // Where its kept text goes is known only in its turn.
  const PrivateFile noLogOutput;
  const LogBytes bytes = opened.inBlocks()
                             ? LogBytes{opened.fd(), opened.start(), nullptr, opened.size()}
                             : LogBytes{-1, 0, opened.read.bytes.data.get(), opened.read.bytes.size, true};
  walked->loads = loadPieces(bytes, nullptr, files, noLogOutput, 0, PieceCut{1});
  if (firstIncomplete(walked->loads) != nullptr) return nullptr;
  // The side files' last bytes too are written on this thread.
  for (PieceLoad& load : walked->loads) {
    load.ignored.finish();
    load.chat.finish();
  }
  return walked;
}

}  // namespace korvex
