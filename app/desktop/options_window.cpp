/*
 * Builds a fixed-size dialog from twip coordinates, fills its two fields from the settings store
 * and writes them back on OK. The constructor creates the controls first, then sets the font, the
 * pixel size and the label widths, connects the buttons and finally loads the saved values. Both
 * Browse buttons go through one helper that changes only a field's text, so a picked folder
 * reaches the store only through OK.
 */
#include "app/desktop/options_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/desktop/program_icon.h"
#include "app/desktop/settings_store.h"
#include "app/desktop/twip_layout.h"
#include "shell/host.h"

namespace korvex {
namespace {

// At 96 dpi the client area comes to 6870 / 15 = 458 by 2370 / 15 = 158 pixels.
constexpr int kClientWidthTwips = 6870;
constexpr int kClientHeightTwips = 2370;
constexpr const char* kPickerTitle = "Select A Directory";

// Control needs a (text, parent) constructor; for a line edit the caption is its initial text. The
// parent owns the new control and deletes it.
template <class Control>
Control* makeControl(QWidget* parent, const char* name, const char* caption, const Twips& where) {
  auto* control = new Control(QString::fromLatin1(caption), parent);
  control->setObjectName(QString::fromLatin1(name));
  placeAt(*control, where);
  return control;
}

}  // namespace

frmOptions::frmOptions(FolderBrowser browseForDirectory)
    : browseForDirectory_(std::move(browseForDirectory)),
      Label1(makeControl<QLabel>(this, "Label1", "Input Directory", {120, 480, 1335, 255})),
      txtInputDir(makeControl<QLineEdit>(this, "txtInputDir", "", {1440, 450, 4095, 285})),
      cmdBrowseIn(makeControl<QPushButton>(this, "cmdBrowseIn", "Browse", {5640, 480, 1095, 255})),
      Label2(makeControl<QLabel>(this, "Label2", "Output Directory", {120, 1080, 1335, 255})),
      txtOutputDir(makeControl<QLineEdit>(this, "txtOutputDir", "", {1440, 1050, 4095, 285})),
      cmdBrowseOut(makeControl<QPushButton>(this, "cmdBrowseOut", "Browse", {5640, 1080, 1095, 255})),
      cmdOK(makeControl<QPushButton>(this, "cmdOK", "OK", {2160, 1680, 1215, 495})),
      cmdCancel(makeControl<QPushButton>(this, "cmdCancel", "Cancel", {3720, 1680, 1215, 495})) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("Options"));
  setWindowIcon(programIcon());
  // A fixed-size dialog: a title and a close box, nothing to maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The dialog must be created with new, since closing it deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  // Has to come before fitInFrontOf, which measures the labels in the font they inherit from the
  // dialog.
  setFont(layoutFont());
  setFixedSize(twipsToPixels(kClientWidthTwips, kClientHeightTwips, *this));
  fitInFrontOf({Label1, Label2}, txtInputDir->x());
  // Enter presses OK wherever no other button has the focus; Esc rejects
  // the dialog, which is Cancel.
  cmdOK->setDefault(true);

  connect(cmdBrowseIn, &QPushButton::clicked, this, &frmOptions::cmdBrowseIn_Click);
  connect(cmdBrowseOut, &QPushButton::clicked, this, &frmOptions::cmdBrowseOut_Click);
  connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
  Form_Load();
}

void frmOptions::Form_Load() {
  txtInputDir->setText(readSetting(kSettingInputDir));
  txtOutputDir->setText(readSetting(kSettingOutputDir));
}

void frmOptions::cmdBrowseIn_Click() { browseInto(*txtInputDir); }

void frmOptions::cmdBrowseOut_Click() { browseInto(*txtOutputDir); }

void frmOptions::browseInto(QLineEdit& field) {
  // The picker starts from the text now in the field, saved or not. An empty answer means no
  // choice and leaves the field alone.
  const QString chosen = browseForDirectory_(this, QString::fromLatin1(kPickerTitle), field.text());
  if (!chosen.isEmpty()) field.setText(chosen);
}

// Both values are written every time, changed or not, empty or not.
void frmOptions::cmdOK_Click() {
  writeSetting(kSettingInputDir, txtInputDir->text());
  writeSetting(kSettingOutputDir, txtOutputDir->text());
  accept();
}

void frmOptions::cmdCancel_Click() { reject(); }

}  // namespace korvex
