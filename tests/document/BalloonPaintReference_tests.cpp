// The balloon's picture drawn the plain way, beside the one the program
// draws: black text on white 32-bit paper read back as darkness, the edge
// band widened from it, then the edge colour and the text colour composited
// in turn by two kind-22 blits. Every pixel must agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "base/TextConvert.h"
#include "document/BalloonPaint.h"
#include "document/TextBalloon.h"
#include "filters/MaxFilter.h"
#include "image/BltParam.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageRotate.h"
#include "image/RectHelpers.h"
#include "image/RotatedImage.h"
#include "image/TileImageCopy.h"
#include "support/ReferenceRandom.h"
#include "text/TextFont.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {
namespace {

using refrandom::Rng;

// ---- the plain drawing ----------------------------------------------------

constexpr int64_t kMaxSide = 32760;
// The 64-bit product is 268435456 pixels, which is 1 GiB at four bytes a pixel.
constexpr int64_t kMaxPixels = int64_t(256) * 1024 * 1024;

// Zero and negative sides fail before the area is looked at. The area test still matters when both
// sides are legal: 32760 x 8194 is 268435440 and fits, 32760 x 8195 does not.
bool Fits(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Casting a double outside the int32 range is undefined, so large values are clamped to 1000000000
// either way. The negated test also catches NaN, which gives 0. The cast drops the fraction
// towards zero: 2.9 gives 2 and -2.9 gives -2.
int32_t Trunc(double v) {
  if (!(v > -1.0e9)) return v != v ? 0 : -1000000000;
  return v > 1.0e9 ? 1000000000 : int32_t(v);
}

// Pixel measures handed from PlainMeasure to the drawing: F is the font height, S the extra space
// between characters, L that between lines, E the edge width. width and height leave the edge out
// but include the italic allowance; widths holds one measured width per line, for alignment.
struct TPlainLayout {
  int32_t F = 0, S = 0, L = 0, E = 0;
  int64_t width = 0, height = 0;
  std::vector<int32_t> widths;
};

// Shared by measuring and drawing, since the stored line widths hold only under the same font,
// spacing and antialiasing.
void PlainSetUp(const CTextBalloon& b, CTextRender& r, const TPlainLayout& l, bool aa) {
  r.SetFont(b.GetFontName(), b.GetCharset());
  r.SetBold(b.IsBold());
  r.SetItalic(b.IsItalic());
  r.SetStrike(b.IsStrike());
  r.SetUnderline(b.IsUnderline());
  r.SetHeight(l.F);
  r.SetCharSpacing(l.S);
  r.SetAntiAlias(aa);
}

// Stacks the line boxes downwards from y 0 and takes their union as the inner size. After a false
// return the layout may be half filled, so PlainDraw32 leaves at once without using it.
bool PlainMeasure(const CTextBalloon& b, int32_t dpi, bool aa, TPlainLayout& out) {
  out.F = Trunc(b.ToPixels(b.GetSize(), dpi));
  out.S = Trunc(b.ToPixels(b.GetCharMargin(), dpi));
  out.L = Trunc(b.ToPixels(b.GetLineMargin(), dpi));
  out.E = b.GetEdgeWidth();
  // Margins may be negative, so their magnitude is checked, while a negative edge is refused
  // outright.
  if (out.E < 0 || out.E > kMaxSide || out.F > kMaxSide || std::abs(int64_t(out.S)) > kMaxSide ||
      std::abs(int64_t(out.L)) > kMaxSide)
    return false;
  CTextRender r;
  PlainSetUp(b, r, out, aa);
  CTextTarget measure;
  int64_t top = 0, left = 0, right = 0, bottom = 0, T = 0;
  const int32_t n = b.GetLineCount();
  // A negative count is raised to 0 first; converted to size_t as it is, it would ask for a huge
  // vector.
  out.widths.assign(size_t(std::max(0, n)), 0);
  for (int32_t i = 0; i < n; ++i) {
    NRECT box;
    r.DrawString(measure, b.GetLine(i), 0, 0, box, false);
    out.widths[size_t(i)] = box.width;
    const int64_t x0 = box.x, y0 = box.y + T, x1 = int64_t(box.x) + box.width,
                  y1 = y0 + box.height + out.L;
    // The first box seeds the union; starting from the zeros would pull the origin into it even
    // when no ink box touches it.
    if (i == 0) {
      left = x0, top = y0, right = x1, bottom = y1;
    } else {
      left = std::min(left, x0), top = std::min(top, y0);
      right = std::max(right, x1), bottom = std::max(bottom, y1);
    }
    T += int64_t(box.height) + out.L;
    // Stopping at the first excess keeps the running sums small, so the later narrowing to int
    // cannot overflow.
    if (right - left > kMaxSide || bottom - top > kMaxSide || T > kMaxSide || T < -kMaxSide)
      return false;
  }
  out.width = right - left;
  out.height = bottom - top;
  // Room for the slant: a height of 21 adds 10 pixels.
  if (b.IsItalic()) out.width += out.F / 2;
  if (out.L < 0) out.height += int64_t(n) * -int64_t(out.L);
  // The edge surrounds the text on both sides. A balloon without lines has height 0, so it passes
  // only with an edge of 1 or more.
  return Fits(out.width + 2 * int64_t(out.E), out.height + 2 * int64_t(out.E));
}

// The pen starts inside the edge margin and moves by the box height of the line just drawn, plus
// L, which repeats the steps PlainMeasure added up in T.
void PlainLines(const CTextBalloon& b, CTextRender& r, CTextTarget& t, const TPlainLayout& l) {
  int32_t y = l.E;
  for (int32_t j = 0; j < b.GetLineCount(); ++j) {
    const int32_t w = l.widths[size_t(j)];
    int32_t x = l.E;
    // The two halves are truncated separately: width 10 with a line of 5 gives 5 - 2 = 3, where
    // halving the difference would give 2.
    if (b.GetAlign() == 1)
      x += int32_t(l.width / 2) - w / 2;
    else if (b.GetAlign() == 2)
      x += int32_t(l.width) - w;
    NRECT box;
    r.DrawString(t, b.GetLine(j), x, y, box, true);
    y += box.height + l.L;
  }
}

// Darkness of a paper pixel: 255 minus its luma (greys are their level).
uint8_t Darkness(uint32_t p) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  // The weights add up to 65535, so white comes to 255. Pure red gives 19595 * 255 / 65535 = 76
  // and thus a darkness of 179.
  const uint32_t luma = r == g && g == b ? b : (19595u * r + 38469u * g + 7471u * b) / 65535u;
  return uint8_t(255 - std::min(luma, 255u));
}

// Builds a coverage picture, colours it, then turns it. A balloon that does not fit, before or
// after the rotation, becomes one transparent pixel and returns false, and the tests compare that
// outcome as well.
bool PlainDraw32(const CTextBalloon& b, CImage32& image, int32_t dpi, bool aa) {
  TPlainLayout l;
  if (!PlainMeasure(b, dpi, aa, l)) {
    image.Resize(1, 1);
    image.Fill(0);
    return false;
  }
  const int32_t E = l.E;
  const int w = int(l.width + 2 * E), h = int(l.height + 2 * E);
  CImage8 coverage(w, h);
  CTextRender r;
  PlainSetUp(b, r, l, aa);
  if (aa) {
    CImage32 paper(w, h);
    paper.Fill(0xFFFFFFFF);
    r.SetColors(0xFF000000, 0xFFFFFFFF);
    CTextTarget t(paper);
    PlainLines(b, r, t, l);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) coverage.RowAddress(y)[x] = Darkness(paper.GetPixel(x, y));
  } else {
    CImage1 bits;
    bits.Resize(w, h);
    bits.Fill(0);
    // Ink is white and ground black here, the reverse of the paper case, because a set bit is read
    // back as full coverage.
    r.SetColors(0xFFFFFFFF, 0xFF000000);
    CTextTarget t(bits);
    PlainLines(b, r, t, l);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) coverage.RowAddress(y)[x] = bits.GetBit(x, y) ? 255 : 0;
  }
  image.Resize(w, h);
  // Without an edge the coverage becomes the alpha directly and the text colour is stored even
  // where coverage is 0. Those transparent pixels still carry colour, and the comparison sees it.
  // Mono text takes the other branch even when E is 0.
  if (aa && E == 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image.RowAddress(y)[x] =
            (uint32_t(coverage.RowAddress(y)[x]) << 24) | (b.GetColor() & 0x00FFFFFFu);
  } else {
    // The widening works on a copy, since the second blit needs the original coverage.
    CImage8 widened(w, h);
    widened.CopyFrom(coverage);
    MaxFilterImage8(widened, E, nullptr);
    image.Fill(0);
    TBltParam32 param;
    param.kind = 22;
    // The alpha stored in either colour is ignored: both are made opaque, so transparency comes
    // from coverage alone.
    param.color = b.GetEdgeColor() | 0xFF000000u;
    BltImage8To32(param, image, 0, 0, widened);
    param.color = b.GetColor() | 0xFF000000u;
    BltImage8To32(param, image, 0, 0, coverage);
  }
  // The quarter turn swaps the sides, so it has to come before the free rotation measures them.
  if (b.IsColumn()) RotateCW90(image);
  const double angle = b.GetRotation();
  // Angle 0 skips the resampling, and NaN or infinity counts as no rotation.
  if (angle != 0.0 && std::isfinite(angle)) {
    CImage32 copy(image);
    double rw = 0, rh = 0;
    RotatedRectExtent(NRECT(0, 0, copy.Width(), copy.Height()), angle, rw, rh);
    // Rounding up keeps a partly covered last row or column inside the picture.
    const int64_t ow = int64_t(std::ceil(rw)), oh = int64_t(std::ceil(rh));
    if (!Fits(ow, oh)) {
      image.Resize(1, 1);
      image.Fill(0);
      return false;
    }
    image.Resize(int(ow), int(oh));
    image.Fill(0);
    RotateImage32(image, copy, -angle, 1.0, aa, copy.Width() / 2, copy.Height() / 2);
  }
  return true;
}

