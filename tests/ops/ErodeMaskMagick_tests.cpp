// The narrowing of a mask beside ImageMagick's separable erosion with a
// black border.

#include <gtest/gtest.h>

#include <string>

#include "base/CrtRandom.h"
#include "fileio/FileTools.h"
#include "ops/SelectOps.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

TEST(ErodeMaskMagick, MatchesImageMagicksErosionOverABlackBorder) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const int w = 1100, h = 1000;
  for (int n : {1, 20, 130, 400}) {
    CImageTile8 mask;
    mask.Resize(w, h);
    // A block of whole full tiles (so the full-block shortcut is taken
    // far from any 0), with holes and soft values scattered over it.
    for (int y = 0; y < 896; ++y)
      for (int x = 0; x < 1024; ++x) mask.SetPixel(x, y, 255);
    CrtSrand(uint32_t(n));
    for (int i = 0; i < 30; ++i)
      mask.SetPixel(CrtRand() % w, CrtRand() % h, uint8_t(CrtRand() % 256));
    for (int i = 0; i < 40; ++i) {
      const int x = CrtRand() % w, y = CrtRand() % h;
      for (int yy = y; yy < std::min(h, y + 40); ++yy)
        for (int xx = x; xx < std::min(w, x + 60); ++xx) mask.SetPixel(xx, yy, 200);
    }
    std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pgm.push_back(char(mask.GetPixel(x, y)));
    TempDir::Write(dir / "m.pgm", pgm);
    const std::string k = std::to_string(2 * n + 1);
    const TToolRun run = RunTool("convert '" + (dir / "m.pgm") +
                                 "' -virtual-pixel black -morphology Erode Rectangle:" + k +
                                 "x1 -morphology Erode Rectangle:1x" + k + " -depth 8 gray:-");
    ASSERT_EQ(run.out.size(), size_t(w) * h);
    ASSERT_TRUE(ErodeMask(mask, n, nullptr));
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        differ += uint8_t(run.out[size_t(y) * w + x]) != mask.GetPixel(x, y);
    EXPECT_EQ(differ, 0) << "n " << n;
  }
}

}  // namespace
}  // namespace gesk
