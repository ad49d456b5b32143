/*
 * Checks the seed fills, mask dilation, edge smoothing and bucket command of the flood fill code,
 * mostly by running them beside slow, plain versions written here and comparing whole masks.
 * Random images come from CrtSrand with fixed seeds, so a failing round comes back the same on the
 * next run. The mask tests flatten tiles into row-major vectors through MaskOf, while the bucket
 * tests drive FillBucket on a fake host and look at pixels, undo entries and the busy flag.
 * Cancelling is tested through two globals, the jumping clock and the stop limit, which a test
 * must put back before the next one runs.
 */
#include "ops/FloodFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "base/ProgressWindow.h"
#include "document/ToolState.h"
#include "image/TileNeighbours.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/AllocationWatch.h"
#include "support/FakeEditHost.h"
#include "support/FakeProgressWindow.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::Inked;

// ---------------------------------------------------------------- helpers

// A plain four-way flood over a value grid: the pixels a seed fill must mark.
std::vector<uint8_t> ReferenceFlood(const std::vector<uint32_t>& img, int w, int h, int sx, int sy,
                                    const NRECT* clip) {
  // Marks double as the visited set, so a pixel may be queued several times but is expanded once.
  std::vector<uint8_t> out(size_t(w) * h, 0);
  const auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    return !clip || (x >= clip->x && x < clip->x + clip->width && y >= clip->y &&
                     y < clip->y + clip->height);
  };
  // The seed is read before any bounds check, so callers must pass a point inside the image; a
  // seed outside the clip merely gives an empty result.
  const uint32_t seed = img[size_t(sy) * w + sx];
  std::deque<std::pair<int, int>> queue{{sx, sy}};
  while (!queue.empty()) {
    auto [x, y] = queue.front();
    queue.pop_front();
    // The bounds test has to come first, because the neighbours pushed below may lie one pixel
    // outside and would index past the vectors.
    if (!inside(x, y) || out[size_t(y) * w + x] || img[size_t(y) * w + x] != seed) continue;
    out[size_t(y) * w + x] = 1;
    queue.push_back({x + 1, y});
    queue.push_back({x - 1, y});
    queue.push_back({x, y + 1});
    queue.push_back({x, y - 1});
  }
  return out;
}

// Rows follow one another without padding, so pixel (x, y) sits at y * width + x, the same layout
// the reference functions use.
std::vector<uint8_t> MaskOf(const CImageTile8& mask) {
  std::vector<uint8_t> out;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) out.push_back(mask.GetPixel(x, y));
  return out;
}

// "x,y: a/b" for the first pixels where two masks differ, else empty.
std::string Differences(const CImageTile8& a, const CImageTile8& b) {
  // Both loops test the counter, so the text ends after six entries even when the masks differ
  // everywhere. The size walked is that of the first mask.
  std::string out;
  int shown = 0;
  for (int y = 0; y < a.Height() && shown < 6; ++y)
    for (int x = 0; x < a.Width() && shown < 6; ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
        out += std::to_string(x) + "," + std::to_string(y) + ": " +
               std::to_string(a.GetPixel(x, y)) + "/" + std::to_string(b.GetPixel(x, y)) + " ";
        ++shown;
      }
  return out;
}

// A progress clock that moves a second per look, so every report passes.
uint32_t g_clock = 0;
uint32_t JumpingClock() { return g_clock += 1000; }
// Holds the clock for one scope. The destructor hands back nullptr even when a failed ASSERT
// leaves the test early, so later tests don't inherit the jumping clock.
struct EveryReport {
  EveryReport() { SetProgressClock(&JumpingClock); }
  ~EveryReport() { SetProgressClock(nullptr); }
};

// A listener that stops once the percentage passes a limit.
double g_stopAbove = 200;
// Returning 0 asks for a stop and 1 lets the work go on. The resting limit of 200 lies above any
// percentage up to 100, so the listener then stops nothing.
int32_t StopAbove(TProgressInfo info) { return info.percent > g_stopAbove ? 0 : 1; }

// ------------------------------------------------------------- seed fills

