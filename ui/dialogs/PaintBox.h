#pragma once

// A fixed-size box that shows an image of the form's and hands its mouse
// events to the form: the paint boxes of the dialogs' previews, and the
// client areas that dialogs draw whole behind their controls. Also the
// helper that names and places a dialog's controls.

#include <QWidget>

#include <functional>

#include "image/Image32.h"

class QMouseEvent;

namespace gesk {

class TPaintBox : public QWidget {
 public:
  using TMouse = std::function<void(QMouseEvent*)>;

  TPaintBox(QWidget* parent, const char* name, int width, int height);

  // The image drawn at the box's top left; null draws nothing. Not owned.
  void SetImage(const CImage32* image) { image_ = image; }
  TMouse onDown, onMove, onUp, onDoubleClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const CImage32* image_ = nullptr;
};

// Hands the box's presses, moves with a button held and releases to the
// form, in the box's pixels.
void ForwardBoxMouse(TPaintBox* box, std::function<void(int, int)> down,
                     std::function<void(int, int)> drag, std::function<void(int, int)> up);

// Names a control and puts it at (x, y) of its parent with the size (w, h).
template <class T>
T* Place(T* control, const char* name, int x, int y, int w, int h) {
  control->setObjectName(name);
  control->setGeometry(x, y, w, h);
  return control;
}

}  // namespace gesk
