// The seed fill and the widening beside ImageMagick's flood fill and
// dilation of the same pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "fileio/FileTools.h"
#include "ops/FloodFill.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Blobs of a few grey levels, all below white: rectangles dropped at random.
std::vector<uint8_t> Blobs(int w, int h, int levels, uint32_t seed) {
  // Seeding here makes the picture depend on the arguments alone. The draws below are taken in the
  // order x, y, width, height, and changing that order changes every picture.
  CrtSrand(seed);
  std::vector<uint8_t> g(size_t(w) * h, 40);
  for (int i = 0; i < 120; ++i) {
    const int x = CrtRand() % w, y = CrtRand() % h, bw = 1 + CrtRand() % 30,
              bh = 1 + CrtRand() % 30;
    // Three levels give 40, 90 and 140. At most five fit: the fifth is 240, while a sixth would be
    // 290 and wrap to 34 in a byte.
    const auto v = uint8_t(40 + (CrtRand() % levels) * 50);
    for (int yy = y; yy < std::min(h, y + bh); ++yy)
      for (int xx = x; xx < std::min(w, x + bw); ++xx) g[size_t(yy) * w + xx] = v;
  }
  return g;
}

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

TEST(SeedFillMagick, EightBitMaskIsWhatImageMagickTurnsWhite) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const int w = 300, h = 200;
  for (uint32_t seed : {1u, 2u, 3u}) {
    const std::vector<uint8_t> g = Blobs(w, h, 3, seed);
    TempDir::Write(dir / "in.raw", std::string(g.begin(), g.end()));
    CImageTile8 image, mask;
    image.Resize(w, h), mask.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetPixel(x, y, g[size_t(y) * w + x]);
    // The three seeds start at (97, 61), (194, 122) and (291, 183), all inside the picture.
    const int sx = int(seed * 97) % w, sy = int(seed * 61) % h;
    ASSERT_TRUE(SeedFill8(image, mask, sx, sy, 255, nullptr));
    // The grey at the start pixel is handed to the tool as the colour to be replaced, so both
    // fills look for the same value.
    const int v = g[size_t(sy) * w + sx];
    const TToolRun run =
        RunTool("convert -size " + Size(w, h) + " -depth 8 gray:'" + (dir / "in.raw") +
                "' -fill white -floodfill +" + std::to_string(sx) + "+" + std::to_string(sy) +
                " 'gray(" + std::to_string(v) + ")' -depth 8 gray:-");
    // The size is checked before the output is indexed, as a tool that did not run leaves too few
    // bytes. No grey in the picture reaches 255, so a white pixel in the output is one that was
    // filled.
    ASSERT_EQ(run.out.size(), size_t(w) * h);
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        differ += (uint8_t(run.out[size_t(y) * w + x]) == 255) != (mask.GetPixel(x, y) == 255);
    EXPECT_EQ(differ, 0) << "seed " << seed;
  }
}

TEST(SeedFillMagick, ThirtyTwoBitMaskIsWhatImageMagickTurnsWhite) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const int w = 256, h = 160;
  const std::vector<uint8_t> g = Blobs(w, h, 3, 9);
  CImageTile32 image;
  CImageTile8 mask;
  image.Resize(w, h), mask.Resize(w, h);
  std::string raw;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = g[size_t(y) * w + x];
      // Grey 40 stays fully transparent (and 0): ImageMagick takes every
      // transparent pixel for one colour. The others are opaque colours.
      const uint32_t p = v == 40 ? 0 : 0xFF000000u | uint32_t(v) << 16 | uint32_t(255 - v);
      image.SetPixel(x, y, p);
      // The lowest byte goes first, which gives the order blue, green, red, alpha that the bgra
      // format below reads.
      raw.push_back(char(p)), raw.push_back(char(p >> 8)), raw.push_back(char(p >> 16));
      raw.push_back(char(p >> 24));
    }
  TempDir::Write(dir / "in.raw", raw);
  for (auto [sx, sy] : {std::pair{10, 10}, std::pair{200, 100}, std::pair{128, 20}}) {
    mask.Resize(w, h);
    ASSERT_TRUE(SeedFill32(image, mask, sx, sy, 255, nullptr));
    const uint32_t p = image.GetPixel(sx, sy);
    // The colour channels are written as 0 to 255 but the alpha as a fraction from 0 to 1, so an
    // opaque pixel ends in 1.000000.
    const std::string colour = "rgba(" + std::to_string((p >> 16) & 255) + "," +
                               std::to_string((p >> 8) & 255) + "," + std::to_string(p & 255) +
                               "," + std::to_string((p >> 24) / 255.0) + ")";
    const TToolRun run =
        RunTool("convert -size " + Size(w, h) + " -depth 8 bgra:'" + (dir / "in.raw") +
                "' -fill white -floodfill +" + std::to_string(sx) + "+" + std::to_string(sy) +
                " '" + colour + "' -depth 8 bgra:-");
    ASSERT_EQ(run.out.size(), size_t(w) * h * 4);
    int differ = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      // Its fill leaves the alpha of a transparent pixel as it was.
      const bool white = run.out.compare(i * 4, 3, "\xFF\xFF\xFF") == 0;
      differ += white != (mask.GetPixel(int(i % w), int(i / w)) == 255);
    }
    EXPECT_EQ(differ, 0) << sx << "," << sy << " " << colour;
  }
}

TEST(DilateMaskMagick, MatchesImageMagicksSeparableDilation) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const int w = 900, h = 700;
  // The largest reach has a window of 801 pixels, more than the height of 700, so it runs past
  // both the top and the bottom edge.
  for (int n : {1, 3, 130, 400}) {
    CImageTile8 mask;
    mask.Resize(w, h);
    CrtSrand(uint32_t(n));
    // Adding 1 keeps each dot above 0, so all of them have something to spread.
    for (int i = 0; i < 40; ++i)
      mask.SetPixel(CrtRand() % w, CrtRand() % h, uint8_t(1 + CrtRand() % 255));
    for (int y = 256; y < 384; ++y)  // two whole tiles of 255
      for (int x = 384; x < 640; ++x) mask.SetPixel(x, y, 255);
    std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pgm.push_back(char(mask.GetPixel(x, y)));
    TempDir::Write(dir / "m.pgm", pgm);
    // A reach of n on both sides makes a window of 2n + 1. For n = 3 the passes of 7x1 and 1x7
    // together take the maximum over a 7x7 square.
    const std::string k = std::to_string(2 * n + 1);
    const TToolRun run =
        RunTool("convert '" + (dir / "m.pgm") + "' -morphology Dilate Rectangle:" + k +
                "x1 -morphology Dilate Rectangle:1x" + k + " -depth 8 gray:-");
    ASSERT_EQ(run.out.size(), size_t(w) * h);
    // DilateMask works in place, so the picture for the tool has to be written from the mask
    // before this call.
    ASSERT_TRUE(DilateMask(mask, n, nullptr));
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        differ += uint8_t(run.out[size_t(y) * w + x]) != mask.GetPixel(x, y);
    EXPECT_EQ(differ, 0) << "n " << n;
  }
}

}  // namespace
}  // namespace gesk
