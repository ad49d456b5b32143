/*
 * Blends, fills, copies and tests images of one byte per pixel. Whole-image calls such as
 * BlitImage and BitOpAll pass their full size to the rectangle versions, which hand the clipping
 * to ForEachBlitRow or MapRect and the pixel work to shared helpers. Single pixels and spans are
 * reached through an address that is null when there is nothing to write. BlendPixel does its own
 * division by 255, while LerpPixel and LerpHSpan share BlendValue8.
 */
#include "image/Image8.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/BlendPixel.h"
#include "image/ImageBuffer.h"
#include "image/NumericHelpers.h"
#include "image/RowCompositors.h"

namespace gesk {

CImage8::CImage8() { Resize(1, 1); }

// A constructor cannot return the result of Resize, so a failed allocation shows only as an image
// whose Bits() is null.
CImage8::CImage8(int width, int height) { Resize(width, height); }

bool CImage8::CopyFrom(const CImage8& source) {
  // A source without pixels (after Free) copies as an empty image, never as
  // a buffer of its old size left unfilled.
  if (!source.Bits()) {
    Free();
    return false;
  }
  // A new buffer comes uninitialised; the copy that follows covers it from corner to corner.
  if (!Resize(source.Width(), source.Height())) return false;
  return CopyImage(0, 0, source);
}

// A position outside the image is ignored. The division rounds down: value 200 over 100 at opacity
// 128 gives (25600 + 12700) / 255 = 150.
void CImage8::BlendPixel(int x, int y, uint8_t value, int opacity) {
  uint8_t* p = PixelAddress(x, y);
  if (!p) return;
  *p =
      opacity == 255 ? value : static_cast<uint8_t>((opacity * value + (255 - opacity) * *p) / 255);
}

void CImage8::LerpPixel(int x, int y, uint8_t value, int opacity) {
  if (uint8_t* p = PixelAddress(x, y)) *p = BlendValue8(*p, value, opacity);
}

int CImage8::Average2x2(int x, int y) const {
  if (x < 0 || y < 0 || x + 1 >= Extent().width || y + 1 >= Extent().height) return 0;
  return Average2x2Unchecked(x, y);
}

// The caller guarantees a buffer and a block wholly inside, since the mean reads the next column
// and the next row too.
int CImage8::Average2x2Unchecked(int x, int y) const {
  return MeanValue2x2(plane_ + Offset(x, y), stride_);
}

void CImage8::Fill(uint8_t value) {
  if (plane_) std::memset(plane_, value, BufferBytes());
}

bool CImage8::BlitRect(const TBltParam8& param, int dx, int dy, const CImage8& source, int sx,
                       int sy, int w, int h) {
  // The braces list source position, size, then target position, unlike this method's own
  // parameters; swapped ints would still compile.
  return ForEachBlitRow(source.Extent(), Extent(), {sx, sy, w, h, dx, dy},
                        [&](int srcY, int srcX, int dstY, int dstX, int n) {
                          CompositeRow8To8(param, source.RowAddress(srcY), srcX, RowAddress(dstY),
                                           dstX, n);
                        });
}

bool CImage8::BlitImage(const TBltParam8& param, int dx, int dy, const CImage8& source) {
  return BlitRect(param, dx, dy, source, 0, 0, source.Width(), source.Height());
}

bool CImage8::CopyImage(int dx, int dy, const CImage8& source) {
  return BlitImage(TBltParam8{}, dx, dy, source);
}

bool CImage8::BitOpRect(int x, int y, int w, int h, int op, uint8_t value) {
  return MapRect(x, y, w, h, [=](uint8_t p, int, int) { return BitOpOf(op, p, value); });
}

bool CImage8::BitOpAll(int op, uint8_t value) {
  return BitOpRect(0, 0, width_, height_, op, value);
}

bool CImage8::IsAll(uint8_t value) const { return AllBytesEqual(plane_, BufferBytes(), value); }

bool CImage8::IsUniform(uint8_t& value) const {
  // The value is written even when the result is false, so callers use it only after true.
  value = GetPixel(0, 0);
  return plane_ && IsAll(value);
}

bool CImage8::IsUniform() const {
  uint8_t value;
  return IsUniform(value);
}

bool CImage8::LerpHSpan(int x0, int x1, int y, uint8_t value, int opacity) {
  uint8_t* row = RowAddress(y);
  if (!row) return false;
  // Reorders and clips the ends, both inclusive; false means no pixel of the span lies in the row.
  if (!ClipSpan(x0, x1, width_)) return false;
  for (int x = x0; x <= x1; ++x) row[x] = BlendValue8(row[x], value, opacity);
  return true;
}

bool CImage8::DrawHSpan(double x0, double x1, int y, uint8_t value, int opacity) {
  uint8_t* row = RowAddress(y);
  if (!row) return false;
  TBltParamColor8 param;
  param.value = value;
  // Only the low byte of the opacity survives, so it must be within 0 to 255.
  param.opacity = static_cast<uint8_t>(opacity);
  BlendSpan8(param, row, width_, x0, x1);
  return true;
}

}  // namespace gesk
