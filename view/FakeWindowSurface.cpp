/*
 * Stands in for a window with two layers: presented pixels go into a screen image and guides into
 * an overlay, and reading a pixel looks in the overlay first. Both layers are sized together, and
 * a present erases the overlay where it lands.
 */
#include "view/FakeWindowSurface.h"

#include <algorithm>

namespace gesk {

CFakeWindowSurface::CFakeWindowSurface(int width, int height) { SetClientSize(width, height); }

void CFakeWindowSurface::SetClientSize(int width, int height) {
  client_ = {std::max(width, 0), std::max(height, 0)};
  // The image keeps at least 1 x 1 pixel even for an empty client area; bounds tests go by
  // client_, which may be 0.
  screen_.Resize(std::max(client_.width, 1), std::max(client_.height, 1));
  screen_.Fill(0xFF000000u);
  overlay_.SetClientSize(client_);
}

void CFakeWindowSurface::Present(const CImageView& image, const NRECT& source, int x, int y) {
  ++presents_;
  lastPresent_.Clear();
  TBltRect r{source.x, source.y, source.width, source.height, x, y};
  // A present clipped away entirely still counts, but leaves the screen and overlay as they were
  // and lastPresent_ empty.
  if (!ClipBlitRect(image.Extent(), client_, r)) return;
  for (int row = 0; row < r.h; ++row) {
    const uint32_t* src = image.RowAddress(r.sy + row) + r.sx;
    uint32_t* dst = screen_.RowAddress(r.dy + row) + r.dx;
    for (int i = 0; i < r.w; ++i) dst[i] = src[i] | 0xFF000000u;
  }
  lastPresent_ = NRECT(r.dx, r.dy, r.w, r.h);
  overlay_.Erase(lastPresent_);
}

void CFakeWindowSurface::DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) {
  overlay_.DrawLine(x0, y0, x1, y1, colour);
}

void CFakeWindowSurface::DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) {
  overlay_.DrawEllipse(x0, y0, x1, y1, colour);
}

void CFakeWindowSurface::DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) {
  overlay_.DrawPolyline(points, colour);
}

void CFakeWindowSurface::SetPixel(int x, int y, Pixel32 colour) { overlay_.SetPixel(x, y, colour); }

uint32_t CFakeWindowSurface::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= client_.width || y >= client_.height) return 0;
  if (!overlay_.IsEmpty()) {
    const uint32_t o = overlay_.Image().GetPixel(x, y);
    // An overlay pixel of 0 means nothing was drawn there, so the presented pixel shows through.
    if (o != 0) return o;
  }
  return screen_.GetPixel(x, y);
}

}  // namespace gesk
