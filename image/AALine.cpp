/*
 * Draws a line by walking its longer axis one pixel at a time, with the position on the other axis
 * and the opacity carried as 16.16 fixed-point numbers. The line is clipped to the image before
 * the steps are worked out.
 */
#include "image/AALine.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace gesk {

bool DrawAALineRamp(CImage32& image, double x0, double y0, uint8_t a0, double x1, double y1,
                    uint8_t a1, uint32_t color) {
  // Far-off coordinates cannot reach an image and would not fit the
  // fixed-point steps.
  constexpr double kFar = 1 << 30;
  for (double v : {x0, y0, x1, y1}) {
    // The negated test turns NaN away as well.
    if (!(std::fabs(v) < kFar)) return false;
  }
  bool swapped = false, xMajor = true;
  const TSize size = image.Extent();
  if (!ClipLineToRect(x0, y0, x1, y1, NRECT(0, 0, size.width, size.height), swapped, xMajor)) {
    return false;
  }
  // Clipping may exchange the two ends, and the opacities have to follow them.
  if (swapped) std::swap(a0, a1);
  int major0 = static_cast<int>(x0), major1 = static_cast<int>(x1);
  int minor0 = static_cast<int>(y0), minor1 = static_cast<int>(y1);
  if (!xMajor) {
    major0 = static_cast<int>(y0);
    major1 = static_cast<int>(y1);
    minor0 = static_cast<int>(x0);
    minor1 = static_cast<int>(x1);
  }
  const int64_t majorDiff = major1 - major0;
  // From (0, 0) to (4, 2) the step is 32768, half a pixel. At i = 1 and opacity 255, f is 128, so
  // row 0 gets 127 and row 1 gets 128. A line of one pixel has no step and must not divide by 0.
  const int64_t minorStep = majorDiff == 0 ? 0 : (int64_t{minor1 - minor0} << 16) / majorDiff;
  const int64_t opacityStep = majorDiff == 0 ? 0 : (int64_t{a1 - a0} << 16) / majorDiff;
  int64_t minor = int64_t{minor0} << 16;
  int64_t opacity = int64_t{a0} << 16;
  // One more than the difference, so both end pixels are drawn.
  const int64_t steps = std::llabs(majorDiff) + 1;
  const int direction = majorDiff < 0 ? -1 : 1;
  for (int64_t i = 0; i < steps; ++i, minor += minorStep, opacity += opacityStep) {
    const int f = static_cast<int>((minor >> 8) & 0xFF);
    const int a = static_cast<int>(opacity >> 16);
    const int m = static_cast<int>(minor >> 16);
    const int p = major0 + static_cast<int>(i) * direction;
    if (xMajor) {
      image.BlendPixel(p, m, color, a * (255 - f) / 255);
      image.BlendPixel(p, m + 1, color, f * a / 255);
    } else {
      image.BlendPixel(m, p, color, a * (255 - f) / 255);
      image.BlendPixel(m + 1, p, color, f * a / 255);
    }
  }
  return true;
}

bool DrawAALine(CImage32& image, int x0, int y0, int x1, int y1, uint32_t color, uint8_t opacity) {
  return DrawAALineRamp(image, x0, y0, opacity, x1, y1, opacity, color);
}

}  // namespace gesk
