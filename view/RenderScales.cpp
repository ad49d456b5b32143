/*
 * Splits a zoom into a mip scale and a remainder or, above 1, a power-of-two enlargement and a
 * final reduction.
 */
#include "view/RenderScales.h"

#include "image/MipLevels.h"

namespace gesk {

TRenderScales RenderScalesFor(double zoom) {
  TRenderScales t;
  t.level = ChooseMipLevel(zoom, t.s, t.r);
  if (t.level < 0) {
    t.level = kMipLevels - 1;
    t.s = 1.0 / (1 << t.level);
    t.r = zoom / t.s;
  }
  if (zoom <= 1) {
    t.g = t.s;
    t.l = t.r;
    return t;
  }
  // Zoom 5 takes g through 2 and 4 to 8, leaving l = 0.625.
  t.g = 2;
  while (t.g < 128 && zoom > t.g) t.g *= 2;
  t.l = zoom / t.g;
  return t;
}

}  // namespace gesk
