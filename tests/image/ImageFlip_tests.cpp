#include "image/ImageFlip.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "base/CrtRandom.h"
#include "image/ImageRotate.h"

namespace gesk {
namespace {

// Where pixel (x, y) of a w x h image goes under each of the five whole-image
// remaps, written out pixel by pixel as the slow reference.
enum Map { kCW, kCCW, kHalf, kMirrorX, kMirrorY };

std::pair<int, int> Place(Map m, int x, int y, int w, int h) {
  switch (m) {
    case kCW:
      return {h - 1 - y, x};
    case kCCW:
      return {y, w - 1 - x};
    case kHalf:
      return {w - 1 - x, h - 1 - y};
    case kMirrorX:
      return {w - 1 - x, y};
    case kMirrorY:
      return {x, h - 1 - y};
  }
  ADD_FAILURE() << "no such map " << int(m);
  return {x, y};
}

template <class TTile>
void Apply(Map m, TTile& image);
#define KV_APPLY(TTile, D)                            \
  template <>                                         \
  void Apply(Map m, TTile& image) {                   \
    switch (m) {                                      \
      case kCW:                                       \
        return RotateCW90(image, nullptr);            \
      case kCCW:                                      \
        return RotateCCW90(image, nullptr);           \
      case kHalf:                                     \
        return Rotate180(image, nullptr);             \
      case kMirrorX:                                  \
        return FlipTileHorizontal##D(image, nullptr); \
      case kMirrorY:                                  \
        return FlipTileVertical##D(image, nullptr);   \
    }                                                 \
  }
KV_APPLY(CImageTile32, 32)
KV_APPLY(CImageTile8, 8)
KV_APPLY(CImageTile1, 1)
#undef KV_APPLY

// Per tile cell, by chance: nothing, a pixel or two, or some sixty; one
// dense tile; and a tile whose only data lies in its padding beyond the
// image's right edge (which must not travel).
template <class TTile>
void Fill(TTile& image, int w, int h, unsigned seed) {
  image.Resize(w, h);
  CrtSrand(seed);
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c) {
      const int kind = CrtRand() % 3, n = kind == 0 ? 0 : kind == 1 ? 1 + CrtRand() % 2 : 60;
      for (int i = 0; i < n; ++i) {
        const int x = c * 128 + CrtRand() % 128, y = r * 128 + CrtRand() % 128;
        image.SetPixel(x, y, typename TTile::Pixel(1 + CrtRand() % 250));
      }
    }
  for (int y = 128; y < std::min(h, 256); ++y)
    for (int x = 0; x < 128; ++x) image.SetPixel(x, y, typename TTile::Pixel(1 + (x ^ y) % 200));
  if (w % 128 != 0) {
    auto* tile = image.GetOrCreateTile((w - 1) / 128, 0);
    TileDepth<typename TTile::Image>::Set(*tile, 127, 5, 1);
  }
}

template <class TTile>
void ExpectMatchesReference(int w, int h) {
  for (Map m : {kCW, kCCW, kHalf, kMirrorX, kMirrorY}) {
    SCOPED_TRACE(testing::Message() << "map " << m << " size " << w << "x" << h);
    TTile image, reference;
    Fill(image, w, h, 7 + m + w);
    const bool quarter = m == kCW || m == kCCW;
    reference.Resize(quarter ? h : w, quarter ? w : h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto [tx, ty] = Place(m, x, y, w, h);
        reference.SetPixel(tx, ty, image.GetPixel(x, y));
      }
    Apply(m, image);
    ASSERT_EQ(image.Width(), reference.Width());
    ASSERT_EQ(image.Height(), reference.Height());
    for (int y = 0; y < reference.Height(); ++y)
      for (int x = 0; x < reference.Width(); ++x)
        ASSERT_EQ(image.GetPixel(x, y), reference.GetPixel(x, y)) << x << "," << y;
    for (int r = 0; r < reference.TileRows(); ++r)
      for (int c = 0; c < reference.TileCols(); ++c) {
        EXPECT_EQ(image.HasTile(c, r), reference.HasTile(c, r)) << "tile " << c << "," << r;
        // Tiles may be reused: what lies beyond the image's edges is clear.
        const auto* tile = image.GetTile(c, r);
        for (int y = 0; tile && y < 128; ++y)
          for (int x = 0; x < 128; ++x) {
            if (c * 128 + x < image.Width() && r * 128 + y < image.Height()) continue;
            ASSERT_EQ(TileDepth<typename TTile::Image>::Get(*tile, x, y), 0)
                << "tile " << c << "," << r << " at " << x << "," << y;
          }
      }
  }
}

// Turns and mirrors of tiled images move every pixel exactly where a pixel
// by pixel write would, at every depth and at sizes off the tile grid, and
// create a tile only where a non-zero value lands.
TEST(ImageFlip, TiledRemapsMatchPixelByPixelWrites) {
  for (auto [w, h] :
       {std::pair{300, 170}, std::pair{256, 384}, std::pair{1, 129}, std::pair{530, 300}}) {
    ExpectMatchesReference<CImageTile32>(w, h);
    ExpectMatchesReference<CImageTile8>(w, h);
    ExpectMatchesReference<CImageTile1>(w, h);
  }
}

TEST(ImageFlip, MirroringAWidthOffTheGridMapsColumnZeroToTheLastColumn) {
  CImageTile32 image;
  image.Resize(200, 3);
  image.SetPixel(0, 1, 0xFF112233u);
  image.SetPixel(199, 2, 0xFF445566u);
  FlipTileHorizontal32(image, nullptr);
  EXPECT_EQ(image.GetPixel(199, 1), 0xFF112233u);
  EXPECT_EQ(image.GetPixel(0, 2), 0xFF445566u);
  EXPECT_EQ(image.CountTiles(), 2);
  FlipTileHorizontal32(image, nullptr);
  EXPECT_EQ(image.GetPixel(0, 1), 0xFF112233u);
  EXPECT_EQ(image.CountTiles(), 2);
}

TEST(ImageFlip, PlainMirrorsWholeAndInsideARect) {
  // 4 x 3 of values 10 y + x.
  CImage8 image(4, 3);
  const auto reset = [&] {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) image.SetPixel(x, y, uint8_t(10 * y + x));
  };
  const auto rows = [&] {
    std::vector<int> v;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) v.push_back(image.GetPixel(x, y));
    return v;
  };
  reset();
  FlipImageHorizontal8(image, nullptr);
  EXPECT_EQ(rows(), (std::vector<int>{3, 2, 1, 0, 13, 12, 11, 10, 23, 22, 21, 20}));
  reset();
  FlipImageVertical8(image, nullptr);
  EXPECT_EQ(rows(), (std::vector<int>{20, 21, 22, 23, 10, 11, 12, 13, 0, 1, 2, 3}));
  reset();
  FlipImageRectHorizontal8(image, NRECT(1, 1, 3, 2), nullptr);
  EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3, 10, 13, 12, 11, 20, 23, 22, 21}));
  reset();
  FlipImageRectVertical8(image, NRECT(0, 0, 2, 2), nullptr);
  EXPECT_EQ(rows(), (std::vector<int>{10, 11, 2, 3, 0, 1, 12, 13, 20, 21, 22, 23}));
  // A rect reaching outside is clipped to the image first.
  reset();
  FlipImageRectHorizontal8(image, NRECT(2, -5, 10, 6), nullptr);
  EXPECT_EQ(rows(), (std::vector<int>{0, 1, 3, 2, 10, 11, 12, 13, 20, 21, 22, 23}));

  CImage32 colour(3, 2);
  for (int i = 0; i < 6; ++i) colour.SetPixel(i % 3, i / 3, 0xFF000000u + i);
  FlipImageHorizontal32(colour, nullptr);
  EXPECT_EQ(colour.GetPixel(0, 0), 0xFF000002u);
  FlipImageVertical32(colour, nullptr);
  EXPECT_EQ(colour.GetPixel(0, 0), 0xFF000005u);
}

}  // namespace
}  // namespace gesk
