/*
 * Draws lines, ellipse outlines and single pixels into an image the size of the client, allocated
 * at the first draw after a size is set. Each draw adds its clipped rect to two unions: one bounds
 * the pixels that may be non-zero and limits erasing, the other gathers drawn areas until they are
 * taken.
 */
#include "view/WindowOverlay.h"

#include <algorithm>
#include <cstdint>

#include "image/Shape.h"

namespace gesk {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// The rect from (x0, y0) to (x1, y1), both included, in 64 bits and then
// clipped to the client; empty when it lies outside.
NRECT SpanRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, TSize client) {
  // Ends may come in either order: x from 3 to -5 in a client 100 wide gives left 0, right 3,
  // width 4.
  const int64_t left = std::max<int64_t>(std::min(x0, x1), 0);
  const int64_t top = std::max<int64_t>(std::min(y0, y1), 0);
  const int64_t right = std::min<int64_t>(std::max(x0, x1), client.width - 1);
  const int64_t bottom = std::min<int64_t>(std::max(y0, y1), client.height - 1);
  if (left > right || top > bottom) return NRECT();
  return NRECT(int32_t(left), int32_t(top), int32_t(right - left + 1), int32_t(bottom - top + 1));
}

}  // namespace

void CWindowOverlay::SetClientSize(TSize client) {
  client_ = {std::max(client.width, 0), std::max(client.height, 0)};
  allocated_ = false;
  bounds_.Clear();
  changed_.Clear();
}

// A failed Resize leaves allocated_ false, so that draw is dropped and the next one tries again.
bool CWindowOverlay::Ready() {
  if (client_.width <= 0 || client_.height <= 0) return false;
  if (!allocated_) {
    if (!image_.Resize(client_.width, client_.height)) return false;
    image_.Fill(0);
    allocated_ = true;
  }
  return true;
}

void CWindowOverlay::Touched(const NRECT& area) {
  if (area.IsEmpty()) return;
  bounds_.Union(area);
  changed_.Union(area);
}

void CWindowOverlay::DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) {
  if (!Ready()) return;
  image_.DrawLine(x0, y0, x1, y1, colour | kOpaque, 255);
  Touched(SpanRect(x0, y0, x1, y1, client_));
}

void CWindowOverlay::DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) {
  if (!Ready()) return;
  // The larger coordinates are exclusive: x from 10 to 20 spans 10 to 19, centred on 14.5. Equal
  // ones draw nothing.
  const double left = std::min(x0, x1), right = std::max(x0, x1) - 1.0;
  const double top = std::min(y0, y1), bottom = std::max(y0, y1) - 1.0;
  if (right < left || bottom < top) return;
  CShape shape;
  shape.SetEllipse((left + right) / 2, (top + bottom) / 2, right - left, bottom - top, 0);
  const std::vector<Vector2d>& p = shape.GetPoints();
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector2d& a = p[i];
    // The modulo joins the last point to the first, closing the outline.
    const Vector2d& b = p[(i + 1) % p.size()];
    image_.DrawLine(a.x, a.y, b.x, b.y, colour | kOpaque, 255);
  }
  Touched(SpanRect(int64_t(left), int64_t(top), int64_t(right) + 1, int64_t(bottom) + 1, client_));
}

void CWindowOverlay::DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) {
  if (points.empty() || !Ready()) return;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    DrawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour);
  // A single point makes no segment, so the loop drew nothing.
  if (points.size() == 1) SetPixel(points[0].x, points[0].y, colour);
}

void CWindowOverlay::SetPixel(int x, int y, Pixel32 colour) {
  if (!Ready() || !image_.Contains(x, y)) return;
  image_.SetPixel(x, y, colour | kOpaque);
  Touched(NRECT(x, y, 1, 1));
}

void CWindowOverlay::Erase(const NRECT& rect) {
  if (bounds_.IsEmpty()) return;
  NRECT r;
  r.Intersect(rect, bounds_);
  if (r.IsEmpty()) return;
  image_.FillRect(r.x, r.y, r.width, r.height, 0);
  // After a partial erase the bounds stay whole, larger than needed but still covering what
  // remains.
  if (r == bounds_) bounds_.Clear();
}

NRECT CWindowOverlay::TakeChanged() {
  const NRECT r = changed_;
  changed_.Clear();
  return r;
}

}  // namespace gesk
