#pragma once

#include <cstdint>

#include "image/BlitClip.h"
#include "image/BltParam.h"
#include "image/ImageBase.h"

namespace gesk {

// A 1-bit image. Pixel (x, y) is bit (x & 7) of byte y * stride + x / 8,
// least significant bit first; padding bits at the end of a row take part
// in the whole-buffer operations (Fill, IsAll).
class CImage1 : public CImageBase {
 public:
  CImage1();  // 1 x 1
  CImage1(const CImage1&) = delete;
  CImage1& operator=(const CImage1&) = delete;
  ~CImage1();

  // Same size: true, pixels kept. Otherwise a new uninitialised buffer of at
  // least 1 x 1; false when it cannot be allocated (the image is then empty).
  bool Resize(int width, int height);
  void Free();
  bool CopyFrom(const CImage1& source);

  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  // The extent operations clip against: 0 x 0 without a buffer.
  TSize Extent() const { return bits_ ? TSize{width_, height_} : TSize{}; }
  bool Contains(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(Extent().width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(Extent().height);
  }

  uint8_t* RowAddress(int y);
  const uint8_t* RowAddress(int y) const;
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

 private:
  uint8_t* bits_ = nullptr;
};

}  // namespace gesk
