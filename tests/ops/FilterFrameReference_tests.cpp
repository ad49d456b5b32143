// The filter region, step and change notice read from their rules (whole
// layer, or the selection mask's tile cells of 129 x 129 moved by the layer
// offset), the apply road beside the filter run by hand on a copy, and the
// 1-bit coverage painter position by position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/UndoData.h"
#include "filters/TableFilters.h"
#include "image/TileBlit.h"
#include "ops/FilterFrame.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

// The rule: the whole layer, or every mask tile as the cells from
// (128c, 128r) through (128c + 128, 128r + 128), minus the layer offset.
NRECT ExpectedRegion(const CImageTile8& mask, const CMangaLayer& layer, int w, int h) {
  // The smallest tile indices start far above any real one and the largest at -1, so c1 still
  // below 0 after the scan means that no tile was found.
  int c0 = 1 << 30, r0 = 1 << 30, c1 = -1, r1 = -1;
  for (int r = 0; r < mask.TileRows(); ++r)
    for (int c = 0; c < mask.TileCols(); ++c)
      if (mask.HasTile(c, r))
        c0 = std::min(c0, c), r0 = std::min(r0, r), c1 = std::max(c1, c), r1 = std::max(r1, r);
  if (c1 < 0) return NRECT(0, 0, w, h);
  // With tile columns 0 and 1 of row 0 present and an offset of (37, -5), this gives x -37, y 5,
  // width 128 + 129 = 257 and height 129. The result is not clipped to the layer, so it may start
  // below 0 or end past the edge.
  return NRECT(128 * c0 - layer.GetOffsetX(), 128 * r0 - layer.GetOffsetY(), 128 * (c1 - c0) + 129,
               128 * (r1 - r0) + 129);
}

// Sets one to three boxes, cut off at the mask's right and bottom edges. A soft box draws a value
// for each pixel, 0 included, so it also takes many more numbers from the shared generator than a
// hard one.
void SprinkleMask(refrandom::Rng& rng, CImageTile8& mask, bool soft) {
  for (int n = rng.Int(1, 3); n > 0; --n) {
    const int x0 = rng.Int(0, mask.Width() - 1), y0 = rng.Int(0, mask.Height() - 1);
    const int x1 = std::min(mask.Width(), x0 + rng.Int(1, 90));
    const int y1 = std::min(mask.Height(), y0 + rng.Int(1, 90));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        mask.SetPixel(x, y, soft ? uint8_t(rng.Int(0, 255)) : uint8_t(255));
  }
}

TEST(FilterFrameReference, RegionOfTheStepAndTheNoticeByKindOffsetAndMask) {
  refrandom::Rng rng(5401);
  const int kinds[] = {kLayer32, kLayer8, kLayer1, kLayerVector};
  const int offsets[][2] = {{0, 0}, {-64, 0}, {37, -5}, {-128, 0}, {200, 130}};
  for (int kind : kinds)
    for (const auto& ofs : offsets)
      for (int maskCase = 0; maskCase < 3; ++maskCase) {
        // The trace names the loop values in each failure below, since the checks themselves print
        // only rectangles and counts.
        SCOPED_TRACE(testing::Message() << "kind " << kind << " offset " << ofs[0] << "," << ofs[1]
                                        << " mask case " << maskCase);
        FakeEditHost host(300, 280, kind);
        CMangaLayer& layer = host.Layer();
        layer.SetOffset(ofs[0], ofs[1]);
        CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
        if (maskCase == 1) mask.SetPixel(5, 5, 0);  // a selection without a tile
        if (maskCase == 2) SprinkleMask(rng, mask, false);
        const int before = host.undo.GetCount();
        *host.engine.GetDirtyRect() = NRECT();
        RecordLayerUndo(&host, nullptr, "Filter (Test)");
        NotifyLayerEdited(&host);
        // A vector layer has no pixel region: the undo count must stay put and the rectangle
        // emptied above must stay empty. The checks after this need a recorded step, so the case
        // ends here.
        if (kind == kLayerVector) {
          EXPECT_EQ(host.undo.GetCount(), before);
          EXPECT_TRUE(host.engine.GetDirtyRect()->IsEmpty());
          continue;
        }
        // The step's rectangle is in layer space, the dirty rectangle in canvas space. With only
        // tile (0, 0) in the mask and an offset of (200, 130), the step holds (-200, -130, 129,
        // 129) and the notice, with the offset added back, (0, 0, 129, 129).
        const NRECT want = ExpectedRegion(mask, layer, layer.GetWidth(), layer.GetHeight());
        ASSERT_EQ(host.undo.GetCount(), before + 1);
        const TUndoData* step = host.undo.PeekUndo();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->label, "Filter (Test)");
        EXPECT_EQ(step->rect, want);
        const NRECT* dirty = host.engine.GetDirtyRect();
        EXPECT_EQ(*dirty, NRECT(want.x + ofs[0], want.y + ofs[1], want.width, want.height));
      }
}

