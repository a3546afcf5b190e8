#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

// The options window: edits the settings "InputDir" and "OutputDir". A
// modeless dialog of its own (no owner), deleted when closed. OK (and
// Enter) saves both fields; Cancel, Esc and the close box save nothing.
class frmOptions : public QDialog {
  Q_OBJECT

 public:
  using FolderBrowser =
      std::function<QString(QWidget* owner, const QString& title, const QString& initialFolder)>;

  explicit frmOptions(FolderBrowser browseForDirectory);

 private:
  void Form_Load();
  void cmdBrowseIn_Click();
  void cmdBrowseOut_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
  void browseInto(QLineEdit& field);

  FolderBrowser browseForDirectory_;
  QLabel* Label1;
  QLineEdit* txtInputDir;
  QPushButton* cmdBrowseIn;
  QLabel* Label2;
  QLineEdit* txtOutputDir;
  QPushButton* cmdBrowseOut;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
};

}  // namespace korvex
