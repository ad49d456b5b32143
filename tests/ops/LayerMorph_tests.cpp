// Square widening and narrowing of 1-bit layers beside a plain reference
// and ImageMagick's morphology of the same pixels.

#include "ops/LayerMorph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "fileio/FileTools.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using Grid = std::vector<uint8_t>;  // 0/1, row by row

// Pixel (x, y) lands at index y * width + x, the layout Reference expects.
Grid Read(const CImageTile1& image) {
  Grid g;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) g.push_back(uint8_t(image.GetPixel(x, y)));
  return g;
}

// The square maximum (dilate) or minimum (erode) of radius n, 0 outside,
// as one pass along rows and one down columns over window counts.
Grid Reference(const Grid& in, int w, int h, int n, bool dilate) {
  // A square window splits into a row pass and a column pass. Prefix sums give the count of set
  // pixels in any window by one subtraction, so large radii cost no more than small ones.
  const auto pass = [&](const Grid& src, bool rows) {
    Grid out(src.size());
    const int outer = rows ? h : w, len = rows ? w : h;
    std::vector<int> sum(size_t(len) + 1);
    for (int o = 0; o < outer; ++o) {
      const auto at = [&](int i) { return rows ? src[size_t(o) * w + i] : src[size_t(i) * w + o]; };
      // sum[0] stays 0 and the rest is overwritten for each line, so the vector can be reused
      // without clearing.
      for (int i = 0; i < len; ++i) sum[size_t(i) + 1] = sum[size_t(i)] + at(i);
      for (int i = 0; i < len; ++i) {
        // The window is clamped to the line: with n = 1 and i = 0 it runs from 0 to 1 and holds at
        // most two set pixels, short of the three erosion asks for.
        const int a = std::max(0, i - n), b = std::min(len - 1, i + n);
        const int set = sum[size_t(b) + 1] - sum[size_t(a)];
        // Erosion needs the whole window inside the image and set.
        const uint8_t v = dilate ? set > 0 : (i - n >= 0 && i + n < len && set == 2 * n + 1);
        (rows ? out[size_t(o) * w + i] : out[size_t(i) * w + o]) = v;
      }
    }
    return out;
  };
  return pass(pass(in, true), false);
}

// Scattered dots and strokes, a block of whole full tiles and a full tile
// at the right edge, on an image whose sides are not whole tiles.
void Paint(CImageTile1& image, uint32_t seed) {
  const int w = image.Width(), h = image.Height();
  CrtSrand(seed);
  for (int i = 0; i < 60; ++i) image.SetPixel(CrtRand() % w, CrtRand() % h, 1);
  for (int i = 0; i < 25; ++i) {
    const int x = CrtRand() % w, y = CrtRand() % h, len = 5 + CrtRand() % 90;
    // Strokes can run past the right or lower edge, so this counts on SetPixel ignoring such
    // points. The block below needs the same on a 300 by 300 image.
    for (int k = 0; k < len; ++k) image.SetPixel(i % 2 ? x + k : x, i % 2 ? y : y + k, 1);
  }
  // Pixels 128 to 383 fill tile columns and rows 1 and 2 completely, giving four uniform tiles.
  for (int y = 128; y < 384; ++y)
    for (int x = 128; x < 384; ++x) image.SetPixel(x, y, 1);
  for (int y = 0; y < 128; ++y)
    for (int x = 512; x < w; ++x) image.SetPixel(x, y, 1);
}

TEST(DilateMask1, MatchesTheSquareReferenceIncludingFullTilesAndLargeRadii) {
  // Neither side is a multiple of 128: the last column uses 88 pixels of its tile and the last row
  // 18. The radii lie below, around and above the tile size, and 700 exceeds both sides.
  const int w = 600, h = 530;
  for (bool dilate : {true, false})
    for (int n : {1, 3, 64, 127, 130, 300, 700}) {
      CImageTile1 image;
      image.Resize(w, h);
      Paint(image, uint32_t(n));
      // A radius of 600 already reaches across the image from any pixel, so capping 700 there
      // leaves the expected result the same.
      const Grid expected = Reference(Read(image), w, h, std::min(n, std::max(w, h)), dilate);
      ASSERT_TRUE(dilate ? DilateMask1(image, n, nullptr) : ErodeMask1(image, n, nullptr));
      EXPECT_TRUE(Read(image) == expected) << (dilate ? "dilate " : "erode ") << n;
      // No bit beyond the image's edge is ever set in a tile.
      int beyond = 0;
      for (int r = 0; r < image.TileRows(); ++r) {
        const CImage1* tile = image.GetTile(image.TileCols() - 1, r);
        // A missing tile holds no bits, so there is nothing to count.
        if (!tile) continue;
        for (int y = 0; y < 128; ++y)
          for (int x = w % 128; x < 128; ++x) beyond += tile->GetBit(x, y);
      }
      EXPECT_EQ(beyond, 0);
    }
}

