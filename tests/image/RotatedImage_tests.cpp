#include "image/RotatedImage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "image/Image32.h"
#include "image/Image8.h"
#include "image/TileSampler.h"

namespace gesk {
namespace {

TEST(DrawRotatedImage, IdentityCopiesTheSource) {
  CImage32 src(5, 4), dst(5, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) src.SetPixel(x, y, (x + y) % 3 ? 0xFF000000u | (x * 40 + y) : 0);
  }
  dst.Fill(0x11223344u);
  const Vector2d unit(1, 1);
  CImage32 out(5, 4);
  out.Fill(0);
  DrawRotatedImage(out, src, 0, 1, false, &unit, 2, 2, nullptr);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) ASSERT_EQ(out.GetPixel(x, y), src.GetPixel(x, y));
  }
  // Zero samples leave the target alone; scale 0 draws nothing.
  DrawRotatedImage(dst, src, 0, 1, false, nullptr, 2, 2, nullptr);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x11223344u);
  CImage32 untouched(5, 4);
  untouched.Fill(0);
  DrawRotatedImage(untouched, src, 0.5, 0, true, nullptr, 2, 2, nullptr);
  EXPECT_TRUE(untouched.IsAll(0));
}

TEST(SampleBilinear32, TransparentTexelsWeighNothing) {
  CImage32 src(2, 2);
  src.Fill(0);
  uint32_t c = 1;
  SampleBilinear32(src, 1 << 15, 1 << 15, c);
  EXPECT_EQ(c, 0u);
  src.SetPixel(0, 0, 0xFF204080u);
  SampleBilinear32(src, 1 << 15, 1 << 15, c);
  EXPECT_EQ(c & 0xFFFFFF, 0x204080u);                // colour of the only opaque texel
  EXPECT_EQ(c >> 24, 63u);                           // alpha = its weight
  SampleBilinear32(src, -(1 << 16), -(1 << 16), c);  // outside reads transparent
  EXPECT_EQ(c, 0u);
}

TEST(DrawRotatedImage8, TurnsAndScalesAboutTheCentres) {
  CImage8 tip(4, 4);
  tip.Fill(0);
  tip.SetPixel(3, 0, 200);
  CImage8 work(4, 4);
  work.Fill(0);
  DrawRotatedImage8(work, tip, 0, 1, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(work.GetPixel(x, y), tip.GetPixel(x, y));
  // A quarter turn: work (i, j) shows tip (4 - j, i).
  work.Fill(0);
  DrawRotatedImage8(work, tip, M_PI / 2, 1, false);
  EXPECT_EQ(work.GetPixel(0, 1), 200);
  EXPECT_EQ(work.GetPixel(3, 0), 0);
  // Twice the size: work (i, j) shows tip ((i - 4) / 2 + 2.5, (j - 4) / 2 + 2.5).
  CImage8 big(8, 8);
  big.Fill(0);
  DrawRotatedImage8(big, tip, 0, 2, false);
  EXPECT_EQ(big.GetPixel(5, 0), 200);
  EXPECT_EQ(big.GetPixel(6, 0), 200);
  EXPECT_EQ(big.GetPixel(7, 0), 0);
  EXPECT_EQ(big.GetPixel(5, 1), 0);
  // Bilinear samples the point between the pixels; outside reads 0.
  work.Fill(7);
  DrawRotatedImage8(work, tip, 0, 1, true);
  EXPECT_EQ(work.GetPixel(2, 0), SampleBilinear8(tip, (2 << 16) + 32768, 32768));
  EXPECT_EQ(work.GetPixel(3, 3), 0);
  // Scale 0 and numbers that are not finite draw nothing.
  work.Fill(7);
  DrawRotatedImage8(work, tip, 0, 0, true);
  DrawRotatedImage8(work, tip, NAN, 1, true);
  DrawRotatedImage8(work, tip, 0, INFINITY, false);
  EXPECT_TRUE(work.IsAll(7));
}
}  // namespace
}  // namespace gesk