// First differing pixel as text, or empty.
std::string FirstDifference(const CImage32& a, const CImage32& b) {
  // The loops below run over the size of the first picture and read both, so unequal sizes must
  // end here.
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return "size " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " vs " +
           std::to_string(b.Width()) + "x" + std::to_string(b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
        // The longest text is well under 96: two numbers of up to 11 characters, 16 hex digits and
        // 10 fixed characters.
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %08x vs %08x", x, y, a.GetPixel(x, y),
                      b.GetPixel(x, y));
        return text;
      }
  return {};
}

uint32_t AnyColour(Rng& rng) {
  // Alpha from transparent to opaque, with the extremes often.
  const int k = rng.Int(0, 3);
  // A quarter of the colours are fully transparent, a quarter opaque and half lie between.
  const uint32_t alpha = k == 0 ? 0 : k == 1 ? 255 : uint32_t(rng.Int(1, 254));
  return alpha << 24 | uint32_t(rng.Int(0, 0xFFFFFF));
}

// ---- one glyph pixel over darkness v ------------------------------------

// Every level of ink coverage c over every darkness v left before: the
// coverage picture takes the darkness black ink at c leaves on the grey paper
// of that darkness, so overlapping glyphs build up as on paper.
TEST(BalloonPaintReference, EveryCoverageOverEveryDarkness) {
  TTextFontRequest request;
  request.face = "DejaVu Sans";
  request.charset = 0;
  request.height = 20;
  request.antiAlias = true;
  const auto font = CTextFont::Create(request);
  ASSERT_TRUE(font);
  // An underline or strike line would add ink of its own to the handmade glyph below.
  ASSERT_FALSE(font->HasUnderline());
  ASSERT_FALSE(font->HasStrike());
  // Row v holds darkness v everywhere; the glyph has coverage c in column c.
  CImage8 coverage(256, 256);
  CImage32 paper(256, 256);
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 256; ++c) {
      coverage.RowAddress(v)[c] = uint8_t(v);
      // The multiplication copies one grey level into the three channels: darkness 10 is level
      // 245, 0xFFF5F5F5.
      paper.RowAddress(v)[c] = 0xFF000000u | uint32_t(255 - v) * 0x010101u;
    }
  TTextGlyph glyph;
  glyph.advance = 256;
  glyph.width = 256;
  glyph.height = 256;
  glyph.coverage.resize(256 * 256);
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 256; ++c) glyph.coverage[size_t(v) * 256 + c] = uint8_t(c);
  CTextTarget target(coverage);
  target.SelectFont(font);
  target.SetBkMode(CTextTarget::kTransparent);
  target.DrawGlyph(0, 0, glyph);
  // Coverage 0 leaves the paper alone, so column 0 is skipped and must still read v.
  for (int v = 0; v < 256; ++v)
    for (int c = 1; c < 256; ++c) paper.BlendPixel(c, v, 0xFF000000u, c);
  int wrong = 0;
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 256; ++c) {
      const uint8_t expected = Darkness(paper.GetPixel(c, v));
      // The counter rises at each mismatch, but only the first five are printed.
      if (coverage.RowAddress(v)[c] != expected && ++wrong <= 5)
        ADD_FAILURE() << "v " << v << " c " << c << ": " << int(coverage.RowAddress(v)[c]) << " vs "
                      << int(expected);
    }
  EXPECT_EQ(wrong, 0);
}

