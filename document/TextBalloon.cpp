// Lays out and draws the lines of a text object.

#include "document/TextBalloon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/BalloonPaint.h"
#include "filters/MaxFilter.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageRotate.h"
#include "image/RectHelpers.h"
#include "image/RotatedImage.h"
#include "image/TileImageCopy.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {

namespace {

// The largest picture a balloon makes: larger ones come only from files.
constexpr int64_t kMaxSide = 32760;
// A square picture reaches this limit at 16384 pixels a side, so kMaxSide alone stops only long,
// narrow ones.
constexpr int64_t kMaxPixels = int64_t(256) * 1024 * 1024;

// The sides are tested before the product, which then stays far inside 64 bits. A side of zero is
// refused too, so a balloon with no lines and no edge makes no picture.
bool PictureFits(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Drops the fraction towards zero (-2.7 gives -2). The negated test also catches NaN, which
// becomes 0, and the clamps keep the cast within int32_t, where it is defined.
int32_t TruncPixels(double v) {
  if (!(v > -1.0e9)) return v != v ? 0 : -1000000000;
  return v > 1.0e9 ? 1000000000 : int32_t(v);
}

// The measured layout of a balloon.
struct TLayout {
  // In pixels: font height, extra space between characters, extra space after each line (may be
  // negative), and the margin kept free on all four sides for the edge.
  int32_t F = 0, S = 0, L = 0, E = 0;
  int64_t width = 0, height = 0;  // the text box B
  std::vector<int32_t> widths;    // w_i
};

// The measuring and drawing passes use the same font quality, so the drawn
// glyphs fit the measured boxes.
void SetUpRender(const CTextBalloon& b, CTextRender& render, const TLayout& layout,
                 bool antiAlias) {
  render.SetFont(b.GetFontName(), b.GetCharset());
  render.SetBold(b.IsBold());
  render.SetItalic(b.IsItalic());
  render.SetStrike(b.IsStrike());
  render.SetUnderline(b.IsUnderline());
  render.SetHeight(layout.F);
  render.SetCharSpacing(layout.S);
  render.SetAntiAlias(antiAlias);
}

// The measuring pass; false when the picture (with the edge margin) would be
// too large, or the font alone would be.
bool Measure(const CTextBalloon& b, int32_t dpi, int32_t edge, bool antiAlias, TLayout& out) {
  out.F = TruncPixels(b.ToPixels(b.GetSize(), dpi));
  out.S = TruncPixels(b.ToPixels(b.GetCharMargin(), dpi));
  out.L = TruncPixels(b.ToPixels(b.GetLineMargin(), dpi));
  out.E = edge;
  // Tested before any text is measured, so an oversized font never reaches the renderer.
  if (out.E < 0 || out.E > kMaxSide || out.F > kMaxSide || std::abs(int64_t(out.S)) > kMaxSide ||
      std::abs(int64_t(out.L)) > kMaxSide)
    return false;
  CTextRender render;
  SetUpRender(b, render, out, antiAlias);
  CTextTarget measure;
  int64_t top = 0, left = 0, right = 0, bottom = 0, T = 0;
  bool first = true;
  const int32_t n = b.GetLineCount();
  out.widths.assign(size_t(std::max(0, n)), 0);
  for (int32_t i = 0; i < n; ++i) {
    NRECT box;
    render.DrawString(measure, b.GetLine(i), 0, 0, box, false);
    out.widths[size_t(i)] = box.width;
    const int64_t x0 = box.x, y0 = box.y + T, x1 = int64_t(box.x) + box.width,
                  y1 = y0 + box.height + out.L;
    // The first box seeds the union, so the origin is not forced into it.
    if (first) {
      left = x0, top = y0, right = x1, bottom = y1;
      first = false;
    } else {
      left = std::min(left, x0), top = std::min(top, y0);
      right = std::max(right, x1), bottom = std::max(bottom, y1);
    }
    T += int64_t(box.height) + out.L;
    // Thousands of lines: stop as soon as the box is too large.
    if (right - left > kMaxSide || bottom - top > kMaxSide || T > kMaxSide || T < -kMaxSide)
      return false;
  }
  out.width = right - left;
  out.height = bottom - top;
  // Leaves room for the slant of italic glyphs.
  if (b.IsItalic()) out.width += out.F / 2;
  if (out.L < 0) out.height += int64_t(n) * -int64_t(out.L);
  return PictureFits(out.width + 2 * int64_t(out.E), out.height + 2 * int64_t(out.E));
}

// The drawing pass into any target.
void DrawLines(const CTextBalloon& b, CTextRender& render, CTextTarget& target,
               const TLayout& layout, int32_t margin) {
  int32_t y = margin;
  for (int32_t j = 0; j < b.GetLineCount(); ++j) {
    const int32_t w = layout.widths[size_t(j)];
    int32_t x = margin;
    // In a box 100 wide, a centred line of 31 starts at 50 - 15 = 35. Alignments other than 1 and
    // 2 start at the margin.
    if (b.GetAlign() == 1)
      x += int32_t(layout.width / 2) - w / 2;
    else if (b.GetAlign() == 2)
      x += int32_t(layout.width) - w;
    NRECT box;
    render.DrawString(target, b.GetLine(j), x, y, box, true);
    // Must advance just as T does in Measure, or the lines leave the measured box.
    y += box.height + layout.L;
  }
}

// Clockwise quarter turn of a 1-bit picture: new (x, y) = old (y, h - 1 - x).
void RotateBitsCW90(CImage1& image) {
  // For a 3 x 2 picture the result is 2 x 3, and old (0, 0) lands at new (1, 0), the top right.
  // Only set bits are copied, so the new picture has to be cleared first.
  const int w = image.Width(), h = image.Height();
  CImage1 turned;
  turned.Resize(h, w);
  turned.Fill(0);
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < h; ++x)
      if (image.GetBit(y, h - 1 - x)) turned.SetBitUnchecked(x, y, 1);
  image.CopyFrom(turned);
}

void Refuse(CImage32& image) {
  image.Resize(1, 1);
  image.Fill(0);
}

}  // namespace

