#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerRig.h"
#include "support/DocumentState.h"
#include "support/RecordedSequences.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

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
using testing_doc::Fnv;

constexpr int kW = 80, kH = 64;
constexpr char kHashes[] = "data/input-storm.txt";
constexpr int kDefaultSequences = 100;
constexpr char kWideHashes[] = "data/input-storm-wide.txt";
constexpr int kWideSequences = 40;

struct TMix {
  uint64_t s;
  explicit TMix(uint64_t seed) : s(seed ^ 0x5DEECE66Dull) {}
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return int(Next() % uint64_t(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
};

// kind, sub-tool.
constexpr int32_t kTools[][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},  {1, 3}, {1, 4}, {1, 5},
    {1, 7}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2},  {3, 3}, {3, 4}, {3, 5},
    {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6},  {4, 7}, {5, 0}, {5, 1},
    {6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {10, 0},
};
constexpr int kToolCount = int(sizeof kTools / sizeof kTools[0]);

// Modifiers and temporary-tool keys most often, then the keys the
// controller runs commands for.
constexpr int kKeys[] = {VK_SPACE,  VK_SPACE, VK_CONTROL,  VK_CONTROL,  VK_SHIFT,
                         VK_SHIFT,  VK_MENU,  VK_MENU,     'A',         VK_NONCONVERT,
                         VK_ESCAPE, VK_RIGHT, VK_LEFT,     VK_UP,       VK_DOWN,
                         VK_PRIOR,  VK_NEXT,  VK_OEM_PLUS, VK_OEM_MINUS};
constexpr int kKeyCount = int(sizeof kKeys / sizeof kKeys[0]);

struct TStorm : THeadlessServices, TControllerRig {
  TMix rnd;
  std::vector<int> held;
  std::vector<int> buttons;  // pressed and not yet released
  int x = kW / 2, y = kH / 2;
  uint64_t hash = 0xcbf29ce484222325ull;
  int events = 0;
  std::string* dump = nullptr;
  // Wider sequences: the script brush, every guide, a second raster layer,
  // and tool, layer and key changes in the middle of drags.
  bool wide = false;

  explicit TStorm(uint64_t seed, bool wider = false)
      : TControllerRig(kW, kH), rnd(seed), wide(wider) {
    ResetShortcuts();
    headless.tick.Set(5000);
    headless.tablet.present = !rnd.OneIn(4);
    tablet.Open(nullptr, 0);
    control.GetCurrentBrush()->width = double(2 + rnd.Below(9));
    CImageTile32& pixels = doc.engine.GetCurrentLayer()->GetTile32();
    for (int i = 0; i < kH; ++i) {
      pixels.SetPixel(i, i, 0xFF103050);
      pixels.SetPixel(kW - 1 - i, i, 0xFFE0A000);
    }
    for (int py = 40; py < 52; ++py)
      for (int px = 8; px < 30; ++px) pixels.SetPixel(px, py, 0xFF20C040);
    PickTool(int(seed % kToolCount));
    Setting();
    Attach();
    doc.view.Redraw(&wnd);
  }

  void PickTool(int i) {
    tools.kind = kTools[i][0];
    tools.SetSubTool(kTools[i][1]);
  }

