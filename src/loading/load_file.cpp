#include "loading/load_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "io/parallel.h"
#include "io/log_source.h"
#include "io/private_file.h"
#include "io/text_file.h"
#include "loading/color_codes.h"
#include "loading/screening.h"

namespace korvex {
namespace {

LoadOutcome readLog(const std::filesystem::path& log, Bytes& text, InputFiles& inputs,
                    MessageSink& messages) {
  ReadResult read = readLogSource(log);
  switch (read.status) {
    case ReadResult::Status::Ok:
      text = std::move(read.bytes);
      inputs.add(read.identity, log);
      return LoadOutcome::Loaded;
    case ReadResult::Status::Missing:
      messages.showMessage({"File Not Found", MessageIcon::Stop, log, read.reason});
      return LoadOutcome::Missing;
    case ReadResult::Status::Unreadable:
      messages.showMessage({"Cannot read the log " + log.string() + ": " + read.reason,
                            MessageIcon::Stop, log, read.reason});
      return LoadOutcome::Unreadable;
  }
  return LoadOutcome::Unreadable;
}

// Every CR and every LF ends a line, so CR LF ends a line and then an empty
// one; what follows the last break is no line. Calls line(begin, length) for
// each line of [p, end).
template <class OnLine>
void forEachLine(char* p, char* const end, OnLine line) {
  while (p < end) {
    char* lf = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    char* const stop = lf != nullptr ? lf : end;
    // CRs before the LF (usually the one right before it) end lines too.
    for (char* cr; (cr = static_cast<char*>(
                        std::memchr(p, '\r', static_cast<std::size_t>(stop - p)))) != nullptr;
         p = cr + 1) {
      line(p, static_cast<std::size_t>(cr - p));
    }
    if (lf == nullptr) break;
    line(p, static_cast<std::size_t>(lf - p));
    p = lf + 1;
  }
}

// Where the piece after `at` begins: just after the next line break.
char* nextLineStart(char* at, char* end) {
  while (at < end && *at != '\n' && *at != '\r') ++at;
  return at < end ? at + 1 : end;
}

// What one piece of the log puts where: kept lines, and bytes of each side
// file (every line with its CR LF). Summed over the earlier pieces, these
// are where a piece's output begins.
struct PieceSizes {
  std::size_t kept = 0;
  std::uint64_t logOutput = 0, ignored = 0, chat = 0;

