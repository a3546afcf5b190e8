#pragma once

#include <filesystem>
#include <string>

namespace korvex {

inline constexpr const char* kProgramTitle = "Korvex Log Analyzer";

enum class MessageIcon { None, Stop };

// What a message is about, so that a host can add the next step its own
// user can take (the desktop names its menus; the command line has none).
enum class MessageTopic {
  General,
  ReportNotWritten,  // the report could not be written where it belongs
  NothingLoaded,     // Process before any log was loaded
};

// A message box: its text, its icon, and for messages about a file the file
// and the reason, which a host may show beside the text.
struct Message {
  std::string text;
  MessageIcon icon = MessageIcon::None;
  std::filesystem::path subject;
  std::string reason;
  MessageTopic topic = MessageTopic::General;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void showMessage(const Message& message) = 0;
};

// Side files are a by-product: when one cannot be written the run goes on,
// and the user hears about it once per run, for the first file that failed.
// (A run: everything since the working tables were last emptied, all the
// loads of an append sequence included; reset() starts the next.)
class SideFileProblems {
 public:
  explicit SideFileProblems(MessageSink& sink) : sink_(&sink) {}
  void report(const std::filesystem::path& file, const std::string& reason);
  bool any() const { return reported_; }
  void reset() { reported_ = false; }

 private:
  MessageSink* sink_;
  bool reported_ = false;
};

}  // namespace korvex
