/*
 * Checks quad drawing on small pictures with known results, then the applying of a free transform
 * to a page's layer. The drawing tests compare pixels with worked values or with a slow fill built
 * from the scanner and the tile samplers. The layer tests build a page, begin a transform, which
 * lifts pixels off the layer, set angle, scale and offset on the view, and let TransformLayer
 * write the result and record an undo step. Snapshots taken before and after the lift tell a
 * restored layer from one still lifted. The last two tests repeat the apply under a rising
 * allocation limit.
 */
#include "ops/FreeTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "base/CrtRandom.h"
#include "document/MangaUndo.h"
#include "document/UndoData.h"
#include "image/AllocationLimit.h"
#include "image/BlendMath.h"
#include "image/TileSampler.h"
#include "support/FakeEditHost.h"
#include "support/LayerCaches.h"
#include "support/TilePixels.h"
#include "view/MangaViewBCB.h"

namespace gesk {
namespace {

using testing_ops::Caches;
using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

TEST(FillQuad, ScaleTwoBlendsWithFilteringAndCopiesWithout) {
  CImageTile8 src;
  src.Resize(2, 2);
  src.SetPixel(0, 0, 40);
  src.SetPixel(1, 0, 200);
  src.SetPixel(0, 1, 100);
  src.SetPixel(1, 1, 50);
  TTransformParam param;
  CImageTile8 nearest, smooth;
  nearest.Resize(8, 8);
  smooth.Resize(8, 8);
  // The position given is the picture's centre: two pixels at scale 2 around 4 cover columns and
  // rows 2 to 5.
  TransformImage8(nearest, 4, 4, 0.0, 2.0, 2.0, src, param);
  param.interpolate = 1;
  TransformImage8(smooth, 4, 4, 0.0, 2.0, 2.0, src, param);
  // Without filtering each 2 x 2 block repeats one source pixel.
  const int expected[4][4] = {
      {40, 40, 200, 200}, {40, 40, 200, 200}, {100, 100, 50, 50}, {100, 100, 50, 50}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(nearest.GetPixel(2 + x, 2 + y), expected[y][x]);
  // These two pixels touch the drawn square diagonally, so a square one pixel too large on either
  // side shows up here.
  EXPECT_EQ(nearest.GetPixel(1, 1), 0);
  EXPECT_EQ(nearest.GetPixel(6, 6), 0);
  // With it the inner pixel (3, 3) sits a quarter of the way toward its
  // right and lower neighbours: (143 * 40 + 48 * 200 + 48 * 100 + 16 * 50)
  // / 255.
  EXPECT_EQ(smooth.GetPixel(3, 3), 82);
  // and the rim fades into the transparent outside.
  EXPECT_EQ(smooth.GetPixel(2, 2), 145 * 40 / 255);
}

TEST(FillQuad, OneBitIsNeverSmoothedAndOnlySetsBits) {
  CImageTile1 src;
  src.Resize(3, 3);
  src.SetPixel(1, 1, 1);
  src.SetPixel(0, 2, 1);
  CImageTile1 plain, filtered;
  plain.Resize(16, 16);
  filtered.Resize(16, 16);
  plain.SetPixel(0, 0, 1);
  filtered.SetPixel(0, 0, 1);
  TTransformParam param;
  TransformImage1(plain, 8, 8, 0.4, 2.5, 2.5, src, param);
  param.interpolate = 1;
  TransformImage1(filtered, 8, 8, 0.4, 2.5, 2.5, src, param);
  int set = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The two calls differ only in interpolate, so equal pictures show that the flag has no
      // effect at this depth.
      EXPECT_EQ(plain.GetPixel(x, y), filtered.GetPixel(x, y)) << x << "," << y;
      set += plain.GetPixel(x, y);
    }
  // The count includes the bit preset at (0, 0), so only a value above 1 shows that the picture
  // itself was drawn.
  EXPECT_GT(set, 1);
  EXPECT_EQ(plain.GetPixel(0, 0), 1);  // a 0 sample never clears
}

TEST(FillQuad, LeftClippedRowsStartAtTheSourcePositionOfColumnZero) {
  CImageTile32 src;
  src.Resize(100, 2);
  // Each column holds its own number in the low byte, so a start that is off by one pixel gives a
  // wrong value in every column. 99 still fits the byte.
  for (int x = 0; x < 100; ++x) src.SetPixel(x, 0, 0xFF000000u | uint32_t(x));
  CImageTile32 dst;
  dst.Resize(50, 2);
  TransformImage32(dst, 20, 1, 0.0, 1.0, 1.0, src, TTransformParam());
  // The source spans x = -30 .. 70: column 0 shows source pixel 30.
  for (int x = 0; x < 50; ++x) EXPECT_EQ(dst.GetPixel(x, 0), 0xFF000000u | uint32_t(30 + x));
}

TEST(FillQuad, WideSourcesAreAddressedBeyond32767Pixels) {
  CImageTile8 src;
  src.Resize(40000, 1);
  src.SetPixel(35000, 0, 77);
  src.SetPixel(35001, 0, 78);
  CImageTile8 dst;
  dst.Resize(4, 1);
  TQuadPoints quad;
  // The quad reaches from -1 to 2 so that row 0 is well inside: its centre lies at (0.5 + 1) / 3 =
  // 0.5 of the height, in source row 0. In 16.16 position 35000 is 2293760000, more than a signed
  // 32 bit number holds, so the walk needs 64 bits.
  quad.Add(0, -1, 35000, 0);
  quad.Add(4, -1, 35004, 0);
  quad.Add(4, 2, 35004, 1);
  quad.Add(0, 2, 35000, 1);
  EXPECT_EQ(FillQuad8(dst, src, quad, TTransformParam()), 1);
  EXPECT_EQ(dst.GetPixel(0, 0), 77);
  EXPECT_EQ(dst.GetPixel(1, 0), 78);
}

TEST(FillQuad, FilteringTowardTransparentKeepsTheColour) {
  CImageTile32 src;
  src.Resize(2, 1);
  // Only the left pixel is painted; the right one stays transparent and supplies the fade.
  src.SetPixel(0, 0, 0xFFFF0000u);
  CImageTile32 dst;
  dst.Resize(16, 8);
  TTransformParam param;
  param.interpolate = 1;
  TransformImage32(dst, 8, 4, 0.0, 6.0, 6.0, src, param);
  int partial = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t p = dst.GetPixel(x, y);
      // A fully transparent pixel has no colour worth comparing.
      if (PixA(p) == 0) continue;
      // Averaging the channels without weighting them by alpha would darken the red toward the
      // blank neighbour's black.
      EXPECT_EQ(p & 0xFFFFFFu, 0xFF0000u) << x << "," << y;
      partial += PixA(p) < 255 ? 1 : 0;
    }
  // Guards the colour check: with hard edges every drawn pixel would be plain red and the loop
  // above would pass without any filtering.
  EXPECT_GT(partial, 4);
}

TEST(FillQuad, FewVerticesOrUnusableNumbersDrawNothing) {
  CImageTile32 src;
  src.Resize(4, 4);
  src.FillAll(0xFF00FF00u);
  CImageTile32 dst;
  dst.Resize(8, 8);
  TQuadPoints quad;
  quad.Add(0, 0, 0, 0);
  quad.Add(8, 0, 4, 0);
  // Two vertices enclose nothing, and the return value 0 reports that nothing was drawn.
  EXPECT_EQ(FillQuad32(dst, src, quad, TTransformParam()), 0);
  quad.Add(8, 8, 4, 4);
  // The quad now has four vertices, so the count no longer explains a refusal; the single NaN
  // coordinate has to.
  quad.Add(0, std::numeric_limits<double>::quiet_NaN(), 0, 4);
  EXPECT_EQ(FillQuad32(dst, src, quad, TTransformParam()), 0);
  const double inf = std::numeric_limits<double>::infinity();
  // First the angle is infinite, then, in the next call, the vertical scale is not a number.
  // Everything else is usable in both.
  EXPECT_EQ(TransformImageRect32(dst, 4, 4, inf, 1, 1, src, TTransformParam(), 0, 0, 4, 4), 0);
  EXPECT_EQ(TransformImageRect32(dst, 4, 4, 0, 1, std::nan(""), src, TTransformParam(), 0, 0, 4, 4),
            0);
  EXPECT_EQ(dst.TileCount() > 0 ? dst.CountTiles() : 0, 0);
}

// The plain form: the scanner's spans sampled by the tile samplers and
// written pixel by pixel.
template <class TTile, class Sample>
void PlainFill(TTile& dst, const TQuadPoints& quad, bool smooth, Sample sample) {
  // Edge crossings and clipping are left to ScanQuad, so this fill is an independent check of the
  // sampling and writing, not of the spans.
  ScanQuad(quad, dst.Width(), dst.Height(), smooth, [&](const TQuadSpan& span) {
    // The span is const, so the walk steps its own copies. HoldFixed16 is applied only to the
    // value handed to the sampler; the running position goes on unchanged.
    int64_t u = span.u, v = span.v;
    for (int32_t x = span.x0; x < span.x1; ++x, u += span.du, v += span.dv)
      dst.BlendPixel(x, span.y, sample(HoldFixed16(u), HoldFixed16(v)), 255);
  });
}

TEST(FillQuad, MatchesThePlainSamplersOnRandomPictures) {
  // A fixed seed makes a failing round repeatable.
  CrtSrand(5);
  CImageTile32 src32;
  CImageTile8 src8;
  src32.Resize(300, 260);
  src8.Resize(300, 260);
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 300; ++x) {
      if (x >= 128 && x < 256 && y < 128) continue;  // a missing tile
      // Rows down to 140 mix the alphas 0, 85, 170 and 255, and the rows below are solid, so both
      // blended and fully opaque stretches are sampled.
      const uint32_t alpha = y > 140 ? 255u : uint32_t(CrtRand() % 4) * 85;
      src32.SetPixel(x, y, alpha << 24 | uint32_t(CrtRand()) << 9 | uint32_t(CrtRand() & 511));
      src8.SetPixel(x, y, uint8_t(CrtRand()));
    }
  for (int round = 0; round < 6; ++round) {
    // Angles run from 0 to 6.27, nearly a full turn, and scales from 0.3 to 3.29, so pictures are
    // both shrunk and enlarged.
    const double angle = (CrtRand() % 628) / 100.0, scale = 0.3 + (CrtRand() % 300) / 100.0;
    // The centre falls between -50 and 349 on a 400 x 380 picture, which clips many of the quads
    // at the borders.
    const int cx = CrtRand() % 400 - 50, cy = CrtRand() % 400 - 50;
    for (uint8_t smooth : {0, 1}) {
      TTransformParam param;
      param.interpolate = smooth;
      CImageTile32 got32, want32;
      CImageTile8 got8, want8;
      for (auto* t : {&got32, &want32}) t->Resize(400, 380);
      for (auto* t : {&got8, &want8}) t->Resize(400, 380);
      TransformImage32(got32, cx, cy, angle, scale, scale, src32, param);
      TransformImage8(got8, cx, cy, angle, scale, scale, src8, param);
      TQuadPoints quad;
      const double c = std::cos(angle), s = std::sin(angle);
      // Each row pairs an offset from the centre with its source corner; 150 and 130 are half of
      // 300 x 260. The corners must go round in the same order as the source's, or the outline
      // would cross itself.
      const double corners[4][4] = {
          {-150, -130, 0, 0}, {150, -130, 300, 0}, {150, 130, 300, 260}, {-150, 130, 0, 260}};
      for (const auto& k : corners) {
        const double x = k[0] * scale, y = k[1] * scale;
        quad.Add(x * c - y * s + cx, x * s + y * c + cy, k[2], k[3]);
      }
      PlainFill(want32, quad, smooth, [&](int64_t u, int64_t v) {
        return smooth ? SampleTile32Bilinear(src32, u, v)
                      : uint32_t(src32.GetPixel(int(u >> 16), int(v >> 16)));
      });
      PlainFill(want8, quad, smooth, [&](int64_t u, int64_t v) {
        return smooth ? SampleTile8Bilinear(src8, u, v) : src8.GetPixel(int(u >> 16), int(v >> 16));
      });
      // Mismatches are counted rather than reported one by one: a bad round could otherwise print
      // 152000 messages.
      int diff32 = 0, diff8 = 0;
      for (int y = 0; y < 380; ++y)
        for (int x = 0; x < 400; ++x) {
          diff32 += got32.GetPixel(x, y) != want32.GetPixel(x, y);
          diff8 += got8.GetPixel(x, y) != want8.GetPixel(x, y);
        }
      EXPECT_EQ(diff32, 0) << round << " " << int(smooth);
      EXPECT_EQ(diff8, 0) << round << " " << int(smooth);
    }
  }
}

