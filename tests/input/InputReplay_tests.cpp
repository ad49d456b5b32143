#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// Input sequences made from seeds, over every tool and drag, replayed
// through the controller on a small document. After every event the
// document, the view, the refresh flags, the cursor, the status texts and
// the window's pixels enter a hash per sequence; the hashes are compared
// with the ones kept in data/input-replay.txt. KV_REPLAY_WRITE=1 writes that
// file anew; KV_REPLAY_DUMP=<file> writes every event's record as text, for
// a diff between two builds, and KV_REPLAY_TRACE=<n> prints sequence n's on
// stderr. KV_REPLAY_MORE=<n> replays n more sequences into that record
// (their hashes are not kept), whose drags are also interrupted now and
// then by a shortcut key or a press of a second button.

namespace gesk {
namespace {

using testing_doc::Add;

constexpr int kW = 96, kH = 72;
constexpr char kGolden[] = "data/input-replay.txt";

// Each word is bits 11 to 42 of the xorshift's state.
struct TShift32 {
  TXorShift x;
  uint64_t Next() { return uint32_t(x.Next() >> 11); }
};
using TRandom = TChoices<TShift32>;
constexpr int kToolCount = kEveryToolCount;

// The keys the temporary tools and the drags look at, and the chords a
// gesture holds: none most often, then each temporary tool's.
constexpr int kKeys[] = {VK_SPACE, VK_CONTROL, VK_SHIFT, VK_MENU, 'A', VK_NONCONVERT};
const std::vector<std::vector<int>> kChords = {
    {},
    {},
    {},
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
    {VK_SPACE, VK_SHIFT},
    {VK_NONCONVERT},
};

// A written gesture's steps.
enum EStep {
  kAimAt,      // the pointer to the canvas point (a, b), no button; a < 0: the
               // transform box's middle (-1), top-left handle (-2), right
               // handle (-3) or bottom handle (-4)
  kPressLeft,  // the left button down where the pointer is
  kMoveBy,     // the pointer moved by (a, b) view pixels
  kRelease,
  kWait,     // a ms pass
  kKeyDown,  // key a
  kKeyUp,
  kEscape,     // Escape pressed and let go
  kReset,      // the controller reset with its keys (a tool or layer change)
  kFocusLost,  // every controller forgets its keys
  kDouble,     // a double click
  kUndo,
  kRedo,
};
struct TStep {
  EStep what;
  int a = 0, b = 0;
};

// Written sequences for the drags the random ones reach seldom: a tool, the
// keys the first gesture holds, and the setting; with a path, the first
// gesture is written out step by step.
struct TScript {
  TTool tool;
  std::vector<int> keys;
  bool vector = false;     // a vector layer of objects is current
  bool transform = false;  // the free-transform box is up
  int32_t snap = 0;        // this guide is being placed
  std::vector<TStep> path = {};
};
const TScript kScripts[] = {
    {{0, 0}, {VK_MENU, VK_CONTROL}},            // brush size (Alt+Ctrl)
    {{0, 3}, {VK_MENU, VK_CONTROL}},            // ... with the eraser
    {{0, 0}, {VK_SPACE, VK_CONTROL}},           // zoom in (Space+Ctrl)
    {{1, 0}, {VK_SPACE, VK_CONTROL, VK_MENU}},  // zoom out (Space+Ctrl+Alt)
    {{0, 0}, {VK_SPACE}},                       // hand scroll (Space)
    {{4, 0}, {VK_SPACE, VK_SHIFT}},             // hand rotate (Space+Shift)
    {{1, 1}, {VK_NONCONVERT}},                  // hand rotate (Nonconvert)
    {{6, 0}, {}},                               // the hand tool
    {{6, 1}, {}},                               // the rotating hand tool
    {{0, 0}, {}, false, true},                  // the transform box
    {{4, 0}, {}, false, true},                  // ...
    {{5, 0}, {}, false, true},                  // ...
    {{5, 0}, {}},                               // moving pixels or the layer
    {{5, 0}, {VK_CONTROL}},                     // ... with Ctrl
    {{5, 0}, {}, true},                         // moving a vector layer
    {{5, 1}, {}, true},                         // turning objects
    {{5, 1}, {VK_CONTROL}, true},               // ... picking one with Ctrl
    {{4, 0}, {}},                               // the selection moved
    {{4, 1}, {}},                               // ...
    {{4, 2}, {}},                               // ...
    {{3, 0}, {}, true},                         // vertices dragged
    {{3, 1}, {}, true},                         // ... added
    {{3, 3}, {}, true},                         // lines bent
    {{3, 4}, {}, true},                         // widths
    {{3, 0}, {VK_SHIFT}, true},                 // ... with Shift
    {{0, 0}, {}, false, false, 1},              // guides placed
    {{0, 0}, {VK_CONTROL}, false, false, 4},    // ...
    {{0, 0}, {VK_CONTROL}, false, false, 6},    // ...
    {{0, 0}, {}, false, false, 6},              // ...
    {{2, 2}, {}, true},                         // the text tool
};

// Drags whose start or step crosses its threshold more than once, and the
// selection moved along one axis.
const TScript kPaths[] = {
    // Zoom steps at 60 px, then every 30, in and out again.
    {{0, 0},
     {VK_SPACE, VK_CONTROL},
     false,
     false,
     0,
     {{kPressLeft},
      {kMoveBy, 0, 65},
      {kMoveBy, 0, 35},
      {kMoveBy, 0, -40},
      {kMoveBy, 0, -40},
      {kMoveBy, 0, -40},
      {kMoveBy, 0, 70},
      {kRelease},
      {kPressLeft},
      {kMoveBy, 0, 20},
      {kRelease}}},
    {{1, 0},
     {VK_SPACE, VK_CONTROL, VK_MENU},
     false,
     false,
     0,
     {{kMoveBy, 0, -30},
      {kPressLeft},
      {kMoveBy, 0, 65},
      {kMoveBy, 0, 35},
      {kMoveBy, 0, -40},
      {kMoveBy, 0, -70},
      {kRelease},
      {kUndo}}},
    // The rotating hand: a turn, a press inside the pause after it, the
    // pause over, a double click's reset and a turn after it.
    {{6, 1},
     {},
     false,
     false,
     0,
     {{kPressLeft},
      {kMoveBy, 12, 4},
      {kMoveBy, 12, 4},
      {kRelease},
      {kWait, 100},
      {kPressLeft},
      {kMoveBy, -12, 8},
      {kWait, 600},
      {kMoveBy, -8, 10},
      {kRelease},
      {kDouble},
      {kPressLeft},
      {kMoveBy, 10, 10},
      {kWait, 600},
      {kMoveBy, 10, -10},
      {kRelease}}},
    // Space held and let go twice during a stroke, Space+Shift during a
    // selection drag.
    {{0, 0},
     {},
     false,
     false,
     0,
     {{kPressLeft},
      {kMoveBy, 6, 3},
      {kKeyDown, VK_SPACE},
      {kMoveBy, 9, 2},
      {kMoveBy, 9, 2},
      {kKeyUp, VK_SPACE},
      {kMoveBy, 5, 5},
      {kKeyDown, VK_SPACE},
      {kMoveBy, -9, 4},
      {kKeyUp, VK_SPACE},
      {kMoveBy, 4, 4},
      {kRelease},
      {kUndo},
      {kRedo},
      {kUndo}}},
    {{4, 0},
     {},
     false,
     false,
     0,
     {{kPressLeft},
      {kMoveBy, 6, 3},
      {kKeyDown, VK_SPACE},
      {kKeyDown, VK_SHIFT},
      {kMoveBy, 9, 2},
      {kKeyUp, VK_SHIFT},
      {kMoveBy, 9, 2},
      {kKeyDown, VK_SHIFT},
      {kMoveBy, -9, 4},
      {kKeyUp, VK_SHIFT},
      {kKeyUp, VK_SPACE},
      {kMoveBy, 4, 4},
      {kRelease}}},
    // The brush-size drag started three times, once without a move.
    {{0, 0},
     {VK_MENU, VK_CONTROL},
     false,
     false,
     0,
     {{kPressLeft},
      {kMoveBy, 10, 0},
      {kRelease},
      {kPressLeft},
      {kRelease},
      {kPressLeft},
      {kMoveBy, -6, 3},
      {kRelease}}},
    // The selection moved along one axis, then the other.
    {{4, 0},
     {},
     false,
     false,
     0,
     {{kAimAt, 47, 30},
      {kPressLeft},
      {kMoveBy, 6, 0},
      {kMoveBy, 6, 0},
      {kMoveBy, 5, 0},
      {kRelease},
      {kAimAt, 47, 30},
      {kPressLeft},
      {kMoveBy, 0, 4},
      {kMoveBy, 0, 5},
      {kRelease},
      {kUndo},
      {kRedo}}},
    {{4, 1},
     {},
     false,
     false,
     0,
     {{kAimAt, 47, 30},
      {kPressLeft},
      {kMoveBy, 0, 7},
      {kMoveBy, 0, 6},
      {kRelease},
      {kUndo},
      {kUndo},
      {kRedo}}},
    {{4, 2},
     {},
     false,
     false,
     0,
     {{kAimAt, 47, 30}, {kPressLeft}, {kMoveBy, -7, 0}, {kMoveBy, -6, 0}, {kRelease}}},
    // The parallel guide turned with Ctrl (15-degree steps) around its centre.
    {{0, 0},
     {VK_CONTROL},
     false,
     false,
     1,
     {{kAimAt, 70, 30},
      {kMoveBy, -5, 9},
      {kMoveBy, -9, 7},
      {kMoveBy, -12, 3},
      {kMoveBy, -7, -11},
      {kMoveBy, 3, -14},
      {kPressLeft},
      {kRelease}}},
    // Pixels moved, undone, moved again.
    {{5, 0},
     {},
     false,
     false,
     0,
     {{kAimAt, 20, 55},
      {kPressLeft},
      {kMoveBy, 5, 0},
      {kMoveBy, 5, 0},
      {kRelease},
      {kUndo},
      {kPressLeft},
      {kMoveBy, 0, 7},
      {kRelease},
      {kUndo},
      {kRedo}}},
};

// Each drag broken off part way by Escape, a reset or the focus lost, then
// moved on and released: the drag's script and where its press goes.
struct TBreak {
  int script;
  int x, y;
};
constexpr TBreak kBreaks[] = {
    {0, 47, 30},   // brush size
    {2, 47, 30},   // zoom
    {4, 47, 30},   // hand scroll
    {5, 47, 30},   // hand rotate
    {7, 47, 30},   // the hand tool
    {8, 47, 30},   // the rotating hand tool
    {9, -1, 0},    // the transform box moved
    {11, -2, 0},   // ... scaled by a handle
    {12, 20, 55},  // pixels moved
    {14, 20, 20},  // a vector layer moved
    {15, 20, 20},  // objects turned
    {17, 47, 30},  // the selection moved
    {20, 20, 20},  // a vertex dragged
    {22, 40, 20},  // a line bent
    {25, 47, 30},  // a guide placed
    {27, 47, 30},  // ...
};
constexpr EStep kBreakSteps[] = {kEscape, kReset, kFocusLost};

// Objects moved whole with the object tool (several selected by a box
// first, then one of their vertices pressed), and the transform box
// stretched by a side handle, along each axis.
const TScript kLaterPaths[] = {
    {{3, 0},
     {},
     true,
     false,
     0,
     {{kAimAt, 2, 2},
      {kPressLeft},
      {kMoveBy, 40, 30},
      {kMoveBy, 50, 35},
      {kRelease},
      {kAimAt, 20, 20},
      {kPressLeft},
      {kMoveBy, 6, 0},
      {kMoveBy, 0, 5},
      {kMoveBy, -3, 4},
      {kRelease},
      {kUndo},
      {kRedo}}},
    {{0, 0},
     {},
     false,
     true,
     0,
     {{kAimAt, -3, 0},
      {kPressLeft},
      {kMoveBy, 8, 3},
      {kMoveBy, 6, -2},
      {kRelease},
      {kAimAt, -4, 0},
      {kPressLeft},
      {kMoveBy, 3, 7},
      {kMoveBy, -2, 5},
      {kRelease}}},
};

std::vector<TScript> WrittenSequences() {
  std::vector<TScript> all(std::begin(kScripts), std::end(kScripts));
  all.insert(all.end(), std::begin(kPaths), std::end(kPaths));
  for (const TBreak& b : kBreaks)
    for (EStep step : kBreakSteps) {
      TScript s = kScripts[b.script];
      s.path = {{kAimAt, b.x, b.y}, {kPressLeft},     {kMoveBy, 9, 6}, {kMoveBy, 9, 6}, {step},
                {kMoveBy, 7, -5},   {kMoveBy, 7, -5}, {kRelease}};
      all.push_back(s);
    }
  all.insert(all.end(), std::begin(kLaterPaths), std::end(kLaterPaths));
  return all;
}

struct TReplay : TReplayDriver<TReplay, TRandom> {
  bool down = false;
  int button = 0;