// ---- random strings, clipped anywhere --------------------------------------

// Strings drawn into the coverage picture and onto white paper at places
// that clip them on any side or miss the picture altogether.
TEST(BalloonPaintReference, StringsClippedAnywhereReadAsOnPaper) {
  const std::vector<std::string> pool = {"W",
                                         "A",
                                         "g",
                                         "f",
                                         "j",
                                         "%",
                                         "|",
                                         " ",
                                         "VA",
                                         Utf8ToSjis("吹"),
                                         Utf8ToSjis("き"),
                                         Utf8ToSjis("ー")};
  const char* faces[] = {"DejaVu Sans", "DejaVu Serif", "IPAMincho", "Nimbus Sans"};
  Rng rng(4040);
  long inked = 0;
  for (int round = 0, n = refrandom::Cases(60); round < n; ++round) {
    SCOPED_TRACE(round);
    CTextRender r;
    const int height = rng.Int(1, 90);
    const auto faceName = faces[rng.Int(0, 3)];
    const int charset = rng.Int(0, 1) ? 128 : 0;
    r.SetFont(faceName, charset);
    r.SetHeight(height);
    // Spacing down to minus the full height piles glyphs onto each other, so blending over
    // existing ink is exercised.
    r.SetCharSpacing(rng.Int(-height, height / 3));
    r.SetBold(rng.Chance(0.5));
    r.SetItalic(rng.Chance(0.5));
    r.SetUnderline(rng.Chance(0.3));
    r.SetStrike(rng.Chance(0.3));
    r.SetAntiAlias(rng.Chance(0.8));
    std::string text;
    for (int k = rng.Int(1, 10); k > 0; --k) text += pool[size_t(rng.Int(0, int(pool.size()) - 1))];
    const int w = rng.Int(1, 160), h = rng.Int(1, 100);
    // Mostly near the picture, sometimes far off it.
    const int x = rng.Chance(0.1) ? rng.Int(-2000000000, 2000000000) : rng.Int(-150, w);
    // Positions near the int32 limits check that the clipping arithmetic does not wrap.
    const int y = rng.Chance(0.1) ? rng.Int(-2000000000, 2000000000) : rng.Int(-100, h);
    CImage32 paper(w, h);
    paper.Fill(0xFFFFFFFF);
    CImage8 coverage(w, h);
    // Some ink there already.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        // Both pictures get the same earlier ink, once as darkness and once as the matching grey.
        const uint8_t d = rng.Chance(0.2) ? uint8_t(rng.Int(0, 255)) : 0;
        coverage.RowAddress(j)[i] = d;
        paper.RowAddress(j)[i] = 0xFF000000u | uint32_t(255 - d) * 0x010101u;
      }
    r.SetColors(0xFF000000, 0xFFFFFFFF);
    NRECT box;
    CTextTarget onPaper(paper);
    r.DrawString(onPaper, text, x, y, box, true);
    CTextTarget onCoverage(coverage);
    r.DrawString(onCoverage, text, x, y, box, true);
    int wrong = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const uint8_t d = Darkness(paper.GetPixel(i, j));
        inked += d != 0;
        wrong += coverage.RowAddress(j)[i] != d;
      }
    EXPECT_EQ(wrong, 0) << "text " << text << " at " << x << ", " << y;
  }
  EXPECT_GT(inked, 5000);
}

