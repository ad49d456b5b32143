#pragma once

// The paint box of the filter dialogs: a fixed-size widget that shows an
// engine image (presented without copying) and reports the mouse in its own
// pixels.

#include <QWidget>

#include <functional>

#include "image/ImageView.h"

namespace gesk {

class CFilterPaintBox : public QWidget {
 public:
  CFilterPaintBox(QWidget* parent, const char* name, int width, int height);

  CImageView& View() { return view_; }
  // Shows what the view holds now.
  void Present() { update(); }

  // (x, y, left button held).
  std::function<void(int, int, bool)> onMouseDown, onMouseMove, onMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CImageView view_;
};

}  // namespace gesk
