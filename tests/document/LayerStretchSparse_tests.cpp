// The scaled copies of tiled images read only what the source holds: on
// sparse sources (missing tiles, present tiles of zeros, lazily committed
// tiles with a few pages written) every target pixel comes out as the
// straightforward per-pixel stretch below gives it, and no unwritten page of
// a lazy tile is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "document/LayerStretch.h"
#include "image/AreaAverage.h"
#include "image/TileBlocks.h"
#include "image/TileImageCopy.h"

namespace gesk {
namespace old {

// The per-pixel stretch as it read every source pixel through GetPixel.
bool StretchRectFromTiles(CImage8& dst, const CImageTile8& src, int x, int y, int w, int h,
                          int kind, TProgressCallback progress) {
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x + w > dst.Width()) w = dst.Width() - x;
  if (y + h > dst.Height()) h = dst.Height() - y;
  if (w <= 0 || h <= 0) return true;  // nothing of the target is covered
  if (!src.HasAnyTile()) {
    // Every sample of an image without tiles reads 0, and so does every
    // average of them: a huge empty layer costs no walk over its area.
    for (int i = y; i < y + h; ++i) std::memset(RowBytes(dst, i) + x, 0, size_t(w));
    return true;
  }
  const double stepX = double(src.Width()) / dst.Width();
  const double stepY = double(src.Height()) / dst.Height();
  if (stepX <= 0.5 || stepY <= 0.5) kind = 0;
  // 16.16 steps; positions are held in 64 bits so large images cannot wrap.
  const int64_t u = static_cast<int64_t>(stepX * 65536);
  const int64_t v = static_cast<int64_t>(stepY * 65536);
  const TSixSamples six(stepX, stepY);
  for (int i = y; i < y + h; ++i) {
    uint8_t* row = RowBytes(dst, i);
    for (int j = x; j < x + w; ++j) {
      switch (kind) {
        case 0:
          row[j] = src.GetPixel(int((u * j) >> 16), int((v * i) >> 16));
          break;
        case 1:
          row[j] = AverageValue(CoveredSpan(u, j), CoveredSpan(v, i),
                                [&src](int32_t sx, int32_t sy) { return src.GetPixel(sx, sy); });
          break;
        case 3: {
          int sum = 0;
          six.ForEach(int32_t((u * j) >> 16), int32_t((v * i) >> 16),
                      [&](int32_t sx, int32_t sy) { sum += src.GetPixel(sx, sy); });
          row[j] = static_cast<uint8_t>(MeanOfSix(sum));
          break;
        }
        default:
          break;
      }
    }
    ReportProgressRatio(progress, i - y, h);
  }
  return true;
}

// Where one target pixel reads the source: the nearest pixel (kind 0), the
// covered footprint (kind 1) or six samples from the footprint's first pixel
// (kind 3).
struct TFootprint {
  int32_t kind;
  TCoveredSpan cols, rows;
  const TSixSamples& six;
};

// The shared stepping: clips the rectangle to the target, picks the kind,
// and hands every target pixel's footprint to `pixel`. Kinds other than 0, 1
// and 3 write nothing, but still report progress.
template <class Pixel>
void StretchCore(int32_t tw, int32_t th, int32_t sw, int32_t sh, int32_t x, int32_t y, int32_t w,
                 int32_t h, int32_t kind, TProgressCallback progress, Pixel pixel) {
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  if (x + w > tw) w = tw - x;
  if (y + h > th) h = th - y;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const double rx = double(sw) / tw, ry = double(sh) / th;
  if (rx <= 0.5 || ry <= 0.5) kind = 0;
  const bool writes = kind == 0 || kind == 1 || kind == 3;
  const int64_t u = int64_t(rx * 65536), v = int64_t(ry * 65536);
  const TSixSamples six(rx, ry);
  for (int32_t i = y; i < y + h; ++i) {
    const TCoveredSpan rows =
        kind == 1 ? CoveredSpan(v, i) : TCoveredSpan{int32_t((v * i) >> 16), 0, 0, 0};
    for (int32_t j = x; writes && j < x + w; ++j) {
      const TCoveredSpan cols =
          kind == 1 ? CoveredSpan(u, j) : TCoveredSpan{int32_t((u * j) >> 16), 0, 0, 0};
      pixel(j, i, TFootprint{kind, cols, rows, six});
    }
    ReportProgressRatio(progress, i - y, h);
  }
}

// 32-bit area average: colour weighted by alpha, alpha by coverage.
uint32_t AveragePixel(const TCoveredSpan& cols, const TCoveredSpan& rows,
                      const CImageTile32& source) {
  int64_t weight = 0, c = 0, b = 0, g = 0, r = 0;
  ForEachCovered(cols, rows, [&](int32_t sx, int32_t sy, int32_t coverage) {
    const uint32_t p = uint32_t(source.GetPixel(sx, sy));
    const int32_t I = coverage * int32_t(p >> 24) / 255;
    weight += coverage;
    c += I;
    r += int64_t((p >> 16) & 255) * I;
    g += int64_t((p >> 8) & 255) * I;
    b += int64_t(p & 255) * I;
  });
  if (c == 0 || weight == 0) return 0;
  const int64_t a = std::min<int64_t>(c * 255 / weight, 255);
  return uint32_t(a << 24) | uint32_t((r / c) << 16) | uint32_t((g / c) << 8) | uint32_t(b / c);
}

// 32-bit mean of six samples: each channel, alpha included, on its own.
uint32_t SixSamplePixel(const TFootprint& f, const CImageTile32& source) {
  int32_t sums[4] = {};
  f.six.ForEach(f.cols.first, f.rows.first, [&](int32_t sx, int32_t sy) {
    const uint32_t p = uint32_t(source.GetPixel(sx, sy));
    for (int c = 0; c < 4; ++c) sums[c] += int32_t((p >> (8 * c)) & 255);
  });
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= uint32_t(MeanOfSix(sums[c])) << (8 * c);
  return out;
}

template <class T>
constexpr bool kIsBits = std::is_same_v<T, CImageTile1>;

// Scales the whole source onto the whole target, writing the rectangle with
// the target's own pixel setter (1-bit targets take any non-zero as a set
// bit; 1-bit sources count a set bit as 255).
template <class Target, class Source>
void StretchRect(Target& target, const Source& source, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t kind, TProgressCallback progress) {
  auto put = [&target](int32_t j, int32_t i, auto v) {
    if constexpr (kIsBits<Target>)
      target.SetPixel(j, i, v ? 1 : 0);
    else
      target.SetPixel(j, i, v);
  };
  if constexpr (std::is_same_v<Source, CImageTile32>) {
    StretchCore(target.Width(), target.Height(), source.Width(), source.Height(), x, y, w, h, kind,
                progress, [&](int32_t j, int32_t i, const TFootprint& f) {
                  if (f.kind == 0) {
                    put(j, i, uint32_t(source.GetPixel(f.cols.first, f.rows.first)));
                  } else if (f.kind == 1) {
                    put(j, i, AveragePixel(f.cols, f.rows, source));
                  } else {
                    put(j, i, SixSamplePixel(f, source));
                  }
                });
  } else {
    const int32_t scale = kIsBits<Source> ? 255 : 1;
    auto get = [&](int32_t sx, int32_t sy) { return int32_t(source.GetPixel(sx, sy)) * scale; };
    StretchCore(target.Width(), target.Height(), source.Width(), source.Height(), x, y, w, h, kind,
                progress, [&](int32_t j, int32_t i, const TFootprint& f) {
                  if (f.kind == 0) {
                    put(j, i, uint8_t(get(f.cols.first, f.rows.first)));
                  } else if (f.kind == 1) {
                    put(j, i, AverageValue(f.cols, f.rows, get));
                  } else {
                    int32_t sum = 0;
                    f.six.ForEach(f.cols.first, f.rows.first,
                                  [&](int32_t sx, int32_t sy) { sum += get(sx, sy); });
                    put(j, i, uint8_t(MeanOfSix(sum)));
                  }
                });
  }
}

// 8-bit tiles onto a plain image: the image core's scaled copy.
void StretchRect(CImage8& target, const CImageTile8& source, int32_t x, int32_t y, int32_t w,
                 int32_t h, int32_t kind, TProgressCallback progress) {
  old::StretchRectFromTiles(target, source, x, y, w, h, kind, progress);
}

}  // namespace old

