// The seed fills, the mask widening, the edge smoothing, the tile
// neighbourhood count and the shape rasterisers' coverage against plain
// restatements on seeded random input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "image/ImageTile.h"
#include "image/NRect.h"
#include "image/TileNeighbours.h"
#include "image/TilePolyFill.h"
#include "ops/FloodFill.h"
#include "ops/ShapeOps.h"
#include "support/FloodFillReference.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// More cases with KV_REFERENCE_CASES=n for a longer run by hand.
using refrandom::Cases;

using refrandom::Rng;

using Plane = std::vector<uint8_t>;

// A few-colour picture of boxes, outlines and diagonals with some noise, so
// regions are large, ragged and touch at corners.
std::vector<uint32_t> Picture(Rng& rng, int w, int h, int colours) {
  std::vector<uint32_t> p(size_t(w) * h, 0);
  const int shapes = rng.Int(0, 14);
  for (int s = 0; s < shapes; ++s) {
    const uint32_t c = uint32_t(rng.Int(0, colours - 1));
    const int x0 = rng.Int(-20, w), y0 = rng.Int(-20, h);
    const int x1 = x0 + rng.Int(1, w), y1 = y0 + rng.Int(1, h);
    const int kind = rng.Int(0, 2);
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
        if (kind == 0 || (kind == 1 && (x == x0 || y == y0 || x == x1 - 1)) ||
            (kind == 2 && (x - x0) == (y - y0)))
          p[size_t(y) * w + x] = c;
  }
  for (auto& v : p)
    if (rng.Chance(0.03)) v = uint32_t(rng.Int(0, colours - 1));
  return p;
}

Plane MaskOf(const CImageTile8& m) {
  Plane v(size_t(m.Width()) * m.Height());
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) v[size_t(y) * m.Width() + x] = m.GetPixel(x, y);
  return v;
}

void Store(CImageTile8& m, const Plane& v) {
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x)
      if (v[size_t(y) * m.Width() + x]) m.SetPixel(x, y, v[size_t(y) * m.Width() + x]);
}

::testing::AssertionResult Same(const Plane& got, const Plane& want, int w) {
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i])
      return ::testing::AssertionFailure()
             << "pixel (" << i % size_t(w) << ", " << i / size_t(w) << ") is " << int(got[i])
             << ", expected " << int(want[i]);
  return ::testing::AssertionSuccess();
}

TEST(FloodFillReference, SeedFillsMarkTheFourConnectedRegion) {
  Rng rng(4501);
  for (int i = 0; i < Cases(1200); ++i) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 260), depth = i % 3;
    // the 32-bit picture uses full words that differ only in one channel,
    // the 1-bit one two values
    std::vector<uint32_t> pic = Picture(rng, w, h, depth == 2 ? 2 : rng.Int(2, 5));
    if (depth == 0)
      for (auto& v : pic) v = v == 0 ? 0 : (0x80112233u ^ (v << (8 * rng.Int(0, 3))));
    CImageTile32 i32;
    CImageTile8 i8;
    CImageTile1 i1;
    ASSERT_TRUE(i32.Resize(w, h) && i8.Resize(w, h) && i1.Resize(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = pic[size_t(y) * w + x];
        if (depth == 0) i32.SetPixel(x, y, v);
        if (depth == 1) i8.SetPixel(x, y, uint8_t(v));
        if (depth == 2) i1.SetPixel(x, y, uint8_t(v));
      }
    int sx = rng.Int(0, w - 1), sy = rng.Int(0, h - 1);
    if (rng.Chance(0.05)) sx = rng.Chance(0.5) ? -1 : w;  // outside: false
    const uint8_t value = rng.Chance(0.03) ? 0 : uint8_t(rng.Int(1, 255));
    floodref::Rect clip{};
    const bool clipped = rng.Chance(0.4);
    if (clipped) {
      clip.x = rng.Int(-10, w - 1), clip.y = rng.Int(-10, h - 1);
      clip.w = rng.Int(1, w + 10), clip.h = rng.Int(1, h + 10);
      if (rng.Chance(0.8) && sx >= 0 && sx < w) {  // mostly a seed inside the clip
        sx = std::clamp(sx, std::max(0, clip.x), std::min(w, clip.x + clip.w) - 1);
        sy = std::clamp(sy, std::max(0, clip.y), std::min(h, clip.y + clip.h) - 1);
      }
    }
    const NRECT nclip{clip.x, clip.y, clip.w, clip.h};
    Plane want;
    const bool wantOk =
        floodref::SeedFill(pic, w, h, sx, sy, value, clipped ? &clip : nullptr, want);
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(w, h));
    bool ok = false;
    if (depth == 0) ok = SeedFill32(i32, mask, sx, sy, value, clipped ? &nclip : nullptr);
    if (depth == 1) ok = SeedFill8(i8, mask, sx, sy, value, clipped ? &nclip : nullptr);
    if (depth == 2) ok = SeedFill1(i1, mask, sx, sy, value, clipped ? &nclip : nullptr);
    ASSERT_EQ(ok, wantOk) << "case " << i;
    ASSERT_TRUE(Same(MaskOf(mask), want, w)) << "case " << i << ", depth " << depth;
  }
}

