// The dialogs the windows show: Qt's folder dialog behind Browse, Qt's file
// dialog behind File > Open, and the message boxes, all in the user's font.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

#include "app/desktop/display_stats.h"
#include "app/desktop/folder_picker.h"
#include "app/desktop/services.h"
#include "app/desktop/settings_store.h"
#include "shell/host.h"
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

// The columns of a file dialog's detail view narrower than their texts,
// once it shows `entries` rows with every detail filled in; "" when none is.
// Gives up after a few seconds, and says so.
class ColumnCheck {
 public:
  explicit ColumnCheck(int entries) : entries_(entries) { clock_.start(); }

  // Called at every look at the dialog; true once the verdict is in.
  bool look(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>();
    if (view == nullptr) return finish("no detail view");
    const QAbstractItemModel& model = *view->model();
    const QModelIndex folder = view->rootIndex();
    bool filledIn = model.rowCount(folder) == entries_;
    for (int row = 0; filledIn && row < entries_; ++row) {
      filledIn = !model.index(row, 2, folder).data().toString().isEmpty();  // the type comes last
    }
    QStringList cut;
    for (int column = 0; filledIn && column < view->header()->count(); ++column) {
      const int needed = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column);
      const int has = view->header()->sectionSize(column);
      if (needed > has) {
        cut << QStringLiteral("%1 needs %2 px, has %3")
                   .arg(model.headerData(column, Qt::Horizontal).toString())
                   .arg(needed)
                   .arg(has);
      }
    }
    if (filledIn && cut.isEmpty()) return finish({});
    if (clock_.elapsed() > 5000) return finish(filledIn ? cut.join(", ") : "the folder never filled in");
    return false;
  }

  QString verdict;

 private:
  bool finish(const QString& why) {
    verdict = why;
    return true;
  }

  int entries_;
  QElapsedTimer clock_;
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
  void dialogColumnsShowTheirWholeTexts_data();
  void dialogColumnsShowTheirWholeTexts();
  void messageBoxesKeepTheUsersFontAndFitTheirTitle();

 private:
  QTemporaryDir root_;
  QFont userFont_;  // the application's font before any window of the program exists
};

void DialogsTest::initTestCase() {
  QVERIFY2(settingsAreRedirected(), qPrintable("settings would go to " + settingsLocation()));
  forgetSettings();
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

void DialogsTest::dialogColumnsShowTheirWholeTexts_data() {
  QTest::addColumn<bool>("folders");
  QTest::newRow("File > Open") << false;
  QTest::newRow("Browse") << true;
}

// Qt's own dialog makes its Size, Type and Date Modified columns too narrow
// for sizes in MiB, type names such as "application log" and dates with
// seconds.
void DialogsTest::dialogColumnsShowTheirWholeTexts() {
  QFETCH(bool, folders);
  Workspace workspace;
  const QString logs = workspace.path(QStringLiteral("logs"));
  QVERIFY(QDir().mkpath(logs + "/older matches"));
  QFile big(logs + "/big.log");
  QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(200'000'000));  // 190.73 MiB, sparse
  big.close();
  writeSetting(kSettingInputDir, logs);
  ColumnCheck check(folders ? 1 : 2);
  DialogAnswerer answerer([&](QFileDialog& dialog) {
    if (check.look(dialog)) dialog.reject();
  });
  if (folders) {
    BrowseForDirectory(nullptr, QStringLiteral("Select A Directory"), logs);
  } else {
    DisplayStats window(platformServices(), workspace.folders());
    window.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
  }
  forgetSettings();
  QVERIFY2(check.verdict.isEmpty(), qPrintable(check.verdict));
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
