/*
 * Walks the planned box row by row and settles each pixel with the cheapest test that decides it,
 * leaving sampled coverage for the rim.
 */
#include "filters/DrawDab1.h"

#include "image/DabGeometry.h"
#include "image/Image1.h"

namespace gesk {

void DrawDab1(CImage1& image, double cx, double cy, double r, int ink, int samples) {
  CDabGeometry dab;
  if (!dab.Plan(image.Extent(), cx, cy, r, samples, 1, 1)) return;
  const NRECT& box = dab.Box();
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      // A small dab skips both shortcuts, so its whole box goes through sampling.
      if (!dab.Small()) {
        if (dab.Inside(x, y)) {
          image.SetBit(x, y, ink);
          continue;
        }
        const int corners = dab.Corners(x, y);
        if (corners == 0) continue;
        if (corners == 4) {
          image.SetBit(x, y, ink);
          continue;
        }
      }
      if (dab.Coverage(x, y) >= 128) image.SetBit(x, y, ink);
    }
  }
}

}  // namespace gesk
