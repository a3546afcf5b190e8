#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/messages.h"
#include "io/progress.h"

namespace korvex {

inline constexpr const char* kSettingInputDir = "InputDir";
inline constexpr const char* kSettingOutputDir = "OutputDir";

// What the analysis needs from the program around it: the desktop window or
// the command line. Messages and the progress bar come with it.
class Host : public MessageSink, public Progress {
 public:
  // Append mode: the check mark of Tools > Append; setting it also shows or
  // hides the Process button.
  virtual bool appendMode() const = 0;
  virtual void setAppendMode(bool on) = 0;
  virtual void setProcessCaption(std::string_view caption) = 0;

  // The file-open dialog, starting in initialDir, offering "*.log" first;
  // returns the chosen log, or an empty path when the user chose none.
  virtual std::filesystem::path chooseLog(const std::filesystem::path& initialDir) = 0;

  // The logs the next calls of chooseLog will return, in order, when they are
  // known already (the command line's list): they may be read ahead.
  virtual std::vector<std::filesystem::path> upcomingLogs() const { return {}; }

  // A setting of section "Main"; "" when never saved.
  virtual std::string readSetting(std::string_view key) = 0;

  virtual std::filesystem::path programDir() = 0;
  // Where the file-open dialog starts when no input folder is saved.
  virtual std::filesystem::path logDialogDir() { return programDir(); }
  // Where "logoutput.txt", "ignored.txt", "chat.txt" and "unknown.txt" go.
  virtual std::filesystem::path sideFileDir() = 0;

  // Opens a document with the application the system associates with it.
  virtual void openDocument(const std::filesystem::path& path) = 0;
};

}  // namespace korvex
