#include "loading/load_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/file_error.h"
#include "io/log_source.h"
#include "io/parallel.h"
#include "io/private_file.h"
#include "io/text_file.h"
#include "loading/later_log_output.h"
#include "loading/log_pieces.h"
#include "loading/piece_walk.h"
#include "loading/walked_log.h"

namespace korvex {
namespace {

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

  // A log walked ahead comes with its side files written and its kept text
  // held; only what depends on the logs before it is left to do.
  WalkedLog* const walked = request.appendMode ? request.walked : nullptr;
  std::optional<OpenedLog> own;
  OpenedLog& opened = walked != nullptr ? walked->opened : own.emplace(request.log);
  SideFiles files = walked != nullptr ? std::move(*walked->files) : SideFiles(dir);

  // "logoutput.txt" holds the whole table: the rows of earlier logs first,
  // of which the file may hold some already; this log's rows follow them.
  const LogOutputFiles::Destination logOutput = sequence.logOutput.prepare(dir, form.List1);
  const std::size_t earlierRows = form.List1.count();
  std::uint64_t newRowsAt = logOutput.at;
  FileError logOutputError;
  if (logOutput.earlierBytes != nullptr) {
    // The last load's kept text is just those rows' lines: written as it is.
    for (const std::string_view bytes : *logOutput.earlierBytes) {
      if (!logOutputError) logOutputError = writeAt(logOutput.file->fd(), newRowsAt, bytes);
      newRowsAt += bytes.size();
    }
  } else {
    for (std::size_t r = logOutput.firstRow; r < earlierRows; ++r) newRowsAt += form.List1.row(r).size() + 2;
    LineFile earlier(*logOutput.file, logOutput.at, newRowsAt - logOutput.at);
    for (std::size_t r = logOutput.firstRow; r < earlierRows; ++r) earlier.writeLine(form.List1.row(r));
    logOutputError = earlier.close();
  }
  if (!logOutputError && !logOutput.file->isOpen()) logOutputError = logOutput.file->error();

  // In append mode the records of every log would wait, each log's in
  // columns of their own, until the tables are analysed: more memory than
  // the one recognition of all rows needs, so the rows are recognised then.
  const RowRecognizerFactory* recognizer = request.appendMode ? nullptr : request.recognizer;
  // A load no load follows: the kept text is in memory, which is all the
  // analysis needs, so the file's last bytes can wait.
  const bool keptLater = request.laterLogOutput != nullptr && !request.appendMode &&
                         request.sequence != nullptr && !logOutputError;
  const PieceCut cut{availableCores(), request.smallestPiece};
  std::vector<PieceLoad> loads;
  if (walked != nullptr) {
    loads = std::move(walked->loads);
  } else if (opened.inBlocks()) {
    loads = loadPieces({opened.fd(), opened.start(), nullptr, opened.size()}, recognizer, files,
                       *logOutput.file, newRowsAt, cut, keptLater);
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
      files = SideFiles(dir);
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
                       newRowsAt, cut, keptLater);
  }
  const LoadOutcome outcome = outcomeOf(opened.read);
  if (outcome == LoadOutcome::Loaded) sequence.inputs.add(opened.read.identity, request.log);

  SideErrors errors = writeParts(loads, files, *logOutput.file, newRowsAt, keptLater);
  if (!logOutputError) logOutputError = errors.logOutput;
  // Failures known by now are reported before the load returns.
  const bool publishLater = keptLater && !logOutputError;
  std::vector<LaterLogOutput::Chunk> laterChunks;
  if (publishLater) laterChunks = unwrittenKept(loads, newRowsAt);
  std::uint64_t logOutputSize = newRowsAt;
  for (const PieceLoad& load : loads) logOutputSize += load.kept.bytes();

  // The names of every run but the first the recognition stage takes over
  // whole join its tables by their text alone: their look-up slots go now.
  const bool firstRunTakenWhole = form.killNames.size() == 0 && !form.recognizedAhead.holdsRuns();
  for (std::size_t i = firstRunTakenWhole ? 1 : 0; i < loads.size(); ++i) loads[i].recognized.releaseLookups();
  // The kept lines stay where they were loaded: List1's rows point into them.
  const std::uint64_t versionBefore = form.List1.version();
  appendRows(form.List1, loads);
  std::vector<std::string_view> keptBytes;
  std::vector<RecognizedLines> recognized;
  for (PieceLoad& load : loads) {
    for (const KeptText::Block& block : load.kept.blocks()) keptBytes.emplace_back(block.data, block.used);
    load.kept.handTo(form.arena);
    // The records wait for the recognition stage, after further logs in
    // append mode: they keep no room they do not use.
    load.recognized.shrinkToFit();
    recognized.push_back(std::move(load.recognized));
  }
  // A log read into memory holds its own kept text (loading/piece_walk.h).
  if (!opened.inBlocks() && opened.read.bytes.data != nullptr) {
    Bytes& bytes = opened.read.bytes;
    const std::size_t pages = bytes.data.get_deleter().pages;
    if (pages > 0) {
      form.arena.adoptPages(bytes.data.release(), pages);
    } else {
      form.arena.adopt(std::unique_ptr<char[]>(bytes.data.release()));
    }
    bytes = {};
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
  if (publishLater) {
    request.laterLogOutput->start(
        logOutput.file->fd(), std::move(laterChunks),
        [&sequence, &sideProblems, path = files.logOutputPath](const FileError& written) {
          FileError error = written;
          if (error) {
            sequence.logOutput.clear();
          } else {
            error = sequence.logOutput.publishAlone(path, sequence.inputs);
          }
          if (error) sideProblems.report(path, error.reason);
        });
  } else if (logOutputError) {
    sequence.logOutput.clear();
  } else {
    logOutputError = sequence.logOutput.publish(files.logOutputPath, form.List1, logOutputSize,
                                                sequence.inputs, keep, earlierRows, std::move(keptBytes));
  }
  if (logOutputError) sideProblems.report(files.logOutputPath, logOutputError.reason);
  return outcome;
}

}  // namespace korvex