  // The first sequence of each tool starts plain (no view turn or zoom, no
  // guides, no lock, a selection, no keys for two gestures), so that the
  // tool's own drags run; the others are set at random.
  bool plain = false;

  const TScript* script = nullptr;
  // Drags may be interrupted (the sequences beyond the kept ones).
  bool interrupted = false;

  explicit TReplay(uint64_t seed, const TScript* written = nullptr)
      : TReplayDriver(kW, kH, TRandom{{{seed * 0x9E3779B97F4A7C15ull + 1}}}),
        plain(seed < kToolCount || written != nullptr),
        script(written) {
    headless.tick.Set(1000);
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    control.GetCurrentBrush()->width = 5;
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    CImageTile32& pixels = doc.engine.GetCurrentLayer()->GetTile32();
    for (int i = 0; i < kH; ++i) {
      pixels.SetPixel(i, i, 0xFF000000);
      pixels.SetPixel(40, i, 0xFF2040C0);
    }
    FillRect(10, 50, 30, 60, 0xFFC02020);
    UseTool(script ? script->tool : kEveryTool[seed % kToolCount]);
    Setting();
    Attach();
    doc.view.Redraw(&wnd);  // the window shows the page before any input
  }

  // The document, the view and the guides the sequence starts with.
  void Setting() {
    CMangaEngine& engine = doc.engine;
    if (script ? script->vector : rnd.OneIn(2)) {
      CMangaLayer& layer = AddCanvasLayer(engine, kLayerVector);
      CVectorList& list = layer.GetVectorList();
      AddPathAndStroke(list);
      AddLineAndShape(list, {{10, 10}, {30, 12}, {50, 10}, {70, 14}, {90, 10}}, 5,
                      NRECT(50, 30, 30, 20));
      list.SetCurrent(rnd.Below(list.GetCount()));
      if (script == nullptr && rnd.OneIn(3)) engine.SetCurrentLayer(0);
    }
    if (plain || rnd.OneIn(2)) SelectArea(25, 15, 70, 45);
    if (plain) {
      doc.Info().SetZoom(1.0);
      doc.Info().SetScroll(0, 0);
      if (script != nullptr && script->transform) doc.view.BeginTransform();
      if (script != nullptr && script->snap != 0) Guides(script->snap, true);
      return;
    }
    if (rnd.OneIn(8)) doc.system.SetQuickMask(true);
    if (rnd.OneIn(4)) doc.system.SetBrushSizeShow(true);
    if (rnd.OneIn(6)) engine.GetCurrentLayer()->GetProperties().locked = 1;
    CMangaViewInfo& info = doc.Info();
    const double zooms[] = {1.0, 1.0, 2.0, 0.5};
    info.SetZoom(zooms[rnd.Below(4)]);
    const auto [scrollX, scrollY] = rnd.Offsets(4);
    info.SetScroll(scrollX, scrollY);
    if (rnd.OneIn(5)) info.SetAngle(0.4);
    if (rnd.OneIn(8)) info.FlipMirror();
    CMangaAlign& align = doc.align;
    if (rnd.OneIn(4)) align.SetGridMode(CMangaAlign::kGridGrid);
    if (rnd.OneIn(3)) {
      const int mode = 1 + rnd.Below(6);
      Guides(mode, rnd.OneIn(2));
    }
    if (rnd.OneIn(6)) {
      CBrushInfo* brush = control.GetCurrentBrush();
      brush->R = 9;
    }
    if (rnd.OneIn(7) && engine.GetCurrentLayer()->GetType() != kLayerVector)
      doc.view.BeginTransform();
  }

