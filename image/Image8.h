#pragma once

#include <cstdint>

#include "image/BlitClip.h"
#include "image/BltParam.h"
#include "image/ImageBase.h"

namespace gesk {

// An 8-bit image: grey level, density, coverage or mask, one byte per pixel,
// top row first.
class CImage8 : public CImageBase {
 public:
  CImage8();  // 1 x 1
  CImage8(int width, int height);
  CImage8(const CImage8&) = delete;
  CImage8& operator=(const CImage8&) = delete;
  ~CImage8();

  // Same size: true, pixels kept. Otherwise a new uninitialised buffer of at
  // least 1 x 1; false when it cannot be allocated (the image is then empty).
  bool Resize(int width, int height);
  void Free();
  bool CopyFrom(const CImage8& source);

  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  // The extent operations clip against: 0 x 0 without a buffer.
  TSize Extent() const { return bits_ ? TSize{width_, height_} : TSize{}; }
  bool Contains(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(Extent().width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(Extent().height);
  }

  uint8_t* RowAddress(int y);  // null outside
  const uint8_t* RowAddress(int y) const;
  uint8_t* PixelAddress(int x, int y);  // null outside
  const uint8_t* PixelAddress(int x, int y) const;

  uint8_t GetPixel(int x, int y) const;  // 0 outside
  uint8_t GetPixelWrap(int x, int y) const;
  void SetPixel(int x, int y, uint8_t value);  // ignored outside
  // No bounds test: (x, y) must lie inside.
  void SetPixelUnchecked(int x, int y, uint8_t value) { bits_[Offset(x, y)] = value; }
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

 private:
  size_t Offset(int x, int y) const { return static_cast<size_t>(y) * stride_ + x; }

  uint8_t* bits_ = nullptr;
};

}  // namespace gesk
