#include "app/desktop/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "app/desktop/folder_picker.h"
#include "app/desktop/qt_paths.h"
#include "shell/side_dir.h"

namespace korvex {

DesktopServices platformServices() {
  DesktopServices services;
  services.openFile = [](QWidget* parent, const QString& initialDir, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), initialDir, filter);
  };
  services.browseForDirectory = &BrowseForDirectory;
  services.runMessageBox = [](QMessageBox& box) { box.exec(); };
  return services;
}

ProgramFolders ProgramFolders::forProgramIn(const std::filesystem::path& programDir) {
  const bool ownFolder = programFolderHoldsFiles(programDir);
  return {programDir, defaultSideFileDir(programDir), ownFolder ? programDir : toPath(QDir::homePath())};
}

ProgramFolders ProgramFolders::ofThisProgram() {
  return forProgramIn(toPath(QCoreApplication::applicationDirPath()));
}

}  // namespace korvex
