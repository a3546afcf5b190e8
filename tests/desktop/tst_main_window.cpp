// The main window driving real runs over sample logs: start state, append
// mode, Open and Process, the progress bar, messages, and closing.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "app/desktop/display_stats.h"
#include "app/desktop/options_window.h"
#include "app/desktop/qt_paths.h"
#include "app/desktop/settings_store.h"
#include "shell/host.h"
#include "test_support.h"

using namespace korvex;
using namespace korvex::test;

namespace {

// The files a reporting run leaves in the side folder, compared by name with those under a
// fixture's expected/side.
const QStringList kSideFiles{"logoutput.txt", "ignored.txt", "chat.txt", "unknown.txt"};

// What reached the screen while a run held the event loop: the bar's
// position at each of its paints, with the Process button's caption at that
// moment, and the button's caption at each of its own paints.
class PaintLog : public QObject {
 public:
  struct BarPaint {
    int value;
    QString caption;
  };

  // The log only listens: it becomes an event filter on both widgets, and Qt takes it off again
  // when the log is destroyed.
  PaintLog(QProgressBar* bar, QPushButton* button) : bar_(bar), button_(button) {
    bar_->installEventFilter(this);
    button_->installEventFilter(this);
  }

  QList<BarPaint> barPaints;
  QStringList buttonPaints;

 protected:
  // A filter sees the paint event before the widget does, so the value and caption read here are
  // the ones about to be drawn. Returning false lets the widget go on and paint.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (watched == bar_) barPaints.append({bar_->value(), button_->text()});
    if (watched == button_) buttonPaints.append(button_->text());
    return false;
  }

 private:
  QProgressBar* bar_;
  QPushButton* button_;
};

