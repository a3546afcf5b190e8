#include "loading/log_pieces.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>

#include "io/parallel.h"
#include "loading/load_file.h"

namespace korvex {
namespace {

// Pieces that are not too small: each costs a thread, private files for its
// side-file bytes and buffers of its own, more than it gives below this. A
// log of a few tens of megabytes still gets a piece for each of eight cores.
constexpr std::size_t kMinimumBytesPerPiece = 2 << 20;

}  // namespace

SideFiles::SideFiles(const std::filesystem::path& folder)
    : dir(folder),
      logOutputPath(folder / kLogOutputFile),
      ignoredPath(folder / kIgnoredFile),
      chatPath(folder / kChatFile),
      ignored(folder),
      chat(folder) {}

std::vector<PieceLoad> loadPieces(const LogBytes& log, const RowRecognizerFactory* recognizer,
                                  SideFiles& files, const PrivateFile& logOutput,
                                  std::uint64_t logOutputAt, std::size_t maxPieces) {
  const std::size_t pieces =
      std::min(maxPieces, pieceCount(static_cast<std::size_t>(log.size), kMinimumBytesPerPiece));
  const auto boundary = [&](std::size_t i) { return log.size * i / pieces; };
  std::vector<PieceLoad> loads;
  loads.reserve(pieces);
  for (std::size_t i = 0; i < pieces; ++i) {
    const std::uint64_t range = boundary(i + 1) - boundary(i);
    loads.emplace_back(static_cast<std::size_t>(range + range / 16 + 4096));
  }
  if (files.ignored.isOpen()) loads[0].ignored.writeTo(files.ignored.fd(), 0);
  if (files.chat.isOpen()) loads[0].chat.writeTo(files.chat.fd(), 0);
  if (logOutput.isOpen()) loads[0].kept.writeTo(logOutput.fd(), logOutputAt);
  // The later pieces hold their side-file bytes in private files of their own.
  for (std::size_t i = 1; i < pieces; ++i) {
    loads[i].ignored.spill(PrivateFile(files.dir));
    loads[i].chat.spill(PrivateFile(files.dir));
  }
  forEachPiece(pieces, [&](std::size_t i) {
    std::unique_ptr<RowRecognizer> rules = recognizer != nullptr ? (*recognizer)() : nullptr;
    loadPiece(log, boundary(i), boundary(i + 1), rules.get(), loads[i]);
  });
  return loads;
}

const PieceLoad* firstIncomplete(const std::vector<PieceLoad>& loads) {
  for (const PieceLoad& load : loads) {
    if (load.status != PieceLoad::Status::Complete) return &load;
  }
  return nullptr;
}

SideErrors writeParts(std::vector<PieceLoad>& loads, const SideFiles& files,
                      const PrivateFile& logOutput, std::uint64_t logOutputAt) {
  const std::size_t pieces = loads.size();
  std::vector<std::uint64_t> keptAt(pieces + 1, logOutputAt), ignoredAt(pieces + 1, 0),
      chatAt(pieces + 1, 0);
  for (std::size_t i = 0; i < pieces; ++i) {
    keptAt[i + 1] = keptAt[i] + loads[i].kept.bytes();
    ignoredAt[i + 1] = ignoredAt[i] + loads[i].ignored.bytes();
    chatAt[i + 1] = chatAt[i] + loads[i].chat.bytes();
  }
  std::vector<SideErrors> errors(pieces);
  forEachPiece(pieces, [&](std::size_t i) {
    PieceLoad& load = loads[i];
    if (i > 0) {
      if (files.ignored.isOpen()) load.ignored.writeTo(files.ignored.fd(), ignoredAt[i]);
      if (files.chat.isOpen()) load.chat.writeTo(files.chat.fd(), chatAt[i]);
    }
    errors[i].ignored = load.ignored.finish();
    errors[i].chat = load.chat.finish();
    errors[i].logOutput = load.kept.finish(logOutput.fd(), keptAt[i]);
  });
  SideErrors first;
  for (const SideErrors& piece : errors) {
    if (!first.logOutput) first.logOutput = piece.logOutput;
    if (!first.ignored) first.ignored = piece.ignored;
    if (!first.chat) first.chat = piece.chat;
  }
  if (!first.ignored && !files.ignored.isOpen()) first.ignored = files.ignored.error();
  if (!first.chat && !files.chat.isOpen()) first.chat = files.chat.error();
  return first;
}

void appendRows(Table& list1, std::vector<PieceLoad>& loads) {
  for (PieceLoad& load : loads) list1.appendStored(std::move(load.rows));
}

}  // namespace korvex
