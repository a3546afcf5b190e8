// korvex-log-analyzer: the desktop program. Analyses capture-the-flag
// console logs into an HTML report and opens it.
#include <QApplication>

#include <csignal>

#include "app/desktop/display_stats.h"
#include "app/desktop/program_icon.h"
#include "app/desktop/services.h"
#include "io/messages.h"
#include "io/termination.h"
#include "korvex_version.h"

int main(int argc, char** argv) {
  // A signal ends the program without leaving a temporary file. The signals
  // stay unblocked, because the browser that opens a report is started by
  // Qt, which would hand it a blocked signal mask.
  korvex::termination::startUnblocked();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QString::fromLatin1(korvex::kProgramTitle));
  QApplication::setApplicationName(QString::fromLatin1(korvex::kProgramTitle));
  QApplication::setApplicationVersion(QString::fromLatin1(korvex::kVersion));
  // Ties the windows to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("korvex-log-analyzer"));
  // Qt's own dialogs and the message boxes carry the icon too.
  QApplication::setWindowIcon(korvex::programIcon());

  // A file-size limit must show as a write error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);

  korvex::DisplayStats window(korvex::platformServices(), korvex::ProgramFolders::ofThisProgram());
  window.show();
  // Ends when the last window closes: an open options window outlives the main one.
  return app.exec();
}