// Calls back at every paint of the watched widgets.
class PaintWatch : public QObject {
 public:
  // The callback runs just before the widget paints itself, and whatever it captures by reference
  // must live as long as the watch.
  PaintWatch(const QList<QWidget*>& widgets, std::function<void(QWidget*)> onPaint)
      : onPaint_(std::move(onPaint)) {
    for (QWidget* widget : widgets) widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because the filter is installed on widgets only.
    if (event->type() == QEvent::Paint) onPaint_(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  std::function<void(QWidget*)> onPaint_;
};

// Looks at the form's ten tables and at the shell's text lists, and stops at the first one with an
// entry. The shell must still exist, so this cannot be asked after the window has closed.
bool everythingEmpty(AnalysisShell& shell) {
  Form1& form = shell.form();
  for (const Table* table : {&form.List1, &form.List2, &form.List3, &form.List4, &form.List5,
                             &form.List6, &form.List7, &form.List8, &form.List9, &form.List10}) {
    if (table->count() != 0) return false;
  }
  for (const TextList* list : shell.lists().columns()) {
    if (list->count() != 0) return false;
  }
  return true;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and each of its data rows, so no
// settings, files or window state carry over from one to the next.
class MainWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void startsWithMenusOnlyAndAppendOff();
  void windowsCarryTheProgramIcon();
  void accessKeysOpenTheMenus_data();
  void accessKeysOpenTheMenus();
  void appendToggleShowsProcessAndEmptiesTables();
  void openAnalysesTheLogAndOpensTheReport();
  void openPaintsEveryProgressPosition();
  void wholeWindowIsPaintedOnceTheFileDialogCloses();
  void waitCursorWhileACommandWorks_data();
  void waitCursorWhileACommandWorks();
  void appendOpenOnlyLoadsAndProcessReportsAll();
  void processButtonReadsProcessingDuringItsRun();
  void fileDialogStartsInInputDirOrProgramDir_data();
  void fileDialogStartsInInputDirOrProgramDir();
  void failedOpenShowsItsMessage_data();
  void failedOpenShowsItsMessage();
  void processBeforeAnyLoadSaysWhatToDo();
  void runWithOptionsOpenUsesSavedValues();
  void closingLeavesOptionsWindowOpen_data();
  void closingLeavesOptionsWindowOpen();

 private:
  // Returns the full path of the copy, or an empty string if copying failed, which the fake file
  // dialog would hand on as a cancelled choice.
  QString copyLog(const QString& fixtureLog, const QString& to);
  // A failed check returns from this helper only: the test is marked as failed, but its remaining
  // lines still run.
  void requireSameSideFiles(const QString& fixtureName);
  // Gives null for an unknown name or a wrong type, and the callers use the result unchecked, so a
  // renamed widget crashes the test.
  template <class T>
  T* child(const char* name) {
    return window_->findChild<T*>(QString::fromLatin1(name));
  }

  // Declared in the order of dependence: members are destroyed in reverse, so the window goes
  // before the services and folders it uses.
  std::unique_ptr<Workspace> workspace_;
  std::unique_ptr<FakeServices> fake_;
  std::unique_ptr<OpenedUrls> opened_;
  std::unique_ptr<DisplayStats> window_;
};

void MainWindowTest::initTestCase() {
  // A failure here makes Qt Test skip the test functions, so init() never gets to clear settings
  // that belong to the user.
  QVERIFY2(settingsAreRedirected(), qPrintable("settings would go to " + settingsLocation()));
}

void MainWindowTest::init() {
  // Cleared before the window is built, so that nothing saved by an earlier test can reach it.
  forgetSettings();
  workspace_ = std::make_unique<Workspace>();
  QVERIFY(workspace_->isValid());
  fake_ = std::make_unique<FakeServices>();
  opened_ = std::make_unique<OpenedUrls>();
  // The services point into fake_, so fake_ has to exist before the window and stay in place while
  // the window lives.
  window_ = std::make_unique<DisplayStats>(fake_->services(), workspace_->folders());
  window_->show();
  // Several tests count paints, and a window that is not yet exposed receives none.
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MainWindowTest::cleanup() {
  // The window goes first because its services still point to fake_; the scratch folder goes last,
  // once nothing can write to it any more.
  window_.reset();
  opened_.reset();
  fake_.reset();
  workspace_.reset();
}

QString MainWindowTest::copyLog(const QString& fixtureLog, const QString& to) {
  const QString target = workspace_->path(to);
  if (!copyFile(fixture(fixtureLog), target)) return {};
  return target;
}

void MainWindowTest::requireSameSideFiles(const QString& fixtureName) {
  for (const QString& name : kSideFiles) {
    // Stops at the first file that differs and names it in the failure message.
    QVERIFY2(readBytes(workspace_->sideDir() + '/' + name) ==
                 readBytes(fixture(fixtureName + "/expected/side/" + name)),
             qPrintable(name + " differs"));
  }
}

void MainWindowTest::startsWithMenusOnlyAndAppendOff() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("Korvex Log Analyzer"));

  // Collects texts in menu order, with the & that marks the access key. A separator would add an
  // empty text, so the comparison below also shows that there are none.
  QStringList menus;
  QStringList items;
  for (QAction* menuAction : window_->menuBar()->actions()) {
    menus << menuAction->text();
    for (QAction* item : menuAction->menu()->actions()) {
      items << item->text();
      QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text() + " has a shortcut"));
    }
  }
  QCOMPARE(menus, QStringList({"&File", "&Tools"}));
  QCOMPARE(items, QStringList({"&Open", "E&xit", "&Append", "&Options"}));

  auto* append = child<QAction>("mnuAppend");
  QVERIFY(append->isCheckable());
  QVERIFY(!append->isChecked());
  QVERIFY(!child<QPushButton>("cmdProcess")->isVisible());
  auto* bar = child<QProgressBar>("prgProgress");
  QVERIFY(!bar->isVisible());
  QCOMPARE(bar->minimum(), 0);
  // With a range of 0 to 1000, a value of 10 stands for one percent; the progress tests count on
  // this maximum.
  QCOMPARE(bar->maximum(), 1000);
  QVERIFY(everythingEmpty(*window_->shell()));
}

