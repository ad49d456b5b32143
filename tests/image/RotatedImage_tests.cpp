#include "image/RotatedImage.h"

#include <gtest/gtest.h>

#include "image/Image32.h"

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

}  // namespace
}  // namespace gesk