// A page whose current layer has a 20 x 20 block lifted by a free transform.
struct TransformPage {
  FakeEditHost host;
  CMangaViewBCB view;
  // Has to be declared after view, whose address it takes: members are built in this order and
  // destroyed in reverse, so it never outlives the view.
  TFloatingPixelsOf<CMangaView> floating{&view};

  // Joins the view to the host's engine and the host to the floating pixels, then paints the
  // block. Nothing is lifted yet; each test calls BeginTransform itself, and can take a snapshot
  // of the whole layer before that.
  explicit TransformPage(int kind, int width = 64, int height = 64) : host(width, height, kind) {
    view.SetEngine(&host.engine);
    host.floating = &floating;
    CMangaLayer& layer = host.Layer();
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 30; ++x) {
        if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0xFF000000u | uint32_t(x * 8 + y));
        // The value wraps beyond 255: (29, 29) gives 261, stored as 5.
        if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(x * 8 + y));
        if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, (x + y) & 1);
      }
  }
};

TEST(TransformLayer, IdentityRestoresTheLayerAndRecordsNothing) {
  for (int kind : {kLayer1, kLayer8, kLayer32}) {
    TransformPage page(kind);
    // Taken before BeginTransform, since from then on the layer lacks the lifted block.
    const std::vector<uint32_t> before = LayerPixels(page.host.Layer());
    page.view.BeginTransform();
    // An untouched transform returns 0 and leaves no undo step, but it still ends the transform
    // and puts the block back.
    EXPECT_EQ(TransformLayer(&page.host, nullptr, 1), 0u);
    EXPECT_EQ(LayerPixels(page.host.Layer()), before);
    EXPECT_EQ(page.host.undo.GetCount(), 0);
    EXPECT_FALSE(page.view.IsTransforming());
  }
}

