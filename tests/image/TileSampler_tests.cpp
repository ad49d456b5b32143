/*
 * Reads images at 16.16 fixed-point positions and compares the samples with weights worked out by
 * hand. The samplers take any type with a matching GetPixel, so most tests use a small in-memory
 * grid; the last one uses a plain image. Expected values are built from the same weights the
 * samplers use, so the tests pin the formula, its truncation and the zeros read outside.
 */
#include "image/TileSampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gesk {
namespace {

// A small grid with the tiled images' reading rule: 0 outside.
template <class P>
struct Grid {
  int w, h;
  std::vector<P> px;
  Grid(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_) {}
  P GetPixel(int x, int y) const {
    // The cast turns a negative coordinate into a huge one, so one comparison covers both sides.
    if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h)) return 0;
    return px[size_t(y) * w + x];
  }
  void Set(int x, int y, P v) { px[size_t(y) * w + x] = v; }
};

// Truncates toward zero and fits only positions below 32768 pixels; larger ones need 64 bits.
constexpr int32_t Fix(double v) { return int32_t(v * 65536); }

TEST(SampleTile8Bilinear, WeightsSumTo255AndHitPixelsExactly) {
  for (int fx = 0; fx < 256; fx += 17)
    for (int fy = 0; fy < 256; fy += 15) {
      // The shift turns 8-bit fractions into 16.16 positions. The sum must stay 255, or a flat
      // area would change its value when sampled.
      const auto w = TBilinearWeights::At(fx << 8, fy << 8);
      EXPECT_GE(w.w11, 0);
      EXPECT_EQ(w.w00 + w.w10 + w.w01 + w.w11, 255);
    }
  Grid<uint8_t> g(2, 2);
  g.Set(0, 0, 200);
  g.Set(1, 0, 100);
  g.Set(0, 1, 50);
  g.Set(1, 1, 0);
  EXPECT_EQ(SampleTile8Bilinear(g, 0, 0), 200);
  // Half way along x: (128 * 200 + 129 * 100) * 255 / 256 / 255.
  const auto w = TBilinearWeights::At(Fix(0.5), 0);
  EXPECT_EQ(SampleTile8Bilinear(g, Fix(0.5), 0), (w.w00 * 200 + w.w10 * 100) / 255);
  // Beyond the right edge the missing neighbour reads 0.
  EXPECT_EQ(SampleTile8Bilinear(g, Fix(1.5), 0), (w.w00 * 100) / 255);
  EXPECT_EQ(SampleTile8Bilinear(g, Fix(-3), Fix(-3)), 0);
}

TEST(SampleTile32Bilinear, TransparentNeighbourLowersAlphaNotColour) {
  Grid<uint32_t> g(2, 1);
  g.Set(0, 0, 0xFFFF0000);
  g.Set(1, 0, 0x000000FF);  // transparent blue must not tint
  const uint32_t p = SampleTile32Bilinear(g, Fix(0.5), 0);
  EXPECT_EQ(p & 0x00FFFFFF, 0x00FF0000u);
  const auto w = TBilinearWeights::At(Fix(0.5), 0);
  EXPECT_EQ(p >> 24, uint32_t(255 * w.w00 / 255));
  EXPECT_EQ(SampleTile32Bilinear(g, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(SampleTile32Bilinear(g, Fix(5), 0), 0u);
}

TEST(SampleTile1Nearest, TakesTheBitUnderThePosition) {
  Grid<uint8_t> g(2, 1);
  g.Set(1, 0, 1);
  EXPECT_EQ(SampleTile1Nearest(g, Fix(0.99), 0), 0);
  EXPECT_EQ(SampleTile1Nearest(g, Fix(1.0), 0), 1);
  EXPECT_EQ(SampleTile1Nearest(g, -1, 0), 0);  // -1/65536 is pixel -1
}

TEST(SampleTile8Bilinear, PositionsBeyond32767PixelsStayExact) {
  Grid<uint8_t> g(40001, 1);
  g.Set(40000, 0, 77);
  const int64_t x = int64_t(40000) << 16;
  EXPECT_EQ(SampleTile8Bilinear(g, x, 0), 77);
  // The stored 77 comes back as 1, since this sampler yields a bit.
  EXPECT_EQ(SampleTile1Nearest(g, x, 0), 1);
}

TEST(SampleBilinear8, PlainImagesReadZeroOutside) {
  CImage8 g(2, 2);
  g.SetPixel(0, 0, 200);
  g.SetPixel(1, 0, 100);
  g.SetPixel(0, 1, 50);
  g.SetPixel(1, 1, 0);
  const auto w = TBilinearWeights::At(Fix(0.25), Fix(0.75));
  // The fourth term is left out because pixel (1, 1) is 0.
  EXPECT_EQ(SampleBilinear8(g, Fix(0.25), Fix(0.75)),
            (w.w00 * 200 + w.w10 * 100 + w.w01 * 50) / 255);
  EXPECT_EQ(SampleBilinear8(g, Fix(1), Fix(1)), 0);
  EXPECT_EQ(SampleBilinear8(g, Fix(1.5), 0), (TBilinearWeights::At(Fix(0.5), 0).w00 * 100) / 255);
}
}  // namespace
}  // namespace gesk
