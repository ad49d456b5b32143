/*
 * Checks the straight and the radial blur of sparse tiled images, on small cases worked by hand
 * and on random ones against a slow model. In the model, ReferenceWalk picks the pixels to write,
 * ReferenceSamples feeds in the source pixels along a ray, and ReferenceBlur32 or ReferenceBlur8
 * averages them and mixes by the mask. The random tests copy one source twice, blur the first copy
 * in place with the filter, let the model write over the second, and compare exactly. The model
 * reads its source while writing, so source and target must be separate images.
 */
#include "filters/MotionBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filters/RadialBlur.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The blur written out as plainly as possible: every tile of the range
// near a present source tile, every sample looked up on its own. Shared by
// the motion (fixed step) and radial (per-pixel ray) comparisons.
struct TRefRay {
  int n;
  // Step in 1/65536 of a pixel. The rays built here move half a pixel at a time, so a horizontal
  // one has dx 32768 and dy 0.
  int64_t dx, dy;
};

template <class TTile, class Fn>
void ReferenceWalk(const TFilterArea& area, const TTile& s, int c, Fn fn) {
  const int firstCol = area.rect.x / 128, firstRow = area.rect.y / 128;
  // Two to spare, because the rectangle need not start on a tile edge: x 100 with width 128
  // touches tiles 0 and 1. Whole tiles are walked, so pixels outside the rectangle are written
  // too.
  const int cols = (area.rect.width + 127) / 128 + 2, rows = (area.rect.height + 127) / 128 + 2;
  for (int row = firstRow; row < firstRow + rows; ++row)
    for (int col = firstCol; col < firstCol + cols; ++col) {
      bool near = false;
      for (int r = row - c; r <= row + c; ++r)
        for (int q = col - c; q <= col + c; ++q) near = near || s.HasTile(q, r);
      // A skipped tile leaves the target as it was, unlike a visited tile without samples, whose
      // unmasked pixels become 0.
      if (!near) continue;
      for (int y = row * 128; y < row * 128 + 128; ++y)
        for (int x = col * 128; x < col * 128 + 128; ++x)
          if (x >= 0 && y >= 0 && x < s.Width() && y < s.Height()) fn(x, y);
    }
}

// The samples of a ray that count: inside the image on a present tile.
template <class TTile, class Fn>
void ReferenceSamples(const TTile& s, int x, int y, const TRefRay& ray, Fn fn) {
  for (int64_t i = -ray.n; i <= ray.n; ++i) {
    // The shift rounds down, not toward zero: with dx 32768, i from -2 to 2 gives -1, -1, 0, 0, 1.
    // A division would give -1, 0, 0, 0, 1.
    const int px = x + int((i * ray.dx) >> 16), py = y + int((i * ray.dy) >> 16);
    // Must come before the tile lookup: -5 / 128 is 0, so a sample left of the image would pass
    // for tile 0. Dropped samples are not counted, so edge pixels do not darken.
    if (px < 0 || py < 0 || px >= s.Width() || py >= s.Height()) continue;
    if (s.HasTile(px / 128, py / 128)) fn(s.GetPixel(px, py));
  }
}

// Without a mask the blur applies in full. The offsets lead from image to mask coordinates.
uint32_t MaskOf(const TFilterArea& area, int x, int y) {
  return area.mask ? area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY) : 255;
}

// Alpha is the mean over the counted samples, colour the mean weighted by alpha. Two opaque
// samples of red 17 among five give sa 510, alpha 510 / 5 = 102 and red 8670 / 510 = 17.
template <class RayAt>
void ReferenceBlur32(const TFilterArea& area, const CImageTile32& s, CImageTile32& t, int c,
                     RayAt rayAt) {
  ReferenceWalk(area, s, c, [&](int x, int y) {
    int64_t count = 0, sa = 0, sr = 0, sg = 0, sb = 0;
    ReferenceSamples(s, x, y, rayAt(x, y), [&](uint32_t p) {
      const int64_t a = p >> 24;
      // Counted before the alpha test, so clear pixels on a present tile thin the alpha without
      // touching the colour.
      ++count;
      if (a == 0) return;
      sa += a;
      sr += a * ((p >> 16) & 255);
      sg += a * ((p >> 8) & 255);
      sb += a * (p & 255);
    });
    uint32_t result = 0;
    if (count != 0 && sa != 0)
      result = uint32_t((sa / count) << 24 | (sr / sa) << 16 | (sg / sa) << 8 | (sb / sa));
    const uint32_t m = MaskOf(area, x, y);
    if (m != 255) {
      const uint32_t src = s.GetPixel(x, y);
      uint32_t blended = 0;
      // Each channel, alpha included, is mixed on its own and truncated: m 128, result 200 and
      // source 100 give 38300 / 255 = 150.
      for (int sh = 0; sh < 32; sh += 8)
        blended |= ((m * ((result >> sh) & 255) + (255 - m) * ((src >> sh) & 255)) / 255) << sh;
      result = blended;
    }
    t.SetPixel(x, y, result);
  });
}