TEST(TransformLayer, ClearsTheFloatingRectAndUndoRestoresEveryByte) {
  for (int kind : {kLayer1, kLayer8, kLayer32}) {
    TransformPage page(kind);
    CMangaLayer& layer = page.host.Layer();
    const std::vector<uint32_t> before = LayerPixels(layer);
    page.view.BeginTransform();
    // At half scale and turned by 0.3 the 20 pixel block reaches about 5 * (0.955 + 0.296) = 6.3
    // pixels from its centre, well short of the old corners 10 away.
    page.view.SetTransformScaleX(0.5);
    page.view.SetTransformScaleY(0.5);
    page.view.SetTransformAngle(0.3);
    EXPECT_EQ(TransformLayer(&page.host, nullptr, 1), 0x123u);
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(page.host.undo.PeekUndo(), nullptr);
    EXPECT_EQ(page.host.undo.PeekUndo()->label, "Layer Transform");
    // The corners of the old block are no longer covered: empty.
    EXPECT_FALSE(testing_ops::Inked(layer, 10, 10)) << kind;
    EXPECT_FALSE(testing_ops::Inked(layer, 29, 29)) << kind;
    EXPECT_NE(LayerPixels(layer), before);
    // A first argument of 0 undoes and 1 redoes. The layer must match the snapshot from before the
    // lift, not the lifted state.
    page.host.undo.UndoRedo(0, page.host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), before) << kind;
  }
}

