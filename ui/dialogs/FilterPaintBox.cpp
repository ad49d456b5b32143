/*
 * Shows an image view in a widget and passes presses, moves and releases to callbacks that the
 * owning form may set or leave empty.
 */
#include "ui/dialogs/FilterPaintBox.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace gesk {

namespace {

void Report(const std::function<void(int, int, bool)>& handler, QMouseEvent* event) {
  if (!handler) return;
  const QPoint p = event->position().toPoint();
  // For a release, buttons() no longer includes the released button, so letting go of the left one
  // reports false.
  handler(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

}  // namespace

CFilterPaintBox::CFilterPaintBox(QWidget* parent, const char* name, int width, int height)
    : QWidget(parent), view_(width, height) {
  setObjectName(name);
  setFixedSize(width, height);
  view_.Fill(0xFFFFFFFF);
}

void CFilterPaintBox::paintEvent(QPaintEvent*) {
  // The stride of Width * 4 needs rows with no padding between them.
  const QImage image(reinterpret_cast<const uchar*>(view_.Pixels()), view_.Width(), view_.Height(),
                     view_.Width() * 4, QImage::Format_ARGB32);
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void CFilterPaintBox::mousePressEvent(QMouseEvent* event) { Report(onMouseDown, event); }
void CFilterPaintBox::mouseMoveEvent(QMouseEvent* event) { Report(onMouseMove, event); }
void CFilterPaintBox::mouseReleaseEvent(QMouseEvent* event) { Report(onMouseUp, event); }

}  // namespace gesk
