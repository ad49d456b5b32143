#pragma once

// Speed lines: parallel strokes across the area in one direction, starting
// on one edge line and ending at a random length, tapered or not.

#include "filters/EffectLine.h"

namespace gesk {

class CRyusenLine : public CEffectLine {
 public:
  CRyusenLine() = default;

  bool taper = true;   // wedge pointed at the far end; false: a bar
  double angle = 0.0;  // radians, 0 toward the right, clockwise on screen

  // As CConcentLine's, the centre being the area's (or the mask bounds').
  void Draw32(CImageTile32* target, NRECT* area, double scale, uint32_t colour);
  void Draw8(CImageTile8* target, NRECT* area, double scale, uint8_t value);
  void Draw1(CImageTile1* target, NRECT* area, double scale, uint8_t bit);
  void Render(NRECT* area, double scale);
  // The lines Render draws (same arguments, same use of the generator),
  // without drawing them.
  TEffectLines Walk(NRECT* area, double scale);
};

}  // namespace gesk
