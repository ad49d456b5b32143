// Scaled copies of sparse tiled images against a plain reading: every source
// is also kept as a flat array, and the expected target is worked out from
// that array alone (8-bit and 1-bit: nearest, area average and six samples
// written out longhand; 32-bit: the plain-image stretch of the same pixels).
// The sources mix missing tiles, tiles of zeros, lazily committed tiles with
// only some pages written and full tiles, at sizes that are not whole tiles,
// so footprints straddle what is held and what is not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/LayerStretch.h"
#include "image/Image32.h"
#include "image/TileBlocks.h"
#include "image/TileImageCopy.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// A flat copy of a source: one int per pixel (1-bit sources hold 0 or 255).
struct TFlat {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const {
    return x < 0 || y < 0 || x >= w || y >= h ? 0 : px[size_t(y) * size_t(w) + size_t(x)];
  }
};

// Weight of source column (or row) p under the span of target index j.
int64_t SpanWeight(int64_t step, int64_t j, int64_t p) {
  const int64_t p0 = (step * j) >> 16, p1 = (step * j + step) >> 16;
  const int64_t fs = ((step * j) >> 8) & 255, fe = ((step * j + step) >> 8) & 255;
  int64_t wgt = 255;
  if (p == p0) wgt -= fs;
  if (p == p1) wgt -= 255 - fe;
  return wgt;
}

// The 16.16 steps (u, v; a, b for the six samples) and the kind in force.
struct TSteps {
  int64_t u, v, a, b;
  int kind;
};

// Clips the rectangle to the target, forces the nearest pixel when
// enlarging two times or more, and calls f(j, i, steps) per target pixel.
template <class F>
void ForEachTarget(int tw, int th, const TFlat& s, int x, int y, int w, int h, int kind, F f) {
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  if (x + w > tw) w = tw - x;
  if (y + h > th) h = th - y;
  if (w <= 0 || h <= 0) return;
  const double sx = double(s.w) / tw, sy = double(s.h) / th;
  if (sx <= 0.5 || sy <= 0.5) kind = 0;
  const TSteps st{int64_t(sx * 65536), int64_t(sy * 65536), int64_t(sx / 3 * 65536),
                  int64_t(sy * 0.5 * 65536), kind};
  for (int i = y; i < y + h; ++i)
    for (int j = x; j < x + w; ++j) f(j, i, st);
}

// The 8-bit scaled copy, straight from its description.
void PlainStretch8(std::vector<uint8_t>& out, int tw, int th, const TFlat& s, int x, int y, int w,
                   int h, int kind) {
  ForEachTarget(tw, th, s, x, y, w, h, kind, [&](int j, int i, const TSteps& st) {
    const int64_t u = st.u, v = st.v, a = st.a, b = st.b;
    uint8_t& o = out[size_t(i) * size_t(tw) + size_t(j)];
    if (st.kind == 0) {
      o = uint8_t(s.At(int((u * j) >> 16), int((v * i) >> 16)));
    } else if (st.kind == 1) {
      int64_t sum = 0, total = 0;
      for (int64_t py = (v * i) >> 16; py <= (v * i + v) >> 16; ++py)
        for (int64_t px = (u * j) >> 16; px <= (u * j + u) >> 16; ++px) {
          const int64_t wgt = SpanWeight(u, j, px) * SpanWeight(v, i, py) / 255;
          total += wgt;
          sum += int64_t(s.At(int(px), int(py))) * wgt / 255;
        }
      o = sum == 0 ? 0 : uint8_t(sum * 255 / total);
    } else if (st.kind == 3) {
      int64_t sum = 0;
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 3; ++l)
          sum +=
              s.At(int(((u * j) >> 16) + ((a * l) >> 16)), int(((v * i) >> 16) + ((b * k) >> 16)));
      o = uint8_t(sum * 255 / 1530);
    }
  });
}

