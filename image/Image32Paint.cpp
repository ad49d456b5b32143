// Spans, rectangles, checkerboards, flattening and lines on 32-bit images.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "image/BlendPixel.h"
#include "image/BlitClip.h"
#include "image/Image32.h"
#include "image/ImageBuffer.h"
#include "image/NumericHelpers.h"
#include "image/RowCompositors.h"

namespace gesk {

namespace {

// Picks the blend by the alpha of the target pixel, so an opaque pixel takes the path that keeps
// alpha 255. BlendHLine and BlendVLine both go through here.
uint32_t BlendSpanPixel(uint32_t p, uint32_t color, int opacity) {
  return PixA(p) == 255 ? BlendPixelOverOpaque(p, color, opacity)
                        : BlendPixelOver(p, color, opacity);
}

}  // namespace

bool CImage32::BlendHLine(int x0, int x1, int y, uint32_t color, int opacity) {
  uint32_t* row = RowAddress(y);
  // The row is tested first, so a row outside the image or a missing buffer ends the call.
  // ClipSpan then puts the ends in order and inside the row; both ends are inclusive, hence the <=
  // in the loop.
  if (!row || !ClipSpan(x0, x1, width_)) return false;
  for (int x = x0; x <= x1; ++x) row[x] = BlendSpanPixel(row[x], color, opacity);
  return true;
}

bool CImage32::BlendVLine(int x, int y0, int y1, uint32_t color, int opacity) {
  // As unsigned, a negative x becomes a huge number, so one comparison rejects both sides.
  // Extent() is asked rather than width_ because a freed image keeps its size yet must count as
  // empty, and the loop below uses plane_ without a test.
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(Extent().width)) return false;
  if (!ClipSpan(y0, y1, height_)) return false;
  for (int y = y0; y <= y1; ++y) {
    uint32_t& p = plane_[Offset(x, y)];
    p = BlendSpanPixel(p, color, opacity);
  }
  return true;
}

bool CImage32::BlendHSpanAA(double x0, double x1, int y, uint32_t color, int opacity) {
  uint32_t* row = RowAddress(y);
  if (!row) return false;
  TBltParamColor32 param;
  param.color = color;
  // Opacity is narrowed to a byte, so callers keep it within 0 to 255; 256 would arrive as 0.
  param.opacity = static_cast<uint8_t>(opacity);
  BlendSpan32(param, row, width_, x0, x1);
  return true;
}

bool CImage32::PaintRect(const TBltParamColor32& param, int x, int y, int w, int h) {
  NRECT r(x, y, w, h);
  if (!ClipRectToSize(Extent(), r)) return false;
  // Takes a half-open range of rows and holds references to param and the local r, so ForRowPieces
  // has to be done with it before PaintRect returns.
  const auto rows = [&](int first, int last) {
    for (int row = first; row < last; ++row)
      CompositeColorRow32(param, RowAddress(row), r.x, r.width);
  };
  // The rows of a large rect go over the threads, each row on its own.
  ForRowPieces(r.y, r.y + r.height, r.width, true, rows);
  return true;
}

// Kind and opacity stay at the defaults of TBltParamColor32; BlendRect differs only in setting
// both.
bool CImage32::FillRect(int x, int y, int w, int h, uint32_t color) {
  TBltParamColor32 param;
  param.color = color;
  return PaintRect(param, x, y, w, h);
}

bool CImage32::BlendRect(int x, int y, int w, int h, uint32_t color, int opacity) {
  TBltParamColor32 param;
  param.kind = 1;
  param.color = color;
  param.opacity = static_cast<uint8_t>(opacity);
  return PaintRect(param, x, y, w, h);
}

bool CImage32::BlendAll(uint32_t color, int opacity) {
  return BlendRect(0, 0, width_, height_, color, opacity);
}

namespace {

// The checkerboard colour of pixel (px, py) for a power-of-two cell.
struct TChecker {
  // The pattern repeats after cell pixels and changes colour after half of them: cell 8 gives mask
  // 7, half 4 and squares of 4 x 4 pixels. The mask replaces a modulo only when cell is a power of
  // two.
  uint32_t a, b;
  int mask, half, ox, oy;

