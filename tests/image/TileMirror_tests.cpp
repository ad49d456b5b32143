// Mirrors of tiled images inside a rect, at every depth, beside a plain
// pixel-by-pixel reference.

#include "image/TileMirror.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/CrtRandom.h"
#include "image/ImageFlip.h"

namespace gesk {
namespace {

template <class TTile>
class TileMirror : public testing::Test {};
using Depths = testing::Types<CImageTile32, CImageTile8, CImageTile1>;
TYPED_TEST_SUITE(TileMirror, Depths);

using Pixels = std::vector<uint32_t>;

template <class TTile>
Pixels Read(const TTile& image) {
  Pixels p;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) p.push_back(uint32_t(image.GetPixel(x, y)));
  return p;
}

// Random pixels in a few blocks, so some tiles stay missing; the image's
// sides are not whole tiles.
template <class TTile>
void Fill(TTile& image, uint32_t seed) {
  image.Resize(300, 270);
  CrtSrand(seed);
  for (int i = 0; i < 4000; ++i) {
    const int x = CrtRand() % 300, y = CrtRand() % 140;
    const uint32_t v = uint32_t(CrtRand()) * 2654435761u | 1;
    image.SetPixel(x, y, typename TTile::Pixel(v));
  }
  for (int y = 200; y < 270; ++y) image.SetPixel(299, y, typename TTile::Pixel(1));
}

struct TCase {
  int x, y, w, h;
};
// Inside, across tile edges, sticking out on every side, and the whole.
const TCase kCases[] = {{20, 10, 30, 40},   {100, 90, 80, 120}, {-15, -7, 60, 50},
                        {250, 230, 90, 70}, {0, 0, 300, 270},   {-5, 100, 320, 1}};

TYPED_TEST(TileMirror, RectFormsMatchTheReferenceAndTwiceIsTheIdentity) {
  for (bool vertical : {false, true})
    for (const TCase& c : kCases) {
      TypeParam image;
      Fill(image, 11);
      const Pixels before = Read(image);
      const auto turn = [&] {
        if (vertical)
          FlipVerticalRect(image, c.x, c.y, c.w, c.h, nullptr);
        else
          MirrorRect(image, c.x, c.y, c.w, c.h, nullptr);
      };
      turn();
      Pixels expected = before;
      const int W = image.Width(), H = image.Height();
      const auto at = [&](int x, int y) -> uint32_t {
        return x >= 0 && y >= 0 && x < W && y < H ? before[size_t(y) * W + x] : 0;
      };
      for (int y = std::max(0, c.y); y < std::min(H, c.y + c.h); ++y)
        for (int x = std::max(0, c.x); x < std::min(W, c.x + c.w); ++x)
          expected[size_t(y) * W + x] =
              vertical ? at(x, 2 * c.y + c.h - 1 - y) : at(2 * c.x + c.w - 1 - x, y);
      EXPECT_TRUE(Read(image) == expected) << vertical << " " << c.x << "," << c.y;
      // Pixels that left the image are gone; inside it twice restores.
      if (c.x >= 0 && c.y >= 0 && c.x + c.w <= W && c.y + c.h <= H) {
        turn();
        EXPECT_TRUE(Read(image) == before);
      }
    }
}

TYPED_TEST(TileMirror, WholeFormsEqualTheRectFormOverTheImage) {
  for (bool vertical : {false, true}) {
    TypeParam a, b;
    Fill(a, 5);
    Fill(b, 5);
    if (vertical) {
      FlipVertical(a, nullptr);
      FlipVerticalRect(b, 0, 0, b.Width(), b.Height(), nullptr);
    } else {
      Mirror(a, nullptr);
      MirrorRect(b, 0, 0, b.Width(), b.Height(), nullptr);
    }
    EXPECT_TRUE(Read(a) == Read(b)) << vertical;
  }
}

TEST(TileMirror, ZerosWrittenOverMissingTilesCreateNone) {
  CImageTile8 image;
  image.Resize(512, 256);
  image.SetPixel(10, 10, 9);
  MirrorRect(image, 0, 0, 400, 200, nullptr);  // the pixel lands in tile 3
  FlipVerticalRect(image, 0, 0, 400, 256, nullptr);
  EXPECT_EQ(image.GetPixel(389, 245), 9);
  EXPECT_EQ(image.CountTiles(), 3);  // the tiles it left stay, holding 0
}

}  // namespace
}  // namespace gesk