void MainWindowTest::windowsCarryTheProgramIcon() {
  // Opens the options window, so that the loop below has both windows to look at.
  child<QAction>("mnuOptions")->trigger();
  for (QWidget* window : {static_cast<QWidget*>(window_.get()),
                          static_cast<QWidget*>(window_->optionsWindow())}) {
    const QIcon icon = window->windowIcon();
    QVERIFY2(!icon.isNull(), qPrintable(window->objectName()));
    // From the title bar to a large task switcher.
    for (int size : {16, 32, 48, 256}) {
      // The exact size must be listed: a 256 pixel picture that could be scaled down to 48 does
      // not count.
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    }
  }
  // The options window does not close along with the main window, so the test closes it itself.
  window_->optionsWindow()->close();
}

// O occurs under both menus, as Open and as Options, so these rows also show that the key goes to
// the menu that was opened.
void MainWindowTest::accessKeysOpenTheMenus_data() {
  QTest::addColumn<int>("menuKey");
  QTest::addColumn<QString>("menuName");
  QTest::addColumn<int>("itemKey");
  QTest::addColumn<QString>("command");
  QTest::newRow("Alt+F, O") << int(Qt::Key_F) << "mnuFile" << int(Qt::Key_O) << "open";
  QTest::newRow("Alt+F, X") << int(Qt::Key_F) << "mnuFile" << int(Qt::Key_X) << "exit";
  QTest::newRow("Alt+T, A") << int(Qt::Key_T) << "mnuTools" << int(Qt::Key_A) << "append";
  QTest::newRow("Alt+T, O") << int(Qt::Key_T) << "mnuTools" << int(Qt::Key_O) << "options";
}

void MainWindowTest::accessKeysOpenTheMenus() {
  QFETCH(int, menuKey);
  QFETCH(QString, menuName);
  QFETCH(int, itemKey);
  QFETCH(QString, command);
  window_->activateWindow();
  // Alt and a letter reach the menu bar only while the window is active, and the window system
  // activates it in its own time.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));

  QTest::keyClick(window_.get(), Qt::Key(menuKey), Qt::AltModifier);
  auto* menu = window_->findChild<QMenu*>(menuName);
  QTRY_VERIFY(menu->isVisible());
  // The second key is sent to the open menu itself, without Alt, as it is the menu that looks for
  // the item's letter.
  QTest::keyClick(menu, Qt::Key(itemKey));
  QTRY_VERIFY(!menu->isVisible());

  // No answer is queued, so the dialog counts as cancelled, but the request for it is still
  // recorded.
  if (command == "open") QCOMPARE(fake_->fileDialogs.size(), 1);
  if (command == "exit") QTRY_VERIFY(!window_->isVisible());
  if (command == "append") QVERIFY(child<QAction>("mnuAppend")->isChecked());
  if (command == "options") {
    QVERIFY(window_->optionsWindow() != nullptr && window_->optionsWindow()->isVisible());
    window_->optionsWindow()->close();
  }
}

// Toggles Append both ways, each time with loaded results present, since tables that were empty
// already would prove nothing.
void MainWindowTest::appendToggleShowsProcessAndEmptiesTables() {
  fake_->fileAnswers << copyLog("ctf-crlf/logs/game.log", "logs/game.log");
  child<QAction>("mnuOpen")->trigger();
  // This run is made with Append off and leaves the tables filled, which gives the switch below
  // something to clear.
  QVERIFY2(!everythingEmpty(*window_->shell()), "an Open run keeps its results");

  auto* append = child<QAction>("mnuAppend");
  auto* process = child<QPushButton>("cmdProcess");
  append->trigger();
  QVERIFY(append->isChecked());
  QVERIFY(process->isVisible());
  QCOMPARE(process->text(), QStringLiteral("Process"));
  QVERIFY(everythingEmpty(*window_->shell()));

  // The copy made above is still in the scratch folder, so its path is enough for the second load.
  fake_->fileAnswers << workspace_->path("logs/game.log");
  child<QAction>("mnuOpen")->trigger();
  append->trigger();
  QVERIFY(!append->isChecked());
  QVERIFY(!process->isVisible());
  QVERIFY(everythingEmpty(*window_->shell()));
}