// Random images of few values, so regions are irregular; each depth's fill
// against the plain flood, with and without a clip rect.
TEST(SeedFill, MatchesAPlainFourWayFloodAtEveryDepth) {
  CrtSrand(45);
  for (int round = 0; round < 24; ++round) {
    // Widths run from 40 to 239 and heights from 30 to 229, so some images fit in one 128-pixel
    // tile and others cross tile borders.
    const int w = 40 + CrtRand() % 200, h = 30 + CrtRand() % 200;
    const int colours = 2 + CrtRand() % 2;
    std::vector<uint32_t> img(size_t(w) * h);
    // Five in seven pixels are 0 outright and the rest may draw 0 as well, which keeps the
    // background connected enough for fills to spread around scattered obstacles.
    for (uint32_t& v : img) v = uint32_t(CrtRand() % 7 < 5 ? 0 : CrtRand() % colours);
    CImageTile32 t32;
    CImageTile8 t8;
    CImageTile1 t1;
    t32.Resize(w, h), t8.Resize(w, h), t1.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = img[size_t(y) * w + x];
        // Distinct values must stay distinct at this depth: v = 2 becomes 0xFF020202 here and 120
        // in the 8-bit image. The 1-bit image cannot tell 1 from 2, so it gets a reference of its
        // own made from the collapsed values.
        t32.SetPixel(x, y, v ? 0xFF000000u | v * 0x10101u : 0);
        t8.SetPixel(x, y, uint8_t(v * 60));
        t1.SetPixel(x, y, v ? 1 : 0);
      }
    std::vector<uint32_t> bits(img);
    for (uint32_t& v : bits) v = v ? 1 : 0;
    const int sx = CrtRand() % w, sy = CrtRand() % h;
    // The rect stays inside the image: x is at most w / 2 - 1 and the width is w / 2, so the right
    // end is at most w - 1.
    NRECT clipRect(CrtRand() % (w / 2), CrtRand() % (h / 2), w / 2, h / 2);
    const NRECT* clip = round % 2 ? &clipRect : nullptr;
    // A seed outside the clip would leave an empty reference and nothing to compare, so such a
    // round runs unclipped.
    if (clip && !(sx >= clip->x && sx < clip->x + clip->width && sy >= clip->y &&
                  sy < clip->y + clip->height))
      clip = nullptr;
    std::vector<uint8_t> want = ReferenceFlood(img, w, h, sx, sy, clip);
    // The reference marks with 1 while the fills are told to write 255, so it is scaled before the
    // comparison.
    for (uint8_t& v : want) v = v ? 255 : 0;
    std::vector<uint8_t> wantBits = ReferenceFlood(bits, w, h, sx, sy, clip);
    for (uint8_t& v : wantBits) v = v ? 255 : 0;
    CImageTile8 m32, m8, m1;
    m32.Resize(w, h), m8.Resize(w, h), m1.Resize(w, h);
    EXPECT_TRUE(SeedFill32(t32, m32, sx, sy, 255, clip));
    EXPECT_TRUE(SeedFill8(t8, m8, sx, sy, 255, clip));
    EXPECT_TRUE(SeedFill1(t1, m1, sx, sy, 255, clip));
    EXPECT_EQ(MaskOf(m32), want) << "round " << round;
    EXPECT_EQ(MaskOf(m8), want) << "round " << round;
    EXPECT_EQ(MaskOf(m1), wantBits) << "round " << round;
  }
}

TEST(SeedFill, NoPassageThroughACornerAndRefusals) {
  // Two empty regions meet only at a corner of the wall.
  const char* rows[] = {"..#...", "..#...", "###...", "...###", "...#..", "...#.."};
  CImageTile8 image, mask;
  image.Resize(6, 6), mask.Resize(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) image.SetPixel(x, y, rows[y][x] == '#' ? 9 : 0);
  // The open area top right meets the one bottom left only where (3, 2)
  // and (2, 3) touch corners.
  ASSERT_TRUE(SeedFill8(image, mask, 5, 0, 255, nullptr));
  EXPECT_EQ(mask.GetPixel(3, 2), 255);
  // An eight-way fill would step from (3, 2) to (2, 3) and from there on to (0, 5). The top left
  // pocket at (1, 1) is walled off either way.
  EXPECT_EQ(mask.GetPixel(2, 3), 0);
  EXPECT_EQ(mask.GetPixel(0, 5), 0);
  EXPECT_EQ(mask.GetPixel(1, 1), 0);

  CImageTile8 untouched;
  untouched.Resize(6, 6);
  // A mark of 0 looks the same as an unmarked pixel, so the fill could not tell where it had been.
  EXPECT_FALSE(SeedFill8(image, untouched, 0, 0, 0, nullptr));  // would never finish
  // Column 6 is the first one past a width of 6, and row -1 lies just above the image.
  EXPECT_FALSE(SeedFill8(image, untouched, 6, 0, 255, nullptr));
  EXPECT_FALSE(SeedFill8(image, untouched, 0, -1, 255, nullptr));
  // A refusal must come before anything is written, so not even an empty tile may have been
  // created.
  EXPECT_FALSE(untouched.HasAnyTile());
}

