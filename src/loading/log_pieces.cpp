#include "loading/log_pieces.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "io/parallel.h"
#include "loading/load_file.h"

namespace korvex {
namespace {

// Pieces per core for a log long enough: pieces are handed out in order,
// so they end nearly in order, and each one's parts can be written while
// the later ones are still walked.
constexpr std::size_t kPiecesPerCore = 3;

std::size_t piecesFor(std::uint64_t bytes, const PieceCut& cut) {
  const auto size = static_cast<std::size_t>(bytes);
  const std::size_t smallest = std::max<std::size_t>(cut.smallest, 1);
  std::size_t pieces = pieceCount(size, smallest);
  if (pieces > 1) pieces = std::max(pieces, std::min(pieces * kPiecesPerCore, size / smallest));
  return std::min(pieces, std::max<std::size_t>(cut.most, 1));
}

// Puts each piece's parts of the three side files in their places as soon
// as every piece before it has ended: the file system takes writes into one
// file one at a time, and so they overlap the walk instead of following it.
// A piece still walking when its place becomes known writes its parts from
// then on itself, as it goes, as the first piece does from its start: its
// bytes are written once, while they are still in the cache, on the thread
// that made them, and none is left to write after the walk.
//
// Threads: ended() and streamOnceKnown() are called from the pieces'
// threads; the parts of one ended piece at a time are placed, and a piece's
// own thread takes over its parts only until it ends.
class PartPlacer {
 public:
  PartPlacer(std::vector<PieceLoad>& loads, const SideFiles& files, const PrivateFile& logOutput,
             std::uint64_t logOutputAt, bool keptLater)
      : loads_(loads),
        files_(files),
        logOutput_(logOutput),
        keptLater_(keptLater),
        ended_(loads.size(), 0),
        places_(loads.size()),
        keptAt_(logOutputAt) {}

  // Called by piece i's own thread while it walks: once its place is known,
  // what it holds goes there and the rest follows as it is made.
  void streamOnceKnown(std::size_t i) {
    PieceLoad& load = loads_[i];
    if (load.placed || !places_[i].known.load(std::memory_order_acquire)) return;
    const Place& place = places_[i];
    writeFrom(load, place.keptAt, place.ignoredAt, place.chatAt);
  }

  void ended(std::size_t piece) {
    std::unique_lock lock(mutex_);
    ended_[piece] = 1;
    if (placing_) return;  // the thread placing picks it up in its turn
    placing_ = true;
    while (next_ < loads_.size() && ended_[next_] != 0) {
      const std::size_t i = next_;
      lock.unlock();
      const bool placed = place(i);
      lock.lock();
      // After a piece that failed, nothing of this walk is kept.
      next_ = placed ? i + 1 : loads_.size();
    }
    // The piece now first still walks: it learns where its parts go.
    if (next_ < loads_.size()) {
      Place& place = places_[next_];
      if (!place.known.load(std::memory_order_relaxed)) {
        place.keptAt = keptAt_;
        place.ignoredAt = ignoredAt_;
        place.chatAt = chatAt_;
        place.known.store(true, std::memory_order_release);
      }
    }
    placing_ = false;
  }

 private:
  // Where a piece's parts begin: set once, before `known`, by the thread
  // placing; read by the piece's own thread after it sees `known`.
  struct Place {
    std::atomic<bool> known{false};
    std::uint64_t keptAt = 0, ignoredAt = 0, chatAt = 0;
  };

  void writeFrom(PieceLoad& load, std::uint64_t keptAt, std::uint64_t ignoredAt, std::uint64_t chatAt) {
    if (files_.ignored.isOpen()) load.ignored.writeTo(files_.ignored.fd(), ignoredAt);
    if (files_.chat.isOpen()) load.chat.writeTo(files_.chat.fd(), chatAt);
    if (logOutput_.isOpen() && !keptLater_) load.kept.finish(logOutput_.fd(), keptAt);
    load.placed = true;
  }

  bool place(std::size_t i) {
    PieceLoad& load = loads_[i];
    if (load.status != PieceLoad::Status::Complete) return false;
    if (i > 0 && !load.placed) writeFrom(load, keptAt_, ignoredAt_, chatAt_);
    // The rows join the first piece's while later pieces are still walked.
    if (i > 0) loads_[0].rows.append(std::move(load.rows));
    keptAt_ += load.kept.bytes();
    ignoredAt_ += load.ignored.bytes();
    chatAt_ += load.chat.bytes();
    return true;
  }

  std::vector<PieceLoad>& loads_;
  const SideFiles& files_;
  const PrivateFile& logOutput_;
  const bool keptLater_;  // the later pieces' kept text is written after the load
  std::mutex mutex_;
  std::vector<char> ended_;
  std::vector<Place> places_;
  std::size_t next_ = 0;  // the first piece not yet placed
  bool placing_ = false;
  // Where the next piece's parts go; only the thread placing uses them.
  std::uint64_t keptAt_, ignoredAt_ = 0, chatAt_ = 0;
};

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
                                  std::uint64_t logOutputAt, const PieceCut& cut, bool keptLater) {
  const std::size_t pieces = piecesFor(log.size, cut);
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
  PartPlacer placer(loads, files, logOutput, logOutputAt, keptLater);
  forEachPiece(pieces, [&](std::size_t i) {
    PieceLoad& load = loads[i];
    if (i > 0) {
      placer.streamOnceKnown(i);
      // A later piece whose place is not known yet holds its side-file bytes
      // in private files of its own, made by the piece's own thread.
      if (!load.placed) {
        load.ignored.spill(PrivateFile(files.dir));
        load.chat.spill(PrivateFile(files.dir));
        load.betweenBlocks = [&placer, i] { placer.streamOnceKnown(i); };
      }
    }
    std::unique_ptr<RowRecognizer> rules = recognizer != nullptr ? (*recognizer)() : nullptr;
    loadPiece(log, boundary(i), boundary(i + 1), rules.get(), load);
    load.betweenBlocks = nullptr;
    // The records wait for the recognition stage: they keep no room they do
    // not use, given back here, side by side.
    load.recognized.shrinkToFit();
    if (pieces > 1) placer.ended(i);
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
                      const PrivateFile& logOutput, std::uint64_t logOutputAt, bool keptLater) {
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
    if (i > 0 && !load.placed) {
      if (files.ignored.isOpen()) load.ignored.writeTo(files.ignored.fd(), ignoredAt[i]);
      if (files.chat.isOpen()) load.chat.writeTo(files.chat.fd(), chatAt[i]);
    }
    errors[i].ignored = load.ignored.finish();
    errors[i].chat = load.chat.finish();
    errors[i].logOutput = keptLater ? load.kept.error() : load.kept.finish(logOutput.fd(), keptAt[i]);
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

std::vector<LaterLogOutput::Chunk> unwrittenKept(const std::vector<PieceLoad>& loads,
                                                std::uint64_t logOutputAt) {
  std::vector<LaterLogOutput::Chunk> chunks;
  std::uint64_t at = logOutputAt;
  for (const PieceLoad& load : loads) {
    // A piece's blocks go to the file in order, each whole before the next.
    for (const KeptText::Block& block : load.kept.blocks()) {
      if (block.used > block.written) {
        chunks.push_back({at + block.written, {block.data + block.written, block.used - block.written}});
      }
      at += block.used;
    }
  }
  return chunks;
}

void appendRows(Table& list1, std::vector<PieceLoad>& loads) {
  for (PieceLoad& load : loads) list1.appendStored(std::move(load.rows));
}

}  // namespace korvex