  TChecker(uint32_t colorA, uint32_t colorB, int cell, int offsetX, int offsetY)
      : a(colorA), b(colorB), mask(cell - 1), half(cell / 2) {
    // Reducing the offsets to less than one period leaves the pattern unchanged and keeps the
    // subtractions in At small.
    ox = PositiveMod(offsetX, cell);
    oy = PositiveMod(offsetY, cell);
  }
  uint32_t At(int px, int py) const {
    // The mask also wraps negative differences: with cell 8, ox 3 and oy 0, pixel (0, 0) has
    // column -3 & 7 = 5, in the second half, and row 0, in the first, so it gets b.
    const bool rowFirst = ((py - oy) & mask) < half;
    const bool colFirst = ((px - ox) & mask) < half;
    return colFirst != rowFirst ? b : a;
  }
};

}  // namespace

bool CImage32::FillCheckerRect(int x, int y, int w, int h, uint32_t colorA, uint32_t colorB,
                               int cell, int ox, int oy) {
  const TChecker checker(colorA, colorB, cell, ox, oy);
  return MapRect(x, y, w, h, [&](uint32_t, int px, int py) { return checker.At(px, py); });
}

bool CImage32::FillChecker(uint32_t colorA, uint32_t colorB, int cell) {
  return FillCheckerRect(0, 0, width_, height_, colorA, colorB, cell, 0, 0);
}

bool CImage32::FillCheckerOffset(uint32_t colorA, uint32_t colorB, int cell, int ox, int oy) {
  return FillCheckerRect(0, 0, width_, height_, colorA, colorB, cell, ox, oy);
}

namespace {

// The pixel made opaque over the background.
constexpr uint32_t FlattenPixel(uint32_t p, uint32_t background) {
  const int a = PixA(p);
  if (a == 255) return p;
  // The mix below would give the same colour here but force alpha to 255, losing the background's
  // own alpha byte.
  if (a == 0) return background;
  return MapRGB(background, p, 255, [a](int bc, int pc) {
    // The added 1 and the two shifts divide by 255 exactly, rounding down. Background 255 under
    // pixel 0 at alpha 128 gives t = 32386, then (32386 + 126) >> 8 = 127; a bare shift by 8 would
    // give 126.
    const int t = bc * (255 - a) + pc * a + 1;
    return (t + (t >> 8)) >> 8;
  });
}

}  // namespace

bool CImage32::FlattenRectOntoColor(int x, int y, int w, int h, uint32_t color) {
  return MapRect(x, y, w, h, [=](uint32_t p, int, int) { return FlattenPixel(p, color); });
}

bool CImage32::FlattenOntoColor(uint32_t color) {
  return FlattenRectOntoColor(0, 0, width_, height_, color);
}

bool CImage32::FlattenRectOntoChecker(int x, int y, int w, int h, uint32_t colorA, uint32_t colorB,
                                      int cell, int ox, int oy) {
  // At receives image coordinates, so the pattern does not restart at the rectangle's corner and
  // adjoining rectangles line up.
  const TChecker checker(colorA, colorB, cell, ox, oy);
  NRECT r(x, y, w, h);
  if (!ClipRectToSize(Extent(), r)) return false;
  // An opaque pixel stays as it is: runs of eight opaque ones are passed
  // over at once, the rest flattened one by one.
  for (int py = r.y; py < r.y + r.height; ++py) {
    uint32_t* row = RowAddress(py);
    const int end = r.x + r.width;
    for (int px = r.x; px < end;) {
      if (px + 8 <= end) {
        const uint32_t* q = row + px;
        // A bit cleared in one alpha stays cleared in the AND, so the result reaches 0xFF000000
        // only if all eight alphas are 255; a single 254 sends the group to the loop below.
        const uint32_t all = q[0] & q[1] & q[2] & q[3] & q[4] & q[5] & q[6] & q[7];
        if (all >= 0xFF000000u) {
          px += 8;
          continue;
        }
      }
      // Finishes the group that failed the test, or the last pixels when fewer than eight remain,
      // before testing again.
      const int stop = std::min(end, px + 8);
      for (; px < stop; ++px)
        if (row[px] < 0xFF000000u) row[px] = FlattenPixel(row[px], checker.At(px, py));
    }
  }
  return true;
}

