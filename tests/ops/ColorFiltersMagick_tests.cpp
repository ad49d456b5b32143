// The levels, channel, monochrome and HSV filters of a random opaque image
// beside ImageMagick's -level, -evaluate, -grayscale and -modulate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/CrtRandom.h"
#include "fileio/FileTools.h"
#include "filters/ColorFilters.h"
#include "filters/MonoFilters.h"
#include "filters/TableFilters.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

constexpr int kW = 160, kH = 120;

// SetUp writes the same pixels to source_ and to in.ppm, so both sides of a comparison start from
// identical data. Each test then passes ImageMagick operators and the matching filter call to
// MaxDifference and bounds the result.
class ColorFiltersMagick : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.Resize(kW, kH);
    // The fixed seed gives the same image on every run, so a failing case can be repeated.
    CrtSrand(560);
    std::string ppm = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The three declarators are evaluated in order, so the random sequence always fills red,
        // then green, then blue.
        const uint32_t r = uint32_t(CrtRand() & 0xFF), g = uint32_t(CrtRand() & 0xFF),
                       b = uint32_t(CrtRand() & 0xFF);
        source_.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
        ppm += {char(r), char(g), char(b)};
      }
    TempDir::Write(dir_ / "in.ppm", ppm);
  }

  // The largest channel difference between our filter and ImageMagick's.
  template <class Filter>
  int MaxDifference(const std::string& operators, Filter filter) {
    CImageTile32 ours;
    // The filter changes its tile in place, so it gets a fresh copy and source_ stays intact for
    // the next case.
    ours.Assign(source_);
    TFilterArea area;
    area.rect = NRECT(0, 0, kW, kH);
    filter(area, ours);
    // rgb:- sends headerless 8-bit triples to standard output, which is why the exact size can be
    // checked: 160 * 120 * 3 = 57600 bytes.
    const TToolRun run =
        RunTool("convert-im6.q16 '" + (dir_ / "in.ppm") + "' " + operators + " -depth 8 rgb:-");
    // 999 is above any possible channel difference (255), so the caller's bound fails too, and the
    // loop below never indexes short output.
    if (run.out.size() != size_t(kW) * kH * 3) {
      ADD_FAILURE() << "convert gave " << run.out.size() << " bytes for " << operators;
      return 999;
    }
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t p = ours.GetPixel(x, y);
        // Rows are packed without padding: pixel (2, 1) starts at (160 + 2) * 3 = 486.
        const size_t i = (size_t(y) * kW + x) * 3;
        // Shifts of 16, 8 and 0 pick red, green and blue in the order of the bytes. The uint8_t
        // cast keeps bytes above 127 from turning negative where char is signed.
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(int(uint8_t(run.out[i + size_t(c)])) -
                                           int(p >> (16 - 8 * c) & 0xFF)));
      }
    return worst;
  }

  TempDir dir_;
  CImageTile32 source_;
};

// Turns a 0..255 level into a percentage of full range, so 128 becomes 50.196078%.
std::string Percent(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f%%", v / 2.55);
  return text;
}

TEST_F(ColorFiltersMagick, LevelsWithinOne) {
  ASSERT_TOOL("convert-im6.q16");
  const struct {
    int inLow, inHigh, outLow, outHigh;
    double gamma;
  } cases[] = {{0, 255, 0, 255, 1.0}, {30, 200, 0, 255, 1.0}, {10, 240, 20, 230, 0.5},
               {0, 128, 0, 255, 2.4}, {50, 180, 255, 0, 1.0}, {5, 250, 40, 90, 4.2}};
  for (const auto& c : cases) {
    TLevelParams p;
    p.inLow = c.inLow;
    p.inHigh = c.inHigh;
    p.outLow = c.outLow;
    p.outHigh = c.outHigh;
    p.gamma = c.gamma;
    // -level applies the input range and gamma, then +level maps the result into the output range.
    // The case with output 255 to 0 inverts the image.
    const std::string ops = "-level " + Percent(c.inLow) + "," + Percent(c.inHigh) + "," +
                            std::to_string(c.gamma) + " +level " + Percent(c.outLow) + "," +
                            Percent(c.outHigh);
    EXPECT_LE(MaxDifference(ops, [&](const TFilterArea& a,
                                     CImageTile32& t) { FilterLevels32(&a, t, p, p, p); }),
              1)
        << ops;
  }
}

TEST_F(ColorFiltersMagick, ChannelScalingIsExact) {
  ASSERT_TOOL("convert-im6.q16");
  const struct {
    const char* factor;
    int percent;
  } cases[] = {{"0", 0}, {"0.33", 33}, {"0.5", 50}, {"1", 100}, {"1.5", 150}, {"3", 300}};
  for (const auto& c : cases) {
    // -channel R confines the multiplication to red and +channel lifts that limit again. Green and
    // blue pass 100 percent and are compared as well, so they must come through unchanged.
    EXPECT_EQ(MaxDifference(std::string("-channel R -evaluate multiply ") + c.factor + " +channel",
                            [&](const TFilterArea& a, CImageTile32& t) {
                              FilterChannel32(&a, t, c.percent, 100, 100);
                            }),
              0)
        << c.factor;
  }
}

TEST_F(ColorFiltersMagick, Monochrome) {
  ASSERT_TOOL("convert-im6.q16");
  EXPECT_LE(MaxDifference("-grayscale Rec601Luma",
                          [](const TFilterArea& a, CImageTile32& t) { FilterMonoLuma32(&a, t); }),
            1);
  EXPECT_EQ(
      MaxDifference("-grayscale Average",
                    [](const TFilterArea& a, CImageTile32& t) { FilterMonoAverage32(&a, t); }),
      0);
}

TEST_F(ColorFiltersMagick, HsvWithinThreeUpToFullSaturationAndValue) {
  ASSERT_TOOL("convert-im6.q16");
  const struct {
    int h, s, v;
  } cases[] = {{0, 100, 100}, {180, 100, 100}, {90, 60, 100}, {270, 100, 45}, {33, 20, 80}};
  for (const auto& c : cases) {
    // -modulate takes brightness, saturation, hue, hence v before s. Hue 100 means no turn and 200
    // units span 360 degrees, so h = 90 becomes 150 and h = 270 becomes 250.
    const std::string ops = "-define modulate:colorspace=HSB -modulate " + std::to_string(c.v) +
                            "," + std::to_string(c.s) + "," +
                            std::to_string(100 + c.h * 200.0 / 360);
    EXPECT_LE(MaxDifference(ops,
                            [&](const TFilterArea& a, CImageTile32& t) {
                              FilterHSV32(&a, t, c.h, c.s * 0.01, c.v * 0.01);
                            }),
              3)
        << ops;
  }
}

}  // namespace
}  // namespace gesk
