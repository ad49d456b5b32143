// The scaled copies of tiled images read only what the source holds: on
// sparse sources (missing tiles, present tiles of zeros, lazily committed
// tiles with a few pages written) every target pixel comes out as the
// per-pixel stretch below, worked from the rule, gives it, and no unwritten
// page of a lazy tile is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "document/LayerStretch.h"
#include "image/TileBlocks.h"
#include "image/TileImageCopy.h"
#include "support/RegionWindowReference.h"

namespace gesk {
namespace rule {

// The scaled copy worked pixel by pixel from its rule: 16.16 steps of the
// source size over the target size, the nearest pixel when either step is
// 0.5 or less, and for each target pixel the value of kind 0 (nearest),
// 1 (area average) or 3 (mean of six samples).
struct TSteps {
  int kind;
  int64_t u, v;          // source pixels per target pixel, 16.16
  int64_t across, down;  // the six samples' spacing, 16.16
};

TSteps Steps(int sw, int sh, int tw, int th, int kind) {
  const double sx = double(sw) / tw, sy = double(sh) / th;
  return {sx <= 0.5 || sy <= 0.5 ? 0 : kind, int64_t(sx * 65536), int64_t(sy * 65536),
          int64_t(sx / 3 * 65536), int64_t(sy * 0.5 * 65536)};
}

// The source pixels under target pixel t on one axis, each with its weight
// out of 255: partial at the first and the last.
struct TSpan {
  int first, last;
  int Weight(int s, int64_t step, int t) const {
    const int fs = int((step * t >> 8) & 255), fe = int(((step * t + step) >> 8) & 255);
    if (first == last) return fe - fs;
    if (s == first) return 255 - fs;
    if (s == last) return 255 - (255 - fe);
    return 255;
  }
};
TSpan Span(int64_t step, int t) { return {int(step * t >> 16), int((step * t + step) >> 16)}; }

// Calls f(sx, sy, weight) over the footprint of target (j, i).
template <class F>
void Footprint(const TSteps& s, int j, int i, F f) {
  const TSpan cols = Span(s.u, j), rows = Span(s.v, i);
  for (int y = rows.first; y <= rows.last; ++y)
    for (int x = cols.first; x <= cols.last; ++x) {
      const int wx = cols.Weight(x, s.u, j), wy = rows.Weight(y, s.v, i);
      f(x, y, wx == 255 && wy == 255 ? 255 : wx * wy / 255);
    }
}

template <class F>
void SixSamples(const TSteps& s, int j, int i, F f) {
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < 3; ++l)
      f(int(s.u * j >> 16) + int(s.across * l >> 16), int(s.v * i >> 16) + int(s.down * k >> 16));
}

// One value of 0..255 read through get(x, y).
template <class Get>
int Value(const TSteps& s, int j, int i, Get get) {
  int sum = 0;
  if (s.kind == 0) return get(int(s.u * j >> 16), int(s.v * i >> 16));
  if (s.kind == 3) {
    SixSamples(s, j, i, [&](int x, int y) { sum += get(x, y); });
    return sum * 255 / 1530;
  }
  int weight = 0;
  Footprint(s, j, i, [&](int x, int y, int g) {
    weight += g;
    sum += get(x, y) * g / 255;
  });
  return sum == 0 ? 0 : sum * 255 / weight;
}

// A 32-bit pixel: the nearest; the area average with the colour weighted by
// alpha and the alpha by coverage; or each channel's mean of six.
uint32_t Value32(const TSteps& s, int j, int i, const CImageTile32& source) {
  const auto at = [&](int x, int y) { return uint32_t(source.GetPixel(x, y)); };
  if (s.kind == 0) return at(int(s.u * j >> 16), int(s.v * i >> 16));
  if (s.kind == 3) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
      out |= uint32_t(Value(s, j, i, [&](int x, int y) { return int(at(x, y) >> shift & 255); }))
             << shift;
    return out;
  }
  int64_t weight = 0, c = 0, sums[3] = {};
  Footprint(s, j, i, [&](int x, int y, int g) {
    const uint32_t p = at(x, y);
    const int64_t alpha = g * int64_t(p >> 24) / 255;
    weight += g;
    c += alpha;
    for (int k = 0; k < 3; ++k) sums[k] += int64_t(p >> (8 * k) & 255) * alpha;
  });
  if (c == 0) return 0;
  uint32_t out = uint32_t(c * 255 / weight) << 24;
  for (int k = 0; k < 3; ++k) out |= uint32_t(sums[k] / c) << (8 * k);
  return out;
}

