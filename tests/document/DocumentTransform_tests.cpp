/*
 * Checks the operations that reshape a whole document: resizing the canvas, resampling it, and
 * turning or mirroring it. The first tests use small documents with positions worked out by hand,
 * and follow pixels, layer offsets, vector objects, selection masks and the before-edit copies
 * through one operation. Later ones fill layers with seeded random content and demand that a turn
 * and its inverse restore it exactly. Two more cut a turn short by limiting image allocations,
 * then copy the caches as they stand, rebuild them from the pixels and compare. That order
 * matters, since a rebuild overwrites the state under test.
 */
#include <gtest/gtest.h>

#include <new>
#include <type_traits>
#include <vector>

#include "base/CrtRandom.h"
#include "document/PyramidLevels.h"
#include "image/AllocationLimit.h"
#include "support/DocumentFixture.h"
#include "support/DocumentReference.h"

namespace gesk {
namespace {

using testing_doc::Doc;
constexpr auto Insert = testing_doc::InsertLayer;
// Handed to the engine as the progress callback. A watch made on the engine beforehand counts the
// calls, and separately those that arrive while the engine says it is reshaping.
constexpr auto Report = &testing_doc::ReshapeWatch::Report;

TEST(DocumentTransform, AnchorOffsets) {
  struct Case {
    int W, H, w, h, anchor, x, y;
  };
  // Anchors run row by row from 0 at the top left to 8 at the bottom right. The centre halves each
  // size before subtracting: 100 to 51 gives 50 - 25 = 25, where halving the difference of 49
  // would give 24. A growing canvas gives negative offsets, as 50 to 101 gives 25 - 50 = -25.
  const Case cases[] = {
      {100, 100, 51, 51, 4, 25, 25}, {101, 101, 50, 50, 8, 51, 51}, {50, 50, 101, 101, 4, -25, -25},
      {100, 80, 40, 30, 0, 0, 0},    {100, 80, 40, 30, 1, 30, 0},   {100, 80, 40, 30, 2, 60, 0},
      {100, 80, 40, 30, 3, 0, 25},   {100, 80, 40, 30, 5, 60, 25},  {100, 80, 40, 30, 6, 0, 50},
      {100, 80, 40, 30, 7, 30, 50},  {101, 81, 40, 31, 4, 30, 25},
  };
  for (const Case& c : cases) {
    Doc d;
    d.engine.NewCanvas(c.W, c.H, kLayer1);
    int32_t x = 0, y = 0;
    GetCanvasAnchorOffset(d.engine, c.w, c.h, c.anchor, x, y);
    EXPECT_EQ(x, c.x) << c.W << " -> " << c.w << " anchor " << c.anchor;
    EXPECT_EQ(y, c.y) << c.H << " -> " << c.h << " anchor " << c.anchor;
  }
}

TEST(DocumentTransform, ResizeCanvasMovesLayersMasksAndObjects) {
  Doc d;
  d.engine.NewCanvas(100, 100, kLayer32);
  d.engine.GetLayer(0)->GetTile32().SetPixel(60, 70, 0xFF123456u);
  CMangaLayer* ink = Insert(d.engine, kLayer8);
  // The layer starts one tile left of the canvas and is 128 + 100 wide, so it ends at the canvas's
  // right edge. Layer column 128 is canvas column 0.
  ink->SetOffset(-128, 0);
  ink->GetTile8().Resize(228, 100);
  ink->GetTile8().SetPixel(128 + 30, 40, 9);  // canvas (30, 40)
  ink->GetTile8().SetPixel(2, 2, 9);          // left of the canvas: cut away
  CMangaLayer* vector = Insert(d.engine, kLayerVector);
  CMangaVector* box = d.engine.InsertVectorObject(vector, 0);
  box->GetProp().kind = 1;
  box->GetRect() = NRECT(40, 50, 10, 10);
  d.engine.GetSelection(0)->GetMask().SetPixel(26, 26, 255);
  testing_doc::ReshapeWatch watch(d.engine);
  // Anchor 4 takes 100 to 51 with an offset of 25 on both axes, so everything that survives moves
  // by -25: the colour pixel goes from (60, 70) to (35, 45), the box from (40, 50) to (15, 25) and
  // the mask pixel from (26, 26) to (1, 1).
  ASSERT_TRUE(d.engine.ResizeCanvas(51, 51, 4, Report));
  EXPECT_EQ(watch.Reports(), 4);  // three layers and a selection
  EXPECT_EQ(watch.ReshapingReports(), 4);
  EXPECT_FALSE(d.engine.IsReshaping());
  EXPECT_EQ(d.engine.GetWidth(), 51);
  EXPECT_EQ(d.engine.GetHeight(), 51);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().GetPixel(35, 45), 0xFF123456u);
  EXPECT_EQ(ink->GetWidth(), 51);
  // Cropping brings the layer to the canvas rectangle, so its offset becomes 0 and layer and
  // canvas coordinates agree. The pixel at canvas (30, 40) is then read at (5, 15).
  EXPECT_EQ(ink->GetOffsetX(), 0);
  EXPECT_EQ(ink->GetTile8().GetPixel(5, 15), 9);
  EXPECT_EQ(ink->GetTile8().CountTiles(), 1);
  EXPECT_EQ(box->GetRect(), NRECT(15, 25, 10, 10));
  EXPECT_EQ(vector->GetWidth(), 51);
  const CImageTile8& mask = d.engine.GetSelection(0)->GetMask();
  EXPECT_EQ(mask.Width(), 51);
  EXPECT_EQ(mask.GetPixel(1, 1), 255);
  // The before-edit mask is a copy of the selection mask and has to be renewed after the crop, or
  // it would still hold the old size and position.
  EXPECT_EQ(d.engine.GetBeforeEditMask().GetPixel(1, 1), 255);
  // The vector layer is current; its before-edit copy holds no pixels.
  EXPECT_EQ(d.engine.GetCurrentLayer(), vector);

