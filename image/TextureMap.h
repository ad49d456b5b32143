#pragma once

// Texture mapping: a texture (32-bit colour, 8-bit density or 1-bit
// pattern, held as a tiled image) repeated across a rectangle of a tiled
// layer image, scaled, rotated and offset, optionally through an 8-bit
// mask and with a hue shift. The texture stays anchored to the target's
// origin; its coordinates always wrap.

#include <cstdint>

#include "base/Progress.h"
#include "image/DitherRef.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

struct TTextureMapParam {
  int32_t opacity = 255;
  double hueShift = 0;      // degrees added to the hue of 32-bit texels
  double offsetScale = 1;   // applied to offsetX and offsetY
  int32_t maskOffsetX = 0;  // added to target positions when reading the mask
  int32_t maskOffsetY = 0;
  int32_t offsetX = 0;  // texture origin shift in texture pixels
  int32_t offsetY = 0;
  double scale = 1;                      // texture magnification
  double angle = 0;                      // radians
  bool smooth = false;                   // bilinear sampling; also takes the rotating path
  bool protectAlpha = false;             // 32-bit targets keep their alpha
  bool binarize = false;                 // 8-bit targets get only 0 or 255, fully or not at all
  TProgressCallback progress = nullptr;  // once per target row
};

// Exactly one of the three targets is given. The dither decides the bits of
// 1-bit targets.
void MapTexture32(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1,
                  const NRECT& rect, const CImageTile8* mask, const CImageTile32& texture,
                  float shownWidth, float shownHeight, const TTextureMapParam& param,
                  CDitherRef dither);
void MapTexture8(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1,
                 const NRECT& rect, const CImageTile8* mask, const CImageTile8& texture,
                 float shownWidth, float shownHeight, const TTextureMapParam& param,
                 CDitherRef dither);
// Clears param.smooth when the target is 1-bit: bit targets are never
// smoothed.
void MapTexture1(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1,
                 const NRECT& rect, const CImageTile8* mask, const CImageTile1& texture,
                 float shownWidth, float shownHeight, TTextureMapParam& param);

// A hue shift of a texture with more than 65535 pixels is done per mapped
// pixel (slow: show the wait cursor).
bool NeedsPerPixelHueShift(const CImageTile32& texture, const TTextureMapParam& param);
// For smaller textures with a hue shift: fills work with the shifted
// texture and returns true; otherwise false, nothing done.
bool PrepareHueShiftedTexture(CImageTile32& work, const CImageTile32& texture,
                              const TTextureMapParam& param);

// Bilinear samples at a 16.16 position, wrapping into the texture. 32-bit
// samples weight the colour by alpha; 1-bit samples give the coverage.
void SampleTextureBilinear32(const CImageTile32& texture, int64_t fx, int64_t fy, uint32_t& out);
void SampleTextureBilinear8(const CImageTile8& texture, int64_t fx, int64_t fy, uint8_t& out);
void SampleTextureBilinear1(const CImageTile1& texture, int64_t fx, int64_t fy, uint8_t& out);

}  // namespace gesk
