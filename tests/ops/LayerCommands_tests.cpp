/*
 * Runs the layer commands on a FakeEditHost, which supplies the layer, the options, the undo list
 * and the engine, and compares pixels, labels and step counts before and after. Expected results
 * come from three sources: tile flips run directly on an identically inked twin, coordinates
 * worked out by hand, and small pictures drawn in '#' and '.'. Selections are made with the real
 * selection commands, which record steps of their own, so counts are taken after them. Refused
 * calls must leave both the pixels and the undo count alone.
 */
#include "ops/LayerCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "document/UndoData.h"
#include "image/ImageFlip.h"
#include "ops/SelectOps.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

void Undo(FakeEditHost& host) { host.undo.UndoRedo(0, host.engine, nullptr); }
// An empty undo list gives an empty label, so a step that was never recorded shows up as a failed
// comparison and not as a null dereference.
std::string LastLabel(FakeEditHost& host) {
  return host.undo.PeekUndo() ? host.undo.PeekUndo()->label : "";
}

// Random ink over the top part of the current layer, by its depth.
void Scatter(CMangaLayer& layer, uint32_t seed) {
  // Reseeding makes the ink repeatable: two layers of equal size and type scattered with one seed
  // hold the same pixels, which the twin comparison below depends on.
  CrtSrand(seed);
  const int w = layer.GetWidth(), h = layer.GetHeight();
  for (int i = 0; i < 3000; ++i) {
    const int x = CrtRand() % w, y = CrtRand() % h;
    // The final | 1 keeps the value odd, so even after the cut to uint8_t no dot is written as 0.
    const uint32_t v = uint32_t(CrtRand()) * 2654435761u | 1;
    switch (layer.GetType()) {
      case kLayer32:
        layer.GetTile32().SetPixel(x, y, v);
        break;
      case kLayer8:
        layer.GetTile8().SetPixel(x, y, uint8_t(v));
        break;
      default:
        layer.GetTile1().SetPixel(x, y, 1);
        break;
    }
  }
}

// Holds the busy flag for a scope. The destructor sets 0 and not the earlier value, so two holds
// must not be nested.
struct BusyHold {
  BusyHold() { SetBusyFlag(1); }
  ~BusyHold() { SetBusyFlag(0); }
};

// ---- mirror and upside down

TEST(MirrorLayer, WholeLayerTurnsLikeTheTileFlipsAndTwiceRestoresAtEveryDepth) {
  for (int kind : {kLayer32, kLayer8, kLayer1})
    for (bool vertical : {false, true}) {
      FakeEditHost host(300, 260, kind);
      Scatter(host.Layer(), uint32_t(kind));
      const auto before = LayerPixels(host.Layer());
      // The twin gets the same ink but is turned by the bare tile functions, giving the expected
      // picture without going through the command.
      FakeEditHost twin(300, 260, kind);
      Scatter(twin.Layer(), uint32_t(kind));
      switch (kind) {
        case kLayer32:
          vertical ? FlipTileVertical32(twin.Layer().GetTile32(), nullptr)
                   : FlipTileHorizontal32(twin.Layer().GetTile32(), nullptr);
          break;
        case kLayer8:
          vertical ? FlipTileVertical8(twin.Layer().GetTile8(), nullptr)
                   : FlipTileHorizontal8(twin.Layer().GetTile8(), nullptr);
          break;
        default:
          vertical ? FlipTileVertical1(twin.Layer().GetTile1(), nullptr)
                   : FlipTileHorizontal1(twin.Layer().GetTile1(), nullptr);
          break;
      }
      const auto turn = [&] {
        return vertical ? FlipLayerVertical(&host, nullptr) : MirrorLayer(&host, nullptr);
      };
      EXPECT_EQ(turn(), 0x121u);
      EXPECT_EQ(LayerPixels(host.Layer()), LayerPixels(twin.Layer())) << kind << vertical;
      EXPECT_EQ(host.undo.PeekUndo()->type, 4);
      EXPECT_EQ(LastLabel(host), vertical ? "Layer Edit (Upside Down)" : "Layer Edit (Mirror)");
      // A flip is its own inverse, so the second turn must bring the original back while still
      // adding a step.
      EXPECT_EQ(turn(), 0x121u);
      EXPECT_EQ(LayerPixels(host.Layer()), before);
      // There is one step per turn: the first Undo returns to the turned picture, the second to
      // the original.
      Undo(host);
      Undo(host);
      EXPECT_EQ(LayerPixels(host.Layer()), before);
    }
}