  // Sizes outside the canvas range are clamped for the layers and masks too.
  ASSERT_TRUE(d.engine.ResizeCanvasToRect(NRECT(10, 10, 0, 40000), nullptr));
  EXPECT_EQ(d.engine.GetWidth(), 1);
  EXPECT_EQ(d.engine.GetHeight(), 32760);
  EXPECT_EQ(d.engine.GetLayer(0)->GetWidth(), 1);
  // The reference taken before this second resize still reads the new size, because the selection
  // and its mask are resized in place.
  EXPECT_EQ(mask.Width(), 1);
  EXPECT_EQ(mask.Height(), 32760);
}

TEST(DocumentTransform, ResampleScalesEveryLayerAndMask) {
  Doc d;
  d.engine.NewCanvas(256, 128, kLayer32);
  CImageTile32& colour = d.engine.GetLayer(0)->GetTile32();
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) colour.SetPixel(x, y, 0xFF808080u);
  CMangaLayer* gray = Insert(d.engine, kLayer8);
  gray->SetOffset(-128, 0);
  gray->GetTile8().Resize(384, 128);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) gray->GetTile8().SetPixel(200 + x, 20 + y, 200);
  Insert(d.engine, kLayer1);
  d.engine.GetSelection(0)->GetMask().FillAll(255);
  testing_doc::ReshapeWatch watch(d.engine);
  ASSERT_TRUE(d.engine.ResampleDocument(128, 64, Report));
  // Compares the two counts instead of fixing a number: what matters is that no report arrives
  // outside the reshaping state.
  EXPECT_EQ(watch.ReshapingReports(), watch.Reports());
  EXPECT_FALSE(d.engine.IsReshaping());
  EXPECT_EQ(d.engine.GetWidth(), 128);
  EXPECT_EQ(d.engine.GetHeight(), 64);
  EXPECT_EQ(d.engine.GetLayer(0)->GetWidth(), 128);
  // The last pixel of a flat layer must keep its exact value, so the scaling may not blend in
  // anything from beyond the edge.
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().GetPixel(127, 63), 0xFF808080u);
  // Offset and size scale together by one half: 384 to 192 and -128 to -64. The block at (200,
  // 20), 10 pixels square, lands on (100, 10), 5 pixels square, and (102, 12) is its middle, away
  // from blended borders.
  EXPECT_EQ(gray->GetWidth(), 192);
  EXPECT_EQ(gray->GetOffsetX(), -64);
  EXPECT_EQ(gray->GetTile8().GetPixel(102, 12), 200);
  EXPECT_EQ(d.engine.GetLayer(2)->GetHeight(), 64);
  EXPECT_EQ(d.engine.GetSelection(0)->GetMask().Width(), 128);
  EXPECT_EQ(d.engine.GetSelection(0)->GetMask().GetPixel(127, 63), 255);

  // The masks follow the canvas even when the size asked for is out of range.
  ASSERT_TRUE(d.engine.ResampleDocument(0, -3, nullptr));
  EXPECT_EQ(d.engine.GetWidth(), 1);
  EXPECT_EQ(d.engine.GetSelection(0)->GetMask().Width(), 1);
  EXPECT_EQ(d.engine.GetSelection(0)->GetMask().Height(), 1);
}

