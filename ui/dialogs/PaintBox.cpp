/*
 * Draws a borrowed image and passes mouse events to optional callbacks; ForwardBoxMouse fills
 * those callbacks with ones that take plain pixel coordinates.
 */
#include "ui/dialogs/PaintBox.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace gesk {

TPaintBox::TPaintBox(QWidget* parent, const char* name, int width, int height) : QWidget(parent) {
  setObjectName(name);
  setFixedSize(width, height);
  // Qt then sends moves with no button held too, so a drag handler has to test the buttons itself.
  setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent*) {
  if (!image_ || image_->Width() <= 0 || image_->Pixels() == nullptr) return;
  // The QImage wraps the pixels without copying them, with rows of exactly Width() * 4 bytes.
  const QImage view(reinterpret_cast<const uchar*>(image_->Pixels()), image_->Width(),
                    image_->Height(), image_->Width() * 4, QImage::Format_ARGB32);
  QPainter painter(this);
  painter.drawImage(0, 0, view);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
  if (onDown) onDown(event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
  if (onMove) onMove(event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
  if (onUp) onUp(event);
}

void ForwardBoxMouse(TPaintBox* box, std::function<void(int, int)> down,
                     std::function<void(int, int)> drag, std::function<void(int, int)> up) {
  // Fractions are cut off: 12.7 becomes 12. The function is called untested, so all three passed
  // in must be callable.
  const auto at = [](QMouseEvent* e, const std::function<void(int, int)>& f) {
    f(int(e->position().x()), int(e->position().y()));
  };
  box->onDown = [at, down](QMouseEvent* e) { at(e, down); };
  box->onMove = [at, drag](QMouseEvent* e) {
    if (e->buttons() != Qt::NoButton) at(e, drag);
  };
  box->onUp = [at, up](QMouseEvent* e) { at(e, up); };
}

}  // namespace gesk
