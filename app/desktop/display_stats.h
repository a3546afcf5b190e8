#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

#include "app/desktop/services.h"
#include "shell/analysis_run.h"

class QAction;
class QLabel;
class QPushButton;

namespace korvex {

class frmOptions;
class RunProgressBar;

// The main window: the title, the menus File and Tools, the Process button
// of append mode and the progress bar of a run. It hosts the analysis
// (AnalysisShell, which holds Form1 and the statistics lists) and does none
// of it itself. A run is synchronous: it never returns to the event loop
// until it ends, so no second command can start meanwhile.
class DisplayStats : public QMainWindow {
  Q_OBJECT

 public:
  DisplayStats(DesktopServices services, ProgramFolders folders);
  ~DisplayStats() override;

  // The analysis and its data; null once the window has been closed.
  AnalysisShell* shell() { return shell_.get(); }
  // The options window while it is open.
  frmOptions* optionsWindow() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The window as the analysis sees it. A class of its own because Host's
  // Progress::setVisible would otherwise override QWidget::setVisible.
  class WindowHost;

  void buildMenus();
  void buildControls();
  void Form_Load();
  void Form_QueryUnload();
  void mnuOpen_Click();
  void mnuExit_Click();
  void mnuAppend_Click();
  void mnuOptions_Click();
  void cmdProcess_Click();

  DesktopServices services_;
  ProgramFolders folders_;
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<AnalysisShell> shell_;
  QPointer<frmOptions> options_;

  QAction* mnuOpen = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuAppend = nullptr;
  QAction* mnuOptions = nullptr;
  QLabel* Label12 = nullptr;
  QPushButton* cmdProcess = nullptr;
  RunProgressBar* prgProgress = nullptr;
};

}  // namespace korvex
