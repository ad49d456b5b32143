// The tiled-image helpers of the brush rasterisers against plain
// restatements on seeded random input: the 8-bit non-zero polygon fill,
// bit rects and bilinear samples of plain 8-bit images.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/TileBlit.h"
#include "image/TilePolyFill.h"
#include "image/TileSampler.h"
#include "support/PolyFillReference.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// More cases with KV_REFERENCE_CASES=n for a longer run by hand.
using refrandom::Cases;

using refrandom::Rng;

// Only the size of want is walked, and the size of got is not compared. The scan stops at the
// first pixel that differs, and the casts to int make 8-bit values print as numbers instead of
// characters.
template <class A, class B>
::testing::AssertionResult Same(const A& got, const B& want) {
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x)
      if (got.GetPixel(x, y) != want.GetPixel(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int(got.GetPixel(x, y)) << ", expected "
               << int(want.GetPixel(x, y));
  return ::testing::AssertionSuccess();
}

TEST(TileHelpersReference, NonZeroFillOfEightBitTilesMatches) {
  Rng rng(1901);
  for (int i = 0; i < Cases(150); ++i) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 200);
    CImageTile8 got, want;
    got.Resize(w, h);
    want.Resize(w, h);
    // Both images take the same pixels, so the two fills blend over equal backgrounds. The bound
    // is drawn anew on each pass, so the loop ends once k reaches a fresh draw, usually long
    // before 2000.
    for (int k = 0; k < rng.Int(0, 2000); ++k) {
      const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1), v = rng.Int(0, 255);
      got.SetPixel(x, y, uint8_t(v));
      want.SetPixel(x, y, uint8_t(v));
    }
    std::vector<Vector2d> points;
    const double cx = rng.Real(-20, w + 20), cy = rng.Real(-20, h + 20);
    const double r = rng.Real(1, std::max(w, h));
    const int n = rng.Int(1, 14);
    const bool star = rng.Chance(0.4);
    for (int k = 0; k < n; ++k) {
      // A star steps 4.798 radians, about 275 degrees, so its edges can cross and wind round a
      // pixel more than once; otherwise the points go round once in even steps. With n at 1 or 2
      // the shape has no area.
      const double a = star ? k * 2 * 2.399 : k * 6.283185307179586 / n;
      points.push_back(
          {cx + r * rng.Real(0.3, 1) * std::cos(a), cy + r * rng.Real(0.3, 1) * std::sin(a)});
      // Some corners are snapped to whole coordinates, so that vertices also fall exactly on pixel
      // boundaries, which random reals would hardly ever hit.
      if (rng.Chance(0.15))
        points.back() = {std::round(points.back().x), std::floor(points.back().y)};
    }
    const uint8_t value = uint8_t(rng.Int(0, 255));
    // Full opacity gets a share of its own, as a plain draw would give 255 only once in 256 cases.
    const int opacity = rng.Chance(0.3) ? 255 : rng.Int(0, 255);
    TPolyFillOptions options;
    InitPolyFillOptions(options);
    options.fractionalEnds = rng.Chance(0.5);
    options.superSample = rng.Chance(0.5);
    const bool a = FillPolygonNonZero(got, points, value, opacity, options);
    // The reference takes superSample before fractionalEnds; both are bools, so a swap would still
    // compile.
    const bool b = polyref::FillNonZero8(want, {points}, value, opacity, options.superSample,
                                         options.fractionalEnds);
    ASSERT_EQ(a, b) << "case " << i;
    ASSERT_TRUE(Same(got, want)) << "case " << i << " frac " << options.fractionalEnds << " sub "
                                 << options.superSample;
  }
}

TEST(TileHelpersReference, BitRectsMatch) {
  Rng rng(1902);
  for (int i = 0; i < Cases(200); ++i) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    CImageTile1 tiles;
    tiles.Resize(w, h);
    std::vector<uint8_t> plain(size_t(w) * h, 0);
    for (int k = 0; k < rng.Int(0, 300); ++k) {
      const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
      tiles.SetPixel(x, y, 1);
      plain[size_t(y) * w + x] = 1;
    }
    // Tile presence before the fill, row by row; the last loop walks the tiles in the same order
    // with k.
    std::vector<bool> had;
    for (int r = 0; r < tiles.TileRows(); ++r)
      for (int c = 0; c < tiles.TileCols(); ++c) had.push_back(tiles.HasTile(c, r));
    // The rect may hang over the image on either side or miss it, and its width or height may be
    // zero or negative; then the loops below do not run and met stays false.
    const int x = rng.Int(-100, w + 20), y = rng.Int(-100, h + 20);
    const int rw = rng.Int(-5, w + 100), rh = rng.Int(-5, h + 100);
    const int bit = rng.Int(0, 1);
    // Becomes true when the rect covers a pixel of the image, even if that pixel already had the
    // value; FillRectValue must return the same.
    bool met = false;
    for (int py = y; py < y + rh; ++py) {
      for (int px = x; px < x + rw; ++px) {
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        plain[size_t(py) * w + px] = uint8_t(bit);
        met = true;
      }
    }
    ASSERT_EQ(FillRectValue(tiles, x, y, rw, rh, bit), met) << "case " << i;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        ASSERT_EQ(tiles.GetPixel(px, py), plain[size_t(py) * w + px]) << "case " << i;
    // Clearing makes no tile where there was none.
    for (int r = 0, k = 0; r < tiles.TileRows(); ++r)
      for (int c = 0; c < tiles.TileCols(); ++c, ++k)
        if (!had[size_t(k)] && bit == 0) {
          ASSERT_FALSE(tiles.HasTile(c, r)) << "case " << i;
        }
  }
}

TEST(TileHelpersReference, BilinearSamplesOfPlainImagesMatch) {
  Rng rng(1903);
  for (int i = 0; i < Cases(200); ++i) {
    const int w = rng.Int(1, 20), h = rng.Int(1, 20);
    CImage8 image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
    // Neighbours outside the image count as 0, so samples near the border fade towards zero.
    const auto p = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < w && y < h ? image.GetPixel(x, y) : 0;
    };
    for (int k = 0; k < 200; ++k) {
      const int64_t X = int64_t(rng.Int(-3 << 16, (w + 3) << 16));
      const int64_t Y = int64_t(rng.Int(-3 << 16, (h + 3) << 16));
      // X and Y have 16 fraction bits. The shift rounds down, also below zero: X = -16384, a
      // quarter pixel left of the image, gives ix = -1 and fx = 192.
      const int ix = int(X >> 16), iy = int(Y >> 16);
      const int fx = int((X >> 8) & 255), fy = int((Y >> 8) & 255);
      // The weights sum to 255 because w11 takes what the other three lose by truncation. With fx
      // = fy = 128 they are 63, 63, 64 and 65; with both at 0 they are 255, 0, 0 and 0, so a whole
      // coordinate returns its pixel unchanged.
      const int w00 = ((256 - fx) * (255 - fy)) >> 8, w10 = ((fx + 1) * (255 - fy)) >> 8;
      const int w01 = ((256 - fx) * fy) >> 8, w11 = 255 - w00 - w10 - w01;
      const int want =
          (w00 * p(ix, iy) + w10 * p(ix + 1, iy) + w01 * p(ix, iy + 1) + w11 * p(ix + 1, iy + 1)) /
          255;
      ASSERT_EQ(SampleBilinear8(image, X, Y), want) << X << ", " << Y;
    }
  }
}

}  // namespace
}  // namespace gesk