  void Guides(int32_t mode, bool editing) {
    PlaceGuides(mode, 48, 36, {{20, 20}, {70, 25}, {60, 60}, {25, 55}});
    if (editing) doc.align.editing = 1;
  }

  void AddState(std::string& s) {
    const CMangaViewInfo& info = doc.Info();
    const CMangaAlign& a = doc.align;
    Add(s, "  view %.17g %.17g,%.17g %.17g %d tf %d %.17g,%.17g %.17g,%.17g %.17g\n",
        info.GetScale(), info.GetScrollX(), info.GetScrollY(), info.GetAngle(),
        int(info.IsMirrored()), int(doc.view.IsTransforming()), doc.view.GetTransformOffsetX(),
        doc.view.GetTransformOffsetY(), doc.view.GetTransformScaleX(),
        doc.view.GetTransformScaleY(), doc.view.GetTransformAngle());
    const CBrushInfo* brush = control.GetCurrentBrush();
    Add(s, "  brush %.17g offset %d,%d fore %08X layer %d undo %d redo %d\n", brush->width,
        brush->copyOffsetX, brush->copyOffsetY, control.GetForeColor(),
        doc.engine.GetCurrentLayerIndex(), undo.GetCount() + undo.GetRedoOffset(),
        -undo.GetRedoOffset());
    Add(s, "  align %d %d %zu %zu %d %.17g %d %d %d\n", a.editing, a.vanishCount,
        a.curvePoints.size(), a.curveSaved.size(), a.perspectiveReady, a.parallelAngle,
        a.ellipseMade, a.centreX, a.radius);
    Add(s, "  ev down %d drag %d size %d zoom %d hand %d %d points %zu stamp %d %d,%d\n",
        int(ev.IsMouseDown()), int(ev.IsDragging()), int(ev.GetSizeDrag().IsActive()),
        int(TControllerTestAccess::Get<CZoomDrag>(ev).IsActive()),
        int(TControllerTestAccess::Get<CHandDrag>(ev).IsScrollKeyHeld()),
        int(TControllerTestAccess::Get<CHandDrag>(ev).IsRotateKeyHeld()), ev.GetPoints().size(),
        int(ev.GetStamp().IsSet()), ev.GetStamp().SourceX(), ev.GetStamp().SourceY());
    Add(s, "  screen %016" PRIx64 " document %016" PRIx64 "\n", ScreenHash(), DocumentHash());
  }

