// Running out of memory while a layer becomes the current one, as its
// before-edit copies are taken: nothing escapes, no layer changes, and the
// next edit that reads the copies (a mouse stroke on the layer or on the
// quick mask, a scripted pen stroke, a straight brush line, a gradation)
// either works exactly as it does after a switch with memory to spare, its
// undo step bringing back the pixels from before it, or, memory still
// short, paints nothing, records nothing and tells the user.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "ops/BrushOps.h"
#include "ops/Gradation.h"
#include "platform/Platform.h"
#include "support/ControllerRig.h"
#include "support/ReferenceRandom.h"
#include "support/TilePixels.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

constexpr int kW = 300, kH = 200;  // 3 x 2 tiles

// A controller on a page of a 32-bit "Layer1" under a layer of the case's
// depth full of random ink; "Layer1" is current. With `pen` a tablet is
// attached and the strokes come as pen packets.
struct TScene : TControllerRig {
  CHeadlessPlatform& headless;
  int kind;

  TScene(CHeadlessPlatform& platform, int layerKind, uint32_t seed, bool pen, bool selected)
      : TControllerRig(kW, kH), headless(platform), kind(layerKind) {
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    control.GetCurrentBrush()->width = 7;
    control.SetForeColor(0xFF2040C0u);
    control.GetStroke().SetBrush(control.GetCurrentBrush());
    tools.kind = TToolState::kBrushKind;
    if (pen) {
      headless.tablet.present = true;
      tablet.Open(nullptr, 0);
    }
    ev.Attach(&doc.view, &tools, &undo, &control, pen ? &tablet : nullptr);
    CMangaLayer& layer = AddCanvasLayer(doc.engine, kind);
    layer.SetName("Ink");
    refrandom::Rng rng(seed);
    for (int i = 0; i < 40; ++i) {
      const int x = rng.Int(-20, kW), y = rng.Int(-20, kH), w = rng.Int(3, 90), h = rng.Int(3, 90);
      FillRect(layer.GetTile32(), x, y, w, h, uint32_t(rng.Int(1, 0x7FFFFFFF)) | 0x01000000u);
      FillRect(layer.GetTile8(), x, y, w, h, uint8_t(rng.Int(1, 255)));
      FillRectValue(layer.GetTile1(), x, y, w, h, rng.Int(0, 1));
    }
    layer.RefreshAll();
    doc.engine.SetCurrentLayer(0);
    if (selected) {
      // A selection over the left half of the page, made after the copies
      // were taken: the mask copy taken anew needs buffers of its own (one
      // level with the mask frees as many as it takes).
      CMangaSelect& selection = *doc.engine.GetCurrentSelection();
      selection.GetMask().Resize(kW, kH);
      FillRect(selection.GetMask(), 5, 5, kW / 2, kH - 10, 255);
      selection.SetShapeKind(CMangaSelect::kShapeOther);
      selection.RebuildCaches();
    }
    undo.Clear();
  }
  CMangaLayer& Ink() { return *doc.engine.GetLayers().GetItem(1); }
  // Every layer's pixels at its depth, then the selection's. The buffer is
  // kept from call to call: under the sanitizers fresh megabytes for every
  // look cost more than the edits.
  const std::vector<uint32_t>& Pixels() {
    static std::vector<uint32_t> out;
    out.clear();
    const CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
    testing_pixels::AppendTilePixels(mask, mask.Width(), mask.Height(), out);
    for (int i = 0; i < doc.engine.GetLayerCount(); ++i) {
      CMangaLayer& layer = *doc.engine.GetLayers().GetItem(i);
      if (layer.GetType() == kLayer32)
        testing_pixels::AppendTilePixels(layer.GetTile32(), kW, kH, out);
      else if (layer.GetType() == kLayer8)
        testing_pixels::AppendTilePixels(layer.GetTile8(), kW, kH, out);
      else
        testing_pixels::AppendTilePixels(layer.GetTile1(), kW, kH, out);
    }
    return out;
  }
  // Whether the before-edit copies are the ink layer and the selection.
  bool CopyWhole() {
    // Buffers kept from call to call, as in Pixels().
    static std::vector<uint32_t> a, b;
    const auto same = [](const auto& x, const auto& y, int w, int h) {
      a.clear();
      b.clear();
      testing_pixels::AppendTilePixels(x, w, h, a);
      testing_pixels::AppendTilePixels(y, w, h, b);
      return a == b;
    };
    const CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
    const CImageTile8& maskCopy = doc.engine.GetBeforeEditMask();
    if (mask.Width() != maskCopy.Width() || mask.Height() != maskCopy.Height()) return false;
    if (!same(mask, maskCopy, mask.Width(), mask.Height())) return false;
    CMangaLayer& layer = Ink();
    if (kind == kLayer32) return same(doc.engine.GetBeforeEditImage32(), layer.GetTile32(), kW, kH);
    if (kind == kLayer8) return same(doc.engine.GetBeforeEditImage8(), layer.GetTile8(), kW, kH);
    return same(doc.engine.GetBeforeEditImage1(), layer.GetTile1(), kW, kH);
  }
  void Tick() { headless.tick.Advance(30); }
  void Pen(int32_t pressure, int x, int y) {
    Tick();
    TPenPacket p;
    p.x = x;
    p.y = y;
    p.pressure = pressure;
    p.altitude = 900;
    const uint32_t serial = headless.tablet.queue.Push(p);
    bool handled = false;
    ev.TabletMessage(&wnd, kTabletPacketMessage, serial, tablet.GetContext(), x, y, handled);
  }
};

