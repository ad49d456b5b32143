#pragma once

// The scales one picture of the canvas is made at: the mip level the layers
// are read from, the enlargement by pixel replication, and the smooth
// reduction that ends at the zoom.

namespace gesk {

struct TRenderScales {
  int level = 0;   // mip level of the zoom
  double s = 1.0;  // its scale, 0.5^level
  double r = 1.0;  // zoom / s
  double g = 1.0;  // work-image pixels per canvas pixel
  double l = 1.0;  // view pixels per work-image pixel
};

// Up to zoom 1: g = s and l = r. Above it g is the power of two from 2 to
// 128 with g / 2 < zoom <= g (128 for every larger zoom), and l = zoom / g.
// A zoom too small for the levels takes the smallest level.
TRenderScales RenderScalesFor(double zoom);

}  // namespace gesk