// The scanline fill as a plain list of points, looked at in the order they
// came: each point not marked yet and of the seed's value marks its whole run
// and adds the right end of every seed run over and under it and the pixels
// over and under its two ends. The fill must mark what this marks also where
// the mask held marks before, which stop it only where they cover the very
// points reached.
void PlainPointFill(const std::vector<uint32_t>& img, int w, int h, int sx, int sy,
                    const NRECT* clip, std::vector<uint8_t>& mask) {
  // Outside the image this reads 0, which is also a common seed value, so the code below must not
  // rely on the border to end a run.
  const auto at = [&](int x, int y) {
    return x < 0 || y < 0 || x >= w || y >= h ? 0u : img[size_t(y) * w + x];
  };
  int left = 0, right = w, top = 0, bottom = h;
  if (clip) {
    // The sides are clamped to the image because a run of value 0 would otherwise walk on past the
    // border, where at() gives 0 too. Top and bottom need no clamp, since rows outside the image
    // are not queued.
    left = std::max(0, clip->x);
    right = std::min(w, clip->x + clip->width);
    top = clip->y;
    bottom = clip->y + clip->height;
  }
  const uint32_t seed = at(sx, sy);
  std::vector<std::pair<int, int>> points{{sx, sy}};
  for (size_t i = 0; i < points.size(); ++i) {
    // The point is copied, not referenced, since push_back further down may move the vector's
    // storage.
    const auto [x, y] = points[i];
    if (y < top || y >= bottom || x < left || x >= right) continue;
    // Old marks are looked at here only. The run search below ignores them, so a 9 in the middle
    // of a run is overwritten with 255, while a 9 on the queued point itself drops that point.
    if (mask[size_t(y) * w + x] != 0 || at(x, y) != seed) continue;
    int lo = x, hi = x;
    while (lo - 1 >= left && at(lo - 1, y) == seed) --lo;
    while (hi + 1 < right && at(hi + 1, y) == seed) ++hi;
    for (int cx = lo; cx <= hi; ++cx) mask[size_t(y) * w + cx] = 255;
    for (int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= h) continue;
      // With a seed of 0 a run touching the right border shows no end here, as at() gives 0 beyond
      // it, and a run reaching past hi has its end out of range. The push of hi below covers both.
      // Points pushed twice are dropped when their turn comes.
      for (int cx = lo; cx <= hi; ++cx)
        if (at(cx, ny) == seed && at(cx + 1, ny) != seed) points.push_back({cx, ny});
      if (at(lo, ny) == seed) points.push_back({lo, ny});
      if (at(hi, ny) == seed) points.push_back({hi, ny});
    }
  }
}

TEST(SeedFill, MarksAlreadyThereStopItAsTheyStopThePlainPointFill) {
  CrtSrand(83);
  for (int round = 0; round < 40; ++round) {
    const int w = 20 + CrtRand() % 300, h = 20 + CrtRand() % 200;
    std::vector<uint32_t> img(size_t(w) * h);
    for (uint32_t& v : img) v = uint32_t(CrtRand() % 5 < 4 ? 0 : 1);
    std::vector<uint8_t> want(img.size(), 0);
    CImageTile8 image, mask;
    image.Resize(w, h), mask.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        image.SetPixel(x, y, uint8_t(img[size_t(y) * w + x] * 80));
        // About one pixel in fifty starts with the mark 9 in both masks. As the fill writes 255, a
        // surviving 9 shows which old marks were left alone.
        if (CrtRand() % 50 == 0) {
          want[size_t(y) * w + x] = 9;
          mask.SetPixel(x, y, 9);
        }
      }
    const int sx = CrtRand() % w, sy = CrtRand() % h;
    // This clip may reach past the image: with w = 100, x can be 49 and the width 99, ending at
    // 148.
    NRECT clipRect(CrtRand() % (w / 2), CrtRand() % (h / 2), w / 2 + CrtRand() % (w / 2),
                   h / 2 + CrtRand() % (h / 2));
    // The seed may lie outside the clip here, or on an old mark. The plain fill then marks
    // nothing, and SeedFill8 must leave the mask alone too and still return true.
    const NRECT* clip = round % 3 == 0 ? &clipRect : nullptr;
    PlainPointFill(img, w, h, sx, sy, clip, want);
    EXPECT_TRUE(SeedFill8(image, mask, sx, sy, 255, clip));
    EXPECT_EQ(MaskOf(mask), want) << "round " << round;
  }
}

