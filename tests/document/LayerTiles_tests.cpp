/*
 * Checks the per-depth layer helpers at 32, 8 and 1 bit through one typed suite whose bodies run
 * once for each tile store. VisitLayerTiles picks a store from the layer's run-time kind and
 * passes it to a generic callable, which finds the matching static helpers through LayerTilesOf.
 * The erase, clear and free helpers then run on bare stores, without a layer. A vector layer,
 * which is not visited, has a plain test of its own.
 */
#include "document/LayerTiles.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace gesk {
namespace {

template <class TTiles>
class LayerTilesTest : public ::testing::Test {};
using Depths = ::testing::Types<CImageTile32, CImageTile8, CImageTile1>;
TYPED_TEST_SUITE(LayerTilesTest, Depths);

// The store and thumbnail each kind keeps its pixels and picture in.
const void* StoreOf(CMangaLayer& layer) {
  switch (layer.GetType()) {
    case kLayer32:
      return &layer.GetTile32();
    case kLayer8:
      return &layer.GetTile8();
    default:
      return &layer.GetTile1();
  }
}
const void* ThumbnailOf(CMangaLayer& layer) {
  // Layers of 8 and 1 bit share the 8-bit thumbnail.
  if (layer.GetType() == kLayer32) return &layer.GetThumbnail32();
  return &layer.GetThumbnail8();
}

TYPED_TEST(LayerTilesTest, VisitsTheStoreOfTheLayersKindWithItsPyramidAndThumbnail) {
  CMangaLayer layer;
  layer.SetKind(LayerTiles<TypeParam>::kKind);
  int calls = 0;
  // The callable is compiled for all three stores but must run for just one. D::kKind differs by
  // store, so the returned value tells which one was taken.
  const int32_t visited = VisitLayerTiles(layer, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    ++calls;
    EXPECT_EQ(static_cast<const void*>(&tiles), StoreOf(layer));
    EXPECT_EQ(D::Mipmap(layer).GetBase(), &tiles);
    EXPECT_EQ(static_cast<const void*>(&D::Thumbnail(layer)), ThumbnailOf(layer));
    return D::kKind;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(visited, layer.GetType());

  // A const layer hands out its store read-only.
  const CMangaLayer& shown = layer;
  const bool readOnly = VisitLayerTiles(shown, [&](auto& tiles) {
    EXPECT_EQ(static_cast<const void*>(&tiles), StoreOf(layer));
    return std::is_const_v<std::remove_reference_t<decltype(tiles)>>;
  });
  EXPECT_TRUE(readOnly);
}

TEST(LayerTiles, AVectorLayerIsNotVisited) {
  CMangaLayer layer;
  // The 32-bit store has a size, so the skip below rests on the layer's kind and not on an empty
  // store.
  ASSERT_TRUE(layer.GetTile32().Resize(16, 16));
  layer.SetKind(kLayerVector);
  int calls = 0;
  // A run would return at least 7, so 0 shows that the callable was skipped. The next call covers
  // a callable that returns nothing.
  EXPECT_EQ(VisitLayerTiles(layer, [&](auto&) { return ++calls + 6; }), 0);
  VisitLayerTiles(layer, [&](auto&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// 1 where a pixel still shows ink: alpha at 32 bits, the value below.
template <class TTiles>
int Ink(const TTiles& tiles, int x, int y) {
  if constexpr (std::is_same_v<TTiles, CImageTile32>) return tiles.GetPixel(x, y) >> 24 != 0;
  return tiles.GetPixel(x, y) != 0;
}

TYPED_TEST(LayerTilesTest, EraseUnderClearsTheCoveredPixelsAndClearRectItsRect) {
  using D = LayerTiles<TypeParam>;
  TypeParam tiles;
  ASSERT_TRUE(tiles.Resize(6, 6));
  if constexpr (D::kKind == kLayer32)
    tiles.FillAll(0xFF336699u);
  else if constexpr (D::kKind == kLayer8)
    tiles.FillAll(200);
  else
    tiles.FillAll(1);
  // Full coverage on the mask's 2 x 2 block at (1, 1), lands at (3, 2); the
  // mask's edge around it is uncovered.
  CImageTile8 mask;
  ASSERT_TRUE(mask.Resize(4, 4));
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) mask.SetPixel(x, y, 255);
  D::EraseUnder(tiles, 2, 1, mask, 0, 0, 4, 4);
  D::ClearRect(tiles, 0, 5, 2, 1);
  const char* want[6] = {"111111", "111111", "111001", "111001", "111111", "001111"};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(Ink(tiles, x, y), want[y][x] - '0') << "at " << x << ", " << y;
}

TYPED_TEST(LayerTilesTest, FreesTheEmptyTilesTheRectMeetsAndKeepsTheRest) {
  using D = LayerTiles<TypeParam>;
  TypeParam tiles;
  ASSERT_TRUE(tiles.Resize(4 * 128, 128));
  // Tiles are 128 pixels wide, so x = 130 lies in tile 1 and the rect, x 10 to 209, ends there.
  // Tile 3 is just as empty as tile 0 but must stay, being outside the rect.
  for (int col : {0, 1, 3}) ASSERT_NE(tiles.GetOrCreateTile(col, 0), nullptr);
  // One inked pixel in the second tile; the rect meets the first two.
  if constexpr (D::kKind == kLayer32)
    tiles.SetPixel(130, 5, 0xFF000000u);
  else
    tiles.SetPixel(130, 5, 1);
  D::FreeEmptyTilesInRect(tiles, NRECT(10, 10, 200, 20));
  EXPECT_FALSE(tiles.HasTile(0, 0));
  EXPECT_TRUE(tiles.HasTile(1, 0));
  EXPECT_TRUE(tiles.HasTile(3, 0));
}

}  // namespace
}  // namespace gesk
