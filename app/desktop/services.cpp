#include "app/desktop/services.h"

#include <QCoreApplication>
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

ProgramFolders ProgramFolders::ofThisProgram() {
  const auto programDir = toPath(QCoreApplication::applicationDirPath());
  return {programDir, defaultSideFileDir(programDir)};
}

}  // namespace korvex
