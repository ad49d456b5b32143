#pragma once

#include <cstdint>

#include "image/BlitClip.h"
#include "image/BltParam.h"
#include "image/ImagePlane.h"

namespace gesk {

// An 8-bit image: grey level, density, coverage or mask, one byte per pixel,
// top row first.
class CImage8 : public CPixelPlane<uint8_t, TBpp8> {
 public:
  CImage8();  // 1 x 1
  CImage8(int width, int height);

  // Same size: true, pixels kept. Otherwise a new uninitialised buffer of at
  // least 1 x 1; false when it cannot be allocated (the image is then empty).
  bool Resize(int width, int height) { return ResizePlane(width, height); }
  void Free() { FreePlane(); }
  bool CopyFrom(const CImage8& source);

  // (opacity * value + (255 - opacity) * old) / 255; 255 stores the value.
  void BlendPixel(int x, int y, uint8_t value, int opacity);
  void LerpPixel(int x, int y, uint8_t value, int opacity);
  // Mean of the 2 x 2 block at (x, y); 0 unless the whole block is inside.
  int Average2x2(int x, int y) const;
  int Average2x2Unchecked(int x, int y) const;

  void Fill(uint8_t value);
  bool BlitRect(const TBltParam8& param, int dx, int dy, const CImage8& source, int sx, int sy,
                int w, int h);
  bool BlitImage(const TBltParam8& param, int dx, int dy, const CImage8& source);
  bool CopyImage(int dx, int dy, const CImage8& source);
  // op 0 AND, 1 OR, 2 XOR, 3 NOT; other ops leave the pixels.
  bool BitOpRect(int x, int y, int w, int h, int op, uint8_t value);
  bool BitOpAll(int op, uint8_t value);

  bool IsAll(uint8_t value) const;
  bool IsUniform(uint8_t& value) const;
  bool IsUniform() const;
  bool IsAllZero() const { return IsAll(0); }

  // Blends pixels x0..x1 (either order, clipped) of row y toward value.
  bool LerpHSpan(int x0, int x1, int y, uint8_t value, int opacity);
  // Anti-aliased span over [x0, x1] of row y.
  bool DrawHSpan(double x0, double x1, int y, uint8_t value, int opacity);
};

}  // namespace gesk