// Masks of full tiles, blobs of any value, single dots and empty stretches,
// so uniform tiles, tiles far from each other and every reach show up.
Plane RandomMask(Rng& rng, int w, int h) {
  Plane m(size_t(w) * h, 0);
  const int blobs = rng.Int(0, 6);
  for (int b = 0; b < blobs; ++b) {
    const int kind = rng.Int(0, 3);
    if (kind == 0) {  // a whole tile of 255
      const int c = rng.Int(0, (w - 1) / 128), r = rng.Int(0, (h - 1) / 128);
      for (int y = r * 128; y < std::min(h, r * 128 + 128); ++y)
        for (int x = c * 128; x < std::min(w, c * 128 + 128); ++x) m[size_t(y) * w + x] = 255;
    } else if (kind == 1) {  // a dot
      // The value is drawn before the place it goes, then the row and the column.
      const uint8_t value = uint8_t(rng.Int(1, 255));
      const int y = rng.Int(0, h - 1);
      const int x = rng.Int(0, w - 1);
      m[size_t(y) * w + size_t(x)] = value;
    } else {  // a box of one value or of noise
      const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1);
      const int x1 = std::min(w, x0 + rng.Int(1, 60)), y1 = std::min(h, y0 + rng.Int(1, 60));
      const uint8_t v = uint8_t(rng.Int(1, 255));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          m[size_t(y) * w + x] = kind == 2 ? v : uint8_t(rng.Int(0, 255));
    }
  }
  return m;
}

TEST(FloodFillReference, WideningIsTheSquareMaximum) {
  Rng rng(4511);
  for (int i = 0; i < Cases(250); ++i) {
    const bool big = i % 4 == 0;
    const int w = rng.Int(1, big ? 160 : 520), h = rng.Int(1, big ? 160 : 400);
    int n = big ? rng.Int(100, 450) : rng.Int(-3, 24);
    if (i % 25 == 1) n = std::max(w, h) + rng.Int(0, 5);
    const Plane m = RandomMask(rng, w, h);
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(w, h));
    Store(mask, m);
    ASSERT_TRUE(DilateMask(mask, n, nullptr));
    ASSERT_TRUE(Same(MaskOf(mask), floodref::DilateSeparable(m, w, h, n), w))
        << "case " << i << ", " << w << " x " << h << ", n " << n;
  }
  // the separable form against the plain square on small cases
  for (int i = 0; i < Cases(40); ++i) {
    const int w = rng.Int(1, 40), h = rng.Int(1, 40), n = rng.Int(0, 12);
    const Plane m = RandomMask(rng, w, h);
    ASSERT_EQ(floodref::DilateSeparable(m, w, h, n), floodref::Dilate(m, w, h, n));
  }
}

