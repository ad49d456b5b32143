// Text balloons: sizes, layout, edge, columns, rotation and refusal of
// pictures too large to draw. Glyph pixels depend on the FreeType version,
// so the tests look at sizes and coverage, never at glyph shapes.

#include "document/TextBalloon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/CpuLevel.h"
#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "document/BalloonPaint.h"
#include "document/MangaEngine.h"
#include "document/MangaVector.h"
#include "filters/MaxFilter.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/NRect.h"
#include "image/RectHelpers.h"
#include "image/TileImageCopy.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {
namespace {

constexpr int kDpi = 600;

CTextBalloon Balloon(std::initializer_list<const char*> lines, double pixels = 40) {
  CTextBalloon b;
  b.SetFont("DejaVu Sans", 0);
  b.SetUnit(1);
  b.SetSize(pixels);
  for (const char* line : lines) b.AddLine(line);
  return b;
}

// Columns [first, last] of a row band that hold any alpha; -1 when none.
struct TSpan {
  int first = -1, last = -1;
  double Centre() const { return (first + last) / 2.0; }
};
TSpan InkColumns(const CImage32& im, int y0, int y1) {
  TSpan s;
  for (int x = 0; x < im.Width(); ++x)
    for (int y = y0; y < y1; ++y)
      if (im.GetPixel(x, y) >> 24) {
        if (s.first < 0) s.first = x;
        s.last = x;
        break;
      }
  return s;
}
TSpan InkRows(const CImage32& im, int x0, int x1) {
  TSpan s;
  for (int y = 0; y < im.Height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (im.GetPixel(x, y) >> 24) {
        if (s.first < 0) s.first = y;
        s.last = y;
        break;
      }
  return s;
}

TEST(CTextBalloon, ToPixels) {
  const struct {
    int unit;
    double value;
    double pixels;
  } cases[] = {{0, 12, 100}, {0, 72, 512}, {0, 61.44, 512}, {1, 600, 600}, {1, 5000, 5000}};
  for (const auto& c : cases) {
    CTextBalloon b;
    b.SetUnit(c.unit);
    EXPECT_DOUBLE_EQ(b.ToPixels(c.value, kDpi), c.pixels) << c.unit << " " << c.value;
  }
}

TEST(CTextBalloon, LinesCentredOnTheLongestAndColumnsRightToLeft) {
  CTextBalloon b = Balloon({"MMMMMMMM", "MM", "MMMMM"});
  b.SetAlign(1);
  CImage32 im;
  ASSERT_TRUE(b.Draw32(im, kDpi, true));
  const int third = im.Height() / 3;
  const TSpan l0 = InkColumns(im, 0, third), l1 = InkColumns(im, third, 2 * third),
              l2 = InkColumns(im, 2 * third, im.Height());
  ASSERT_GE(l1.first, 0);
  EXPECT_LT(l1.last - l1.first, l2.last - l2.first);
  EXPECT_LT(l2.last - l2.first, l0.last - l0.first);
  EXPECT_NEAR(l1.Centre(), l0.Centre(), 2.0);
  EXPECT_NEAR(l2.Centre(), l0.Centre(), 2.0);

  b.SetColumn(true);
  CImage32 col;
  ASSERT_TRUE(b.Draw32(col, kDpi, true));
  EXPECT_EQ(col.Width(), im.Height());
  EXPECT_EQ(col.Height(), im.Width());
  const int band = col.Width() / 3;
  // First line rightmost; every column centred on the same height.
  const TSpan c0 = InkRows(col, 2 * band, col.Width()), c1 = InkRows(col, band, 2 * band),
              c2 = InkRows(col, 0, band);
  EXPECT_LT(c1.last - c1.first, c2.last - c2.first);
  EXPECT_LT(c2.last - c2.first, c0.last - c0.first);
  EXPECT_NEAR(c1.Centre(), c0.Centre(), 2.0);
  EXPECT_NEAR(c2.Centre(), c0.Centre(), 2.0);
}

TEST(CTextBalloon, ItalicWidensByHalfTheFontHeight) {
  CTextBalloon b = Balloon({"Wide line", "ab"}, 50);
  b.SetItalic(true);
  CTextRender render;
  render.SetFont(b.GetFontName(), b.GetCharset());
  render.SetItalic(true);
  render.SetHeight(50);
  CTextTarget measure;
  NRECT box;
  render.DrawString(measure, "Wide line", 0, 0, box, false);
  for (const bool aa : {true, false}) {
    CImage32 im;
    ASSERT_TRUE(b.Draw32(im, kDpi, aa));
    EXPECT_EQ(im.Width(), box.width + 25) << aa;
  }
  CImage1 bits;
  ASSERT_TRUE(b.Draw1(bits, kDpi));
  EXPECT_EQ(bits.Width(), box.width + 25);
}

TEST(CTextBalloon, EdgeIsASquareBandOfTheEdgeColour) {
  CTextBalloon b = Balloon({"x."});
  b.SetColor(0xFF000000);
  CImage32 plain;
  ASSERT_TRUE(b.Draw32(plain, kDpi, true));
  b.SetEdgeWidth(3);
  b.SetEdgeColor(0x0000FF00);  // only red, green and blue count
  CImage32 edged;
  ASSERT_TRUE(b.Draw32(edged, kDpi, true));
  ASSERT_EQ(edged.Width(), plain.Width() + 6);
  ASSERT_EQ(edged.Height(), plain.Height() + 6);
  int band = 0;
  for (int y = 0; y < edged.Height(); ++y)
    for (int x = 0; x < edged.Width(); ++x) {
      // The band's alpha is the largest coverage within a 7 x 7 square of
      // the plain picture.
      uint32_t widest = 0;
      for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i)
          widest = std::max(widest, plain.GetPixel(x - 3 + i, y - 3 + j) >> 24);
      const bool ink = (plain.GetPixel(x - 3, y - 3) >> 24) != 0;
      const uint32_t p = edged.GetPixel(x, y);
      if (!ink) {
        ASSERT_EQ(p, widest ? (widest << 24 | 0x00FF00u) : 0u) << x << "," << y;
        if (widest) ++band;
      }
    }
  EXPECT_GT(band, 0);
}

TEST(CTextBalloon, RotationGivesTheRoundedUpExtent) {
  double w = 0, h = 0;
  RotatedRectExtent(NRECT(0, 0, 100, 40), std::numbers::pi / 6, w, h);
  EXPECT_EQ(int(std::ceil(w)), 107);
  EXPECT_EQ(int(std::ceil(h)), 85);

  CTextBalloon b = Balloon({"Turned"});
  CImage32 flat;
  ASSERT_TRUE(b.Draw32(flat, kDpi, true));
  b.SetRotation(std::numbers::pi / 6);
  for (const bool aa : {true, false}) {
    CImage32 turned;
    ASSERT_TRUE(b.Draw32(turned, kDpi, aa));
    RotatedRectExtent(NRECT(0, 0, flat.Width(), flat.Height()), std::numbers::pi / 6, w, h);
    EXPECT_EQ(turned.Width(), int(std::ceil(w)));
    EXPECT_EQ(turned.Height(), int(std::ceil(h)));
    // Ink survives the turn, and a line running to the lower right.
    const TSpan rows = InkRows(turned, 0, turned.Width() / 3);
    const TSpan rowsRight = InkRows(turned, 2 * turned.Width() / 3, turned.Width());
    ASSERT_GE(rows.first, 0);
    EXPECT_LT(rows.Centre(), rowsRight.Centre());
  }
}

TEST(CTextBalloon, ColourAlphaNeverReachesTheImageAndPlainInkIsFull) {
  CTextBalloon b = Balloon({"Ink", "on"}, 80);
  b.SetColor(0x20FF8000);
  for (const bool aa : {true, false}) {
    CImage32 im;
    ASSERT_TRUE(b.Draw32(im, kDpi, aa));
    int full = 0, partial = 0;
    for (int y = 0; y < im.Height(); ++y)
      for (int x = 0; x < im.Width(); ++x) {
        const uint32_t p = im.GetPixel(x, y), a = p >> 24;
        if (a == 0) continue;
        EXPECT_EQ(p & 0xFFFFFF, 0xFF8000u);
        (a == 255 ? full : partial)++;
      }
    EXPECT_GT(full, 0) << aa;
    if (aa)
      EXPECT_GT(partial, 0);
    else
      EXPECT_EQ(partial, 0);
  }
}

// Pictures over 32760 pixels a side or 256 megapixels come only from files:
// they are refused before anything is drawn, and the object keeps no bitmap.
TEST(CTextBalloon, OversizedPicturesAreRefused) {
  CTextBalloon huge = Balloon({"A"}, 1e9);
  CTextBalloon edge = Balloon({"A"});
  edge.SetEdgeWidth(20000);
  CTextBalloon many = Balloon({});
  for (int i = 0; i < 5000; ++i) many.AddLine("line");
  CTextBalloon wide = Balloon({});
  wide.SetCharMargin(30000);
  wide.AddLine("AB");
  for (const CTextBalloon* b : {&huge, &edge, &many, &wide}) {
    CImage32 im;
    EXPECT_FALSE(b->Draw32(im, kDpi, true));
    EXPECT_EQ(im.Width(), 1);
    CImage1 bits;
    if (b != &edge) {
      EXPECT_FALSE(b->Draw1(bits, kDpi));
    }
  }
  CMangaEngine doc(nullptr, nullptr);
  doc.SetCanvasSize(200, 200);
  CMangaVector object;
  object.SetDocument(&doc);
  object.GetTextBalloon().Assign(huge);
  object.SetText("t");
  EXPECT_EQ(object.GetRect().width, 0);
  CImage32 target(200, 200);
  target.Fill(0);
  TVectorDrawParam param;
  object.Render(target, param);
  EXPECT_TRUE(target.IsAll(0));
}

TEST(CTextBalloon, TextObjectTakesTheDepthOfItsForm) {
  CMangaEngine doc(nullptr, nullptr);
  doc.SetCanvasSize(400, 400);
  CMangaVector object;
  object.SetDocument(&doc);
  object.GetTextBalloon().Assign(Balloon({"Text"}));
  object.GetRect().x = 17;
  object.GetRect().y = 9;
  object.SetText("t");
  EXPECT_EQ(object.GetImageBpp(), 1);
  EXPECT_EQ(object.GetRect().x, 17);
  EXPECT_GT(object.GetRect().width, 0);
  object.SetAntiAlias(1);
  object.BuildTextImage(object.GetTextBalloon());
  EXPECT_EQ(object.GetImageBpp(), 32);
  EXPECT_EQ(object.GetRect().y, 9);
}

TEST(CTextBalloon, JapaneseLineDraws) {
  CTextBalloon b = Balloon({"\x93\xfa\x96\x7b\x8c\xea"});  // three kanji in Shift_JIS
  b.SetFont("IPAGothic", 128);
  CImage32 im;
  ASSERT_TRUE(b.Draw32(im, kDpi, true));
  EXPECT_GE(im.Width(), 3 * 30);
  EXPECT_GE(InkColumns(im, 0, im.Height()).first, 0);
}

// A column in a vertical-writing twin ("@") stands its kanji upright: the
// column's picture holds the plain face's line picture, pixel for pixel,
// wherever the turn puts it.
TEST(CTextBalloon, ColumnInAVerticalFaceStandsKanjiUpright) {
  auto inkBox = [](const CImage32& im) {
    NRECT box;
    for (int y = 0; y < im.Height(); ++y)
      for (int x = 0; x < im.Width(); ++x)
        if (im.GetPixel(x, y) >> 24) box.UnionPoint(x, y);
    return box;
  };
  for (const bool aa : {false, true}) {
    SCOPED_TRACE(aa);
    CTextBalloon b = Balloon({"\x8f\xe3"});  // the kanji for "up" in Shift_JIS
    b.SetFont("IPAGothic", 128);
    CImage32 line;
    ASSERT_TRUE(b.Draw32(line, kDpi, aa));
    b.SetFont("@IPAGothic", 128);
    b.SetColumn(true);
    CImage32 column;
    ASSERT_TRUE(b.Draw32(column, kDpi, aa));
    const NRECT l = inkBox(line), c = inkBox(column);
    ASSERT_FALSE(l.IsEmpty());
    ASSERT_EQ(c.width, l.width);
    ASSERT_EQ(c.height, l.height);
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x)
        ASSERT_EQ(column.GetPixel(c.x + x, c.y + y), line.GetPixel(l.x + x, l.y + y))
            << x << "," << y;
  }
}