TEST(TransformLayer, AnUnusableTransformChangesAndRecordsNothing) {
  TransformPage page(kLayer32);
  const std::vector<uint32_t> before = LayerPixels(page.host.Layer());
  page.view.BeginTransform();
  page.view.SetTransformScaleX(std::numeric_limits<double>::infinity());
  EXPECT_EQ(TransformLayer(&page.host, nullptr, 1), 0u);
  // The snapshot predates the lift, so a refusal for unusable numbers also has to put the block
  // back.
  EXPECT_EQ(LayerPixels(page.host.Layer()), before);
  EXPECT_EQ(page.host.undo.GetCount(), 0);
}

TEST(TransformLayer, HiddenLayerKeepsTheFloatingState) {
  TransformPage page(kLayer32);
  page.view.BeginTransform();
  page.view.SetTransformAngle(0.5);
  // The layer is hidden only after the lift. The apply returns 0 as for an identity, but the
  // transform stays under way, so the lifted pixels are not lost.
  page.host.Layer().GetProperties().visible = 0;
  EXPECT_EQ(TransformLayer(&page.host, nullptr, 1), 0u);
  EXPECT_TRUE(page.view.IsTransforming());
}

// Begins a transform on the page, turned, scaled and moved.
void BeginTurn(TransformPage& page, double angle, double scaleX, double scaleY, double x, double y) {
  // The transform is begun before its values are set, the order that every test here follows.
  page.view.BeginTransform();
  page.view.SetTransformAngle(angle);
  page.view.SetTransformScaleX(scaleX);
  page.view.SetTransformScaleY(scaleY);
  page.view.SetTransformOffsetX(x);
  page.view.SetTransformOffsetY(y);
}

