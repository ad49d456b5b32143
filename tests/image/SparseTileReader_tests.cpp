// The sparse tile reader against the tiles it reads: pixels, and whether a
// rect may hold something, over lazy tiles with scattered written pages.

#include "image/SparseTileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "image/ImageTile.h"
#include "image/TileBlocks.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using namespace refrandom;

template <class Tiles>
class SparseTileReaderTest : public ::testing::Test {};
using Depths = ::testing::Types<CImageTile32, CImageTile8, CImageTile1>;
TYPED_TEST_SUITE(SparseTileReaderTest, Depths);

// Whether row y of the image lies on a held page of a present tile in
// columns c0..c1 (one row at a time, from the byte offsets).
template <class Tiles>
bool RowHeld(const Tiles& tiles, int c0, int c1, int y) {
  constexpr int kSide = Tiles::kTileSide;
  for (int c = c0; c <= c1; ++c) {
    const auto* tile = tiles.TileSlot(c, y / kSide);
    if (!tile) continue;
    const size_t stride = size_t(tile->Stride());
    const uint64_t held = HeldTilePages(tile->Bits(), stride * size_t(tile->Height()));
    const size_t first = size_t(y % kSide) * stride, last = first + stride - 1;
    for (size_t p = first / kLazyPageBytes; p <= last / kLazyPageBytes; ++p)
      if ((held >> p) & 1) return true;
  }
  return false;
}

TYPED_TEST(SparseTileReaderTest, PixelsAndHeldRectsMatchTheTiles) {
  using Tiles = TypeParam;
  constexpr int kSide = Tiles::kTileSide;
  Rng rng(66);
  for (int round = 0; round < Cases(6); ++round) {
    Tiles tiles;
    const int w = rng.Int(1, 3 * kSide + 40), h = rng.Int(1, 3 * kSide + 40);
    tiles.Resize(w, h);
    {
      CLazyTileBlocks lazy;
      // A few rows of a few tiles written, so most pages stay untouched.
      for (int n = rng.Int(0, 12); n > 0; --n) {
        const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
        const int v = Tiles::Depth::kIsBits ? 1 : rng.Int(1, 255);
        tiles.SetPixel(x, y, typename Tiles::Pixel(v));
      }
    }
    const CSparseTileReader<Tiles> reader(tiles);
    // Rects first: reading a page never written may make it look held.
    for (int n = 0; n < 300; ++n) {
      const int x0 = rng.Int(-20, w + 5), x1 = rng.Int(x0 - 3, w + 20);
      const int y0 = rng.Int(-20, h + 5), y1 = rng.Int(y0 - 3, h + 20);
      bool expect = false;
      const int cx0 = std::max(x0, 0), cx1 = std::min(x1, w - 1);
      if (cx0 <= cx1)
        for (int y = std::max(y0, 0); y <= std::min(y1, h - 1) && !expect; ++y)
          expect = RowHeld(tiles, cx0 / kSide, cx1 / kSide, y);
      ASSERT_EQ(reader.AnyHeld(x0, x1, y0, y1), expect)
          << "size " << w << " x " << h << ", columns " << x0 << " to " << x1 << ", rows " << y0
          << " to " << y1;
    }
    for (int y = -2; y < h + 2; ++y)
      for (int x = -2; x < w + 2; ++x) {
        const bool in = x >= 0 && y >= 0 && x < w && y < h;
        ASSERT_EQ(reader.Get(x, y), in ? tiles.GetPixel(x, y) : 0) << x << ", " << y;
      }
  }
}

}  // namespace
}  // namespace gesk
