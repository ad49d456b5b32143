#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "support/DocumentState.h"
#include "support/RecordedSequences.h"
#include "support/ReplayDriver.h"

// Input delivered one event at a time with no gesture shape: presses of a
// second button while one is held, releases of a button never pressed,
// shortcuts, resets, tool changes and pen packets in the middle of drags,
// presses outside the view. Every event's outcome (refresh flags, cursor,
// status texts, the controller's queries, the view, the document and the
// window's pixels) is written as one record; the records of each sequence
// enter a hash compared with data/input-storm.txt. KV_STORM_DUMP=<file>
// writes every record, KV_STORM_SEQUENCES=<n> and KV_STORM_FIRST=<seed>
// choose other sequences (those the file holds are still checked) and
// KV_STORM_WRITE=1 writes the hash file anew. The wider sequences
// (data/input-storm-wide.txt) add the script brush's base point, every snap
// guide, a second raster layer, and tool, layer and key changes in the middle
// of drags; their knobs are the same with KV_STORM_WIDE_ in front.

namespace gesk {
namespace {

using testing_doc::Add;

constexpr int kW = 80, kH = 64;
constexpr char kHashes[] = "data/input-storm.txt";
constexpr int kDefaultSequences = 100;
constexpr char kWideHashes[] = "data/input-storm-wide.txt";
constexpr int kWideSequences = 40;

using TMix = TChoices<TSplitMix>;

// Modifiers and temporary-tool keys most often, then the keys the
// controller runs commands for.
constexpr int kKeys[] = {VK_SPACE,  VK_SPACE, VK_CONTROL,  VK_CONTROL,  VK_SHIFT,
                         VK_SHIFT,  VK_MENU,  VK_MENU,     'A',         VK_NONCONVERT,
                         VK_ESCAPE, VK_RIGHT, VK_LEFT,     VK_UP,       VK_DOWN,
                         VK_PRIOR,  VK_NEXT,  VK_OEM_PLUS, VK_OEM_MINUS};
constexpr int kKeyCount = int(sizeof kKeys / sizeof kKeys[0]);

struct TStorm : TReplayDriver<TStorm, TMix> {
  // Wider sequences: the script brush, every guide, a second raster layer,
  // and tool, layer and key changes in the middle of drags.
  bool wide = false;

  explicit TStorm(uint64_t seed, bool wider = false)
      : TReplayDriver(kW, kH, TMix{{seed ^ 0x5DEECE66Dull}}), wide(wider) {
    headless.tick.Set(5000);
    headless.tablet.present = !rnd.OneIn(4);
    tablet.Open(nullptr, 0);
    control.GetCurrentBrush()->width = double(2 + rnd.Below(9));
    CImageTile32& pixels = doc.engine.GetCurrentLayer()->GetTile32();
    for (int i = 0; i < kH; ++i) {
      pixels.SetPixel(i, i, 0xFF103050);
      pixels.SetPixel(kW - 1 - i, i, 0xFFE0A000);
    }
    FillRect(8, 40, 30, 52, 0xFF20C040);
    UseTool(kEveryTool[seed % kEveryToolCount]);
    Setting();
    Attach();
    doc.view.Redraw(&wnd);
  }

  void Setting() {
    CMangaEngine& engine = doc.engine;
    if (!rnd.OneIn(3)) {
      AddObjectLayer({{12, 12}, {50, 14}, {52, 40}, {14, 38}}, NRECT(12, 12, 40, 28),
                     {{6, 50, 0.4}, {30, 54, 0.9}, {70, 48, 0.6}},
                     {{8, 6}, {26, 9}, {44, 6}, {62, 10}}, 12, NRECT(44, 24, 24, 16));
      if (rnd.OneIn(3)) engine.SetCurrentLayer(0);
    }
    if (!rnd.OneIn(3)) SelectArea(20, 10, 60, 36);
    if (rnd.OneIn(7)) doc.system.SetQuickMask(true);
    if (rnd.OneIn(3)) doc.system.SetBrushSizeShow(true);
    if (rnd.OneIn(7)) engine.GetCurrentLayer()->GetProperties().locked = 1;
    if (rnd.OneIn(9)) engine.GetCurrentLayer()->GetProperties().visible = 0;
    doc.system.SetRotateStep(rnd.OneIn(2) ? 90 : 45);
    CMangaViewInfo& info = doc.Info();
    const double zooms[] = {1.0, 1.0, 1.0, 2.0, 0.5, 3.0};
    info.SetZoom(zooms[rnd.Below(6)]);
    const auto [scrollX, scrollY] = rnd.Offsets(5);
    info.SetScroll(scrollX, scrollY);
    if (rnd.OneIn(5)) info.SetAngle(rnd.OneIn(2) ? 0.7 : -1.2);
    if (rnd.OneIn(7)) info.FlipMirror();
    CMangaAlign& align = doc.align;
    if (rnd.OneIn(4)) align.SetGridMode(CMangaAlign::kGridGrid);
    if (rnd.OneIn(3)) {
      PlaceGuides(1 + rnd.Below(6), 40, 30, {{16, 16}, {60, 20}, {54, 50}, {20, 46}});
      if (rnd.OneIn(2)) align.editing = 1;
    }
    if (rnd.OneIn(6)) control.GetCurrentBrush()->R = 7;
    if (rnd.OneIn(6) && engine.GetCurrentLayer()->GetType() != kLayerVector)
      doc.view.BeginTransform();
    if (wide) WideSetting();
  }