// One page is applied without a limit as the model; a second, built the same way, is tried again
// and again with a rising allowance. Reusing that page works only because each refused apply
// leaves it exactly as it was.
TEST(TransformLayer, WithoutMemoryTheApplyIsRefusedWhole) {
  // For every count of image buffers and packer blocks the apply may have:
  // each refusal leaves the layer and its caches as the transform found
  // them (the block lifted), the history empty and the transform under
  // way; the first apply with room enough writes what one without any
  // limit does. The block turned and grown reaches tiles that were empty
  // and, with a selection, only the selected part is lifted.
  for (int kind : {kLayer1, kLayer8, kLayer32})
    for (bool selected : {false, true}) {
      SCOPED_TRACE(testing::Message() << "layer " << kind << " selected " << selected);
      const auto begin = [&](TransformPage& page) {
        CMangaLayer& layer = page.host.Layer();
        for (int y = 0; y < 64; y += 3)
          for (int x = y % 4; x < 64; x += 5) {
            if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0xC0000000u | uint32_t(x + y));
            if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(60 + x + y));
            if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
          }
        if (kind == kLayer8) layer.SetHalftone(1, 60, true);
        if (selected) {
          // The mask values run from 140 to 153, so the selected pixels are only partly selected,
          // never fully.
          CImageTile8& mask = page.host.engine.GetCurrentSelection()->GetMask();
          for (int y = 12; y < 22; ++y)
            for (int x = 12; x < 26; ++x) mask.SetPixel(x, y, uint8_t(128 + x));
        }
        layer.RefreshAll();
        BeginTurn(page, 0.6, 4.0, 3.0, 150, 140);
      };
      TransformPage free(kind, 300, 260);
      begin(free);
      ASSERT_EQ(TransformLayer(&free.host, nullptr, 1), 0x123u);
      const std::vector<uint32_t> unlimited = LayerPixels(free.host.Layer());

      TransformPage page(kind, 300, 260);
      begin(page);
      CMangaLayer& layer = page.host.Layer();
      // Snapshots follow the lift here, since a refused apply has to return to the lifted state
      // and not to the page before it.
      const std::vector<uint32_t> pixels = LayerPixels(layer);
      const auto caches = Caches(layer);
      int refused = 0;
      // Small allowances are tried one by one, where each may fail at a different step; from 300
      // on they grow by a quarter (300, 375, 468) to keep the test short. The upper bound ends the
      // loop if no apply ever succeeds.
      for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 300 ? 1 : allowed / 4) {
        try {
          // Declared inside the try block, so the limit is gone before the handler runs and
          // doesn't cover the checks there.
          CImageAllocationLimit limit(allowed, true);
          TransformLayer(&page.host, nullptr, 1);
          break;
        } catch (const std::bad_alloc&) {
          ++refused;
          ASSERT_EQ(page.host.undo.GetCount(), 0) << allowed;
          ASSERT_EQ(LayerPixels(layer), pixels) << allowed;
          ASSERT_TRUE(Caches(layer) == caches) << allowed;
          ASSERT_TRUE(page.view.IsTransforming()) << allowed;
        }
      }
      // Without at least one refusal the checks in the handler would never have run.
      EXPECT_GT(refused, 0);
      EXPECT_EQ(page.host.undo.GetCount(), 1);
      EXPECT_EQ(LayerPixels(layer), unlimited);
      EXPECT_FALSE(page.view.IsTransforming());
    }
}

