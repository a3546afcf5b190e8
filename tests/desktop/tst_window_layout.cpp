// Both windows against their twip layout: client areas, every control at
// its place, and no caption clipped in the fonts of this machine.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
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
  // At 96 dpi a pixel is 15 twips, so a left of 1035 becomes 69 and a width of 2280 becomes 152.
  // The two axes are scaled separately because their dpi may differ.
  const double x = on.logicalDpiX() / 1440.0;
  const double y = on.logicalDpiY() / 1440.0;
  // Each number is rounded on its own: at 96 dpi, 1593 / 15 = 106.2 gives 106. The right edge
  // therefore follows from the rounded left and width, not from a rounding of its own.
  return {qRound(left * x), qRound(top * y), qRound(width * x), qRound(height * y)};
}

// The room a caption gets inside its control against the room it needs.
bool captionFits(const QWidget& control, const QString& caption, QString& why) {
  QRect room = control.contentsRect();
  // A button's frame and padding take part of its area, and how much depends on the style, so the
  // style is asked for the space left to the contents.
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = caption;
    room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  }
  // Measured as a single line, so a caption that would fit only by wrapping counts as clipped.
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

// All tests share one pair of windows, built once in initTestCase(). They only measure and
// compare, so their order does not matter.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void clientAreas();
  void controlsAtTheirPlacesUnclipped_data();
  void controlsAtTheirPlacesUnclipped();
  void fonts();

 private:
  QWidget* window(const QString& name);

  Workspace workspace_;
  FakeServices fake_;
  std::unique_ptr<DisplayStats> main_;
  std::unique_ptr<frmOptions> options_;
  QFont userFont_;  // the application's font before any window of the program exists
};

void WindowLayoutTest::initTestCase() {
  // Has to come before the windows are built, so that fonts() can tell whether building them
  // changed the application's font.
  userFont_ = chooseUserFont();
  main_ = std::make_unique<DisplayStats>(fake_.services(), workspace_.folders());
  options_ = std::make_unique<frmOptions>(fake_.services().browseForDirectory);
  // options_ owns the window through a unique_ptr; deletion on close would destroy it a second
  // time.
  options_->setAttribute(Qt::WA_DeleteOnClose, false);
}

void WindowLayoutTest::cleanupTestCase() {
  options_.reset();
  main_.reset();
}

QWidget* WindowLayoutTest::window(const QString& name) {
  // The main window's twips count from its central widget, which leaves out the menu bar. Any
  // other name gives the options window.
  if (name == QLatin1String("DisplayStats")) return main_->centralWidget();
  return options_.get();
}

void WindowLayoutTest::clientAreas() {
  QCOMPARE(main_->centralWidget()->size(), expectedPixels(*main_, 0, 0, 4275, 3345).size());
  QCOMPARE(options_->size(), expectedPixels(*options_, 0, 0, 6870, 2370).size());
  // Plain numbers for the common dpi, which also check expectedPixels() itself: 4275 / 15 = 285
  // and 2370 / 15 = 158.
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
  QTest::addColumn<QString>("field");  // the text field a label stands in front of
  // The control's name doubles as the row's name, so it should be unique across both windows. The
  // numbers in twips are left, top, width and height. Captions holds the texts the control must
  // have room for, the current one first.
  const auto row = [](const char* windowName, const char* control, QStringList captions, QRect twips,
                      const char* field = "") {
    QTest::newRow(control) << QString::fromLatin1(windowName) << QString::fromLatin1(control)
                           << captions << twips << QString::fromLatin1(field);
  };
  row("DisplayStats", "Label12", {"Korvex Log Analyzer 0.80"}, {1035, 840, 2280, 285});
  // The button shows "Process" now, but "Processing" has to fit in the same 1215 twips.
  row("DisplayStats", "cmdProcess", {"Process", "Processing"}, {1593, 2040, 1215, 375});
  row("DisplayStats", "prgProgress", {}, {120, 2520, 4040, 375});
  // By its numbers this label would end at 120 + 1335 = 1455 twips, past the field's start at
  // 1440. That overlap is why labels in front of a field have their own rule for the right edge.
  row("frmOptions", "Label1", {"Input Directory"}, {120, 480, 1335, 255}, "txtInputDir");
  row("frmOptions", "txtInputDir", {}, {1440, 450, 4095, 285});
  row("frmOptions", "cmdBrowseIn", {"Browse"}, {5640, 480, 1095, 255});
  row("frmOptions", "Label2", {"Output Directory"}, {120, 1080, 1335, 255}, "txtOutputDir");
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
  QFETCH(QString, field);
  QWidget* client = window(windowName);
  auto* widget = client->findChild<QWidget*>(control);
  QVERIFY(widget != nullptr);

  // A label may have been widened for its text, never moved off its place;
  // a label in front of a field ends short of the field instead.
  const QRect place = expectedPixels(*client, twips.x(), twips.y(), twips.width(), twips.height());
  if (qobject_cast<QLabel*>(widget)) {
    const QRect box = widget->geometry();
    QVERIFY2(box.left() <= place.left() && box.top() <= place.top() && box.bottom() >= place.bottom(),
             qPrintable(control + " left its place"));
    if (!field.isEmpty()) {
      const QRect fieldBox = client->findChild<QWidget*>(field)->geometry();
      // QRect::right() is the last column inside the box, so this asks for at least one free
      // column between the two. With the field at 96, the label may end at 94 at most, leaving 95
      // empty.
      QVERIFY2(box.right() < fieldBox.left() - 1, qPrintable(control + " touches " + field));
    } else {
      QVERIFY2(box.right() >= place.right(), qPrintable(control + " left its place"));
    }
    // A label that grew must not run over the window's edge, where its text would be cut.
    QVERIFY(client->rect().contains(box));
  } else {
    QCOMPARE(widget->geometry(), place);
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(QStringList{label->text()}, captions);
  // Only the first caption is on the button at this point; the loop below measures the others as
  // well.
  if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), captions.front());
  for (const QString& caption : captions) {
    QString why;
    QVERIFY2(captionFits(*widget, caption, why), qPrintable(control + ": " + why));
  }
}

// The title in its serif; the controls of both windows at the size their
// layout was made for, in the user's font; the menus in the user's font.
void WindowLayoutTest::fonts() {
  const QFont title = main_->findChild<QLabel*>(QStringLiteral("Label12"))->font();
  // family() gives the name that was asked for, not the font the system found, so this holds on
  // machines without Times New Roman too.
  QCOMPARE(title.family(), QStringLiteral("Times New Roman"));
  QCOMPARE(title.pointSize(), 12);
  QVERIFY(!title.bold() && !title.italic());

  const QFont& user = userFont_;
  QCOMPARE(QApplication::font(), user);
  // The casts give the braced list one element type, without which the loop would not compile.
  for (QWidget* control : {static_cast<QWidget*>(main_->findChild<QPushButton*>("cmdProcess")),
                           static_cast<QWidget*>(options_->findChild<QLabel*>("Label2")),
                           static_cast<QWidget*>(options_->findChild<QPushButton*>("cmdOK"))}) {
    QCOMPARE(control->font().pointSize(), kLayoutPointSize);
    QCOMPARE(control->font().family(), user.family());
  }
  // Compares the whole font, size included, so the layout's point size must not reach the menus.
  QCOMPARE(main_->menuBar()->font(), user);
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