TEST(DocumentTransform, QuarterTurnMovesALayerByTheCanvas) {
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  CMangaLayer* layer = Insert(d.engine, kLayer32);
  layer->GetTile32().Resize(100, 50);
  layer->SetOffset(10, 20);
  layer->GetTile32().SetPixel(0, 0, 0xFFABCDEFu);  // canvas (10, 20)
  CMangaLayer* vector = Insert(d.engine, kLayerVector);
  CMangaVector* box = d.engine.InsertVectorObject(vector, 0);
  box->GetProp().kind = 1;
  box->GetRect() = NRECT(10, 20, 30, 40);
  CMangaVector* guide = d.engine.InsertVectorObject(vector, 1);
  guide->GetProp().kind = 30;
  guide->GetRect() = NRECT(0, 0, 300, 200);
  // The before-edit image copies the current layer, so this raster layer has to be current for the
  // check on that copy below.
  d.engine.SetCurrentLayer(1);
  testing_doc::ReshapeWatch watch(d.engine);
  ASSERT_TRUE(d.engine.RotateCanvas(kCanvasRotateCW, Report));
  EXPECT_EQ(watch.Reports(), 4);
  EXPECT_EQ(watch.ReshapingReports(), 4);
  EXPECT_FALSE(d.engine.IsReshaping());
  EXPECT_EQ(d.engine.GetWidth(), 200);
  EXPECT_EQ(d.engine.GetHeight(), 300);
  // A clockwise turn puts the layer's old bottom edge on the left: x = 200 - 50 - 20 = 130 from
  // the old canvas height, layer height and y offset. The new y is the old x, 10.
  EXPECT_EQ(layer->GetOffsetX(), 130);
  EXPECT_EQ(layer->GetOffsetY(), 10);
  EXPECT_EQ(layer->GetWidth(), 50);
  EXPECT_EQ(layer->GetHeight(), 100);
  // Canvas (10, 20) turns to (200 - 1 - 20, 10) = (179, 10).
  EXPECT_EQ(layer->GetTile32().GetPixel(179 - 130, 10 - 10), 0xFFABCDEFu);
  EXPECT_EQ(d.engine.GetBeforeEditImage32().GetPixel(49, 0), 0xFFABCDEFu);
  EXPECT_EQ(layer->GetThumbnail32().Height(), 36);
  // The box follows the same rule as a layer: x = 200 - 40 - 20 = 140, y = 10, with width and
  // height swapped.
  EXPECT_EQ(box->GetRect(), NRECT(140, 10, 40, 30));
  // An object of kind 30 is left out of the turn and keeps its rectangle, even though the canvas
  // is now 200 by 300.
  EXPECT_EQ(guide->GetRect(), NRECT(0, 0, 300, 200));
  EXPECT_EQ(vector->GetWidth(), 200);
  EXPECT_EQ(vector->GetHeight(), 300);
  EXPECT_EQ(d.engine.GetSelection(0)->GetMask().Width(), 200);
}