// The edge band and then the ink composited onto a transparent picture the
// way two kind-22 blits do it.
CImage32 TwoComposites(const CImage8& coverage, const CImage8& widened, uint32_t ink,
                       uint32_t edge) {
  CImage32 out(coverage.Width(), coverage.Height());
  out.Fill(0);
  TBltParam32 param;
  param.kind = 22;
  param.color = edge | 0xFF000000u;
  BltImage8To32(param, out, 0, 0, widened);
  param.color = ink | 0xFF000000u;
  BltImage8To32(param, out, 0, 0, coverage);
  return out;
}

// Rows that differ; the sizes are checked first.
int RowsDiffering(const CImage32& a, const CImage32& b) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int rows = 0;
  for (int y = 0; y < a.Height(); ++y)
    rows += !std::equal(a.RowAddress(y), a.RowAddress(y) + a.Width(), b.RowAddress(y));
  return rows;
}

// The one-pass paint of ink and edge gives the bits of the edge and then the
// ink composited in turn onto a transparent picture, at any vector width and
// thread count, for any pair of coverages (a band weaker than the ink
// included).
TEST(CTextBalloon, EdgedPaintMatchesTwoComposites) {
  CCrtGenerator random(7);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const int w = 1 + random.Next() % 300, h = 1 + random.Next() % 300;
    CImage8 coverage(w, h), widened(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Mostly empty or full, as text is, with every level in between.
        auto level = [&] {
          const int k = random.Next() % 4;
          return uint8_t(k == 0 ? 0 : k == 1 ? 255 : random.Next() % 256);
        };
        coverage.RowAddress(y)[x] = level();
        widened.RowAddress(y)[x] =
            round % 3 == 0 ? level() : std::max(coverage.RowAddress(y)[x], level());
      }
    auto colour = [&] {
      const uint32_t high = uint32_t(random.Next()) << 17;
      const uint32_t middle = uint32_t(random.Next()) << 2;
      return high ^ middle ^ uint32_t(random.Next());
    };
    const uint32_t ink = round == 1 ? 0 : colour(), edge = round == 2 ? 0xFFFFFFFF : colour();
    CImage32 painted;
    PaintEdgedCoverage(painted, coverage, widened, ink, edge);
    // The composites on every vector width the machine has.
    for (int level = 0; level <= int(MachineSimdLevel()); ++level) {
      SetSimdCap(TSimdLevel(level));
      EXPECT_EQ(RowsDiffering(painted, TwoComposites(coverage, widened, ink, edge)), 0)
          << SimdLevelName(TSimdLevel(level));
    }
    ClearSimdCap();
    for (const int threads : {1, 0}) {
      SetThreadCap(threads);
      CImage32 again;
      PaintEdgedCoverage(again, coverage, widened, ink, edge);
      EXPECT_EQ(RowsDiffering(again, painted), 0) << threads;
    }
  }
  SetThreadCap(0);
}