TEST(MirrorLayer, RectSelectionTurnsOnlyItsLayerPixelsOnAnOffsetLayer) {
  for (bool vertical : {false, true}) {
    FakeEditHost host(400, 200, kLayer8);
    host.Options().selectAA = 0;
    // The offset puts canvas x 20 at layer x 20 + 128 = 148, so the selected 30 by 40 pixels are
    // layer columns 148 to 177 and rows 10 to 49.
    host.Layer().SetOffset(-128, 0);
    Scatter(host.Layer(), 3);
    const auto before = LayerPixels(host.Layer());
    SelectRect(&host, nullptr, 20, 10, 30, 40, 30, 40, 0);
    // Counted after SelectRect, so that only the step of the turn itself is measured.
    const int32_t steps = host.undo.GetCount();
    EXPECT_EQ(vertical ? FlipLayerVertical(&host, nullptr) : MirrorLayer(&host, nullptr), 0x121u);
    EXPECT_EQ(host.undo.GetCount(), steps + 1);
    const CImageTile8& tiles = host.Layer().GetTile8();
    const int w = tiles.Width();
    int wrong = 0;
    for (int y = 0; y < tiles.Height(); ++y)
      for (int x = 0; x < w; ++x) {
        int sx = x, sy = y;
        // Inside the selection the source is mirrored between its first and last pixel: x 148
        // reads from 177, or y 10 from 49. Everywhere else a pixel must equal itself.
        if (x >= 148 && x < 178 && y >= 10 && y < 50) {
          if (vertical)
            sy = 10 + 49 - y;
          else
            sx = 148 + 177 - x;
        }
        wrong += tiles.GetPixel(x, y) != before[size_t(sy) * w + sx];
      }
    EXPECT_EQ(wrong, 0) << vertical;
    Undo(host);
    EXPECT_EQ(LayerPixels(host.Layer()), before);
  }
}

TEST(MirrorLayer, FreeFormSelectionsAreRefusedWithoutAStep) {
  FakeEditHost host(200, 150, kLayer32);
  Scatter(host.Layer(), 9);
  const auto before = LayerPixels(host.Layer());
  // The wand on an empty spot, then the inverse of a rectangle (which
  // covers everything but is no rectangle any more).
  host.Options().wandType = 1;
  SelectAuto(&host, nullptr, 0, 0, 0, 0, nullptr);
  // Makes sure the selection really is of the free-form kind; otherwise the refusals below would
  // prove nothing.
  ASSERT_EQ(host.engine.GetCurrentSelection()->GetShapeKind(), 2);
  const int32_t steps = host.undo.GetCount();
  EXPECT_EQ(MirrorLayer(&host, nullptr), 0u);
  EXPECT_EQ(FlipLayerVertical(&host, nullptr), 0u);
  SelectAll(&host, nullptr);
  SelectInverse(&host, nullptr);
  SelectInverse(&host, nullptr);
  const int32_t after = host.undo.GetCount();
  EXPECT_EQ(MirrorLayer(&host, nullptr), 0u);
  EXPECT_EQ(host.undo.GetCount(), after);
  // SelectAll and the two SelectInverse calls account for the three steps, so the refused turns
  // before and between added none.
  EXPECT_EQ(after, steps + 3);
  EXPECT_EQ(LayerPixels(host.Layer()), before);
}

