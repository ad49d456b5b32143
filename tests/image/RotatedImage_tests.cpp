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

TEST(RotateImage32, WritesTheSampleWhereDrawRotatedBlendsIt) {
  // A 4 x 4 source, half transparent, half translucent red.
  CImage32 source(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, x < 2 ? 0u : 0x80FF0000u);
  for (const bool smooth : {false, true}) {
    CImage32 written(4, 4), blended(4, 4);
    written.Fill(0xFF0000FF);
    blended.Fill(0xFF0000FF);
    RotateImage32(written, source, 0.0, 1.0, smooth, 2, 2);
    DrawRotatedImage(blended, source, 0.0, 1.0, smooth, nullptr, 2, 2, nullptr);
    // Transparent samples clear the target; translucent ones replace it.
    EXPECT_EQ(written.GetPixel(0, 1), 0u) << smooth;
    EXPECT_EQ(written.GetPixel(2, 1), 0x80FF0000u) << smooth;
    EXPECT_EQ(blended.GetPixel(0, 1), 0xFF0000FFu) << smooth;
    EXPECT_NE(blended.GetPixel(2, 1), 0x80FF0000u) << smooth;
  }
  // Nearest sampling leaves what lies outside the source alone; a quarter
  // turn maps the source's columns onto rows.
  CImage32 wide(8, 8);
  wide.Fill(0xFF00FF00);
  RotateImage32(wide, source, std::acos(-1.0) / 2, 1.0, false, 2, 2);
  EXPECT_EQ(wide.GetPixel(0, 0), 0xFF00FF00u);
  int red = 0, clear = 0;
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) {
      red += wide.GetPixel(x, y) == 0x80FF0000u;
      clear += wide.GetPixel(x, y) == 0u;
    }
  EXPECT_GE(red, 4);
  EXPECT_GE(clear, 4);
  const bool topRed = wide.GetPixel(3, 2) == 0x80FF0000u;
  EXPECT_EQ(wide.GetPixel(4, 2) == 0x80FF0000u, topRed);  // a whole row alike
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
