#include "loading/load_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/file_error.h"
#include "io/log_source.h"
#include "io/parallel.h"
#include "io/private_file.h"
#include "io/text_file.h"
#include "loading/piece_walk.h"

namespace korvex {
namespace {

// Pieces that are not too small: each costs a thread, private files for its
// side-file bytes and buffers of its own, more than it gives below this. A
// log of a few tens of megabytes still gets a piece for each of eight cores.
constexpr std::size_t kMinimumBytesPerPiece = 2 << 20;

void reportUnreadable(const std::filesystem::path& log, const ReadResult& read, MessageSink& messages) {
  if (read.status == ReadResult::Status::Missing) {
    messages.showMessage({"File Not Found", MessageIcon::Stop, log, read.reason});
  } else {
    messages.showMessage({"Cannot read the log " + log.string() + ": " + read.reason,
                          MessageIcon::Stop, log, read.reason});
  }
}

LoadOutcome outcomeOf(const ReadResult& read) {
  switch (read.status) {
    case ReadResult::Status::Ok: return LoadOutcome::Loaded;
    case ReadResult::Status::Missing: return LoadOutcome::Missing;
    case ReadResult::Status::Unreadable: return LoadOutcome::Unreadable;
  }
  return LoadOutcome::Unreadable;
}

// The files a load writes: where each goes, and the private file it is
// written to first.
struct SideFiles {
  std::filesystem::path dir;
  std::filesystem::path logOutputPath, ignoredPath, chatPath;
  PrivateFile ignored, chat;
};

// Loads the log's bytes in pieces side by side (one per core for a long log,
// so that no piece is small), the first piece writing its side-file bytes as
// it goes. The result is that of one walk from the first line to the last.
std::vector<PieceLoad> loadPieces(const LogBytes& log, const RowRecognizerFactory* recognizer,
                                  SideFiles& files, const PrivateFile& logOutput,
                                  std::uint64_t logOutputAt) {
  const std::size_t pieces = pieceCount(static_cast<std::size_t>(log.size), kMinimumBytesPerPiece);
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

// The first piece that did not complete, if any.
const PieceLoad* firstIncomplete(const std::vector<PieceLoad>& loads) {
  for (const PieceLoad& load : loads) {
    if (load.status != PieceLoad::Status::Complete) return &load;
  }
  return nullptr;
}

struct SideErrors {
  FileError logOutput, ignored, chat;
};

// Writes each piece's part of the three side files at its place: the kept
// text straight from its blocks, the held parts of the other two.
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

// Appends the pieces' rows to List1, in order, as the LineRows they are.
// A log that failed has no pieces left.
void appendRows(Table& list1, std::vector<PieceLoad>& loads) {
  for (PieceLoad& load : loads) list1.appendStored(std::move(load.rows));
}

}  // namespace

LoadOutcome LoadFile(Form1& form, const LoadRequest& request,
                     const std::function<void()>& clearLists, MessageSink& messages,
                     SideFileProblems& sideProblems) {
  if (!request.appendMode) clearLists();
  if (request.log.empty()) {
    messages.showMessage({"Choose a file!", MessageIcon::None, {}, {}});
    return LoadOutcome::NoFileChosen;
  }
  LoadSequence alone;
  LoadSequence& sequence = request.sequence != nullptr ? *request.sequence : alone;
  const std::filesystem::path& dir = request.sideDir;

  OpenedLog opened(request.log);
  const auto newFiles = [&] {
    return SideFiles{dir, dir / kLogOutputFile, dir / kIgnoredFile, dir / kChatFile, PrivateFile(dir),
                     PrivateFile(dir)};
  };
  SideFiles files = newFiles();

  // "logoutput.txt" holds the whole table: the rows of earlier logs first,
  // of which the file may hold some already; this log's rows follow them.
  const LogOutputFiles::Destination logOutput = sequence.logOutput.prepare(dir, form.List1);
  const std::size_t earlierRows = form.List1.count();
  std::uint64_t newRowsAt = logOutput.at;
  for (std::size_t r = logOutput.firstRow; r < earlierRows; ++r) newRowsAt += form.List1.row(r).size() + 2;
  FileError logOutputError;
  {
    LineFile earlier(*logOutput.file, logOutput.at, newRowsAt - logOutput.at);
    for (std::size_t r = logOutput.firstRow; r < earlierRows; ++r) earlier.writeLine(form.List1.row(r));
    logOutputError = earlier.close();
  }
  if (!logOutputError && !logOutput.file->isOpen()) logOutputError = logOutput.file->error();

  // In append mode the records of every log would wait, each log's in
  // columns of their own, until the tables are analysed: more memory than
  // the one recognition of all rows needs, so the rows are recognised then.
  const RowRecognizerFactory* recognizer = request.appendMode ? nullptr : request.recognizer;
  std::vector<PieceLoad> loads;
  if (opened.inBlocks()) {
    loads = loadPieces({opened.fd(), opened.start(), nullptr, opened.size()}, recognizer, files,
                       *logOutput.file, newRowsAt);
    if (const PieceLoad* failed = firstIncomplete(loads)) {
      // A log that shrank while it was read is read again as it stands now;
      // one that fails loads as an empty one. Nothing of this walk is kept:
      // what it wrote of this log's rows goes too.
      if (failed->status == PieceLoad::Status::Shrunk) {
        opened.readWhole();
      } else {
        opened.read.status = ReadResult::Status::Unreadable;
        opened.read.reason = errnoReason(failed->error);
      }
      loads.clear();
      files = newFiles();
      if (logOutput.file->isOpen() && ::ftruncate(logOutput.file->fd(), static_cast<off_t>(newRowsAt)) != 0 &&
          !logOutputError) {
        logOutputError = {errnoReason(errno)};
      }
    }
  }
  if (opened.read.status != ReadResult::Status::Ok) reportUnreadable(request.log, opened.read, messages);
  if (!opened.inBlocks() && loads.empty()) {
    const Bytes& bytes = opened.read.bytes;
    // The bytes are this load's own: their pages go once walked.
    loads = loadPieces({-1, 0, bytes.data.get(), bytes.size, true}, recognizer, files, *logOutput.file,
                       newRowsAt);
  }
  const LoadOutcome outcome = outcomeOf(opened.read);
  if (outcome == LoadOutcome::Loaded) sequence.inputs.add(opened.read.identity, request.log);

  SideErrors errors = writeParts(loads, files, *logOutput.file, newRowsAt);
  if (!logOutputError) logOutputError = errors.logOutput;
  std::uint64_t logOutputSize = newRowsAt;
  for (const PieceLoad& load : loads) logOutputSize += load.kept.bytes();

  // The kept lines stay where they were loaded: List1's rows point into them.
  const std::uint64_t versionBefore = form.List1.version();
  appendRows(form.List1, loads);
  std::vector<RecognizedLines> recognized;
  for (PieceLoad& load : loads) {
    load.kept.handTo(form.arena);
    // The records wait for the recognition stage, after further logs in
    // append mode: they keep no room they do not use.
    load.recognized.shrinkToFit();
    recognized.push_back(std::move(load.recognized));
  }
  if (recognizer != nullptr) form.recognizedAhead.extend(form.List1, versionBefore, std::move(recognized));

  // Each side file is put in place once it is complete; one that failed
  // leaves the previous one as it was.
  FileError ignoredError = errors.ignored;
  FileError chatError = errors.chat;
  if (!ignoredError) ignoredError = publishUnlessInput(files.ignored, files.ignoredPath, sequence.inputs);
  if (ignoredError) sideProblems.report(files.ignoredPath, ignoredError.reason);
  if (!chatError) chatError = publishUnlessInput(files.chat, files.chatPath, sequence.inputs);
  if (chatError) sideProblems.report(files.chatPath, chatError.reason);
  const bool keep = request.appendMode && request.sequence != nullptr;
  if (logOutputError) {
    sequence.logOutput.clear();
  } else {
    logOutputError = sequence.logOutput.publish(files.logOutputPath, form.List1, logOutputSize,
                                                sequence.inputs, keep);
  }
  if (logOutputError) sideProblems.report(files.logOutputPath, logOutputError.reason);
  return outcome;
}

}  // namespace korvex
