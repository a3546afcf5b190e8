// The dialogs the windows show: Qt's folder dialog behind Browse, Qt's file
// dialog behind File > Open, and the message boxes, all in the user's font.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "app/desktop/display_stats.h"
#include "app/desktop/folder_picker.h"
#include "app/desktop/services.h"
#include "test_support.h"

using namespace korvex;
using namespace korvex::test;

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Answers the file dialogs as they come up, and accepts any message box,
// for as long as it lives.
class DialogAnswerer {
 public:
  explicit DialogAnswerer(std::function<void(QFileDialog&)> answer) : answer_(std::move(answer)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && dialog->isVisible()) {
        ++fileDialogs;
        answer_(*dialog);
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->accept();
      }
    });
    poll_.start(10);
  }

  int fileDialogs = 0;

 private:
  std::function<void(QFileDialog&)> answer_;
  QTimer poll_;
};

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void folderDialogIsQtsFoldersOnly_data();
  void folderDialogIsQtsFoldersOnly();
  void folderDialogReturnsTheChosenFolderOrEmpty_data();
  void folderDialogReturnsTheChosenFolderOrEmpty();
  void fileDialogKeepsTheUsersFont();
  void messageBoxesKeepTheUsersFontAndFitTheirTitle();

 private:
  QTemporaryDir root_;
  QFont userFont_;  // the application's font before any window of the program exists
};

void DialogsTest::initTestCase() {
  userFont_ = chooseUserFont();
  QVERIFY(root_.isValid());
  QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("logs/old")));
  QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("reports \u00e9")));
}

void DialogsTest::folderDialogIsQtsFoldersOnly_data() {
  QTest::addColumn<QString>("initial");
  QTest::addColumn<bool>("exists");
  QTest::newRow("existing folder") << QStringLiteral("logs/old") << true;
  QTest::newRow("missing folder") << QStringLiteral("no such folder") << false;
  QTest::newRow("empty field") << QString() << false;
}

void DialogsTest::folderDialogIsQtsFoldersOnly() {
  QFETCH(QString, initial);
  QFETCH(bool, exists);
  const QString initialFolder = initial.isEmpty() ? QString() : root_.filePath(initial);
  QString title;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  bool foldersOnly = false;
  QString start;
  QFont font;
  DialogAnswerer answerer([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    mode = dialog.fileMode();
    foldersOnly = dialog.testOption(QFileDialog::ShowDirsOnly);
    start = dialog.directory().absolutePath();
    font = dialog.font();
    dialog.reject();
  });
  const QString chosen =
      platformServices().browseForDirectory(nullptr, QStringLiteral("Select A Directory"), initialFolder);

  QCOMPARE(answerer.fileDialogs, 1);
  QCOMPARE(title, QStringLiteral("Select A Directory"));
  QCOMPARE(mode, QFileDialog::Directory);
  QVERIFY(foldersOnly);
  QCOMPARE(start, exists ? initialFolder : QDir::homePath());
  QCOMPARE(font, userFont_);
  QCOMPARE(chosen, QString());
}

void DialogsTest::folderDialogReturnsTheChosenFolderOrEmpty_data() {
  QTest::addColumn<bool>("confirm");
  QTest::newRow("chosen") << true;
  QTest::newRow("cancelled") << false;
}

void DialogsTest::folderDialogReturnsTheChosenFolderOrEmpty() {
  QFETCH(bool, confirm);
  const QString folder = root_.filePath(QStringLiteral("reports \u00e9"));
  DialogAnswerer answerer([&](QFileDialog& dialog) {
    if (!confirm) {
      dialog.reject();
      return;
    }
    // selectFile() leaves the name field alone while it has the focus, which
    // it gets when the dialog becomes active, at a moment of its own.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    dialog.selectFile(folder);
    static_cast<QDialog&>(dialog).accept();  // what the Choose button does
  });
  const QString chosen = BrowseForDirectory(nullptr, QStringLiteral("Select A Directory"), root_.path());
  QCOMPARE(chosen, confirm ? native(folder) : QString());
}

void DialogsTest::fileDialogKeepsTheUsersFont() {
  Workspace workspace;
  DisplayStats window(platformServices(), workspace.folders());
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QString start;
  QFont font;
  // Cancelled: the command ends after "Choose a file!", which is answered too.
  DialogAnswerer answerer([&](QFileDialog& dialog) {
    mode = dialog.fileMode();
    start = dialog.directory().absolutePath();
    font = dialog.font();
    dialog.reject();
  });
  window.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();

  QCOMPARE(answerer.fileDialogs, 1);
  QCOMPARE(mode, QFileDialog::ExistingFile);
  QCOMPARE(start, workspace.programDir());
  QCOMPARE(font, userFont_);
}

void DialogsTest::messageBoxesKeepTheUsersFontAndFitTheirTitle() {
  Workspace workspace;
  FakeServices fake;
  DisplayStats window(fake.services(), workspace.folders());
  window.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();  // "Choose a file!"

  QCOMPARE(fake.boxes.size(), 1);
  const FakeServices::Box& box = fake.boxes.front();
  QCOMPARE(box.text, QStringLiteral("Choose a file!"));
  QCOMPARE(box.font, userFont_);
  // The window manager draws the title, mostly in bold, beside an icon and
  // three buttons: the box is wider than the title with room for those.
  QFont bold = box.font;
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  QVERIFY2(box.width >= metrics.horizontalAdvance(box.title) + 4 * metrics.height(),
           qPrintable(QString::number(box.width)));
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
