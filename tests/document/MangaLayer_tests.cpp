/*
 * Exercises a single CMangaLayer, mostly standing alone beside a small document that supplies the
 * canvas size and settings. The tests paint straight into the layer's 32-, 8- or 1-bit tile store,
 * run one operation, and read back the store, offset, pyramid, thumbnails or histograms. Writing
 * to a store does not refresh what is derived from it, so tests that look at thumbnails or copied
 * levels call a refresh first. Geometry tests rely on canvas position = store position + layer
 * offset, with tiles of 128 x 128 pixels. Randomised tests use fixed seeds, so a failure repeats.
 */
#include "document/MangaLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "base/Parallel.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

namespace gesk {
namespace {

// A document of the given canvas size with default settings.
struct Doc {
  // Declared before the engine, which takes its address: members are built in this order and
  // destroyed in reverse, so the system outlives the engine.
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  Doc(int w, int h) { engine.SetCanvasSize(w, h); }
};

// Gives a layer that was not inserted through the engine the setup it needs: document, kind, one
// sized store and bound pyramids. w and h may differ from the canvas, which the shift and rotate
// tests use for stores that reach beyond it.
void MakeRaster(CMangaLayer& layer, Doc& doc, int kind, int w, int h) {
  layer.SetDocument(&doc.engine);
  layer.SetKind(kind);
  if (kind == kLayer32) layer.GetTile32().Resize(w, h);
  if (kind == kLayer8) layer.GetTile8().Resize(w, h);
  if (kind == kLayer1) layer.GetTile1().Resize(w, h);
  // All three pyramids are bound, not just the one of the layer's kind, because an 8-bit layer
  // also draws its screen in the 1-bit store and a bit-depth reduction moves the pixels to another
  // store.
  layer.GetMipmap32().SetSource(&layer.GetTile32());
  layer.GetMipmap8().SetSource(&layer.GetTile8());
  layer.GetMipmap1().SetSource(&layer.GetTile1());
}

void FillRect32(CImageTile32& t, int x, int y, int w, int h, uint32_t c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) t.SetPixel(i, j, c);
}

TEST(CMangaLayer, NewLayerDefaults) {
  CMangaLayer layer;
  EXPECT_EQ(layer.GetType(), kLayer32);
  EXPECT_EQ(layer.GetMode(), 0);
  EXPECT_TRUE(layer.IsVisible());
  EXPECT_EQ(layer.GetAlpha(), 255);
  EXPECT_EQ(layer.GetColor(), 0xFF000000u);
  EXPECT_EQ(layer.GetHalftoneType(), 0);
  EXPECT_EQ(layer.GetHalftoneLine(), 60);
  EXPECT_EQ(layer.GetGroup(), -1);
  EXPECT_EQ(layer.GetId(), 0);
  EXPECT_EQ(layer.GetWidth(), 0);  // the 32bpp store is still 0 x 0
  EXPECT_FALSE(layer.IsChanged());
  layer.SetKind(kLayerVector);
  // A vector layer has no pixel store to take a size from and reports 1 x 1, never 0.
  EXPECT_EQ(layer.GetWidth(), 1);
  EXPECT_EQ(layer.GetHeight(), 1);
  EXPECT_EQ(layer.GetThumbnail32().Width(), 1);
}

TEST(CMangaLayer, DocumentHoldsAtMost256Layers) {
  class_array2<CMangaLayer, 256> layers;
  for (int i = 0; i < 256; ++i) ASSERT_NE(layers.Add(), nullptr);
  // Add number 257 returns null and leaves both the count and the current index as they were.
  EXPECT_EQ(layers.Add(), nullptr);
  EXPECT_EQ(layers.GetCount(), 256);
  EXPECT_EQ(layers.GetCurrentIndex(), 255);
}

TEST(CMangaLayer, BlendModeMapsToCompositorKind) {
  // The ops do not rise with the mode: mode 3 gives 27 while mode 4 gives 25, so the mapping
  // cannot be a plain offset. Modes outside the known ones, here 7 and -1, get the ops of mode 0.
  const struct {
    int mode, op, clipOp;
  } cases[] = {{0, 22, 6}, {1, 23, 8},  {2, 24, 7}, {3, 27, 11},
               {4, 25, 9}, {5, 26, 10}, {7, 22, 6}, {-1, 22, 6}};
  for (const auto& c : cases) {
    CMangaLayer layer;
    layer.GetProperties().mode = c.mode;
    EXPECT_EQ(layer.GetBlendOp(), c.op) << c.mode;
    EXPECT_EQ(layer.GetClipBlendOp(), c.clipOp) << c.mode;
  }
}

TEST(CMangaLayer, ShiftConstrainsPendingMoveToTheLargerAxis) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  CMangaLayer layer;
  layer.SetMoveOffset(10.0, -30.0);
  EXPECT_EQ(layer.GetMoveOffsetX(), 10.0);
  // The key is looked at when the offset is read, not when it is set: the same stored (10, -30)
  // now reads as (0, -30), since 30 is the larger distance.
  platform.keys.SetKeyDown(VK_SHIFT, true);
  EXPECT_EQ(layer.GetMoveOffsetX(), 0.0);
  EXPECT_EQ(layer.GetMoveOffsetY(), -30.0);
  // On a tie neither axis is larger, and both are kept even with the key down.
  layer.SetMoveOffset(5.0, 5.0);
  EXPECT_EQ(layer.GetMoveOffsetX(), 5.0);
  EXPECT_EQ(layer.GetMoveOffsetY(), 5.0);
}