  void WideSetting() {
    CMangaEngine& engine = doc.engine;
    if (rnd.OneIn(2)) {
      const int current = engine.GetCurrentLayerIndex();
      CMangaLayer& layer = AddCanvasLayer(engine, kLayer32);
      for (int py = 4; py < 30; ++py) layer.GetTile32().SetPixel(py + 20, py, 0xFF8040C0);
      engine.SetCurrentLayer(current);
    }
    if (rnd.OneIn(3)) {
      CBrushInfo* brush = control.GetCurrentBrush();
      brush->kind = kBrushProgram;
      brush->useBase = 1;
    }
    CMangaAlign& align = doc.align;
    if (rnd.OneIn(2)) {
      PlaceGuides(1 + rnd.Below(6), 40, 30, {{16, 16}, {60, 20}, {54, 50}, {20, 46}});
      align.editing = rnd.OneIn(3) ? 1 : 0;
      align.nearPath = uint8_t(rnd.Below(2));
    }
  }

  // What a hand does beside a drag: another tool chosen by its shortcut,
  // the layer locked, hidden or changed, a command key, a double click.
  void WideEvent() {
    static constexpr TTool kReleaseTools[] = {{4, 0},  {4, 1}, {1, 0}, {1, 1}, {1, 7},
                                              {10, 0}, {2, 0}, {6, 5}, {4, 3}, {3, 0},
                                              {3, 5},  {0, 0}, {0, 3}, {1, 2}, {4, 2}};
    static constexpr int kWideKeys[] = {'Z',      'Q',        'M',      'N',
                                        VK_OEM_4, VK_CONTROL, VK_SHIFT, VK_ESCAPE,
                                        VK_RIGHT, VK_DOWN,    VK_MENU,  VK_SPACE};
    CMangaLayer* layer = doc.engine.GetCurrentLayer();
    switch (rnd.Below(9)) {
      case 0:
      case 1: {
        UseTool(rnd.Pick(kReleaseTools));
        Record("shortcut tool", 0);
        break;
      }
      case 2:
        if (layer != nullptr) layer->GetProperties().locked ^= 1;
        Record("lock", 0);
        break;
      case 3:
        if (layer != nullptr) layer->GetProperties().visible ^= 1;
        Record("hide", 0);
        break;
      case 4:
        doc.engine.SetCurrentLayer(rnd.Below(doc.engine.GetLayerCount()));
        Record("layer", 0);
        break;
      case 5:
      case 6: {
        const int key = kWideKeys[rnd.Below(int(sizeof kWideKeys / sizeof kWideKeys[0]))];
        if (!IsHeld(key))
          PressKey(key);
        else
          LetGoKey(key);
        break;
      }
      case 7: {
        Record("double", ev.DoubleClick(&wnd));
        const int b = Button();
        SendDown(b);
        if (rnd.OneIn(2)) SendUp(b);
        break;
      }
      default:
        doc.system.SetQuickMask(!doc.system.IsQuickMask());
        Record("quick mask", 0);
        break;
    }
  }