// The road beside the filter run by hand on a copy with the area the rule
// gives; one step, undone to the byte.
template <int kKind>
void ApplyRoadCase(refrandom::Rng& rng, int c) {
  // Sides of up to 330 pixels give one to three tiles each way, with partly used tiles at the
  // edges.
  const int w = rng.Int(1, 330);
  const int h = rng.Int(1, 330);
  FakeEditHost host(w, h, kKind);
  CMangaLayer& layer = host.Layer();
  const int offsetX = rng.Int(-140, 140);
  const int offsetY = rng.Int(-140, 140);
  layer.SetOffset(offsetX, offsetY);
  for (int n = rng.Int(0, 800); n > 0; --n) {
    const int x = rng.Int(0, layer.GetWidth() - 1), y = rng.Int(0, layer.GetHeight() - 1);
    // Doubling and adding 1 reaches the top bit, which the non-negative int draw cannot:
    // 0x7FFFFFFF becomes 0xFFFFFFFF. The result is odd, so a 32-bit pixel written here is never 0.
    if (kKind == kLayer32)
      layer.GetTile32().SetPixel(x, y, uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2 + 1);
    else
      layer.GetTile8().SetPixel(x, y, uint8_t(rng.Int(0, 255)));
  }
  CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
  // The cases that skip this keep an empty mask and so run the filter over the whole layer.
  if (rng.Chance(0.7)) SprinkleMask(rng, mask, rng.Chance(0.5));
  // Taken before anything runs, because it serves twice: to show that unselected pixels kept their
  // value, and to compare the layer after the undo.
  const std::vector<uint32_t> original = LayerPixels(layer);
  const int levels = rng.Int(2, 9);

  // By hand.
  CImageTile32 want32;
  CImageTile8 want8;
  TFilterArea area;
  area.rect = ExpectedRegion(mask, layer, layer.GetWidth(), layer.GetHeight());
  // A mask without tiles is passed as null, which stands for no selection; passing the empty mask
  // itself would mean that every pixel is unselected.
  area.mask = mask.HasAnyTile() ? &mask : nullptr;
  area.maskOffsetX = layer.GetOffsetX();
  area.maskOffsetY = layer.GetOffsetY();
  // The copy has to be made and filtered before ApplyLayerFilter runs, since that changes the
  // layer's own tiles.
  if (kKind == kLayer32) {
    want32.Assign(layer.GetTile32());
    FilterPosterize32(&area, want32, levels);
  } else {
    want8.Assign(layer.GetTile8());
    FilterPosterize8(&area, want8, levels);
  }

  // Both depths get a callback, so the layer's kind alone decides which one runs. The lambdas hold
  // levels by reference, which is fine as the filter is used only within this function.
  TLayerFilter filter;
  filter.label = "Filter (Poster)";
  filter.run32 = [&](const TFilterArea& a, CImageTile32& t) { FilterPosterize32(&a, t, levels); };
  filter.run8 = [&](const TFilterArea& a, CImageTile8& t) { FilterPosterize8(&a, t, levels); };
  const int before = host.undo.GetCount();
  // A failed ASSERT leaves only this function, not the test that calls it, so the later cases
  // still run.
  ASSERT_EQ(ApplyLayerFilter(&host, nullptr, filter), EFilterApply::kApplied) << "case " << c;
  ASSERT_EQ(host.undo.GetCount(), before + 1) << "case " << c;
  EXPECT_EQ(host.undo.PeekUndo()->rect, area.rect) << "case " << c;
  // Both loops stop once three or more differences are counted, so that one broken case does not
  // fill the log with a line for each pixel.
  int bad = 0;
  for (int y = 0; y < layer.GetHeight() && bad < 3; ++y)
    for (int x = 0; x < layer.GetWidth() && bad < 3; ++x) {
      const uint32_t got =
          kKind == kLayer32 ? layer.GetTile32().GetPixel(x, y) : layer.GetTile8().GetPixel(x, y);
      const uint32_t want =
          kKind == kLayer32 ? want32.GetPixel(x, y) : uint32_t(want8.GetPixel(x, y));
      if (got != want) ++bad, ADD_FAILURE() << "case " << c << " at " << x << "," << y;
      // Only selected pixels change.
      if (area.mask && got != original[size_t(y * layer.GetWidth() + x)] &&
          mask.GetPixel(x + layer.GetOffsetX(), y + layer.GetOffsetY()) == 0)
        ++bad, ADD_FAILURE() << "case " << c << ": unselected " << x << "," << y << " changed";
    }
  // A first argument of 0 undoes and 1 redoes.
  host.undo.UndoRedo(0, host.engine, nullptr);
  EXPECT_EQ(LayerPixels(layer), original) << "case " << c;
}

