#include "loading/load_file.h"

#include <cstring>

#include <algorithm>
#include <string>
#include <vector>

#include "io/parallel.h"
#include "io/read_file.h"
#include "io/text_file.h"
#include "loading/color_codes.h"
#include "loading/screening.h"

namespace korvex {
namespace {

LoadOutcome readLog(const std::filesystem::path& log, std::string& text, MessageSink& messages) {
  ReadResult read = readWholeFile(log);
  switch (read.status) {
    case ReadResult::Status::Ok:
      text = std::move(read.text);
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

// What screening makes of one piece of the log: the kept lines (views into
// the log, colour codes removed) and the side files' lines, laid out as they
// are written.
struct ScreenedPiece {
  std::vector<std::string_view> kept;
  std::string logOutput;
  std::string ignored;
  std::string chat;

  void line(char* text, std::size_t length) {
    switch (screenLine({text, length})) {
      case LineFate::Kept: {
        const std::string_view stripped{text, stripColorCodesInPlace(text, length)};
        kept.push_back(stripped);
        logOutput.append(stripped).append("\r\n");
        break;
      }
      case LineFate::Chat: {
        const std::string_view stripped{text, stripColorCodesInPlace(text, length)};
        chat.append(stripped).append("\r\n");
        ignored.append(stripped).append("\r\n");
        break;
      }
      case LineFate::Ignored:
        ignored.append(text, length).append("\r\n");
        break;
    }
  }
};

// Every CR and every LF ends a line, so CR LF ends a line and then an empty
// one; what follows the last break is no line.
void screenRange(char* p, char* const end, ScreenedPiece& piece) {
  // Every output is at most about as long as the input: reserve once.
  const auto bytes = static_cast<std::size_t>(end - p);
  piece.kept.reserve(bytes / 16);
  piece.logOutput.reserve(bytes + bytes / 8);
  piece.ignored.reserve(bytes + bytes / 8);
  while (p < end) {
    char* lf = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    char* const stop = lf != nullptr ? lf : end;
    // CRs before the LF (usually the one right before it) end lines too.
    for (char* cr; (cr = static_cast<char*>(
                        std::memchr(p, '\r', static_cast<std::size_t>(stop - p)))) != nullptr;
         p = cr + 1) {
      piece.line(p, static_cast<std::size_t>(cr - p));
    }
    if (lf == nullptr) break;
    piece.line(p, static_cast<std::size_t>(lf - p));
    p = lf + 1;
  }
}

// Where the piece after `at` begins: just after the next line break.
char* nextLineStart(char* at, char* end) {
  while (at < end && *at != '\n' && *at != '\r') ++at;
  return at < end ? at + 1 : end;
}

constexpr std::size_t kMinimumBytesPerPiece = 4 << 20;

// Screens the whole text. Lines are independent, so pieces of the text are
// screened side by side; their results are then taken in order, which gives
// the same table and side files as one pass from the start.
std::vector<ScreenedPiece> screenText(std::string& text) {
  char* const begin = text.data();
  char* const end = begin + text.size();
  const std::size_t pieces = pieceCount(text.size(), kMinimumBytesPerPiece);
  std::vector<char*> starts{begin};
  for (std::size_t i = 1; i < pieces; ++i) {
    starts.push_back(std::max(starts.back(), nextLineStart(begin + text.size() * i / pieces, end)));
  }
  starts.push_back(end);
  std::vector<ScreenedPiece> screened(pieces);
  forEachPiece(pieces, [&](std::size_t i) { screenRange(starts[i], starts[i + 1], screened[i]); });
  return screened;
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

  std::string text;
  const LoadOutcome outcome = readLog(request.log, text, messages);

  // The kept lines stay where they were read: List1's rows point into it.
  std::string& stored = form.arena.adopt(std::move(text));
  const std::size_t earlierRows = form.List1.count();
  std::vector<ScreenedPiece> pieces = screenText(stored);
  std::size_t kept = earlierRows;
  for (const ScreenedPiece& piece : pieces) kept += piece.kept.size();
  form.List1.reserve(kept);
  for (const ScreenedPiece& piece : pieces) {
    for (std::string_view line : piece.kept) form.List1.appendStored(line);
  }

  // "ignored.txt" and "chat.txt" hold this log's lines, "logoutput.txt" the
  // whole table: the rows of earlier logs (append mode) first.
  const std::filesystem::path dir = request.sideDir;
  const auto writeSideFile = [&](const char* name, auto&& write) {
    LineFile file(dir / name);
    write(file);
    if (FileError error = file.close()) sideProblems.report(file.path(), error.reason);
  };
  writeSideFile(kIgnoredFile, [&](LineFile& file) {
    for (const ScreenedPiece& piece : pieces) file.writeLines(piece.ignored);
  });
  writeSideFile(kChatFile, [&](LineFile& file) {
    for (const ScreenedPiece& piece : pieces) file.writeLines(piece.chat);
  });
  writeSideFile(kLogOutputFile, [&](LineFile& file) {
    for (std::size_t r = 0; r < earlierRows; ++r) file.writeLine(form.List1.row(r));
    for (const ScreenedPiece& piece : pieces) file.writeLines(piece.logOutput);
  });
  return outcome;
}

}  // namespace korvex
