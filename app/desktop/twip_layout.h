#pragma once

#include <QRect>
#include <QSize>

#include <initializer_list>

class QLabel;
class QPaintDevice;
class QWidget;

namespace korvex {

// A control's place as the window layout gives it: Left, Top, Width and
// Height in twips (1/1440 inch), i.e. 1/15 pixel at 96 dpi.
struct Twips {
  int left;
  int top;
  int width;
  int height;
};

// Twips in pixels at the device's logical dpi.
QSize twipsToPixels(int width, int height, const QPaintDevice& device);
QRect twipsToPixels(const Twips& twips, const QPaintDevice& device);

// Puts a child widget at its twip rectangle.
void placeAt(QWidget& widget, const Twips& twips);

// Labels whose text needs more room than their rectangle are widened (and
// made taller) rather than clipped. Centred: the label grows evenly on both
// sides and centres its text. RightEdgeKept: the labels of a column in front
// of text fields grow to the left together, so their text stays aligned and
// clear of the fields.
enum class Growth { Centred, RightEdgeKept };
void widenToFit(std::initializer_list<QLabel*> labels, Growth growth);

// The point size the window layout was made for; the user's font family is kept.
inline constexpr int kLayoutPointSize = 8;
void useLayoutFontSize();

}  // namespace korvex
