/*
 * Keeps a list of pictures and guide shapes and paints them again whenever Qt asks. The drawing
 * calls only record an entry and request an update; paintEvent then draws the pictures in the
 * order presented and the guides over them. A picture is held by pointer, not copied, so a repaint
 * shows the image's present pixels and Forget has to be called before the image is destroyed.
 */
#include "ui/panels/PanelSurface.h"

#include <QPainter>

#include <algorithm>

#include "image/ImageView.h"
#include "view/qt/QtImageDraw.h"

namespace gesk {

namespace {

QRect PieceRect(const NRECT& source, int x, int y) {
  return QRect(x, y, source.width, source.height);
}

// The smallest box around the points, both ends included: (2, 3) and (5, 7) give 4 by 5. No points
// give an empty box.
QRect GuideRect(const std::vector<TGuidePoint>& points) {
  QRect r;
  for (const TGuidePoint& p : points) r |= QRect(p.x, p.y, 1, 1);
  return r;
}

}  // namespace

void CPanelSurface::Present(const CImageView& image, const NRECT& source, int x, int y) {
  // Clip the source to the image, moving the place with it.
  const int x0 = std::max(0, source.x), y0 = std::max(0, source.y);
  const int x1 = std::min(image.Width(), source.x + source.width);
  const int y1 = std::min(image.Height(), source.y + source.height);
  if (x1 <= x0 || y1 <= y0) return;
  const NRECT clipped(x0, y0, x1 - x0, y1 - y0);
  // A source starting at -5 and presented at x = 10 is cut to start at 0 and lands at 15.
  x += x0 - source.x;
  y += y0 - source.y;
  const QRect place = PieceRect(clipped, x, y);
  // What the new picture covers is gone, pictures and guides alike.
  std::erase_if(pieces_,
                [&](const TPiece& p) { return place.contains(PieceRect(p.source, p.x, p.y)); });
  // A picture is dropped only when wholly covered, but a guide goes as soon as its box is touched,
  // so guides have to be drawn after the picture they lie on.
  std::erase_if(guides_, [&](const TGuide& g) { return place.intersects(GuideRect(g.points)); });
  pieces_.push_back({&image, clipped, x, y});
  update(place);
}

void CPanelSurface::Forget(const CImageView& image) {
  std::erase_if(pieces_, [&](const TPiece& p) { return p.image == &image; });
}

void CPanelSurface::AddGuide(TGuide guide) {
  update(GuideRect(guide.points).adjusted(-1, -1, 1, 1));
  guides_.push_back(std::move(guide));
}

void CPanelSurface::DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) {
  AddGuide({0, {{x0, y0}, {x1, y1}}, colour});
}

void CPanelSurface::DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) {
  AddGuide({1, {{x0, y0}, {x1, y1}}, colour});
}

void CPanelSurface::DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) {
  // An empty guide would have an empty box, which intersects nothing, so Present could never
  // remove it.
  if (!points.empty()) AddGuide({0, points, colour});
}

void CPanelSurface::SetPixel(int x, int y, Pixel32 colour) { AddGuide({0, {{x, y}}, colour}); }

void CPanelSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const TPiece& p : pieces_)
    DrawImageRect(painter, p.x, p.y, *p.image, p.source.x, p.source.y, p.source.width,
                  p.source.height);
  for (const TGuide& g : guides_) {
    painter.setPen(QColor::fromRgb(g.colour & 0xFFFFFF));
    if (g.kind == 1) {
      painter.drawEllipse(
          QRect(QPoint(g.points[0].x, g.points[0].y), QPoint(g.points[1].x, g.points[1].y)));
    } else if (g.points.size() == 1) {
      // A single point, as SetPixel records it, has no segment for the loop below to draw.
      painter.drawPoint(g.points[0].x, g.points[0].y);
    } else {
      for (size_t i = 1; i < g.points.size(); ++i)
        painter.drawLine(g.points[i - 1].x, g.points[i - 1].y, g.points[i].x, g.points[i].y);
    }
  }
}

}  // namespace gesk
