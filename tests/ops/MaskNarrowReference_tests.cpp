// The mask narrowing against the plain row-then-column passes it replaced
// (kept here word for word): the same tiles and the same bytes on random
// sparse masks, for every radius up to a little past one tile side, on every
// vector level the processor has and for one thread and many; a stop leaves
// the mask as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "base/Progress.h"
#include "ops/MaskWindow.h"
#include "ops/SelectOps.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

constexpr int kSide = 128;

bool FullTile(const CImageTile8& image, int c, int r) {
  const CImage8* tile = image.TileSlot(c, r);
  return tile && tile->IsAll(255);
}

bool BlockFull(const CImageTile8& image, int c, int r, int k) {
  if (c - k < 0 || r - k < 0 || c + k >= image.TileCols() || r + k >= image.TileRows())
    return false;
  for (int rr = r - k; rr <= r + k; ++rr)
    for (int cc = c - k; cc <= c + k; ++cc)
      if (!FullTile(image, cc, rr)) return false;
  return true;
}

// The narrowing as it was: rows into a scratch image (full blocks take 255
// unseen), then columns into the result.
bool PlainErode(CImageTile8& mask, int n, TProgressCallback progress) {
  const int w = mask.Width(), h = mask.Height();
  if (n <= 0 || w <= 0 || h <= 0) return true;
  n = std::min(n, std::max(w, h));
  const int k = (n + kSide - 1) / kSide;
  const int rows = mask.TileRows(), cols = mask.TileCols();
  CImageTile8 across;
  across.Resize(w, h);
  CWindowExtreme<TPickMin> window;
  std::vector<uint8_t> out(static_cast<size_t>(w));
  std::vector<int> work;
  for (int tr = 0; tr < rows; ++tr) {
    work.clear();
    for (int tc = 0; tc < cols; ++tc) {
      if (!mask.TileSlot(tc, tr)) continue;
      if (BlockFull(mask, tc, tr, k)) {
        if (CImage8* tile = across.GetOrCreateTile(tc, tr)) tile->Fill(255);
      } else {
        work.push_back(tc);
      }
    }
    const int y1 = std::min(h, tr * kSide + kSide);
    for (int y = tr * kSide; y < y1 && !work.empty(); ++y) {
      mask.LoadRow(0, y, w);
      window.Run(mask.RowBuffer(), w, n, out.data());
      for (int tc : work) {
        const int x0 = tc * kSide, len = std::min(kSide, w - x0);
        const uint8_t* seg = out.data() + x0;
        if (std::all_of(seg, seg + len, [](uint8_t v) { return v == 0; })) continue;
        if (CImage8* tile = across.GetOrCreateTile(tc, tr))
          std::memcpy(tile->RowAddress(y - tr * kSide), seg, size_t(len));
      }
    }
    if (!ReportProgressPercent(progress, double(tr + 1) / rows * 50.0)) return false;
  }
  CImageTile8 result;
  result.Resize(w, h);
  CStripExtreme<TPickMin> strip;
  for (int tc = 0; tc < cols; ++tc) {
    if (TileColumnHasTiles(across, tc)) strip.Run(across, tc, n, result);
    if (!ReportProgressPercent(progress, 50.0 + double(tc + 1) / cols * 50.0)) return false;
  }
  mask.Swap(result);
  return true;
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

std::vector<TSimdLevel> Levels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= int(MachineSimdLevel()); ++l) levels.push_back(TSimdLevel(l));
  return levels;
}

TEST(MaskNarrowReference, SameTilesAndBytesAsThePlainPassesOnEveryLevelAndThreadCount) {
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
    ASSERT_TRUE(PlainErode(want, n, nullptr));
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
    ASSERT_TRUE(PlainErode(want, n, nullptr));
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
