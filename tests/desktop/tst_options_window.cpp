// The options window opened from Tools > Options: what it reads, what OK,
// Cancel and the close box save, the Browse buttons, and its one instance.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

#include "app/desktop/display_stats.h"
#include "app/desktop/options_window.h"
#include "app/desktop/settings_store.h"
#include "io/messages.h"
#include "shell/host.h"
#include "test_support.h"

using namespace korvex;
using namespace korvex::test;

// Each data row runs against a fresh workspace, fresh fakes and a fresh main window, which init()
// builds and cleanup() takes down. The tests work the options window as a user would, through its
// named widgets, and then look at the settings, the fake folder picker and the window's
// visibility.
class OptionsWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();

  void fieldsShowSavedSettings_data();
  void fieldsShowSavedSettings();
  void okSavesBothFieldsAndCloses_data();
  void okSavesBothFieldsAndCloses();
  void valuesLiveInSectionMainOfTheProgramsStore();
  void cancelAndCloseBoxSaveNothing_data();
  void cancelAndCloseBoxSaveNothing();
  void enterPressesOkAndEscCancel_data();
  void enterPressesOkAndEscCancel();
  void browseFillsFieldUnlessCancelled_data();
  void browseFillsFieldUnlessCancelled();
  void optionsAgainBringsTheSameWindow();

 private:
  frmOptions* openOptions();
  // Searches the window that options_ points to, so openOptions() has to succeed first. A wrong
  // name gives null, which the tests dereference unchecked.
  QLineEdit* field(const char* name) { return options_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
  QPushButton* button(const char* name) {
    return options_->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  void saveSettings(const QString& inputDir, const QString& outputDir);

  std::unique_ptr<Workspace> workspace_;
  std::unique_ptr<FakeServices> fake_;
  std::unique_ptr<DisplayStats> window_;
  // Turns null by itself when the window is deleted, so the tests can still ask about a window
  // that OK, Cancel or the close box has done away with.
  QPointer<frmOptions> options_;
};

void OptionsWindowTest::initTestCase() {
  // Runs before any test because init() clears the settings and the tests overwrite them. When
  // this check fails, Qt Test runs none of the test functions, and the user's own settings stay
  // untouched.
  QVERIFY2(settingsAreRedirected(), qPrintable("settings would go to " + settingsLocation()));
}

void OptionsWindowTest::init() {
  // Comes before the main window is built. The "never saved" row and the Browse test rely on
  // starting with no saved folders.
  forgetSettings();
  workspace_ = std::make_unique<Workspace>();
  fake_ = std::make_unique<FakeServices>();
  window_ = std::make_unique<DisplayStats>(fake_->services(), workspace_->folders());
  window_->show();
}

void OptionsWindowTest::cleanup() {
  // fieldsShowSavedSettings leaves its options window open, so the wait below also demands that
  // destroying the main window gets rid of that one.
  window_.reset();
  // A closed options window is deleted once control is back in the event loop.
  QTRY_VERIFY(options_.isNull());
  // The fakes and the workspace go last, since the main window was built from both.
  fake_.reset();
  workspace_.reset();
}

frmOptions* OptionsWindowTest::openOptions() {
  // Goes through the menu action rather than building a frmOptions, so the main window decides
  // whether to make a window or bring back the one it has. The result may be null, which is why
  // callers wrap the call in QVERIFY.
  window_->findChild<QAction*>(QStringLiteral("mnuOptions"))->trigger();
  options_ = window_->optionsWindow();
  return options_;
}

void OptionsWindowTest::saveSettings(const QString& inputDir, const QString& outputDir) {
  writeSetting(kSettingInputDir, inputDir);
  writeSetting(kSettingOutputDir, outputDir);
}

void OptionsWindowTest::fieldsShowSavedSettings_data() {
  QTest::addColumn<bool>("saved");
  QTest::addColumn<QString>("inputDir");
  QTest::addColumn<QString>("outputDir");
  // Nothing is written for this row. A null QString compares equal to an empty one, so the
  // expected values simply mean blank fields.
  QTest::newRow("never saved") << false << QString() << QString();
  // The space, the accented letters, the # and the comma have to survive the trip through the
  // settings file. QSettings, for one, reads an unquoted comma in an ini file as a list separator.
  // The trailing slash must not be trimmed either.
  QTest::newRow("saved") << true << QStringLiteral("/home/me/game logs/\u00e9t\u00e9")
                         << QStringLiteral("/srv/reports #2, old/");
}

void OptionsWindowTest::fieldsShowSavedSettings() {
  QFETCH(bool, saved);
  QFETCH(QString, inputDir);
  QFETCH(QString, outputDir);
  if (saved) saveSettings(inputDir, outputDir);
  QVERIFY(openOptions());
  QCOMPARE(options_->windowTitle(), QStringLiteral("Options"));
  QCOMPARE(field("txtInputDir")->text(), inputDir);
  QCOMPARE(field("txtOutputDir")->text(), outputDir);
}

void OptionsWindowTest::okSavesBothFieldsAndCloses_data() {
  QTest::addColumn<QString>("inputDir");
  QTest::addColumn<QString>("outputDir");
  // The closing backslash must be stored as typed; a backslash is also the escape character of the
  // ini format.
  QTest::newRow("folders typed") << QStringLiteral("/data/logs") << QStringLiteral("C:\\out\\");
  // Emptying a field has to overwrite the old folder, not leave it in place.
  QTest::newRow("fields emptied") << QString() << QString();
  QTest::newRow("one of two") << QString() << QStringLiteral("/data/reports");
}

void OptionsWindowTest::okSavesBothFieldsAndCloses() {
  QFETCH(QString, inputDir);
  QFETCH(QString, outputDir);
  // These values differ from those in each row, so a field that OK failed to save would show up as
  // its old folder.
  saveSettings(QStringLiteral("/old/in"), QStringLiteral("/old/out"));
  QVERIFY(openOptions());
  field("txtInputDir")->setText(inputDir);
  field("txtOutputDir")->setText(outputDir);
  button("cmdOK")->click();

  // Read right after the click, with no turn of the event loop between, so OK must save within the
  // click itself.
  QCOMPARE(readSetting(kSettingInputDir), inputDir);
  QCOMPARE(readSetting(kSettingOutputDir), outputDir);
  // A closed window may be deleted already or only hidden until the event loop runs; both count as
  // closed.
  QVERIFY(!options_ || !options_->isVisible());
}

void OptionsWindowTest::valuesLiveInSectionMainOfTheProgramsStore() {
  QVERIFY(openOptions());
  field("txtInputDir")->setText(QStringLiteral("/data/logs"));
  field("txtOutputDir")->clear();
  button("cmdOK")->click();

  const QString file = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                           .filePath(QStringLiteral("Korvex Log Analyzer/Korvex Log Analyzer.conf"));
  // Opens the file by its path instead of calling readSetting(), so the place, the section and the
  // key names are checked on their own.
  QSettings stored(file, QSettings::IniFormat);
  QCOMPARE(stored.childGroups(), QStringList{"Main"});
  QCOMPARE(stored.value("Main/InputDir").toString(), QStringLiteral("/data/logs"));
  // A missing key also reads as an empty string, so the comparison below could not tell an empty
  // value from one that was never written.
  QVERIFY2(stored.contains("Main/OutputDir"), "an empty field is saved too");
  QCOMPARE(stored.value("Main/OutputDir").toString(), QString());
}

void OptionsWindowTest::cancelAndCloseBoxSaveNothing_data() {
  QTest::addColumn<bool>("viaCancel");
  QTest::newRow("Cancel") << true;
  QTest::newRow("close box") << false;
}

void OptionsWindowTest::cancelAndCloseBoxSaveNothing() {
  QFETCH(bool, viaCancel);
  saveSettings(QStringLiteral("/old/in"), QStringLiteral("/old/out"));
  QVERIFY(openOptions());
  fake_->folderAnswers << QStringLiteral("/picked");
  button("cmdBrowseIn")->click();
  // Makes sure the field really changed before the window is dismissed; otherwise the unchanged
  // settings further down would prove nothing.
  QCOMPARE(field("txtInputDir")->text(), QStringLiteral("/picked"));
  field("txtOutputDir")->setText(QStringLiteral("/typed"));

  if (viaCancel) {
    button("cmdCancel")->click();
  } else {
    options_->close();
  }
  QVERIFY(!options_ || !options_->isVisible());
  QCOMPARE(readSetting(kSettingInputDir), QStringLiteral("/old/in"));
  QCOMPARE(readSetting(kSettingOutputDir), QStringLiteral("/old/out"));

  // Opened anew, the window reads the settings again.
  QVERIFY(openOptions());
  // Neither "/picked" nor "/typed" may come back. options_ now follows this second window, so
  // cleanup() waits for this one.
  QCOMPARE(field("txtInputDir")->text(), QStringLiteral("/old/in"));
  QCOMPARE(field("txtOutputDir")->text(), QStringLiteral("/old/out"));
  options_->close();
}

void OptionsWindowTest::enterPressesOkAndEscCancel_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("saves");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<int>("browsed");
  QTest::newRow("Enter in a field") << "txtOutputDir" << int(Qt::Key_Return) << true << true << 0;
  // The keypad's Enter has a key code of its own, Key_Enter, apart from the main key's Key_Return,
  // so each needs a row.
  QTest::newRow("Enter on the keypad") << "txtInputDir" << int(Qt::Key_Enter) << true << true << 0;
  QTest::newRow("Esc in a field") << "txtOutputDir" << int(Qt::Key_Escape) << false << true << 0;
  QTest::newRow("Esc on OK") << "cmdOK" << int(Qt::Key_Escape) << false << true << 0;
  // As in any dialog, Enter presses the button that has the focus.
  QTest::newRow("Enter on Browse") << "cmdBrowseIn" << int(Qt::Key_Return) << false << false << 1;
}

