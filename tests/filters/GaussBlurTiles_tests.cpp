#include <gtest/gtest.h>

#include <vector>

#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "filters/GaussBlur.h"
#include "filters/GaussBlurPlain.h"

namespace gesk {
namespace {

// A sparse layer: a few blobs of colour on a transparent ground, spread over
// several tiles, plus a transparent pixel that carries colour bits.
void Scatter(CImageTile32& tiles, std::vector<uint32_t>& plain, int w, int h, uint32_t seed) {
  tiles.Resize(w, h);
  plain.assign(size_t(w) * h, 0);
  CrtSrand(seed);
  for (int blob = 0; blob < 12; ++blob) {
    const int cx = CrtRand() % w, cy = CrtRand() % h, r = 3 + CrtRand() % 12;
    const uint32_t colour = (uint32_t(CrtRand() & 0xFF) << 24) | (uint32_t(CrtRand()) << 9) |
                            uint32_t(CrtRand() & 0x1FF);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        tiles.SetPixel(x, y, colour);
        plain[size_t(y) * w + x] = colour;
      }
  }
  tiles.SetPixel(w - 1, h - 1, 0x00ABCDEFu);
  plain[size_t(w) * h - 1] = 0x00ABCDEFu;
}

TEST(GaussBlurTiles32, MatchesThePlainBlurExactly) {
  const int w = 300, h = 270;
  const struct {
    NRECT rect;
    double radius;
    bool masked;
    int ox, oy;
  } cases[] = {
      {NRECT(0, 0, w, h), 0.6, false, 0, 0},         {NRECT(0, 0, w, h), 5.0, false, 0, 0},
      {NRECT(40, -20, 200, 400), 3.0, false, 0, 0},  {NRECT(0, 0, w, h), 4.0, true, 0, 0},
      {NRECT(10, 10, 250, 200), 2.0, true, 37, -11},
  };
  uint32_t seed = 1;
  for (const auto& c : cases) {
    CImageTile32 tiles;
    std::vector<uint32_t> plain;
    Scatter(tiles, plain, w, h, seed++);
    CImageTile8 mask;
    std::vector<uint8_t> maskPlain(size_t(w + 64) * (h + 64), 0);
    mask.Resize(w + 64, h + 64);
    if (c.masked) {
      for (int y = 0; y < h + 64; ++y)
        for (int x = 0; x < w + 64; ++x) {
          const int v = (x / 40 + y / 30) % 3 == 0 ? 0
                        : (x * 7 + y) % 3 == 0     ? 255
                                                   : (x * 3) & 0xFF;
          mask.SetPixel(x, y, uint8_t(v));
          maskPlain[size_t(y) * (w + 64) + x] = uint8_t(v);
        }
    }
    TFilterArea area;
    area.rect = c.rect;
    area.mask = c.masked ? &mask : nullptr;
    area.maskOffsetX = c.ox;
    area.maskOffsetY = c.oy;
    GaussBlurTiles32(&area, tiles, c.radius);
    const TMaskRef maskRef{maskPlain.data(), w + 64, h + 64, w + 64, c.ox, c.oy};
    GaussBlurPlane32({plain.data(), w, h, w}, c.rect.x, c.rect.y, c.rect.width, c.rect.height,
                     c.radius, c.masked ? &maskRef : nullptr, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = plain[size_t(y) * w + x];
        // Freed tiles drop pixels that were transparent anyway.
        const uint32_t t = tiles.GetPixel(x, y);
        if ((p >> 24) == 0 && t == 0) continue;
        ASSERT_EQ(t, p) << "radius " << c.radius << " at " << x << "," << y;
      }
  }
}

TEST(GaussBlurTiles32, EmptyLayerStaysWithoutTilesAndEmptiedTilesAreFreed) {
  CImageTile32 layer;
  layer.Resize(400, 300);
  TFilterArea area;
  area.rect = NRECT(0, 0, 400, 300);
  GaussBlurTiles32(&area, layer, 8.0);
  EXPECT_EQ(layer.CountTiles(), 0);
  layer.SetPixel(200, 200, 0x00FFFFFFu);  // a tile holding only hidden colour
  GaussBlurTiles32(&area, layer, 1.0);
  EXPECT_EQ(layer.CountTiles(), 0);
}

TEST(GaussBlurTiles32, ColumnsTheSecondPassSkipsKeepTheirPixels) {
  // One pixel at (10, 10), alone in its row and column, and an opaque one
  // far off in the same tile. The first pass blurs the lone pixel's row to
  // 0, so the second pass skips its column and leaves the pixel as it was;
  // only a single-sample kernel clears transparent colour bits, and not
  // where the mask keeps the pixel.
  const struct {
    const char* what;
    double radius;
    uint32_t pixel;
    bool maskedOut;
    uint32_t expected;
  } cases[] = {
      {"hidden colour, three samples", 0.4, 0x00FFFFFFu, false, 0x00FFFFFFu},
      {"hidden colour, one sample", 0.2, 0x00FFFFFFu, false, 0u},
      {"hidden colour outside the selection", 0.2, 0x00FFFFFFu, true, 0x00FFFFFFu},
      {"faint pixel blurred to nothing", 1.0, 0x01000000u, false, 0x01000000u},
  };
  for (const auto& c : cases) {
    CImageTile32 layer;
    layer.Resize(100, 100);
    layer.SetPixel(10, 10, c.pixel);
    layer.SetPixel(50, 50, 0xFF102030u);
    CImageTile8 mask;
    mask.Resize(100, 100);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) mask.SetPixel(x, y, 255);
    mask.SetPixel(10, 10, 0);
    TFilterArea area;
    area.rect = NRECT(0, 0, 100, 100);
    area.mask = c.maskedOut ? &mask : nullptr;
    GaussBlurTiles32(&area, layer, c.radius);
    EXPECT_EQ(layer.GetPixel(10, 10), c.expected) << c.what;
  }
}

