#pragma once

#include <QProgressBar>

namespace korvex {

// The progress bar of a run. A run holds the event loop, so a position shows
// only if it is painted at once; QProgressBar::setValue paints by itself
// only when it deems the change large enough, which for the smooth bars of
// most styles leaves steps of a few pixels unseen.
class RunProgressBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

  void showPosition(int value) {
    painted_ = false;
    setValue(value);
    if (!painted_) repaint();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted_ = true;
    QProgressBar::paintEvent(event);
  }

 private:
  bool painted_ = false;
};

}  // namespace korvex
