#include "app/desktop/message_box.h"

#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

#include "io/messages.h"

namespace korvex {
namespace {

constexpr const char* kNothingLoaded = "Nothing loaded yet: open a log with File > Open first.";
constexpr const char* kChooseOutputFolder = "Choose another output folder in Tools > Options.";

// A title bar holds the window's icon and its buttons beside the title;
// together they take about this many lines of the title's font in width.
constexpr int kTitleBarControlLines = 6;

QString fromBytes(const std::string& text) { return QString::fromStdString(text); }

// "File Not Found" and the like name no file by themselves.
QString aboutTheFile(const Message& message) {
  const QString subject = QFile::decodeName(QByteArray::fromStdString(message.subject.string()));
  if (subject.isEmpty() || fromBytes(message.text).contains(subject)) return {};
  return message.reason.empty() ? subject : subject + QStringLiteral(": ") + fromBytes(message.reason);
}

QString nextStep(MessageTopic topic) {
  switch (topic) {
    case MessageTopic::ReportNotWritten:
      return QString::fromLatin1(kChooseOutputFolder);
    case MessageTopic::NothingLoaded:
    case MessageTopic::General:
      break;
  }
  return {};
}

// File names are shown as they are, never taken for markup.
void showPlainText(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
  }
}

// A message box is as wide as its text; a short text would leave the window
// manager too narrow a title bar and it would cut the title.
void makeRoomForTitle(QMessageBox& box) {
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  const int width =
      metrics.horizontalAdvance(box.windowTitle()) + kTitleBarControlLines * metrics.height();
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void fillMessageBox(QMessageBox& box, const Message& message) {
  box.setWindowTitle(QString::fromLatin1(kProgramTitle));
  box.setIcon(message.icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  if (message.topic == MessageTopic::NothingLoaded) {
    box.setText(QString::fromLatin1(kNothingLoaded));
  } else {
    box.setText(fromBytes(message.text));
    QStringList details;
    for (const QString& detail : {aboutTheFile(message), nextStep(message.topic)}) {
      if (!detail.isEmpty()) details << detail;
    }
    if (!details.isEmpty()) box.setInformativeText(details.join('\n'));
  }
  // Last: setting the informative text lays the box out anew.
  showPlainText(box);
  makeRoomForTitle(box);
}

}  // namespace korvex
