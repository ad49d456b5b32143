/*
 * Draws single lines into tiled images by stepping one pixel at a time along the longer axis.
 * ClipLineToRect first cuts the ends to the image and reports which axis leads and whether it
 * exchanged the ends. The anti-aliased forms share WalkAALine, which works in 16.16 fixed point
 * and hands each pixel and its coverage to a callback for the depth. The 1-bit form steps in
 * doubles and sets one rounded pixel per step.
 */
#include "image/TileLines.h"

#include <cmath>
#include <utility>

#include "image/BlitClip.h"
#include "image/PolyScan.h"
#include "image/TilePolyFill.h"

namespace gesk {

namespace {

// The ramp walk shared by both depths: plot(x, y, coverage) for the two
// pixels of every step, leaving out pixels of coverage 0.
template <class PlotFn>
bool WalkAALine(int width, int height, double x0, double y0, int opacity0, double x1, double y1,
                int opacity1, PlotFn&& plot) {
  bool swapped = false, xMajor = false;
  if (!ClipLineToRect(x0, y0, x1, y1, NRECT(0, 0, width, height), swapped, xMajor)) return false;
  // The opacities belong to the ends, so they must be exchanged along with them or the ramp would
  // run backwards.
  if (swapped) std::swap(opacity0, opacity1);
  int major0 = TruncToPixel(x0), minor0 = TruncToPixel(y0);
  int major1 = TruncToPixel(x1), minor1 = TruncToPixel(y1);
  if (!xMajor) {
    std::swap(major0, minor0);
    std::swap(major1, minor1);
  }
  // 16.16 positions in 64 bits: a minor difference of a large image shifted
  // by 16 no longer fits 32 bits.
  const int64_t span = int64_t(major1) - major0;
  // A line of a single pixel has span 0; its steps are set to 0 to avoid dividing by it, and n is
  // then 1.
  const int64_t da = span == 0 ? 0 : (int64_t(opacity1 - opacity0) << 16) / span;
  const int64_t dm = span == 0 ? 0 : ((int64_t(minor1) - minor0) << 16) / span;
  const int64_t n = (span < 0 ? -span : span) + 1;
  int64_t a = int64_t(opacity0) << 16;
  int64_t m = int64_t(minor0) << 16;
  int major = major0;
  for (int64_t i = 0; i < n; ++i, a += da, m += dm, ++major) {
    // f is the fraction of the minor position in 256ths. At minor 2.5, f is 128, so an opacity of
    // 200 puts 99 on pixel 2 and 100 on pixel 3.
    const int f = static_cast<int>((m >> 8) & 255);
    const int o = static_cast<int>(a >> 16);
    const int minor = static_cast<int>(m >> 16);
    const int near = o * (255 - f) / 255, far = f * o / 255;
    if (xMajor) {
      if (near) plot(major, minor, near);
      if (far) plot(major, minor + 1, far);
    } else {
      if (near) plot(minor, major, near);
      if (far) plot(minor + 1, major, far);
    }
  }
  return true;
}

}  // namespace

bool DrawLineAA(CImageTile32& image, double x0, double y0, int opacity0, double x1, double y1,
                int opacity1, uint32_t color) {
  return WalkAALine(image.Width(), image.Height(), x0, y0, opacity0, x1, y1, opacity1,
                    [&](int x, int y, int c) { image.BlendPixel(x, y, color, c); });
}

bool DrawLineAA(CImageTile8& image, double x0, double y0, int opacity0, double x1, double y1,
                int opacity1, uint8_t value) {
  return WalkAALine(image.Width(), image.Height(), x0, y0, opacity0, x1, y1, opacity1,
                    [&](int x, int y, int c) { LerpPixel(image, x, y, value, c); });
}

// Equal opacities at both ends make the ramp step 0, so the line is even along its length.
bool DrawLineAAInt(CImageTile8& image, int x0, int y0, int x1, int y1, uint8_t value, int opacity) {
  return DrawLineAA(image, x0, y0, opacity, x1, y1, opacity, value);
}

bool DrawLine(CImageTile1& image, double x0, double y0, double x1, double y1, int bit,
              int opacity) {
  // Here swapped goes unused after the clip: bit and opacity are the same for the whole line, so
  // its direction does not matter.
  bool swapped = false, xMajor = false;
  if (!ClipLineToRect(x0, y0, x1, y1, NRECT(0, 0, image.Width(), image.Height()), swapped,
                      xMajor)) {
    return false;
  }
  if (!xMajor) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  const double slope = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
  // Counts both end pixels: from 2.0 to 7.5 the sum is 6.5, giving 6 steps over pixels 2 to 7.
  const int n = TruncToPixel(std::fabs(x0 - x1) + 1);
  int major = TruncToPixel(x0);
  double minor = y0;
  for (int i = 0; i < n; ++i, ++major, minor += slope) {
    // Only the plotted coordinate is rounded; minor keeps its fraction, so rounding errors do not
    // build up along the line.
    const int rounded = TruncToPixel(minor + 0.5);
    if (xMajor) {
      SetBitIfOpaque(image, major, rounded, bit, opacity);
    } else {
      SetBitIfOpaque(image, rounded, major, bit, opacity);
    }
  }
  return true;
}

}  // namespace gesk