  void Step() { headless.tick.Advance(20 + rnd.Below(40)); }
  // A key held again is listed again.
  void Hold(int key) {
    Step();
    held.push_back(key);
    SendKey(key, true);
  }
  void Key(bool press) {
    if (press) {
      Hold(kKeys[rnd.Below(6)]);
    } else if (!held.empty()) {
      Step();
      const size_t i = size_t(rnd.Below(int(held.size())));
      const int key = held[i];
      held.erase(held.begin() + std::ptrdiff_t(i));
      SendKey(key, false);
    }
  }
  void Move() {
    Step();
    const int reach = rnd.OneIn(3) ? 30 : 8;
    x = std::clamp(x + rnd.Below(2 * reach + 1) - reach, -4, kW + 3);
    // Now and then a long way up or down (the zoom drag steps every 60).
    const int jump = rnd.OneIn(8) ? (rnd.OneIn(2) ? 70 : -70) : 0;
    y = std::clamp(y + jump + rnd.Below(2 * reach + 1) - reach, -80, kH + 80);
    SendMove(down ? button : 0);
  }
  // Now and then the pointer jumps to where a drag starts: a corner or the
  // middle of the selection, a vertex of an object, a handle or the middle
  // of the transform box.
  void Aim() {
    static constexpr double kPoints[][2] = {
        {47, 30}, {47, 30}, {47, 30}, {25, 15}, {20, 20}, {60, 50},
        {40, 62}, {50, 10}, {30, 12}, {80, 58}, {50, 30},
    };
    PointAtStart(kPoints, 4);
    Step();
    SendAim();
  }
  void Pen() {
    Step();
    SendPen(200 + rnd.Below(800), 900);
  }
  void Press() {
    Step();
    const int r = rnd.Below(10);
    button = r < 7 ? 0 : r < 9 ? 1 : 2;
    down = true;
    SendDown(button);
  }
  // As the main window does it: not while Space is held or the view is
  // dragged by the hand; after it the held keys are forgotten.
  void UndoRedo(int direction) {
    headless.tick.Advance(30);
    TRefreshFlags flags = 0;
    if (HistoryFree()) flags = StepHistory(direction);
    Record(direction == 0 ? "undo" : "redo", flags);
  }
  void LetGo(int key) {
    Step();
    LetGoKey(key);
  }
  void Written(const TStep& step) {
    switch (step.what) {
      case kAimAt: {
        double cx = step.a, cy = step.b;
        if (step.a < 0) {
          // Halves of the box's width and height, by handle.
          static constexpr int kAt[][2] = {{1, 1}, {0, 0}, {2, 1}, {1, 2}};
          const int i = std::min(-step.a, 4) - 1;
          BoxPoint(kAt[i][0], kAt[i][1], cx, cy);
        }
        PointAt(cx, cy);
        Step();
        SendAim();
        break;
      }
      case kPressLeft:
        Step();
        button = 0;
        down = true;
        SendDown(button);
        break;
      case kMoveBy:
        Step();
        x = std::clamp(x + step.a, -4, kW + 3);
        y = std::clamp(y + step.b, -80, kH + 80);
        SendMove(down ? button : 0);
        break;
      case kRelease:
        Release();
        break;
      case kWait:
        headless.tick.Advance(uint32_t(step.a));
        break;
      case kKeyDown:
        Hold(step.a);
        break;
      case kKeyUp:
        LetGo(step.a);
        break;
      case kEscape:
        Hold(VK_ESCAPE);
        LetGo(VK_ESCAPE);
        break;
      case kReset:
        Step();
        ev.Reset(true);
        Record("reset", 0);
        break;
      case kFocusLost:
        Step();
        CMangaEvent::ResetKeysOfAll();
        Record("focus lost", 0);
        break;
      case kDouble:
        Step();
        Record("double", ev.DoubleClick(&wnd));
        break;
      case kUndo:
        UndoRedo(0);
        break;
      case kRedo:
        UndoRedo(1);
        break;
    }
  }
  void Release() {
    Step();
    down = false;
    SendUp(button);
  }
  // A shortcut key tapped, or a second button pressed and let go, while
  // the drag runs.
  void Interrupt() {
    static constexpr int kShortcuts[] = {'B', 'E', 'S', 'N', 'T', 'O', 'G', 'V',
                                         'M', 'W', 'I', 'H', 'R', 'X', 'Q'};
    if (rnd.OneIn(2)) {
      const int key = rnd.Pick(kShortcuts);
      Hold(key);
      LetGo(key);
      return;
    }
    const int second = (button + 1 + rnd.Below(2)) % 3;
    Step();
    Record("second down", ev.MouseDown(&wnd, second, x, y));
    if (rnd.OneIn(2)) Move();
    Step();
    Record("second up", ev.MouseUp(&wnd, second, x, y));
  }
  void Other() {
    Step();
    const int r = rnd.Below(5);
    if (r == 0)
      Record("double", ev.DoubleClick(&wnd));
    else
      SendWheel(r - 1);
  }

