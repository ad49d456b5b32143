#include "image/BlitClip.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "image/NumericHelpers.h"

namespace gesk {

bool ClipBlitRect(TSize source, TSize target, TBltRect& rect) {
  // Worked in 64 bits so rectangles near the ends of the int range cannot
  // overflow; whatever is accepted fits the images, so it fits an int.
  int64_t sx = rect.sx, sy = rect.sy, w = rect.w, h = rect.h, dx = rect.dx, dy = rect.dy;
  const int64_t sw = source.width, sh = source.height, tw = target.width, th = target.height;
  if (!(w + dx > 0 && h + dy > 0 && dx < tw && dy < th && sx < sw && sy < sh && sx + w >= 0 &&
        sy + h >= 0))
    return false;
  if (sx + w >= sw) w = sw - sx;
  if (sy + h >= sh) h = sh - sy;
  if (sx < 0) dx -= sx, w += sx, sx = 0;
  if (sy < 0) dy -= sy, h += sy, sy = 0;
  if (dx < 0) sx -= dx, w += dx, dx = 0;
  if (dy < 0) sy -= dy, h += dy, dy = 0;
  if (dx + w > tw) w = tw - dx;
  if (dy + h > th) h = th - dy;
  if (w <= 0 || h <= 0) return false;
  rect = {int(sx), int(sy), int(w), int(h), int(dx), int(dy)};
  return true;
}

bool ClipScaledBlitRect(TSize target, TSize source, TScaledBltRect& r) {
  for (const double v : {r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh})
    if (!std::isfinite(v)) return false;
  if (r.sw <= 0 || r.sh <= 0) return false;
  const double tw = target.width, th = target.height, sw = source.width, sh = source.height;
  const double rx = r.dw / r.sw, ry = r.dh / r.sh;
  // A scale of 0 (an empty target) covers no target pixel and would divide by
  // 0 below; an infinite one has no pixels to step through.
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) return false;
  // A negative target size is a scale below 0: the left and top edges are
  // clipped with it, and the source shift that follows can still leave a
  // target of positive size.
  if (r.dx < 0) {
    const double u = -r.dx / rx;
    r.sx += u, r.sw -= u, r.dx = 0;
  }
  if (r.dy < 0) {
    const double u = -r.dy / ry;
    r.sy += u, r.sh -= u, r.dy = 0;
  }
  if (r.sx < 0) r.dx -= rx * r.sx, r.dw += rx * r.sx, r.sw += r.sx, r.sx = 0;
  if (r.sy < 0) r.dy -= ry * r.sy, r.dh += ry * r.sy, r.sh += r.sy, r.sy = 0;
  if (r.sx + r.sw > sw) r.sw = sw - r.sx;
  if (r.sy + r.sh > sh) r.sh = sh - r.sy;
  if (rx * r.sw + r.dx > tw) r.sw -= (rx * r.sw + r.dx - tw) / rx;
  if (ry * r.sh + r.dy > th) r.sh -= (ry * r.sh + r.dy - th) / ry;
  r.sw = std::ceil(r.sw);
  r.sh = std::ceil(r.sh);
  if (r.sw + r.sx <= 0 || r.sh + r.sy <= 0 || sw <= r.sx || sh <= r.sy || r.sw <= 0 || r.sh <= 0 ||
      r.dw <= 0 || r.dh <= 0)
    return false;
  r.rx = rx;
  r.ry = ry;
  r.dx -= rx * (r.sx - std::trunc(r.sx));
  r.dy -= ry * (r.sy - std::trunc(r.sy));
  if (r.dx < 0) r.dx = 0;
  if (r.dy < 0) r.dy = 0;
  // Extreme scales can overflow on the way; such a blit has no pixels either.
  for (const double v : {r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh})
    if (!std::isfinite(v)) return false;
  return true;
}

bool ClipRectToSize(TSize size, NRECT& rect) {
  int64_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  if (w <= 0 || h <= 0 || x >= size.width || y >= size.height || x + w <= 0 || y + h <= 0)
    return false;
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  if (x + w > size.width) w = size.width - x;
  if (y + h > size.height) h = size.height - y;
  rect = NRECT(int32_t(x), int32_t(y), int32_t(w), int32_t(h));
  return true;
}

bool RectHitsImage(TSize image, int x, int y, int w, int h) {
  NRECT r(x, y, w, h);
  return ClipRectToSize(image, r);
}

namespace {

// Flips one axis of a rectangle with a negative size; 64 bits so that the
// smallest int can be turned around.
void NormalizeAxis(int& start, int& size) {
  if (size >= 0) return;
  const int64_t s = int64_t(start) + size;
  start = SaturateToInt32(s);
  size = SaturateToInt32(-int64_t(size));
}

}  // namespace

bool NormalizeClipRect(int imageWidth, int imageHeight, int& x, int& y, int& width, int& height) {
  NormalizeAxis(x, width);
  NormalizeAxis(y, height);
  NRECT r(x, y, width, height);
  if (!ClipRectToSize({imageWidth, imageHeight}, r)) return false;
  x = r.x;
  y = r.y;
  width = r.width;
  height = r.height;
  return true;
}

bool ClipLineToRect(double& x0, double& y0, double& x1, double& y1, const NRECT& rect,
                    bool& swapped, bool& xMajor) {
  swapped = false;
  xMajor = true;
  const double left = rect.x, top = rect.y;
  const double right = double(rect.x) + rect.width, bottom = double(rect.y) + rect.height;
  if ((x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right) ||
      (y0 > bottom && y1 > bottom))
    return false;
  if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
    if (x1 < x0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      swapped = true;
    }
    const double k = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
    if (x0 < left) y0 += (left - x0) * k, x0 = left;
    if (x1 > right) y1 -= k * (x1 - right), x1 = right;
  } else {
    xMajor = false;
    if (y1 < y0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      swapped = true;
    }
    const double k = y1 == y0 ? 0.0 : (x1 - x0) / (y1 - y0);
    if (y0 < top) x0 += (top - y0) * k, y0 = top;
    if (y1 > bottom) x1 -= k * (y1 - bottom), y1 = bottom;
  }
  return true;
}

}  // namespace gesk