TEST(FilterFrameReference, ApplyRoadEqualsTheFilterOnTheRuleRegionAndUndoes) {
  // One generator runs through all cases and both depths, so a single case can be repeated only by
  // replaying those before it. A draw added anywhere in ApplyRoadCase changes every later case.
  refrandom::Rng rng(5402);
  for (int c = 0; c < refrandom::Cases(40); ++c) {
    ApplyRoadCase<kLayer32>(rng, c);
    ApplyRoadCase<kLayer8>(rng, c);
  }
}

TEST(FilterFrameReference, ApplyRoadLeavesOtherKindsAlone) {
  for (int kind : {kLayer1, kLayerVector}) {
    FakeEditHost host(100, 100, kind);
    TLayerFilter filter;
    filter.label = "Filter (Gauss)";
    // Both callbacks are set, so kNothing has to come from the layer's kind and not from a missing
    // callback.
    bool ran = false;
    filter.run32 = [&](const TFilterArea&, CImageTile32&) { ran = true; };
    filter.run8 = [&](const TFilterArea&, CImageTile8&) { ran = true; };
    EXPECT_EQ(ApplyLayerFilter(&host, nullptr, filter), EFilterApply::kNothing);
    EXPECT_EQ(host.undo.GetCount(), 0);
    EXPECT_FALSE(ran);
  }
}

