// The filter frame: the region the undo step and the change notice share,
// and the apply road's guards.

#include "ops/FilterFrame.h"

#include <gtest/gtest.h>

#include <new>

#include "document/MangaSelect.h"
#include "filters/GaussBlur.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

TEST(FilterFrame, UndoAndNoticeShareTheMaskCellsInLayerSpace) {
  // The selected pixel (5, 5) lies in mask tile (0, 0), whose cells start at canvas (0, 0). Taking
  // away the offset gives the layer rectangle: -128 leads to x = 128, and (37, -5) leads to (-37,
  // 5).
  const struct {
    int kind, ofsx, ofsy;
    bool select;
    NRECT layerRect;
  } cases[] = {
      {kLayer32, -128, 0, true, NRECT(128, 0, 129, 129)},
      {kLayer8, -64, 0, true, NRECT(64, 0, 129, 129)},
      {kLayer1, 37, -5, true, NRECT(-37, 5, 129, 129)},
      {kLayer32, -64, 0, false, NRECT(0, 0, 300, 200)},  // the whole layer
  };
  for (const auto& c : cases) {
    FakeEditHost host(300, 200, c.kind);
    host.Layer().SetOffset(c.ofsx, c.ofsy);
    // A single pixel is enough, because the region is made of whole tile cells and not of the
    // selected pixels' bounds.
    if (c.select) host.engine.GetCurrentSelection()->GetMask().SetPixel(5, 5, 255);
    *host.engine.GetDirtyRect() = NRECT();
    RecordLayerUndo(&host, nullptr, "Filter (Gauss)");
    NotifyLayerEdited(&host);
    ASSERT_EQ(host.undo.GetCount(), 1);
    EXPECT_EQ(host.undo.PeekUndo()->label, "Filter (Gauss)");
    EXPECT_EQ(host.undo.PeekUndo()->rect, c.layerRect) << c.kind << " " << c.ofsx;
    // Adding the offset back brings the three selected cases to (0, 0, 129, 129). The case without
    // a selection becomes (-64, 0, 300, 200), the whole layer where it lies on the canvas.
    NRECT canvas = c.layerRect;
    canvas.x += c.ofsx;
    canvas.y += c.ofsy;
    EXPECT_EQ(*host.engine.GetDirtyRect(), canvas) << c.kind << " " << c.ofsx;
  }
}

TEST(FilterFrame, VectorLayerRecordsAndNotifiesNothing) {
  FakeEditHost host(300, 200, kLayerVector);
  // With a selection in place, the empty result can only be due to the layer's kind.
  host.engine.GetCurrentSelection()->GetMask().SetPixel(5, 5, 255);
  *host.engine.GetDirtyRect() = NRECT();
  RecordLayerUndo(&host, nullptr, "Filter (Gauss)");
  NotifyLayerEdited(&host);
  EXPECT_EQ(host.undo.GetCount(), 0);
  EXPECT_TRUE(host.engine.GetDirtyRect()->IsEmpty());
  RecordLayerUndo(nullptr, nullptr, "Filter (Gauss)");  // no window: nothing
  NotifyLayerEdited(nullptr);
}

// A filter that inverts the colour of every pixel of its region whose mask
// lets it through, writing through the pixel writer.
void InvertRegion(const TFilterArea& area, CImageTile32& tiles) {
  // The rectangle is in layer coordinates, while the mask is read at canvas coordinates, layer
  // position plus mask offset. A null mask lets every pixel through.
  for (int y = area.rect.y; y < area.rect.y + area.rect.height; ++y)
    for (int x = area.rect.x; x < area.rect.x + area.rect.width; ++x) {
      if (area.mask && area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY) == 0)
        continue;
      const uint32_t p = tiles.GetPixel(x, y);
      // Fully transparent pixels are left alone, so the filter writes nothing where the layer is
      // empty. The XOR flips the three colour bytes and keeps the alpha: 0xFF102030 becomes
      // 0xFFEFDFCF.
      if (p >> 24) tiles.SetPixel(x, y, p ^ 0x00FFFFFF);
    }
}