// The edits that read the before-edit copy, each on the current layer.
struct TEdit {
  const char* name;
  bool pen, stroke;  // pen packets; a controller stroke with its own memory handling
  std::function<void(TScene&)> run;
};

void MouseStroke(TScene& s) {
  s.Tick();
  s.ev.MouseMove(&s.wnd, 0, 20, 30);
  s.Tick();
  s.ev.MouseDown(&s.wnd, 0, 20, 30);
  for (int i = 1; i <= 14; ++i) {
    s.Tick();
    s.ev.MouseMove(&s.wnd, 0, 20 + 18 * i, 30 + 10 * i);
  }
  s.Tick();
  s.ev.MouseUp(&s.wnd, 0, 272, 170);
}

const TEdit kEdits[] = {
    {"mouse stroke", false, true, MouseStroke},
    {"quick mask stroke", false, true,
     [](TScene& s) {
       s.doc.system.SetQuickMask(true);  // the brush paints the selection
       MouseStroke(s);
     }},
    {"pen stroke", true, true,
     [](TScene& s) {
       TControllerTestAccess::BeginPress(s.ev, 0, 30, 160);
       for (int i = 0; i < 20; ++i) s.Pen(2000 + 300 * i, 30 + 12 * i, 160 - 6 * i);
       s.Pen(0, 258, 46);
     }},
    {"straight brush", false, false,
     [](TScene& s) { DrawStraightBrush(&s.ev, nullptr, 12.5, 180.5, 290.5, 14.5); }},
    {"gradation", false, false,
     [](TScene& s) { DrawGradation(&s.ev, nullptr, 40, 20, 250, 170, {}); }},
};

const TEdit& kLine = kEdits[3];

struct TMadeCurrent {
  const char* name;
  bool layerAbove;
  void (*run)(CMangaEngine&);
};

// Two ways the ink layer becomes current: chosen, or the layer above it
// deleted (a third layer, current, is added for that first).
const TMadeCurrent kWays[] = {
    {"chosen", false, [](CMangaEngine& e) { e.SetCurrentLayer(1); }},
    {"above deleted", true, [](CMangaEngine& e) { e.DeleteLayer(2); }},
};

struct EditCopyMemory : ::testing::Test {
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};

  EditCopyMemory() {
    ResetShortcuts();
    headless.tick.Set(1000);
  }
  std::unique_ptr<TScene> Make(int kind, uint32_t seed, const TEdit& edit, const TMadeCurrent& way,
                               bool selected) {
    auto s = std::make_unique<TScene>(headless, kind, seed, edit.pen, selected);
    if (way.layerAbove) AddCanvasLayer(s->doc.engine, kLayer32);
    return s;
  }
  // The failures so far, so that a case stops at its first failing count.
  static int Failures() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }
  size_t Boxes() const { return headless.messageBox.Calls().size(); }
  bool ToldNotEnoughMemory(size_t before) const {
    return Boxes() == before + 1 &&
           headless.messageBox.Calls().back().text.rfind("Not enough memory\n\n", 0) == 0;
  }
};

// The layer made current with memory running out at every count of buffers
// until the copy is whole: no exception, the layers as they were, the layer
// current. The edit then, with memory back, leaves exactly what it leaves
// after a switch with room, and its step takes it back to the pixels from
// before it and redo brings it again.
TEST_F(EditCopyMemory, EditAfterAFailedCopyWorksAsAfterAWholeOne) {
  uint32_t seed = 0x6801;
  int failed = 0;
  for (int kind : {kLayer32, kLayer8, kLayer1})
    for (const TEdit& edit : kEdits)
      for (const TMadeCurrent& way : kWays) {
        const bool selected = (seed & 1) != 0;
        const std::string what = std::string(edit.name) + " / " + way.name + " / kind " +
                                 std::to_string(kind) + " / selected " + std::to_string(selected);
        SCOPED_TRACE(what);
        ++seed;
        // With room: the reference.
        std::vector<uint32_t> before, done;
        {
          auto s = Make(kind, seed, edit, way, selected);
          way.run(s->doc.engine);
          ASSERT_TRUE(s->CopyWhole());
          before = s->Pixels();
          edit.run(*s);
          done = s->Pixels();
          ASSERT_NE(done, before);
          ASSERT_EQ(s->undo.GetCount(), 1);
        }
        bool whole = false;
        const int failures = Failures();
        for (int64_t allowed = 0; allowed < 100 && !whole && Failures() == failures; ++allowed) {
          SCOPED_TRACE("allowed " + std::to_string(allowed));
          auto s = Make(kind, seed, edit, way, selected);
          bool escaped = false;
          try {
            CImageAllocationLimit limit(allowed);
            way.run(s->doc.engine);
          } catch (const std::bad_alloc&) {
            escaped = true;
          }
          EXPECT_FALSE(escaped);
          EXPECT_EQ(s->doc.engine.GetCurrentLayer(), &s->Ink());
          ASSERT_TRUE(s->Pixels() == before) << "the layers changed";
          whole = s->CopyWhole();
          if (!whole) ++failed;
          const size_t boxes = Boxes();
          edit.run(*s);
          EXPECT_EQ(Boxes(), boxes);
          ASSERT_EQ(s->undo.GetCount(), 1);
          EXPECT_TRUE(s->Pixels() == done) << "the edit painted differently";
          s->undo.UndoRedo(0, s->doc.engine, nullptr);
          EXPECT_TRUE(s->Pixels() == before) << "undo put back other pixels";
          s->undo.UndoRedo(1, s->doc.engine, nullptr);
          EXPECT_TRUE(s->Pixels() == done) << "redo gave other pixels";
        }
        EXPECT_TRUE(whole || Failures() != failures);
      }
  EXPECT_GT(failed, 0);
}

