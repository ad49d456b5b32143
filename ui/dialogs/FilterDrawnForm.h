#pragma once

// A filter dialog laid out at fixed places, part of whose client area the
// form draws itself (sliders, histogram, curve editor): the picture of the
// client area, painted under the child controls, and the form's own mouse
// handlers fed from the places no control covers.

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "image/Image32.h"
#include "ui/dialogs/FilterForm.h"

namespace gesk {

class TFormFilterDrawn : public TFormFilter {
 public:
  // Mouse handlers in client coordinates; button 0 left, 1 right, 2 middle.
  virtual void FormMouseDown(int, int, int) {}
  virtual void FormMouseMove(int, int, bool) {}
  virtual void FormMouseUp(int, int, int) {}
  // The client area as the form last drew it.
  const CImage32& Picture() const { return picture_; }

 protected:
  // A fixed client size.
  TFormFilterDrawn(const char* objectName, const char* caption, int width, int height);

  QLabel* AddLabelAt(const char* name, const char* text, int x, int y);
  // OK and Cancel at their places, 75 x 25.
  void AddButtonsAt(int okX, int okY, int cancelX, int cancelY);
  // A simple status bar along the bottom.
  QStatusBar* AddStatusBar();
  // Shows what the picture holds now.
  void Present() { update(); }

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  CImage32 picture_;
};

// The picture of the sliders' knobs, 9 x 19: a pointer on a pure blue
// (0xFF0000FF) ground, which the sliders leave out.
void MakeSliderKnobImage(CImage32& image);

}  // namespace gesk