TEST(TransformLayer, RefusedAppliesKeepTheRedoStepTheSelectionAndTheWayBack) {
  // With a step waiting to be redone, on a layer moved past the canvas's
  // top left corner: every refused apply leaves the history (redo too),
  // the selection and the layer as they were, and cancelling after a
  // refusal gives the page before the transform began. The apply let
  // through equals one without a limit and undoes to that page.
  for (int kind : {kLayer1, kLayer8, kLayer32})
    for (bool moved : {false, true}) {
      SCOPED_TRACE(testing::Message() << "layer " << kind << " moved " << moved);
      const auto begin = [&](TransformPage& page) {
        CMangaLayer& layer = page.host.Layer();
        if (moved) layer.SetOffset(-40, -25);
        for (int y = 0; y < 90; y += 3)
          for (int x = y % 4; x < 120; x += 5) {
            if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0xC0000000u | uint32_t(x * 3 + y));
            if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(60 + x + y));
            if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
          }
        CImageTile8& mask = page.host.engine.GetCurrentSelection()->GetMask();
        for (int y = 8; y < 40; ++y)
          for (int x = 5; x < 36; ++x) mask.SetPixel(x, y, uint8_t(100 + x));
        layer.RefreshAll();
        // A step undone, waiting to be redone.
        page.view.BeginTransform();
        page.view.SetTransformOffsetX(7);
        EXPECT_EQ(TransformLayer(&page.host, nullptr, 0), 0x123u);
        page.host.undo.UndoRedo(0, page.host.engine, nullptr);
        EXPECT_TRUE(page.host.undo.CanRedo());
      };
      // Kept apart from begin so that a snapshot can be taken between the two, before the lift.
      const auto turn = [](TransformPage& page) { BeginTurn(page, -0.9, 3.0, 2.5, 120, 90); };
      TransformPage free(kind, 260, 220);
      begin(free);
      turn(free);
      ASSERT_EQ(TransformLayer(&free.host, nullptr, 1), 0x123u);
      const std::vector<uint32_t> unlimited = LayerPixels(free.host.Layer());

      TransformPage page(kind, 260, 220);
      begin(page);
      CMangaLayer& layer = page.host.Layer();
      const std::vector<uint32_t> before = LayerPixels(layer);
      const auto selection = [&] {
        const CImageTile8& mask = page.host.engine.GetCurrentSelection()->GetMask();
        return testing_pixels::TilePixels(mask, mask.Width(), mask.Height());
      };
      const std::vector<uint32_t> selected = selection();
      turn(page);
      const std::vector<uint32_t> lifted = LayerPixels(layer);
      // -1 stands for no refusal so far, as 0 is a real allowance.
      int64_t lastRefused = -1;
      for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 300 ? 1 : allowed / 4) {
        try {
          CImageAllocationLimit limit(allowed, true);
          TransformLayer(&page.host, nullptr, 1);
          break;
        } catch (const std::bad_alloc&) {
          lastRefused = allowed;
          // The count of 1 is the undone step, and the offset of -1 says it is still undone: a
          // refused apply must neither drop it nor record one of its own.
          ASSERT_EQ(page.host.undo.GetCount(), 1) << allowed;
          ASSERT_EQ(page.host.undo.GetRedoOffset(), -1) << allowed;
          ASSERT_TRUE(page.host.undo.CanRedo()) << allowed;
          ASSERT_EQ(LayerPixels(layer), lifted) << allowed;
          ASSERT_EQ(selection(), selected) << allowed;
          ASSERT_TRUE(page.view.IsTransforming()) << allowed;
        }
      }
      ASSERT_GE(lastRefused, 0);
      // The count is still 1, but it's a different step: the successful apply discarded the one
      // waiting for redo and recorded itself.
      EXPECT_EQ(page.host.undo.GetCount(), 1);
      EXPECT_FALSE(page.host.undo.CanRedo());
      EXPECT_EQ(LayerPixels(layer), unlimited);
      page.host.undo.UndoRedo(0, page.host.engine, nullptr);
      EXPECT_EQ(LayerPixels(layer), before);
      page.host.undo.UndoRedo(1, page.host.engine, nullptr);
      EXPECT_EQ(LayerPixels(layer), unlimited);

      // Repeats the refusal on fresh pages, as the one above is already applied. If the last
      // refusal was at 40, the allowances are 0, 20 and 40, all refused in the loop above.
      for (int64_t allowed : {int64_t(0), lastRefused / 2, lastRefused}) {
        TransformPage again(kind, 260, 220);
        begin(again);
        turn(again);
        try {
          CImageAllocationLimit limit(allowed, true);
          TransformLayer(&again.host, nullptr, 1);
          ADD_FAILURE() << allowed << " was refused before";
        } catch (const std::bad_alloc&) {
        }
        // Cancelling must bring back the page before the lift, not the lifted layer. The
        // comparison with another page's snapshot holds because begin builds every page alike.
        again.view.CancelFloating();
        EXPECT_EQ(LayerPixels(again.host.Layer()), before) << allowed;
        EXPECT_TRUE(again.host.undo.CanRedo()) << allowed;
      }
    }
}

}  // namespace
}  // namespace gesk