// After a failed copy, the edit with memory still short: nothing painted,
// no step, the warning shown once. A stroke is run out of memory at every
// count until it is whole; the edits outside the controller with no room at
// all. Memory back, a straight line and then the edit work as after a
// whole copy.
TEST_F(EditCopyMemory, EditWithMemoryStillShortPaintsNothingAndTells) {
  uint32_t seed = 0x6901;
  for (int kind : {kLayer32, kLayer8, kLayer1})
    for (const TEdit& edit : kEdits) {
      const TMadeCurrent& way = kWays[seed % 2];
      const bool selected = (seed & 2) != 0;
      SCOPED_TRACE(std::string(edit.name) + " / " + way.name + " / kind " + std::to_string(kind) +
                   " / selected " + std::to_string(selected));
      ++seed;
      std::vector<uint32_t> before, done, lined;
      {
        auto s = Make(kind, seed, edit, way, selected);
        way.run(s->doc.engine);
        before = s->Pixels();
        edit.run(*s);
        done = s->Pixels();
        s = Make(kind, seed, edit, way, selected);
        way.run(s->doc.engine);
        kLine.run(*s);
        lined = s->Pixels();
      }
      const int64_t last = edit.stroke ? 400 : 1;
      bool whole = false;
      int refused = 0;
      const int failures = Failures();
      for (int64_t allowed = 0; allowed < last && !whole && Failures() == failures; ++allowed) {
        SCOPED_TRACE("allowed " + std::to_string(allowed));
        auto s = Make(kind, seed, edit, way, selected);
        try {
          CImageAllocationLimit limit(0);
          way.run(s->doc.engine);
        } catch (const std::bad_alloc&) {
          ADD_FAILURE() << "escaped from making the layer current";
        }
        ASSERT_FALSE(s->CopyWhole());
        const size_t boxes = Boxes();
        bool escaped = false;
        try {
          CImageAllocationLimit limit(allowed);
          edit.run(*s);
        } catch (const std::bad_alloc&) {
          escaped = true;
        }
        EXPECT_FALSE(escaped);
        if (s->Pixels() == done && s->undo.GetCount() == 1) {
          whole = true;
          EXPECT_EQ(Boxes(), boxes);
          s->undo.UndoRedo(0, s->doc.engine, nullptr);
          EXPECT_TRUE(s->Pixels() == before) << "undo put back other pixels";
          break;
        }
        ++refused;
        EXPECT_TRUE(s->Pixels() == before) << "painted with memory short";
        EXPECT_EQ(s->undo.GetCount(), 0);
        EXPECT_TRUE(ToldNotEnoughMemory(boxes)) << Boxes() - boxes << " boxes";
        // Memory back: a straight line, which takes no copy a refused edit
        // left marked whole, and the edit work as after a whole copy.
        s->doc.system.SetQuickMask(false);
        kLine.run(*s);
        EXPECT_TRUE(s->Pixels() == lined) << "a line after it painted differently";
        s->undo.UndoRedo(0, s->doc.engine, nullptr);
        ASSERT_TRUE(s->Pixels() == before) << "undo of a line after it put back other pixels";
        s->undo.Clear();
        s->headless.tick.Advance(1000);
        edit.run(*s);
        EXPECT_TRUE(s->Pixels() == done) << "the next edit painted differently";
        ASSERT_EQ(s->undo.GetCount(), 1);
        s->undo.UndoRedo(0, s->doc.engine, nullptr);
        EXPECT_TRUE(s->Pixels() == before) << "undo of the next edit put back other pixels";
      }
      EXPECT_GT(refused, 0);
      if (edit.stroke) {
        EXPECT_TRUE(whole || Failures() != failures);
      }
    }
}

}  // namespace
}  // namespace gesk
