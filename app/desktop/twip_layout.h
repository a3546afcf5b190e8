#pragma once

#include <QFont>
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

// A label whose text needs more room than its rectangle is widened (and
// made taller) rather than clipped: it grows evenly on both sides and
// centres its text.
void widenToFit(QLabel& label);

// The labels of a column in front of text fields that start at fieldLeft:
// they end a gap before the fields (the style's spacing between a label and
// its field, or, where the text leaves less room, half of what is left, the
// labels' margin taking the other half) and grow to the left together as far
// as their text needs, so it stays aligned and clear of the fields.
void fitInFrontOf(std::initializer_list<QLabel*> labels, int fieldLeft);

// The font the windows' controls were laid out for: the user's family at
// 8 pt. Only the program's own windows use it; Qt's dialogs and message
// boxes keep the user's settings.
inline constexpr int kLayoutPointSize = 8;
QFont layoutFont();

}  // namespace korvex