// A turn refits the thumbnails; each layer draws only the one of its kind,
// and the other comes out clear rather than holding stale memory.
TEST(DocumentTransform, TurnedThumbnailsHoldOnlyWhatIsDrawn) {
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  Insert(d.engine, kLayer8)->GetTile8().SetPixel(5, 5, 255);
  Insert(d.engine, kLayerVector);
  ASSERT_TRUE(d.engine.RotateCanvas(kCanvasRotateCW, nullptr));
  for (int i = 0; i < d.engine.GetLayerCount(); ++i) {
    CMangaLayer& layer = *d.engine.GetLayer(i);
    ASSERT_EQ(layer.GetThumbnail32().Height(), 36);
    CImage32 drawn32(layer.GetThumbnail32().Width(), 36);
    CImage8 drawn8(layer.GetThumbnail8().Width(), 36);
    // Both images start at zero because RenderThumbnail draws only the one that suits the layer.
    // The other stays zero, which is what the layer's unused thumbnail must equal.
    drawn32.Fill(0);
    drawn8.Fill(0);
    layer.RenderThumbnail(drawn32, drawn8);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < drawn32.Width(); ++x) {
        ASSERT_EQ(layer.GetThumbnail32().GetPixel(x, y), drawn32.GetPixel(x, y)) << i;
        ASSERT_EQ(layer.GetThumbnail8().GetPixel(x, y), drawn8.GetPixel(x, y)) << i;
      }
  }
}

// Random content on layers of every kind (one with a halftone, one off the
// canvas origin), objects and a selection: a turn and its inverse give back
// the same pixels, places and masks; the half turn and the mirrors keep the
// canvas size and undo themselves.
TEST(DocumentTransform, TurnsAndMirrorsUndoEachOtherExactly) {
  struct Case {
    int first, second;
  };
  for (const Case c : {Case{kCanvasRotateCW, kCanvasRotateCCW},
                       Case{kCanvasRotateCCW, kCanvasRotateCW}, Case{kCanvasMirror, kCanvasMirror},
                       Case{kCanvasFlip, kCanvasFlip}, Case{kCanvasRotate180, kCanvasRotate180}}) {
    SCOPED_TRACE(testing::Message() << "codes " << c.first << ", " << c.second);
    Doc d;
    d.engine.NewCanvas(300, 170, kLayer32);
    CMangaLayer* gray = Insert(d.engine, kLayer8);
    CMangaLayer* bits = Insert(d.engine, kLayer1);
    // One tile of margin to the left and above: 428 = 128 + 300 and 298 = 128 + 170. The turns
    // must carry the offset back to -128 on both axes.
    bits->SetOffset(-128, -128);
    bits->GetTile1().Resize(428, 298);
    CMangaLayer* vector = Insert(d.engine, kLayerVector);
    CMangaVector* path = d.engine.InsertVectorObject(vector, 0);
    path->GetProp().kind = 2;
    path->GetPoints() = {CVector2<double>(1.5, 2.0), CVector2<double>(250.25, 160.0)};
    CrtSrand(11);
    for (int i = 0; i < 600; ++i) {
      const int x = CrtRand() % 300, y = CrtRand() % 170;
      d.engine.GetLayer(0)->GetTile32().SetPixel(x, y, 0xFF000000u | uint32_t(CrtRand()));
      // Adding 1 to a remainder below 255 keeps the value in 1 to 255, so a touched pixel is never
      // mistaken for an empty one.
      gray->GetTile8().SetPixel(x, y, uint8_t(1 + CrtRand() % 255));
      bits->GetTile1().SetPixel(x + 128, y + 128, 1);
      d.engine.GetSelection(0)->GetMask().SetPixel(x, y, 255);
    }
    gray->SetHalftone(1, 60, true);
    gray->RebuildHalftone();
    CImageTile32 before32;
    before32.Assign(d.engine.GetLayer(0)->GetTile32());
    CImageTile8 before8, beforeMask;
    before8.Assign(gray->GetTile8());
    beforeMask.Assign(d.engine.GetSelection(0)->GetMask());
    CImageTile1 before1, beforeScreen;
    before1.Assign(bits->GetTile1());
    // The halftone screen of an 8-bit layer lives in that layer's 1-bit tiles, so this copy is the
    // screen and not a separate layer.
    beforeScreen.Assign(gray->GetTile1());

    d.engine.RotateCanvas(c.first, nullptr);
    const bool quarter = c.first == kCanvasRotateCW || c.first == kCanvasRotateCCW;
    EXPECT_EQ(d.engine.GetWidth(), quarter ? 170 : 300);
    d.engine.RotateCanvas(c.second, nullptr);
    EXPECT_EQ(d.engine.GetWidth(), 300);
    EXPECT_EQ(d.engine.GetHeight(), 170);
    EXPECT_EQ(bits->GetOffsetX(), -128);
    EXPECT_EQ(bits->GetOffsetY(), -128);
    // Exact comparison of doubles works here because the coordinates are multiples of a quarter,
    // and adding or subtracting whole canvas sizes does not round them.
    EXPECT_EQ(path->GetPoints()[0].x, 1.5);
    EXPECT_EQ(path->GetPoints()[0].y, 2.0);
    EXPECT_EQ(path->GetPoints()[1].x, 250.25);
    EXPECT_EQ(path->GetPoints()[1].y, 160.0);
    for (int y = -128; y < 170; ++y)
      for (int x = -128; x < 300; ++x) {
        // The loop starts at -128 for the sake of the 1-bit layer's margin; the other images begin
        // at the canvas origin.
        if (x >= 0 && y >= 0) {
          ASSERT_EQ(d.engine.GetLayer(0)->GetTile32().GetPixel(x, y), before32.GetPixel(x, y));
          ASSERT_EQ(gray->GetTile8().GetPixel(x, y), before8.GetPixel(x, y));
          ASSERT_EQ(gray->GetTile1().GetPixel(x, y), beforeScreen.GetPixel(x, y));
          ASSERT_EQ(d.engine.GetSelection(0)->GetMask().GetPixel(x, y), beforeMask.GetPixel(x, y));
        }
        ASSERT_EQ(bits->GetTile1().GetPixel(x + 128, y + 128), before1.GetPixel(x + 128, y + 128));
      }
    // Neither side of 300 by 170 is a multiple of 128, so turned content falls across tiles
    // differently. Equal counts show that no empty tiles were left behind on the way.
    EXPECT_EQ(bits->GetTile1().CountTiles(), before1.CountTiles());
    EXPECT_EQ(d.engine.GetSelection(0)->GetMask().CountTiles(), beforeMask.CountTiles());
  }
}

