// The one sweep down the rows gives the two passes' bits: on random pages of
// every kind, over whole and partial regions, on every vector level the
// machine has and on one thread or several.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "filters/GaussBands.h"
#include "filters/GaussBlur.h"
#include "filters/GaussBlurPlain.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

constexpr int kW = 157, kH = 203;

enum class TPage { Opaque, Mixed, Sparse };

// Opaque: random colours, every alpha 255 (the rows the sweep takes as
// bytes). Mixed: opaque runs broken by translucent pixels, transparent ones
// with colour bits and empty stretches. Sparse: empty rows and columns, and
// faint single pixels that the first pass loses (so that skipped columns
// take them back).
std::vector<uint32_t> Page32(refrandom::Rng& rng, TPage kind) {
  std::vector<uint32_t> px(size_t(kW) * kH, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint32_t& p = px[size_t(y) * kW + x];
      const uint32_t colour = uint32_t(rng.Int(0, 0xFFFFFF));
      switch (kind) {
        case TPage::Opaque:
          p = 0xFF000000u | colour;
          break;
        case TPage::Mixed: {
          const int area = (x / 23 + y / 17) % 5;
          if (area <= 1) p = 0xFF000000u | colour;
          if (area == 2) p = uint32_t(rng.Int(1, 255)) << 24 | colour;
          if (area == 3 && rng.Int(0, 3) == 0) p = colour;  // transparent, colour bits
          break;
        }
        case TPage::Sparse:
          if (y % 37 < 3 && x % 29 < 4) p = 0xFF000000u | colour;
          if (rng.Int(0, 300) == 0) p = 1u << 24 | colour;  // alpha 1
          if (rng.Int(0, 300) == 0) p = colour;
          break;
      }
    }
  }
  return px;
}

std::vector<uint8_t> Page8(refrandom::Rng& rng, TPage kind) {
  std::vector<uint8_t> px(size_t(kW) * kH, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t& v = px[size_t(y) * kW + x];
      switch (kind) {
        case TPage::Opaque:
          v = uint8_t(rng.Int(0, 255));
          break;
        case TPage::Mixed:
          if ((x / 23 + y / 17) % 3 != 0) v = uint8_t(rng.Int(0, 255));
          break;
        case TPage::Sparse:
          if (y % 37 < 3 && x % 29 < 4) v = uint8_t(rng.Int(100, 255));
          if (rng.Int(0, 200) == 0) v = uint8_t(rng.Int(1, 3));  // lost by the first pass
          break;
      }
    }
  }
  return px;
}

struct TRegion {
  int x, y, w, h;
};

// Kernels on both sides of the 16-bit sums and of the widest the sweep
// takes; regions whole, inside, overhanging, and thinner than the kernel,
// one whose first band of rows (up to the next 64) is only 4 rows.
const double kSigmas[] = {0.4, 0.6, 1.0, 1.5, 2.5, 5.0, 10.2, 11.0};
const TRegion kRegions[] = {{0, 0, kW, kH},      {13, 21, 101, 150}, {-9, -30, 80, 300},
                            {40, 5, 3, 190},     {2, 100, 150, 1},   {-5, 0, kW + 10, 20},
                            {0, 60, kW, kH - 60}};

template <class P, class Blur, class Passes>
void Compare(const std::vector<P>& source, const char* page, Blur blur, Passes passes) {
  for (const double sigma : kSigmas) {
    for (const TRegion& r : kRegions) {
      SetThreadCap(1);
      ClearSimdCap();
      std::vector<P> want = source;
      std::vector<double> wantProgress;
      passes(TPlaneRef<P>{want.data(), kW, kH, kW}, r, sigma,
             [&](double p) { wantProgress.push_back(p); });
      std::vector<std::pair<int, TSimdLevel>> runs;
      for (int l = 0; l <= int(MachineSimdLevel()); ++l) runs.push_back({1, TSimdLevel(l)});
      runs.push_back({3, MachineSimdLevel()});
      runs.push_back({4, TSimdLevel::Sse2});
      for (const auto& [threads, level] : runs) {
        SetThreadCap(threads);
        SetSimdCap(level);
        std::vector<P> got = source;
        std::vector<double> gotProgress;
        blur(TPlaneRef<P>{got.data(), kW, kH, kW}, r, sigma,
             [&](double p) { gotProgress.push_back(p); });
        const auto at = std::mismatch(want.begin(), want.end(), got.begin()).first - want.begin();
        EXPECT_TRUE(want == got) << page << " sigma " << sigma << " region " << r.x << "," << r.y
                                 << " " << r.w << "x" << r.h << " threads " << threads << " level "
                                 << SimdLevelName(level) << " first difference at (" << at % kW
                                 << ", " << at / kW << ")";
        // On one thread the progress goes through the same values.
        if (threads == 1) {
          EXPECT_EQ(wantProgress, gotProgress) << page << " sigma " << sigma;
        }
      }
    }
  }
  SetThreadCap(0);
  ClearSimdCap();
}

