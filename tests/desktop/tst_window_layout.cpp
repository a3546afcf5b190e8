// Both windows against their twip layout: client areas, every control at
// its place, and no caption clipped in the fonts of this machine.
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/desktop/display_stats.h"
#include "app/desktop/options_window.h"
#include "app/desktop/twip_layout.h"
#include "test_support.h"

using namespace korvex;
using namespace korvex::test;

namespace {

// 1 twip = 1/1440 inch, at the screen's logical dpi.
QRect expectedPixels(const QWidget& on, int left, int top, int width, int height) {
  const double x = on.logicalDpiX() / 1440.0;
  const double y = on.logicalDpiY() / 1440.0;
  return {qRound(left * x), qRound(top * y), qRound(width * x), qRound(height * y)};
}

// The room a caption gets inside its control against the room it needs.
bool captionFits(const QWidget& control, const QString& caption, QString& why) {
  QRect room = control.contentsRect();
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = caption;
    room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  }
  const QSize needed = control.fontMetrics().size(Qt::TextSingleLine, caption);
  why = QStringLiteral("\"%1\" needs %2x%3 px, has %4x%5")
            .arg(caption)
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
  return room.width() >= needed.width() && room.height() >= needed.height();
}

}  // namespace

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void clientAreas();
  void controlsAtTheirPlacesUnclipped_data();
  void controlsAtTheirPlacesUnclipped();
  void titleInTwelvePointSerif();

 private:
  QWidget* window(const QString& name);

  Workspace workspace_;
  FakeServices fake_;
  std::unique_ptr<DisplayStats> main_;
  std::unique_ptr<frmOptions> options_;
};

void WindowLayoutTest::initTestCase() {
  useLayoutFontSize();
  main_ = std::make_unique<DisplayStats>(fake_.services(), workspace_.folders());
  options_ = std::make_unique<frmOptions>(fake_.services().browseForDirectory);
  options_->setAttribute(Qt::WA_DeleteOnClose, false);
}

void WindowLayoutTest::cleanupTestCase() {
  options_.reset();
  main_.reset();
}

QWidget* WindowLayoutTest::window(const QString& name) {
  if (name == QLatin1String("DisplayStats")) return main_->centralWidget();
  return options_.get();
}

void WindowLayoutTest::clientAreas() {
  QCOMPARE(main_->centralWidget()->size(), expectedPixels(*main_, 0, 0, 4275, 3345).size());
  QCOMPARE(options_->size(), expectedPixels(*options_, 0, 0, 6870, 2370).size());
  if (main_->logicalDpiX() == 96) {
    QCOMPARE(main_->centralWidget()->size(), QSize(285, 223));
    QCOMPARE(options_->size(), QSize(458, 158));
  }
  QCOMPARE(options_->windowTitle(), QStringLiteral("Options"));
}

void WindowLayoutTest::controlsAtTheirPlacesUnclipped_data() {
  QTest::addColumn<QString>("windowName");
  QTest::addColumn<QString>("control");
  QTest::addColumn<QStringList>("captions");
  QTest::addColumn<QRect>("twips");
  const auto row = [](const char* windowName, const char* control, QStringList captions, QRect twips) {
    QTest::newRow(control) << QString::fromLatin1(windowName) << QString::fromLatin1(control)
                           << captions << twips;
  };
  row("DisplayStats", "Label12", {"Korvex Log Analyzer 0.80"}, {1035, 840, 2280, 285});
  row("DisplayStats", "cmdProcess", {"Process", "Processing"}, {1593, 2040, 1215, 375});
  row("DisplayStats", "prgProgress", {}, {120, 2520, 4040, 375});
  row("frmOptions", "Label1", {"Input Directory"}, {120, 480, 1335, 255});
  row("frmOptions", "txtInputDir", {}, {1440, 450, 4095, 285});
  row("frmOptions", "cmdBrowseIn", {"Browse"}, {5640, 480, 1095, 255});
  row("frmOptions", "Label2", {"Output Directory"}, {120, 1080, 1335, 255});
  row("frmOptions", "txtOutputDir", {}, {1440, 1050, 4095, 285});
  row("frmOptions", "cmdBrowseOut", {"Browse"}, {5640, 1080, 1095, 255});
  row("frmOptions", "cmdOK", {"OK"}, {2160, 1680, 1215, 495});
  row("frmOptions", "cmdCancel", {"Cancel"}, {3720, 1680, 1215, 495});
}

void WindowLayoutTest::controlsAtTheirPlacesUnclipped() {
  QFETCH(QString, windowName);
  QFETCH(QString, control);
  QFETCH(QStringList, captions);
  QFETCH(QRect, twips);
  QWidget* client = window(windowName);
  auto* widget = client->findChild<QWidget*>(control);
  QVERIFY(widget != nullptr);

  // A label may have been widened for its text, never moved off its place.
  const QRect place = expectedPixels(*client, twips.x(), twips.y(), twips.width(), twips.height());
  if (qobject_cast<QLabel*>(widget)) {
    QVERIFY2(widget->geometry().contains(place), qPrintable(control + " left its place"));
    QVERIFY(client->rect().contains(widget->geometry()));
  } else {
    QCOMPARE(widget->geometry(), place);
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(QStringList{label->text()}, captions);
  if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), captions.front());
  for (const QString& caption : captions) {
    QString why;
    QVERIFY2(captionFits(*widget, caption, why), qPrintable(control + ": " + why));
  }
}

void WindowLayoutTest::titleInTwelvePointSerif() {
  const QFont font = main_->findChild<QLabel*>(QStringLiteral("Label12"))->font();
  QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
  QCOMPARE(font.pointSize(), 12);
  QVERIFY(!font.bold() && !font.italic());
  QCOMPARE(options_->findChild<QLabel*>(QStringLiteral("Label2"))->font().pointSize(), kLayoutPointSize);
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