// A corridor wound into a square spiral, the worst case for the points a
// fill holds at once: the whole corridor is marked, and the fill takes no
// more memory beside the mask than the mask's own size.
TEST(SeedFill, ASpiralCorridorFillsWithinTheMasksSize) {
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  constexpr int kSide = 600;
  for (int width : {1, 3}) {
    std::vector<uint32_t> img(size_t(kSide) * kSide, 1);
    const auto carve = [&](int x0, int y0, int x1, int y1) {
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img[size_t(y) * kSide + x] = 0;
    };
    // One ring takes the corridor's width plus a single pixel of wall.
    const int step = width + 1;
    int x0 = 1, y0 = 1, x1 = kSide - 2, y1 = kSide - 2;
    for (int ring = 0; x0 + width - 1 <= x1 && y0 + width - 1 <= y1; ++ring) {
      // From the second ring on the top bar starts one step further left, to join the ring before.
      // With width 1, ring 0 carves its left bar from (1, 3) down, leaving (1, 2) as wall, and
      // ring 1 starts its top bar at (1, 3), so the corridor goes on inwards without a short cut.
      carve(ring > 0 ? x0 - step : x0, y0, x1, y0 + width - 1);
      carve(x1 - width + 1, y0, x1, y1);
      carve(x0, y1 - width + 1, x1, y1);
      carve(x0, y0 + step, x0 + width - 1, y1);
      x0 += step, y0 += step, x1 -= step, y1 -= step;
    }
    CImageTile8 image, mask;
    image.Resize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) image.SetPixel(x, y, uint8_t(img[size_t(y) * kSide + x]));
    mask.Resize(kSide, kSide);
    // Creating the tiles before the watch starts means the peak holds the fill's working memory
    // and not the mask's storage.
    mask.FillAll(0);  // the mask's own tiles are there before
    {
      ScopedAllocationWatch watch;
      ASSERT_TRUE(SeedFill8(image, mask, 1, 1, 255, nullptr));
      // The limit is 600 * 600 = 360000 bytes, one for each mask pixel.
      EXPECT_LE(watch.Peak(), size_t(kSide) * kSide) << "width " << width;
    }
    std::vector<uint8_t> want = ReferenceFlood(img, kSide, kSide, 1, 1, nullptr);
    for (uint8_t& v : want) v = v ? 255 : 0;
    EXPECT_EQ(MaskOf(mask), want) << "width " << width;
  }
}

TEST(SeedFillMerged, FillsTheMergedImage) {
  FakeEditHost host(50, 40, kLayer32);
  CImageTile32& px = host.Layer().GetTile32();
  // The wall covers all 40 rows, so the left part is a closed region: (19, 39) is its far corner
  // and column 21 cannot be reached.
  for (int y = 0; y < 40; ++y) px.SetPixel(20, y, 0xFF000000);  // a wall down the page
  CImageTile8 mask;
  mask.Resize(50, 40);
  ASSERT_TRUE(SeedFillMerged(host.engine, mask, 5, 5, 255, false, nullptr));
  EXPECT_EQ(mask.GetPixel(19, 39), 255);
  EXPECT_EQ(mask.GetPixel(20, 0), 0);
  EXPECT_EQ(mask.GetPixel(21, 0), 0);
  CImageTile8 none;
  none.Resize(50, 40);
  // Row 40 is the first row past the page.
  EXPECT_FALSE(SeedFillMerged(host.engine, none, 5, 40, 255, false, nullptr));
}

// ---------------------------------------------------------------- dilation

std::vector<uint8_t> ReferenceDilate(const std::vector<uint8_t>& in, int w, int h, int n) {
  // The square maximum splits into a maximum along each row and then one down each column of that
  // result. Ranges are cut at the border, so pixels outside add nothing.
  std::vector<uint8_t> a(in.size(), 0), b(in.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = std::max(0, x - n); k <= std::min(w - 1, x + n); ++k)
        a[size_t(y) * w + x] = std::max(a[size_t(y) * w + x], in[size_t(y) * w + k]);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = std::max(0, y - n); k <= std::min(h - 1, y + n); ++k)
        b[size_t(y) * w + x] = std::max(b[size_t(y) * w + x], a[size_t(k) * w + x]);
  return b;
}

// Sparse dots of several values and one tile wholly 255, which must widen
// into its neighbours like any other pixels.
void FillDilateFixture(CImageTile8& mask, int w, int h) {
  // The seed is set inside, so each call with the same size builds the same mask. The block is
  // written after the dots and wins over those that fall in it; it covers exactly the tile at
  // column 1, row 1, and the mask must be at least 256 pixels each way.
  mask.Resize(w, h);
  CrtSrand(7);
  for (int i = 0; i < 60; ++i)
    mask.SetPixel(CrtRand() % w, CrtRand() % h, uint8_t(1 + CrtRand() % 255));
  for (int y = 128; y < 256; ++y)
    for (int x = 128; x < 256; ++x) mask.SetPixel(x, y, 255);
}

