/*
 * Runs a modal folder dialog, with its columns fitted beforehand, and blocks the caller until the
 * user accepts or cancels.
 */
#include "app/desktop/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/desktop/file_dialog_columns.h"

namespace korvex {

QString BrowseForDirectory(QWidget* owner, const QString& title, const QString& initialFolder) {
  const QFileInfo initial(initialFolder);
  const QString start =
      !initialFolder.isEmpty() && initial.isDir() ? initial.absoluteFilePath() : QDir::homePath();
  QFileDialog dialog(owner, title, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  showWholeColumns(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) yields an empty string if nothing is selected, where at(0) would be out of range.
  return QDir::toNativeSeparators(dialog.selectedFiles().value(0));
}

}  // namespace korvex