// ---- whole balloons ----------------------------------------------------------

CTextBalloon RandomBalloon(Rng& rng) {
  static const std::vector<std::string> words = {"Wave",
                                                 "ij",
                                                 "%&",
                                                 "Oh!",
                                                 "AVA",
                                                 " ",
                                                 "fj",
                                                 Utf8ToSjis("吹き出し"),
                                                 Utf8ToSjis("あ"),
                                                 Utf8ToSjis("ー！")};
  static const char* faces[] = {"DejaVu Sans", "DejaVu Serif", "IPAGothic", "IPAMincho"};
  CTextBalloon b;
  const auto name = faces[rng.Int(0, 3)];
  const int charset = rng.Int(0, 1) ? 128 : 0;
  b.SetFont(name, charset);
  b.SetUnit(rng.Int(0, 1));
  // Pixels 6 .. 70, or points at 600 dpi (capped at 512 pixels) kept small.
  b.SetSize(b.GetUnit() ? rng.Int(6, 70) : rng.Real(0.8, 8.0));
  // One pixel at 600 dpi is 0.12 point, so margins of -12 to 8 pixels become -1.44 to 0.96 points
  // and both units cover the same pixel range.
  const double pt = b.GetUnit() ? 1.0 : 72.0 / 600.0;
  b.SetCharMargin(rng.Int(-12, 8) * pt);
  b.SetLineMargin(rng.Int(-12, 8) * pt);
  b.SetAlign(rng.Int(0, 2));
  b.SetBold(rng.Chance(0.4));
  b.SetItalic(rng.Chance(0.4));
  b.SetUnderline(rng.Chance(0.3));
  b.SetStrike(rng.Chance(0.3));
  b.SetColumn(rng.Chance(0.3));
  for (int n = rng.Int(1, 4); n > 0; --n) {
    std::string line;
    // The count may be 0, so empty lines occur between inked ones.
    for (int k = rng.Int(0, 4); k > 0; --k)
      line += words[size_t(rng.Int(0, int(words.size()) - 1))];
    b.AddLine(line);
  }
  b.SetColor(AnyColour(rng));
  b.SetEdgeColor(AnyColour(rng));
  const int k = rng.Int(0, 3);
  b.SetEdgeWidth(k == 0 ? 0 : k == 1 ? 1 : rng.Int(2, 9));
  if (rng.Chance(0.25)) b.SetRotation(rng.Real(-3.5, 3.5));
  return b;
}