  void add(const PieceSizes& other) {
    kept += other.kept;
    logOutput += other.logOutput;
    ignored += other.ignored;
    chat += other.chat;
  }
};

// Screens the lines of a piece, keeping each line's fate for the second walk.
PieceSizes measure(char* begin, char* end, std::vector<LineFate>& fates) {
  PieceSizes sizes;
  forEachLine(begin, end, [&](char* text, std::size_t length) {
    const std::string_view line{text, length};
    const LineFate fate = screenLine(line);
    fates.push_back(fate);
    switch (fate) {
      case LineFate::Kept:
        ++sizes.kept;
        sizes.logOutput += strippedLength(line) + 2;
        break;
      case LineFate::Chat: {
        const std::size_t bytes = strippedLength(line) + 2;
        sizes.chat += bytes;
        sizes.ignored += bytes;
        break;
      }
      case LineFate::Ignored:
        sizes.ignored += length + 2;
        break;
    }
  });
  return sizes;
}

// The files a load writes: where each goes, and the private file it is
// written to first.
struct SideFiles {
  std::filesystem::path logOutputPath, ignoredPath, chatPath;
  const PrivateFile* logOutput;
  PrivateFile ignored, chat;
};

// The same walk again: strips the kept and chat lines in place, puts the kept
// ones into their rows of List1 and writes every line at its place in the
// side files. The piece's own writers reach only its own parts of the files.
struct PieceOutcome {
  FileError logOutput, ignored, chat;
};

PieceOutcome screen(char* begin, char* end, const std::vector<LineFate>& fates,
                    const PieceSizes& at, const PieceSizes& next, const SideFiles& files,
                    std::span<std::string_view> keptRows) {
  LineFile logOutput(*files.logOutput, at.logOutput, next.logOutput - at.logOutput);
  LineFile ignored(files.ignored, at.ignored, next.ignored - at.ignored);
  LineFile chat(files.chat, at.chat, next.chat - at.chat);
  std::size_t kept = 0;
  std::size_t line = 0;
  forEachLine(begin, end, [&](char* text, std::size_t length) {
    switch (fates[line++]) {
      case LineFate::Kept: {
        const std::string_view stripped{text, stripColorCodesInPlace(text, length)};
        keptRows[kept++] = stripped;
        logOutput.writeLine(stripped);
        break;
      }
      case LineFate::Chat: {
        const std::string_view stripped{text, stripColorCodesInPlace(text, length)};
        chat.writeLine(stripped);
        ignored.writeLine(stripped);
        break;
      }
      case LineFate::Ignored:
        ignored.writeLine({text, length});
        break;
    }
  });
  return {logOutput.close(), ignored.close(), chat.close()};
}

constexpr std::size_t kMinimumBytesPerPiece = 4 << 20;

// Pieces of the text that begin at line starts, one per core for a long log.
std::vector<char*> pieceStarts(char* const begin, std::size_t size) {
  char* const end = begin + size;
  const std::size_t pieces = pieceCount(size, kMinimumBytesPerPiece);
  std::vector<char*> starts{begin};
  for (std::size_t i = 1; i < pieces; ++i) {
    starts.push_back(std::max(starts.back(), nextLineStart(begin + size * i / pieces, end)));
  }
  starts.push_back(end);
  return starts;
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

  Bytes text;
  const LoadOutcome outcome = readLog(request.log, text, sequence.inputs, messages);

  // The kept lines stay where they were read: List1's rows point into it.
  const std::size_t size = text.size;
  char* const stored = form.arena.adopt(std::move(text.data));
  const std::filesystem::path& dir = request.sideDir;
  const LogOutputFiles::Destination logOutput = sequence.logOutput.prepare(dir, form.List1);
  SideFiles files{dir / kLogOutputFile, dir / kIgnoredFile, dir / kChatFile, logOutput.file,
                  PrivateFile(dir), PrivateFile(dir)};

  // Lines are independent: pieces of the text are measured side by side, then
  // screened side by side, each writing its lines where they belong. The
  // result is that of one walk from the first line to the last.
  const std::vector<char*> starts = pieceStarts(stored, size);
  const std::size_t pieces = starts.size() - 1;
  std::vector<PieceSizes> at(pieces + 1);
  std::vector<std::vector<LineFate>> fates(pieces);
  forEachPiece(pieces, [&](std::size_t i) { at[i + 1] = measure(starts[i], starts[i + 1], fates[i]); });
  // "logoutput.txt" holds the whole table: the rows of earlier logs first,
  // of which the file may hold some already.
  const std::size_t earlierRows = form.List1.count();
  at[0].kept = earlierRows;
  at[0].logOutput = logOutput.at;
  for (std::size_t r = logOutput.firstRow; r < earlierRows; ++r) {
    at[0].logOutput += form.List1.row(r).size() + 2;
  }
  for (std::size_t i = 1; i <= pieces; ++i) at[i].add(at[i - 1]);

  FileError logOutputError;
  {
    LineFile earlier(*logOutput.file, logOutput.at, at[0].logOutput - logOutput.at);
    for (std::size_t r = logOutput.firstRow; r < earlierRows; ++r) earlier.writeLine(form.List1.row(r));
    logOutputError = earlier.close();
  }
  const std::span<std::string_view> kept = form.List1.appendForFill(at[pieces].kept - earlierRows);
  std::vector<PieceOutcome> outcomes(pieces);
  forEachPiece(pieces, [&](std::size_t i) {
    outcomes[i] = screen(starts[i], starts[i + 1], fates[i], at[i], at[i + 1], files,
                         kept.subspan(at[i].kept - earlierRows, at[i + 1].kept - at[i].kept));
  });
  FileError ignoredError, chatError;
  for (const PieceOutcome& piece : outcomes) {
    if (!ignoredError) ignoredError = piece.ignored;
    if (!chatError) chatError = piece.chat;
    if (!logOutputError) logOutputError = piece.logOutput;
  }

  // Each side file is put in place once it is complete; one that failed
  // leaves the previous one as it was.
  if (!ignoredError) ignoredError = publishUnlessInput(files.ignored, files.ignoredPath, sequence.inputs);
  if (ignoredError) sideProblems.report(files.ignoredPath, ignoredError.reason);
  if (!chatError) chatError = publishUnlessInput(files.chat, files.chatPath, sequence.inputs);
  if (chatError) sideProblems.report(files.chatPath, chatError.reason);
  const bool keep = request.appendMode && request.sequence != nullptr;
  if (logOutputError) {
    sequence.logOutput.clear();
  } else {
    logOutputError = sequence.logOutput.publish(files.logOutputPath, form.List1,
                                                at[pieces].logOutput, sequence.inputs, keep);
  }
  if (logOutputError) sideProblems.report(files.logOutputPath, logOutputError.reason);
  return outcome;
}

}  // namespace korvex
