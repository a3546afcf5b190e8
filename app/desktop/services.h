#pragma once

#include <QString>

#include <filesystem>
#include <functional>

class QMessageBox;
class QWidget;

namespace korvex {

// The interactive pieces of the platform that the windows use, gathered so
// that tests can answer them instead of a person. Opening the report is not
// here: it goes through QDesktopServices, whose URL handlers serve the same
// purpose.
struct DesktopServices {
  // cmnFile: a file-open dialog starting in initialDir with a Qt filter
  // string; returns the chosen file, or "" when the user chose none.
  std::function<QString(QWidget* parent, const QString& initialDir, const QString& filter)> openFile;
  // The folder picker of the options window (BrowseForDirectory).
  std::function<QString(QWidget* owner, const QString& title, const QString& initialFolder)>
      browseForDirectory;
  // Shows a message box and waits until the user has answered it.
  std::function<void(QMessageBox& box)> runMessageBox;
};

// The real dialogs.
DesktopServices platformServices();

// The program's own folder and the folder of the side files
// ("logoutput.txt", "ignored.txt", "chat.txt", "unknown.txt").
struct ProgramFolders {
  std::filesystem::path programDir;
  std::filesystem::path sideFileDir;

  // The running executable's folder; the side files go there, or to the
  // per-user data folder when it cannot be written to.
  static ProgramFolders ofThisProgram();
};

}  // namespace korvex