// The target rectangle (x, y, w, h) clipped to the target, every pixel of it
// set to value(steps, j, i); kinds other than 0, 1 and 3 write nothing.
template <class Target, class Value>
void Stretch(Target& target, int sw, int sh, int x, int y, int w, int h, int kind, Value value) {
  const TSteps s = Steps(sw, sh, target.Width(), target.Height(), kind);
  if (s.kind != 0 && s.kind != 1 && s.kind != 3) return;
  for (int i = std::max(y, 0); i < std::min(y + h, int(target.Height())); ++i)
    for (int j = std::max(x, 0); j < std::min(x + w, int(target.Width())); ++j)
      target.SetPixel(j, i, value(s, j, i));
}

template <class Target>
void Stretch(Target& target, const CImageTile32& source, int x, int y, int w, int h, int kind) {
  Stretch(target, source.Width(), source.Height(), x, y, w, h, kind,
          [&](const TSteps& s, int j, int i) { return Value32(s, j, i, source); });
}

// 8-bit sources, and 1-bit ones whose set bits count as 255; a 1-bit target
// takes any value but 0 as a set bit.
template <class Target, class Source>
void Stretch(Target& target, const Source& source, int x, int y, int w, int h, int kind) {
  const int scale = std::is_same_v<Source, CImageTile1> ? 255 : 1;
  const auto get = [&](int sx, int sy) { return int(source.GetPixel(sx, sy)) * scale; };
  Stretch(target, source.Width(), source.Height(), x, y, w, h, kind,
          [&](const TSteps& s, int j, int i) {
            const int v = Value(s, j, i, get);
            if constexpr (std::is_same_v<Target, CImageTile1>)
              return v != 0 ? 1 : 0;
            else
              return uint8_t(v);
          });
}

// A source region's place in the target: the pixels whose footprints meet it.
NRECT MapRegion(const NRECT& r, int sw, int sh, int tw, int th) {
  return testing_window::RegionWindow(r, sw, sh, tw, th);
}

}  // namespace rule

