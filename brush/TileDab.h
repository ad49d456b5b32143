#pragma once

// The round dabs of the brush renderer on tiled images: colour dabs on
// 32-bit tiles, value or coverage dabs on 8-bit tiles, bit dabs on 1-bit
// tiles, the hard 1-bit disc and the offset-copy dabs. Each reads an
// optional selection mask at (x + selX, y + selY), works row by row through
// the target's row buffer and returns whether it drew anything at all: a
// radius outside (0, GetMaxBrushRadius()], a centre that is not finite or
// lies far outside any image, and a dab that misses the image are refused.

#include <cstdint>

#include "image/Dab.h"
#include "image/ImageTile.h"

namespace gesk {

// How an 8-bit or 1-bit dab paints.
struct TDabParam8 {
  uint8_t value = 0;  // written value (mask 255, 8-bit layer: ink density, 1-bit: the bit)
  uint8_t opacity = 255;
  uint8_t maxMode = 0;    // keep the larger of the pixel and the coverage (stroke masks)
  uint8_t antiAlias = 1;  // 0: coverage below 128 is dropped, the rest drawn whole
  int32_t grid = 5;       // edge sub-samples per pixel side
  int32_t stepX = 1;
  int32_t stepY = 1;
  uint8_t lerpCopy = 1;                 // offset copies move toward the copied value by level twice
  uint8_t overBlend = 0;                // densities combine as s + p (1 - s)
  uint8_t softFalloff = 0;              // the opacity follows BuildDabProfile
  double hardness = 1.0;                // the profile's exponent, 1..100
  uint8_t noise = 0;                    // pixels are drawn whole or not by the noise plane
  const CImage32* pattern32 = nullptr;  // the value comes from a pattern
  const CImage8* pattern8 = nullptr;    // (the last one set wins)
  const CImage1* pattern1 = nullptr;

  void Init() { *this = TDabParam8(); }
  void SetSampling(const TDabSampling& s) {
    grid = s.samples;
    stepX = s.stepX;
    stepY = s.stepY;
  }
};

// Colour dab: normal blending (p.fullBlend) or, with the layer's alpha
// locked, a blend of the colour channels that keeps every alpha and leaves
// transparent pixels alone.
bool DrawTileDab32(CImageTile32& target, const CImageTile8* selection, int selX, int selY,
                   double cx, double cy, double r, const TDabParam& p);
// Value dab: max (p.maxMode), density over (p.overBlend) or a move toward the
// value by the opacity.
bool DrawTileDab8(CImageTile8& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p);
// Bit dab: the bit (p.value & 1) goes where the coverage reaches 128 and the
// selection 128; the opacity counts only against the noise plane.
bool DrawTileDab1(CImageTile1& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p);
// Hard disc of spans, row by row, without sub-sampling.
bool FillTileCircle1(CImageTile1& target, const CImageTile8* selection, int selX, int selY,
                     double cx, double cy, double r, const TDabParam8& p);
// Offset copies: each pixel moves toward the same image's pixel at
// (x + copyX, y + copyY), wrapped around the image's edges.
bool DrawCopyDab8(CImageTile8& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p, int copyX, int copyY);
bool DrawCopyDab1(CImageTile1& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p, int copyX, int copyY);

}  // namespace gesk