TEST(CMangaLayer, MarkChangedTakesTheTick) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  platform.tick.Set(12345);
  CMangaLayer layer;
  layer.MarkChanged();
  EXPECT_TRUE(layer.IsChanged());
  EXPECT_EQ(layer.GetChangeTick(), 12345u);
  // Updating the histograms also clears the changed flag, so code that still needs the flag has to
  // read it first.
  layer.UpdateHistograms();
  EXPECT_FALSE(layer.IsChanged());
}

TEST(CMangaLayer, OffsetTileAlignment) {
  CMangaLayer layer;
  // -256 is two whole tiles of 128; -200 falls inside a tile.
  layer.SetOffset(-256, 0);
  EXPECT_TRUE(layer.IsOffsetTileAligned());
  layer.SetOffset(-200, 0);
  EXPECT_FALSE(layer.IsOffsetTileAligned());
}

TEST(CMangaLayer, VectorInsertIndexFollowsMarks) {
  CMangaLayer layer;
  layer.SetKind(kLayerVector);
  // A new object goes one place above the highest marked one, and to 0 in an empty list. Current
  // object 3 gives 4, marks {1, 3} give 4, and marks {0, 2} give 3.
  EXPECT_EQ(layer.GetVectorInsertIndex(), 0);
  for (int i = 0; i < 5; ++i) layer.GetVectorList().Add();
  layer.GetVectorList().SetCurrent(3);
  EXPECT_EQ(layer.GetVectorInsertIndex(), 4);
  layer.SetMarkedObjects({1, 3});
  EXPECT_EQ(layer.GetVectorInsertIndex(), 4);
  layer.SetMarkedObjects({0, 2});
  EXPECT_EQ(layer.GetVectorInsertIndex(), 3);
}

TEST(CMangaLayer, CopyPropertiesKeepsObjectMarks) {
  Doc doc(100, 100);
  CMangaLayer source;
  source.SetKind(kLayerVector);
  source.SetName("ink");
  for (int i = 0; i < 3; ++i) source.GetVectorList().Add()->GetProp().kind = i + 1;
  // Object 0 is marked by being made current and object 2 by its flag. The copy must carry both
  // marks, leave object 1 unmarked, and have 2 as its current object.
  source.GetVectorList().SetCurrent(0);
  source.GetVectorList().SetFlag(2, true);

  CMangaLayer copy;
  copy.CopyProperties(source, &doc.engine);
  const CVectorList& objects = copy.GetVectorList();
  ASSERT_EQ(objects.GetCount(), 3);
  EXPECT_TRUE(objects.IsFlagged(0));
  EXPECT_FALSE(objects.IsFlagged(1));
  EXPECT_TRUE(objects.IsFlagged(2));
  EXPECT_EQ(objects.GetCurrentIndex(), 2);
  EXPECT_EQ(objects.GetItem(1)->GetType(), 2);
  EXPECT_EQ(objects.GetItem(1)->GetDocument(), &doc.engine);
  // The objects are duplicated, not shared, so editing the copy cannot alter the source.
  EXPECT_NE(objects.GetItem(1), source.GetVectorList().GetItem(1));
  EXPECT_EQ(copy.GetNameString(), "ink");
  EXPECT_EQ(copy.GetDocument(), &doc.engine);
}

TEST(CMangaLayer, MarkedObjectQueries) {
  CMangaLayer layer;
  layer.SetKind(kLayerVector);
  CVectorList& list = layer.GetVectorList();
  const int kinds[] = {21, 1, 21, 30};
  for (int k : kinds) list.Add()->GetProp().kind = k;
  list.GetItem(0)->GetPoints() = {{0, 0}, {10, 0}};
  list.GetItem(2)->GetPoints() = {{0, 20}, {0, 40}};
  layer.SetMarkedObjects({0, 2});
  int kind = -1;
  EXPECT_TRUE(layer.GetMarkedObjectsKind(kind));
  EXPECT_EQ(kind, 21);
  double x, y;
  // The centre is that of the points, not of their bounding box: x = (0 + 10 + 0 + 0) / 4 = 2.5
  // and y = (0 + 0 + 20 + 40) / 4 = 15, where the box would give (5, 20).
  EXPECT_EQ(layer.GetMarkedPathCentre(x, y), 2);
  EXPECT_DOUBLE_EQ(x, 2.5);
  EXPECT_DOUBLE_EQ(y, 15.0);
  EXPECT_TRUE(layer.HasMarkedPathObject());
  EXPECT_TRUE(layer.CanMove());

  // Objects 0 and 1 are of kinds 21 and 1; a mixed selection has no common kind.
  layer.SetMarkedObjects({0, 1});
  EXPECT_FALSE(layer.GetMarkedObjectsKind(kind));
  layer.SetMarkedObjects({3});
  EXPECT_FALSE(layer.CanMove());  // only the comic guide is marked
  layer.GetProperties().locked = 1;
  EXPECT_FALSE(layer.HasMarkedPathObject());

  layer.GetProperties().locked = 0;
  layer.SetMarkedObjects({0, 3});
  // Removing 0 and 3 together must not be upset by the indices shifting after the first removal:
  // the objects left are the old 1 and 2, in their old order.
  layer.DeleteMarkedObjects();
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetItem(0)->GetType(), 1);
  EXPECT_EQ(list.GetItem(1)->GetType(), 21);
}