  void Setting() {
    CMangaEngine& engine = doc.engine;
    if (!rnd.OneIn(3)) {
      CMangaLayer& layer = AddCanvasLayer(engine, kLayerVector);
      CVectorList& list = layer.GetVectorList();
      AddPathAndStroke(list, {{12, 12}, {50, 14}, {52, 40}, {14, 38}}, NRECT(12, 12, 40, 28),
                       {{6, 50, 0.4}, {30, 54, 0.9}, {70, 48, 0.6}});
      int32_t index = 0;
      CMangaVector* o = list.Add(index);
      o->GetProp().kind = 21;
      o->GetPoints() = {{8, 6}, {26, 9}, {44, 6}, {62, 10}};
      o = list.Add(index);
      o->GetProp().kind = 12;
      o->GetRect() = NRECT(44, 24, 24, 16);
      list.SetCurrent(rnd.Below(list.GetCount()));
      if (rnd.OneIn(3)) engine.SetCurrentLayer(0);
    }
    if (!rnd.OneIn(3)) {
      CImageTile8& mask = engine.GetCurrentSelection()->GetMask();
      for (int py = 10; py < 36; ++py)
        for (int px = 20; px < 60; ++px) mask.SetPixel(px, py, 255);
    }
    if (rnd.OneIn(7)) doc.system.SetQuickMask(true);
    if (rnd.OneIn(3)) doc.system.SetBrushSizeShow(true);
    if (rnd.OneIn(7)) engine.GetCurrentLayer()->GetProperties().locked = 1;
    if (rnd.OneIn(9)) engine.GetCurrentLayer()->GetProperties().visible = 0;
    doc.system.SetRotateStep(rnd.OneIn(2) ? 90 : 45);
    CMangaViewInfo& info = doc.Info();
    const double zooms[] = {1.0, 1.0, 1.0, 2.0, 0.5, 3.0};
    info.SetZoom(zooms[rnd.Below(6)]);
    info.SetScroll(rnd.Below(11) - 5, rnd.Below(11) - 5);
    if (rnd.OneIn(5)) info.SetAngle(rnd.OneIn(2) ? 0.7 : -1.2);
    if (rnd.OneIn(7)) info.FlipMirror();
    CMangaAlign& align = doc.align;
    if (rnd.OneIn(4)) align.SetGridMode(CMangaAlign::kGridGrid);
    if (rnd.OneIn(3)) {
      align.SetSnapMode(1 + rnd.Below(6));
      align.parallelCentreX = 40;
      align.parallelCentreY = 30;
      align.curvePoints = {{16, 16}, {60, 20}, {54, 50}, {20, 46}};
      align.curveSaved = align.curvePoints;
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
      align.SetSnapMode(1 + rnd.Below(6));
      align.parallelCentreX = 40;
      align.parallelCentreY = 30;
      align.curvePoints = {{16, 16}, {60, 20}, {54, 50}, {20, 46}};
      align.curveSaved = align.curvePoints;
      align.editing = rnd.OneIn(3) ? 1 : 0;
      align.nearPath = uint8_t(rnd.Below(2));
    }
  }

  // What a hand does beside a drag: another tool chosen by its shortcut,
  // the layer locked, hidden or changed, a command key, a double click.
  void WideEvent() {
    static constexpr int32_t kReleaseTools[][2] = {{4, 0},  {4, 1}, {1, 0}, {1, 1}, {1, 7},
                                                   {10, 0}, {2, 0}, {6, 5}, {4, 3}, {3, 0},
                                                   {3, 5},  {0, 0}, {0, 3}, {1, 2}, {4, 2}};
    static constexpr int kWideKeys[] = {'Z',      'Q',        'M',      'N',
                                        VK_OEM_4, VK_CONTROL, VK_SHIFT, VK_ESCAPE,
                                        VK_RIGHT, VK_DOWN,    VK_MENU,  VK_SPACE};
    CMangaLayer* layer = doc.engine.GetCurrentLayer();
    switch (rnd.Below(9)) {
      case 0:
      case 1: {
        const int i = rnd.Below(int(sizeof kReleaseTools / sizeof kReleaseTools[0]));
        tools.kind = kReleaseTools[i][0];
        tools.SetSubTool(kReleaseTools[i][1]);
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
        if (std::find(held.begin(), held.end(), key) == held.end())
          KeyDown(key);
        else
          KeyUp(key);
        break;
      }
      case 7: {
        Record("double", ev.DoubleClick(&wnd));
        const int b = Button();
        Record("down", ev.MouseDown(&wnd, b, x, y));
        if (rnd.OneIn(2)) Record("up", ev.MouseUp(&wnd, b, x, y));
        break;
      }
      default:
        doc.system.SetQuickMask(!doc.system.IsQuickMask());
        Record("quick mask", 0);
        break;
    }
  }

