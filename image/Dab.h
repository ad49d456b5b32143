#pragma once

#include <cstdint>

namespace gesk {

class CImage1;
class CImage8;
class CImage32;

// Sub-sampling of a dab's edge pixels: samples per pixel side and the step
// between the samples taken along each axis.
struct TDabSampling {
  int32_t samples = 5;
  int32_t stepX = 1;
  int32_t stepY = 1;

  void Init() { *this = TDabSampling(); }
};

// How DrawDab32 paints one round dab.
struct TDabParam {
  uint32_t color = 0;
  uint8_t opacity = 255;
  uint8_t reserved0 = 0;  // carried for the brush renderer; the dab ignores it
  uint8_t antiAlias = 1;  // 0: edge pixels are painted whole or skipped
  int32_t samples = 5;    // sub-samples per pixel side, at least 1
  int32_t stepX = 1;
  int32_t stepY = 1;
  uint8_t fullBlend = 1;  // 0: only pixels that are not transparent change
  uint8_t reserved1 = 0;  // carried for the brush renderer; the dab ignores it
  uint8_t soft = 0;       // the opacity follows BuildDabProfile
  double hardness = 1.0;  // the profile's exponent
  uint8_t noise = 0;      // the opacity is thresholded against the noise plane
  double reserved2 = 0;   // carried for the brush renderer
  double reserved3 = 0;
  // The brush renderer's tiled dab takes its colour from these patterns
  // when set (the last one set wins); DrawDab32 ignores them.
  const CImage32* pattern32 = nullptr;
  const CImage8* pattern8 = nullptr;
  const CImage1* pattern1 = nullptr;

  void Init() { *this = TDabParam(); }
  void SetSampling(const TDabSampling& s) {
    samples = s.samples;
    stepX = s.stepX;
    stepY = s.stepY;
  }
};

// Paints a filled circle of radius r around (cx, cy). Whole pixels are
// decided by their corners; edge pixels are sub-sampled. False for a radius
// outside (0, GetMaxBrushRadius()] or a dab that misses the image.
bool DrawDab32(CImage32& image, double cx, double cy, double r, const TDabParam& p);

// Number of entries of BuildDabProfile's table for radius r.
int DabProfileLength(double r);
// The soft dab's opacity by distance in quarter pixels: a Gaussian of sigma
// 10/33 of the radius, sharpened by the hardness (1..100). The table has
// DabProfileLength(r) entries; the caller releases it with free().
int* BuildDabProfile(double r, int opacity, double hardness);

}  // namespace gesk