TEST(CMangaLayer, MemoryUseCountsTilesAndViewCache) {
  CMangaLayer layer;
  layer.GetTile32().Resize(1000, 800);
  // Pixels 0, 128 and 256 lie in three different tiles, so three tiles are allocated although only
  // three pixels are set.
  for (int i = 0; i < 3; ++i) layer.GetTile32().SetPixel(i * 128, 0, 0xFF000000);
  EXPECT_EQ(layer.GetMemoryUse(), 3 * 65536 + 4);
  // A dense 32760 x 32760 layer is 65536 tiles: 4 GiB, beyond 32 bits.
  EXPECT_EQ(LayerTileBytes(65536, kLayer32), int64_t(4) << 30);
  EXPECT_EQ(LayerTileBytes(3, kLayer8), 3 * 16384);
  // At one bit a pixel a tile is 128 * 128 / 8 = 2048 bytes.
  EXPECT_EQ(LayerTileBytes(3, kLayer1), 3 * 2048);
}

// Fills left to the view cache are painted, in order over their rects, by
// the first read from any thread, as painting them at once would; dropped,
// the cache stays as it was; left again, the later ones replace them.
TEST(CMangaLayer, FillsLeftToTheViewCacheArePaintedByTheFirstRead) {
  // The fills overlap and differ in alpha, so painting them in another order would show. They also
  // hang over the edges of the 53 x 31 cache, at x = -5, y = -2 and past the bottom, which makes
  // clipping part of the test.
  const std::vector<TFlatFill> fills = {{NRECT(-5, 3, 40, 20), 0xFF112233u, 255},
                                        {NRECT(10, -2, 30, 50), 0x80A0B0C0u, 90},
                                        {NRECT(20, 10, 33, 9), 0xFF00FF00u, 200}};
  const std::vector<TFlatFill> other = {{NRECT(0, 0, 7, 7), 0xFFFFFFFFu, 255}};
  const NRECT whole(0, 0, 53, 31);
  const std::vector<NRECT> pieces = {NRECT(0, 0, 53, 4), NRECT(5, 8, 20, 30), NRECT(40, 2, 9, 9)};
  struct TCase {
    const char* name;
    std::vector<NRECT> rects;
    bool drop, again;
  } cases[] = {{"whole", {whole}, false, false},
               {"pieces over a picture", pieces, false, false},
               {"dropped", pieces, true, false},
               {"left again", {whole}, false, true}};
  std::mt19937 random(7);
  for (const TCase& c : cases) {
    for (const int threads : {1, 3}) {
      CMangaLayer layer;
      // Gives access to the cache without painting fills that are still waiting; GetViewCache
      // would paint them.
      CReusedImage32& cache = layer.GetViewCacheUnpainted();
      ASSERT_TRUE(cache.Resize(whole.width, whole.height));
      // Noise under the fills shows up a pixel that was painted outside the rects, or a cache that
      // was cleared instead of painted over.
      for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) cache.SetPixel(x, y, uint32_t(random()));
      // Copied before any fills are left, so it holds the bare picture and can be painted directly
      // for comparison.
      CImage32 want(cache);
      layer.LeaveViewCacheFills(fills, c.rects);
      if (c.drop) layer.DropViewCacheFills();
      if (c.again) layer.LeaveViewCacheFills(other, c.rects);
      // When fills are left twice, the expected picture has only the second set; the first must
      // leave no trace.
      if (!c.drop)
        for (const NRECT& r : c.rects)
          CMangaVector::PaintFlatFills(want, c.again ? other : fills, r);
      EXPECT_EQ(layer.HasViewCacheFillsLeft(), !c.drop) << c.name;
      SetThreadCap(threads);
      std::vector<CImage32> seen(6);
      // Six reads with a grain of 1 may run at once on several threads. Whichever comes first
      // paints, and the others must neither paint again nor copy a half-painted cache; a second
      // pass of the translucent fills would change the colours.
      ParallelFor(0, int(seen.size()), 1, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
          const CImage32& read = layer.GetViewCache();
          seen[size_t(i)].Resize(read.Width(), read.Height());
          seen[size_t(i)].CopyImage(0, 0, read);
        }
      });
      // The cap outlives this test's objects, so it is put back for the code that runs next.
      SetThreadCap(0);
      EXPECT_FALSE(layer.HasViewCacheFillsLeft()) << c.name;
      for (const CImage32& read : seen)
        for (int y = 0; y < whole.height; ++y)
          ASSERT_TRUE(
              std::equal(want.RowAddress(y), want.RowAddress(y) + whole.width, read.RowAddress(y)))
              << c.name << " threads " << threads << " row " << y;
    }
  }
}