  void AddState(std::string& s) {
    const CMangaAlign& a = doc.align;
    AddViewLines(s);
    const CBrushInfo* brush = control.GetCurrentBrush();
    Add(s, "  brush %.17g offset %d,%d fore %08X back %08X layer %d undo %d redo %d\n",
        brush->width, brush->copyOffsetX, brush->copyOffsetY, control.GetForeColor(),
        control.GetBackColor(), doc.engine.GetCurrentLayerIndex(),
        undo.GetCount() + undo.GetRedoOffset(), -undo.GetRedoOffset());
    Add(s, "  align %d %d %zu %zu %d %.17g %d %d %d %.17g,%.17g\n", a.editing, a.vanishCount,
        a.curvePoints.size(), a.curveSaved.size(), a.perspectiveReady, a.parallelAngle,
        a.ellipseMade, a.centreX, a.radius, a.basePoint.x, a.basePoint.y);
    Add(s,
        "  ev down %d press %d btn %d stroke %d %d drag %d %.17g,%.17g size %d zoom %d "
        "hand %d %d %d %d temp %d nodrag %d snap %d fast %d\n",
        int(ev.IsMouseDown()), int(ev.IsInPress()), ev.GetButton(), int(ev.IsStrokeActive()),
        ev.GetStrokePointCount(), int(ev.IsDragging()), ev.GetDragDeltaX(), ev.GetDragDeltaY(),
        int(ev.GetSizeDrag().IsActive()), int(TControllerTestAccess::Get<CZoomDrag>(ev).IsActive()),
        int(TControllerTestAccess::Get<CHandDrag>(ev).IsScrollKeyHeld()),
        int(TControllerTestAccess::Get<CHandDrag>(ev).IsRotateKeyHeld()), int(ev.IsHandScrolling()),
        int(ev.IsHandRotating()), ev.GetTempTool(), int(ev.NoDragActive()),
        int(ev.GetSnapDrag().IsActive()), int(ev.IsFastViewShown()));
    Add(s, "  ev points %zu %zu samples %zu stamp %d %d %d,%d %d,%d box %d rot %.17g,%.17g\n",
        ev.GetPoints().size(),
        TControllerTestAccess::Get<CPolylineState>(ev).PointsAtRelease().size(),
        ev.GetStrokeDrag().Samples().size(), int(ev.GetStamp().IsSet()),
        int(ev.GetStamp().IsOffsetPending()), ev.GetStamp().SourceX(), ev.GetStamp().SourceY(),
        ev.GetStamp().StartX(), ev.GetStamp().StartY(), ev.GetBoxDrag().GetHitKind(),
        TControllerTestAccess::Get<CMoveToolDrag>(ev).GetCentreX(),
        TControllerTestAccess::Get<CMoveToolDrag>(ev).GetCentreY());
    for (const CVector2<double>& p : ev.GetPoints()) Add(s, "    %.17g,%.17g\n", p.x, p.y);
    Add(s, "  screen %016" PRIx64 " document %016" PRIx64 " wait %d\n", ScreenHash(),
        DocumentHash(), int(headless.cursor.Current()));
  }

  // One event, chosen with no regard to what came before.
  void Event() {
    headless.tick.Advance(uint32_t(rnd.OneIn(10) ? 300 + rnd.Below(700) : 5 + rnd.Below(60)));
    if (wide && rnd.OneIn(3)) {
      WideEvent();
      return;
    }
    const int r = rnd.Below(100);
    if (r < 30) {
      const int reach = rnd.OneIn(4) ? 40 : 7;
      x = std::clamp(x + rnd.Below(2 * reach + 1) - reach, -30, kW + 30);
      y = std::clamp(y + rnd.Below(2 * reach + 1) - reach, -100, kH + 100);
      if (rnd.OneIn(12)) y += rnd.OneIn(2) ? 65 : -65;
      SendMove(rnd.OneIn(10) ? rnd.Below(3) : Button());
    } else if (r < 38) {
      if (rnd.OneIn(8)) {
        x = rnd.OneIn(2) ? -1 - rnd.Below(5) : kW + rnd.Below(5);
      } else if (rnd.OneIn(3) && doc.view.IsTransforming()) {
        const NRECT& box = doc.view.GetFloatingBox();
        double vx = 0, vy = 0;
        const auto [thirdX, thirdY] = rnd.BelowTwo(3, 3);
        doc.view.CanvasToScreen(box.x + box.width * thirdX / 2.0, box.y + box.height * thirdY / 2.0, vx, vy);
        x = int(vx);
        y = int(vy);
      }
      const int b = rnd.Below(10) < 7 ? 0 : rnd.OneIn(2) ? 1 : 2;
      buttons.push_back(b);
      SendDown(b);
    } else if (r < 46) {
      int b = Button();
      if (!buttons.empty()) buttons.pop_back();
      if (rnd.OneIn(8)) b = rnd.Below(3);
      SendUp(b);
    } else if (r < 56) {
      PressKey(kKeys[rnd.Below(kKeyCount)]);
    } else if (r < 65) {
      int key = kKeys[rnd.Below(kKeyCount)];
      if (!held.empty() && !rnd.OneIn(5)) key = held[size_t(rnd.Below(int(held.size())))];
      LetGoKey(key);
    } else if (r < 73) {
      const int32_t pressure = rnd.OneIn(4) ? 0 : 1 + rnd.Below(1000);
      SendPen(pressure, rnd.OneIn(6) ? -900 : 900);
    } else if (r < 76) {
      bool handled = false;
      Record("proximity", ev.TabletMessage(&wnd, kTabletProximityMessage, 0, rnd.OneIn(2) ? 1 : 0,
                                           x, y, handled));
    } else if (r < 79) {
      Record("double", ev.DoubleClick(&wnd));
    } else if (r < 82) {
      SendWheel(rnd.Below(4));
    } else if (r < 88) {
      // The tool changed from the toolbar or a tool key, the controller
      // not told.
      UseTool(rnd.Pick(kEveryTool));
      Record("tool", 0);
    } else if (r < 91) {
      switch (rnd.Below(5)) {
        case 0:
          ev.Reset(true);
          Record("reset keys", 0);
          break;
        case 1:
          ev.Reset(false);
          Record("reset", 0);
          break;
        case 2:
          ev.ResetDrag(rnd.OneIn(2));
          Record("reset drag", 0);
          break;
        case 3:
          ev.ResetKeys(&wnd);
          Record("forget keys", 0);
          break;
        default:
          CMangaEvent::ResetKeysOfAll();
          Record("focus lost", 0);
          break;
      }
    } else if (r < 95) {
      TRefreshFlags flags = 0;
      if (HistoryFree()) flags = StepHistory(rnd.OneIn(3) ? 1 : 0);
      Record("undo", flags);
    } else if (r < 97) {
      ev.IgnoreNextMove();
      Record("ignore next move", 0);
    } else {
      AnyLayer();
    }
  }