// 0/255 masks of boxes, diagonals and noise.
Plane RandomEdges(Rng& rng, int w, int h) {
  Plane m(size_t(w) * h, 0);
  const int shapes = rng.Int(1, 6);
  for (int s = 0; s < shapes; ++s) {
    const int x0 = rng.Int(-10, w - 1), y0 = rng.Int(-10, h - 1);
    const int x1 = x0 + rng.Int(1, w), y1 = y0 + rng.Int(1, h);
    const int kind = rng.Int(0, 3), step = rng.Int(1, 5);
    const uint8_t v = rng.Chance(0.85) ? 255 : 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
        bool in = true;
        if (kind == 1) in = (x - x0) / step >= (y - y0);  // a stair
        if (kind == 2) in = (x - x0) <= (y - y0) * step;
        if (kind == 3) in = rng.Chance(0.5);
        if (in) m[size_t(y) * w + x] = v;
      }
  }
  return m;
}

TEST(FloodFillReference, SmoothingMatchesTheRuleOnAnyMask) {
  Rng rng(4521);
  const floodref::SmoothRule rule{true, true};
  for (int i = 0; i < Cases(400); ++i) {
    const int w = rng.Int(1, 200), h = rng.Int(1, 160);
    const Plane m = RandomEdges(rng, w, h);
    floodref::Rect r{0, 0, w, h};
    if (rng.Chance(0.5)) {
      r.x = rng.Int(-5, w - 1), r.y = rng.Int(-5, h - 1);
      r.w = rng.Int(0, w + 5), r.h = rng.Int(0, h + 5);
    }
    Plane want = m;
    floodref::SmoothEdges(want, w, h, r, rule);
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(w, h));
    Store(mask, m);
    ASSERT_TRUE(SmoothMaskEdges(mask, NRECT{r.x, r.y, r.w, r.h}));
    ASSERT_TRUE(Same(MaskOf(mask), want, w)) << "case " << i << ", " << w << " x " << h;
  }
}

// A region below a monotone staircase that reaches the top row, turned
// four ways: every edge is a stair step, nothing is a straight edge running
// out into emptiness.
Plane Staircase(Rng& rng, int w, int h) {
  std::vector<int> top(static_cast<size_t>(w));
  int y = rng.Int(1, h);
  for (int x = 0; x < w; ++x) {
    if (rng.Chance(0.4)) y = std::max(0, y - rng.Int(1, 4));
    top[size_t(x)] = y;
  }
  top[size_t(w - 1)] = 0;
  Plane m(size_t(w) * h, 0);
  const bool flipX = rng.Chance(0.5), flipY = rng.Chance(0.5);
  for (int yy = 0; yy < h; ++yy)
    for (int x = 0; x < w; ++x)
      if (yy >= top[size_t(x)])
        m[size_t(flipY ? h - 1 - yy : yy) * w + size_t(flipX ? w - 1 - x : x)] = 255;
  return m;
}

TEST(FloodFillReference, StairStepsGetTheRampsOfThePlainRule) {
  Rng rng(4531);
  for (int i = 0; i < Cases(400); ++i) {
    const int w = rng.Int(2, 200), h = rng.Int(2, 160);
    const Plane m = Staircase(rng, w, h);
    // the rectangle one pixel past the image, as the bucket's tile rectangle
    // is one past its tiles; a step against the image's border reads as a
    // plateau (the border is empty), which gets no ramp
    Plane want = m;
    floodref::SmoothEdges(want, w, h, {0, 0, w + 1, h + 1}, {true});
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(w, h));
    Store(mask, m);
    ASSERT_TRUE(SmoothMaskEdges(mask, NRECT{0, 0, w + 1, h + 1}));
    ASSERT_TRUE(Same(MaskOf(mask), want, w)) << "case " << i << ", " << w << " x " << h;
  }
}