TEST(CMangaLayer, ThumbnailsFitTheBox) {
  Doc doc(100, 50);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer32, 100, 50);
  layer.ResizeThumbnails();
  // The longer side fills the 36-pixel box and the other keeps the proportion: 50 * 36 / 100 = 18.
  // The 8-bit thumbnail is sized too, although the layer is 32-bit.
  EXPECT_EQ(layer.GetThumbnail32().Width(), 36);
  EXPECT_EQ(layer.GetThumbnail32().Height(), 18);
  EXPECT_EQ(layer.GetThumbnail8().Width(), 36);
  FillRect32(layer.GetTile32(), 0, 0, 100, 50, 0xFF00FF00);
  layer.RefreshAll();
  EXPECT_EQ(layer.GetThumbnail32().GetPixel(10, 10), 0xFF00FF00u);
}

// Pixels of the rect (clipped to the layer) set from v: opaque colours,
// grey levels that are never 0, set bits.
void FillKind(CMangaLayer& layer, int x, int y, int w, int h, uint32_t v) {
  // The rect may start at negative positions or lie wholly outside the layer; the clamped bounds
  // then cross and nothing is painted.
  for (int j = std::max(y, 0); j < std::min(y + h, layer.GetHeight()); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, layer.GetWidth()); ++i) {
      if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(i, j, v | 0xFF000000u);
      if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(i, j, uint8_t(v | 1));
      if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(i, j, 1);
    }
}

// The layer's thumbnails are the ones drawn whole from its pixels now.
void ExpectWholeThumbnails(CMangaLayer& layer) {
  const CImage32& shown32 = layer.GetThumbnail32();
  const CImage8& shown8 = layer.GetThumbnail8();
  // Both references are cleared before drawing, so a pixel that RenderThumbnail does not touch
  // counts as 0 and stale content in the shown thumbnail is caught.
  CImage32 whole32(shown32.Width(), shown32.Height());
  CImage8 whole8(shown8.Width(), shown8.Height());
  whole32.Fill(0);
  whole8.Fill(0);
  layer.RenderThumbnail(whole32, whole8);
  for (int y = 0; y < whole32.Height(); ++y)
    for (int x = 0; x < whole32.Width(); ++x) {
      // A failed ASSERT leaves only this helper, not the test that called it, which is why the
      // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
      ASSERT_EQ(shown32.GetPixel(x, y), whole32.GetPixel(x, y)) << x << "," << y;
      ASSERT_EQ(shown8.GetPixel(x, y), whole8.GetPixel(x, y)) << x << "," << y;
    }
}

// A raster layer of kind n % 3 (32-, 8-, 1-bit) and of random size, a third
// of it painted, with its caches built.
struct TPaintedLayer {
  // The order of these members matters: w and h are drawn from the generator before doc is built
  // from them, and doc must exist before the layer is attached to it.
  int kind, w, h;
  Doc doc;
  CMangaLayer layer;
  TPaintedLayer(std::mt19937& rng, int n)
      : kind(n % 3 == 0 ? kLayer32 : n % 3 == 1 ? kLayer8 : kLayer1),
        w(60 + int(rng() % 1200)),
        h(60 + int(rng() % 1200)),
        doc(w, h) {
    MakeRaster(layer, doc, kind, w, h);
    // The thumbnails get their size before RefreshAll draws into them.
    layer.ResizeThumbnails();
    const int x = int(rng() % w);
    const int y = int(rng() % h);
    const auto v = rng();
    // The rect can run past the right or bottom edge; FillKind clips it.
    FillKind(layer, x, y, w / 3, h / 3, v);
    layer.RefreshAll();
  }
};

// An edit inside one tile cell, refreshed by its region, leaves the
// thumbnail as one drawn whole: every thumbnail pixel whose footprint takes
// in the cell is redrawn. Layers of each kind and of sizes whose thumbnail
// steps fall between pixels, drawn from the store or from the pyramid.
TEST(CMangaLayer, RegionRefreshMatchesTheWholeThumbnail) {
  std::mt19937 rng(615);
  for (int n = 0; n < 30; ++n) {
    TPaintedLayer painted(rng, n);
    CMangaLayer& layer = painted.layer;
    const int w = painted.w, h = painted.h;
    SCOPED_TRACE(testing::Message() << "layer " << n << " kind " << painted.kind << " " << w << "x"
                                    << h);
    // (w + 127) / 128 is the number of tile columns rounded up: a width of 300 gives 3, so cx is
    // 0, 128 or 256. The last cell may lie partly outside the layer.
    const int cx = 128 * int(rng() % ((w + 127) / 128)), cy = 128 * int(rng() % ((h + 127) / 128));
    FillKind(layer, cx, cy, 128, 128, rng());
    // This one call has to bring both the pyramid and the thumbnail up to date for the cell.
    layer.RefreshRect(cx, cy, 128, 128);
    ASSERT_NO_FATAL_FAILURE(ExpectWholeThumbnails(layer));
  }
}