// The 32-bit scaled copy: kind 1 weights colour by alpha, alpha by coverage;
// kind 3 is the mean of the six samples channel by channel.
void PlainStretch32(CImage32& out, const TFlat& s, int x, int y, int w, int h, int kind) {
  ForEachTarget(out.Width(), out.Height(), s, x, y, w, h, kind,
                [&](int j, int i, const TSteps& st) {
                  const int64_t u = st.u, v = st.v, a = st.a, b = st.b;
                  if (st.kind == 0) {
                    out.SetPixel(j, i, s.At(int((u * j) >> 16), int((v * i) >> 16)));
                  } else if (st.kind == 1) {
                    int64_t total = 0, c = 0, sum[3] = {};
                    for (int64_t py = (v * i) >> 16; py <= (v * i + v) >> 16; ++py)
                      for (int64_t px = (u * j) >> 16; px <= (u * j + u) >> 16; ++px) {
                        const int64_t g = SpanWeight(u, j, px) * SpanWeight(v, i, py) / 255;
                        const uint32_t p = s.At(int(px), int(py));
                        const int64_t I = g * int64_t(p >> 24) / 255;
                        total += g;
                        c += I;
                        for (int k = 0; k < 3; ++k) sum[k] += int64_t((p >> (8 * k)) & 255) * I;
                      }
                    uint32_t o = 0;
                    if (c != 0) {
                      o = uint32_t(c * 255 / total) << 24;
                      for (int k = 0; k < 3; ++k) o |= uint32_t(sum[k] / c) << (8 * k);
                    }
                    out.SetPixel(j, i, o);
                  } else if (st.kind == 3) {
                    int64_t sum[4] = {};
                    for (int k = 0; k < 2; ++k)
                      for (int l = 0; l < 3; ++l) {
                        const uint32_t p = s.At(int(((u * j) >> 16) + ((a * l) >> 16)),
                                                int(((v * i) >> 16) + ((b * k) >> 16)));
                        for (int ch = 0; ch < 4; ++ch) sum[ch] += (p >> (8 * ch)) & 255;
                      }
                    uint32_t o = 0;
                    for (int ch = 0; ch < 4; ++ch) o |= uint32_t(sum[ch] * 255 / 1530) << (8 * ch);
                    out.SetPixel(j, i, o);
                  }
                });
}

// Fills `tiles` and its flat copy. Per tile: missing, present but zeros,
// lazily committed with a few rows written (so some pages are held and their
// neighbours not), or fully written. Edge rows and columns of tiles are
// favoured so that footprints crossing tile borders read both sides.
template <class Tiles, class Put>
void SparseSource(Rng& rng, Tiles& tiles, TFlat& flat, int w, int h, Put put) {
  tiles.Resize(w, h);
  flat.w = w, flat.h = h, flat.px.assign(size_t(w) * size_t(h), 0);
  constexpr int kSide = Tiles::kTileSide;
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c) {
      const int style = rng.Int(0, 5);
      if (style <= 1) continue;
      typename Tiles::Image* tile = nullptr;
      {
        CLazyTileBlocks lazy(style <= 4);
        tile = tiles.GetOrCreateTile(c, r);
      }
      if (style == 2) continue;
      const int x0 = c * kSide, y0 = r * kSide;
      auto write = [&](int tx, int ty) {
        if (x0 + tx >= w || y0 + ty >= h) return;
        const uint32_t value = put(*tile, tx, ty, rng);
        flat.px[size_t(y0 + ty) * size_t(w) + size_t(x0 + tx)] = value;
      };
      if (style == 5) {
        for (int ty = 0; ty < kSide; ++ty)
          for (int tx = 0; tx < kSide; ++tx)
            if (rng.Chance(0.7)) write(tx, ty);
        continue;
      }
      const int bands = rng.Int(1, 3);
      for (int n = 0; n < bands; ++n) {
        const int ty0 = rng.Chance(0.3) ? (rng.Chance(0.5) ? 0 : kSide - 2) : rng.Int(0, kSide - 1);
        const int rows = rng.Int(1, 6);
        for (int ty = ty0; ty < std::min(ty0 + rows, kSide); ++ty)
          for (int tx = 0; tx < kSide; ++tx)
            if (tx < 3 || tx >= kSide - 3 || rng.Chance(0.5)) write(tx, ty);
      }
    }
}

uint32_t Put32(CImage32& tile, int x, int y, Rng& rng) {
  uint32_t v = uint32_t(rng.gen());
  if (rng.Chance(0.2)) v &= 0x00FFFFFFu;  // colour under no alpha
  tile.SetPixel(x, y, v);
  return v;
}
uint32_t Put8(CImage8& tile, int x, int y, Rng& rng) {
  const uint8_t v = uint8_t(rng.Int(1, 255));
  tile.SetPixel(x, y, v);
  return v;
}
uint32_t Put1(CImage1& tile, int x, int y, Rng& rng) {
  const int bit = rng.Chance(0.6) ? 1 : 0;
  tile.SetBit(x, y, bit);
  return bit ? 255 : 0;
}

struct TCase {
  int sw, sh, tw, th, kind, x, y, w, h;
  std::string Text() const {
    return std::to_string(sw) + "x" + std::to_string(sh) + " -> " + std::to_string(tw) + "x" +
           std::to_string(th) + " kind " + std::to_string(kind) + " rect " + std::to_string(x) +
           "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
  }
};