// Every report passes the throttle.
uint32_t g_clock = 0;
// Each reading is 1000 later than the one before, so no report looks too close to the last.
uint32_t JumpingClock() { return g_clock += 1000; }
// The destructor takes the clock away again, so later tests do not run on the jumping one.
struct EveryReport {
  EveryReport() { SetProgressClock(&JumpingClock); }
  ~EveryReport() { SetProgressClock(nullptr); }
};

// Returning 0 stops the work and 1 lets it go on. This one lets the first half pass and stops in
// the later part, while StopNow stops at the first report.
int32_t StopAt(TProgressInfo info) { return info.percent < 50.0 ? 1 : 0; }
int32_t StopNow(TProgressInfo) { return 0; }

TEST(DilateMask1, StopInEitherPassLeavesTheImageAsItWasAndNothingChangesForNoRadius) {
  EveryReport every;
  for (auto stop : {&StopNow, &StopAt})
    for (bool dilate : {true, false}) {
      CImageTile1 image;
      image.Resize(300, 300);
      Paint(image, 7);
      const Grid before = Read(image);
      // A stopped call returns false and must not leave a half-finished pass in the image.
      EXPECT_FALSE(dilate ? DilateMask1(image, 5, stop) : ErodeMask1(image, 5, stop));
      EXPECT_TRUE(Read(image) == before);
      // A zero or negative radius counts as done: the call returns true and the pixels stay the
      // same.
      EXPECT_TRUE(dilate ? DilateMask1(image, 0, nullptr) : ErodeMask1(image, -3, nullptr));
      EXPECT_TRUE(Read(image) == before);
    }
}

TEST(AllTilesFullAround1, NeedsEveryTileOfTheBlockPresentAndUniform) {
  CImageTile1 image;
  image.Resize(512, 512);
  // Only tiles 0 to 2 of the 4 by 4 grid are created in each direction, so row 3 and column 3 stay
  // missing.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) image.GetOrCreateTile(c, r)->Fill(1);
  EXPECT_TRUE(AllTilesFullAround1(image, 1, 1, 1, 1));
  // The tiles are uniform but hold 1, so asking for a block of 0 fails.
  EXPECT_FALSE(AllTilesFullAround1(image, 1, 1, 1, 0));
  EXPECT_FALSE(AllTilesFullAround1(image, 0, 0, 1, 1));  // reaches outside the grid
  EXPECT_FALSE(AllTilesFullAround1(image, 2, 2, 1, 1));  // missing tiles
  // This clears one bit in tile (0, 0). The block around (1, 1) includes that tile and fails,
  // while radius 0 at (2, 2) looks at a single untouched tile.
  image.SetPixel(5, 5, 0);
  EXPECT_FALSE(AllTilesFullAround1(image, 1, 1, 1, 1));
  EXPECT_TRUE(AllTilesFullAround1(image, 2, 2, 0, 1));
}

TEST(DilateMask1Magick, MatchesImageMagicksRectangleMorphology) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const int w = 700, h = 420;
  for (bool dilate : {true, false})
    for (int n : {1, 3, 10, 140}) {
      CImageTile1 image;
      image.Resize(w, h);
      Paint(image, uint32_t(n + 100));
      // A binary PGM is a short text header followed by one byte per pixel, here 255 for ink and 0
      // for empty.
      std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pgm.push_back(char(image.GetPixel(x, y) ? 255 : 0));
      TempDir::Write(dir / "m.pgm", pgm);
      const std::string k = std::to_string(2 * n + 1);
      const std::string op = dilate ? "Dilate" : "Erode";
      // A row pass and a column pass of length 2n + 1 make up the square, 21 by 21 for n = 10.
      // Black virtual pixels make the outside empty, as in ErodeMask1, and gray: writes bare bytes
      // without a header.
      const TToolRun run = RunTool(
          "convert '" + (dir / "m.pgm") + "' -virtual-pixel black -morphology " + op +
          " Rectangle:" + k + "x1 -morphology " + op + " Rectangle:1x" + k + " -depth 8 gray:-");
      // Must come before the comparison, which indexes the output: a failed run would give too few
      // bytes.
      ASSERT_EQ(run.out.size(), size_t(w) * h);
      ASSERT_TRUE(dilate ? DilateMask1(image, n, nullptr) : ErodeMask1(image, n, nullptr));
      int differ = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          differ += (uint8_t(run.out[size_t(y) * w + x]) != 0) != (image.GetPixel(x, y) != 0);
      EXPECT_EQ(differ, 0) << op << " " << n;
    }
}

}  // namespace
}  // namespace gesk
