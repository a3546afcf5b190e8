/*
 * Turns twip rectangles into pixel geometry and then corrects labels whose text outgrows them.
 * Placing comes first: the fitting functions start from a label's current geometry and its size
 * hint, so the final font must be set before they run.
 */
#include "app/desktop/twip_layout.h"

#include <QApplication>
#include <QLabel>
#include <QPaintDevice>
#include <QStyle>

#include <algorithm>

namespace korvex {
namespace {

constexpr double kTwipsPerInch = 1440.0;

// For example, 1335 twips at 96 dpi are 1335 * 96 / 1440 = 89 pixels.
int toPixels(int twips, int dpi) { return qRound(twips * dpi / kTwipsPerInch); }

// Grows box by the room the label's text needs beyond it, half above, half
// below.
void growToTextHeight(const QLabel& label, QRect& box) {
  const int extraHeight = std::max(0, label.sizeHint().height() - box.height());
  // An odd surplus goes to the bottom: 5 extra pixels move the top up 2 and the bottom down 3.
  box.adjust(0, -extraHeight / 2, 0, extraHeight - extraHeight / 2);
}

int labelSpacing(const QLabel& label) {
  const QStyle* style = label.style();
  int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &label);
  // A negative metric means the style has no single spacing, so it is asked for this pair of
  // control types instead; the width of a character is the last resort.
  if (spacing < 0) {
    spacing = style->layoutSpacing(QSizePolicy::Label, QSizePolicy::LineEdit, Qt::Horizontal,
                                   nullptr, &label);
  }
  return spacing >= 0 ? spacing : label.fontMetrics().averageCharWidth();
}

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

void widenToFit(QLabel& label) {
  QRect box = label.geometry();
  const int extraWidth = std::max(0, label.sizeHint().width() - box.width());
  box.adjust(-extraWidth / 2, 0, extraWidth - extraWidth / 2, 0);
  if (extraWidth > 0) label.setAlignment(Qt::AlignCenter);
  growToTextHeight(label, box);
  label.setGeometry(box);
}

void fitInFrontOf(std::initializer_list<QLabel*> labels, int fieldLeft) {
  int neededWidth = 0;
  int spacing = 0;
  for (QLabel* label : labels) {
    neededWidth = std::max(neededWidth, label->sizeHint().width());
    spacing = std::max(spacing, labelSpacing(*label));
  }
  // Where the text leaves too little room for the usual spacing and the
  // labels' own margin, the two share what there is.
  const int spare = std::max(0, fieldLeft - neededWidth);
  for (QLabel* label : labels) {
    // With fields at 96, a label at x = 8 and spacing 6, text 80 wide leaves 16 spare and gets the
    // full gap of 6. Text 90 wide leaves 6, so gap and margin are 3 each.
    const int gap = std::min(spacing, std::max(spare - label->x(), spare / 2));
    QRect box = label->geometry();
    // QRect's right edge is inclusive, hence the extra 1.
    box.setRight(fieldLeft - gap - 1);
    box.setLeft(std::max(0, std::min(box.left(), fieldLeft - gap - neededWidth)));
    growToTextHeight(*label, box);
    label->setGeometry(box);
  }
}

QFont layoutFont() {
  QFont font = QApplication::font();
  font.setPointSize(kLayoutPointSize);
  return font;
}

}  // namespace korvex