TCase RandomCase(Rng& rng) {
  TCase k{};
  k.sw = rng.Int(1, 520), k.sh = rng.Int(1, 520);
  switch (rng.Int(0, 3)) {
    case 0:  // thumbnail
      k.tw = rng.Int(1, 48), k.th = rng.Int(1, 48);
      break;
    case 1:  // enlargement (two times or more forces the nearest pixel)
      k.tw = std::min(900, k.sw * rng.Int(101, 350) / 100 + 1);
      k.th = std::min(900, k.sh * rng.Int(101, 350) / 100 + 1);
      break;
    default:
      k.tw = rng.Int(1, 260), k.th = rng.Int(1, 260);
  }
  static const int kKinds[] = {0, 1, 1, 3, 2};
  k.kind = kKinds[rng.Int(0, 4)];
  if (rng.Chance(0.4)) {
    k.x = 0, k.y = 0, k.w = k.tw, k.h = k.th;
  } else {
    k.x = rng.Int(-6, k.tw), k.y = rng.Int(-6, k.th);
    k.w = rng.Int(0, k.tw + 6), k.h = rng.Int(0, k.th + 6);
  }
  return k;
}

// 8-bit and 1-bit sources into plain 8-bit targets.
TEST(StretchSparseReference, SmallDepthsAgreeWithTheLonghandStretch) {
  Rng rng(4848);
  const int cases = refrandom::Cases(160);
  for (int n = 0; n < cases; ++n) {
    const TCase k = RandomCase(rng);
    SCOPED_TRACE(testing::Message() << "case " << n << " " << k.Text());
    TFlat flat;
    std::vector<uint8_t> want(size_t(k.tw) * size_t(k.th), 0xA5);
    CImage8 got(k.tw, k.th);
    got.Fill(0xA5);
    // The whole-image form, a tile target (8 bits) and the region form.
    const int regionX = rng.Int(0, k.sw - 1);
    const int regionY = rng.Int(0, k.sh - 1);
    const int regionW = rng.Int(1, k.sw);
    const int regionH = rng.Int(1, k.sh);
    const NRECT region(regionX, regionY, regionW, regionH);
    const NRECT t = MapRegion(region, k.sw, k.sh, k.tw, k.th);
    CImageTile8 gotTiles;
    gotTiles.Resize(k.tw, k.th);
    CImage8 gotRegion(k.tw, k.th);
    gotRegion.Fill(7);
    if (n % 2 == 0) {
      CImageTile8 source;
      SparseSource(rng, source, flat, k.sw, k.sh, Put8);
      StretchRectFromTiles(got, source, k.x, k.y, k.w, k.h, k.kind, nullptr);
      StretchTileRectFrom8(gotTiles, source, k.x, k.y, k.w, k.h, k.kind, nullptr);
      StretchImageRegion8(gotRegion, source, region, 1);
    } else {
      CImageTile1 source;
      SparseSource(rng, source, flat, k.sw, k.sh, Put1);
      StretchRectFromBits8(got, source, k.x, k.y, k.w, k.h, k.kind, nullptr);
      StretchImageRegionBits(gotRegion, source, region, 1);
    }
    PlainStretch8(want, k.tw, k.th, flat, k.x, k.y, k.w, k.h, k.kind);
    std::vector<uint8_t> wantTiles(want.size(), 0), wantRegion(want.size(), 7);
    PlainStretch8(wantTiles, k.tw, k.th, flat, k.x, k.y, k.w, k.h, k.kind);
    PlainStretch8(wantRegion, k.tw, k.th, flat, t.x, t.y, t.width, t.height, 1);
    for (int i = 0; i < k.th; ++i)
      for (int j = 0; j < k.tw; ++j) {
        const size_t at = size_t(i) * size_t(k.tw) + size_t(j);
        ASSERT_EQ(int(got.GetPixel(j, i)), int(want[at])) << "at " << j << "," << i;
        ASSERT_EQ(int(gotRegion.GetPixel(j, i)), int(wantRegion[at])) << "region " << j << "," << i;
        if (n % 2 == 0) {
          ASSERT_EQ(int(gotTiles.GetPixel(j, i)), int(wantTiles[at])) << "tiles " << j << "," << i;
        }
      }
  }
}