TEST(MirrorLayer, VectorLayerTurnsOnlyTheMarkedObjectsAcrossTheCanvas) {
  FakeEditHost host(300, 200, kLayerVector);
  CMangaLayer& layer = host.Layer();
  CImage32 picture(10, 20);
  picture.Fill(0xFF0000FF);
  for (int i = 0; i < 5; ++i) {
    CMangaVector* v = host.engine.InsertVectorObject(&layer, i);
    v->SetImage(picture, 11);
    v->SetPosition(10 + 30 * i, 5 * i);
  }
  // Objects 1 and 3 are marked, the others act as controls that must stay put.
  layer.SetMarkedObjects({1, 3});
  const int32_t steps = host.undo.GetCount();
  EXPECT_EQ(MirrorLayer(&host, nullptr), 0x121u);
  EXPECT_EQ(FlipLayerVertical(&host, nullptr), 0x121u);
  // Both turns report success on a vector layer, yet neither adds a step here.
  EXPECT_EQ(host.undo.GetCount(), steps);
  for (int i = 0; i < 5; ++i) {
    const NRECT b = layer.GetVectorList().GetItem(i)->GetBounds();
    const bool marked = i == 1 || i == 3;
    // The bounds mirror across the 300 by 200 canvas, less the picture's 10 by 20 size. Object 1
    // goes from (40, 5) to (250, 175).
    EXPECT_EQ(b.x, marked ? 300 - (10 + 30 * i) - 10 : 10 + 30 * i) << i;
    EXPECT_EQ(b.y, marked ? 200 - 5 * i - 20 : 5 * i) << i;
  }
}

// ---- extend, shrink, homogenize

// The inked pixels of a mono layer as rows of '#' and '.'.
std::vector<std::string> Ink(CMangaLayer& layer, int x0, int y0, int w, int h) {
  std::vector<std::string> rows;
  for (int y = y0; y < y0 + h; ++y) {
    std::string row;
    for (int x = x0; x < x0 + w; ++x) row.push_back(testing_ops::Inked(layer, x, y) ? '#' : '.');
    rows.push_back(row);
  }
  return rows;
}

// Anything but a 1-bit layer is written through its 8-bit tiles, so call this for those two depths
// only.
void InkBox(CMangaLayer& layer, int x, int y, int w, int h) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      layer.GetType() == kLayer1 ? layer.GetTile1().SetPixel(xx, yy, 1)
                                 : layer.GetTile8().SetPixel(xx, yy, 255);
}

TEST(ExtendLayer, DotBecomesASquareClippedAtTheBorderAtBothDepths) {
  for (int kind : {kLayer1, kLayer8}) {
    FakeEditHost host(200, 150, kind);
    InkBox(host.Layer(), 50, 40, 1, 1);
    InkBox(host.Layer(), 2, 1, 1, 1);
    ExtendLayer(&host, nullptr, 1, nullptr);
    EXPECT_EQ(LastLabel(host), "Layer (Extend)");
    EXPECT_EQ(Ink(host.Layer(), 48, 38, 5, 5),
              (std::vector<std::string>{".....", ".###.", ".###.", ".###.", "....."}));
    // Square radii add up. The dot at (2, 1) would now span x -1 to 5 and y -2 to 4; clipping
    // leaves columns 0 to 5 and rows 0 to 4.
    ExtendLayer(&host, nullptr, 2, nullptr);  // now radius 3 in all
    EXPECT_EQ(Ink(host.Layer(), 0, 0, 7, 6),
              (std::vector<std::string>{"######.", "######.", "######.", "######.", "######.",
                                        "......."}));
    Undo(host);
    Undo(host);
    EXPECT_EQ(Ink(host.Layer(), 48, 38, 5, 5),
              (std::vector<std::string>{".....", ".....", "..#..", ".....", "....."}));
  }
}

TEST(ShrinkLayer, ClearsTheBorderAndUndoesAnExtendOfARectangleInside) {
  for (int kind : {kLayer1, kLayer8}) {
    FakeEditHost host(300, 200, kind);
    InkBox(host.Layer(), 0, 0, 300, 200);
    // Pixels outside the layer count as empty, so even a fully inked layer loses four pixels along
    // each border.
    ShrinkLayer(&host, nullptr, 4, nullptr);
    EXPECT_EQ(LastLabel(host), "Layer (Shrink)");
    EXPECT_EQ(Ink(host.Layer(), 0, 0, 6, 6)[4], "....##");
    // Row 1 of this window is y 195, the last row kept; x 294 and 295 survive and 296 onwards is
    // cleared.
    EXPECT_EQ(Ink(host.Layer(), 294, 194, 6, 6)[1], "##....");
    EXPECT_FALSE(testing_ops::Inked(host.Layer(), 150, 196));
    EXPECT_TRUE(testing_ops::Inked(host.Layer(), 150, 195));

    FakeEditHost box(300, 200, kind);
    InkBox(box.Layer(), 100, 60, 70, 30);
    const auto before = LayerPixels(box.Layer());
    // The box covers x 100 to 169 and y 60 to 89, and grows to 91 to 178 and 51 to 98. It stays
    // clear of the border, so shrinking by the same radius gives back the exact box.
    ExtendLayer(&box, nullptr, 9, nullptr);
    EXPECT_TRUE(testing_ops::Inked(box.Layer(), 91, 51));
    ShrinkLayer(&box, nullptr, 9, nullptr);
    EXPECT_EQ(LayerPixels(box.Layer()), before) << kind;
  }
}