void OptionsWindowTest::enterPressesOkAndEscCancel() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(bool, saves);
  QFETCH(bool, closes);
  QFETCH(int, browsed);
  saveSettings(QStringLiteral("/old/in"), QStringLiteral("/old/out"));
  QVERIFY(openOptions());
  field("txtInputDir")->setText(QStringLiteral("/new/in"));
  field("txtOutputDir")->setText(QStringLiteral("/new/out"));
  auto* focused = options_->findChild<QWidget*>(focus);
  // keyClick() delivers the key to the widget it is given. The focus is set as well because the
  // button that Enter presses can depend on it.
  focused->setFocus();
  QTest::keyClick(focused, Qt::Key(key));

  // The stored folders tell which button acted: "/new/..." means OK, "/old/..." means Cancel or
  // Browse. The check on closing then separates those two: Esc closes the window, Enter on Browse
  // leaves it open.
  QCOMPARE(readSetting(kSettingInputDir), saves ? QStringLiteral("/new/in") : QStringLiteral("/old/in"));
  QCOMPARE(readSetting(kSettingOutputDir), saves ? QStringLiteral("/new/out") : QStringLiteral("/old/out"));
  QCOMPARE(!options_ || !options_->isVisible(), closes);
  QCOMPARE(fake_->pickers.size(), browsed);
  if (options_) options_->close();
}

