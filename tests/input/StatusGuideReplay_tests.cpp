/*
 * Plays random but repeatable drags and records the status texts and guides after every event. The
 * TStatusGuides constructor prepares layers, settings, tool and view; Run() then mixes whole
 * gestures with stray events, while Aside() changes keys, options, tool, resolution or view
 * between the moves of a drag. Direct() calls the controller's status and guide functions outside
 * their usual events. The choices come from rnd, so adding, dropping or moving a draw changes the
 * rest of a sequence and its stored hash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/GridSettings.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "support/DocumentState.h"
#include "support/RecordedSequences.h"
#include "support/ReplayDriver.h"
#include "view/FakeWindowSurface.h"

// Drags of every tool on every kind of layer, in views turned, mirrored and
// zoomed, with other resolutions and grid units, where what is watched is
// what the canvas shows while the hand works: the status texts and the
// rubber-band guides. Keys, tool options, the tool and the resolution change
// in the middle of drags, Esc cancels them, and the controller's status and
// guide calls are also made directly, whatever drag is in hand. After every
// event the texts, cursor, refresh flags, the window's pixels and the
// document enter a hash per sequence, compared with
// data/status-guide-replay.txt. KV_STATUSGUIDE_DUMP=<file> writes every
// record, KV_STATUSGUIDE_SEQUENCES=<n> and KV_STATUSGUIDE_FIRST=<seed> choose
// other sequences and KV_STATUSGUIDE_WRITE=1 writes the file anew.

namespace gesk {
namespace {

using testing_doc::Add;

constexpr int kW = 72, kH = 56;
constexpr char kHashes[] = "data/status-guide-replay.txt";
constexpr int kSequences = 120;

// Xorshift* (12, 25, 27); each word is the top 48 bits of its product.
struct TXorShiftStar {
  // Must not be 0, since the shifts and the product would then give 0 for ever. The constant added
  // in the TStatusGuides constructor keeps seed 0 away from it.
  uint64_t s;
  uint64_t Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    // Only the result is multiplied; the state keeps the shifted value. The lowest 16 bits are
    // dropped because they are the weakest of the product.
    return (s * 0x2545F4914F6CDD1Dull) >> 16;
  }
};
using TDraw = TChoices<TXorShiftStar>;

// Every tool; the box, line and move tools more often.
constexpr TTool kTools[] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 2}, {1, 3}, {1, 4},
    {1, 5}, {1, 7}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5},
    {3, 5}, {4, 0}, {4, 0}, {4, 1}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7},
    {5, 0}, {5, 0}, {5, 1}, {6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 5}, {10, 0},
};

// The keys a hand changes in the middle of a drag.
constexpr int kDragKeys[] = {VK_SHIFT, VK_SHIFT, VK_CONTROL, VK_CONTROL, VK_MENU,
                             VK_SPACE, 'A',      'Z',        VK_NONCONVERT};

struct TStatusGuides : TReplayDriver<TStatusGuides, TDraw> {
  // Stands for the whole state of a drag: Move() sends 0 while it is -1.
  int button = -1;  // held, or -1

  // The order matters: the page is painted while its layer is still the current one, Layers() then
  // picks another, and Settings() looks at that choice before it begins a transform. The first
  // redraw gives the window its pixels before any event.
  explicit TStatusGuides(uint64_t seed)
      : TReplayDriver(kW, kH, TDraw{{seed * 0xA0761D6478BD642Full + 0xE7037ED1A0B428DBull}}) {
    headless.tick.Set(7000);
    headless.tablet.present = rnd.OneIn(2);
    CMangaEngine& engine = doc.engine;
    const int dpis[] = {600, 72, 300, 350, 1200};
    engine.SetDpi(dpis[rnd.Below(5)]);
    CImageTile32& pixels = engine.GetCurrentLayer()->GetTile32();
    // The line runs from x 8 to x 63, so it fits within the width of 72.
    for (int i = 0; i < kH; ++i) pixels.SetPixel(i + 8, i, 0xFF000000);
    FillRect(4, 30, 26, 46, 0x80C02060);
    Layers();
    Settings();
    UseTool(rnd.Pick(kTools));
    Attach();
    doc.view.Redraw(&wnd);
  }

  // An 8-bit, a 1-bit and a vector layer over the page, each now and then,
  // one of them current, shifted, locked or hidden.
  void Layers() {
    CMangaEngine& engine = doc.engine;
    if (rnd.OneIn(2)) {
      CMangaLayer& l = AddCanvasLayer(engine, kLayer8);
      // The value px * 4 + py goes over 255 in the lower right corner and wraps: at 59, 25 it is
      // 261, which is stored as 5.
      for (int py = 6; py < 26; ++py)
        for (int px = 30; px < 60; ++px) l.GetTile8().SetPixel(px, py, uint8_t(px * 4 + py));
    }
    if (rnd.OneIn(2)) {
      CMangaLayer& l = AddCanvasLayer(engine, kLayer1);
      for (int i = 0; i < 40; ++i) l.GetTile1().SetPixel(60 - i, i + 4, 1);
    }
    if (rnd.OneIn(2)) {
      AddObjectLayer({{10, 10}, {40, 12}, {42, 34}, {12, 32}}, NRECT(10, 10, 32, 24),
                     {{6, 44, 0.5}, {30, 48, 1.0}, {64, 42, 0.7}},
                     {{8, 4}, {24, 8}, {40, 4}, {56, 8}}, 12, NRECT(44, 20, 20, 14));
    }
    // Any layer can be drawn here, the page included. The shift, lock and hiding below apply to
    // this one alone.
    engine.SetCurrentLayer(rnd.Below(engine.GetLayerCount()));
    CMangaLayer* current = engine.GetCurrentLayer();
    if (rnd.OneIn(3)) {
      const auto [dx, dy] = rnd.Offsets(4);
      current->SetOffset(dx, dy);
    }
    if (rnd.OneIn(6)) current->GetProperties().locked = 1;
    if (rnd.OneIn(10)) current->GetProperties().visible = 0;
  }

  // Called for the start and again by Aside(), so options can change while a shape is being
  // dragged. The two round rates run from 0.1 to 1.0 in steps of 0.1.
  void Options() {
    TToolOptions& o = control.GetOptions();
    o.fillAspect = uint8_t(rnd.Below(2));
    o.fillCenter = uint8_t(rnd.Below(2));
    o.fillRound = uint8_t(rnd.OneIn(3));
    o.fillRoundRate = 0.1 * (1 + rnd.Below(10));
    o.selectAspect = uint8_t(rnd.Below(2));
    o.selectCenter = uint8_t(rnd.Below(2));
    o.selectRound = uint8_t(rnd.OneIn(3));
    o.selectRoundRate = 0.1 * (1 + rnd.Below(10));
    o.bucketProtect = uint8_t(rnd.Below(2));
    o.stampMode = rnd.Below(2);
  }

  void Settings() {
    CMangaEngine& engine = doc.engine;
    Options();
    if (rnd.OneIn(2)) SelectArea(16, 8, 56, 40);
    if (rnd.OneIn(8)) doc.system.SetQuickMask(true);
    if (rnd.OneIn(2)) doc.system.SetBrushSizeShow(true);
    CBrushInfo* brush = control.GetCurrentBrush();
    brush->width = double(1 + rnd.Below(10));
    // Three of the five draws leave the brush's kind as it was.
    switch (rnd.Below(5)) {
      case 0:
        brush->kind = kBrushEdge;
        brush->alpha = rnd.OneIn(2) ? 1.0 : 0.5;
        break;
      case 1:
        brush->kind = kBrushProgram;
        brush->useBase = 1;
        break;
      default:
        break;
    }
    CMangaViewInfo& info = doc.Info();
    const double zooms[] = {1.0, 1.0, 2.0, 0.5, 1.5, 3.0, 0.25};
    info.SetZoom(zooms[rnd.Below(7)]);
    const auto [scrollX, scrollY] = rnd.Offsets(6);
    info.SetScroll(scrollX, scrollY);
    if (rnd.OneIn(5)) info.SetAngle(rnd.OneIn(2) ? 0.5 : -2.2);
    if (rnd.OneIn(4)) info.FlipMirror();
    CMangaAlign& align = doc.align;
    if (rnd.OneIn(2)) {
      align.SetGridMode(CMangaAlign::kGridGrid);
      TGridSettings& grid = doc.system.GetGridSettings();
      // Spacing is 5 to 12 pixels, or 0.1 to 0.5 cm. In centimetres the size in pixels follows the
      // resolution: 0.1 cm is about 23.6 pixels at 600 dpi but 2.8 at 72.
      if (rnd.OneIn(2)) {
        const auto [gx, gy] = rnd.BelowTwo(8, 8);
        grid.SetPixelSpacing(5 + gx, 5 + gy);
      } else {
        const auto [gx, gy] = rnd.BelowTwo(5, 5);
        grid.SetCmSpacing(0.1 * (1 + gx), 0.1 * (1 + gy));
      }
    }
    if (rnd.OneIn(3)) {
      align.SetSnapMode(1 + rnd.Below(6));
      align.parallelCentreX = 30;
      align.parallelCentreY = 24;
      // One time in three the curve keeps the points it had. The saved copy is taken afterwards,
      // so it matches in both cases.
      if (!rnd.OneIn(3)) align.curvePoints = {{12, 12}, {50, 16}, {46, 44}, {14, 40}};
      align.curveSaved = align.curvePoints;
      align.editing = uint8_t(rnd.OneIn(3));
      align.ellipseMade = uint8_t(rnd.OneIn(3));
    }
    // The draw stands before the layer test, so it is made for every kind of layer. With the
    // operands swapped, && would skip it on a vector layer and shift all later draws.
    if (rnd.OneIn(4) && engine.GetCurrentLayer()->IsRaster()) doc.view.BeginTransform();
  }

  void AddState(std::string& s) {
    const CMangaView& v = doc.view;
    // The offsets of a transform, of a move in the view and of the layer itself are printed apart,
    // so a dump shows which of them a drag changed.
    Add(s,
        "  temp %d down %d drag %d %.17g,%.17g points %zu tf %d %.17g,%.17g mv %d %.17g,%.17g "
        "layer %d %.17g,%.17g screen %016" PRIx64 " document %016" PRIx64 "\n",
        ev.GetTempTool(), int(ev.IsMouseDown()), int(ev.IsDragging()), ev.GetDragDeltaX(),
        ev.GetDragDeltaY(), ev.GetPoints().size(), int(v.IsTransforming()),
        v.GetTransformOffsetX(), v.GetTransformOffsetY(), int(v.IsMoving()), v.GetMoveOffsetX(),
        v.GetMoveOffsetY(), doc.engine.GetCurrentLayerIndex(),
        doc.engine.GetCurrentLayer()->GetMoveOffsetX(),
        doc.engine.GetCurrentLayer()->GetMoveOffsetY(), ScreenHash(), DocumentHash());
  }

  void Tick() { headless.tick.Advance(uint32_t(8 + rnd.Below(50))); }

  // Pressed, or let go when held.
  void Key(int key) {
    Tick();
    if (!IsHeld(key))
      PressKey(key);
    else
      LetGoKey(key);
  }

  void Move(int nx, int ny) {
    Tick();
    // Lets the pointer go up to 12 pixels outside the window on each side.
    x = std::clamp(nx, -12, kW + 12);
    y = std::clamp(ny, -12, kH + 12);
    SendMove(button < 0 ? 0 : button);
  }

  void Press(int b) {
    Tick();
    button = b;
    SendDown(b);
  }

  void Release() {
    Tick();
    // The button is read before it is reset, and reset before the event goes out, so moves sent
    // later count as free ones.
    const int b = button < 0 ? 0 : button;
    button = -1;
    SendUp(b);
  }

  // A status or guide call of the controller made directly, as the main
  // window and the panels make them.
  void Direct() {
    using TCall = void (*)(CMangaEvent&, CWindowSurface*);
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr; the controller is passed in for that reason. A new row changes which call each
    // draw picks.
    static constexpr struct {
      const char* what;
      TCall call;
    } kCalls[] = {
        {"status", [](CMangaEvent& e, CWindowSurface*) { e.UpdateStatusTexts(); }},
        {"layer pick status", [](CMangaEvent& e, CWindowSurface*) { e.UpdateLayerPickStatus(); }},
        {"size status", [](CMangaEvent& e, CWindowSurface*) { e.UpdateShapeSizeStatus(); }},
        {"measure status", [](CMangaEvent& e, CWindowSurface*) { e.UpdateMeasureStatus(); }},
        {"colour status", [](CMangaEvent& e, CWindowSurface*) { e.UpdateColorStatus(); }},
        {"move status", [](CMangaEvent& e, CWindowSurface*) { e.UpdateMoveStatus(); }},
        {"straight guide", [](CMangaEvent& e, CWindowSurface* w) { e.PreviewStraightLine(w); }},
        {"rect guide", [](CMangaEvent& e, CWindowSurface* w) { e.PreviewRect(w); }},
        {"ellipse guide", [](CMangaEvent& e, CWindowSurface* w) { e.PreviewEllipse(w); }},
        {"polyline guide", [](CMangaEvent& e, CWindowSurface* w) { e.PreviewPolyline(w); }},
        {"drag guide", [](CMangaEvent& e, CWindowSurface* w) { e.PreviewDragLine(w); }},
        {"crosshair", [](CMangaEvent& e, CWindowSurface* w) { e.DrawCrosshair(w); }},
    };
    Tick();
    const auto& c = rnd.Pick(kCalls);
    c.call(ev, &wnd);
    // These calls give back no refresh flags, so 0 is recorded and any effect has to show in the
    // state and the pixels.
    Record(c.what, 0);
  }

  // What the hand does in the middle of a drag besides moving.
  void Aside() {
    switch (rnd.Below(10)) {
      case 0:
      case 1:
      case 2:
        Key(rnd.Pick(kDragKeys));
        break;
      case 3:
        // Key() toggles, so the two calls press Esc and let it go again.
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
        break;
      case 4:
        Options();
        Record("options", 0);
        break;
      case 5:
        // Neither value is among the starting resolutions, so the first change in a sequence is
        // always a real one.
        doc.engine.SetDpi(rnd.OneIn(2) ? 150 : 400);
        Record("dpi", 0);
        break;
      case 6:
        // The button stays down, so a drag begun with one tool can go on and end with another.
        UseTool(rnd.Pick(kTools));
        Record("tool", 0);
        break;
      case 7:
        Tick();
        // A turned view is set upright two times in three. An upright one always takes the turning
        // step, and no OneIn draw is made for it.
        if (doc.Info().GetAngle() != 0 && !rnd.OneIn(3)) {
          doc.Info().SetAngle(0);
          doc.view.Redraw(&wnd);
          Record("upright", 0);
        } else {
          Record("turn", ev.RotateViewByStep(&wnd, rnd.Below(2), 30));
        }
        break;
      case 8: {
        Tick();
        // The label and the event are drawn apart (and may disagree).
        const auto [label, zoom] = rnd.BelowTwo(2, 2);
        Record(label == 0 ? "zoom in" : "zoom out",
               zoom == 0 ? ev.ZoomInAtMouse(&wnd) : ev.ZoomOutAtMouse(&wnd));
        break;
      }
      default:
        Direct();
        break;
    }
  }

  // Keys may stay down at the end, since letting them go stops at random. The next gesture then
  // starts with them held.
  void Gesture() {
    if (rnd.OneIn(3)) {
      UseTool(rnd.Pick(kTools));
      Record("tool", 0);
    }
    static const std::vector<std::vector<int>> kChords = {
        {}, {}, {}, {}, {VK_SHIFT}, {VK_CONTROL}, {VK_MENU}, {'A'}, {VK_SPACE, VK_CONTROL},
        {VK_MENU, VK_CONTROL}, {VK_SHIFT, VK_CONTROL}, {VK_SPACE}};
    // Key() toggles, so a chord key still held from an earlier gesture is let go here instead of
    // pressed.
    for (int key : kChords[size_t(rnd.Below(int(kChords.size())))]) Key(key);
    // Less 4, the start lies between -4 and 75 across and between -4 and 59 down, so some drags
    // begin just outside the window.
    const auto [startX, startY] = rnd.BelowTwo(kW + 8, kH + 8);
    Move(startX - 4, startY - 4);
    // Fixed before the first press. Aside() may change the tool in the meantime, which is why the
    // polyline test is made afresh after the loop.
    const int presses = tools.IsPolylineTool() ? 1 + rnd.Below(4) : 1;
    for (int p = 0; p < presses; ++p) {
      Press(rnd.OneIn(8) ? 1 : 0);
      const int moves = 2 + rnd.Below(10);
      const int dx = rnd.Below(15) - 7, dy = rnd.Below(15) - 7;
      for (int i = 0; i < moves; ++i) {
        const auto [jitterX, jitterY] = rnd.Offsets(2);
        Move(x + dx + jitterX, y + dy + jitterY);
        if (rnd.OneIn(4)) Aside();
      }
      Release();
      if (rnd.OneIn(3)) {
        const auto [dx, dy] = rnd.Offsets(5);
        Move(x + dx, y + dy);
      }
    }
    if (tools.IsPolylineTool() && rnd.OneIn(2)) {
      Tick();
      const auto [label, finish] = rnd.BelowTwo(2, 2);
      // The label is drawn apart from the call, so a record named double may come from
      // FinishPolygon().
      Record(label == 0 ? "double" : "finish", finish == 0 ? ev.DoubleClick(&wnd) : ev.FinishPolygon(&wnd));
    }
    while (!held.empty() && !rnd.OneIn(3)) Key(held.back());
  }

  void Stray() {
    switch (rnd.Below(5)) {
      case 0: {
        const auto [dx, dy] = rnd.Offsets(10);
        Move(x + dx, y + dy);
        break;
      }
      case 1: {
        // Space held does not keep this one from the history.
        TRefreshFlags flags = 0;
        if (HistoryFree(false)) flags = StepHistory(rnd.OneIn(3) ? 1 : 0);
        // The label is the same for both directions, so a dump tells a redo from an undo only by
        // the state that follows.
        Record("undo", flags);
        break;
      }
      case 2:
        AnyLayer();
        break;
      default:
        Direct();
        break;
    }
  }

  void Run() {
    // Plays 8 to 17 steps, two in three of them gestures. Keys still held after the last step are
    // let go at the end, and those events count in the hash too.
    const int count = 8 + rnd.Below(10);
    for (int i = 0; i < count; ++i)
      if (rnd.Below(3) != 0)
        Gesture();
      else
        Stray();
    if (button >= 0) Release();
    while (!held.empty()) Key(held.back());
  }
};

TEST(StatusGuideReplay, SequencesAsRecorded) {
  CheckRecordedSequences("KV_STATUSGUIDE_", kHashes, kSequences, PlayEachSeed<TStatusGuides>());
}

}  // namespace
}  // namespace gesk