TEST(DilateMask, IsTheSquareMaximumWithNothingOutside) {
  const int w = 420, h = 300;
  // The radii go from a single pixel through more than one tile (130) and several tiles (400) to
  // far beyond the mask. The reference is capped at 420, which already reaches from any pixel to
  // every other, so 5000 must give the same result.
  for (int n : {1, 3, 130, 400, 5000}) {
    CImageTile8 mask;
    FillDilateFixture(mask, w, h);
    const std::vector<uint8_t> want = ReferenceDilate(MaskOf(mask), w, h, std::min(n, 420));
    EXPECT_TRUE(DilateMask(mask, n, nullptr));
    EXPECT_EQ(MaskOf(mask), want) << "n " << n;
  }
}

TEST(DilateMask, DotBecomesASquareAndNothingOrLessChangesNothing) {
  CImageTile8 mask;
  mask.Resize(20, 20);
  mask.SetPixel(10, 10, 255);
  const std::vector<uint8_t> dot = MaskOf(mask);
  EXPECT_TRUE(DilateMask(mask, 0, nullptr));
  EXPECT_TRUE(DilateMask(mask, -5, nullptr));
  EXPECT_EQ(MaskOf(mask), dot);
  EXPECT_TRUE(DilateMask(mask, 3, nullptr));
  NRECT r = mask.GetContentRect();
  // Radius 3 around (10, 10) covers 7 to 13 both ways, a side of 2 * 3 + 1 = 7 and 49 pixels.
  EXPECT_EQ(r, NRECT(7, 7, 7, 7));
  int full = 0;
  for (uint8_t v : MaskOf(mask)) full += v == 255;
  EXPECT_EQ(full, 49);
}

TEST(DilateMask, StopInEitherPassLeavesTheMaskAsItWas) {
  EveryReport every;
  // One limit stops the work early and the other past the halfway point, when part of the widening
  // is already done. The mask must be unchanged in both cases.
  for (double stop : {10.0, 60.0}) {
    CImageTile8 mask;
    FillDilateFixture(mask, 420, 300);
    const std::vector<uint8_t> before = MaskOf(mask);
    g_stopAbove = stop;
    EXPECT_FALSE(DilateMask(mask, 5, &StopAbove)) << stop;
    EXPECT_EQ(MaskOf(mask), before) << stop;
  }
  g_stopAbove = 200;
}

TEST(CountTilesAround, CountsThePresentTilesOfTheBlock) {
  CImageTile8 image;
  image.Resize(128 * 6, 128 * 4);
  image.SetPixel(0, 0, 1);
  image.SetPixel(128 * 2, 128, 1);
  image.SetPixel(128 * 5, 128 * 3, 1);
  // The arguments are tile column, tile row and reach. Tiles exist at (0, 0), (2, 1) and (5, 3),
  // so a reach of 1 around (1, 1) spans columns and rows 0 to 2 and finds two. The last check
  // below has a block that hangs over the grid's edges.
  EXPECT_EQ(CountTilesAround(image, 1, 1, 1), 2);
  EXPECT_EQ(CountTilesAround(image, 0, 0, 0), 1);
  EXPECT_EQ(CountTilesAround(image, 4, 2, 1), 1);
  EXPECT_EQ(CountTilesAround(image, 4, 3, 0), 0);
  EXPECT_EQ(CountTilesAround(image, 3, 2, 3), 3);
}

// ---------------------------------------------------------- edge smoothing