// The same for a thumbnail drawn again over any rect, its edges anywhere
// (between the pyramid's 4 x 4 blocks, past the layer) and as small as one
// pixel, once the pyramid under it is brought up to date.
TEST(CMangaLayer, ThumbnailOfAnyRectMatchesTheWholeThumbnail) {
  std::mt19937 rng(616);
  for (int n = 0; n < 30; ++n) {
    TPaintedLayer painted(rng, n);
    CMangaLayer& layer = painted.layer;
    const int w = painted.w, h = painted.h;
    SCOPED_TRACE(testing::Message() << "layer " << n << " kind " << painted.kind << " " << w << "x"
                                    << h);
    // The six edits build up on one layer, so a thumbnail pixel missed in one round can still be
    // caught in a later one.
    for (int k = 0; k < 6; ++k) {
      // Corners range from 20 pixels before the layer to 19 past its far edge. The first three
      // rounds use sides of 1 to 6 pixels, the others up to 200.
      const int x = int(rng() % (w + 40)) - 20, y = int(rng() % (h + 40)) - 20;
      const int rw = 1 + int(rng() % (k < 3 ? 6 : 200)), rh = 1 + int(rng() % (k < 3 ? 6 : 200));
      SCOPED_TRACE(testing::Message() << "rect " << x << "," << y << " " << rw << "x" << rh);
      FillKind(layer, x, y, rw, rh, rng());
      layer.RefreshMipmapsRect(x, y, rw, rh);
      layer.RefreshThumbnailRect(x, y, rw, rh);
      ASSERT_NO_FATAL_FAILURE(ExpectWholeThumbnails(layer));
    }
  }
}

TEST(CMangaLayer, ShiftAndTrimKeepsContentLeavingTheCanvas) {
  Doc doc(1000, 800);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer32, 1000, 800);
  FillRect32(layer.GetTile32(), 100, 100, 50, 50, 0xFFFF0000);
  // The content moves from x = 100 to -200 on the canvas. The offset becomes the next multiple of
  // 128 at or below that, -256, so the content sits at -200 + 256 = 56 in the store, and the width
  // is 256 + 1000 = 1256.
  layer.ShiftAndTrim(-300, 0);
  EXPECT_EQ(layer.GetOffsetX(), -256);
  EXPECT_EQ(layer.GetOffsetY(), 0);
  EXPECT_EQ(layer.GetWidth(), 1256);
  EXPECT_EQ(layer.GetHeight(), 800);
  const NRECT content = layer.GetTile32().GetContentBounds();
  EXPECT_EQ(content, NRECT(56, 100, 50, 50));
  // Half of 1256: the pyramid has been resized along with the store.
  EXPECT_EQ(layer.GetMipmap32().GetReducedLevel(0)->Width(), 628);

  CMangaLayer empty;
  MakeRaster(empty, doc, kLayer32, 1000, 800);
  empty.SetOffset(-128, 0);
  // With no content there is nothing to fit the store around, so the offset and size stay, even
  // though the offset could be trimmed to 0.
  empty.ShiftAndTrim(0, 0);
  EXPECT_EQ(empty.GetOffsetX(), -128);
  EXPECT_EQ(empty.GetWidth(), 1000);
}

// Canvas 1000 x 800, one content rectangle {cx, 100, cw, 50} in a store of
// storeW x 800 at offset (ofsx, 0): the store is re-allocated around the
// moved content and the canvas, its offset 0 or a negative multiple of 128.
TEST(CMangaLayer, ShiftAndTrimReallocatesAroundContentAndCanvas) {
  const struct {
    int ofsx, storeW, cx, cw, dx;
    // In the third row the content lands at 100 - 1200 = -1100. The multiple of 128 at or below is
    // -1152, which puts it at 1152 - 1100 = 52 in a store of 1152 + 1000 = 2152. In the fourth it
    // lands exactly on -128, so no further tile is added and x is 0.
    int ofs, width, x;  // expected offset, store width, content x in the store
  } cases[] = {
      {0, 1000, 100, 50, 2000, 0, 2150, 2100},     // leaves on the right
      {-256, 1256, 356, 50, 0, 0, 1000, 100},      // back on the canvas: trimmed
      {0, 1000, 100, 50, -1200, -1152, 2152, 52},  // far left, padded to the grid
      {0, 1000, 100, 50, -228, -128, 1128, 0},     // exactly one tile left
      {0, 1000, 100, 50, -120, -128, 1128, 108},   // straddles the left edge
      {0, 1500, 0, 1400, -10, -128, 1528, 118},    // wider than the canvas
  };
  Doc doc(1000, 800);
  for (const auto& c : cases) {
    CMangaLayer layer;
    MakeRaster(layer, doc, kLayer32, c.storeW, 800);
    layer.SetOffset(c.ofsx, 0);
    FillRect32(layer.GetTile32(), c.cx, 100, c.cw, 50, 0xFF123456);
    layer.ShiftAndTrim(c.dx, 0);
    EXPECT_EQ(layer.GetOffsetX(), c.ofs) << c.dx;
    EXPECT_EQ(layer.GetWidth(), c.width) << c.dx;
    EXPECT_EQ(layer.GetHeight(), 800) << c.dx;
    EXPECT_EQ(layer.GetTile32().GetContentBounds(), NRECT(c.x, 100, c.cw, 50)) << c.dx;
  }

  // Down past the bottom edge, on a 1bpp layer.
  CMangaLayer bits;
  MakeRaster(bits, doc, kLayer1, 1000, 800);
  // Two corner pixels are enough to span a content box of 50 x 50.
  bits.GetTile1().SetPixel(100, 100, 1);
  bits.GetTile1().SetPixel(149, 149, 1);
  // The content now ends at 100 + 760 + 50 = 910, which becomes the store height. Growing
  // downwards needs no negative offset.
  bits.ShiftAndTrim(0, 760);
  EXPECT_EQ(bits.GetOffsetY(), 0);
  EXPECT_EQ(bits.GetHeight(), 910);
  EXPECT_EQ(bits.GetTile1().GetContentBounds(), NRECT(100, 860, 50, 50));
}

