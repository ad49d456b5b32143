/*
 * Reads, writes, measures and blits pixels packed eight to a byte. Single-pixel calls test their
 * bounds, while the Unchecked ones index the plane directly and leave that to the caller. Copies
 * run from CopyFrom through CopyImage and BlitImage to Blit, which hands the clipped rows to
 * CompositeRow1To1. Fill and IsAll work on whole bytes instead of pixels.
 */
#include "image/Image1.h"

#include <cstring>

#include "image/BitTable.h"
#include "image/BlendPixel.h"
#include "image/ImageBuffer.h"
#include "image/NumericHelpers.h"
#include "image/RowCompositors.h"

namespace gesk {

// One clear pixel: a 1 x 1 left as made (a screen's unused cells) reads the
// same in every run.
CImage1::CImage1() {
  if (Resize(1, 1)) Fill(0);
}

bool CImage1::CopyFrom(const CImage1& source) {
  // A source without pixels (after Free) copies as an empty image, never as
  // a buffer of its old size left unfilled.
  if (!source.Bits()) {
    Free();
    return false;
  }
  if (!Resize(source.Width(), source.Height())) return false;
  return CopyImage(0, 0, source);
}

uint8_t* CImage1::ByteAddress(int x, int y) {
  // Pixel x = 13 lies in byte 1 of its row, at bit 5.
  return Contains(x, y) ? plane_ + RowStart(y) + (x >> 3) : nullptr;
}

uint8_t* CImage1::BitAddress(int x, int y, int& bit) {
  // The bit number is set even for a point outside; only the null result tells the caller so.
  bit = x & 7;
  return ByteAddress(x, y);
}

int CImage1::GetBit(int x, int y) const {
  if (!Contains(x, y)) return 0;
  return (plane_[RowStart(y) + (x >> 3)] >> (x & 7)) & 1;
}

int CImage1::GetBitWrap(int x, int y) const {
  if (!plane_) return 0;
  return GetBit(PositiveMod(x, width_), PositiveMod(y, height_));
}

void CImage1::SetBit(int x, int y, int bit) {
  if (Contains(x, y)) SetBitUnchecked(x, y, bit);
}

void CImage1::SetBitUnchecked(int x, int y, int bit) {
  uint8_t& b = plane_[RowStart(y) + (x >> 3)];
  const uint8_t m = static_cast<uint8_t>(1u << (x & 7));
  b = static_cast<uint8_t>((bit & 1) ? (b | m) : (b & ~m));
}

void CImage1::SetBitIfOpaque(int x, int y, int bit, int opacity) {
  // One bit cannot hold a partial blend, so opacity acts as a switch: 127 leaves the pixel alone,
  // 128 writes it.
  if (opacity >= 128) SetBit(x, y, bit);
}

uint8_t CImage1::GetByteAt(int bx, int y) const {
  // As unsigned, a negative bx becomes huge, so one comparison covers both ends. The limit is the
  // stride, so padding bytes can be reached too.
  if (static_cast<unsigned>(bx) >= static_cast<unsigned>(stride_) || !RowAddress(y)) return 0;
  return RowAddress(y)[bx];
}

void CImage1::SetByteAt(int bx, int y, uint8_t value) {
  if (static_cast<unsigned>(bx) >= static_cast<unsigned>(stride_) || !RowAddress(y)) return;
  RowAddress(y)[bx] = value;
}

namespace {

int CoverageOfBytes(uint8_t c, uint8_t e, int x) {
  // Two clear or two full bytes give the same answer for any x, so the table is not needed.
  if (c == 0 && e == 0) return 0;
  if (c == 0xFF && e == 0xFF) return 255;
  const uint32_t* table = BitMaskTable1();
  const int shift = x & 7;
  // Adds the set bits of two neighbouring pixels in each row. With x = 2, c = 0x0C and e = 0x04
  // the pairs hold 2 and 1 bits, so n is 3 and the coverage 192. An odd x of 7 would lose its
  // right neighbour, which lies in the next byte.
  const int n = static_cast<int>(table[kBitCount2 + ((c >> shift) & 3)] +
                                 table[kBitCount2 + ((e >> shift) & 3)]);
  return CoverageOfBits2x2(n);
}

}  // namespace

int CImage1::Coverage2x2(int x, int y) const {
  const uint8_t* c = const_cast<CImage1*>(this)->ByteAddress(x, y);
  const uint8_t* e = const_cast<CImage1*>(this)->ByteAddress(x, y + 1);
  // A row outside the image counts as clear, so a block starting on the last row reaches at most
  // 128.
  return CoverageOfBytes(c ? *c : 0, e ? *e : 0, x);
}

int CImage1::Coverage2x2Unchecked(int x, int y) const {
  const uint8_t* c = plane_ + RowStart(y) + (x >> 3);
  // c[stride_] is the same byte column one row down.
  return CoverageOfBytes(c[0], c[stride_], x);
}

void CImage1::Fill(int bit) {
  if (plane_) std::memset(plane_, (bit & 1) ? 0xFF : 0x00, BufferBytes());
}

bool CImage1::Blit(const TBltParam1& param, int dx, int dy, const CImage1& source, int sx, int sy,
                   int w, int h) {
  return ForEachBlitRow(source.Extent(), Extent(), {sx, sy, w, h, dx, dy},
                        [&](int srcY, int srcX, int dstY, int dstX, int n) {
                          CompositeRow1To1(param, source.RowAddress(srcY), srcX, RowAddress(dstY),
                                           dstX, n);
                        });
}

bool CImage1::BlitImage(const TBltParam1& param, int dx, int dy, const CImage1& source) {
  return Blit(param, dx, dy, source, 0, 0, source.Width(), source.Height());
}

bool CImage1::CopyImage(int dx, int dy, const CImage1& source) {
  return BlitImage(TBltParam1{}, dx, dy, source);
}

bool CImage1::IsAll(int bit) const {
  // Padding bits must match as well. SetBit leaves them as they were, so setting the pixels one by
  // one does not ensure a true result, while Fill does.
  return AllBytesEqual(plane_, BufferBytes(), (bit & 1) ? 0xFF : 0x00);
}

bool CImage1::IsUniform(int& bit) const {
  // bit receives the first pixel even when the answer is false.
  bit = GetBit(0, 0);
  return plane_ && IsAll(bit);
}

}  // namespace gesk
