#include "view/ScrollCache.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

NRECT TileAt(int x, int y) { return NRECT(x, y, 256, 256); }

// Claims the tile and marks its pixels with `mark`.
void Fill(CScrollCache& cache, int x, int y, double s, uint32_t mark) {
  TScrollCacheEntry* e = cache.Claim(TileAt(x, y), s);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->image, nullptr);
  ASSERT_EQ(e->image->Width(), CScrollCache::kTile);
  e->image->Fill(mark);
}

uint32_t MarkOf(CScrollCache& cache, int x, int y, double s) {
  TScrollCacheEntry* e = cache.Find(TileAt(x, y), s);
  return e ? e->image->RowAddress(0)[0] : 0;
}

// A full cache gives up the tile used longest ago; an emptied entry is
// taken before any full one.
TEST(CScrollCache, TheLeastRecentlyUsedTileMakesRoom) {
  CScrollCache cache;
  cache.Alloc(3);
  Fill(cache, 0, 0, 1, 1);
  Fill(cache, 256, 0, 1, 2);
  Fill(cache, 512, 0, 1, 3);
  EXPECT_EQ(MarkOf(cache, 0, 0, 1), 1u);  // the first is the latest used now
  Fill(cache, 768, 0, 1, 4);
  EXPECT_EQ(MarkOf(cache, 256, 0, 1), 0u);  // the second gave way
  EXPECT_EQ(MarkOf(cache, 0, 0, 1), 1u);
  EXPECT_EQ(MarkOf(cache, 512, 0, 1), 3u);
  EXPECT_EQ(MarkOf(cache, 768, 0, 1), 4u);

  // A tile that could not be made whole is dropped (it took the oldest
  // entry), and its entry is the next taken: the other two tiles stay.
  TScrollCacheEntry* dropped = cache.Claim(TileAt(0, 256), 1);
  ASSERT_NE(dropped, nullptr);
  cache.Drop(*dropped);
  EXPECT_EQ(MarkOf(cache, 0, 256, 1), 0u);
  Fill(cache, 256, 256, 1, 5);
  EXPECT_EQ(MarkOf(cache, 256, 256, 1), 5u);
  const int kept = (MarkOf(cache, 0, 0, 1) != 0) + (MarkOf(cache, 512, 0, 1) != 0) +
                   (MarkOf(cache, 768, 0, 1) != 0);
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(cache.Count(), 3);
}

// A tile answers only for its own place and mip scale, and counts its hits.
TEST(CScrollCache, ATileIsFoundOnlyAtItsPlaceAndScale) {
  CScrollCache cache;
  cache.Alloc(4);
  Fill(cache, 512, 256, 0.5, 7);
  const struct {
    int x, y;
    double s;
    bool found;
  } cases[] = {{512, 256, 0.5, true},
               {512, 256, 1, false},
               {512, 0, 0.5, false},
               {0, 256, 0.5, false},
               {512, 256, 0.25, false}};
  for (const auto& c : cases)
    EXPECT_EQ(cache.Find(TileAt(c.x, c.y), c.s) != nullptr, c.found)
        << c.x << "," << c.y << " at " << c.s;
  EXPECT_EQ(cache.Find(TileAt(512, 256), 0.5)->useCount, 2);
  // Without entries there is nothing to find or fill.
  CScrollCache none;
  EXPECT_EQ(none.Find(TileAt(0, 0), 1), nullptr);
  EXPECT_EQ(none.Claim(TileAt(0, 0), 1), nullptr);
}

// Every way the document or the view's sizing changes empties every tile;
// what leaves them alone keeps them all.
TEST(CScrollCache, AChangeEmptiesEveryTileAndNothingElseDoes) {
  const auto filled = [] {
    CScrollCache cache;
    cache.Alloc(2);
    Fill(cache, 0, 0, 1, 1);
    Fill(cache, 256, 0, 1, 2);
    return cache;
  };
  const auto tiles = [](CScrollCache& cache) {
    return (MarkOf(cache, 0, 0, 1) != 0) + (MarkOf(cache, 256, 0, 1) != 0);
  };
  TComposeStamp a, b;
  a.words = {1, 2};
  b.words = {1, 3};

  CScrollCache cache;
  cache.Alloc(2);
  {
    TComposeStamp now = a;
    EXPECT_TRUE(cache.Renew(now, false));  // never stamped
  }
  Fill(cache, 0, 0, 1, 1);
  Fill(cache, 256, 0, 1, 2);
  {
    TComposeStamp now = a;
    EXPECT_FALSE(cache.Renew(now, false));
    EXPECT_EQ(tiles(cache), 2);
    now = b;
    EXPECT_TRUE(cache.Renew(now, false));
    EXPECT_EQ(now, a);  // the old stamp handed back
    EXPECT_EQ(tiles(cache), 0);
  }
  Fill(cache, 0, 0, 1, 1);
  {
    TComposeStamp now = b;
    EXPECT_TRUE(cache.Renew(now, true));  // forced: a preview runs
    EXPECT_EQ(tiles(cache), 0);
  }
  Fill(cache, 0, 0, 1, 1);
  cache.ForgetStamp();
  {
    TComposeStamp now = b;
    EXPECT_TRUE(cache.Renew(now, false));  // another document
  }

  CScrollCache counted = filled();
  counted.ClearOnChange(0);
  EXPECT_EQ(tiles(counted), 2);
  counted.ClearOnChange(5);
  EXPECT_EQ(tiles(counted), 0);
  Fill(counted, 0, 0, 1, 1);
  counted.ClearOnChange(5);
  EXPECT_EQ(tiles(counted), 1);

  CScrollCache resized = filled();
  resized.Alloc(2);
  EXPECT_EQ(tiles(resized), 0);
  resized = filled();
  resized.Alloc(5);
  EXPECT_EQ(tiles(resized), 0);
  EXPECT_EQ(resized.Count(), 5);
}

}  // namespace
}  // namespace gesk