namespace {

// Rows of an 8-bit source scaled onto one-row targets: the nearest pixel,
// the area average with whole and partly covered pixels, and the mean of six
// samples spread over a 6 x 2 footprint.
TEST(LayerStretchSparse, KnownValuesOfEachKind) {
  struct Case {
    std::vector<uint8_t> row0, row1;
    int tw, kind;
    std::vector<uint8_t> want;
  } cases[] = {
      {{0, 100, 200, 255}, {}, 2, 0, {0, 200}},
      {{0, 100, 200, 255}, {}, 2, 1, {50, 227}},  // (0 + 100) / 2, (200 + 255) / 2
      // 1.5 pixels each: 100 at weight 128 of 255, then 100 at 127 and 200
      {{0, 100, 200}, {}, 2, 1, {33, 166}},
      {{0, 100, 200}, {}, 2, 0, {0, 100}},
      {{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100, 110, 120}, 1, 1, {65}},
      // columns 0, 2 and 4 of both rows: 360 / 6
      {{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100, 110, 120}, 1, 3, {60}},
  };
  for (const Case& c : cases) {
    const int sw = int(c.row0.size()), sh = c.row1.empty() ? 1 : 2;
    CImageTile8 source;
    source.Resize(sw, sh);
    for (int x = 0; x < sw; ++x) {
      source.SetPixel(x, 0, c.row0[size_t(x)]);
      if (sh == 2) source.SetPixel(x, 1, c.row1[size_t(x)]);
    }
    CImage8 got(c.tw, 1), ruled(c.tw, 1);
    StretchRectFromTiles(got, source, 0, 0, c.tw, 1, c.kind, nullptr);
    rule::Stretch(ruled, source, 0, 0, c.tw, 1, c.kind);
    for (int x = 0; x < c.tw; ++x) {
      EXPECT_EQ(got.GetPixel(x, 0), c.want[size_t(x)]) << sw << " kind " << c.kind << " x " << x;
      EXPECT_EQ(ruled.GetPixel(x, 0), c.want[size_t(x)]) << sw << " kind " << c.kind << " x " << x;
    }
  }
  // 32 bits: the colour weighted by alpha, the alpha by coverage.
  CImageTile32 source;
  source.Resize(2, 1);
  source.SetPixel(0, 0, 0xFF0000FFu);
  source.SetPixel(1, 0, 0x00FFFFFFu);
  CImage32 got(1, 1), ruled(1, 1);
  StretchRectFromTiles32(got, source, 0, 0, 1, 1, 1, nullptr);
  rule::Stretch(ruled, source, 0, 0, 1, 1, 1);
  EXPECT_EQ(got.GetPixel(0, 0), 0x7F0000FFu);
  EXPECT_EQ(ruled.GetPixel(0, 0), 0x7F0000FFu);
}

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
  else {
    const int x = int(rng() % (k.tw + 10)) - 5;
    const int y = int(rng() % (k.th + 10)) - 5;
    const int w = int(rng() % (k.tw + 10));
    const int h = int(rng() % (k.th + 10));
    k.window = NRECT(x, y, w, h);
  }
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
      rule::Stretch(want, source, r.x, r.y, r.width, r.height, k.kind);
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
      rule::Stretch(want, source, r.x, r.y, r.width, r.height, k.kind);
      ASSERT_TRUE(SameImage(want, got)) << what;
    } else {
      CImageTile1 source;
      SparseSource(rng, source, k.sw, k.sh);
      CImage8 want(k.tw, k.th), got(k.tw, k.th);
      want.Fill(0xA5), got.Fill(0xA5);
      StretchRectFromBits8(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      rule::Stretch(want, source, r.x, r.y, r.width, r.height, k.kind);
      ASSERT_TRUE(SameImage(want, got)) << what;
    }
  }
  // The lazy blocks are there to be skipped (where the system has them).
  if (IsLazyTileBlockSize(size_t(128) * 128 * 4)) {
    EXPECT_GT(lazySeen, 0);
  }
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
      for (int n = 0; n < 8; ++n) {
        const int first = int(s() % k.tw);
        const int second = int(s() % k.th);
        target.SetPixel(first, second, value);
      }
    };
    if (depth == Depth::k32) {
      CImageTile32 source, want, got;
      SparseSource(rng, source, k.sw, k.sh);
      seed(want, 0x80402010u), seed(got, 0x80402010u);
      StretchTileRectFrom32(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      rule::Stretch(want, source, r.x, r.y, r.width, r.height, k.kind);
      ASSERT_TRUE(SameTiles(want, got)) << what;
      // The thumbnail form over a source region.
      const int regionX = int(rng() % k.sw);
      const int regionY = int(rng() % k.sh);
      const int w = 1 + int(rng() % k.sw);
      const int h = 1 + int(rng() % k.sh);
      const NRECT region(regionX, regionY, w, h);
      const NRECT t = rule::MapRegion(region, k.sw, k.sh, k.tw, k.th);
      CImage32 plainWant(k.tw, k.th), plainGot(k.tw, k.th);
      plainWant.Fill(7), plainGot.Fill(7);
      StretchImageRegion32(plainGot, source, region, 1);
      rule::Stretch(plainWant, source, t.x, t.y, t.width, t.height, 1);
      ASSERT_TRUE(SameImage(plainWant, plainGot)) << what;
    } else if (depth == Depth::k8) {
      CImageTile8 source, want, got;
      SparseSource(rng, source, k.sw, k.sh);
      seed(want, uint8_t(0x40)), seed(got, uint8_t(0x40));
      StretchTileRectFrom8(got, source, r.x, r.y, r.width, r.height, k.kind, nullptr);
      rule::Stretch(want, source, r.x, r.y, r.width, r.height, k.kind);
      ASSERT_TRUE(SameTiles(want, got)) << what;
      const int regionX = int(rng() % k.sw);
      const int regionY = int(rng() % k.sh);
      const int w = 1 + int(rng() % k.sw);
      const int h = 1 + int(rng() % k.sh);
      const NRECT region(regionX, regionY, w, h);
      const NRECT t = rule::MapRegion(region, k.sw, k.sh, k.tw, k.th);
      CImage8 plainWant(k.tw, k.th), plainGot(k.tw, k.th);
      plainWant.Fill(7), plainGot.Fill(7);
      StretchImageRegion8(plainGot, source, region, 1);
      rule::Stretch(plainWant, source, t.x, t.y, t.width, t.height, 1);
      ASSERT_TRUE(SameImage(plainWant, plainGot)) << what;
    } else {
      CImageTile1 source, want, got;
      SparseSource(rng, source, k.sw, k.sh);
      seed(want, 1u), seed(got, 1u);
      StretchTileRectFrom1(got, source, r.x, r.y, r.width, r.height, nullptr);
      rule::Stretch(want, source, r.x, r.y, r.width, r.height, 0);
      ASSERT_TRUE(SameTiles(want, got)) << what;
      const int regionX = int(rng() % k.sw);
      const int regionY = int(rng() % k.sh);
      const int w = 1 + int(rng() % k.sw);
      const int h = 1 + int(rng() % k.sh);
      const NRECT region(regionX, regionY, w, h);
      const NRECT t = rule::MapRegion(region, k.sw, k.sh, k.tw, k.th);
      CImage8 plainWant(k.tw, k.th), plainGot(k.tw, k.th);
      plainWant.Fill(7), plainGot.Fill(7);
      StretchImageRegionBits(plainGot, source, region, 1);
      rule::Stretch(plainWant, source, t.x, t.y, t.width, t.height, 1);
      ASSERT_TRUE(SameImage(plainWant, plainGot)) << what;
    }
  }
}

}  // namespace
}  // namespace gesk