void MainWindowTest::openAnalysesTheLogAndOpensTheReport() {
  // A folder name that a careless path-to-URL conversion would break.
  const QString folder = QStringLiteral("logs #1 100% \u00e9");
  // In a URL parsed from plain text, # would start a fragment and cut the path off after "logs ",
  // and % would start an escape. The é checks a name outside ASCII.
  const QString log = copyLog("ctf-crlf/logs/game.log", folder + "/game.log");
  fake_->fileAnswers << log;
  child<QAction>("mnuOpen")->trigger();

  // No output folder is saved, so the report lands beside the log, under the log's name with the
  // ending html.
  const QString report = workspace_->path(folder + "/game.html");
  QCOMPARE(opened_->urls.size(), 1);
  QVERIFY(opened_->urls.front().isLocalFile());
  QCOMPARE(opened_->urls.front().toLocalFile(), report);
  const QByteArray reportBytes = readBytes(report);
  QVERIFY(reportBytes == readBytes(fixture("ctf-crlf/expected/logs/game.html")));
  requireSameSideFiles("ctf-crlf");
  // A successful run says nothing: the opened report is the only answer to the user.
  QVERIFY(fake_->boxes.isEmpty());
  QVERIFY(!child<QProgressBar>("prgProgress")->isVisible());
  QVERIFY(!child<QPushButton>("cmdProcess")->isVisible());

  // The command-line program writes the same report for the same log.
  const QString cliLog = copyLog("ctf-crlf/logs/game.log", "cli/game.log");
  QProcess cli;
  // The command-line run gets a folder of its own for log, report and side files, so it cannot
  // overwrite what the window wrote.
  cli.start(QStringLiteral(KORVEX_CLI), {"--quiet", "--side-dir", workspace_->path("cli"), cliLog});
  // False if the program could not be started or is still running when the default wait ends, so a
  // hang becomes a failure.
  QVERIFY(cli.waitForFinished());
  QCOMPARE(cli.exitCode(), 0);
  QVERIFY(readBytes(workspace_->path("cli/game.html")) == reportBytes);
}

// Compares two records of one run: the values set on the bar, from its signal, and the values it
// had when painted.
void MainWindowTest::openPaintsEveryProgressPosition() {
  auto* bar = child<QProgressBar>("prgProgress");
  PaintLog painted(bar, child<QPushButton>("cmdProcess"));
  // The signal comes only when the value changes, so setting the same position twice adds one
  // entry at most.
  QSignalSpy positions(bar, &QProgressBar::valueChanged);
  fake_->fileAnswers << copyLog("many-players/logs/season.log", "logs/season.log");
  child<QAction>("mnuOpen")->trigger();

  QVERIFY(positions.size() > 4);
  QCOMPARE(positions.front().front().toInt(), 10);
  QCOMPARE(positions.back().front().toInt(), bar->maximum());
  // Every position the run set reached the screen, in order, while it ran.
  qsizetype next = 0;
  // Walks the paints and moves on in the list of positions at each match. With positions 10, 500,
  // 1000 and paints 10, 10, 500, 1000, next goes 1, 1, 2, 3, so repeated paints do no harm.
  // Without the paint of 500 it would stay at 1 and the comparison below would fail.
  for (const PaintLog::BarPaint& paint : painted.barPaints) {
    if (next < positions.size() && paint.value == positions[next].front().toInt()) ++next;
  }
  QCOMPARE(next, positions.size());
  QVERIFY(!bar->isVisible());
}

