/*
 * Connects device contexts to Qt, each working in one direction: the painter context only draws,
 * while the widget and screen contexts only read, and the unsupported direction returns false.
 * Both readers grab a pixmap, bring it to one pixel per unit and pass it to a shared clipped copy.
 * The backing store window lends a painter context between GetDC and ReleaseDC, and its drawing
 * reaches the window only on release.
 */
#include "view/qt/QtDeviceContext.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "image/Image32.h"
#include "image/NumericHelpers.h"
#include "view/qt/QtImageDraw.h"

namespace gesk {

namespace {

// Copies a picture to (tx, ty) of the target, clipped to it, as straight
// alpha like every engine image.
bool CopyPictureTo(const QImage& picture, CImage32& target, int tx, int ty) {
  if (picture.isNull() || !target.Bits()) return false;
  const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
  if (pixels.isNull()) return false;
  NRECT r(tx, ty, pixels.width(), pixels.height());
  // A picture wholly outside the target counts as success with nothing copied.
  if (!ClipRectToSize(target.Extent(), r)) return true;
  for (int y = 0; y < r.height; ++y) {
    // Skips what was clipped off at the left and top: with tx = -3, r.x is 0 and the row starts 3
    // pixels, or 12 bytes, in.
    const uchar* src = pixels.constScanLine(r.y - ty + y) + size_t{4} * (r.x - tx);
    std::memcpy(target.PixelAddress(r.x, r.y + y), src, size_t{4} * r.width);
  }
  return true;
}

// A grab that came out at another scale (a high-density screen) is brought
// back to one pixel per unit.
QImage AtUnitScale(const QPixmap& grab, QSize size) {
  QImage picture = grab.toImage();
  if (!picture.isNull() && picture.size() != size)
    picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return picture;
}

}  // namespace

bool CPainterDC::CopyIn(int x, int y, const CImage32& source, int sx, int sy, int w, int h) {
  return DrawImageRect(painter_, x, y, source, sx, sy, w, h);
}

bool CPainterDC::CopyOut(int, int, int, int, CImage32&) const { return false; }

bool CWidgetDC::CopyIn(int, int, const CImage32&, int, int, int, int) { return false; }

bool CWidgetDC::CopyOut(int x, int y, int w, int h, CImage32& target) const {
  // Only the widget's own area is rendered; the rest of the target stays.
  NRECT r(x, y, w, h);
  if (!ClipRectToSize({widget_.width(), widget_.height()}, r)) return true;
  const QRect area(r.x, r.y, r.width, r.height);
  const QImage picture = AtUnitScale(widget_.grab(area), area.size());
  // Keeps the clipped part where it was asked for: a request from x = -5 is cut to 0 and lands at
  // column 5.
  return CopyPictureTo(picture, target, SaturateToInt32(int64_t{r.x} - x),
                       SaturateToInt32(int64_t{r.y} - y));
}

bool CScreenDC::CopyIn(int, int, const CImage32&, int, int, int, int) { return false; }

bool CScreenDC::CopyOut(int x, int y, int w, int h, CImage32& target) const {
  if (w <= 0 || h <= 0) return true;
  const QPixmap grab = screen_.grabWindow(window_, x, y, w, h);
  // Scaled to the grab's own logical size, not to w x h, so a grab of another size is not
  // stretched.
  return CopyPictureTo(AtUnitScale(grab, grab.deviceIndependentSize().toSize()), target, 0, 0);
}

CBackingStoreWindow::CBackingStoreWindow(QWindow& window) : window_(window), store_(&window) {}

CBackingStoreWindow::~CBackingStoreWindow() {
  // A context still lent is released here, so painting ends before the store is destroyed.
  if (dc_) ReleaseDC(&*dc_);
}

IDeviceContext* CBackingStoreWindow::GetDC() {
  // Refuses a second loan, and a window that has no platform window yet.
  if (dc_ || !window_.handle()) return nullptr;
  const QRect client(QPoint(0, 0), window_.size());
  if (client.isEmpty()) return nullptr;
  if (store_.size() != client.size()) store_.resize(client.size());
  store_.beginPaint(client);
  painter_ = std::make_unique<QPainter>(store_.paintDevice());
  dc_.emplace(*painter_);
  return &*dc_;
}

void CBackingStoreWindow::ReleaseDC(IDeviceContext* dc) {
  if (!dc_ || dc != &*dc_) return;
  // Undone in reverse order of GetDC: the context refers to the painter, and the painter must end
  // before the store's endPaint.
  dc_.reset();
  painter_.reset();  // ends the painting
  store_.endPaint();
  store_.flush(QRect(QPoint(0, 0), window_.size()));
}

}  // namespace gesk
