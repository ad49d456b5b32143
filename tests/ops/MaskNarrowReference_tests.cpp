// The mask narrowing against a minimum filter worked from its rule: known
// masks, then the same tiles and the same bytes on random sparse masks, for
// every radius up to a little past one tile side, on every vector level the
// processor has and for one thread and many; a stop leaves the mask as it
// was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "base/Progress.h"
#include "ops/SelectOps.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

constexpr int kSide = 128;

// The narrowing worked from its rule: the minimum over the square of
// radius n around each pixel, a value outside the image counting as 0, done
// as rows then columns; only non-zero results are written, so a tile that
// erodes away is never made.
std::vector<uint8_t> LineMinimum(const std::vector<uint8_t>& line, int n) {
  const int len = int(line.size()), span = 2 * n + 1;
  std::vector<uint8_t> m(size_t(len + 2 * n), 0);
  std::copy(line.begin(), line.end(), m.begin() + n);
  // m[i] becomes the minimum of [i, i + p) for doubling p up to the span.
  int p = 1;
  for (; p * 2 <= span; p *= 2)
    for (size_t i = 0; i + size_t(p) < m.size(); ++i) m[i] = std::min(m[i], m[i + size_t(p)]);
  std::vector<uint8_t> out(static_cast<size_t>(len));
  for (int x = 0; x < len; ++x) out[size_t(x)] = std::min(m[size_t(x)], m[size_t(x + span - p)]);
  return out;
}

void RuleErode(CImageTile8& mask, int n) {
  const int w = mask.Width(), h = mask.Height();
  if (n <= 0) return;
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) row[size_t(x)] = mask.GetPixel(x, y);
    rows[size_t(y)] = LineMinimum(row, n);
  }
  CImageTile8 result;
  result.Resize(w, h);
  for (int x = 0; x < w; ++x) {
    std::vector<uint8_t> column(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) column[size_t(y)] = rows[size_t(y)][size_t(x)];
    column = LineMinimum(column, n);
    for (int y = 0; y < h; ++y)
      if (column[size_t(y)] != 0) result.SetPixel(x, y, column[size_t(y)]);
  }
  mask.Swap(result);
}

// The first tile (or byte) where two masks differ, padding included.
std::string TileDiff(const CImageTile8& want, const CImageTile8& got) {
  if (want.Width() != got.Width() || want.Height() != got.Height()) return "size";
  for (int r = 0; r < want.TileRows(); ++r)
    for (int c = 0; c < want.TileCols(); ++c) {
      const CImage8* a = want.TileSlot(c, r);
      const CImage8* b = got.TileSlot(c, r);
      const std::string at = "tile " + std::to_string(c) + "," + std::to_string(r);
      if (!a != !b) return at + (a ? " missing" : " extra");
      if (!a) continue;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
          if (a->RowAddress(y)[x] != b->RowAddress(y)[x])
            return at + " pixel " + std::to_string(x) + "," + std::to_string(y) + " want " +
                   std::to_string(a->RowAddress(y)[x]) + " got " +
                   std::to_string(b->RowAddress(y)[x]);
    }
  return "";
}

// Sparse masks: whole tiles of 255 (sometimes with a hole or a soft value),
// boxes at any offset, soft speckles; sometimes filled whole, padding too.
void RandomMask(refrandom::Rng& rng, CImageTile8& m, int w, int h) {
  m.Resize(w, h);
  if (rng.Chance(0.25)) m.FillAll(255);
  static const double densities[] = {0.2, 0.6, 0.9};
  const double density = densities[rng.Int(0, 2)];
  for (int r = 0; r < m.TileRows(); ++r)
    for (int c = 0; c < m.TileCols(); ++c)
      if (rng.Chance(density))
        if (CImage8* t = m.GetOrCreateTile(c, r)) t->Fill(rng.Chance(0.9) ? 255 : 254);
  const int boxes = rng.Int(0, 4);
  for (int b = 0; b < boxes; ++b) {
    const int bw = rng.Int(1, w), bh = rng.Int(1, h);
    const int x0 = rng.Int(-bw / 2, w - 1), y0 = rng.Int(-bh / 2, h - 1);
    const uint8_t v = rng.Chance(0.3) ? 0 : rng.Chance(0.7) ? 255 : uint8_t(rng.Int(1, 254));
    for (int y = std::max(0, y0); y < std::min(h, y0 + bh); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x0 + bw); ++x)
        if (v || m.TileAtPixel(x, y)) m.SetPixel(x, y, v);
  }
  const int specks = rng.Chance(0.5) ? rng.Int(1, 3) : rng.Int(0, 40);
  for (int s = 0; s < specks; ++s) {
    const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
    if (m.TileAtPixel(x, y)) m.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
  }
}