  void Record(const char* what, TRefreshFlags flags) {
    const CMangaAlign& a = doc.align;
    std::string s;
    AddEventLine(s, events, what, x, y, flags);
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
    hash = Fnv(hash, s.data(), s.size());
    if (dump != nullptr) *dump += s;
    ++events;
  }

  int Button() const { return buttons.empty() ? 0 : buttons.back(); }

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
      Record("move", ev.MouseMove(&wnd, rnd.OneIn(10) ? rnd.Below(3) : Button(), x, y));
    } else if (r < 38) {
      if (rnd.OneIn(8)) {
        x = rnd.OneIn(2) ? -1 - rnd.Below(5) : kW + rnd.Below(5);
      } else if (rnd.OneIn(3) && doc.view.IsTransforming()) {
        const NRECT& box = doc.view.GetFloatingBox();
        double vx = 0, vy = 0;
        doc.view.CanvasToScreen(box.x + box.width * rnd.Below(3) / 2.0,
                                box.y + box.height * rnd.Below(3) / 2.0, vx, vy);
        x = int(vx);
        y = int(vy);
      }
      const int b = rnd.Below(10) < 7 ? 0 : rnd.OneIn(2) ? 1 : 2;
      buttons.push_back(b);
      Record("down", ev.MouseDown(&wnd, b, x, y));
    } else if (r < 46) {
      int b = Button();
      if (!buttons.empty()) buttons.pop_back();
      if (rnd.OneIn(8)) b = rnd.Below(3);
      Record("up", ev.MouseUp(&wnd, b, x, y));
    } else if (r < 56) {
      KeyDown(kKeys[rnd.Below(kKeyCount)]);
    } else if (r < 65) {
      int key = kKeys[rnd.Below(kKeyCount)];
      if (!held.empty() && !rnd.OneIn(5)) key = held[size_t(rnd.Below(int(held.size())))];
      KeyUp(key);
    } else if (r < 73) {
      TPenPacket p;
      p.x = x;
      p.y = y;
      p.pressure = rnd.OneIn(4) ? 0 : 1 + rnd.Below(1000);
      p.altitude = rnd.OneIn(6) ? -900 : 900;
      const uint32_t serial = headless.tablet.queue.Push(p);
      bool handled = false;
      Record("pen", ev.TabletMessage(&wnd, kTabletPacketMessage, serial, tablet.GetContext(), x, y,
                                     handled));
    } else if (r < 76) {
      bool handled = false;
      Record("proximity", ev.TabletMessage(&wnd, kTabletProximityMessage, 0, rnd.OneIn(2) ? 1 : 0,
                                           x, y, handled));
    } else if (r < 79) {
      Record("double", ev.DoubleClick(&wnd));
    } else if (r < 82) {
      switch (rnd.Below(4)) {
        case 0:
          Record("wheel in", ev.ZoomInAtMouse(&wnd));
          break;
        case 1:
          Record("wheel out", ev.ZoomOutAtMouse(&wnd));
          break;
        case 2:
          Record("wheel turn", ev.RotateViewByStep(&wnd, rnd.Below(2), 15));
          break;
        default:
          Record("finish", ev.FinishPolygon(&wnd));
          break;
      }
    } else if (r < 88) {
      // The tool changed from the toolbar or a tool key, the controller
      // not told.
      PickTool(rnd.Below(kToolCount));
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
      if (!headless.keys.IsKeyDown(VK_SPACE) && !ev.IsHandScrolling() && !ev.IsHandRotating()) {
        flags = undo.UndoRedo(rnd.OneIn(3) ? 1 : 0, doc.engine, nullptr);
        ev.ResetKeys(&wnd);
        doc.view.Redraw(&wnd);
      }
      Record("undo", flags);
    } else if (r < 97) {
      ev.IgnoreNextMove();
      Record("ignore next move", 0);
    } else {
      doc.engine.SetCurrentLayer(rnd.Below(doc.engine.GetLayerCount()));
      Record("layer", 0);
    }
  }

  void KeyDown(int key) {
    if (std::find(held.begin(), held.end(), key) == held.end()) held.push_back(key);
    headless.keys.SetKeyDown(key, true);
    Record("key down", ev.KeyDown(&wnd, key));
  }
  void KeyUp(int key) {
    held.erase(std::remove(held.begin(), held.end(), key), held.end());
    headless.keys.SetKeyDown(key, false);
    Record("key up", ev.KeyUp(&wnd, key));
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
      KeyDown(key);
    }
    double cx = 0, cy = 0;
    if (doc.view.IsTransforming() && rnd.OneIn(2)) {
      const NRECT& box = doc.view.GetFloatingBox();
      cx = box.x + box.width * rnd.Below(3) / 2.0;
      cy = box.y + box.height * rnd.Below(3) / 2.0;
    } else {
      const int i = rnd.Below(int(sizeof kSpots / sizeof kSpots[0]));
      cx = kSpots[i][0];
      cy = kSpots[i][1];
    }
    double vx = 0, vy = 0;
    doc.view.CanvasToScreen(cx, cy, vx, vy);
    x = std::clamp(int(vx), -3, kW + 2);
    y = std::clamp(int(vy), -3, kH + 2);
    headless.tick.Advance(30);
    Record("aim", ev.MouseMove(&wnd, 0, x, y));
    headless.tick.Advance(30);
    const int b = rnd.Below(10) < 8 ? 0 : 1;
    buttons.push_back(b);
    Record("down", ev.MouseDown(&wnd, b, x, y));
    const int moves = 2 + rnd.Below(9);
    const int dx = rnd.Below(13) - 6, dy = rnd.Below(13) - 6;
    for (int i = 0; i < moves; ++i) {
      headless.tick.Advance(uint32_t(10 + rnd.Below(40)));
      x = std::clamp(x + dx + rnd.Below(5) - 2, -30, kW + 30);
      y = std::clamp(y + dy + rnd.Below(5) - 2 + (rnd.OneIn(10) ? 65 : 0), -100, kH + 100);
      Record("move", ev.MouseMove(&wnd, Button(), x, y));
      if (rnd.OneIn(5)) Event();
      if (wide && rnd.OneIn(4)) WideEvent();
      if (rnd.OneIn(12) && !held.empty()) KeyUp(held[size_t(rnd.Below(int(held.size())))]);
    }
    headless.tick.Advance(20);
    if (!buttons.empty()) {
      const int up = buttons.back();
      buttons.pop_back();
      Record("up", ev.MouseUp(&wnd, up, x, y));
    }
    while (!held.empty() && !rnd.OneIn(4)) KeyUp(held.back());
  }

  void Run() {
    const int count = 12 + rnd.Below(20);
    for (int i = 0; i < count; ++i)
      if (rnd.OneIn(2))
        Gesture();
      else
        Event();
    // Every button and key let go, so that each sequence ends at rest.
    while (!buttons.empty()) {
      const int b = buttons.back();
      buttons.pop_back();
      Record("up", ev.MouseUp(&wnd, b, x, y));
    }
    while (!held.empty()) KeyUp(held.back());
  }
};

// Runs the sequences and compares their hashes with the file's; the
// environment's knobs are read under the prefix ("KV_STORM_" for the plain
// sequences, "KV_STORM_WIDE_" for the wider ones).
void CheckSequences(bool wide, const std::string& prefix, const char* hashes, int count) {
  CheckRecordedSequences(prefix, hashes, count, [wide](int seed, std::string* dump) {
    TStorm storm{uint64_t(seed), wide};
    storm.dump = dump;
    storm.Run();
    return TSequenceResult{storm.events, storm.hash};
  });
}

TEST(InputStorm, EveryEventAsRecorded) {
  CheckSequences(false, "KV_STORM_", kHashes, kDefaultSequences);
}

TEST(InputStorm, WiderSequencesAsRecorded) {
  CheckSequences(true, "KV_STORM_WIDE_", kWideHashes, kWideSequences);
}

}  // namespace
}  // namespace gesk