TEST(HomogenizeLayer, GivesEveryInkedPixelTheDensityAndLeavesEmptyAreasEmpty) {
  FakeEditHost host(400, 300, kLayer8);
  // This reference is read again after the commands and the Undo, so the test relies on them
  // changing the same tile object in place.
  CImageTile8& tiles = host.Layer().GetTile8();
  // Each column holds its own x as density, so one strip covers all values from 0 to 255.
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 10; ++y) tiles.SetPixel(x, y, uint8_t(x));
  const int count = tiles.CountTiles();
  HomogenizeLayer(&host, nullptr, 128, nullptr);
  EXPECT_EQ(LastLabel(host), "Layer (Homogenize)");
  EXPECT_EQ(tiles.GetPixel(0, 5), 0);
  EXPECT_EQ(tiles.GetPixel(1, 5), 128);
  EXPECT_EQ(tiles.GetPixel(255, 9), 128);
  // An unchanged tile count shows that no tiles were created for the empty areas.
  EXPECT_EQ(tiles.CountTiles(), count);
  // Through a rectangle: only the selected pixels change.
  Undo(host);
  host.Options().selectAA = 0;
  SelectRect(&host, nullptr, 100, 0, 50, 5, 50, 5, 0);
  HomogenizeLayer(&host, nullptr, 7, nullptr);
  // Row 4 is the last selected one. Row 5 below it and column 99 to its left must keep their old
  // densities.
  EXPECT_EQ(tiles.GetPixel(120, 4), 7);
  EXPECT_EQ(tiles.GetPixel(120, 5), 120);
  EXPECT_EQ(tiles.GetPixel(99, 0), 99);
}

TEST(ExtendLayer, BusyFlagAndOtherLayerKindsRecordAndChangeNothing) {
  struct TCase {
    int kind;
    bool busy;
  };
  for (const TCase c : {TCase{kLayer1, true}, TCase{kLayer8, true}, TCase{kLayer32, false},
                        TCase{kLayerVector, false}}) {
    FakeEditHost host(200, 100, c.kind);
    // Scatter has no vector case and would fall through to the 1-bit tiles, so vector layers are
    // skipped.
    if (c.kind != kLayerVector) Scatter(host.Layer(), 4);
    const auto before = LayerPixels(host.Layer());
    const int32_t steps = host.undo.GetCount();
    {
      // The hold is filled only for the busy cases and ends with the inner block, so the flag is
      // down again before the checks.
      std::optional<BusyHold> hold;
      if (c.busy) hold.emplace();
      ExtendLayer(&host, nullptr, 3, nullptr);
      ShrinkLayer(&host, nullptr, 3, nullptr);
      HomogenizeLayer(&host, nullptr, 9, nullptr);
    }
    EXPECT_EQ(host.undo.GetCount(), steps) << c.kind;
    EXPECT_EQ(LayerPixels(host.Layer()), before) << c.kind;
    EXPECT_EQ(GetBusyFlag(), 0);
  }
  // A 1-bit layer takes no homogenize either.
  FakeEditHost mono(100, 100, kLayer1);
  // The loop tried 1-bit layers only while busy, so this call shows that the depth alone is enough
  // for a refusal.
  HomogenizeLayer(&mono, nullptr, 9, nullptr);
  EXPECT_EQ(mono.undo.GetCount(), 0);
}

}  // namespace
}  // namespace gesk
