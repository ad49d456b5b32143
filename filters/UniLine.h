#pragma once

// Flash lines: spikes on the ellipse inscribed in the area, all pointing at
// the centre but leaving it free, tapered at one, both or neither end.

#include "filters/EffectLine.h"

namespace gesk {

class CUniLine : public CEffectLine {
 public:
  CUniLine() = default;

  bool outerTaper = true;
  bool innerTaper = true;
  // Both ends tapered: where the spike is widest, from outer (0) to inner (1).
  double taperCentre = 0.5;
  double offsetRandom = 0.0;  // random inward shift, of the radius

  // As CConcentLine's.
  void Draw32(CImageTile32* target, NRECT* area, double scale, double cx, double cy,
              uint32_t colour);
  void Draw8(CImageTile8* target, NRECT* area, double scale, double cx, double cy, uint8_t value);
  void Draw1(CImageTile1* target, NRECT* area, double scale, double cx, double cy, uint8_t bit);
  void Render(NRECT* area, double scale, double cx, double cy);
  // The lines Render draws (same arguments, same use of the generator),
  // without drawing them.
  TEffectLines Walk(NRECT* area, double scale, double cx, double cy);
};

}  // namespace gesk