  // A few gestures: keys held, a hover, a press, a drag (with pen samples
  // now and then), a release; and now and then an event out of order.
  // Some sequences undo the first gesture's steps before going on, some
  // undo and redo at the end.
  void Run(int seed) {
    const int gestures = 2 + rnd.Below(3);
    for (int g = 0; g < gestures; ++g) {
      if (g == 1 && seed % 3 == 1) UndoRedo(0);
      if (g == 0 && script != nullptr && !script->path.empty()) {
        for (int key : script->keys) Hold(key);
        for (const TStep& step : script->path) Written(step);
        while (!held.empty()) Key(false);
        continue;
      }
      const size_t chord = plain && g < 2 ? 0 : size_t(rnd.Below(int(kChords.size())));
      for (int key : script != nullptr && g == 0 ? script->keys : kChords[chord]) Hold(key);
      if (rnd.OneIn(8)) Key(true);
      if (rnd.Below(3) < (plain ? 2 : 1))
        Aim();
      else
        Move();
      Press();
      const int moves = 1 + rnd.Below(6);
      for (int i = 0; i < moves; ++i) {
        Move();
        if (rnd.OneIn(4)) Pen();
        if (rnd.OneIn(10)) Key(rnd.OneIn(3));
        if (interrupted && rnd.OneIn(4)) Interrupt();
      }
      if (rnd.OneIn(12)) Other();
      Release();
      if (rnd.OneIn(4)) Other();
      while (!held.empty() && rnd.OneIn(2)) Key(false);
    }
    while (!held.empty()) Key(false);
    if (seed % 2 == 0) {
      UndoRedo(0);
      UndoRedo(0);
      UndoRedo(1);
    }
  }
};

constexpr int kSequences = 2 * kToolCount;

TEST(InputReplay, SequencesReplayAsRecorded) {
  const char* dumpPath = std::getenv("KV_REPLAY_DUMP");
  const char* trace = std::getenv("KV_REPLAY_TRACE");
  std::string dump;
  const std::vector<TScript> written = WrittenSequences();
  const int scripts = int(written.size());
  const TSequenceLines played = PlaySequences(
      0, kSequences + scripts, dumpPath != nullptr ? &dump : nullptr,
      [&](int seed, std::string* out) {
        TReplay replay{uint64_t(seed),
                       seed < kSequences ? nullptr : &written[size_t(seed - kSequences)]};
        replay.dump = out;
        if (trace != nullptr) replay.trace = std::atoi(trace) == seed;
        replay.Run(seed);
        return replay.Result();
      });
  if (const char* more = std::getenv("KV_REPLAY_MORE"); more != nullptr && dumpPath != nullptr) {
    const int count = std::atoi(more);
    for (int seed = 1000; seed < 1000 + count; ++seed) {
      TReplay replay{uint64_t(seed)};
      replay.interrupted = true;
      Add(dump, "sequence %d\n", seed);
      replay.dump = &dump;
      replay.Run(seed);
    }
  }
  if (dumpPath != nullptr) std::ofstream(dumpPath) << dump;
  const char* write = std::getenv("KV_REPLAY_WRITE");
  CompareWithKept(kGolden, played, 0, write != nullptr && *write == '1', true);
}

}  // namespace
}  // namespace gesk