void OptionsWindowTest::browseFillsFieldUnlessCancelled_data() {
  QTest::addColumn<QString>("browse");
  QTest::addColumn<QString>("fieldName");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("expected");
  QTest::newRow("input, folder chosen") << "cmdBrowseIn" << "txtInputDir" << "/chosen" << "/chosen";
  // An empty answer stands for a cancelled picker, and the field must then keep "/current" instead
  // of being blanked.
  QTest::newRow("input, cancelled") << "cmdBrowseIn" << "txtInputDir" << QString() << "/current";
  QTest::newRow("output, folder chosen") << "cmdBrowseOut" << "txtOutputDir" << "/chosen" << "/chosen";
  QTest::newRow("output, cancelled") << "cmdBrowseOut" << "txtOutputDir" << QString() << "/current";
}

void OptionsWindowTest::browseFillsFieldUnlessCancelled() {
  QFETCH(QString, browse);
  QFETCH(QString, fieldName);
  QFETCH(QString, answer);
  QFETCH(QString, expected);
  QVERIFY(openOptions());
  QLineEdit* edited = options_->findChild<QLineEdit*>(fieldName);
  // Serves twice: as the folder the picker should start in, and as the text a cancelled picker
  // must leave alone.
  edited->setText(QStringLiteral("/current"));
  fake_->folderAnswers << answer;
  options_->findChild<QPushButton*>(browse)->click();

  QCOMPARE(fake_->pickers.size(), 1);
  QCOMPARE(fake_->pickers.front().title, QStringLiteral("Select A Directory"));
  // The start folder can only come from the field, as the settings are empty in this test.
  QCOMPARE(fake_->pickers.front().initialFolder, QStringLiteral("/current"));
  QCOMPARE(edited->text(), expected);
  QVERIFY2(readSetting(kSettingInputDir).isEmpty() && readSetting(kSettingOutputDir).isEmpty(),
           "Browse alone saves nothing");
  options_->close();
}

void OptionsWindowTest::optionsAgainBringsTheSameWindow() {
  QVERIFY(openOptions());
  // Kept apart because openOptions() assigns options_ again; the two pointers are compared below.
  frmOptions* first = options_;
  QVERIFY(first->parentWidget() == nullptr);
  QCOMPARE(first->windowModality(), Qt::NonModal);
  // Unsaved text marks this instance. A rebuilt window, or one that read the settings again, would
  // show an empty field.
  field("txtInputDir")->setText(QStringLiteral("/left here"));

  // The main window's commands still work meanwhile.
  window_->findChild<QAction*>(QStringLiteral("mnuAppend"))->trigger();
  QVERIFY(window_->findChild<QPushButton*>(QStringLiteral("cmdProcess"))->isVisible());

  QCOMPARE(openOptions(), first);
  QCOMPARE(field("txtInputDir")->text(), QStringLiteral("/left here"));
  int shown = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // topLevelWidgets() lists hidden windows too, so only visible ones are counted.
    if (qobject_cast<frmOptions*>(top) && top->isVisible()) ++shown;
  }
  QCOMPARE(shown, 1);
  options_->close();
}

QTEST_MAIN(OptionsWindowTest)
#include "tst_options_window.moc"
