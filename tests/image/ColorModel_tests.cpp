/*
 * Checks the conversions between packed pixels (alpha, red, green, blue from the top byte down)
 * and the HSV and HLS models. The integer HSV form counts hue in tenths of a degree, saturation in
 * thousandths and value from 0 to 255; the double forms use degrees and fractions of 1. Grey has
 * no hue and reports -1. Converting back writes the colour bytes and leaves the alpha byte of the
 * target pixel.
 */
#include "image/ColorModel.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(ColorModel, RgbToHsvIntOfPrimaries) {
  const struct {
    Pixel32 pixel;
    int h, s, v;
  } cases[] = {{0xFFFF0000, 0, 1000, 255},    {0xFF00FF00, 1200, 1000, 255},
               {0xFF0000FF, 2400, 1000, 255}, {0xFFFF00FF, 3000, 1000, 255},
               {0xFF808080, -1, 0, 128},      {0xFF000000, -1, 0, 0},
               {0xFFFF0080, 3300, 1000, 255}};  // hue below 0 wraps to 330 degrees
  for (const auto& c : cases) {
    int h, s, v;
    EXPECT_TRUE(RgbToHsvInt(c.pixel, h, s, v));
    EXPECT_EQ(h, c.h) << std::hex << c.pixel;
    EXPECT_EQ(s, c.s) << std::hex << c.pixel;
    EXPECT_EQ(v, c.v) << std::hex << c.pixel;
  }
}

TEST(ColorModel, HsvToRgbIntKeepsAlphaAndWrapsHue) {
  Pixel32 a = 0x12000000, b = 0x34000000;
  HsvToRgbInt(3600, 1000, 255, a);
  HsvToRgbInt(0, 1000, 255, b);
  EXPECT_EQ(a, 0x12FF0000u);
  // The alpha bytes differ on purpose, so just the colours are compared: hue 3600 is the same red
  // as hue 0.
  EXPECT_EQ(b & 0xFFFFFF, a & 0xFFFFFF);
  HsvToRgbInt(1200, 1000, 200, a);
  EXPECT_EQ(a, 0x1200C800u);
  HsvToRgbInt(777, 0, 99, a);  // no saturation: grey, hue not examined
  EXPECT_EQ(a, 0x12636363u);
}

TEST(ColorModel, HsvToRgbIntHoldsInputsToTheirRanges) {
  Pixel32 p = 0;
  // Saturation 5000 is held to 1000 and value 900 to 255, which gives full red.
  EXPECT_TRUE(HsvToRgbInt(0, 5000, 900, p));
  EXPECT_EQ(p, 0x00FF0000u);
  EXPECT_TRUE(HsvToRgbInt(0x7FFFFFFF, 1000, 255, p));  // no sector: black
  EXPECT_EQ(p, 0u);
}

TEST(ColorModel, IntRoundTripStaysClose) {
  for (Pixel32 c : {0xFF123456u, 0xFFFEDCBAu, 0xFF00A0FFu, 0xFF7F3F1Fu}) {
    int h, s, v;
    RgbToHsvInt(c, h, s, v);
    Pixel32 back = 0xFF000000;
    // Both directions round to whole numbers, so a channel may come back up to 3 off.
    HsvToRgbInt(h, s, v, back);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((back >> shift) & 0xFF), int((c >> shift) & 0xFF), 3) << std::hex << c;
  }
}

TEST(ColorModel, HsvOfGreyAndItsInverse) {
  double h, s, v;
  RgbToHsv(0xFF808080, h, s, v);
  EXPECT_EQ(h, -1.0);
  EXPECT_EQ(s, 0.0);
  Pixel32 p = 0xAB000000;
  EXPECT_TRUE(HsvToRgb(-1, 0, v, p));
  EXPECT_EQ(p, 0xAB808080u);
  Pixel32 q = 0x11223344;
  // Without saturation the hue has to be the grey mark -1; a real hue such as 30 contradicts it
  // and is refused.
  EXPECT_FALSE(HsvToRgb(30, 0, 0.5, q));
  EXPECT_EQ(q, 0x11223344u);  // nothing written
}

TEST(ColorModel, HsvToRgbSectorsTruncate) {
  const struct {
    double h, s, v;
    Pixel32 out;
  } cases[] = {{120, 1, 1, 0xFF00FF00},  {360, 1, 1, 0xFFFF0000},
               {240, 1, 1, 0xFF0000FF},  {60, 1, 0.5, 0xFF7F7F00},  // 127.5 truncates to 127
               {-1, 0.5, 1, 0xFF000000},                            // a grey hue with colour: black
               {0, 2, 1, 0xFFFF0000}};  // out-of-range saturation stays in bytes
  for (const auto& c : cases) {
    Pixel32 p = 0xFF000000;
    EXPECT_TRUE(HsvToRgb(c.h, c.s, c.v, p));
    EXPECT_EQ(p, c.out) << c.h << " " << c.s << " " << c.v;
  }
}

TEST(ColorModel, HsvRoundTrip) {
  double h, s, v;
  RgbToHsv(0xFF00FF00, h, s, v);
  EXPECT_DOUBLE_EQ(h, 120.0);
  // Red and blue tie for the largest channel; counting from either gives 300, as -60 + 360 or as
  // 240 + 60.
  RgbToHsv(0xFFFF00FF, h, s, v);
  EXPECT_DOUBLE_EQ(h, 300.0);
  EXPECT_DOUBLE_EQ(s, 1.0);
  EXPECT_DOUBLE_EQ(v, 1.0);
}

TEST(ColorModel, HlsOfColoursAndGrey) {
  double h, l, s;
  RgbToHls(0xFFFF0000, h, l, s);
  EXPECT_DOUBLE_EQ(h, 0.0);
  EXPECT_DOUBLE_EQ(l, 0.5);
  EXPECT_DOUBLE_EQ(s, 1.0);
  RgbToHls(0xFF404040, h, l, s);
  EXPECT_EQ(h, -1.0);
  EXPECT_EQ(s, 0.0);
  Pixel32 p = 0;
  EXPECT_TRUE(HlsToRgb(240, 0.5, 1, p));
  EXPECT_EQ(p, 0x000000FFu);
  EXPECT_TRUE(HlsToRgb(120, 0.75, 1, p));
  EXPECT_EQ(p, 0x007FFF7Fu);  // m1 = 0.5: 127.5 truncates
  // The same rule as in HSV: no saturation together with a real hue is refused.
  EXPECT_FALSE(HlsToRgb(10, 0.5, 0, p));
  EXPECT_TRUE(HlsToRgb(-1, 0.5, 0, p));
  EXPECT_EQ(p, 0x007F7F7Fu);
}

TEST(ColorModel, HlsValueWrapsHueOnce) {
  // The value rises from the first to the second argument over the first 60 degrees, so 30 gives
  // one half. 390 and -330 come back to 30 with one turn of 360. At 210 it is falling again and at
  // (240 - 210) / 60 = 0.5; from 240 on it rests at the first argument.
  EXPECT_DOUBLE_EQ(HlsValue(0.0, 1.0, 30.0), 0.5);
  EXPECT_DOUBLE_EQ(HlsValue(0.0, 1.0, 390.0), 0.5);
  EXPECT_DOUBLE_EQ(HlsValue(0.0, 1.0, -330.0), 0.5);
  EXPECT_DOUBLE_EQ(HlsValue(0.0, 1.0, 210.0), 0.5);
  EXPECT_DOUBLE_EQ(HlsValue(0.2, 1.0, 300.0), 0.2);
}

}  // namespace
}  // namespace gesk