// A box of 255 with a soft pixel inside, a mask full to its edges, and 5 x 5
// full tiles but for one 0 on the right edge of the left middle tile.
TEST(MaskNarrowReference, KnownMasks) {
  enum Mask { kBox, kFull, kTiles };
  struct Case {
    Mask mask;
    int n;
    int x, y;
    uint8_t want;
  } cases[] = {
      // box (10, 20)-(49, 39), the 100 at (20, 30): by 3 the box is
      // (13, 23)-(46, 36) and the 100 spreads to (17, 27)-(23, 33)
      {kBox, 3, 13, 23, 255},
      {kBox, 3, 12, 23, 0},
      {kBox, 3, 46, 36, 255},
      {kBox, 3, 47, 36, 0},
      {kBox, 3, 46, 37, 0},
      {kBox, 3, 17, 27, 100},
      {kBox, 3, 23, 33, 100},
      {kBox, 3, 24, 33, 255},
      {kBox, 3, 16, 27, 255},
      // by 9 only rows 29 and 30 of columns 19 to 40 stay
      {kBox, 9, 40, 29, 255},
      {kBox, 9, 41, 29, 0},
      {kBox, 9, 40, 31, 0},
      {kBox, 9, 29, 30, 100},
      {kBox, 9, 30, 30, 255},
      // the canvas edge counts as 0: a 2-pixel rim goes
      {kFull, 2, 1, 100, 0},
      {kFull, 2, 2, 100, 255},
      {kFull, 2, 297, 2, 255},
      {kFull, 2, 298, 2, 0},
      {kFull, 2, 150, 198, 0},
      // by 99 rows 99 and 100 stay; by 100 nothing does
      {kFull, 99, 150, 99, 255},
      {kFull, 99, 150, 101, 0},
      {kFull, 100, 150, 100, 0},
      // the 0 at (127, 320) by 129 reaches (256, 320), two tiles to the
      // right, and (256, 449), but no further
      {kTiles, 129, 256, 320, 0},
      {kTiles, 129, 257, 320, 255},
      {kTiles, 129, 256, 449, 0},
      {kTiles, 129, 256, 450, 255},
  };
  for (const Case& c : cases) {
    CImageTile8 m;
    if (c.mask == kTiles) {
      m.Resize(5 * kSide, 5 * kSide);
      m.FillAll(255);
      m.SetPixel(127, 320, 0);
    } else if (c.mask == kFull) {
      m.Resize(300, 200);
      m.FillAll(255);
    } else {
      m.Resize(300, 200);
      for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 50; ++x) m.SetPixel(x, y, 255);
      m.SetPixel(20, 30, 100);
    }
    ASSERT_TRUE(ErodeMask(m, c.n, nullptr));
    EXPECT_EQ(m.GetPixel(c.x, c.y), c.want)
        << c.mask << " n " << c.n << " at " << c.x << "," << c.y;
  }
}

std::vector<TSimdLevel> Levels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= int(MachineSimdLevel()); ++l) levels.push_back(TSimdLevel(l));
  return levels;
}

TEST(MaskNarrowReference, SameTilesAndBytesAsTheRuleOnEveryLevelAndThreadCount) {
  refrandom::Rng rng(4661);
  const int cases = refrandom::Cases(36);
  for (int c = 0; c < cases; ++c) {
    const int w = rng.Int(1, 760), h = rng.Int(1, 640);
    // Every radius 1..140 comes up over the run; the tile side's neighbours
    // and the shortest reach are always there.
    static const int edges[] = {1, 2, 127, 128, 129, 130};
    const int n = c < 6 ? edges[c] : 1 + (c * 53) % 140;
    CImageTile8 source;
    RandomMask(rng, source, w, h);
    CImageTile8 want;
    want.Assign(source);
    RuleErode(want, n);
    for (const TSimdLevel level : Levels()) {
      SetSimdCap(level);
      for (const int threads : {1, 0}) {
        SetThreadCap(threads);
        CImageTile8 m;
        m.Assign(source);
        ASSERT_TRUE(ErodeMask(m, n, nullptr));
        ASSERT_EQ(TileDiff(want, m), "") << "case " << c << " " << w << "x" << h << " n " << n
                                         << " " << SimdLevelName(level) << " threads " << threads;
      }
    }
  }
  SetThreadCap(0);
  ClearSimdCap();
}

// A progress clock that moves a second per look, so every report passes.
uint32_t g_clock = 0;
uint32_t JumpingClock() { return g_clock += 1000; }
int g_reports = 0, g_stopAt = 0;
int32_t StopAtReport(TProgressInfo) { return ++g_reports == g_stopAt ? 0 : 1; }

TEST(MaskNarrowReference, AStopAtAnyReportLeavesTheMaskAsItWas) {
  SetProgressClock(&JumpingClock);
  refrandom::Rng rng(4662);
  for (const int n : {1, 9, 128, 200}) {
    CImageTile8 source;
    RandomMask(rng, source, 700, 530);
    CImageTile8 want;
    want.Assign(source);
    RuleErode(want, n);
    // How many reports a whole run makes.
    g_reports = 0;
    g_stopAt = -1;
    CImageTile8 whole;
    whole.Assign(source);
    ASSERT_TRUE(ErodeMask(whole, n, &StopAtReport));
    ASSERT_EQ(TileDiff(want, whole), "") << "n " << n;
    const int total = g_reports;
    ASSERT_GT(total, 2);
    // The first reports, one halfway, and the last two.
    for (const int stop : {1, 2, total / 2, total - 1, total}) {
      g_reports = 0;
      g_stopAt = stop;
      CImageTile8 m;
      m.Assign(source);
      EXPECT_FALSE(ErodeMask(m, n, &StopAtReport)) << "n " << n << " stop " << stop;
      ASSERT_EQ(TileDiff(source, m), "") << "n " << n << " stop " << stop << " of " << total;
    }
  }
  SetProgressClock(nullptr);
}

}  // namespace
}  // namespace gesk
