#pragma once

// Concentration lines: wedges from a circle (or ellipse) around a centre
// pointing inward, with jittered spacing, length and width.

#include "filters/EffectLine.h"

namespace gesk {

class CConcentLine : public CEffectLine {
 public:
  CConcentLine() = default;

  double aspect = 0.0;  // -1..1: flattens the circle of outer ends

  // area in canvas pixels (overwritten by the mask's bounds when a mask is
  // set); scale maps canvas to target pixels; (cx, cy) the centre in canvas
  // pixels. The random values come from the process generator's state at
  // the call (reseed it first) and it is left as if they had been drawn.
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
