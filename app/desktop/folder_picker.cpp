#include "app/desktop/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace korvex {

QString BrowseForDirectory(QWidget* owner, const QString& title, const QString& initialFolder) {
  const QFileInfo initial(initialFolder);
  const QString start =
      !initialFolder.isEmpty() && initial.isDir() ? initial.absoluteFilePath() : QDir::homePath();
  const QString chosen =
      QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
  return QDir::toNativeSeparators(chosen);
}

}  // namespace korvex