  // A drag as a hand makes it, with the keys of a temporary tool held, the
  // pointer first on a spot where a drag starts, and stray events in its
  // middle.
  void Gesture() {
    static const std::vector<std::vector<int>> kChords = {
        {},
        {},
        {},
        {VK_SPACE},
        {VK_CONTROL},
        {VK_SHIFT},
        {VK_MENU},
        {'A'},
        {VK_SPACE, VK_CONTROL},
        {VK_SPACE, VK_CONTROL, VK_MENU},
        {VK_MENU, VK_CONTROL},
        {VK_CONTROL, VK_MENU},
        {VK_SPACE, VK_SHIFT},
        {VK_NONCONVERT},
        {VK_SHIFT, VK_CONTROL},
    };
    static constexpr double kSpots[][2] = {{40, 22}, {40, 22}, {21, 11}, {12, 12},
                                           {50, 14}, {52, 40}, {30, 54}, {26, 9},
                                           {56, 32}, {45, 25}, {18, 45}, {59, 35}};
    const std::vector<int>& chord = kChords[size_t(rnd.Below(int(kChords.size())))];
    for (int key : chord) {
      headless.tick.Advance(20);
      PressKey(key);
    }
    PointAtStart(kSpots, 3);
    headless.tick.Advance(30);
    SendAim();
    headless.tick.Advance(30);
    const int b = rnd.Below(10) < 8 ? 0 : 1;
    buttons.push_back(b);
    SendDown(b);
    const int moves = 2 + rnd.Below(9);
    const int dx = rnd.Below(13) - 6, dy = rnd.Below(13) - 6;
    for (int i = 0; i < moves; ++i) {
      headless.tick.Advance(uint32_t(10 + rnd.Below(40)));
      x = std::clamp(x + dx + rnd.Below(5) - 2, -30, kW + 30);
      const int jitterY = rnd.Below(5) - 2;
      y = std::clamp(y + dy + jitterY + (rnd.OneIn(10) ? 65 : 0), -100, kH + 100);
      SendMove(Button());
      if (rnd.OneIn(5)) Event();
      if (wide && rnd.OneIn(4)) WideEvent();
      if (rnd.OneIn(12) && !held.empty()) LetGoKey(held[size_t(rnd.Below(int(held.size())))]);
    }
    headless.tick.Advance(20);
    if (!buttons.empty()) {
      const int up = buttons.back();
      buttons.pop_back();
      SendUp(up);
    }
    while (!held.empty() && !rnd.OneIn(4)) LetGoKey(held.back());
  }

  void Run() {
    const int count = 12 + rnd.Below(20);
    for (int i = 0; i < count; ++i)
      if (rnd.OneIn(2))
        Gesture();
      else
        Event();
    // Every button and key let go, so that each sequence ends at rest.
    ReleaseButtons();
    while (!held.empty()) LetGoKey(held.back());
  }
};

// Runs the sequences and compares their hashes with the file's; the
// environment's knobs are read under the prefix ("KV_STORM_" for the plain
// sequences, "KV_STORM_WIDE_" for the wider ones).
void CheckSequences(bool wide, const std::string& prefix, const char* hashes, int count) {
  CheckRecordedSequences(prefix, hashes, count, PlayEachSeed<TStorm>(wide));
}

TEST(InputStorm, EveryEventAsRecorded) {
  CheckSequences(false, "KV_STORM_", kHashes, kDefaultSequences);
}

TEST(InputStorm, WiderSequencesAsRecorded) {
  CheckSequences(true, "KV_STORM_WIDE_", kWideHashes, kWideSequences);
}

}  // namespace
}  // namespace gesk