// A run holds the event loop: whatever the file dialog covered must be
// painted before the run starts, not after it ends.
void MainWindowTest::wholeWindowIsPaintedOnceTheFileDialogCloses() {
  auto* title = child<QWidget>("Label12");
  auto* bar = child<QProgressBar>("prgProgress");
  QList<QWidget*> painted;
  QList<QWidget*> paintedBeforeTheBar;
  PaintWatch watch({title, window_->menuBar(), bar}, [&](QWidget* widget) {
    // The list is copied before the bar adds itself, so it holds what was painted ahead of the
    // bar.
    if (widget == bar && paintedBeforeTheBar.isEmpty()) paintedBeforeTheBar = painted;
    painted << widget;
  });
  // Forgets the paints from before the dialog closed: only those after it show that the covered
  // area was redrawn.
  fake_->onFileDialogClosed = [&] { painted.clear(); };
  fake_->fileAnswers << copyLog("ctf-crlf/logs/game.log", "logs/game.log");
  child<QAction>("mnuOpen")->trigger();

  // Checked first, because without a paint of the bar there is no copied list for the next two
  // checks to judge.
  QVERIFY2(painted.contains(bar), "the run showed no progress");
  QVERIFY2(paintedBeforeTheBar.contains(title), "the title waited for the run");
  QVERIFY2(paintedBeforeTheBar.contains(window_->menuBar()), "the menu bar waited for the run");
}

// Covers a run from each command, a run that fails, and one that never starts, as the cursor has
// to be restored on each of these ways out.
void MainWindowTest::waitCursorWhileACommandWorks_data() {
  QTest::addColumn<QString>("log");
  QTest::addColumn<bool>("process");
  QTest::newRow("Open") << "logs/game.log" << false;
  QTest::newRow("Process") << "logs/game.log" << true;
  QTest::newRow("Open of a missing log") << "logs/missing.log" << false;
  QTest::newRow("Open cancelled") << QString() << false;
}

void MainWindowTest::waitCursorWhileACommandWorks() {
  QFETCH(QString, log);
  QFETCH(bool, process);
  // Copied for all rows; the row for a missing log names another file, which is never created.
  copyLog("ctf-crlf/logs/game.log", "logs/game.log");
  auto* bar = child<QProgressBar>("prgProgress");
  QList<bool> busyAtBarPaints;
  PaintWatch watch({bar}, [&](QWidget*) {
    // An override cursor of another shape does not count: it must be the wait cursor.
    busyAtBarPaints << (QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor);
  });
  bool busyInDialog = false;
  // The hook runs while the dialog still counts as open, when the user should see the normal
  // cursor.
  fake_->onFileDialogClosed = [&] { busyInDialog = QApplication::overrideCursor() != nullptr; };
  // With Append on, Open only loads, so in this row the run comes from the click on Process.
  if (process) child<QAction>("mnuAppend")->trigger();
  fake_->fileAnswers << (log.isEmpty() ? QString() : workspace_->path(log));
  child<QAction>("mnuOpen")->trigger();
  if (process) child<QPushButton>("cmdProcess")->click();

  QVERIFY(!busyInDialog);
  QVERIFY2(!busyAtBarPaints.contains(false), "the run showed the normal cursor");
  // The fake noted the cursor while each box was shown; a message waits for the user, so the
  // program must not look busy then.
  for (const FakeServices::Box& box : fake_->boxes) QVERIFY2(!box.busyCursor, qPrintable(box.text));
  // Override cursors are stacked, so one set without a matching restore would still be found here.
  QVERIFY2(QApplication::overrideCursor() == nullptr, "the wait cursor outlived the command");
}

