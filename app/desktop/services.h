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

// The program's own folder, the folder of the side files ("logoutput.txt",
// "ignored.txt", "chat.txt", "unknown.txt") and the folder in which
// File > Open starts when no input folder is saved.
struct ProgramFolders {
  std::filesystem::path programDir;
  std::filesystem::path sideFileDir;
  std::filesystem::path logDialogDir;

  // For a program in programDir: the side files and the Open dialog use
  // that folder; when it cannot be written to (an installed program), the
  // side files go to the per-user data folder and the dialog starts in the
  // home folder.
  static ProgramFolders forProgramIn(const std::filesystem::path& programDir);
  // For the running executable.
  static ProgramFolders ofThisProgram();
};

}  // namespace korvex