namespace {

enum class Depth { k32, k8, kBits };

// A sparse source: about a third of the tiles missing, some present but all
// zeros, the rest lazily committed (32 and 8 bits) with a few bands of
// rows written, or ordinary tiles with scattered pixels.
template <class Tiles>
void SparseSource(std::mt19937& rng, Tiles& tiles, int w, int h) {
  tiles.Resize(w, h);
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c) {
      const int style = int(rng() % 6);
      if (style <= 1) continue;  // missing
      typename Tiles::Image* tile = nullptr;
      {
        CLazyTileBlocks lazy(style >= 4);
        tile = tiles.GetOrCreateTile(c, r);
      }
      if (style == 2) continue;  // present, zeros
      const int x0 = c * 128, y0 = r * 128;
      const int bands = 1 + int(rng() % 3);
      for (int b = 0; b < bands; ++b) {
        // A run of rows, all set or every few pixels, as a stroke writes.
        const int y = y0 + int(rng() % 128), n = 1 + int(rng() % 12);
        const int step = 1 + int(rng() % 4);
        for (int yy = y; yy < std::min(y + n, y0 + 128); ++yy)
          for (int xx = x0 + int(rng() % 8); xx < x0 + 128; xx += step) {
            uint32_t v = rng();
            if constexpr (std::is_same_v<Tiles, CImageTile1>) {
              tile->SetBit(xx - x0, yy - y0, int(v & 1));
            } else if constexpr (std::is_same_v<Tiles, CImageTile8>) {
              tile->SetPixel(xx - x0, yy - y0, uint8_t(v % 3 ? v : 0));
            } else {
              if (v % 5 == 0) v &= 0x00FFFFFFu;  // colour under no alpha
              tile->SetPixel(xx - x0, yy - y0, v);
            }
          }
      }
    }
}