void MainWindowTest::appendOpenOnlyLoadsAndProcessReportsAll() {
  auto* bar = child<QProgressBar>("prgProgress");
  // Watches from before the first load, so that any movement of the bar during the three loads
  // would be caught.
  QSignalSpy positions(bar, &QProgressBar::valueChanged);
  child<QAction>("mnuAppend")->trigger();
  // The order matters: the report is named after the log loaded last, here third.html.
  for (const char* name : {"first", "second", "third"}) {
    fake_->fileAnswers << copyLog(QStringLiteral("append-three/logs/%1.log").arg(name),
                                  QStringLiteral("logs/%1.log").arg(name));
    child<QAction>("mnuOpen")->trigger();
  }
  QVERIFY2(positions.isEmpty(), "loading alone never shows the progress bar");
  QVERIFY(opened_->urls.isEmpty());
  QVERIFY(!QFile::exists(workspace_->sideDir() + "/unknown.txt"));
  // Shows that the loads did store something, so the missing report and side files are not due to
  // loads that did nothing.
  QVERIFY(window_->shell()->form().List1.count() > 0);

  child<QPushButton>("cmdProcess")->click();
  QCOMPARE(opened_->urls.size(), 1);
  QCOMPARE(opened_->urls.front().toLocalFile(), workspace_->path("logs/third.html"));
  QVERIFY(readBytes(workspace_->path("logs/third.html")) ==
          readBytes(fixture("append-three/expected/logs/third.html")));
  requireSameSideFiles("append-three");
  // Processing uses up the loaded logs but leaves append mode on, ready for the next set.
  QVERIFY(everythingEmpty(*window_->shell()));
  QVERIFY(child<QAction>("mnuAppend")->isChecked());
  QVERIFY(child<QPushButton>("cmdProcess")->isVisible());
  QVERIFY(!bar->isVisible());
  QVERIFY(fake_->boxes.isEmpty());
}

void MainWindowTest::processButtonReadsProcessingDuringItsRun() {
  auto* bar = child<QProgressBar>("prgProgress");
  auto* process = child<QPushButton>("cmdProcess");
  child<QAction>("mnuAppend")->trigger();
  fake_->fileAnswers << copyLog("ctf-crlf/logs/game.log", "logs/game.log");
  child<QAction>("mnuOpen")->trigger();

  // Created after the load, so the log holds only paints from the Process run.
  PaintLog painted(bar, process);
  process->click();

  // One paint is taken off as the last below, and at least one more must remain for the caption
  // check to mean anything.
  QVERIFY(painted.barPaints.size() > 1);
  // The caption is back to "Process" by the time the full bar is painted, so the last paint is
  // checked apart from those before it.
  const PaintLog::BarPaint last = painted.barPaints.takeLast();
  QCOMPARE(last.value, bar->maximum());
  QCOMPARE(last.caption, QStringLiteral("Process"));
  for (const PaintLog::BarPaint& paint : painted.barPaints) {
    QCOMPARE(paint.caption, QStringLiteral("Processing"));
  }
  QVERIFY(painted.buttonPaints.contains(QStringLiteral("Processing")));
  // The button itself must have been repainted with its old caption, not merely have had its text
  // set back.
  QCOMPARE(painted.buttonPaints.back(), QStringLiteral("Process"));
  QCOMPARE(process->text(), QStringLiteral("Process"));
}

void MainWindowTest::fileDialogStartsInInputDirOrProgramDir_data() {
  QTest::addColumn<QString>("inputDir");
  QTest::addColumn<bool>("programDirWritable");
  QTest::addColumn<QString>("expected");  // "program", "home" or "saved"
  QTest::newRow("InputDir saved") << QStringLiteral("saved logs") << true << "saved";
  QTest::newRow("InputDir empty") << QString() << true << "program";
  // Installed in a folder of the system, as in /usr/bin.
  QTest::newRow("InputDir empty, program folder read-only") << QString() << false << "home";
  QTest::newRow("InputDir saved, program folder read-only") << QStringLiteral("saved logs") << false
                                                            << "saved";
}