// With no alpha to weigh by, this is the plain truncated mean, or 0 when no sample counts.
template <class RayAt>
void ReferenceBlur8(const TFilterArea& area, const CImageTile8& s, CImageTile8& t, int c,
                    RayAt rayAt) {
  ReferenceWalk(area, s, c, [&](int x, int y) {
    int64_t count = 0, sum = 0;
    ReferenceSamples(s, x, y, rayAt(x, y), [&](uint8_t p) {
      ++count;
      sum += p;
    });
    uint32_t result = count ? uint32_t(sum / count) : 0;
    const uint32_t m = MaskOf(area, x, y);
    if (m != 255) result = (m * result + (255 - m) * s.GetPixel(x, y)) / 255;
    t.SetPixel(x, y, uint8_t(result));
  });
}

// Strength is the reach in pixels: 17.3 gives 34 half-pixel steps each side. Truncation turns the
// tiny cosine of kPi / 2 into 0, so a vertical ray stays in its column.
TRefRay MotionRay(double s, double a) {
  return {int(std::trunc(2 * s)), int64_t(std::trunc(std::cos(a) * 65536 / 2)),
          int64_t(std::trunc(std::sin(a) * 65536 / 2))};
}

// How many tiles away from a present one still get written. It stops at 3: strength 600 has rays
// of 600 pixels each side, yet tiles four away from any present tile are left alone.
int ReachOfSamples(int n) { return n >= 256 ? 3 : n >= 128 ? 2 : 1; }

// A sparse layer: a few tiles with random pixels (some transparent, some
// clear), the rest missing.
void RandomSparse32(refrandom::Rng& rng, CImageTile32& image, int w, int h) {
  image.Resize(w, h);
  for (int row = 0; row < image.TileRows(); ++row)
    for (int col = 0; col < image.TileCols(); ++col) {
      if (!rng.Chance(0.35)) continue;
      for (int k = 0; k < 600; ++k) {
        const int x = col * 128 + rng.Int(0, 127), y = row * 128 + rng.Int(0, 127);
        // A clear pixel still gets random colour bits, so a blur that let them into its colour
        // sums would not match.
        const uint32_t a = rng.Chance(0.2) ? 0 : uint32_t(rng.Int(1, 255));
        image.SetPixel(x, y, a << 24 | uint32_t(rng.Int(0, 0xFFFFFF)));
      }
    }
}

void RandomSparse8(refrandom::Rng& rng, CImageTile8& image, int w, int h) {
  image.Resize(w, h);
  for (int row = 0; row < image.TileRows(); ++row)
    for (int col = 0; col < image.TileCols(); ++col) {
      if (!rng.Chance(0.35)) continue;
      image.GetOrCreateTile(col, row);
      for (int k = 0; k < 600; ++k) {
        const int x = col * 128 + rng.Int(0, 127);
        const int y = row * 128 + rng.Int(0, 127);
        const uint8_t v = uint8_t(rng.Int(0, 255));
        image.SetPixel(x, y, v);
      }
    }
}

// A random mask (maybe none) with random offsets; the region follows it as
// the apply road makes it.
void RandomArea(refrandom::Rng& rng, CImageTile8& mask, TFilterArea& area, int w, int h) {
  area.rect = NRECT(0, 0, w, h);
  if (!rng.Chance(0.5)) return;
  mask.Resize(w + 64, h + 64);
  for (int k = 0; k < 6; ++k) {
    const int x0 = rng.Int(0, w), y0 = rng.Int(0, h), v = rng.Chance(0.5) ? 255 : rng.Int(1, 254);
    // Both loop bounds are drawn again on each test, so the patch gets ragged rows. Drawing them
    // once would also shift all later numbers taken from rng.
    for (int y = y0; y < y0 + rng.Int(1, 90); ++y)
      for (int x = x0; x < x0 + rng.Int(1, 90); ++x) mask.SetPixel(x, y, uint8_t(v));
  }
  area.mask = &mask;
  area.maskOffsetX = rng.Int(-20, 40);
  area.maskOffsetY = rng.Int(-20, 40);
  // Mask bounds become an image rectangle by taking the offsets off again, so its corner can be
  // negative.
  area.rect = mask.GetTileBounds();
  area.rect.x -= area.maskOffsetX;
  area.rect.y -= area.maskOffsetY;
}

