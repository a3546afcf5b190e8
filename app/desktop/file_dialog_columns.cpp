#include "app/desktop/file_dialog_columns.h"

#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace korvex {
namespace {

// What a column's texts need (QTreeView hides the function QAbstractItemView
// offers).
int contentWidth(const QAbstractItemView& view, int column) { return view.sizeHintForColumn(column); }

void fitColumns(QTreeView& view) {
  QHeaderView& header = *view.header();
  if (header.count() < 2 || !view.isVisible()) return;
  int othersNeed = 0;
  for (int column = 1; column < header.count(); ++column) {
    const int width = std::max(header.sectionSize(column), contentWidth(view, column));
    header.resizeSection(column, width);
    othersNeed += width;
  }
  const int room = view.viewport()->width() - othersNeed;
  // The names take the rest, and at least what they need.
  header.resizeSection(0, std::max(contentWidth(view, 0), room));
}

// Fits the columns whenever what they show or the room they have changes:
// the folder's entries and their details arrive a few at a time after the
// folder has been read, and the dialog is laid out when it is shown and when
// the user resizes it. The changes come in bursts; one fit follows each.
class ColumnFitter : public QObject {
 public:
  explicit ColumnFitter(QTreeView& view) : QObject(&view), view_(view), viewport_(view.viewport()) {
    fit_.setSingleShot(true);
    fit_.setInterval(0);
    connect(&fit_, &QTimer::timeout, this, [this] { fitColumns(view_); });
    const auto schedule = [this] { fit_.start(); };
    QAbstractItemModel* shown = view.model();
    connect(shown, &QAbstractItemModel::rowsInserted, this, schedule);
    connect(shown, &QAbstractItemModel::dataChanged, this, schedule);
    connect(shown, &QAbstractItemModel::layoutChanged, this, schedule);
    connect(shown, &QAbstractItemModel::modelReset, this, schedule);
    viewport_->installEventFilter(this);
  }

 protected:
  // Compares with the viewport as it was at the start: the viewport still
  // sends events while the view is destroyed, when the view may no longer be
  // asked for anything.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == viewport_) fit_.start();
    return false;
  }

 private:
  QTreeView& view_;
  QObject* const viewport_;
  QTimer fit_;
};

}  // namespace

void showWholeColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>();
  if (view == nullptr || view->model() == nullptr) return;
  new ColumnFitter(*view);
}

}  // namespace korvex