// The smoothing read word for word, with the ramp that rises and falls
// again drawn too.
void LiteralSmooth(CImageTile8& mask, const NRECT& rect) {
  // Ramps gather in a scratch image and join the mask only at the end, so the vertical pass still
  // sees the unsmoothed mask and not the ramps of the first pass.
  CImageTile8 scratch;
  scratch.Resize(mask.Width(), mask.Height());
  // Kind 0 rises, 1 rises then falls, 2 falls, and 3 falls then rises. With n = 4 the divisor is
  // 6: kind 0 gives 42, 85, 127, 170 and kind 1 gives 84, 170, 171, 85.
  const auto ramp = [](int kind, int i, int n) {
    const int c = n + 2, half = n / 2;
    if (kind == 0) return (i + 1) * 255 / c;
    if (kind == 1) return i < half ? ((i + 1) * 255 / c) * 2 : 255 - ((i - half + 1) * 255 / c) * 2;
    if (kind == 2) return 255 - (i + 1) * 255 / c;
    return i < half ? 255 - ((i + 1) * 255 / c) * 2 : ((i - half + 1) * 255 / c) * 2;
  };
  for (int pass = 0; pass < 2; ++pass) {
    const bool vertical = pass == 1;
    // Here u runs along the line being smoothed and v picks the line; the vertical pass swaps
    // them, so one loop serves both directions.
    const auto at = [&](int u, int v) {
      return vertical ? mask.GetPixel(v, u) : mask.GetPixel(u, v);
    };
    const int lines0 = vertical ? rect.x : rect.y;
    const int lines1 = lines0 + (vertical ? rect.width : rect.height);
    const int walk0 = vertical ? rect.y : rect.x;
    const int walk1 = walk0 + (vertical ? rect.height : rect.width);
    for (int v = lines0; v < lines1; ++v) {
      int u = walk0;
      while (u < walk1) {
        if (at(u, v) != 0) {
          ++u;
          continue;
        }
        bool any = false;
        for (int p = 1; p <= 4; ++p) {
          // Cases 1 and 2 look at the next line, 3 and 4 at the previous one. Odd cases need an
          // edge that begins exactly at u in that line, even ones an edge already running.
          const int nb = p <= 2 ? v + 1 : v - 1;
          const bool first = p == 1 || p == 3;
          const bool match = first ? (at(u - 1, nb) == 0 && at(u, nb) == 255)
                                   : (at(u - 1, nb) == 255 && at(u, nb) == 255);
          if (!match) continue;
          // The empty run ends at a full pixel of its own line or where the neighbouring line
          // turns empty. If the rect ends first, kind stays -1 and the run is passed over without
          // a ramp.
          int n = 0, kind = -1;
          while (u + n < walk1) {
            if (at(u + n, v) == 255) {
              kind = first ? 0 : 3;
              break;
            }
            if (at(u + n, v) == 0 && at(u + n, nb) == 0) {
              kind = first ? 1 : 2;
              break;
            }
            ++n;
          }
          if (kind >= 0)
            for (int i = 0; i < n; ++i) {
              const int x = vertical ? v : u + i, y = vertical ? u + i : v;
              const int op = ramp(kind, i, n);
              // On long runs the first steps can round to 0: with n = 300, 255 / 302 is 0, and
              // there is nothing to blend.
              if (op > 0) scratch.BlendPixel(x, y, 255, uint8_t(op));
            }
          // u moves on before the remaining cases are tried, so they look at the pixel after the
          // run. The first match of a round passes at least one pixel, as the pixel at u is empty
          // and its neighbour full, so the loop keeps advancing.
          u += n;
          any = true;
        }
        if (!any) ++u;
      }
    }
  }
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x)
      mask.SetPixel(x, y, mask.GetPixel(x, y) | scratch.GetPixel(x, y));
}

// A region below a falling staircase: heights step by one pixel after runs
// of random lengths, the top plateau on row 0.
void Staircase(CImageTile8& mask, int w, int h) {
  mask.Resize(w, h);
  // For 128 rows the first column is filled from row 21 down, and each further run starts one row
  // higher until row 0 is reached.
  int height = h / 6;
  int x = 0;
  while (x < w) {
    const int run = 1 + CrtRand() % 9;
    for (int i = 0; i < run && x < w; ++i, ++x)
      for (int y = std::max(height, 0); y < h; ++y) mask.SetPixel(x, y, 255);
    height = std::max(height - 1, 0);
  }
}

TEST(SmoothMaskEdges, AgreesWithTheWordForWordReadingOnStairSteps) {
  for (int round = 0; round < 20; ++round) {
    CImageTile8 a, b;
    // Seeding again with the same number before each call gives both masks the same staircase.
    CrtSrand(uint32_t(round + 1));
    Staircase(a, 128, 128);
    CrtSrand(uint32_t(round + 1));
    Staircase(b, 128, 128);
    const NRECT rect = a.GetTileBounds();
    EXPECT_TRUE(SmoothMaskEdges(a, rect));
    LiteralSmooth(b, rect);
    EXPECT_EQ(Differences(a, b), "") << "round " << round;
  }
}

TEST(SmoothMaskEdges, RunOfFourRisesInFifthsAndStraightEdgesGetNothing) {
  // Row 10 is empty above a step: row 11 full from column 20, row 10 full
  // from column 24.
  CImageTile8 mask;
  mask.Resize(64, 64);
  for (int y = 11; y < 64; ++y)
    for (int x = 20; x < 64; ++x) mask.SetPixel(x, y, 255);
  for (int y = 0; y <= 10; ++y)
    for (int x = 24; x < 64; ++x) mask.SetPixel(x, y, 255);
  // Only row 10 is smoothed, so the riser's own ramp down column 23 stays
  // out of it.
  SmoothMaskEdges(mask, NRECT(0, 10, 64, 1));
  EXPECT_EQ(mask.GetPixel(19, 10), 0);
  // Row 11 begins at column 20 and row 10 at 24, so the empty run is four long and pixel i gets (i
  // + 1) * 255 / 6, rounded down.
  EXPECT_EQ(mask.GetPixel(20, 10), 42);
  EXPECT_EQ(mask.GetPixel(21, 10), 85);
  EXPECT_EQ(mask.GetPixel(22, 10), 127);
  EXPECT_EQ(mask.GetPixel(23, 10), 170);

  // A 16 x 16 square keeps its straight edges as they are.
  CImageTile8 square;
  square.Resize(64, 64);
  for (int y = 20; y < 36; ++y)
    for (int x = 20; x < 36; ++x) square.SetPixel(x, y, 255);
  const std::vector<uint8_t> before = MaskOf(square);
  // LiteralSmooth would see row 19 as an empty run of 16 along a full neighbour and draw a ramp
  // that rises and falls. SmoothMaskEdges must leave such runs out, which is why the two are
  // compared on staircases and not on this square.
  SmoothMaskEdges(square, square.GetTileBounds());
  EXPECT_EQ(MaskOf(square), before);
}