TEST(MotionBlur, HalfPixelStepsRoundTowardMinusInfinity) {
  std::vector<TBlurOffset> offsets;
  MotionBlurOffsets(1.0, 0.0, offsets);
  ASSERT_EQ(offsets.size(), 5u);
  // Strength 1 means two half-pixel steps each side: -1, -0.5, 0, 0.5 and 1, rounded down.
  const int want[] = {-1, -1, 0, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(offsets[size_t(i)].x, want[i]) << i;
    EXPECT_EQ(offsets[size_t(i)].y, 0) << i;
  }
  // Straight down: the same steps on y.
  MotionBlurOffsets(1.0, kPi / 2, offsets);
  // The vector is reused, so the second call has to replace the old offsets; appended ones would
  // leave the first at y 0.
  EXPECT_EQ(offsets.front().y, -1);
  EXPECT_EQ(offsets.back().y, 1);
  EXPECT_EQ(offsets.front().x, 0);

  // A pixel averages those five samples: two on its left, two on itself.
  CImageTile8 image;
  image.Resize(16, 4);
  const uint8_t row[] = {10, 20, 40, 80, 160};
  for (int x = 0; x < 5; ++x) image.SetPixel(4 + x, 1, row[x]);
  TFilterArea area;
  area.rect = NRECT(0, 0, 16, 4);
  MotionBlurTiles8(&area, image, 1.0, 0.0);
  // Offsets -1, -1, 0, 0, 1 from x 6 read 20, 20, 40, 40, 80, and 200 / 5 = 40.
  EXPECT_EQ(image.GetPixel(6, 1), (20 + 20 + 40 + 40 + 80) / 5);
}

// Strength 4 gives 17 samples over offsets -4 to 4. Rounding down puts two on each offset except
// 4, which gets one, so alpha is 2 * 255 / 17 = 30 from x 27 to 34 but 15 at x 26. The symmetry
// check's tolerance of 16 allows for that difference.
TEST(MotionBlur, AnOpaqueLineKeepsItsColourAndFadesInAlpha) {
  CImageTile32 image;
  image.Resize(64, 16);
  for (int y = 0; y < 16; ++y) image.SetPixel(30, y, 0xFFC04020);
  TFilterArea area;
  area.rect = NRECT(0, 0, 64, 16);
  MotionBlurTiles32(&area, image, 4.0, 0.0);
  uint32_t lastAlpha = 256;
  for (int x = 30; x < 40; ++x) {
    const uint32_t p = image.GetPixel(x, 8);
    if (x <= 34) {
      EXPECT_EQ(p & 0xFFFFFF, 0xC04020u) << x;
      EXPECT_GT(p >> 24, 0u) << x;
    }
    EXPECT_LE(p >> 24, lastAlpha) << x;
    lastAlpha = p >> 24;
  }
  EXPECT_LT(image.GetPixel(30, 8) >> 24, 255u);
  EXPECT_EQ(image.GetPixel(35, 8), 0u);
  // Symmetric: no trail on one side only.
  for (int d = 1; d <= 4; ++d)
    EXPECT_NEAR(double(image.GetPixel(30 - d, 8) >> 24), double(image.GetPixel(30 + d, 8) >> 24),
                double(255 / 17 + 1))
        << d;
}

TEST(MotionBlur, SkippedTilesStayAndProcessedTilesWithoutSamplesBecomeClear) {
  CImageTile32 source, target;
  source.Resize(1024, 256);
  target.Resize(1024, 256);
  source.SetPixel(5, 5, 0xFF112233);
  // Near the present tile (one cell away) but with only missing tiles in
  // its reach, and far from it (five cells away).
  target.SetPixel(250, 5, 0xFFABCDEF);
  target.SetPixel(5 * 128 + 5, 5, 0xFFABCDEF);
  TFilterArea area;
  area.rect = NRECT(0, 0, 1024, 256);
  // Strength 1 writes tiles up to one away. x 250 is in tile 1, where its samples at 249 to 251
  // find no tile; tile 5 is not visited.
  MotionBlurFrom32(&area, source, target, 1.0, 0.0);
  EXPECT_EQ(target.GetPixel(250, 5), 0u);
  EXPECT_EQ(target.GetPixel(5 * 128 + 5, 5), 0xFFABCDEFu);
  // Two of the five samples are opaque: alpha 2 x 255 / 5, the colour kept.
  EXPECT_EQ(target.GetPixel(5, 5), 0x66112233u);
}