TEST(CMangaLayer, ShiftAndTrimMovesTheHalftoneScreenWithAn8bitLayer) {
  Doc doc(300, 200);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer8, 300, 200);
  layer.GetTile8().SetPixel(10, 10, 200);
  // The pixel moves to canvas row -10, so a tile row is added above and it is stored at 128 - 10 =
  // 118.
  layer.ShiftAndTrim(0, -20);
  EXPECT_EQ(layer.GetOffsetY(), -128);
  EXPECT_EQ(layer.GetTile8().GetPixel(10, 118), 200);
  // The screen in the 1-bit store must keep the size of the 8-bit store it is made from, or the
  // two would no longer line up.
  EXPECT_EQ(layer.GetTile1().Width(), layer.GetTile8().Width());
  EXPECT_EQ(layer.GetTile1().Height(), layer.GetTile8().Height());
}

TEST(CMangaLayer, ScaleRoundsAndKeepsCoverage) {
  Doc doc(1000, 800);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer32, 1000, 800);
  FillRect32(layer.GetTile32(), 0, 0, 1000, 800, 0xFF0000FF);
  // With the flag false the store still covers the canvas after scaling, and only the content
  // shrinks to 500 x 400.
  layer.Scale(0.5, 0.5, false, nullptr);
  EXPECT_EQ(layer.GetWidth(), 1000);
  EXPECT_EQ(layer.GetHeight(), 800);
  EXPECT_EQ(layer.GetTile32().GetContentBounds(), NRECT(0, 0, 500, 400));
  EXPECT_EQ(layer.GetTile32().GetPixel(250, 200), 0xFF0000FFu);

  CMangaLayer fit;
  MakeRaster(fit, doc, kLayer32, 1000, 800);
  FillRect32(fit.GetTile32(), 0, 0, 1000, 800, 0xFF0000FF);
  fit.SetOffset(-256, -128);
  // With the flag true the store and its offset are scaled themselves. The offset can then leave
  // the tile grid, as -64 does here, so code that needs whole tiles has to check it.
  fit.Scale(0.5, 0.5, true, nullptr);
  EXPECT_EQ(fit.GetWidth(), 500);
  EXPECT_EQ(fit.GetHeight(), 400);
  EXPECT_EQ(fit.GetOffsetX(), -128);
  EXPECT_EQ(fit.GetOffsetY(), -64);

  CMangaLayer odd;
  MakeRaster(odd, doc, kLayer8, 1001, 10);
  odd.GetTile8().SetPixel(0, 0, 9);
  // 1001 * 0.5 = 500.5 is rounded up to 501, so the last source column is not lost.
  odd.Scale(0.5, 0.5, true, nullptr);
  EXPECT_EQ(odd.GetWidth(), 501);
  EXPECT_EQ(odd.GetHeight(), 5);
}

TEST(CMangaLayer, CropMovesPixelsIntoTheNewCanvas) {
  Doc doc(300, 300);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer1, 300, 300);
  layer.GetTile1().SetPixel(150, 160, 1);
  // The rect's corner becomes the new origin: (150 - 100, 160 - 100) = (50, 60).
  layer.CropToRect(NRECT(100, 100, 120, 80));
  EXPECT_EQ(layer.GetWidth(), 120);
  EXPECT_EQ(layer.GetHeight(), 80);
  EXPECT_EQ(layer.GetTile1().GetPixel(50, 60), 1);
  EXPECT_EQ(layer.GetTile1().GetContentBounds(), NRECT(50, 60, 1, 1));
}

TEST(CMangaLayer, QuarterTurnNeverSmooths) {
  Doc doc(256, 256);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer8, 256, 256);
  // The lowest bit is set in each painted value, making it odd. Neighbours differ, so blending
  // them would yield even values somewhere, which the check below would notice.
  for (int y = 100; y < 140; ++y)
    for (int x = 100; x < 160; ++x) layer.GetTile8().SetPixel(x, y, ((x * 7 + y * 3) & 255) | 1);
  layer.Rotate(1.5707963267948966, true, nullptr);
  // Every value in the rotated layer is one of the source values: no pixel
  // was interpolated between neighbours.
  const CImageTile8& t = layer.GetTile8();
  int seen = 0;
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) {
      const int v = t.GetPixel(x, y);
      if (!v) continue;
      ++seen;
      EXPECT_EQ(v & 1, 1) << x << "," << y;
    }
  // The 60 x 40 block keeps its exact pixel count, so the turn neither drops nor doubles a row or
  // column.
  EXPECT_EQ(seen, 60 * 40);
}