// A turn refused part way, its way back refused too at any point: every
// screened 8-bit layer's screen bits and their pyramid show the layer's
// pixels as they are left (as the screen built anew from them shows them).
TEST(DocumentTransform, RefusedTurnLeavesEveryScreenMatchingItsPixels) {
  for (const int code : {kCanvasRotateCW, kCanvasMirror}) {
    // Each value lets the turn get a little further before an image allocation is refused, so the
    // failure visits a different point on every pass.
    for (int64_t allowed = 0; allowed < 48; ++allowed) {
      Doc d;
      d.engine.NewCanvas(300, 170, kLayer32);
      std::vector<CMangaLayer*> grays;
      for (int i = 0; i < 3; ++i) {
        // Screened layers alternate with colour layers, so a refusal can fall before, between or
        // after the screened ones.
        grays.push_back(Insert(d.engine, kLayer8));
        Insert(d.engine, kLayer32);
      }
      CrtSrand(uint32_t(allowed));
      for (int i = 0; i < 400; ++i) {
        const int x = CrtRand() % 300, y = CrtRand() % 170;
        d.engine.GetLayer(0)->GetTile32().SetPixel(x, y, 0xFF000000u | uint32_t(CrtRand()));
        for (CMangaLayer* gray : grays) gray->GetTile8().SetPixel(x, y, uint8_t(1 + CrtRand() % 255));
      }
      for (int i = 0; i < d.engine.GetLayerCount(); ++i) d.engine.GetLayer(i)->RefreshAll();
      for (CMangaLayer* gray : grays) {
        gray->SetHalftone(1, 60, true);
        gray->RebuildHalftone();
      }
      try {
        // The limit lives only inside the try block. It is gone before the checks, whose copies
        // and rebuilds need allocations of their own.
        CImageAllocationLimit limit(allowed);
        d.engine.RotateCanvas(code, nullptr);
      } catch (const std::bad_alloc&) {
      }
      for (size_t g = 0; g < grays.size(); ++g) {
        CMangaLayer& gray = *grays[g];
        CImageTile1 bits;
        // The bits and levels are copied first because RebuildHalftone writes over them with the
        // expected result.
        bits.Assign(gray.GetTile1());
        using TLevel = std::remove_cvref_t<decltype(*gray.GetMipmap1().GetReducedLevel(0))>;
        std::vector<TLevel> levels(kMipLevels);
        for (int k = 0; k < kMipLevels; ++k)
          if (const auto* level = gray.GetMipmap1().GetReducedLevel(k)) levels[size_t(k)].Assign(*level);
        gray.RebuildHalftone();
        ASSERT_TRUE(docref::SameImage(bits, gray.GetTile1()))
            << "code " << code << " allowed " << allowed << " layer " << g << ": screen bits";
        for (int k = 0; k < kMipLevels; ++k)
          if (const auto* level = gray.GetMipmap1().GetReducedLevel(k)) {
            ASSERT_TRUE(docref::SameImage(levels[size_t(k)], *level))
                << "code " << code << " allowed " << allowed << " layer " << g << ": level " << k;
          }
      }
    }
  }
}