TEST(GaussBands, Sweep32GivesThePassesBits) {
  refrandom::Rng rng(651);
  const std::pair<TPage, const char*> pages[] = {
      {TPage::Opaque, "opaque"}, {TPage::Mixed, "mixed"}, {TPage::Sparse, "sparse"}};
  for (const auto& [kind, name] : pages) {
    Compare<uint32_t>(
        Page32(rng, kind), name,
        [](const TPlaneRef<uint32_t>& p, const TRegion& r, double s, const TGaussProgress& pr) {
          GaussBlurPlane32(p, r.x, r.y, r.w, r.h, s, nullptr, pr);
        },
        [](const TPlaneRef<uint32_t>& p, const TRegion& r, double s, const TGaussProgress& pr) {
          GaussBlurPlanePasses32(p, r.x, r.y, r.w, r.h, s, nullptr, pr);
        });
  }
}

TEST(GaussBands, Sweep8GivesThePassesBits) {
  refrandom::Rng rng(652);
  const std::pair<TPage, const char*> pages[] = {
      {TPage::Opaque, "dense"}, {TPage::Mixed, "patches"}, {TPage::Sparse, "sparse"}};
  for (const auto& [kind, name] : pages) {
    Compare<uint8_t>(
        Page8(rng, kind), name,
        [](const TPlaneRef<uint8_t>& p, const TRegion& r, double s, const TGaussProgress& pr) {
          GaussBlurPlane8(p, r.x, r.y, r.w, r.h, s, nullptr, pr);
        },
        [](const TPlaneRef<uint8_t>& p, const TRegion& r, double s, const TGaussProgress& pr) {
          GaussBlurPlanePasses8(p, r.x, r.y, r.w, r.h, s, nullptr, pr);
        });
  }
}

// Tile images take the sweep too: on a page of several tiles, some empty,
// the tiles give the plain passes' pixels, create tiles only where a result
// is not 0 and free the ones the blur emptied.
template <class TTiles, class Passes, class Blur>
void CompareTiles(refrandom::Rng& rng, Passes passes, Blur blur) {
  using P = typename TTiles::Pixel;
  constexpr int w = 300, h = 390, side = TTiles::kTileSide;
  std::vector<P> plain(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int cell = (x / side) + 3 * (y / side);
      if (cell % 3 == 1) continue;  // empty tiles
      const bool dense = cell % 2 == 0 && (x + y) % 50 < 30;
      if (dense || rng.Int(0, 90) == 0) plain[size_t(y) * w + x] = P(rng.Int(1, 0x7FFFFFFF));
    }
  TTiles source;
  source.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (plain[size_t(y) * w + x] != 0) source.SetPixel(x, y, plain[size_t(y) * w + x]);
  const TRegion regions[] = {{0, 0, w, h}, {-20, 100, 250, 400}, {130, 7, 60, 250}};
  for (const double sigma : {0.6, 2.0, 5.0}) {
    for (const TRegion& r : regions) {
      std::vector<P> want = plain;
      SetThreadCap(1);
      ClearSimdCap();
      passes(TPlaneRef<P>{want.data(), w, h, w}, r, sigma);
      NRECT grid(std::max(r.x, 0), std::max(r.y, 0), std::min(r.x + r.w, w) - std::max(r.x, 0),
                 std::min(r.y + r.h, h) - std::max(r.y, 0));
      grid.AlignToGrid(side);
      for (const auto& [threads, level] :
           {std::pair{1, TSimdLevel::Sse2}, std::pair{1, MachineSimdLevel()},
            std::pair{3, MachineSimdLevel()}}) {
        SetThreadCap(threads);
        SetSimdCap(level);
        TTiles got;
        got.Assign(source);
        TFilterArea area;
        area.rect = NRECT(r.x, r.y, r.w, r.h);
        blur(area, got, sigma);
        bool same = true;
        for (int y = 0; y < h && same; ++y)
          for (int x = 0; x < w && same; ++x) same = got.GetPixel(x, y) == want[size_t(y) * w + x];
        EXPECT_TRUE(same) << "sigma " << sigma << " region " << r.x << "," << r.y << " threads "
                          << threads;
        for (int row = 0; row < got.TileRows(); ++row)
          for (int col = 0; col < got.TileCols(); ++col) {
            bool held = false;
            for (int y = row * side; y < std::min(h, row * side + side); ++y)
              for (int x = col * side; x < std::min(w, col * side + side); ++x)
                held = held || want[size_t(y) * w + x] != 0;
            const bool inGrid = col * side >= grid.x && col * side < grid.x + grid.width &&
                                row * side >= grid.y && row * side < grid.y + grid.height;
            EXPECT_EQ(got.HasTile(col, row), inGrid ? held : source.HasTile(col, row))
                << "tile " << col << "," << row << " sigma " << sigma;
          }
      }
    }
  }
  SetThreadCap(0);
  ClearSimdCap();
}