// Random balloons with an edge: the picture is the plain balloon's coverage
// moved in by the edge, widened by the edge's square, composited as the edge
// colour and then the text colour (kind 22), at one thread and at many.
TEST(CTextBalloon, EdgedBalloonsMatchTheirCoverageComposited) {
  const char* words[] = {"Wave", "ij", "%&", "Oh!", "\x82\xa0", "\x8b\x43", " ", "AVA"};
  CCrtGenerator random(11);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    CTextBalloon b;
    b.SetFont("DejaVu Sans", 0);
    b.SetUnit(1);
    b.SetSize(10 + random.Next() % 50);
    b.SetCharMargin(random.Next() % 12 - 8);
    b.SetLineMargin(random.Next() % 12 - 8);
    b.SetAlign(random.Next() % 3);
    b.SetBold(random.Next() % 2);
    b.SetItalic(random.Next() % 2);
    b.SetUnderline(random.Next() % 3 == 0);
    b.SetStrike(random.Next() % 3 == 0);
    for (int n = 1 + random.Next() % 4; n > 0; --n) {
      std::string line;
      for (int k = random.Next() % 4; k > 0; --k) line += words[random.Next() % 8];
      b.AddLine(line);
    }
    const uint32_t colourHigh = uint32_t(random.Next()) << 17;
    b.SetColor(colourHigh ^ uint32_t(random.Next()));
    const uint32_t edgeHigh = uint32_t(random.Next()) << 16;
    b.SetEdgeColor(edgeHigh ^ uint32_t(random.Next()) << 1);
    const int E = 1 + random.Next() % 6;
    CImage32 plain;
    ASSERT_TRUE(b.Draw32(plain, kDpi, true));
    b.SetEdgeWidth(E);
    const int w = plain.Width() + 2 * E, h = plain.Height() + 2 * E;
    CImage8 coverage(w, h);
    coverage.Fill(0);
    for (int y = 0; y < plain.Height(); ++y)
      for (int x = 0; x < plain.Width(); ++x)
        coverage.RowAddress(y + E)[x + E] = uint8_t(plain.GetPixel(x, y) >> 24);
    CImage8 widened(w, h);
    widened.CopyFrom(coverage);
    MaxFilterImage8(widened, E, nullptr);
    const CImage32 expected = TwoComposites(coverage, widened, b.GetColor(), b.GetEdgeColor());
    for (const int threads : {1, 0}) {
      SetThreadCap(threads);
      CImage32 edged;
      ASSERT_TRUE(b.Draw32(edged, kDpi, true));
      EXPECT_EQ(RowsDiffering(edged, expected), 0) << threads;
    }
  }
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
