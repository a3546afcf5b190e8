/*
 * Keeps desktop tests away from the user's settings, dialogs and browser, and supplies them with
 * fixtures and scratch folders. The callbacks from FakeServices take their answers from lists the
 * test fills beforehand and record what was asked, while OpenedUrls receives file URLs for as long
 * as it lives. A test program has to check settingsAreRedirected() before it calls
 * forgetSettings(), which really does empty the store it finds.
 */
#include "test_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "app/desktop/qt_paths.h"
#include "app/desktop/settings_store.h"
#include "io/messages.h"

namespace korvex::test {

QString fixture(const QString& relativePath) {
  return QStringLiteral(KORVEX_FIXTURES "/") + relativePath;
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool copyFile(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).absolutePath());
  // QFile::copy() refuses to overwrite, so an earlier file of that name has to go first.
  QFile::remove(to);
  return QFile::copy(from, to);
}

bool settingsAreRedirected() {
  const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The added slash keeps a sibling from matching: with a home of /tmp/cfg, /tmp/cfg2/app.conf is
  // rejected.
  return !home.isEmpty() && settingsLocation().startsWith(QDir(home).absolutePath() + '/');
}

void forgetSettings() {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kProgramTitle),
                  QString::fromLatin1(kProgramTitle));
  store.clear();
  store.sync();
}

QFont chooseUserFont() {
  QFont chosen = QApplication::font();
  chosen.setPointSize(11);
  QApplication::setFont(chosen);
  return QApplication::font();
}

DesktopServices FakeServices::services() {
  DesktopServices services;
  // The callbacks hold a pointer to this object, which must therefore outlive any window that uses
  // them.
  services.openFile = [this](QWidget*, const QString& initialDir, const QString& filter) {
    fileDialogs.append({initialDir, filter});
    if (onFileDialogClosed) onFileDialogClosed();
    // Answers are used up in order, and a list that has run out counts as a cancelled dialog.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
  };
  services.browseForDirectory = [this](QWidget*, const QString& title, const QString& initialFolder) {
    pickers.append({title, initialFolder});
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
  };
  services.runMessageBox = [this](QMessageBox& box) {
    // Shown and closed at once, so that it has the size it would have on screen.
    box.show();
    boxes.append({box.windowTitle(), box.text(), box.informativeText(), box.icon(),
                  box.standardButtons(), box.font(), box.width(),
                  QApplication::overrideCursor() != nullptr});
    box.hide();
  };
  return services;
}

OpenedUrls::OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }

OpenedUrls::~OpenedUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void OpenedUrls::open(const QUrl& url) { urls.append(url); }

Workspace::Workspace() {
  QDir().mkpath(programDir());
  QDir().mkpath(sideDir());
}

ProgramFolders Workspace::folders() const {
  return {toPath(programDir()), toPath(sideDir()), toPath(programDir())};
}

}  // namespace korvex::test
