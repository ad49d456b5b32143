/*
 * Shows images on a Qt widget by remembering where each was presented and drawing them later, in
 * the paint event. A present erases the guides under it, asks for a repaint and adds a piece to a
 * list ordered from bottom to top; guides go to a separate overlay drawn last. When the list grows
 * too long or an image is to be forgotten, the pieces are merged into one kept copy that lies
 * under later pieces. Positions are device pixels and are converted only where Qt wants logical
 * ones.
 */
#include "view/qt/CanvasWidget.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "view/qt/QtImageDraw.h"

namespace gesk {

namespace {

NRECT PlaceOf(const TBltRect& r) { return NRECT(r.dx, r.dy, r.w, r.h); }

bool Inside(const NRECT& inner, const NRECT& outer) { return outer.ContainsRect(inner); }

bool Overlap(const NRECT& a, const NRECT& b) {
  NRECT r;
  r.Intersect(a, b);
  return !r.IsEmpty();
}

}  // namespace

CCanvasWidget::CCanvasWidget(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the widget before paintEvent, which therefore fills with black itself when
  // there is no kept copy and no single piece covers the area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

CCanvasWidget::~CCanvasWidget() = default;

TSize CCanvasWidget::ClientSize() const {
  const double ratio = devicePixelRatioF();
  return {int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))};
}

void CCanvasWidget::Present(const CImageView& image, const NRECT& source, int x, int y) {
  TBltRect r{source.x, source.y, source.width, source.height, x, y};
  if (!ClipBlitRect(image.Extent(), ClientSize(), r)) return;
  const NRECT place = PlaceOf(r);
  // Inside a paint only the painted part of the guides is erased, since the rest of the place is
  // not redrawn now.
  if (painting_) {
    NRECT painted;
    painted.Intersect(place, paintArea_);
    Overlay().Erase(painted);
  } else {
    Overlay().Erase(place);
  }
  Schedule(place);

  // Pieces under the new one are gone from the screen.
  std::erase_if(pieces_, [&](const TPiece& p) { return Inside(PlaceOf(p.r), place); });
  // A present over the whole client area hides the kept copy, so it can be dropped.
  if (place == NRECT(0, 0, ClientSize().width, ClientSize().height)) shown_ = QImage();
  // The same image, in the same place, already shown there with nothing
  // over it (a partial repaint of the picture on screen).
  for (size_t i = pieces_.size(); i-- > 0;) {
    const TPiece& p = pieces_[i];
    // The search runs from the newest piece down, so the first one that overlaps is the topmost
    // there. If it does not match, the picture is not on top and has to be added again.
    if (!Overlap(PlaceOf(p.r), place)) continue;
    // Equal differences mean the image lies at the same offset: source 0 at 10 and source 5 at 15
    // both give 10.
    if (p.image == &image && p.r.dx - p.r.sx == r.dx - r.sx && p.r.dy - p.r.sy == r.dy - r.sy &&
        Inside(place, PlaceOf(p.r)))
      return;
    break;
  }
  pieces_.push_back({&image, r});
  if (pieces_.size() > kMaxPieces) Flatten();
}

// Pieces hold plain pointers, and Flatten still reads the pixels, so this has to be called while
// the image is alive.
void CCanvasWidget::Forget(const CImageView& image) {
  if (std::any_of(pieces_.begin(), pieces_.end(),
                  [&](const TPiece& p) { return p.image == &image; }))
    Flatten();
}

void CCanvasWidget::Flatten() {
  const TSize client = ClientSize();
  // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
  QImage shown(std::max(client.width, 1), std::max(client.height, 1), QImage::Format_RGB32);
  shown.fill(Qt::black);
  {
    // The old copy goes down first and the pieces over it, in the order they were presented. The
    // block ends the painter before the result is stored.
    QPainter painter(&shown);
    if (!shown_.isNull()) painter.drawImage(0, 0, shown_);
    PaintPieces(painter, NRECT(0, 0, client.width, client.height));
  }
  shown_ = shown;
  pieces_.clear();
}

