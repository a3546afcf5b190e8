#pragma once

#include <filesystem>
#include <functional>

#include "data/form1.h"
#include "data/recognized_lines.h"
#include "io/messages.h"
#include "loading/load_sequence.h"
#include "loading/log_pieces.h"

namespace korvex {

struct WalkedLog;
class LaterLogOutput;

inline constexpr const char* kLogOutputFile = "logoutput.txt";
inline constexpr const char* kIgnoredFile = "ignored.txt";
inline constexpr const char* kChatFile = "chat.txt";

struct LoadRequest {
  std::filesystem::path log;      // the chosen log; empty when none was chosen
  bool appendMode = false;        // when off, everything is emptied first
  std::filesystem::path sideDir;  // where the side files go
  // What this load shares with the loads before it since the tables were
  // last emptied; none: a load on its own.
  LoadSequence* sequence = nullptr;
  // Recognises the kept lines while they are loaded (Form1::recognizedAhead),
  // so that the recognition stage need not walk them again; none, or in
  // append mode (where the records would wait in columns of every log): it
  // does.
  const RowRecognizerFactory* recognizer = nullptr;
  // In append mode: this log, opened and walked ahead into sideDir
  // (loading/walked_log.h); the load takes its parts over. None: the load
  // reads the log itself.
  WalkedLog* walked = nullptr;
  // Outside append mode, with a sequence: where "logoutput.txt" may be left
  // to finish beside the analysis (its last kept text written, then the
  // file published or its failure reported), once its finish() is called;
  // none: before LoadFile returns.
  LaterLogOutput* laterLogOutput = nullptr;
  // The smallest piece a long log is cut into to be walked side by side
  // (loading/log_pieces.h); tests cut logs of a few megabytes into many.
  std::size_t smallestPiece = kSmallestPieceBytes;
};

enum class LoadOutcome { NoFileChosen, Missing, Unreadable, Loaded };

// Loads one log: empties everything unless in append mode (clearLists),
// reads the log, screens every line, appends the event lines to List1 with
// their colour codes removed, and writes "ignored.txt" and "chat.txt" (this
// log's lines) and "logoutput.txt" (all of List1). Every CR and every LF
// ends a line; text after the last break is no line. A log that cannot be
// read loads as an empty one, after its message.
//
// Each side file is written to a private file and renamed into place when
// complete (io/private_file.h); one that cannot be written, or that is one of
// the logs loaded (the sequence's inputs, this log included), is reported
// once through sideProblems and left as it was, and loading goes on. In
// append mode "logoutput.txt" grows by this log's lines (loading/log_output.h).
LoadOutcome LoadFile(Form1& form, const LoadRequest& request,
                     const std::function<void()>& clearLists, MessageSink& messages,
                     SideFileProblems& sideProblems);

}  // namespace korvex