// 32-bit sources into plain targets, and the thumbnail region form.
TEST(StretchSparseReference, DeepPixelsAgreeWithTheLonghandStretch) {
  Rng rng(4849);
  const int cases = refrandom::Cases(120);
  for (int n = 0; n < cases; ++n) {
    const TCase k = RandomCase(rng);
    SCOPED_TRACE(testing::Message() << "case " << n << " " << k.Text());
    TFlat flat;
    CImageTile32 source;
    SparseSource(rng, source, flat, k.sw, k.sh, Put32);
    CImage32 want(k.tw, k.th), got(k.tw, k.th);
    want.Fill(0xA5A5A5A5u), got.Fill(0xA5A5A5A5u);
    PlainStretch32(want, flat, k.x, k.y, k.w, k.h, k.kind);
    StretchRectFromTiles32(got, source, k.x, k.y, k.w, k.h, k.kind, nullptr);
    CImageTile32 gotTiles;
    gotTiles.Resize(k.tw, k.th);
    StretchTileRectFrom32(gotTiles, source, k.x, k.y, k.w, k.h, k.kind, nullptr);
    CImage32 wantTiles(k.tw, k.th);
    wantTiles.Fill(0);
    PlainStretch32(wantTiles, flat, k.x, k.y, k.w, k.h, k.kind);
    for (int i = 0; i < k.th; ++i)
      for (int j = 0; j < k.tw; ++j) {
        ASSERT_EQ(got.GetPixel(j, i), want.GetPixel(j, i)) << "at " << j << "," << i;
        ASSERT_EQ(uint32_t(gotTiles.GetPixel(j, i)), wantTiles.GetPixel(j, i))
            << "tiles " << j << "," << i;
      }

    const int regionX = rng.Int(0, k.sw - 1);
    const int regionY = rng.Int(0, k.sh - 1);
    const int regionW = rng.Int(1, k.sw);
    const int regionH = rng.Int(1, k.sh);
    const NRECT region(regionX, regionY, regionW, regionH);
    const NRECT t = MapRegion(region, k.sw, k.sh, k.tw, k.th);
    want.Fill(7), got.Fill(7);
    PlainStretch32(want, flat, t.x, t.y, t.width, t.height, 1);
    StretchImageRegion32(got, source, region, 1);
    for (int i = 0; i < k.th; ++i)
      for (int j = 0; j < k.tw; ++j)
        ASSERT_EQ(got.GetPixel(j, i), want.GetPixel(j, i)) << "region at " << j << "," << i;
  }
}

// Area averages whose footprints take in many tiles whole (a layer's
// thumbnail of a few pixels), from image tiles and from pyramid level tiles,
// whole and by region; footprints with edges of every weight.
TEST(StretchSparseReference, WideFootprintsOverManyTilesAgreeWithTheLonghandStretch) {
  Rng rng(4850);
  const auto check = [&](auto& source, const TFlat& flat, int tw, int th) {
    CImage32 want(tw, th), got(tw, th);
    want.Fill(0xA5A5A5A5u), got.Fill(0xA5A5A5A5u);
    PlainStretch32(want, flat, 0, 0, tw, th, 1);
    StretchImageRegion32(got, source, NRECT(0, 0, flat.w, flat.h), 1);
    for (int i = 0; i < th; ++i)
      for (int j = 0; j < tw; ++j)
        ASSERT_EQ(got.GetPixel(j, i), want.GetPixel(j, i)) << j << "," << i;
    const int regionX = rng.Int(0, flat.w - 1);
    const int regionY = rng.Int(0, flat.h - 1);
    const int regionW = rng.Int(1, flat.w);
    const int regionH = rng.Int(1, flat.h);
    const NRECT region(regionX, regionY, regionW, regionH);
    const NRECT t = MapRegion(region, flat.w, flat.h, tw, th);
    want.Fill(7), got.Fill(7);
    PlainStretch32(want, flat, t.x, t.y, t.width, t.height, 1);
    StretchImageRegion32(got, source, region, 1);
    for (int i = 0; i < th; ++i)
      for (int j = 0; j < tw; ++j)
        ASSERT_EQ(got.GetPixel(j, i), want.GetPixel(j, i)) << "region at " << j << "," << i;
  };
  for (int n = 0; n < refrandom::Cases(40); ++n) {
    const int sw = rng.Int(130, 700), sh = rng.Int(130, 700);
    const int tw = rng.Int(1, 5), th = rng.Int(1, 5);
    SCOPED_TRACE(testing::Message()
                 << "case " << n << " " << sw << "x" << sh << " -> " << tw << "x" << th);
    TFlat flat;
    if (n % 2) {
      CImageTile32 source;
      SparseSource(rng, source, flat, sw, sh, Put32);
      check(source, flat, tw, th);
    } else {
      CLevelTile32 source;
      SparseSource(rng, source, flat, sw, sh, Put32);
      check(source, flat, tw, th);
    }
  }
}

}  // namespace
}  // namespace gesk
