#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

// The options window: edits the settings "InputDir" and "OutputDir". A
// window of its own (no owner), deleted when closed. OK saves both fields;
// Cancel and the close box save nothing.
class frmOptions : public QWidget {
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