void CCanvasWidget::PaintPieces(QPainter& painter, const NRECT& area) {
  for (const TPiece& p : pieces_) {
    // The image may have changed size since it was presented.
    TBltRect r = p.r;
    if (!ClipBlitRect(p.image->Extent(), ClientSize(), r)) continue;
    // Only the part inside the area.
    NRECT part;
    part.Intersect(PlaceOf(r), area);
    if (part.IsEmpty()) continue;
    // The source moves along with the cut place: a piece at 10 showing source 0, cut to start at
    // 14, reads from source 4.
    r = {r.sx + part.x - r.dx, r.sy + part.y - r.dy, part.width, part.height, part.x, part.y};
    DrawImageRect(painter, r.dx, r.dy, *p.image, r.sx, r.sy, r.w, r.h, true);
  }
}

void CCanvasWidget::Schedule(const NRECT& rect) {
  if (painting_ || rect.IsEmpty()) return;
  const double ratio = devicePixelRatioF();
  // Rounded outward so that no device pixel is missed: at ratio 1.5, device pixels 1 to 3 become
  // logical 0 to 3.
  const int x0 = int(std::floor(rect.x / ratio)), y0 = int(std::floor(rect.y / ratio));
  const int x1 = int(std::ceil((double(rect.x) + rect.width) / ratio));
  const int y1 = int(std::ceil((double(rect.y) + rect.height) / ratio));
  const QRect logical(x0, y0, x1 - x0, y1 - y0);
  scheduled_ += logical;
  update(logical);
}

CWindowOverlay& CCanvasWidget::Overlay() {
  const TSize client = ClientSize();
  const TSize now = overlay_.ClientSize();
  if (now.width != client.width || now.height != client.height) overlay_.SetClientSize(client);
  return overlay_;
}

void CCanvasWidget::OverlayDrawn() { Schedule(overlay_.TakeChanged()); }

void CCanvasWidget::DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) {
  Overlay().DrawLine(x0, y0, x1, y1, colour);
  OverlayDrawn();
}

void CCanvasWidget::DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) {
  Overlay().DrawEllipse(x0, y0, x1, y1, colour);
  OverlayDrawn();
}

void CCanvasWidget::DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) {
  Overlay().DrawPolyline(points, colour);
  OverlayDrawn();
}

void CCanvasWidget::SetPixel(int x, int y, Pixel32 colour) {
  Overlay().SetPixel(x, y, colour);
  OverlayDrawn();
}

void CCanvasWidget::paintEvent(QPaintEvent* event) {
  const double ratio = devicePixelRatioF();
  const QRect logical = event->rect();
  const int x0 = int(std::floor(logical.x() * ratio)), y0 = int(std::floor(logical.y() * ratio));
  const NRECT area(x0, y0, int(std::ceil((logical.x() + logical.width()) * ratio)) - x0,
                   int(std::ceil((logical.y() + logical.height()) * ratio)) - y0);
  const QRect device(area.x, area.y, area.width, area.height);

  // Painting only what presents and guides asked for needs no handler.
  const bool asked = (event->region() - scheduled_).isEmpty();
  // Removed only after the comparison above, and whether or not the handler runs, as this paint
  // brings the region up to date either way.
  scheduled_ -= event->region();
  if (paintHandler_ && !asked) {
    painting_ = true;
    paintArea_ = area;
    paintHandler_();
    painting_ = false;
    // Changes left by the handler's erasing are taken and dropped, because the overlay is drawn
    // below in this same paint.
    Overlay().TakeChanged();
  }

  QPainter painter(this);
  // Device pixels: the pictures are drawn unscaled.
  painter.scale(1 / ratio, 1 / ratio);
  if (!shown_.isNull()) {
    painter.drawImage(device.topLeft(), shown_, device);
  } else if (std::none_of(pieces_.begin(), pieces_.end(),
                          [&](const TPiece& p) { return Inside(area, PlaceOf(p.r)); })) {
    painter.fillRect(device, Qt::black);
  }
  PaintPieces(painter, area);

  NRECT over;
  over.Intersect(overlay_.Bounds(), area);
  if (!over.IsEmpty()) {
    const CImage32& image = overlay_.Image();
    // Wraps the overlay's own bytes without a copy, starting at the first visible pixel: for (2,
    // 3) that is three strides plus 8 bytes. The overlay must not change until the picture is
    // drawn.
    const QImage picture(image.Bits() + size_t(over.y) * image.Stride() + size_t(over.x) * 4,
                         over.width, over.height, qsizetype(image.Stride()),
                         QImage::Format_ARGB32_Premultiplied);
    painter.drawImage(QPoint(over.x, over.y), picture);
  }
}

}  // namespace gesk