TEST(CMangaLayer, RotateKeepsOpaqueContentAndCoversTheCanvas) {
  Doc doc(200, 200);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer32, 200, 200);
  FillRect32(layer.GetTile32(), 80, 80, 40, 40, 0xFFFF0000);
  layer.Rotate(0.3, true, nullptr);
  EXPECT_EQ(layer.GetOffsetX() % 128, 0);
  EXPECT_LE(layer.GetOffsetX(), 0);
  // The store's right edge in canvas coordinates must reach at least the canvas width.
  EXPECT_GE(layer.GetWidth() + layer.GetOffsetX(), 200);
  // The centre of the square stays red and opaque.
  const int cx = 100 - layer.GetOffsetX(), cy = 100 - layer.GetOffsetY();
  // The square is centred on (100, 100), also the centre of the canvas, and so stays in place. A
  // few pixels of slack allow for rounding, but one exact, unblended red pixel must turn up.
  bool found = false;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      found |= layer.GetTile32().GetPixel(cx + dx, cy + dy) == 0xFFFF0000u;
  EXPECT_TRUE(found);
}

// A store wider than 32767 pixels (content kept off the canvas) addresses
// its far pixels exactly: source positions do not wrap in 16.16.
TEST(CMangaLayer, RotateOfAVeryWideStoreKeepsFarPixels) {
  Doc doc(1000, 10);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer8, 40000, 2);
  layer.GetTile8().SetPixel(39990, 0, 200);
  // The angle is not zero, yet at x = 39990 it shifts a pixel by only about 0.00004, so the pixel
  // should come out where it was.
  layer.Rotate(1e-9, false, nullptr);
  const NRECT c = layer.GetTile8().GetContentRect();
  EXPECT_EQ(c.width, 1);
  // The content rect is in store coordinates; adding the offset gives the canvas position.
  EXPECT_NEAR(c.x + layer.GetOffsetX(), 39990, 1);
  EXPECT_EQ(layer.GetTile8().GetPixel(c.x, c.y), 200);
}

TEST(CMangaLayer, ReduceBitDepthOf32bitLayers) {
  Doc doc(200, 200);
  {
    CMangaLayer layer;
    MakeRaster(layer, doc, kLayer32, 200, 200);
    FillRect32(layer.GetTile32(), 0, 0, 10, 10, 0xFFFF0000);
    layer.GetTile32().SetPixel(150, 150, 0x0012EF00);  // transparent: ignored
    // One colour at full opacity fits in 1 bit: the shape goes to the 1-bit store, the colour to
    // the layer, and the 32-bit tiles are released.
    ASSERT_TRUE(layer.ReduceBitDepth());
    EXPECT_EQ(layer.GetType(), kLayer1);
    EXPECT_EQ(layer.GetColor(), 0xFFFF0000u);
    EXPECT_EQ(layer.GetTile1().GetContentBounds(), NRECT(0, 0, 10, 10));
    EXPECT_EQ(layer.GetTile32().CountTiles(), 0);
    EXPECT_EQ(layer.GetWidth(), 200);
  }
  {
    CMangaLayer layer;
    MakeRaster(layer, doc, kLayer32, 200, 200);
    FillRect32(layer.GetTile32(), 0, 0, 10, 10, 0xFFFF0000);
    // A single half-transparent pixel rules out 1 bit. Alpha becomes the 8-bit density instead, so
    // 0x80 is stored as 128 and opaque pixels as 255.
    layer.GetTile32().SetPixel(20, 20, 0x80FF0000);
    ASSERT_TRUE(layer.ReduceBitDepth());
    EXPECT_EQ(layer.GetType(), kLayer8);
    EXPECT_EQ(layer.GetTile8().GetPixel(20, 20), 128);
    EXPECT_EQ(layer.GetTile8().GetPixel(5, 5), 255);
    EXPECT_EQ(layer.GetColor(), 0xFFFF0000u);
    // The 10 x 10 opaque pixels are already counted, so the reduction also brings the histogram up
    // to date.
    EXPECT_EQ(layer.GetHistogram(0)[255], 100u);
  }
  {
    CMangaLayer layer;
    MakeRaster(layer, doc, kLayer32, 200, 200);
    layer.GetTile32().SetPixel(0, 0, 0xFFFF0000);
    layer.GetTile32().SetPixel(1, 0, 0xFF0000FF);
    // Two colours cannot share the one layer colour; the call refuses and must leave the kind and
    // pixels untouched.
    EXPECT_FALSE(layer.ReduceBitDepth());
    EXPECT_EQ(layer.GetType(), kLayer32);
    EXPECT_EQ(layer.GetTile32().GetPixel(1, 0), 0xFF0000FFu);
  }
}

TEST(CMangaLayer, ReduceBitDepthOf8bitLayers) {
  Doc doc(200, 200);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer8, 200, 200);
  layer.GetTile8().SetPixel(3, 4, 255);
  // A density of 1 is neither empty nor full, so 1 bit could not hold it; clearing it below makes
  // the reduction possible.
  layer.GetTile8().SetPixel(5, 4, 1);
  EXPECT_FALSE(layer.ReduceBitDepth());
  EXPECT_EQ(layer.GetType(), kLayer8);
  layer.GetTile8().SetPixel(5, 4, 0);
  ASSERT_TRUE(layer.ReduceBitDepth());
  EXPECT_EQ(layer.GetType(), kLayer1);
  EXPECT_EQ(layer.GetTile1().GetContentBounds(), NRECT(3, 4, 1, 1));
  EXPECT_EQ(layer.GetTile8().CountTiles(), 0);
  EXPECT_FALSE(layer.ReduceBitDepth());  // 1bpp layers stay as they are
}