// The pages held by every lazy tile of the source.
template <class Tiles>
std::vector<uint64_t> HeldPages(const Tiles& tiles) {
  std::vector<uint64_t> held;
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c)
      if (const auto* t = tiles.GetTile(c, r))
        held.push_back(HeldTilePages(t->Bits(), size_t(t->Stride()) * size_t(t->Height())));
  return held;
}

template <class Tiles>
int CountLazyTiles(const Tiles& tiles) {
  int n = 0;
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c)
      if (const auto* t = tiles.GetTile(c, r))
        n += IsLazyTileBlock(t->Bits(), size_t(t->Stride()) * size_t(t->Height()));
  return n;
}

template <class Image>
bool SameImage(const Image& a, const Image& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

template <class Tiles>
bool SameTiles(const Tiles& a, const Tiles& b) {
  for (int r = 0; r < a.TileRows(); ++r)
    for (int c = 0; c < a.TileCols(); ++c)
      if (a.HasTile(c, r) != b.HasTile(c, r)) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

struct TCase {
  int sw, sh, tw, th, kind;
  NRECT window;
  std::string Text(int c) const {
    return "case " + std::to_string(c) + " source " + std::to_string(sw) + "x" +
           std::to_string(sh) + " target " + std::to_string(tw) + "x" + std::to_string(th) +
           " window " + std::to_string(window.x) + "," + std::to_string(window.y) + " " +
           std::to_string(window.width) + "x" + std::to_string(window.height) + " kind " +
           std::to_string(kind);
  }
};

TCase RandomCase(std::mt19937& rng) {
  TCase k;
  k.sw = 1 + int(rng() % 700), k.sh = 1 + int(rng() % 700);
  switch (rng() % 4) {
    case 0:  // a thumbnail-like reduction
      k.tw = 1 + int(rng() % 64), k.th = 1 + int(rng() % 64);
      break;
    case 1:  // mild reduction or enlargement
      k.tw = std::max(1, k.sw * (40 + int(rng() % 80)) / 100);
      k.th = std::max(1, k.sh * (40 + int(rng() % 80)) / 100);
      break;
    default:
      k.tw = 1 + int(rng() % 200), k.th = 1 + int(rng() % 200);
  }
  static const int kKinds[] = {0, 1, 1, 1, 3, 3, 2};
  k.kind = kKinds[rng() % 7];
  if (rng() % 3 == 0)
    k.window = NRECT(0, 0, k.tw, k.th);
  else
    k.window = NRECT(int(rng() % (k.tw + 10)) - 5, int(rng() % (k.th + 10)) - 5,
                     int(rng() % (k.tw + 10)), int(rng() % (k.th + 10)));
  return k;
}

TEST(LayerStretchSparse, PlainTargetsMatchThePerPixelStretch) {
  std::mt19937 rng(4801);
  int lazySeen = 0;
  for (int c = 0; c < 240; ++c) {
    const Depth depth = Depth(c % 3);
    const TCase k = RandomCase(rng);
    const NRECT& r = k.window;
    const std::string what = k.Text(c);
    if (depth == Depth::k32) {
      CImageTile32 source;
      SparseSource(rng, source, k.sw, k.sh);
      lazySeen += CountLazyTiles(source);
      const auto held = HeldPages(source);
      CImage32 want(k.tw, k.th), got(k.tw, k.th);
      want.Fill(0xA5A5A5A5u), got.Fill(0xA5A5A5A5u);
      StretchRectFromTiles32(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      ASSERT_EQ(held, HeldPages(source)) << what;
      old::StretchRect(want, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      ASSERT_TRUE(SameImage(want, got)) << what;
    } else if (depth == Depth::k8) {
      CImageTile8 source;
      SparseSource(rng, source, k.sw, k.sh);
      lazySeen += CountLazyTiles(source);
      const auto held = HeldPages(source);
      CImage8 want(k.tw, k.th), got(k.tw, k.th);
      want.Fill(0xA5), got.Fill(0xA5);
      StretchRectFromTiles(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      ASSERT_EQ(held, HeldPages(source)) << what;
      old::StretchRectFromTiles(want, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      ASSERT_TRUE(SameImage(want, got)) << what;
    } else {
      CImageTile1 source;
      SparseSource(rng, source, k.sw, k.sh);
      CImage8 want(k.tw, k.th), got(k.tw, k.th);
      want.Fill(0xA5), got.Fill(0xA5);
      StretchRectFromBits8(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      old::StretchRect(want, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      ASSERT_TRUE(SameImage(want, got)) << what;
    }
  }
  // The lazy blocks are there to be skipped (where the system has them).
  if (IsLazyTileBlockSize(size_t(128) * 128 * 4)) EXPECT_GT(lazySeen, 0);
}

// Tile targets (layer stretch commands), seeded with content so that zero
// results written into present target tiles show; and the region forms the
// thumbnails use.
TEST(LayerStretchSparse, TileTargetsAndRegionsMatchThePerPixelStretch) {
  std::mt19937 rng(4802);
  for (int c = 0; c < 150; ++c) {
    const Depth depth = Depth(c % 3);
    const TCase k = RandomCase(rng);
    const NRECT& r = k.window;
    const std::string what = k.Text(c);
    auto seed = [&](auto& target, auto value) {
      target.Resize(k.tw, k.th);
      std::mt19937 s(c);
      for (int n = 0; n < 8; ++n) target.SetPixel(int(s() % k.tw), int(s() % k.th), value);
    };
    if (depth == Depth::k32) {
      CImageTile32 source, want, got;
      SparseSource(rng, source, k.sw, k.sh);
      seed(want, 0x80402010u), seed(got, 0x80402010u);
      StretchTileRectFrom32(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      old::StretchRect(want, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      ASSERT_TRUE(SameTiles(want, got)) << what;
      // The thumbnail form over a source region.
      const NRECT region(int(rng() % k.sw), int(rng() % k.sh), 1 + int(rng() % k.sw),
                         1 + int(rng() % k.sh));
      const NRECT t = MapRegion(region, k.sw, k.sh, k.tw, k.th);
      CImage32 plainWant(k.tw, k.th), plainGot(k.tw, k.th);
      plainWant.Fill(7), plainGot.Fill(7);
      StretchImageRegion32(plainGot, source, region, 1);
      old::StretchRect(plainWant, source, t.x, t.y, t.width, t.height, 1, nullptr);
      ASSERT_TRUE(SameImage(plainWant, plainGot)) << what;
    } else if (depth == Depth::k8) {
      CImageTile8 source, want, got;
      SparseSource(rng, source, k.sw, k.sh);
      seed(want, uint8_t(0x40)), seed(got, uint8_t(0x40));
      StretchTileRectFrom8(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      old::StretchRect(want, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      ASSERT_TRUE(SameTiles(want, got)) << what;
      const NRECT region(int(rng() % k.sw), int(rng() % k.sh), 1 + int(rng() % k.sw),
                         1 + int(rng() % k.sh));
      const NRECT t = MapRegion(region, k.sw, k.sh, k.tw, k.th);
      CImage8 plainWant(k.tw, k.th), plainGot(k.tw, k.th);
      plainWant.Fill(7), plainGot.Fill(7);
      StretchImageRegion8(plainGot, source, region, 1);
      old::StretchRectFromTiles(plainWant, source, t.x, t.y, t.width, t.height, 1, nullptr);
      ASSERT_TRUE(SameImage(plainWant, plainGot)) << what;
    } else {
      CImageTile1 source, want, got;
      SparseSource(rng, source, k.sw, k.sh);
      seed(want, 1u), seed(got, 1u);
      StretchTileRectFrom1(got, source, r.x, r.y, r.width, r.height, nullptr);
      old::StretchRect(want, source, r.x, r.y, r.width, r.height, 0, nullptr);
      ASSERT_TRUE(SameTiles(want, got)) << what;
      const NRECT region(int(rng() % k.sw), int(rng() % k.sh), 1 + int(rng() % k.sw),
                         1 + int(rng() % k.sh));
      const NRECT t = MapRegion(region, k.sw, k.sh, k.tw, k.th);
      CImage8 plainWant(k.tw, k.th), plainGot(k.tw, k.th);
      plainWant.Fill(7), plainGot.Fill(7);
      StretchImageRegionBits(plainGot, source, region, 1);
      old::StretchRect(plainWant, source, t.x, t.y, t.width, t.height, 1, nullptr);
      ASSERT_TRUE(SameImage(plainWant, plainGot)) << what;
    }
  }
}

}  // namespace
}  // namespace gesk
