#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

#include "app/desktop/services.h"

namespace korvex::test {

// A sample log or expected output under tests/fixtures.
QString fixture(const QString& relativePath);
QByteArray readBytes(const QString& path);

// Copies a file over any file of that name, creating the target's folder.
bool copyFile(const QString& from, const QString& to);

// Fails unless the settings store lies under this test's own
// XDG_CONFIG_HOME, so no test can touch the user's settings.
bool settingsAreRedirected();
// Removes every saved value.
void forgetSettings();

// Sets the application's font as a user's desktop would, at a size other
// than the 8 pt of the windows' layout, and returns it.
QFont chooseUserFont();

// Answers the windows' dialogs as a person would, and remembers what they
// were asked.
class FakeServices {
 public:
  struct FileDialogCall {
    QString initialDir;
    QString filter;
  };
  struct PickerCall {
    QString title;
    QString initialFolder;
  };
  struct Box {
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QFont font;
    int width;        // as shown
    bool busyCursor;  // whether the wait cursor was up meanwhile
  };

  QStringList fileAnswers;    // one per Open; "" is a cancelled dialog
  QStringList folderAnswers;  // one per Browse; "" is a cancelled picker
  QList<FileDialogCall> fileDialogs;
  QList<PickerCall> pickers;
  QList<Box> boxes;
  // Called as the file dialog closes, before its answer reaches the window.
  std::function<void()> onFileDialogClosed;

  DesktopServices services();
};

// Catches the requests to open a local file (the report) instead of a browser.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  OpenedUrls();
  ~OpenedUrls() override;
  QList<QUrl> urls;

 public Q_SLOTS:
  void open(const QUrl& url);
};

// A scratch folder with the program folder, the side-file folder and room
// for logs.
class Workspace {
 public:
  Workspace();
  bool isValid() const { return dir_.isValid(); }
  QString path(const QString& relative) const { return dir_.filePath(relative); }
  ProgramFolders folders() const;
  QString programDir() const { return path(QStringLiteral("program")); }
  QString sideDir() const { return path(QStringLiteral("side")); }

 private:
  QTemporaryDir dir_;
};

}  // namespace korvex::test