// ---------------------------------------------------------------- bucket

// An 8-bit page with a closed ring of ink and a dot.
struct BucketPage {
  FakeEditHost host{200, 150, kLayer8};
  BucketPage() {
    CImageTile8& px = host.Layer().GetTile8();
    // The four sides share their corner pixels, so the ring from 40 to 100 has no gap a fill could
    // leak through.
    for (int i = 40; i <= 100; ++i) {
      px.SetPixel(i, 40, 255), px.SetPixel(i, 100, 255);
      px.SetPixel(40, i, 255), px.SetPixel(100, i, 255);
    }
    px.SetPixel(150, 120, 100);  // a dot of another grey
    host.Options().bucketProtect = 0;
  }
  CImageTile8& Pixels() { return host.Layer().GetTile8(); }
};

TEST(FillBucket, FillsTheClickedRegionOnlyAndOpensTheProgressWindow) {
  for (int type : {0, 1}) {
    BucketPage page;
    FakeProgressWindow window;
    page.host.Options().bucketType = type;
    FillBucket(&page.host, nullptr, 70, 70, 0x00000000, 255, 0, nullptr);
    EXPECT_EQ(page.Pixels().GetPixel(70, 70), 255) << type;  // the colour is made opaque
    EXPECT_EQ(page.Pixels().GetPixel(41, 41), 255);
    EXPECT_EQ(page.Pixels().GetPixel(20, 20), 0);
    ASSERT_EQ(page.host.undo.GetCount(), 1);
    EXPECT_EQ(page.host.undo.PeekUndo()->label, "Fill (Bucket)");
    EXPECT_EQ(window.calls, "B+DE");
    EXPECT_EQ(GetBusyFlag(), 0);
  }
}

TEST(FillBucket, ProtectedLinesNeedCtrl) {
  CHeadlessPlatform platform;
  // Declared after the platform, so the scope ends before the object whose services it uses.
  CPlatformScope scope(platform.Services());
  BucketPage page;
  page.host.Options().bucketProtect = 1;
  FillBucket(&page.host, nullptr, 40, 60, 0xFFFF0000, 255, 0, nullptr);  // on the black ring
  EXPECT_EQ(page.host.undo.GetCount(), 0);
  platform.keys.SetKeyDown(VK_CONTROL, true);
  page.host.Options().bucketType = 1;
  FillBucket(&page.host, nullptr, 40, 60, 0xFFFFFFFF, 255, 0, nullptr);
  EXPECT_EQ(page.host.undo.GetCount(), 1);
  EXPECT_EQ(page.Pixels().GetPixel(40, 60), 0);  // white ink on 8 bits clears the line
}

TEST(FillBucket, ExtensionWidensADotAndACancelRecordsNothing) {
  EveryReport every;
  BucketPage page;
  page.host.Options().bucketType = 1;
  FillBucket(&page.host, nullptr, 150, 120, 0xFF000000, 255, 3, nullptr);
  int inked = 0;
  for (int y = 100; y < 140; ++y)
    for (int x = 130; x < 170; ++x) inked += page.Pixels().GetPixel(x, y) == 255;
  // The dot's grey of 100 makes it a region of one pixel, and an extension of 3 widens that to 7 x
  // 7 = 49, from (147, 117) to (153, 123). The counted window leaves out the ring, whose ink is
  // 255 as well.
  EXPECT_EQ(inked, 49);
  EXPECT_EQ(page.Pixels().GetPixel(147, 117), 255);
  EXPECT_EQ(page.Pixels().GetPixel(146, 117), 0);

  BucketPage cancelled;
  cancelled.host.Options().bucketType = 1;
  g_stopAbove = 30;
  FillBucket(&cancelled.host, nullptr, 70, 70, 0xFF000000, 255, 2, &StopAbove);
  // The limit goes back before the checks, as later tests share it.
  g_stopAbove = 200;
  EXPECT_EQ(cancelled.host.undo.GetCount(), 0);
  EXPECT_EQ(cancelled.Pixels().GetPixel(70, 70), 0);
  EXPECT_EQ(GetBusyFlag(), 0);
}

