/*
 * Supplies the dialog hooks that the windows call and derives the program's folders from the place
 * of its executable. ofThisProgram only finds that directory and hands it to forProgramIn, so the
 * folder rules can be applied to any path.
 */
#include "app/desktop/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "app/desktop/file_dialog_columns.h"
#include "app/desktop/folder_picker.h"
#include "app/desktop/qt_paths.h"
#include "shell/side_dir.h"

namespace korvex {

DesktopServices platformServices() {
  DesktopServices services;
  services.openFile = [](QWidget* parent, const QString& initialDir, const QString& filter) {
    QFileDialog dialog(parent, QStringLiteral("Open"), initialDir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    showWholeColumns(dialog);
    // value(0) gives an empty string for an empty list, which callers read as no choice.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  services.browseForDirectory = &BrowseForDirectory;
  services.runMessageBox = [](QMessageBox& box) { box.exec(); };
  return services;
}

ProgramFolders ProgramFolders::forProgramIn(const std::filesystem::path& programDir) {
  const bool ownFolder = programFolderHoldsFiles(programDir);
  return {programDir, defaultSideFileDir(programDir), ownFolder ? programDir : toPath(QDir::homePath())};
}

// Needs the QCoreApplication object to exist already.
ProgramFolders ProgramFolders::ofThisProgram() {
  return forProgramIn(toPath(QCoreApplication::applicationDirPath()));
}

}  // namespace korvex
