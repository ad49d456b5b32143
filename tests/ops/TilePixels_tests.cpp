// The tests' fast reader of tiled images gives what GetPixel gives, pixel for
// pixel: missing tiles, partial edge tiles and a rect reaching past the image
// included. The exact comparisons of many tests rest on it.
#include "support/TilePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "image/ImageTile.h"

namespace gesk {
namespace {

template <class TTile>
std::vector<uint32_t> PixelByPixel(const TTile& image, int w, int h) {
  std::vector<uint32_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(uint32_t(image.GetPixel(x, y)));
  return out;
}

template <class TTile>
void Scatter(TTile& image, uint32_t mask) {
  // Ink in some tiles only, the last row and column included.
  for (int y = 0; y < image.Height(); y += 3)
    for (int x = (y * 7) % 5; x < image.Width(); x += 5)
      if ((x / TTile::kTileSide + y / TTile::kTileSide) % 2 == 0)
        image.SetPixel(
            x, y, typename TTile::Pixel(((uint32_t(x) * 2654435761u ^ uint32_t(y)) & mask) | 1u));
  image.SetPixel(image.Width() - 1, image.Height() - 1, typename TTile::Pixel(1));
}

template <class TTile>
void ExpectSame(uint32_t mask) {
  TTile image;
  image.Resize(300, 170);
  Scatter(image, mask);
  for (const auto& [w, h] : {std::pair(300, 170), std::pair(1, 1), std::pair(129, 128),
                             std::pair(420, 260), std::pair(0, 5)}) {
    EXPECT_EQ(testing_pixels::TilePixels(image, w, h), PixelByPixel(image, w, h)) << w << "x" << h;
    std::vector<uint32_t> appended = {7, 8};
    testing_pixels::AppendTilePixels(image, w, h, appended);
    std::vector<uint32_t> expected = {7, 8};
    const std::vector<uint32_t> plain = PixelByPixel(image, w, h);
    expected.insert(expected.end(), plain.begin(), plain.end());
    EXPECT_EQ(appended, expected) << w << "x" << h;
  }
}

TEST(TilePixels, ReadsAsGetPixelOnEveryDepth) {
  ExpectSame<CImageTile32>(0xFFFFFFFFu);
  ExpectSame<CImageTile8>(0xFFu);
  ExpectSame<CImageTile1>(1u);
}

}  // namespace
}  // namespace gesk
