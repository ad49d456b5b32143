#pragma once

#include <cstdint>

#include "image/BlitClip.h"
#include "image/BltParam.h"
#include "image/ImagePlane.h"

namespace gesk {

// A 1-bit image. Pixel (x, y) is bit (x & 7) of byte y * stride + x / 8,
// least significant bit first; padding bits at the end of a row take part
// in the whole-buffer operations (Fill, IsAll).
class CImage1 : public CImagePlane<uint8_t, TBpp1> {
 public:
  CImage1();  // 1 x 1

  // Same size: true, pixels kept. Otherwise a new uninitialised buffer of at
  // least 1 x 1; false when it cannot be allocated (the image is then empty).
  bool Resize(int width, int height) { return ResizePlane(width, height); }
  void Free() { FreePlane(); }
  bool CopyFrom(const CImage1& source);

  // The byte holding (x, y), null outside; BitAddress also gives x & 7.
  uint8_t* ByteAddress(int x, int y);
  uint8_t* BitAddress(int x, int y, int& bit);

  int GetBit(int x, int y) const;  // 0 outside
  int GetBitWrap(int x, int y) const;
  void SetBit(int x, int y, int bit);  // low bit of `bit`; ignored outside
  // No bounds test: (x, y) must lie inside.
  void SetBitUnchecked(int x, int y, int bit);
  void SetBitIfOpaque(int x, int y, int bit, int opacity);
  // Byte column bx of row y (8 pixels); 0 outside, writes outside ignored.
  uint8_t GetByteAt(int bx, int y) const;
  void SetByteAt(int bx, int y, uint8_t value);

  // Coverage of the 2 x 2 block at (x, y), x even: 0, 64, 128, 192 or 255.
  int Coverage2x2(int x, int y) const;
  // No bounds test: both rows must exist.
  int Coverage2x2Unchecked(int x, int y) const;

  void Fill(int bit);
  bool Blit(const TBltParam1& param, int dx, int dy, const CImage1& source, int sx, int sy, int w,
            int h);
  bool BlitImage(const TBltParam1& param, int dx, int dy, const CImage1& source);
  bool CopyImage(int dx, int dy, const CImage1& source);

  bool IsAll(int bit) const;
  bool IsUniform(int& bit) const;
  bool IsAllZero() const { return IsAll(0); }
};

}  // namespace gesk