void MainWindowTest::fileDialogStartsInInputDirOrProgramDir() {
  QFETCH(QString, inputDir);
  QFETCH(bool, programDirWritable);
  QFETCH(QString, expected);
  // Root may write anywhere, but nobody may create files in /proc.
  const QString programDir = programDirWritable ? workspace_->programDir() : QStringLiteral("/proc");
  // Replaces the window from init(), since the folders are given at construction. This one is
  // never shown, but its actions can be triggered all the same.
  window_ = std::make_unique<DisplayStats>(fake_->services(), ProgramFolders::forProgramIn(toPath(programDir)));
  const QString saved = inputDir.isEmpty() ? QString() : workspace_->path(inputDir);
  // Written after the window was built, so the test passes only if the folder is read when Open is
  // chosen. The folder itself is not created, and the dialog is still given it as saved.
  writeSetting(kSettingInputDir, saved);
  fake_->fileAnswers << QString();
  child<QAction>("mnuOpen")->trigger();

  QCOMPARE(fake_->fileDialogs.size(), 1);
  // Turns the row's word into a path. For "home" the program folder is /proc, where no file can be
  // created, so the start falls back to the home folder.
  const QString start = expected == "saved" ? saved : expected == "home" ? QDir::homePath() : programDir;
  QCOMPARE(fake_->fileDialogs.front().initialDir, start);
  QCOMPARE(fake_->fileDialogs.front().filter, QStringLiteral("Log Files (*.log);;All Files (*)"));
}

// The first two patterns are closed by $ and must match the whole text; the third leaves the end
// open because the message goes on with a path.
void MainWindowTest::failedOpenShowsItsMessage_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("outputDir");
  QTest::addColumn<QString>("textPattern");
  QTest::addColumn<int>("icon");
  QTest::addColumn<bool>("namesTheLog");
  QTest::addColumn<QString>("nextStep");
  QTest::newRow("no file chosen") << QString() << QString() << "^Choose a file!$"
                                  << int(QMessageBox::NoIcon) << false << QString();
  QTest::newRow("log missing") << "logs/missing.log" << QString() << "^File Not Found$"
                               << int(QMessageBox::Critical) << true << QString();
  QTest::newRow("output folder missing")
      << "logs/game.log" << "no such folder" << "^Cannot write the report .*no such folder"
      << int(QMessageBox::Critical) << false
      << QStringLiteral("Choose another output folder in Tools > Options.");
}

void MainWindowTest::failedOpenShowsItsMessage() {
  QFETCH(QString, answer);
  QFETCH(QString, outputDir);
  QFETCH(QString, textPattern);
  QFETCH(int, icon);
  QFETCH(bool, namesTheLog);
  QFETCH(QString, nextStep);
  // The log is there in all rows, so in the last row only the output folder can be the cause of
  // the failure.
  copyLog("ctf-crlf/logs/game.log", "logs/game.log");
  // The path is saved but the folder is not created, which is what makes writing the report fail.
  if (!outputDir.isEmpty()) writeSetting(kSettingOutputDir, workspace_->path(outputDir));
  const QString log = answer.isEmpty() ? QString() : workspace_->path(answer);
  fake_->fileAnswers << log;
  child<QAction>("mnuOpen")->trigger();

  QCOMPARE(fake_->boxes.size(), 1);
  const FakeServices::Box& box = fake_->boxes.front();
  QCOMPARE(box.title, QStringLiteral("Korvex Log Analyzer"));
  QVERIFY2(QRegularExpression(textPattern).match(box.text).hasMatch(), qPrintable(box.text));
  QCOMPARE(int(box.icon), icon);
  QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // The log's path is looked for in the informative text, since the main text is only "File Not
  // Found".
  if (namesTheLog) QVERIFY2(box.informativeText.contains(log), qPrintable(box.informativeText));
  if (!nextStep.isEmpty()) QCOMPARE(box.informativeText, nextStep);
  QVERIFY(opened_->urls.isEmpty());
  // The bar must be hidden again even when the run broke off before its end.
  QVERIFY(!child<QProgressBar>("prgProgress")->isVisible());
}

void MainWindowTest::processBeforeAnyLoadSaysWhatToDo() {
  // Turning Append on is what shows the Process button, and nothing has been loaded at this point.
  child<QAction>("mnuAppend")->trigger();
  child<QPushButton>("cmdProcess")->click();

  QCOMPARE(fake_->boxes.size(), 1);
  QCOMPARE(fake_->boxes.front().text, QStringLiteral("Nothing loaded yet: open a log with File > Open first."));
  QCOMPARE(fake_->boxes.front().informativeText, QString());
  QCOMPARE(fake_->boxes.front().icon, QMessageBox::Critical);
  QVERIFY(opened_->urls.isEmpty());
  // The caption has to read "Process" after a refused run as well as after a completed one.
  QCOMPARE(child<QPushButton>("cmdProcess")->text(), QStringLiteral("Process"));
}

