#include "app/desktop/folder_picker.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace korvex {

QString BrowseForDirectory(QWidget* owner, const QString& title, const QString& initialFolder) {
  FolderPicker picker(owner, title, initialFolder);
  if (picker.exec() != QDialog::Accepted) return {};
  return picker.selectedPath();
}

FolderPicker::FolderPicker(QWidget* owner, const QString& title, const QString& initialFolder)
    : QDialog(owner),
      InitialFolder(initialFolder),
      model_(new QFileSystemModel(this)),
      tree_(new QTreeView(this)),
      status_(new QLineEdit(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setWindowTitle(title);

  model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  model_->setReadOnly(true);
  // An empty root path starts the tree at the top of the file system.
  model_->setRootPath(QString());

  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->setSortingEnabled(true);
  tree_->sortByColumn(0, Qt::AscendingOrder);

  // Read-only rather than a label, so a long path can still be read whole.
  status_->setObjectName(QStringLiteral("status"));
  status_->setReadOnly(true);
  status_->setFrame(false);
  status_->setFocusPolicy(Qt::NoFocus);

  auto* prompt = new QLabel(title, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(tree_, 1);
  layout->addWidget(status_);
  layout->addWidget(buttons_);
  resize(360, 420);

  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { BrowseCallback(PickerEvent::SelectionChanged, current); });

  buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
  BrowseCallback(PickerEvent::Initialised, {});
}

void FolderPicker::selectFolder(const QString& folder) {
  const QModelIndex item = model_->index(folder);
  tree_->setCurrentIndex(item);
  if (!item.isValid()) return;
  tree_->scrollTo(item, QAbstractItemView::PositionAtCenter);
  // The model lists folders and sorts them in the background: scroll again
  // whenever the rows above the selection may have moved, until the user
  // picks another folder.
  disconnect(keepSelectionInView_);
  const QPersistentModelIndex selected(item);
  keepSelectionInView_ = connect(model_, &QAbstractItemModel::layoutChanged, this, [this, selected] {
    if (tree_->currentIndex() != selected) {
      disconnect(keepSelectionInView_);
      return;
    }
    tree_->scrollTo(selected, QAbstractItemView::PositionAtCenter);
  });
}

QString FolderPicker::selectedPath() const { return pathOf(tree_->currentIndex()); }

QString FolderPicker::statusText() const { return status_->text(); }

QString FolderPicker::pathOf(const QModelIndex& item) const {
  if (!item.isValid() || !model_->isDir(item)) return {};
  return QDir::toNativeSeparators(model_->filePath(item));
}

void FolderPicker::BrowseCallback(PickerEvent event, const QModelIndex& item) {
  switch (event) {
    case PickerEvent::Initialised: {
      // A folder that does not exist leaves the picker at its own default.
      const QFileInfo initial(InitialFolder);
      selectFolder(initial.isDir() ? initial.absoluteFilePath() : QDir::homePath());
      break;
    }
    case PickerEvent::SelectionChanged: {
      const QString path = pathOf(item);
      buttons_->button(QDialogButtonBox::Ok)->setEnabled(!path.isEmpty());
      // An item without a file-system path leaves the status line as it was.
      if (!path.isEmpty()) {
        status_->setText(path);
        status_->setCursorPosition(static_cast<int>(path.size()));
      }
      break;
    }
  }
}

}  // namespace korvex
