/*
 * Blends, fills, blits and tests pixels that carry their alpha in the top byte. Single-pixel calls
 * look up the address, do nothing outside the image, and then pick a blend by the alphas involved.
 * The copy calls all end in BlitRect, which clips once and composites row by row, on several
 * threads where the buffers allow it. Rectangle operations pass BitOp to MapRect.
 */
#include "image/Image32.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/Parallel.h"
#include "image/BlendPixel.h"
#include "image/BlitClip.h"
#include "image/ImageBuffer.h"
#include "image/NumericHelpers.h"
#include "image/PixelValue.h"
#include "image/RowCompositors.h"

namespace gesk {

CImage32::CImage32() { Resize(1, 1); }

// A constructor cannot return the result of Resize, so after a failed allocation only a null
// Bits() shows that there are no pixels.
CImage32::CImage32(int width, int height) { Resize(width, height); }

CImage32::CImage32(const CImage32& source) { CopyFrom(source); }

CImage32::~CImage32() { CImage32::Free(); }

void CImage32::Free() { FreePlane(); }

bool CImage32::Resize(int width, int height) { return ResizePlane(width, height); }

bool CImage32::CopyFrom(const CImage32& source) {
  // A source without pixels (after Free) copies as an empty image, never as
  // a buffer of its old size left unfilled.
  if (!source.Bits()) {
    Free();
    return false;
  }
  if (!Resize(source.Width(), source.Height())) return false;
  return CopyImage(0, 0, source);
}

void CImage32::BlendPixel(int x, int y, uint32_t color, int opacity) {
  uint32_t* p = PixelAddress(x, y);
  if (!p) return;
  // The order of the cases matters: a transparent pixel has no colour to mix with, a fully opaque
  // colour simply replaces what is there, and only a partly transparent pixel needs the general
  // blend.
  const int da = PixA(*p);
  // An opaque colour at opacity 127 is stored with alpha 255 * 128 >> 8 = 127. At opacity 0 the
  // alpha becomes 0 but the colour bytes are still written.
  if (da == 0) {
    *p = opacity == 255 ? color : WithAlpha(color, PixA(color) * (opacity + 1) >> 8);
  } else if (PixA(color) == 255 && opacity == 255) {
    *p = color;
  } else if (da == 255) {
    *p = gesk::BlendPixelOverOpaque(*p, color, opacity);
  } else {
    *p = BlendPixelOver(*p, color, opacity);
  }
}

void CImage32::BlendPixelOverOpaque(int x, int y, uint32_t color, int opacity) {
  // The gesk:: is needed because the member of the same name hides the free function here.
  if (uint32_t* p = PixelAddress(x, y)) *p = gesk::BlendPixelOverOpaque(*p, color, opacity);
}

void CImage32::BlendPixelInside(int x, int y, uint32_t color, int opacity) {
  uint32_t* p = PixelAddress(x, y);
  // Fully transparent pixels are skipped, so painting never extends the visible shape.
  if (p && PixA(*p) != 0) *p = gesk::BlendPixelOverOpaque(*p, color, opacity);
}

void CImage32::AddPixel(int x, int y, uint32_t color, int opacity) {
  if (uint32_t* p = PixelAddress(x, y)) *p = AddPixelScaled(*p, color, opacity);
}

uint32_t CImage32::Average2x2(int x, int y) const {
  // The whole block must fit: x = width - 1 or y = height - 1 already gives 0.
  if (x < 0 || y < 0 || x + 1 >= Extent().width || y + 1 >= Extent().height) return 0;
  return Average2x2Unchecked(x, y);
}

uint32_t CImage32::Average2x2Unchecked(int x, int y) const {
  // width_ serves as the distance between rows, as rows follow each other without padding.
  return MeanPixel2x2(plane_ + Offset(x, y), width_);
}

int CImage32::LumaAt(int x, int y) const {
  const uint32_t* p = PixelAddress(x, y);
  return p ? LumaOfPixel(*p) : 0;
}

void CImage32::Fill(uint32_t value) {
  if (!plane_) return;
  // A large picture is filled in pieces over the threads.
  constexpr size_t kPiece = size_t(1) << 16;
  const size_t n = static_cast<size_t>(width_) * height_;
  // The piece count is rounded up and the last piece cut at n: 100000 pixels make two pieces, 0 to
  // 65535 and 65536 to 99999.
  ParallelFor(0, static_cast<int>((n + kPiece - 1) / kPiece), 4, [&](int first, int last) {
    const size_t from = first * kPiece, to = std::min(n, last * kPiece);
    std::fill_n(plane_ + from, to - from, value);
  });
}

bool CImage32::BlitRect(const TBltParam32& param, int dx, int dy, const CImage32& source, int sx,
                        int sy, int w, int h) {
  TBltRect r{sx, sy, w, h, dx, dy};
  // r is narrowed in place, so the row loop below uses its fields and not the original arguments.
  if (!ClipBlitRect(source.Extent(), Extent(), r)) return false;
  const auto rows = [&](int first, int last) {
    for (int i = first; i < last; ++i)
      CompositeRow32To32(param, source.RowAddress(r.sy + i), r.sx, RowAddress(r.dy + i), r.dx, r.w);
  };
  // The rows of a large blit go over the threads, each row on its own. Within
  // one picture they keep their order from the top: a row may read rows the
  // blit wrote before it.
  const auto* to = reinterpret_cast<const uint8_t*>(plane_);
  const auto* from = reinterpret_cast<const uint8_t*>(source.plane_);
  // The buffers are apart when the last byte of one lies before the first byte of the other; an
  // image blitted onto itself fails both tests. std::less gives a defined order for pointers into
  // different buffers, which the plain < does not.
  const bool apart = std::less<>{}(from + source.BufferBytes() - 1, to) ||
                     std::less<>{}(to + BufferBytes() - 1, from);
  ForRowPieces(0, r.h, r.w, apart, rows);
  return true;
}

bool CImage32::BlitImage(const TBltParam32& param, int dx, int dy, const CImage32& source) {
  return BlitRect(param, dx, dy, source, 0, 0, source.Width(), source.Height());
}

bool CImage32::CopyImage(int dx, int dy, const CImage32& source) {
  return BlitImage(TBltParam32{}, dx, dy, source);
}

bool CImage32::CopyRect(int dx, int dy, const CImage32& source, int sx, int sy, int w, int h) {
  return BlitRect(TBltParam32{}, dx, dy, source, sx, sy, w, h);
}

namespace {

uint32_t BitOp(int op, uint32_t p, uint32_t value) {
  switch (op) {
    case 4:  // the pixel over value, value's alpha kept
      // The arguments are swapped on purpose: value is the background here and the pixel is
      // painted onto it.
      return gesk::BlendPixelOverOpaque(value, p, 255);
    case 5:  // value's colour, as opaque as the pixel is dark
      // An opaque pixel of luma 100 gives alpha 155 * 256 >> 8 = 155, and opaque black gives 255.
      // A pixel with alpha 0 gives 0 whatever its colour.
      return WithAlpha(value, (255 - LumaOfPixel(p)) * (PixA(p) + 1) >> 8);
    default:
      return BitOpOf(op, p, value);
  }
}

}  // namespace

bool CImage32::BitOpRect(int x, int y, int w, int h, int op, uint32_t value) {
  return MapRect(x, y, w, h, [=](uint32_t p, int, int) { return BitOp(op, p, value); });
}

bool CImage32::BitOpAll(int op, uint32_t value) {
  return BitOpRect(0, 0, width_, height_, op, value);
}

bool CImage32::IsAll(uint32_t value) const {
  // An image without pixels matches any value, but IsUniform answers false for it because there is
  // no value to report.
  if (!plane_) return true;
  // Widening before the multiplication keeps the pixel count of a large image from overflowing an
  // int.
  const size_t n = static_cast<size_t>(width_) * height_;
  return std::all_of(plane_, plane_ + n, [value](uint32_t p) { return p == value; });
}

bool CImage32::IsUniform(uint32_t& value) const {
  value = GetPixel(0, 0);
  return plane_ && IsAll(value);
}

bool CImage32::IsFullyTransparent() const {
  if (!plane_) return true;
  const size_t n = static_cast<size_t>(width_) * height_;
  // Only alpha counts: 0x00FF0000 passes here, while IsAll(0) would reject it.
  return std::all_of(plane_, plane_ + n, [](uint32_t p) { return (p >> 24) == 0; });
}

}  // namespace gesk