TEST(FillBucket, SelectionBusyAndGuardsStopIt) {
  {  // a click outside the selection does nothing; inside, only the mask is painted
    BucketPage page;
    CImageTile8& sel = page.host.engine.GetCurrentSelection()->GetMask();
    for (int y = 60; y < 80; ++y)
      for (int x = 60; x < 80; ++x) sel.SetPixel(x, y, 255);
    FillBucket(&page.host, nullptr, 20, 20, 0xFF000000, 255, 0, nullptr);
    EXPECT_EQ(page.host.undo.GetCount(), 0);
    FillBucket(&page.host, nullptr, 70, 70, 0xFF000000, 255, 0, nullptr);
    EXPECT_EQ(page.Pixels().GetPixel(70, 70), 255);
    EXPECT_EQ(page.Pixels().GetPixel(50, 50), 0);
    // Both (50, 50) and (85, 70) lie within the ring, so it is the selection, 60 to 79 each way,
    // that keeps them empty.
    EXPECT_EQ(page.Pixels().GetPixel(85, 70), 0);
  }
  {  // busy
    BucketPage page;
    SetBusyFlag(1);
    FillBucket(&page.host, nullptr, 70, 70, 0xFF000000, 255, 0, nullptr);
    // The flag is not part of the page and would outlive it, blocking the fills of later tests.
    SetBusyFlag(0);
    EXPECT_EQ(page.host.undo.GetCount(), 0);
  }
  {  // locked
    BucketPage page;
    page.host.Layer().GetProperties().locked = 1;
    FillBucket(&page.host, nullptr, 70, 70, 0xFF000000, 255, 0, nullptr);
    EXPECT_EQ(page.host.undo.GetCount(), 0);
    EXPECT_EQ(GetBusyFlag(), 0);
  }
}

TEST(FillBucket, ActiveLayerAtAnOffsetIsPlacedByWholeTiles) {
  FakeEditHost host(256, 128, kLayer8);
  CMangaLayer& layer = host.Layer();
  host.Options().bucketType = 1;
  host.Options().bucketProtect = 0;
  // The two placements differ by two pixels: the reference puts layer column 10 at 128 + 10 = 138,
  // while painting maps canvas column 140 to 140 - 130 = 10.
  layer.SetOffset(130, 0);  // lands at tile column 1, not at pixel 130
  for (int y = 0; y < 128; ++y) layer.GetTile8().SetPixel(10, y, 255);
  FillBucket(&host, nullptr, 140, 5, 0xFF000000, 255, 0, nullptr);
  // The reference wall sits at canvas column 138: the fill from 140 stops
  // there; painted back at layer pixels (canvas - 130).
  EXPECT_EQ(layer.GetTile8().GetPixel(9, 5), 255);  // canvas 139
  EXPECT_EQ(layer.GetTile8().GetPixel(7, 5), 0);    // canvas 137, beyond the wall
}

TEST(FillBucket, SmoothedFillRampsAlongADiagonalButNotAlongStraightEdges) {
  for (bool diagonal : {true, false}) {
    FakeEditHost host(128, 128, kLayer32);
    host.Options().bucketType = 1;
    host.Options().bucketProtect = 0;
    host.Options().bucketAA = 1;
    CImageTile32& px = host.Layer().GetTile32();
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    for (int i = 0; i < 128; ++i) {
      if (diagonal) {
        // Neighbouring steps touch only by corners, as (2, 127) and (3, 126) do, which is enough
        // to hold a four-way fill. At column 50 the line is on row 111, so the click at (50, 50)
        // lies above it.
        px.SetPixel(i, 127 - i / 3, kRed);  // a shallow stair of runs of 3
      } else if (i >= 20 && i <= 100) {
        px.SetPixel(i, 20, kRed), px.SetPixel(i, 100, kRed);
        px.SetPixel(20, i, kRed), px.SetPixel(100, i, kRed);
      }
    }
    FillBucket(&host, nullptr, 50, 50, kBlue, 255, 0, nullptr);
    int partial = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const uint32_t v = px.GetPixel(x, y);
        // Whatever is neither empty, pure red nor pure blue must be a blend, so this counts the
        // pixels that a ramp has partly covered.
        partial += v != 0 && v != kRed && v != kBlue;
      }
    EXPECT_EQ(px.GetPixel(50, 50), kBlue);
    if (diagonal)
      EXPECT_GT(partial, 100);
    else
      EXPECT_EQ(partial, 0);
  }
}

}  // namespace
}  // namespace gesk