void MainWindowTest::runWithOptionsOpenUsesSavedValues() {
  // Both output folders exist, so a report could be written to either and its place shows which
  // value was used.
  QDir().mkpath(workspace_->path("saved out"));
  QDir().mkpath(workspace_->path("typed out"));
  writeSetting(kSettingInputDir, workspace_->path("saved in"));
  writeSetting(kSettingOutputDir, workspace_->path("saved out"));
  child<QAction>("mnuOptions")->trigger();
  frmOptions* options = window_->optionsWindow();
  QVERIFY(options != nullptr);
  // Text is only typed into the fields and never confirmed, so the saved values must stay in
  // force.
  options->findChild<QLineEdit*>("txtInputDir")->setText(workspace_->path("typed in"));
  options->findChild<QLineEdit*>("txtOutputDir")->setText(workspace_->path("typed out"));

  fake_->fileAnswers << copyLog("ctf-crlf/logs/game.log", "logs/game.log");
  child<QAction>("mnuOpen")->trigger();

  // The dialog starts in the saved input folder, although the field shows another one by now.
  QCOMPARE(fake_->fileDialogs.front().initialDir, workspace_->path("saved in"));
  QCOMPARE(opened_->urls.size(), 1);
  QCOMPARE(opened_->urls.front().toLocalFile(), workspace_->path("saved out/game.html"));
  QVERIFY(QFile::exists(workspace_->path("saved out/game.html")));
  QVERIFY(!QFile::exists(workspace_->path("typed out/game.html")));
  QVERIFY(options->isVisible());
}

void MainWindowTest::closingLeavesOptionsWindowOpen_data() {
  QTest::addColumn<bool>("viaExit");
  QTest::newRow("File > Exit") << true;
  QTest::newRow("close box") << false;
}

void MainWindowTest::closingLeavesOptionsWindowOpen() {
  QFETCH(bool, viaExit);
  child<QAction>("mnuOptions")->trigger();
  // A QPointer turns null if the window is destroyed, so it is never left pointing at a deleted
  // window.
  QPointer<frmOptions> options = window_->optionsWindow();
  bool optionsOutlivedMain = false;
  bool optionsClosedByTest = false;

  // Run the program's event loop as main() does: it must go on after the
  // main window closes and end when the options window closes.
  QTimer::singleShot(0, window_.get(), [&] {
    if (viaExit) {
      child<QAction>("mnuExit")->trigger();
    } else {
      window_->close();
    }
    // Queued from within the first callback, so it runs in a later turn of the loop, after the
    // close. If closing the main window ended the loop, it would not run before exec() returned,
    // and optionsClosedByTest would stay false.
    QTimer::singleShot(0, options, [&] {
      optionsOutlivedMain = options->isVisible();
      // Closes the last open window, which is what ends exec() with 0.
      options->findChild<QPushButton*>("cmdCancel")->click();
      optionsClosedByTest = true;
    });
  });
  QTimer watchdog;  // only for a program that would never end
  watchdog.setSingleShot(true);
  // Exit code 1 makes the comparison below fail after 30 seconds, where the test would otherwise
  // hang.
  connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
  watchdog.start(30000);
  QCOMPARE(QApplication::exec(), 0);

  // exec() also returns 0 if the program ends too early, along with the main window, so the flag
  // is needed to tell the two apart.
  QVERIFY2(optionsClosedByTest, "closing the main window ended the program");
  QVERIFY(optionsOutlivedMain);
  QVERIFY(!window_->isVisible());
  // The test still owns the window object, so it can be asked after closing, but its shell is
  // already gone.
  QVERIFY2(window_->shell() == nullptr, "Form1 goes with the window");
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
