#include "image/ImageTile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "image/AllocationLimit.h"

namespace gesk {
namespace {

// One typed suite over the three depths for the rules they share.
template <class T>
class ImageTileDepth : public ::testing::Test {};

template <class T>
struct DepthCase;
template <>
struct DepthCase<CImageTile32> {
  static constexpr int kRowBuffer300 = 1536;
  static constexpr uint32_t kInk = 0xFF102030u;
};
template <>
struct DepthCase<CImageTile8> {
  static constexpr int kRowBuffer300 = 384;
  static constexpr uint8_t kInk = 0x7F;
};
template <>
struct DepthCase<CImageTile1> {
  static constexpr int kRowBuffer300 = 48;
  static constexpr uint8_t kInk = 1;
};

using Depths = ::testing::Types<CImageTile32, CImageTile8, CImageTile1>;
TYPED_TEST_SUITE(ImageTileDepth, Depths);

TYPED_TEST(ImageTileDepth, ResizeBuildsAnEmptyGrid) {
  TypeParam image;
  EXPECT_TRUE(image.Resize(300, 200));
  EXPECT_EQ(image.TileCols(), 3);
  EXPECT_EQ(image.TileRows(), 2);
  EXPECT_EQ(image.TileCount(), 6);
  EXPECT_EQ(image.CountTiles(), 0);
  EXPECT_EQ(image.RowBufferSize(), DepthCase<TypeParam>::kRowBuffer300);
}

TYPED_TEST(ImageTileDepth, ResizeToTheSameSizeFreesEveryTile) {
  TypeParam image;
  image.Resize(300, 200);
  image.FillAll(DepthCase<TypeParam>::kInk);
  EXPECT_EQ(image.CountTiles(), 6);
  image.Resize(300, 200);
  EXPECT_EQ(image.CountTiles(), 0);
  EXPECT_EQ(image.GetPixel(5, 5), 0);
}

// A grid too large for memory: the resize throws and the image keeps its
// size, its tiles and a row buffer that still takes whole rows.
// (A sanitizer build ends the process on a failed allocation instead of
// throwing, so there the test cannot run.)
TYPED_TEST(ImageTileDepth, ResizeWithoutMemoryKeepsTheImage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a failed allocation ends a sanitizer build";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "a failed allocation ends a sanitizer build";
#endif
#endif
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam image;
  image.Resize(300, 200);
  image.SetPixel(250, 150, ink);
  EXPECT_THROW(image.Resize(1 << 30, 1 << 30), std::bad_alloc);
  EXPECT_EQ(image.Width(), 300);
  EXPECT_EQ(image.Height(), 200);
  EXPECT_EQ(image.TileCount(), 6);
  EXPECT_EQ(image.GetPixel(250, 150), ink);
  EXPECT_TRUE(image.LoadRow(0, 150, 300));
  EXPECT_TRUE(image.StoreRow(0, 150, 300));
  EXPECT_EQ(image.GetPixel(250, 150), ink);
}

TYPED_TEST(ImageTileDepth, TilesAppearOnlyForNonZeroWrites) {
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam image;
  image.Resize(300, 200);
  image.SetPixel(10, 10, 0);
  image.SetPixel(-1, 0, ink);
  image.SetPixel(300, 0, ink);
  image.SetPixel(0, 200, ink);
  EXPECT_EQ(image.CountTiles(), 0);
  EXPECT_EQ(image.GetPixel(10, 10), 0);
  EXPECT_EQ(image.GetPixel(-1, 0), 0);

  image.SetPixel(130, 129, ink);
  EXPECT_EQ(image.CountTiles(), 1);
  EXPECT_TRUE(image.HasTile(1, 1));
  EXPECT_EQ(image.GetPixel(130, 129), ink);
  image.SetPixel(130, 129, 0);  // a present tile takes the zero and stays
  EXPECT_EQ(image.GetPixel(130, 129), 0);
  EXPECT_EQ(image.CountTiles(), 1);
}

TYPED_TEST(ImageTileDepth, FillAllCreatesEveryTileAlsoForZero) {
  TypeParam image;
  image.Resize(300, 200);
  image.FillAll(0);
  EXPECT_EQ(image.CountTiles(), 6);
  EXPECT_EQ(image.GetPixel(299, 199), 0);
}

TYPED_TEST(ImageTileDepth, StoreRowCreatesTilesOnlyForData) {
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam image;
  image.Resize(300, 200);
  image.LoadRow(0, 5, 300);
  EXPECT_FALSE(image.StoreRow(0, 5, 300));  // zeros over missing tiles
  EXPECT_EQ(image.CountTiles(), 0);

  image.SetPixel(140, 5, ink);
  image.SetPixel(141, 6, ink);
  ASSERT_TRUE(image.LoadRow(0, 5, 300));
  std::fill(image.RowBuffer(), image.RowBuffer() + image.RowBufferSize(), uint8_t(0));
  EXPECT_TRUE(image.StoreRow(0, 5, 300));  // zeros over a present tile overwrite it
  EXPECT_EQ(image.CountTiles(), 1);
  EXPECT_EQ(image.GetPixel(140, 5), 0);
  EXPECT_EQ(image.GetPixel(141, 6), ink);  // other rows of the tile are kept
}

TYPED_TEST(ImageTileDepth, StoreRowRefusesRowsOutsideTheImage) {
  TypeParam image;
  image.Resize(300, 200);
  std::fill(image.RowBuffer(), image.RowBuffer() + image.RowBufferSize(), uint8_t(0xFF));
  for (int y : {-1, 200, 255, 256, 100000}) EXPECT_FALSE(image.StoreRow(0, y, 300)) << y;
  EXPECT_EQ(image.CountTiles(), 0);
}

TYPED_TEST(ImageTileDepth, LoadRowReachesTheTileColumnPastTheSpanEnd) {
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam image;
  image.Resize(300, 200);
  image.SetPixel(260, 3, ink);
  // last = 256 / 128 = 2, so column 2 is loaded too.
  EXPECT_TRUE(image.LoadRow(0, 3, 256));
  EXPECT_FALSE(image.LoadRow(0, 3, 255));
  EXPECT_FALSE(image.LoadRow(-300, 3, 200));
  EXPECT_FALSE(image.LoadRow(0, 200, 300));
}

TYPED_TEST(ImageTileDepth, TileBoundsCoverOneCellPastEachTile) {
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam image;
  image.Resize(300, 200);
  EXPECT_TRUE(image.GetTileBounds().IsEmpty());
  image.SetPixel(130, 0, ink);
  EXPECT_EQ(image.GetTileBounds(), NRECT(128, 0, 129, 129));
}

// Tiles scattered over several blocks of the tile table, partial ones at
// the image's edges included, some made and then freed again: the bounds
// are those of every present tile's cell and one pixel past it.
TYPED_TEST(ImageTileDepth, TileBoundsFollowThePresentTilesAcrossBlocks) {
  const auto ink = DepthCase<TypeParam>::kInk;
  constexpr int kSide = TypeParam::kTileSide;
  TypeParam image;
  image.Resize(19 * kSide + 5, 11 * kSide + 70);
  const int cols = image.TileCols(), rows = image.TileRows();
  const auto expected = [&] {
    NRECT b;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (image.HasTile(c, r)) {
          b.UnionPoint(c * kSide, r * kSide);
          b.UnionPoint(c * kSide + kSide, r * kSide + kSide);
        }
    return b;
  };
  uint32_t state = 12345;
  const auto next = [&](int n) {
    state = state * 22695477u + 1;
    return int((state >> 16) % uint32_t(n));
  };
  for (int round = 0; round < 60; ++round) {
    image.FreeAllTiles();
    const int made = round % 6 == 0 ? round / 6 : 1 + next(12);
    for (int k = 0; k < made; ++k) {
      const int c = round % 5 == 0 ? (k % 2 ? cols - 1 : 0) : next(cols);
      const int r = round % 5 == 0 ? (k / 2 % 2 ? rows - 1 : 0) : next(rows);
      image.GetOrCreateTile(c, r);
      // Every other tile stays empty and is freed below, leaving its block.
      if (k % 2 == 0) image.SetPixel(c * kSide + next(5), r * kSide + next(70), ink);
    }
    if (round % 2) image.FreeEmptyTiles();
    SCOPED_TRACE(round);
    EXPECT_EQ(image.GetTileBounds(), expected());
  }
}

TYPED_TEST(ImageTileDepth, ContentBoundsAreTight) {
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam image;
  image.Resize(300, 200);
  image.FillAll(0);
  EXPECT_TRUE(image.GetContentBounds().IsEmpty());
  image.SetPixel(5, 7, ink);
  EXPECT_EQ(image.GetContentBounds(), NRECT(5, 7, 1, 1));
  image.SetPixel(250, 150, ink);
  EXPECT_EQ(image.GetContentBounds(), NRECT(5, 7, 246, 144));
}

TYPED_TEST(ImageTileDepth, AssignCopiesPresentTilesOnly) {
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam a, b;
  a.Resize(300, 200);
  a.SetPixel(1, 1, ink);
  a.SetPixel(299, 199, ink);
  b.Resize(50, 50);
  b.FillAll(ink);
  b.Assign(a);
  EXPECT_EQ(b.Width(), 300);
  EXPECT_EQ(b.CountTiles(), 2);
  EXPECT_EQ(b.GetPixel(1, 1), ink);
  EXPECT_EQ(b.GetPixel(299, 199), ink);
  EXPECT_EQ(b.GetPixel(2, 1), 0);
}

TYPED_TEST(ImageTileDepth, FreeEmptyTilesInRectLooksOneTileBeyond) {
  TypeParam image;
  image.Resize(512, 512);
  image.FillAll(0);
  EXPECT_TRUE(image.FreeEmptyTilesInRect(NRECT(0, 0, 128, 128)));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(image.HasTile(c, r), c > 1 || r > 1) << c << "," << r;
}

TYPED_TEST(ImageTileDepth, TileAccessOutsideTheGridIsNull) {
  TypeParam image;
  image.Resize(300, 200);
  EXPECT_EQ(image.GetOrCreateTile(-1, 0), nullptr);
  EXPECT_EQ(image.GetOrCreateTile(3, 0), nullptr);
  EXPECT_NE(image.GetOrCreateTile(2, 1), nullptr);
  EXPECT_EQ(image.GetTile(0, -1), nullptr);
  EXPECT_EQ(image.TileAtPixel(300, 0), nullptr);
  EXPECT_NE(image.TileAtPixel(299, 199), nullptr);
  EXPECT_FALSE(image.ReleaseTile(3, 0));
  EXPECT_TRUE(image.ReleaseTile(2, 1));
  EXPECT_EQ(image.CountTiles(), 0);
}

// Out of memory: every way of creating a tile throws and leaves the cell
// empty, so nothing is written through a tile without pixels; tiles already
// there are still handed out and written.
TYPED_TEST(ImageTileDepth, TileCreationWithoutMemoryThrowsAndStoresNothing) {
  using Tile = TypeParam;
  const auto ink = DepthCase<Tile>::kInk;
  const struct {
    const char* name;
    std::function<void(Tile&)> create;
  } ways[] = {
      {"GetOrCreateTile", [](Tile& t) { t.GetOrCreateTile(1, 1); }},
      {"GetOrCreateTileAt", [](Tile& t) { t.GetOrCreateTileAt(1, 1); }},
      {"GetOrCreateTileForOverwrite", [](Tile& t) { t.GetOrCreateTileForOverwrite(1, 1); }},
      {"SetPixel", [&](Tile& t) { t.SetPixel(130, 140, ink); }},
      {"StoreRow",
       [](Tile& t) {
         std::fill(t.RowBuffer(), t.RowBuffer() + t.RowBufferSize(), uint8_t(0xFF));
         t.StoreRow(0, 140, 300);
       }},
      {"FillAll", [&](Tile& t) { t.FillAll(ink); }},
  };
  for (const auto& way : ways) {
    Tile image;
    image.Resize(300, 200);
    image.SetPixel(5, 6, ink);  // tile (0, 0) is there before memory runs out
    {
      CImageAllocationLimit limit(0);
      EXPECT_THROW(way.create(image), std::bad_alloc) << way.name;
      EXPECT_FALSE(image.HasTile(1, 1)) << way.name;
      EXPECT_NE(image.GetOrCreateTile(0, 0), nullptr) << way.name;
      image.SetPixel(7, 6, ink);
    }
    EXPECT_EQ(image.GetPixel(7, 6), ink) << way.name;
    EXPECT_NE(image.GetOrCreateTile(1, 1), nullptr) << way.name;  // memory back
  }
}

TEST(CImageTile32, EmptinessLooksAtAlphaOnly) {
  CImageTile32 image;
  image.Resize(256, 128);
  image.SetPixel(3, 3, 0x00FFFFFFu);                         // transparent white
  image.SetPixel(130, 3, 0x01000000u);                       // barely visible black
  EXPECT_EQ(image.GetContentBounds(), NRECT(3, 3, 128, 1));  // colour bytes count as content
  EXPECT_TRUE(FreeTransparentTiles32(image));
  EXPECT_FALSE(image.HasTile(0, 0));
  EXPECT_TRUE(image.HasTile(1, 0));
  EXPECT_FALSE(FreeTransparentTiles32(image));
}

TEST(CImageTile32, BlendCreatesTilesOnlyForAColour) {
  CImageTile32 image;
  image.Resize(128, 128);
  image.BlendPixel(1, 1, 0, 255);
  image.BlendPixelOverOpaque(1, 1, 0, 255);
  EXPECT_EQ(image.CountTiles(), 0);
  image.BlendPixel(1, 1, 0xFF0000FFu, 255);
  EXPECT_EQ(image.GetPixel(1, 1), 0xFF0000FFu);
  image.BlendPixelOverOpaque(1, 1, 0xFFFF0000u, 255);  // colour copied, alpha kept
  EXPECT_EQ(image.GetPixel(1, 1), 0xFFFF0000u);
}

TEST(CImageTile32, HasNonOpaquePixelCountsMissingTiles) {
  CImageTile32 image;
  image.Resize(200, 100);
  EXPECT_TRUE(image.HasNonOpaquePixel());
  image.FillAll(0xFF000000u);
  EXPECT_FALSE(image.HasNonOpaquePixel());
  image.SetPixel(199, 99, 0xFE000000u);
  EXPECT_TRUE(image.HasNonOpaquePixel());
}

TEST(CImageTile8, BlendAndSweeps) {
  CImageTile8 image;
  image.Resize(300, 200);
  EXPECT_FALSE(image.HasAnyTile());
  image.BlendPixel(0, 0, 0, 128);
  EXPECT_FALSE(image.HasAnyTile());
  image.BlendPixel(0, 0, 200, 255);
  EXPECT_EQ(image.GetPixel(0, 0), 200);
  image.GetOrCreateTile(2, 1);
  EXPECT_TRUE(image.FreeEmptyTiles());
  EXPECT_EQ(image.CountTiles(), 1);
  EXPECT_FALSE(image.FreeEmptyTiles());
}

TEST(CImageTile1, ByteWritesAndClearSweeps) {
  CImageTile1 image;
  image.Resize(300, 300);
  image.SetByteAt(8, 0, 0);
  EXPECT_EQ(image.CountTiles(), 0);
  image.SetByteAt(8, 0, 0x81);
  EXPECT_EQ(image.GetPixel(8, 0), 1);
  EXPECT_EQ(image.GetPixel(9, 0), 0);
  EXPECT_EQ(image.GetPixel(15, 0), 1);

  image.GetOrCreateTile(2, 2);
  image.GetOrCreateTile(1, 1);
  EXPECT_TRUE(FreeClearTiles1InRect(image, NRECT(260, 260, 5, 5)));  // only (2, 2) is near
  EXPECT_TRUE(image.HasTile(1, 1));
  EXPECT_FALSE(image.HasTile(2, 2));
  EXPECT_TRUE(FreeClearTiles1(image));
  EXPECT_EQ(image.CountTiles(), 1);
  EXPECT_TRUE(image.HasTile(0, 0));

  // The sweep under a rect frees only the tiles the grid-aligned rect covers.
  CImageTile1 clear;
  clear.Resize(300, 300);
  clear.FillAll(0);
  EXPECT_TRUE(FreeClearTiles1InRect(clear, NRECT(0, 0, 128, 128)));
  EXPECT_FALSE(clear.HasTile(0, 0));
  EXPECT_EQ(clear.CountTiles(), 8);
  EXPECT_TRUE(FreeClearTiles1InRect(clear, NRECT(120, 130, 10, 10)));  // covers (0..1, 1)
  EXPECT_EQ(clear.CountTiles(), 6);
  EXPECT_TRUE(clear.HasTile(2, 1));
}

// The held bytes follow the tiles as they come and go: a pointer for each
// block of 8 x 8 cells always, a block once a tile is put into it, the row
// buffer once it is used, each present tile at its depth's size.
template <class TTile>
void CheckResidentBytes(int64_t tileBytes, int64_t rowBufferBytes) {
  constexpr int64_t kBlockBytes = 64 * 8;
  TTile image;
  EXPECT_EQ(image.ResidentBytes(), 0);
  image.Resize(1100, 200);  // 9 x 2 tiles: two blocks across
  const int64_t bare = 2 * 8;
  EXPECT_EQ(image.ResidentBytes(), bare);
  image.GetOrCreateTile(0, 0);
  image.GetOrCreateTileForOverwrite(2, 1);
  EXPECT_EQ(image.ResidentBytes(), bare + kBlockBytes + 2 * tileBytes);
  image.GetOrCreateTile(8, 1);
  EXPECT_EQ(image.ResidentBytes(), bare + 2 * kBlockBytes + 3 * tileBytes);
  image.FreeTile(0, 0);
  EXPECT_EQ(image.ResidentBytes(), bare + 2 * kBlockBytes + 2 * tileBytes);
  image.LoadRow(0, 5, 1100);
  EXPECT_EQ(image.ResidentBytes(), bare + 2 * kBlockBytes + 2 * tileBytes + rowBufferBytes);
  image.FreeAllTiles();
  EXPECT_EQ(image.ResidentBytes(), bare + rowBufferBytes);
  image.FreeAll();
  EXPECT_EQ(image.ResidentBytes(), 0);
}

TEST(CImageTile, ResidentBytesCountTilesTableAndRowBuffer) {
  CheckResidentBytes<CImageTile32>(128 * 128 * 4, 9 * 128 * 4);
  CheckResidentBytes<CImageTile8>(128 * 128, 9 * 128);
  CheckResidentBytes<CImageTile1>(128 * 128 / 8, 9 * 128 / 8);
}

// The largest page holds a few kilobytes while empty, and tiles on both
// sides of every block edge, at the far corner included, are their own.
TYPED_TEST(ImageTileDepth, LargestImageHoldsATableOnlyWhereTilesAre) {
  const auto ink = DepthCase<TypeParam>::kInk;
  TypeParam image;
  image.Resize(32760, 32760);
  EXPECT_LE(image.ResidentBytes(), 8 * 1024);
  const int cells[][2] = {{0, 0}, {7, 7}, {8, 7}, {7, 8}, {8, 8}, {255, 255}, {255, 0}, {0, 255}};
  for (const auto& c : cells) image.SetPixel(c[0] * 128 + 1, c[1] * 128 + 2, ink);
  EXPECT_EQ(image.CountTiles(), 8);
  for (const auto& c : cells) {
    EXPECT_EQ(image.GetPixel(c[0] * 128 + 1, c[1] * 128 + 2), ink) << c[0] << "," << c[1];
    EXPECT_EQ(image.GetPixel(c[0] * 128 + 2, c[1] * 128 + 2), 0) << c[0] << "," << c[1];
  }
  EXPECT_EQ(image.GetTileBounds(), NRECT(0, 0, 32768 + 1, 32768 + 1));
  image.FreeAllTiles();
  EXPECT_EQ(image.CountTiles(), 0);
  EXPECT_LE(image.ResidentBytes(), 8 * 1024);
}

// Threads creating tiles in different cells of the same blocks at once keep
// every tile (a block made twice at once keeps one of the two).
TEST(CImageTile, TilesMadeFromSeveralThreadsAtOnceAreAllKept) {
  for (int round = 0; round < 20; ++round) {
    CImageTile32 image;
    image.Resize(16 * 128, 16 * 128);  // four blocks
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&image, t] {
        for (int cell = t; cell < 256; cell += 4) {
          CImage32* tile = cell % 2 ? image.GetOrCreateTileForOverwrite(cell % 16, cell / 16)
                                    : image.GetOrCreateTile(cell % 16, cell / 16);
          tile->SetPixel(0, 0, 0xFF000000u | uint32_t(cell));
        }
      });
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(image.CountTiles(), 256) << "round " << round;
    for (int cell = 0; cell < 256; ++cell)
      ASSERT_EQ(image.GetPixel(cell % 16 * 128, cell / 16 * 128), 0xFF000000u | uint32_t(cell));
  }
}

}  // namespace
}  // namespace gesk