// A pyramid's levels as they are (a missing level stays empty).
template <class TMip>
auto LevelCopies(TMip& mip) {
  using TLevel = std::remove_cvref_t<decltype(*mip.GetReducedLevel(0))>;
  std::vector<TLevel> levels(kMipLevels);
  for (int k = 0; k < kMipLevels; ++k)
    if (const auto* level = mip.GetReducedLevel(k)) levels[size_t(k)].Assign(*level);
  return levels;
}

// Goes by the levels the pyramid has now. One that appeared since the copies were taken is
// compared with an empty image, while a copy whose level is gone is not looked at.
template <class TMip, class TLevels>
bool LevelsMatch(TMip& mip, const TLevels& levels) {
  for (int k = 0; k < kMipLevels; ++k)
    if (const auto* level = mip.GetReducedLevel(k))
      if (!docref::SameImage(levels[size_t(k)], *level)) return false;
  return true;
}

// A turn refused part way, at any buffer of it or of the way back: every
// layer kind and the selection mask come back to the pixels they had, and
// every pyramid, screen and the mask's preview and outline are what
// building them anew from those pixels makes.
TEST(DocumentTransform, RefusedTurnLeavesPixelsAndCachesAsBefore) {
  // One turn that swaps the canvas sides and one that keeps them.
  for (const int code : {kCanvasRotateCW, kCanvasRotate180}) {
    for (int64_t allowed = 0; allowed < 64; ++allowed) {
      Doc d;
      d.engine.NewCanvas(300, 170, kLayer32);
      for (const int kind : {kLayer8, kLayer1, kLayerVector, kLayer32}) Insert(d.engine, kind);
      int32_t index = 0;
      CMangaSelect& selection = *d.engine.AddSelection(index);
      CrtSrand(uint32_t(allowed) + uint32_t(code) * 977);
      for (int i = 0; i < 300; ++i) {
        const int x = CrtRand() % 300, y = CrtRand() % 170;
        for (int l = 0; l < d.engine.GetLayerCount(); ++l) {
          CMangaLayer& layer = *d.engine.GetLayer(l);
          if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(x, y, 0xFF000000u | uint32_t(CrtRand()));
          if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(1 + CrtRand() % 255));
          if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
        }
        selection.GetMask().SetPixel(x, y, uint8_t(1 + CrtRand() % 255));
      }
      for (int l = 0; l < d.engine.GetLayerCount(); ++l) {
        CMangaLayer& layer = *d.engine.GetLayer(l);
        if (layer.GetType() == kLayer8) layer.SetHalftone(1, 60, true);
        layer.RefreshAll();
        if (layer.GetType() == kLayer8) layer.RebuildHalftone();
      }
      // The pixels were written straight into the mask, so its outline and caches must be built
      // here to give a true state to compare with later.
      selection.GetAnts().Build(selection.GetMask());
      selection.RebuildCaches();
      // Each layer's pixels of its own depth.
      const int n = d.engine.GetLayerCount();
      // All three lists are indexed by layer number, and only the entry matching a layer's depth
      // is filled; the others stay empty.
      std::vector<CImageTile32> pixels32(static_cast<size_t>(n));
      std::vector<CImageTile8> pixels8(static_cast<size_t>(n));
      std::vector<CImageTile1> pixels1(static_cast<size_t>(n));
      // The bool casts give every return the same type, which a lambda with a deduced return type
      // requires. A vector layer has no pixels to compare, so its size stands in for them.
      const auto samePixels = [&](int l) {
        CMangaLayer& layer = *d.engine.GetLayer(l);
        switch (layer.GetType()) {
          case kLayer32: return bool(docref::SameImage(pixels32[size_t(l)], layer.GetTile32()));
          case kLayer8: return bool(docref::SameImage(pixels8[size_t(l)], layer.GetTile8()));
          case kLayer1: return bool(docref::SameImage(pixels1[size_t(l)], layer.GetTile1()));
          default: return layer.GetWidth() == 300 && layer.GetHeight() == 170;
        }
      };
      for (int l = 0; l < n; ++l) {
        CMangaLayer& layer = *d.engine.GetLayer(l);
        if (layer.GetType() == kLayer32) pixels32[size_t(l)].Assign(layer.GetTile32());
        if (layer.GetType() == kLayer8) pixels8[size_t(l)].Assign(layer.GetTile8());
        if (layer.GetType() == kLayer1) pixels1[size_t(l)].Assign(layer.GetTile1());
      }
      CImageTile8 mask;
      mask.Assign(selection.GetMask());
      // Only the number of outline segments is kept, not their positions.
      const size_t outline = selection.GetAnts().GetSegments().size();
      bool refused = false;
      try {
        CImageAllocationLimit limit(allowed);
        d.engine.RotateCanvas(code, nullptr);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      // With enough allocations the turn completes and the document stays turned, so there is no
      // earlier state to compare it with.
      if (!refused) continue;
      const auto where = [&] { return testing::Message() << "code " << code << " allowed " << allowed; };
      ASSERT_EQ(d.engine.GetWidth(), 300) << where();
      for (int l = 0; l < n; ++l) {
        CMangaLayer& layer = *d.engine.GetLayer(l);
        ASSERT_TRUE(samePixels(l)) << where() << " layer " << l;
        // All three pyramids are copied whatever the layer's kind, and before RefreshAll, which
        // rebuilds them.
        auto l32 = LevelCopies(layer.GetMipmap32());
        auto l8 = LevelCopies(layer.GetMipmap8());
        auto l1 = LevelCopies(layer.GetMipmap1());
        CImageTile1 bits;
        bits.Assign(layer.GetTile1());
        layer.RefreshAll();
        if (layer.GetType() == kLayer8) {
          layer.RebuildHalftone();
          ASSERT_TRUE(docref::SameImage(bits, layer.GetTile1())) << where() << " layer " << l << " screen";
        }
        ASSERT_TRUE(LevelsMatch(layer.GetMipmap32(), l32) && LevelsMatch(layer.GetMipmap8(), l8) &&
                    LevelsMatch(layer.GetMipmap1(), l1))
            << where() << " layer " << l << " pyramid";
      }
      ASSERT_TRUE(docref::SameImage(mask, selection.GetMask())) << where() << " mask";
      ASSERT_EQ(selection.GetAnts().GetSegments().size(), outline) << where() << " outline";
      // Levels and preview are copied before RebuildCaches replaces them, for the same reason as
      // with the layers.
      auto levels = LevelCopies(selection.GetMipmap());
      CImage8 preview;
      preview.CopyFrom(selection.GetPreview());
      selection.RebuildCaches();
      ASSERT_TRUE(LevelsMatch(selection.GetMipmap(), levels)) << where() << " mask pyramid";
      ASSERT_TRUE(docref::SameImage(preview, selection.GetPreview())) << where() << " mask preview";
    }
  }
}

TEST(DocumentTransform, MirroringAWidthOffTheTileGridMapsColumnZeroToTheLast) {
  Doc d;
  d.engine.NewCanvas(200, 10, kLayer1);
  d.engine.GetLayer(0)->GetTile1().SetPixel(0, 3, 1);
  d.engine.GetSelection(0)->GetMask().SetPixel(0, 4, 255);
  d.engine.RotateCanvas(kCanvasMirror, nullptr);
  // Column 0 goes to 200 - 1 - 0 = 199, in the second tile at column 71. Mirroring by whole tiles
  // alone would miss this, since 200 is not a multiple of 128.
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile1().GetPixel(199, 3), 1);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile1().GetPixel(0, 3), 0);
  EXPECT_EQ(d.engine.GetSelection(0)->GetMask().GetPixel(199, 4), 255);
  // The pixel has moved from the first tile to the second, and the emptied first tile must not
  // remain allocated.
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile1().CountTiles(), 1);
}

}  // namespace
}  // namespace gesk