TEST(FilterFrame, ApplyRunsOnlyOnTheDepthsItHandles) {
  for (int kind : {kLayer32, kLayer8, kLayer1, kLayerVector}) {
    FakeEditHost host(200, 100, kind);
    TLayerFilter filter;
    filter.label = "Filter (Test)";
    // Counted instead of flagged, so that a second run would show. With run8 left unset, the 8-bit
    // layer has to end as kNothing although it has pixels.
    int runs = 0;
    filter.run32 = [&](const TFilterArea& area, CImageTile32& tiles) {
      ++runs;
      InvertRegion(area, tiles);
    };
    const EFilterApply result = ApplyLayerFilter(&host, nullptr, filter);
    EXPECT_EQ(result, kind == kLayer32 ? EFilterApply::kApplied : EFilterApply::kNothing);
    EXPECT_EQ(host.undo.GetCount(), kind == kLayer32 ? 1 : 0);
    EXPECT_EQ(runs, kind == kLayer32 ? 1 : 0);
  }
}

TEST(FilterFrame, ApplyChangesTheSelectedPixelsAtCanvasMinusOffset) {
  FakeEditHost host(300, 200, kLayer32);
  CMangaLayer& layer = host.Layer();
  FillRect(layer.GetTile32(), 0, 0, 300, 200, 0xFF102030);
  layer.SetOffset(37, -5);
  // The box is in canvas coordinates. With the offset (37, -5), canvas columns 50 to 59 and rows
  // 60 to 63 are layer columns 13 to 22 and rows 65 to 68, the ones that must come out inverted.
  FillRect(host.engine.GetCurrentSelection()->GetMask(), 50, 60, 10, 4, 255);
  const std::vector<uint32_t> before = LayerPixels(layer);
  TLayerFilter filter;
  filter.label = "Filter (Test)";
  filter.run32 = InvertRegion;
  ASSERT_EQ(ApplyLayerFilter(&host, nullptr, filter), EFilterApply::kApplied);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool selected = x + 37 >= 50 && x + 37 < 60 && y - 5 >= 60 && y - 5 < 64;
      ASSERT_EQ(layer.GetTile32().GetPixel(x, y), selected ? 0xFFEFDFCFu : 0xFF102030u)
          << x << "," << y;
    }
  host.undo.UndoRedo(0, host.engine, nullptr);
  EXPECT_EQ(LayerPixels(layer), before);
}

TEST(FilterFrame, ApplyWithoutMemoryLeavesTheLayerAsItWas) {
  // The two rounds run out of memory at opposite ends: in prepare, before any pixel has changed,
  // and in run32, after the whole layer has been inverted. Both must leave the same pixels and no
  // undo step.
  for (bool inPrepare : {true, false}) {
    FakeEditHost host(200, 100, kLayer32);
    CMangaLayer& layer = host.Layer();
    FillRect(layer.GetTile32(), 0, 0, 200, 100, 0xFF102030);
    const std::vector<uint32_t> before = LayerPixels(layer);
    TLayerFilter filter;
    filter.label = "Filter (Test)";
    // Returning true lets the apply go on to run32.
    filter.prepare = [&](CMangaLayer&) {
      if (inPrepare) throw std::bad_alloc();
      return true;
    };
    filter.run32 = [](const TFilterArea& area, CImageTile32& tiles) {
      InvertRegion(area, tiles);
      throw std::bad_alloc();
    };
    EXPECT_EQ(ApplyLayerFilter(&host, nullptr, filter), EFilterApply::kNoMemory);
    EXPECT_EQ(LayerPixels(layer), before) << inPrepare;
    EXPECT_FALSE(host.undo.CanUndo()) << inPrepare;
  }
}