TEST(CMangaLayer, HalftoneOnlyFor8bitLayers) {
  Doc doc(256, 256);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer8, 256, 256);
  // A line value of 3 is below the accepted range and is raised to 5.
  layer.SetHalftone(1, 3, true);
  EXPECT_EQ(layer.GetHalftoneType(), 1);
  EXPECT_EQ(layer.GetHalftoneLine(), 5);
  EXPECT_EQ(layer.GetTile1().Width(), 256);

  // A mid-grey square becomes dots in the screen; an empty tile stays empty.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) layer.GetTile8().SetPixel(x, y, 128);
  // Only the first of the four tiles gets density, so only one screen tile may appear. Mid-grey
  // should ink about half the dots; the wide bounds of a quarter and three quarters leave room for
  // the dot shape.
  layer.SetHalftone(1, 60, true);
  layer.RebuildHalftone();
  int ink = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ink += layer.GetTile1().GetPixel(x, y);
  EXPECT_GT(ink, 128 * 128 / 4);
  EXPECT_LT(ink, 128 * 128 * 3 / 4);
  EXPECT_EQ(layer.GetTile1().CountTiles(), 1);

  CMangaLayer colour;
  MakeRaster(colour, doc, kLayer32, 256, 256);
  // On a 32-bit layer the call changes nothing: type and line keep their defaults of 0 and 60.
  colour.SetHalftone(1, 3, true);
  EXPECT_EQ(colour.GetHalftoneType(), 0);
  EXPECT_EQ(colour.GetHalftoneLine(), 60);
}

TEST(CMangaLayer, HistogramsOfA32bitLayer) {
  Doc doc(200, 200);
  CMangaLayer layer;
  MakeRaster(layer, doc, kLayer32, 200, 200);
  layer.GetTile32().SetPixel(7, 9, 0xFF102030);
  layer.GetTile32().SetPixel(8, 9, 0x00FFFFFF);  // transparent
  // Histogram 0 gathers all three channels, while 1, 2 and 3 take red, green and blue: 0x10, 0x20
  // and 0x30 are 16, 32 and 48. The fully transparent white pixel is left out, so entry 255 stays
  // 0.
  layer.UpdateHistograms();
  EXPECT_EQ(layer.GetHistogram(0)[16], 1u);
  EXPECT_EQ(layer.GetHistogram(0)[32], 1u);
  EXPECT_EQ(layer.GetHistogram(0)[48], 1u);
  EXPECT_EQ(layer.GetHistogram(0)[255], 0u);
  EXPECT_EQ(layer.GetHistogram(1)[16], 1u);
  EXPECT_EQ(layer.GetHistogram(2)[32], 1u);
  EXPECT_EQ(layer.GetHistogram(3)[48], 1u);
}

TEST(CMangaLayer, CopyFromDuplicatesPixelsAndLevels) {
  Doc doc(300, 300);
  CMangaLayer source;
  MakeRaster(source, doc, kLayer32, 300, 300);
  FillRect32(source.GetTile32(), 0, 0, 300, 300, 0xFF336699);
  // The source's levels and histograms are built before copying; the copy is then read without a
  // refresh of its own.
  source.RefreshAll();
  CMangaLayer copy;
  copy.CopyFrom(source, &doc.engine);
  EXPECT_EQ(copy.GetWidth(), 300);
  EXPECT_EQ(copy.GetTile32().GetPixel(299, 299), 0xFF336699u);
  EXPECT_EQ(copy.GetMipmap32().GetReducedLevel(0)->GetPixel(10, 10), 0xFF336699u);
  // Red is 0x33 in all 300 * 300 = 90000 pixels.
  EXPECT_EQ(copy.GetHistogram(1)[0x33], 300u * 300u);
}

TEST(CMangaLayer, RasterizeVectorsDrawsVisibleObjectsInStrips) {
  Doc doc(300, 600);
  CMangaLayer layer;
  layer.SetDocument(&doc.engine);
  layer.SetKind(kLayerVector);
  CMangaVector* rect = layer.GetVectorList().Add();
  rect->GetProp().kind = 1;
  rect->GetProp().color = 0xFF00FF00;
  rect->GetRect() = NRECT(10, 250, 20, 20);  // crosses the first strip boundary
  CMangaVector* hidden = layer.GetVectorList().Add();
  hidden->GetProp().kind = 1;
  // If the hidden object were drawn, the content bounds below would stretch to take in its rect at
  // (100, 100).
  hidden->GetProp().visible = 0;
  hidden->GetRect() = NRECT(100, 100, 5, 5);
  CImageTile32 target;
  target.Resize(300, 600);
  // The rect covers rows 250 to 269. Exact bounds show that the parts drawn in two strips join
  // with no row missing or shifted.
  layer.RasterizeVectors(target, nullptr);
  EXPECT_EQ(target.GetContentBounds(), NRECT(10, 250, 20, 20));
  EXPECT_EQ(target.GetPixel(15, 260), 0xFF00FF00u);
}

}  // namespace
}  // namespace gesk