// Random balloons of every shape and option drawn the plain way and the
// program's way, at every vector width the machine has and at one thread and
// many.
TEST(BalloonPaintReference, RandomBalloonsMatchThePlainDrawing) {
  Rng rng(40);
  int edged = 0, plainAa = 0, mono = 0;
  for (int round = 0, n = refrandom::Cases(40); round < n; ++round) {
    const CTextBalloon b = RandomBalloon(rng);
    const bool aa = rng.Chance(0.75);
    SCOPED_TRACE(testing::Message() << "round " << round << " aa " << aa << " edge "
                                    << b.GetEdgeWidth() << " column " << b.IsColumn());
    CImage32 expected;
    const bool drawn = PlainDraw32(b, expected, 600, aa);
    (b.GetEdgeWidth() > 0 ? edged : aa ? plainAa : mono) += drawn;
    for (int level = 0; level <= int(MachineSimdLevel()); ++level) {
      SetSimdCap(TSimdLevel(level));
      // A cap of 1 forces a single thread and 0 lifts the cap.
      for (const int threads : {1, 0}) {
        SetThreadCap(threads);
        // The odd starting size makes Draw32 responsible for resizing the picture, also when it
        // fails.
        CImage32 image(3, 3);
        EXPECT_EQ(b.Draw32(image, 600, aa), drawn);
        const std::string diff = FirstDifference(image, expected);
        EXPECT_TRUE(diff.empty()) << SimdLevelName(TSimdLevel(level)) << " threads " << threads
                                  << ": " << diff;
      }
    }
    // Both caps are shared by the whole process, so they are lifted before the next balloon or
    // test.
    ClearSimdCap();
    SetThreadCap(0);
  }
  // These counts keep the test from passing on balloons that were too large to draw.
  EXPECT_GT(edged, 5);
  EXPECT_GT(plainAa, 2);
}