double CTextBalloon::ToPixels(double value, int32_t dpi) const {
  // 12 points at 96 dpi give 16 pixels. The cap works upwards only, so negative margins pass
  // through.
  if (unit_ != 0) return value;
  return std::min(value * dpi / 72.0, 512.0);
}

bool CTextBalloon::Draw32(CImage32& image, int32_t dpi, bool antiAlias) const {
  TLayout layout;
  if (!Measure(*this, dpi, edgeWidth_, antiAlias, layout)) {
    Refuse(image);
    return false;
  }
  const int32_t E = layout.E;
  const int w = int(layout.width + 2 * E), h = int(layout.height + 2 * E);
  CImage8 coverage(w, h);
  coverage.Fill(0);
  CTextRender render;
  SetUpRender(*this, render, layout, antiAlias);
  if (antiAlias) {
    // The ink's coverage, as black on white paper would show it.
    render.SetColors(0xFF000000, 0xFFFFFFFF);
    CTextTarget target(coverage);
    DrawLines(*this, render, target, layout, E);
  } else {
    CImage1 bits;
    bits.Resize(w, h);
    bits.Fill(0);
    render.SetColors(0xFFFFFFFF, 0xFF000000);
    CTextTarget target(bits);
    DrawLines(*this, render, target, layout, E);
    for (int y = 0; y < h; ++y) {
      uint8_t* dst = coverage.RowAddress(y);
      for (int x = 0; x < w; ++x) dst[x] = bits.GetBit(x, y) ? 255 : 0;
    }
  }
  // Without an edge the coverage becomes alpha directly and the text colour's own alpha is
  // dropped: coverage 0x80 with 0xFF102030 gives 0x80102030.
  if (antiAlias && E == 0) {
    image.Resize(w, h);
    const uint32_t rgb = color_ & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y) {
      const uint8_t* src = coverage.RowAddress(y);
      uint32_t* dst = image.RowAddress(y);
      for (int x = 0; x < w; ++x) dst[x] = (uint32_t(src[x]) << 24) | rgb;
    }
  } else {
    // The maximum filter spreads the ink by E pixels, into the margin Measure reserved. The
    // unfiltered coverage is kept beside it, since the painter needs both to tell text from edge.
    CImage8 widened(w, h);
    widened.CopyFrom(coverage);
    MaxFilterImage8(widened, E, nullptr);
    PaintEdgedCoverage(image, coverage, widened, color_, edgeColor_);
  }
  // The quarter turn comes first, so the free rotation below works on the swapped width and
  // height.
  if (column_) RotateCW90(image);
  if (rotation_ != 0.0 && std::isfinite(rotation_)) {
    CImage32 copy(image);
    double rw = 0, rh = 0;
    RotatedRectExtent(NRECT(0, 0, copy.Width(), copy.Height()), rotation_, rw, rh);
    const int64_t ow = int64_t(std::ceil(rw)), oh = int64_t(std::ceil(rh));
    // Turning enlarges the bounds, so the size is tested again: 1000 x 1000 at 45 degrees needs
    // 1415 x 1415.
    if (!PictureFits(ow, oh)) {
      Refuse(image);
      return false;
    }
    image.Resize(int(ow), int(oh));
    image.Fill(0);
    RotateImage32(image, copy, -rotation_, 1.0, antiAlias, copy.Width() / 2, copy.Height() / 2);
  }
  return true;
}

bool CTextBalloon::Draw1(CImage1& image, int32_t dpi) const {
  TLayout layout;
  // Measured with no edge and no anti-aliasing, to match the drawing below. The quarter turn only
  // swaps the sides, so the size needs no second test.
  if (!Measure(*this, dpi, 0, false, layout)) {
    image.Resize(1, 1);
    image.Fill(0);
    return false;
  }
  const int w = int(layout.width), h = int(layout.height);
  image.Resize(w, h);
  image.Fill(0);
  CTextRender render;
  SetUpRender(*this, render, layout, false);
  render.SetColors(0xFFFFFFFF, 0xFF000000);
  CTextTarget target(image);
  DrawLines(*this, render, target, layout, 0);
  if (column_) RotateBitsCW90(image);
  return true;
}

}  // namespace gesk