TEST(MotionBlur, MatchesTheReferenceOnRandomSparseLayers) {
  refrandom::Rng rng(57);
  const double strengths[] = {0.0, 1.0, 2.5, 4.0, 17.3, 64.0, 70.0, 128.0, 600.0};
  for (int i = 0; i < refrandom::Cases(24); ++i) {
    // Nine strengths against two depths: over 18 cases each strength meets both the 32-bit and the
    // 8-bit filter.
    const double s = strengths[i % 9];
    const double a = rng.Real(-2 * kPi, 2 * kPi);
    const int w = s >= 64 ? rng.Int(1, 180) : rng.Int(1, 330), h = rng.Int(1, 260);
    CImageTile8 mask;
    TFilterArea area;
    RandomArea(rng, mask, area, w, h);
    const int c = ReachOfSamples(int(std::trunc(2 * s)));
    const TRefRay ray = MotionRay(s, a);
    const auto rayAt = [&](int, int) { return ray; };
    if (i % 2 == 0) {
      CImageTile32 source, fast, slow;
      RandomSparse32(rng, source, w, h);
      fast.Assign(source);
      // The model's target starts as a copy too, because the tiles it skips must still hold the
      // source pixels.
      slow.Assign(source);
      MotionBlurTiles32(&area, fast, s, a);
      ReferenceBlur32(area, source, slow, c, rayAt);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(fast.GetPixel(x, y), slow.GetPixel(x, y))
              << "case " << i << " s " << s << " at " << x << ", " << y;
      ASSERT_EQ(fast.CountTiles(), slow.CountTiles()) << "case " << i;
    } else {
      CImageTile8 source, fast, slow;
      RandomSparse8(rng, source, w, h);
      fast.Assign(source);
      slow.Assign(source);
      MotionBlurTiles8(&area, fast, s, a);
      ReferenceBlur8(area, source, slow, c, rayAt);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(fast.GetPixel(x, y), slow.GetPixel(x, y))
              << "case " << i << " s " << s << " at " << x << ", " << y;
    }
  }
}

// ---- radial blur

TEST(RadialBlur, TheCentreKeepsItsValueAndTheFarCornerTakesTheMostSamples) {
  CImageTile32 image;
  image.Resize(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) image.SetPixel(x, y, 0xFF000000u | uint32_t(x * 1000 + y * 7));
  const uint32_t centre = image.GetPixel(60, 40);
  TFilterArea area;
  area.rect = NRECT(0, 0, 200, 100);
  RadialBlurTiles32(&area, image, 256.0, 60, 40);
  // At the centre the ray has no length, so the pixel's only sample is itself.
  EXPECT_EQ(image.GetPixel(60, 40), centre);
  EXPECT_NE(image.GetPixel(61, 40), 0xFF000000u | uint32_t(61 * 1000 + 40 * 7));

  // One diagonal away from the centre: t = 1, 512 steps each side.
  const double diagonal = std::sqrt(200.0 * 200 + 100.0 * 100);
  // Measured from (-1, -1), pixel (199, 99) lies at (200, 100), exactly one diagonal away, and
  // (99, 49) at half of that.
  const TRadialRay far = RadialRayAt(256.0, diagonal, 199, 99, -1, -1);
  EXPECT_EQ(2 * far.n + 1, 1025);
  const TRadialRay half = RadialRayAt(256.0, diagonal, 99, 49, -1, -1);
  EXPECT_EQ(half.n, 256);
  const TRadialRay at = RadialRayAt(256.0, diagonal, 7, 7, 7, 7);
  EXPECT_EQ(at.n, 0);
  EXPECT_EQ(at.dx, 0);
}

