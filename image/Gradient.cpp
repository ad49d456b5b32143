#include "image/Gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/BlendPixel.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/Matrix3.h"

namespace gesk {

namespace {

// Position 0..255 along the axis from v, 256 per axis length.
int RepeatLinear(int64_t v, int repeat) {
  switch (repeat) {
    case 0:
      return static_cast<int>(std::clamp<int64_t>(v, 0, 255));
    case 1:
      return static_cast<int>(v & 255);
    default: {
      v = v < 0 ? -v : v;
      const int t = static_cast<int>(v & 255);
      return (v / 256) & 1 ? 255 - t : t;
    }
  }
}

// Position 0..255 from the squared distance to the centre.
int RepeatRadial(int64_t d2, int64_t l2, double length, int repeat) {
  if (repeat == 0) return d2 >= l2 ? 255 : static_cast<int>(d2 * 255 / l2);
  const int64_t v = static_cast<int64_t>(std::sqrt(static_cast<double>(d2)) * 255 / length);
  const int t = static_cast<int>(v & 255);
  return repeat == 2 && ((v >> 8) & 1) ? 255 - t : t;
}

}  // namespace

NRECT GetRect(const CImage32& image) { return NRECT(0, 0, image.Width(), image.Height()); }

void DrawBorder(CImage32& image, uint32_t color, int opacity) {
  image.DrawRectFrame(0, 0, image.Width(), image.Height(), color, opacity);
}

bool RenderGradientImage32(CImage32& image, const CImage8* mask, const NRECT& clip, int x0, int y0,
                           uint32_t colour0, int /*alpha0*/, int x1, int y1, uint32_t colour1,
                           int /*alpha1*/, int maskDx, int maskDy, int shape, int repeat,
                           int colourMode, bool insideOnly, TProgressCallback progress) {
  NRECT area = clip;
  if (insideOnly) area.Intersect(clip, GetRect(image));
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const int64_t l2 = dx * dx + dy * dy;
  if (l2 == 0) return false;
  const double length = std::sqrt(static_cast<double>(l2));

  // Linear: the first row of S x R x T maps a pixel to its axis position,
  // 0 at (x0, y0) and 1 at (x1, y1), evaluated in 16.16 fixed point.
  TMatrix3 m, r, t;
  m.SetScale(1 / length, 1 / length);
  r.SetRotate(-std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
  t.SetTranslate(-x0, -y0);
  m.Multiply(r);
  m.Multiply(t);
  const int64_t a = static_cast<int64_t>(m.m[0][0] * 65536);
  const int64_t b = static_cast<int64_t>(m.m[0][1] * 65536);
  const int64_t c = static_cast<int64_t>(m.m[0][2] * 65536);

  // Pixels outside the image are ignored by the blends, so the walk keeps
  // to the columns inside it; rows are reported over the whole area.
  const int left = std::max(area.x, 0);
  const int right = std::min<int64_t>(int64_t(area.x) + area.width, image.Width());
  for (int y = area.y; y < area.y + area.height; ++y) {
    if (y >= 0 && y < image.Height()) {
      for (int x = left; x < right; ++x) {
        const int k = mask ? mask->GetPixel(x + maskDx, y + maskDy) : 255;
        if (k == 0) continue;
        int pos;
        if (shape == 0) {
          pos = RepeatLinear((a * x + b * y + c) >> 8, repeat);
        } else {
          const int64_t px = int64_t(x) - x0, py = int64_t(y) - y0;
          pos = RepeatRadial(px * px + py * py, l2, length, repeat);
          if (shape == 2) pos = 255 - pos;
        }
        uint32_t colour;
        int opacity;
        if (colourMode == 0) {
          colour = BlendPixelOverOpaque(colour0, colour1, pos);
          opacity = k;
        } else {
          colour = colour0;
          opacity = k * (255 - pos) / 255;
          if (opacity == 0) continue;
        }
        if (insideOnly) {
          image.BlendPixelInside(x, y, colour, opacity);
        } else {
          image.BlendPixel(x, y, colour, opacity);
        }
      }
    }
    if (!ReportProgressRatio(progress, y - area.y, area.height)) return false;
  }
  return true;
}

bool DrawGradientImage32(CImage32& image, const NRECT& clip, int x0, int y0, uint32_t colour0,
                         int x1, int y1, uint32_t colour1, int shape, int repeat, int colourMode) {
  return RenderGradientImage32(image, nullptr, clip, x0, y0, colour0, 255, x1, y1, colour1, 255, 0,
                               0, shape, repeat, colourMode, false, nullptr);
}

}  // namespace gesk