TEST(FilterFrameReference, CoveragePainterByKindPositionByPosition) {
  refrandom::Rng rng(5403);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    CImageTile1 bits;
    bits.Resize(w, h);
    for (int n = rng.Int(0, 3000); n > 0; --n) {
      const int pixelX = rng.Int(0, w - 1);
      const int pixelY = rng.Int(0, h - 1);
      bits.SetPixel(pixelX, pixelY, 1);
    }
    CImageTile8 cov;
    const int cw = rng.Int(1, 300), chh = rng.Int(1, 300);
    cov.Resize(cw, chh);
    // Only a band of rows gets coverage, and about half of its pixels. The rest stays 0, which
    // matters for kind 5, where low coverage is what clears a bit. Half of the values drawn lie
    // between 126 and 129, on both sides of the threshold of 128.
    const int y0 = rng.Int(0, chh - 1), y1 = std::min(chh, y0 + rng.Int(1, 200));
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < cw; ++x)
        if (rng.Chance(0.5))
          cov.SetPixel(x, y, uint8_t(rng.Chance(0.5) ? rng.Int(126, 129) : rng.Int(0, 255)));
    const int kind = std::array<int, 3>{2, 4, 5}[size_t(rng.Int(0, 2))];
    const int px = rng.Int(-150, 150), py = rng.Int(-150, 150);
    // The expected bits are worked out first, because PaintCoverage overwrites the bits they start
    // from.
    std::vector<uint8_t> want(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int b = bits.GetPixel(x, y);
        // Position (px, py) of the image is the coverage's pixel (0, 0): with px = -150, x = 0
        // reads column 150. Bits outside the coverage keep their value for every kind, also for
        // kind 5.
        const int cx = x - px, cy = y - py;
        if (cx >= 0 && cy >= 0 && cx < cw && cy < chh) {
          const int v = cov.GetPixel(cx, cy);
          // Kind 2 sets and kind 4 clears at 128 and above, kind 5 clears below 128. A coverage of
          // 127 changes a set bit only for kind 5, a coverage of 128 only for kind 4.
          if (kind == 2 && v >= 128) b = 1;
          if (kind == 4 && v >= 128) b = 0;
          if (kind == 5 && v < 128) b = 0;
        }
        want[size_t(y) * w + x] = uint8_t(b);
      }
    TBltParam1 param;
    param.kind = kind;
    PaintCoverage(param, bits, px, py, cov);
    int bad = 0;
    for (int y = 0; y < h && bad < 3; ++y)
      for (int x = 0; x < w && bad < 3; ++x)
        if (bits.GetPixel(x, y) != want[size_t(y) * w + x])
          ++bad, ADD_FAILURE() << "case " << c << " kind " << kind << " at " << x << "," << y
                               << " placed " << px << "," << py;
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// A filter that runs out of memory part way is taken back whole: neither
// undo nor redo can bring its half-done pixels back, and the step before
// it stays.
TEST(FilterFrameReference, OutOfMemoryLeavesNoHalfDoneStepBehind) {
  testing_ops::FakeEditHost host(200, 100, kLayer32);
  CMangaLayer& layer = host.Layer();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) layer.GetTile32().SetPixel(x, y, 0xFF102030u);
  // This step gives the check at the end something to find: taking back the filter must remove its
  // own step and no more.
  RecordLayerUndo(&host, nullptr, "Earlier");
  const std::vector<uint32_t> before = testing_ops::LayerPixels(layer);
  TLayerFilter filter;
  filter.label = "Filter (Test)";
  // One pixel is written before the throw, so that there is a half-done change to take back.
  filter.run32 = [&](const TFilterArea&, CImageTile32& tiles) {
    tiles.SetPixel(3, 3, 0xFFFFFFFFu);
    throw std::bad_alloc();
  };
  EXPECT_EQ(ApplyLayerFilter(&host, nullptr, filter), EFilterApply::kNoMemory);
  EXPECT_EQ(testing_ops::LayerPixels(layer), before);
  EXPECT_FALSE(host.undo.CanRedo());
  // The redo is tried although CanRedo is false, to show that it brings nothing back.
  host.undo.UndoRedo(1, host.engine, nullptr);
  EXPECT_EQ(testing_ops::LayerPixels(layer), before);
  ASSERT_TRUE(host.undo.CanUndo());
  EXPECT_EQ(host.undo.PeekUndo()->label, "Earlier");
}

}  // namespace
}  // namespace gesk
