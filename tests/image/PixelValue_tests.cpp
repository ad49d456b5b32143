/*
 * Checks how a 32-bit pixel is reduced to one number: luma, plain average, lightness, ink density,
 * and the difference between two colours. The tables use values at which rounding or a limit
 * decides the result.
 */
#include "image/PixelValue.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(PixelValue, LumaWeightsSumToFullScale) {
  // Green, blue and red alone give 149 + 29 + 76 = 254, yet white gives 255, so the fractions may
  // be dropped only after the three weighted channels are added.
  const struct {
    Pixel32 pixel;
    int luma;
  } cases[] = {{0xFFFFFFFF, 255}, {0xFF00FF00, 149}, {0xFF0000FF, 29},
               {0xFFFF0000, 76},  {0x00000000, 0},   {0x00FFFFFF, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(LumaOfPixel(c.pixel), c.luma) << std::hex << c.pixel;
    // The address form reads the bytes B, G, R of the pixel in memory.
    const uint8_t bytes[4] = {uint8_t(c.pixel), uint8_t(c.pixel >> 8), uint8_t(c.pixel >> 16),
                              uint8_t(c.pixel >> 24)};
    EXPECT_EQ(LumaOfPixel(bytes), c.luma);
  }
}

TEST(PixelValue, GreyMeasuresOfBytes) {
  const uint8_t bgr[3] = {30, 200, 100};
  EXPECT_EQ(AverageOfBGR(bgr), 110);
  EXPECT_EQ(LightnessOfBGR(bgr), 115);                // (200 + 30) >> 1
  EXPECT_EQ(AverageOfBGR(Pixel32(0x7F6400C8)), 100);  // R 100, G 0, B 200; alpha ignored
}

TEST(PixelValue, InkOfAColour) {
  // Density is 255 minus the channel average: 7F7F80 averages 127 and gives 128, which is dark,
  // while 808080 gives 127, which is not. Alpha plays no part.
  const struct {
    Pixel32 colour;
    int density;
    bool dark;
  } cases[] = {{0xFF000000, 255, true}, {0xFFFFFFFF, 0, false},   {0x00000000, 255, true},
               {0xFF7F7F80, 128, true}, {0xFF808080, 127, false}, {0xFFFF0000, 170, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(InkDensity(c.colour), c.density) << std::hex << c.colour;
    EXPECT_EQ(IsDarkColour(c.colour), c.dark) << std::hex << c.colour;
  }
}

TEST(PixelValue, ColorDifferenceNeverHidesAChange) {
  EXPECT_EQ(ColorDifference(0xFF102030, 0xFF102030), 0);
  // Zero is kept for equal colours, so a caller may take 0 to mean unchanged.
  EXPECT_EQ(ColorDifference(0xFF102030, 0xFF102031), 1);  // 1 / 3 raised to 1
  EXPECT_EQ(ColorDifference(0x00000000, 0xFF00FF00), 170);
  EXPECT_EQ(ColorDifference(0x00000000, 0xFFFFFFFF), 255);  // 340 lowered
  // 3 * 3 + 4 * 4 + 5 * 5 = 50.
  EXPECT_EQ(ColorDistanceSq(0x00000000, 0xFF030405), 50);   // alpha ignored
  EXPECT_TRUE(IsColorBlack(0x7F000000));
  EXPECT_FALSE(IsColorBlack(0xFF000001));
}

}  // namespace
}  // namespace gesk