TEST(GaussBands, TilesGiveThePassesPixelsAndTiles) {
  refrandom::Rng rng(653);
  CompareTiles<CImageTile32>(
      rng,
      [](const TPlaneRef<uint32_t>& p, const TRegion& r, double s) {
        GaussBlurPlanePasses32(p, r.x, r.y, r.w, r.h, s, nullptr, nullptr);
      },
      [](const TFilterArea& a, CImageTile32& t, double s) { GaussBlurTiles32(&a, t, s); });
  CompareTiles<CImageTile8>(
      rng,
      [](const TPlaneRef<uint8_t>& p, const TRegion& r, double s) {
        GaussBlurPlanePasses8(p, r.x, r.y, r.w, r.h, s, nullptr, nullptr);
      },
      [](const TFilterArea& a, CImageTile8& t, double s) { GaussBlurTiles8(&a, t, s); });
}

// Rows so wide that a ring of 32 bpp sums outgrows the cache: the sweep
// takes a region whose every eighth row (from its first) and last row are
// opaque, and leaves any other to the passes with nothing done; a region it
// takes comes out as the passes blur it, rows that are not opaque between
// those included. Pixels that are not opaque at the region's corners, in
// whole tiles, in the page's part-filled edge tiles, between the rows read
// first and just outside the region, and a missing tile; on a plane and on
// tiles, on one thread and on three.
TEST(GaussBands, WideRowsAreSweptWhereTheRowsReadFirstAreOpaque) {
  constexpr int w = 1700, h = 300;  // tiles of 128: part-filled ones at the right and bottom
  constexpr double kSigma = 7.0;
  struct TRegionCase {
    NRECT region;
    int x, y;  // the pixel made translucent, or -1: none
    bool missingTile, swept;
  };
  const NRECT whole(0, 0, w, h), inset(37, 50, 1600, 221);
  const TRegionCase cases[] = {
      {whole, -1, -1, false, true},    {inset, -1, -1, false, true},
      {whole, 0, 0, false, false},     {whole, w - 1, h - 1, false, false},
      {whole, 1690, 8, false, false},  {whole, 700, 296, false, false},
      {inset, 37, 50, false, false},   {inset, 1636, 270, false, false},
      {inset, 500, 138, false, false}, {inset, 36, 50, false, true},
      {inset, 1637, 100, false, true}, {inset, 600, 271, false, true},
      {whole, 900, 13, false, true},   {inset, 400, 53, false, true},
      {whole, -1, -1, true, false},    {inset, -1, -1, true, false},
  };
  refrandom::Rng rng(661);
  std::vector<uint32_t> opaque(size_t(w) * h);
  for (uint32_t& p : opaque) p = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
  for (const TRegionCase& c : cases) {
    std::vector<uint32_t> plane = opaque;
    if (c.x >= 0) plane[size_t(c.y) * w + c.x] &= 0x80FFFFFFu;
    CImageTile32 tiles;
    tiles.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) tiles.SetPixel(x, y, plane[size_t(y) * w + x]);
    if (c.missingTile) {
      tiles.FreeTile(5, 1);  // inside both regions
      for (int y = 128; y < 256; ++y)
        for (int x = 640; x < 768; ++x) plane[size_t(y) * w + x] = 0;
    }
    const NRECT& r = c.region;
    const TGaussRegion region{r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
    std::vector<uint32_t> want = plane;
    if (c.swept) {
      SetThreadCap(1);
      GaussBlurPlanePasses32(TPlaneRef<uint32_t>{want.data(), w, h, w}, r.x, r.y, r.width, r.height,
                             kSigma, nullptr, nullptr);
    }
    const std::string what = "pixel " + std::to_string(c.x) + "," + std::to_string(c.y) +
                             " region at " + std::to_string(r.x) +
                             (c.missingTile ? " a tile missing" : "");
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      std::vector<uint32_t> got = plane;
      CGaussLine blurPlane(kSigma);
      EXPECT_EQ(GaussBandsPlane32(blurPlane, TPlaneRef<uint32_t>{got.data(), w, h, w}, region, r,
                                  nullptr),
                c.swept)
          << "plane, " << what << " threads " << threads;
      EXPECT_TRUE(got == want) << "plane pixels, " << what << " threads " << threads;
      CImageTile32 gotTiles;
      gotTiles.Assign(tiles);
      CGaussLine blurTiles(kSigma);
      EXPECT_EQ(GaussBandsTiles32(blurTiles, gotTiles, region, r, nullptr), c.swept)
          << "tiles, " << what << " threads " << threads;
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x)
          same = gotTiles.GetPixel(x, y) == want[size_t(y) * w + x];
      EXPECT_TRUE(same) << "tile pixels, " << what << " threads " << threads;
    }
  }
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
