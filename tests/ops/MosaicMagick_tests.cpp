// The mosaic of an opaque image whose sides are multiples of the cell beside
// ImageMagick's box reduction and enlargement (-scale twice).

#include <gtest/gtest.h>

#include <string>

#include "base/CrtRandom.h"
#include "fileio/FileTools.h"
#include "filters/Mosaic.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Every cell size tried, 2, 8, 16 and 40, divides both 240 and 160, so there are no cut-off cells
// at the rim whose averaging could differ between the two programs.
TEST(MosaicMagick, MatchesScalingDownAndUpAgain) {
  ASSERT_TOOL("convert-im6.q16");
  TempDir dir;
  const int w = 240, h = 160;
  CImageTile32 source, target;
  source.Resize(w, h);
  CrtSrand(54);
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Red and the low part of blue are random and green is a ramp. Blue needs no mask: it is at
      // most 6 + 159 = 165. The two random draws are separate declarators, so their order is
      // fixed.
      const uint32_t r = uint32_t(CrtRand() & 0xFF), g = uint32_t((x * 5 + y) & 0xFF),
                     b = uint32_t(CrtRand() % 7 + y);
      source.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
      ppm.push_back(char(r));
      ppm.push_back(char(g));
      ppm.push_back(char(b));
    }
  TempDir::Write(dir / "in.ppm", ppm);
  for (int c : {2, 8, 16, 40}) {
    target.Assign(source);
    TFilterArea area;
    area.rect = NRECT(0, 0, w, h);
    MosaicTiles32(&area, source, target, c, c, 1);
    // The first scale averages each cell to one pixel, the second blows it up again; for cell 40
    // that is 240x160 to 6x4 and back. The "!" makes ImageMagick take the size as given, whatever
    // the aspect ratio.
    const std::string size = std::to_string(w / c) + "x" + std::to_string(h / c) + "! -scale " +
                             std::to_string(w) + "x" + std::to_string(h) + "!";
    const TToolRun run =
        RunTool("convert-im6.q16 '" + (dir / "in.ppm") + "' -scale " + size + " -depth 8 rgb:-");
    // Stops here on a short or empty output, since the loop below indexes three bytes for each
    // pixel.
    ASSERT_EQ(run.out.size(), size_t(w) * h * 3) << c;
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = target.GetPixel(x, y);
        const size_t i = (size_t(y) * w + x) * 3;
        // Counts pixels, not channels: the joined test adds at most 1. The cast keeps bytes of 128
        // and up from turning negative where char is signed.
        differ += uint8_t(run.out[i]) != ((p >> 16) & 0xFF) ||
                  uint8_t(run.out[i + 1]) != ((p >> 8) & 0xFF) ||
                  uint8_t(run.out[i + 2]) != (p & 0xFF);
      }
    EXPECT_EQ(differ, 0) << "cell " << c;
  }
}

}  // namespace
}  // namespace gesk