TEST(RadialBlur, EmptyAreasFarFromAnyTileStayEmpty) {
  CImageTile32 image;
  image.Resize(1280, 1280);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) image.SetPixel(x, y, 0xFF8080FF);
  TFilterArea area;
  area.rect = NRECT(0, 0, 1280, 1280);
  RadialBlurTiles32(&area, image, 25.0, 640, 640);
  // The painted square lies in the corner tile and strength 25 reaches one tile further, so no
  // more than a 2 by 2 block may exist.
  EXPECT_LE(image.CountTiles(), 4);
  // The edge of the painted square fades along its rays.
  EXPECT_LT(image.GetPixel(99, 99) >> 24, 255u);
  EXPECT_GT(image.GetPixel(101, 101) >> 24, 0u);
  EXPECT_EQ(image.GetPixel(99, 99) & 0xFFFFFF, 0x8080FFu);
}

TEST(RadialBlur, MatchesTheReferenceWithCentresInsideAndOutside) {
  refrandom::Rng rng(125);
  const double strengths[] = {1.0, 25.0, 100.0, 128.0, 256.0, 700.0};
  for (int i = 0; i < refrandom::Cases(18); ++i) {
    // Six strengths and two depths stay in step: 1, 100 and 256 run in 32 bits, the others in 8.
    const double s = strengths[i % 6];
    const int w = s >= 128 ? rng.Int(1, 160) : rng.Int(1, 330), h = rng.Int(1, 260);
    const int cx = rng.Int(-300, w + 300), cy = rng.Int(-300, h + 300);
    CImageTile8 mask;
    TFilterArea area;
    RandomArea(rng, mask, area, w, h);
    // These thresholds differ from ReachOfSamples: strength 128 means 2 tiles here but 3 for the
    // motion blur.
    const int c = s >= 256 ? 3 : s >= 128 ? 2 : 1;
    const double d = std::sqrt(double(w) * w + double(h) * h);
    const auto rayAt = [&](int x, int y) {
      double vx = x - cx, vy = y - cy;
      const double len = std::sqrt(vx * vx + vy * vy);
      // The ray grows with the distance from the centre up to 2 * s steps each side; the cap
      // matters for centres outside the image.
      const double t = std::min(len / d, 1.0);
      // On the centre itself the vector and t stay 0, which avoids a division by zero and leaves
      // one sample.
      if (len != 0) vx /= len, vy /= len;
      return TRefRay{int(std::trunc(2 * s * t)), int64_t(std::trunc(vx * 65536 / 2)),
                     int64_t(std::trunc(vy * 65536 / 2))};
    };
    if (i % 2 == 0) {
      CImageTile32 source, fast, slow;
      RandomSparse32(rng, source, w, h);
      fast.Assign(source);
      slow.Assign(source);
      RadialBlurTiles32(&area, fast, s, cx, cy);
      ReferenceBlur32(area, source, slow, c, rayAt);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(fast.GetPixel(x, y), slow.GetPixel(x, y))
              << "case " << i << " s " << s << " at " << x << ", " << y;
    } else {
      CImageTile8 source, fast, slow;
      RandomSparse8(rng, source, w, h);
      fast.Assign(source);
      slow.Assign(source);
      RadialBlurTiles8(&area, fast, s, cx, cy);
      ReferenceBlur8(area, source, slow, c, rayAt);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(fast.GetPixel(x, y), slow.GetPixel(x, y))
              << "case " << i << " s " << s << " at " << x << ", " << y;
    }
  }
}

// For the interop sheet (scripts/interop/radial-blur-sheet): the radial blur
// of a raw RGBA file, KV_RADIAL_REVIEW="in.rgba w h cx cy strength out.rgba".
TEST(RadialBlur, ReviewRunOnARawImage) {
  const char* spec = std::getenv("KV_RADIAL_REVIEW");
  if (!spec) GTEST_SKIP() << "KV_RADIAL_REVIEW is not set";
  std::istringstream in(spec);
  std::string source, target;
  int w = 0, h = 0, cx = 0, cy = 0;
  double strength = 0;
  ASSERT_TRUE(in >> source >> w >> h >> cx >> cy >> strength >> target);
  std::ifstream file(source, std::ios::binary);
  std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
  // A file shorter than w * h * 4 bytes fails here; extra bytes are ignored.
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())));
  CImageTile32 image;
  image.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &bytes[(size_t(y) * size_t(w) + size_t(x)) * 4];
      image.SetPixel(x, y,
                     uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  TFilterArea area;
  area.rect = NRECT(0, 0, w, h);
  RadialBlurTiles32(&area, image, strength, cx, cy);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = image.GetPixel(x, y);
      uint8_t* p = &bytes[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = uint8_t(v >> 24);
    }
  std::ofstream out(target, std::ios::binary);
  ASSERT_TRUE(
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())));
}

}  // namespace
}  // namespace gesk