TEST(FloodFillReference, CountTilesAroundCountsTheBlock) {
  Rng rng(4541);
  for (int i = 0; i < Cases(200); ++i) {
    CImageTile8 image;
    const auto [w, h] = rng.IntTwo(1, 1400, 1, 1000);
    ASSERT_TRUE(image.Resize(w, h));
    for (int r = 0; r < image.TileRows(); ++r)
      for (int c = 0; c < image.TileCols(); ++c)
        if (rng.Chance(0.2)) image.GetOrCreateTile(c, r);
    const int col = rng.Int(-3, image.TileCols() + 2), row = rng.Int(-3, image.TileRows() + 2);
    const int reach = rng.Int(0, 4);
    int want = 0;
    for (int r = row - reach; r <= row + reach; ++r)
      for (int c = col - reach; c <= col + reach; ++c)
        if (c >= 0 && r >= 0 && c < image.TileCols() && r < image.TileRows() &&
            image.TileSlot(c, r))
          ++want;
    ASSERT_EQ(CountTilesAround(image, col, row, reach), want) << "case " << i;
  }
}

// ---- shape rasterisers ----------------------------------------------------

TPointList RandomContour(Rng& rng, int w, int h, double left, double right) {
  TPointList c;
  const int n = rng.Int(3, 9);
  for (int k = 0; k < n; ++k)
    c.push_back(
        {left + (right - left) * rng.Int(0, 1000) / 1000.0, rng.Int(-200, h * 10 + 200) / 10.0});
  (void)w;
  return c;
}

TEST(FloodFillReference, SeveralContoursFillLikeTheirOwnFills) {
  Rng rng(4551);
  for (int i = 0; i < Cases(300); ++i) {
    const int w = rng.Int(8, 260), h = rng.Int(8, 200);
    TPolyFillOptions options;
    InitPolyFillOptions(options);
    options.fractionalEnds = rng.Chance(0.5);
    options.superSample = rng.Chance(0.5);
    const uint8_t value = uint8_t(rng.Int(1, 255));
    // contours in separate column bands, so they never share a pixel: the
    // even-odd fill of all of them is each one's own fill
    const int bands = rng.Int(1, 3);
    std::vector<TPointList> contours;
    for (int b = 0; b < bands; ++b) {
      const double band = double(w) / bands;
      contours.push_back(RandomContour(rng, w, h, b * band + 2, (b + 1) * band - 2));
    }
    if (rng.Chance(0.2)) contours.push_back({{1.0, 1.0}, {5.0, 5.0}});  // two points: left out
    CImageTile8 got, want;
    ASSERT_TRUE(got.Resize(w, h) && want.Resize(w, h));
    TPolyFillOptions a = options, b = options;
    FillPolygonsEvenOdd(got, contours, value, 255, a);
    for (const TPointList& c : contours)
      if (c.size() > 2) FillPolygon(want, c, value, 255, b);
    ASSERT_TRUE(Same(MaskOf(got), MaskOf(want), w)) << "case " << i;
  }
}

TEST(FloodFillReference, RectCoverageFillsTheClippedRectangle) {
  Rng rng(4561);
  for (int i = 0; i < Cases(300); ++i) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 200);
    const int x = rng.Int(-50, w + 10), y = rng.Int(-50, h + 10);
    const int rw = rng.Int(-5, w + 60), rh = rng.Int(-5, h + 60);
    const uint8_t value = uint8_t(rng.Int(1, 255));
    CImageTile8 got;
    ASSERT_TRUE(got.Resize(w, h));
    FillRectCoverage(got, x, y, rw, rh, value, 255);
    Plane want(size_t(w) * h, 0);
    for (int yy = std::max(0, y); yy < std::min(h, y + rh); ++yy)
      for (int xx = std::max(0, x); xx < std::min(w, x + rw); ++xx)
        want[size_t(yy) * w + xx] = value;
    ASSERT_TRUE(Same(MaskOf(got), want, w))
        << "case " << i << ": " << x << "," << y << " " << rw << "x" << rh;
  }
}

}  // namespace
}  // namespace gesk
