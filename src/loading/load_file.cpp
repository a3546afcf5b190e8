#include "loading/load_file.h"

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

void finish(LineFile& file, SideFileProblems& problems) {
  if (FileError error = file.close()) problems.report(file.path(), error.reason);
}

// Cuts the text into lines and screens each one as its break is reached.
void screenText(std::string& text, Table& list1, LineFile& ignored, LineFile& chat) {
  char* const begin = text.data();
  char* const end = begin + text.size();
  char* lineStart = begin;
  for (char* p = begin; p < end; ++p) {
    if (*p != '\n' && *p != '\r') continue;
    char* line = lineStart;
    const auto length = static_cast<std::size_t>(p - lineStart);
    lineStart = p + 1;
    switch (screenLine({line, length})) {
      case LineFate::Kept:
        list1.appendStored({line, stripColorCodesInPlace(line, length)});
        break;
      case LineFate::Chat: {
        const std::string_view stripped{line, stripColorCodesInPlace(line, length)};
        chat.writeLine(stripped);
        ignored.writeLine(stripped);
        break;
      }
      case LineFate::Ignored:
        ignored.writeLine({line, length});
        break;
    }
  }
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

  LineFile ignored(request.sideDir / kIgnoredFile);
  LineFile chat(request.sideDir / kChatFile);
  // The kept lines stay where they were read: List1's rows point into it.
  std::string& stored = form.arena.adopt(std::move(text));
  screenText(stored, form.List1, ignored, chat);

  LineFile logOutput(request.sideDir / kLogOutputFile);
  for (std::string_view row : form.List1.rows()) logOutput.writeLine(row);
  finish(logOutput, sideProblems);
  finish(ignored, sideProblems);
  finish(chat, sideProblems);
  return outcome;
}

}  // namespace korvex
