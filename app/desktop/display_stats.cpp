#include "app/desktop/display_stats.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <climits>

#include "app/desktop/message_box.h"
#include "app/desktop/options_window.h"
#include "app/desktop/program_icon.h"
#include "app/desktop/qt_paths.h"
#include "app/desktop/run_progress_bar.h"
#include "app/desktop/settings_store.h"
#include "app/desktop/twip_layout.h"
#include "shell/host.h"

namespace korvex {
namespace {

constexpr int kClientWidthTwips = 4275;
constexpr int kClientHeightTwips = 3345;
constexpr int kInitialProgressMaximum = 1000;
// The window's own fixed caption: it does not follow the program's version.
constexpr const char* kTitleCaption = "Korvex Log Analyzer 0.80";
// "*.*" would miss files without a dot on Linux.
constexpr const char* kLogFilter = "Log Files (*.log);;All Files (*)";

int toBarUnits(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

class DisplayStats::WindowHost final : public Host {
 public:
  explicit WindowHost(DisplayStats& window) : window_(window) {}

  bool appendMode() const override { return appendMode_; }

  void setAppendMode(bool on) override {
    appendMode_ = on;
    window_.mnuAppend->setChecked(on);
    window_.cmdProcess->setVisible(on);
  }

  void setProcessCaption(std::string_view caption) override {
    window_.cmdProcess->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    // The run holds the event loop, so the new caption must be painted now.
    window_.cmdProcess->repaint();
  }

  std::filesystem::path chooseLog(const std::filesystem::path& initialDir) override {
    const QString chosen =
        window_.services_.openFile(&window_, toQString(initialDir), QString::fromLatin1(kLogFilter));
    paintUncovered();
    if (!chosen.isEmpty()) setBusy(true);
    return chosen.isEmpty() ? std::filesystem::path() : toPath(chosen);
  }

  std::string readSetting(std::string_view key) override {
    const QString value =
        korvex::readSetting(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    return QFile::encodeName(value).toStdString();
  }

  std::filesystem::path programDir() override { return window_.folders_.programDir; }
  std::filesystem::path logDialogDir() override { return window_.folders_.logDialogDir; }
  std::filesystem::path sideFileDir() override { return window_.folders_.sideFileDir; }

  void openDocument(const std::filesystem::path& path) override {
    // Whether a viewer could be started is not the run's concern.
    QDesktopServices::openUrl(QUrl::fromLocalFile(toQString(path)));
  }

  void showMessage(const Message& message) override {
    QMessageBox box(&window_);
    fillMessageBox(box, message);
    const bool wasBusy = busy_;
    setBusy(false);
    window_.services_.runMessageBox(box);
    paintUncovered();
    setBusy(wasBusy);
  }

  // The wait cursor over the program's windows, from the moment a command
  // starts its work until it ends; never over a message box.
  void setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }

  void setVisible(bool visible) override { window_.prgProgress->setVisible(visible); }
  void setMaximum(std::int64_t maximum) override { window_.prgProgress->setMaximum(toBarUnits(maximum)); }
  std::int64_t maximum() const override { return window_.prgProgress->maximum(); }

  void setValue(std::int64_t value) override { window_.prgProgress->showPosition(toBarUnits(value)); }

 private:
  // A run holds the event loop, so the part of the window that a dialog
  // covered would stay unpainted until the run ends: paint it all now.
  void paintUncovered() { window_.repaint(); }

  DisplayStats& window_;
  // Kept here, with the check mark following it: a checkable QAction flips
  // its own mark before its triggered() reaches the Append toggle.
  bool appendMode_ = false;
  bool busy_ = false;
};

DisplayStats::DisplayStats(DesktopServices services, ProgramFolders folders)
    : services_(std::move(services)),
      folders_(std::move(folders)),
      host_(std::make_unique<WindowHost>(*this)) {
  setObjectName(QStringLiteral("DisplayStats"));
  setWindowTitle(QString::fromLatin1(kProgramTitle));
  setWindowIcon(programIcon());
  // The window has a fixed size: no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  buildMenus();
  buildControls();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  Form_Load();
}

// An options window still open when the program ends goes with it.
DisplayStats::~DisplayStats() { delete options_.data(); }

frmOptions* DisplayStats::optionsWindow() const { return options_.data(); }

// The ampersands give the menus and their items access keys (Alt+F, then
// O); none of them has a shortcut.
void DisplayStats::buildMenus() {
  QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuOpen = mnuFile->addAction(QStringLiteral("&Open"));
  mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
  mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
  mnuExit->setObjectName(QStringLiteral("mnuExit"));

  QMenu* mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
  mnuTools->setObjectName(QStringLiteral("mnuTools"));
  mnuAppend = mnuTools->addAction(QStringLiteral("&Append"));
  mnuAppend->setObjectName(QStringLiteral("mnuAppend"));
  mnuAppend->setCheckable(true);
  mnuOptions = mnuTools->addAction(QStringLiteral("&Options"));
  mnuOptions->setObjectName(QStringLiteral("mnuOptions"));

  connect(mnuOpen, &QAction::triggered, this, &DisplayStats::mnuOpen_Click);
  connect(mnuExit, &QAction::triggered, this, &DisplayStats::mnuExit_Click);
  connect(mnuAppend, &QAction::triggered, this, &DisplayStats::mnuAppend_Click);
  connect(mnuOptions, &QAction::triggered, this, &DisplayStats::mnuOptions_Click);
}

void DisplayStats::buildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  // The controls are laid out for 8 pt; the menus keep the user's font.
  client->setFont(layoutFont());
  client->setFixedSize(twipsToPixels(kClientWidthTwips, kClientHeightTwips, *client));
  setCentralWidget(client);

  Label12 = new QLabel(QString::fromLatin1(kTitleCaption), client);
  Label12->setObjectName(QStringLiteral("Label12"));
  QFont titleFont(QStringLiteral("Times New Roman"), 12);
  titleFont.setStyleHint(QFont::Serif);
  Label12->setFont(titleFont);
  placeAt(*Label12, {1035, 840, 2280, 285});
  widenToFit(*Label12);

  cmdProcess = new QPushButton(QStringLiteral("Process"), client);
  cmdProcess->setObjectName(QStringLiteral("cmdProcess"));
  placeAt(*cmdProcess, {1593, 2040, 1215, 375});
  cmdProcess->hide();
  connect(cmdProcess, &QPushButton::clicked, this, &DisplayStats::cmdProcess_Click);

  prgProgress = new RunProgressBar(client);
  prgProgress->setObjectName(QStringLiteral("prgProgress"));
  prgProgress->setRange(0, kInitialProgressMaximum);
  prgProgress->setTextVisible(false);
  placeAt(*prgProgress, {120, 2520, 4040, 375});
  prgProgress->hide();
}

void DisplayStats::Form_Load() { shell_ = std::make_unique<AnalysisShell>(*host_); }

void DisplayStats::Form_QueryUnload() { shell_.reset(); }

void DisplayStats::closeEvent(QCloseEvent* event) {
  Form_QueryUnload();
  event->accept();
}

void DisplayStats::mnuOpen_Click() {
  // Busy once a log has been chosen (the file dialog is the user's time).
  if (shell_) shell_->mnuOpen_Click();
  host_->setBusy(false);
}

void DisplayStats::mnuExit_Click() { close(); }

void DisplayStats::mnuAppend_Click() {
  if (shell_) shell_->mnuAppend_Click();
}

void DisplayStats::mnuOptions_Click() {
  // A closed options window is on its way out; the next one reads the settings anew.
  if (!options_ || !options_->isVisible()) options_ = new frmOptions(services_.browseForDirectory);
  options_->show();
  options_->raise();
  options_->activateWindow();
}

void DisplayStats::cmdProcess_Click() {
  host_->setBusy(true);
  if (shell_) shell_->cmdProcess_Click();
  host_->setBusy(false);
}

}  // namespace korvex
