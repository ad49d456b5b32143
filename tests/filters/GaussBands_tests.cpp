// The one sweep down the rows gives the two passes' bits: on random pages of
// every kind, over whole and partial regions, on every vector level the
// machine has and on one thread or several.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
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

}  // namespace
}  // namespace gesk
