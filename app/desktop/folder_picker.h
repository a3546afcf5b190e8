#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QFileSystemModel;
class QLineEdit;
class QModelIndex;
class QTreeView;

namespace korvex {

// BrowseForDirectory: lets the user pick a folder, starting at
// initialFolder (or at the home folder when that does not exist). Returns
// the chosen folder's path, or "" when the user cancelled.
QString BrowseForDirectory(QWidget* owner, const QString& title, const QString& initialFolder);

// The picker itself: a tree of folders from the top of the file system, a
// status line with the full path of the folder under the cursor, OK and
// Cancel. Only folders are listed, so only a folder can be confirmed.
class FolderPicker : public QDialog {
  Q_OBJECT

 public:
  FolderPicker(QWidget* owner, const QString& title, const QString& initialFolder);

  // Moves the selection to folder, opening the tree down to it.
  void selectFolder(const QString& folder);
  // The selected folder in the platform's notation; "" when none is selected.
  QString selectedPath() const;
  QString statusText() const;

 private:
  enum class PickerEvent { Initialised, SelectionChanged };

  // Keeps the selection and the status line in step with the picker's events.
  void BrowseCallback(PickerEvent event, const QModelIndex& item);
  QString pathOf(const QModelIndex& item) const;

  QString InitialFolder;
  QFileSystemModel* model_;
  QTreeView* tree_;
  QLineEdit* status_;
  QDialogButtonBox* buttons_;
  QMetaObject::Connection keepSelectionInView_;
};

}  // namespace korvex