// A picture taller than one band of rows and wider than a vector, with edge
// and ink coverage anywhere, painted in one pass: the same bits as two
// composites at every vector width and thread count.
TEST(BalloonPaintReference, PaintMatchesTwoCompositesOnLargePictures) {
  Rng rng(7040);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // The first round is a single row, the smallest height to split among threads.
    const int w = rng.Int(1, 700), h = round == 0 ? 1 : rng.Int(60, 400);
    CImage8 coverage(w, h), widened(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        coverage.RowAddress(y)[x] =
            uint8_t(rng.Chance(0.5) ? rng.Int(0, 1) * 255 : rng.Int(0, 255));
        widened.RowAddress(y)[x] = uint8_t(rng.Chance(0.5) ? rng.Int(0, 1) * 255 : rng.Int(0, 255));
      }
    const uint32_t ink = AnyColour(rng), edge = AnyColour(rng);
    CImage32 expected(w, h);
    expected.Fill(0);
    TBltParam32 param;
    param.kind = 22;
    // The reference forces opaque colours while PaintEdgedCoverage gets them as drawn, so it has
    // to disregard their alpha itself.
    param.color = edge | 0xFF000000u;
    BltImage8To32(param, expected, 0, 0, widened);
    param.color = ink | 0xFF000000u;
    BltImage8To32(param, expected, 0, 0, coverage);
    for (int level = 0; level <= int(MachineSimdLevel()); ++level) {
      SetSimdCap(TSimdLevel(level));
      for (const int threads : {1, 0}) {
        SetThreadCap(threads);
        // Wrong size and leftover contents: the paint must resize the picture and overwrite what
        // was in it.
        CImage32 painted(5, 2);
        painted.Fill(0x12345678);
        PaintEdgedCoverage(painted, coverage, widened, ink, edge);
        const std::string diff = FirstDifference(painted, expected);
        EXPECT_TRUE(diff.empty()) << SimdLevelName(TSimdLevel(level)) << " threads " << threads
                                  << ": " << diff;
      }
    }
    ClearSimdCap();
    SetThreadCap(0);
  }
}

}  // namespace
}  // namespace gesk
