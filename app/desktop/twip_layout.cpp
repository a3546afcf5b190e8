#include "app/desktop/twip_layout.h"

#include <QApplication>
#include <QLabel>
#include <QPaintDevice>

#include <algorithm>

namespace korvex {
namespace {

constexpr double kTwipsPerInch = 1440.0;

int toPixels(int twips, int dpi) { return qRound(twips * dpi / kTwipsPerInch); }

}  // namespace

QSize twipsToPixels(int width, int height, const QPaintDevice& device) {
  return {toPixels(width, device.logicalDpiX()), toPixels(height, device.logicalDpiY())};
}

QRect twipsToPixels(const Twips& twips, const QPaintDevice& device) {
  const int dpiX = device.logicalDpiX();
  const int dpiY = device.logicalDpiY();
  return {toPixels(twips.left, dpiX), toPixels(twips.top, dpiY), toPixels(twips.width, dpiX),
          toPixels(twips.height, dpiY)};
}

void placeAt(QWidget& widget, const Twips& twips) {
  widget.setGeometry(twipsToPixels(twips, widget));
}

void widenToFit(std::initializer_list<QLabel*> labels, Growth growth) {
  int neededWidth = 0;
  for (QLabel* label : labels) neededWidth = std::max(neededWidth, label->sizeHint().width());
  for (QLabel* label : labels) {
    QRect box = label->geometry();
    const int extraWidth = std::max(0, neededWidth - box.width());
    const int extraHeight = std::max(0, label->sizeHint().height() - box.height());
    if (growth == Growth::Centred) {
      box.adjust(-extraWidth / 2, 0, extraWidth - extraWidth / 2, 0);
      if (extraWidth > 0) label->setAlignment(Qt::AlignCenter);
    } else {
      box.setLeft(std::max(0, box.left() - extraWidth));
    }
    box.adjust(0, -extraHeight / 2, 0, extraHeight - extraHeight / 2);
    label->setGeometry(box);
  }
}

void useLayoutFontSize() {
  QFont font = QApplication::font();
  font.setPointSize(kLayoutPointSize);
  QApplication::setFont(font);
}

}  // namespace korvex
