// The folder picker over a scratch folder tree: where it starts, its status
// line, and what BrowseForDirectory returns for each way out.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "app/desktop/folder_picker.h"
#include "app/desktop/twip_layout.h"

using namespace korvex;

namespace {

// Expected paths go through the same conversion as the picker's texts; on Linux it changes
// nothing.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Relies on the picker having a button box that holds the wanted button; the result is used
// without a null check.
QPushButton* pickerButton(FolderPicker& picker, QDialogButtonBox::StandardButton which) {
  return picker.findChild<QDialogButtonBox*>()->button(which);
}

}  // namespace

// The tests share one scratch tree, made in initTestCase() and removed with the test object, so
// none of them may change it.
class FolderPickerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void startsAtInitialFolderOrHome_data();
  void startsAtInitialFolderOrHome();
  void statusLineFollowsTheSelection();
  void browseReturnsConfirmedFolderOrEmpty_data();
  void browseReturnsConfirmedFolderOrEmpty();

 private:
  QTemporaryDir root_;
};

void FolderPickerTest::initTestCase() {
  QVERIFY(root_.isValid());
  // mkpath() creates the parents too, so this gives both "logs" and "logs/old".
  QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("logs/old")));
  QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("reports \u00e9")));
  useLayoutFontSize();
}

// The missing folder and the empty field both lead to the home folder; "no such folder" is
// deliberately never created.
void FolderPickerTest::startsAtInitialFolderOrHome_data() {
  QTest::addColumn<QString>("initial");
  QTest::addColumn<bool>("exists");
  QTest::newRow("existing folder") << QStringLiteral("logs/old") << true;
  QTest::newRow("missing folder") << QStringLiteral("no such folder") << false;
  QTest::newRow("empty field") << QString() << false;
}

void FolderPickerTest::startsAtInitialFolderOrHome() {
  QFETCH(QString, initial);
  QFETCH(bool, exists);
  // An empty field has to stay empty here, because filePath() of an empty name would give the
  // scratch folder itself, which exists.
  const QString initialFolder = initial.isEmpty() ? QString() : root_.filePath(initial);
  FolderPicker picker(nullptr, QStringLiteral("Select A Directory"), initialFolder);

  const QString expected = native(exists ? initialFolder : QDir::homePath());
  QCOMPARE(picker.windowTitle(), QStringLiteral("Select A Directory"));
  QCOMPARE(picker.selectedPath(), expected);
  QCOMPARE(picker.statusText(), expected);
  QVERIFY(pickerButton(picker, QDialogButtonBox::Ok)->isEnabled());
}

void FolderPickerTest::statusLineFollowsTheSelection() {
  // Starts at another folder than the one selected next, so that the status line has to change to
  // pass.
  FolderPicker picker(nullptr, QStringLiteral("Select A Directory"), root_.filePath("logs"));
  picker.selectFolder(root_.filePath(QStringLiteral("reports \u00e9")));
  QCOMPARE(picker.statusText(), native(root_.filePath(QStringLiteral("reports \u00e9"))));

  // Nothing with a file-system path selected: the status line keeps its
  // text, and there is nothing to confirm.
  picker.findChild<QTreeView*>()->setCurrentIndex(QModelIndex());
  QCOMPARE(picker.statusText(), native(root_.filePath(QStringLiteral("reports \u00e9"))));
  QCOMPARE(picker.selectedPath(), QString());
  QVERIFY(!pickerButton(picker, QDialogButtonBox::Ok)->isEnabled());
}

void FolderPickerTest::browseReturnsConfirmedFolderOrEmpty_data() {
  QTest::addColumn<int>("way");  // 0 OK, 1 Cancel, 2 close box
  QTest::addColumn<bool>("returnsFolder");
  QTest::newRow("OK") << 0 << true;
  QTest::newRow("Cancel") << 1 << false;
  QTest::newRow("close box") << 2 << false;
}

void FolderPickerTest::browseReturnsConfirmedFolderOrEmpty() {
  QFETCH(int, way);
  QFETCH(bool, returnsFolder);
  const QString folder = root_.filePath(QStringLiteral("logs/old"));
  QString seenTitle;
  // BrowseForDirectory blocks in the dialog's own event loop, so the click is queued beforehand
  // and runs once that loop turns.
  QTimer::singleShot(0, [&] {
    auto* picker = qobject_cast<FolderPicker*>(QApplication::activeModalWidget());
    if (picker == nullptr) return;
    seenTitle = picker->windowTitle();
    if (way == 0) pickerButton(*picker, QDialogButtonBox::Ok)->click();
    if (way == 1) pickerButton(*picker, QDialogButtonBox::Cancel)->click();
    // close() takes the same path as the title bar's close box, without touching a button.
    if (way == 2) picker->close();
  });
  const QString chosen = BrowseForDirectory(nullptr, QStringLiteral("Select A Directory"), folder);

  QCOMPARE(seenTitle, QStringLiteral("Select A Directory"));
  // The starting folder is never changed in the dialog, so OK returns just that folder, and the
  // other two ways out return an empty string.
  QCOMPARE(chosen, returnsFolder ? native(folder) : QString());
}

QTEST_MAIN(FolderPickerTest)
#include "tst_folder_picker.moc"