TEST(GaussBlurTiles8, MatchesThePlainBlurAndSkipsEmptyRows) {
  const int w = 260, h = 140;
  CImageTile8 tiles;
  tiles.Resize(w, h);
  std::vector<uint8_t> plain(size_t(w) * h, 0);
  CrtSrand(5);
  for (int i = 0; i < 400; ++i) {
    const int x = CrtRand() % w, y = 40 + CrtRand() % 60;
    const uint8_t v = uint8_t(CrtRand());
    tiles.SetPixel(x, y, v);
    plain[size_t(y) * w + x] = v;
  }
  std::vector<double> reports;
  TFilterArea area;
  area.rect = NRECT(0, 0, w, h);
  GaussBlurTiles8(&area, tiles, 2.4);
  GaussBlurPlane8({plain.data(), w, h, w}, 0, 0, w, h, 2.4, nullptr, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(tiles.GetPixel(x, y), plain[size_t(y) * w + x]);
  EXPECT_EQ(tiles.TileAtPixel(0, 130), nullptr);  // nothing reached the bottom tile row

  // Under a soft mask at an offset, too.
  CImageTile8 mask;
  mask.Resize(w, h);
  std::vector<uint8_t> maskPlain(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t m = uint8_t(x < 60 ? 0 : x < 120 ? (x * 9 + y) & 0xFF : 255);
      mask.SetPixel(x, y, m);
      maskPlain[size_t(y) * w + x] = m;
    }
  area.mask = &mask;
  area.maskOffsetX = 5;
  area.maskOffsetY = -3;
  GaussBlurTiles8(&area, tiles, 1.7);
  const TMaskRef ref{maskPlain.data(), w, h, w, 5, -3};
  GaussBlurPlane8({plain.data(), w, h, w}, 0, 0, w, h, 1.7, &ref, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(tiles.GetPixel(x, y), plain[size_t(y) * w + x]);
}

TEST(GaussBlurTiles8, ColumnsTheSecondPassSkipsKeepTheirPixels) {
  // A faint pixel alone in its row and column blurs to 0 in the first pass,
  // so the second pass skips its column and must leave it as it was. A
  // brighter pixel far off keeps the tile.
  CImageTile8 layer;
  layer.Resize(100, 100);
  layer.SetPixel(10, 10, 1);
  layer.SetPixel(50, 50, 200);
  TFilterArea area;
  area.rect = NRECT(0, 0, 100, 100);
  GaussBlurTiles8(&area, layer, 1.0);
  EXPECT_EQ(layer.GetPixel(10, 10), 1);
  EXPECT_EQ(layer.GetPixel(11, 10), 0);
}

// A column the second pass skips, but whose lost pixel comes back, just
// before the columns of the next chunk: the plain plane's strip that puts the
// pixel back must not reach into those columns and write back their unblurred
// values. The pixels at x 64 and 111 make the skipped columns start a strip
// off the strip grid; the pixel at x 129 is blurred across x 128 .. 130.
TEST(GaussBlur, PlaneSkippedColumnBeforeTheNextChunkLeavesItBlurred) {
  const int w = 300, h = 40;
  const struct {
    int x, y;
    uint32_t v32;
    uint8_t v8;
  } pixels[] = {{64, 2, 0xFF112233u, 90},
                {111, 3, 0xFF445566u, 120},
                {120, 5, 0x00123456u, 1},  // lost by the first pass, then kept
                {129, 10, 0xFF336699u, 200}};
  for (const int threads : {1, 0}) {
    SetThreadCap(threads);
    CImageTile32 tiles32;
    CImageTile8 tiles8;
    tiles32.Resize(w, h);
    tiles8.Resize(w, h);
    std::vector<uint32_t> plain32(size_t(w) * h, 0);
    std::vector<uint8_t> plain8(size_t(w) * h, 0);
    for (const auto& p : pixels) {
      tiles32.SetPixel(p.x, p.y, p.v32);
      tiles8.SetPixel(p.x, p.y, p.v8);
      plain32[size_t(p.y) * w + p.x] = p.v32;
      plain8[size_t(p.y) * w + p.x] = p.v8;
    }
    TFilterArea area;
    area.rect = NRECT(0, 0, w, h);
    GaussBlurTiles32(&area, tiles32, 0.6);
    GaussBlurTiles8(&area, tiles8, 0.6);
    GaussBlurPlane32({plain32.data(), w, h, w}, 0, 0, w, h, 0.6, nullptr, nullptr);
    GaussBlurPlane8({plain8.data(), w, h, w}, 0, 0, w, h, 0.6, nullptr, nullptr);
    EXPECT_EQ(plain32[size_t(9) * w + 128], 0x06336699u);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(plain32[size_t(y) * w + x], tiles32.GetPixel(x, y)) << x << "," << y;
        ASSERT_EQ(plain8[size_t(y) * w + x], tiles8.GetPixel(x, y)) << x << "," << y;
      }
  }
  SetThreadCap(0);
}

TEST(GaussBlur, SingleSampleKernelKeepsPixelsUnderAFaintMask) {
  // Below a radius of 1/3 every pixel keeps its value; a mask too faint to
  // leave its sample any weight changes nothing either.
  for (const int m : {1, 3, 4, 128}) {
    CImageTile8 mask;
    mask.Resize(10, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) mask.SetPixel(x, y, uint8_t(m));
    TFilterArea area;
    area.rect = NRECT(0, 0, 10, 10);
    area.mask = &mask;
    CImageTile32 layer32;
    layer32.Resize(10, 10);
    layer32.SetPixel(5, 5, 0xFF808080u);
    layer32.SetPixel(6, 5, 0x00123456u);
    GaussBlurTiles32(&area, layer32, 0.2);
    EXPECT_EQ(layer32.GetPixel(5, 5), 0xFF808080u) << "mask " << m;
    EXPECT_EQ(layer32.GetPixel(6, 5), 0u) << "mask " << m;
    CImageTile8 layer8;
    layer8.Resize(10, 10);
    layer8.SetPixel(5, 5, 200);
    GaussBlurTiles8(&area, layer8, 0.2);
    EXPECT_EQ(layer8.GetPixel(5, 5), 200) << "mask " << m;
  }
}

}  // namespace
}  // namespace gesk