bool CImage32::FlattenOntoChecker(uint32_t colorA, uint32_t colorB, int cell, int ox, int oy) {
  return FlattenRectOntoChecker(0, 0, width_, height_, colorA, colorB, cell, ox, oy);
}

bool CImage32::DrawLine(double x0, double y0, double x1, double y1, uint32_t color, int opacity) {
  const NRECT all(0, 0, width_, height_);
  return DrawLineWithin(x0, y0, x1, y1, color, opacity, all, all);
}

bool CImage32::DrawLineWithin(double x0, double y0, double x1, double y1, uint32_t color,
                              int opacity, const NRECT& frame, const NRECT& within) {
  // Infinite or NaN ends would make the later conversions to int undefined.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    return false;
  }
  bool swapped = false, xMajor = true;
  // Clipped to the whole frame, not to `within`: the start and slope are then the same for every
  // piece, so the pieces round to the same pixels and join.
  if (!ClipLineToRect(x0, y0, x1, y1, NRECT(0, 0, frame.width, frame.height), swapped, xMajor)) {
    return false;
  }
  // The pixels drawn: those of the frame inside `within` and the image.
  NRECT inFrame, drawn;
  inFrame.Intersect(frame, within);
  drawn.Intersect(inFrame, NRECT(0, 0, width_, height_));
  // Along the major axis one pixel per step; the minor coordinate is rounded
  // and may leave the frame, where nothing is drawn.
  double a0 = x0, a1 = x1, b0 = y0, b1 = y1;
  if (!xMajor) {
    std::swap(a0, b0);
    std::swap(a1, b1);
  }
  const int minorSize = xMajor ? frame.height : frame.width;
  // The loop only steps upward from here, so it relies on the clip to return the end with the
  // smaller major coordinate first.
  const int a = static_cast<int>(a0);
  const double slope = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
  // Both ends are drawn: from 2.0 to 5.0 makes 4 steps, pixels 2 to 5. When the ends coincide, one
  // pixel is drawn and the slope of 0 avoids a division by zero.
  const int n = std::abs(static_cast<int>(a0 - a1)) + 1;
  double bb = b0;
  for (int i = 0; i < n; ++i, bb += slope) {
    const double rounded = bb + 0.5;
    // Tested as a double, before the cast. The cast truncates toward zero, so the limit is -1
    // rather than 0: a minor coordinate of -1.2 becomes -0.7 and still lands on 0.
    if (!(rounded > -1.0 && rounded < minorSize)) continue;
    const int b = static_cast<int>(rounded);
    // Summed in 64 bits because a far-off frame origin could overflow an int; the casts back are
    // sound only after the test against drawn.
    const int64_t px = int64_t(frame.x) + (xMajor ? a + i : b);
    const int64_t py = int64_t(frame.y) + (xMajor ? b : a + i);
    if (px < drawn.x || px >= int64_t(drawn.x) + drawn.width || py < drawn.y ||
        py >= int64_t(drawn.y) + drawn.height)
      continue;
    BlendPixel(int(px), int(py), color, opacity);
  }
  return true;
}

// The two horizontal lines own the corners. With y 10 and h 3, bottom is 12 and each side is the
// single pixel at 11; with h 2 there are no sides. The results of DrawLine are ignored, so a frame
// wholly outside the image also returns true.
bool CImage32::DrawRectFrame(int x, int y, int w, int h, uint32_t color, int opacity) {
  const int right = x + std::max(w - 1, 1);
  const int bottom = y + std::max(h - 1, 1);
  DrawLine(x, y, right, y, color, opacity);
  DrawLine(x, bottom, right, bottom, color, opacity);
  // The sides run between the corners; with nothing between them they
  // would blend the corners a second time.
  if (bottom - 1 >= y + 1) {
    DrawLine(x, y + 1, x, bottom - 1, color, opacity);
    DrawLine(right, y + 1, right, bottom - 1, color, opacity);
  }
  return true;
}

}  // namespace gesk