// A square inside one tile: the blur spreads into three missing tiles and
// runs out of memory for them, at the first
// tile or part way: the apply says so and the layer is as it was, with no
// step left and no tile without pixels written through.
TEST(FilterFrame, BlurOutOfMemoryForNewTilesIsReportedAndTakenBack) {
  for (int kind : {kLayer32, kLayer8}) {
    // The square covers pixels 100 to 119 of tile (0, 0), and the blur carries it past 128 into
    // tiles (1, 0), (0, 1) and (1, 1). Each allowance is smaller than those three.
    for (int64_t allowed : {0, 1, 2}) {
      FakeEditHost host(400, 300, kind);
      CMangaLayer& layer = host.Layer();
      if (kind == kLayer32)
        FillRect(layer.GetTile32(), 100, 100, 20, 20, 0xFF405060);
      else
        FillRect(layer.GetTile8(), 100, 100, 20, 20, 200);
      const std::vector<uint32_t> before = LayerPixels(layer);
      TLayerFilter filter;
      filter.label = "Filter (Gauss)";
      filter.run32 = [&](const TFilterArea& area, CImageTile32& tiles) {
        // The limit lives only inside the callback, so it bears on the blur and not on the
        // recording of the undo step before it or the taking back after it.
        CImageAllocationLimit limit(allowed);
        GaussBlurTiles32(&area, tiles, 12.0);
      };
      filter.run8 = [&](const TFilterArea& area, CImageTile8& tiles) {
        CImageAllocationLimit limit(allowed);
        GaussBlurTiles8(&area, tiles, 12.0);
      };
      EXPECT_EQ(ApplyLayerFilter(&host, nullptr, filter), EFilterApply::kNoMemory)
          << kind << " " << allowed;
      EXPECT_EQ(LayerPixels(layer), before) << kind << " " << allowed;
      EXPECT_FALSE(host.undo.CanUndo()) << kind << " " << allowed;
    }
  }
}

// A two-pass filter shows its first pass (which marks the document
// modified) and runs out of memory in the second: the mark goes back to
// what it was before the apply, as the pixels do.
TEST(FilterFrame, OutOfMemoryAfterTheFirstPassLeavesTheModifiedMarkAsItWas) {
  // Both starting states are needed: simply clearing the mark on failure would pass the unmodified
  // round and lose the mark in the other.
  for (bool wasModified : {false, true}) {
    FakeEditHost host(400, 300, kLayer32);
    CMangaLayer& layer = host.Layer();
    FillRect(layer.GetTile32(), 100, 100, 20, 20, 0xFF405060);
    if (wasModified)
      host.engine.SetModified();
    else
      host.engine.ClearModified();
    const std::vector<uint32_t> before = LayerPixels(layer);
    TLayerFilter filter;
    filter.label = "Filter (Two Pass)";
    filter.run32 = [&](const TFilterArea& area, CImageTile32& tiles) {
      InvertRegion(area, tiles);
      // The notice is what sets the modified mark, and the check after it proves so. Without that
      // check the unmodified round could pass with nothing to take back. A failed ASSERT here
      // leaves only the lambda, which must return void for it.
      host.engine.OnLayerRectChanged(&layer, area.rect.x, area.rect.y, area.rect.width,
                                     area.rect.height);
      ASSERT_TRUE(host.engine.IsModified());
      // Set only after the first pass, so that the inversion and its notice are complete before
      // memory runs out.
      CImageAllocationLimit limit(0);
      GaussBlurTiles32(&area, tiles, 12.0);
    };
    EXPECT_EQ(ApplyLayerFilter(&host, nullptr, filter), EFilterApply::kNoMemory) << wasModified;
    EXPECT_EQ(LayerPixels(layer), before) << wasModified;
    EXPECT_FALSE(host.undo.CanUndo()) << wasModified;
    EXPECT_EQ(host.engine.IsModified(), wasModified);
  }
}

}  // namespace
}  // namespace gesk
