#pragma once

// The driver of the input replay tests: a controller rig that hands seeded
// events to the controller at a pointer it keeps, writes one record per event
// (the event's line, then the test's own lines) and folds the records into
// the sequence's hash; with the random choices, the tool list and the pieces
// of the first document the sequences share.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "document/MangaAlign.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerRig.h"
#include "support/DocumentState.h"
#include "support/RecordedSequences.h"
#include "support/ViewDocument.h"

namespace gesk {

// SplitMix64 from a given state.
struct TSplitMix {
  uint64_t s;
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// Marsaglia's xorshift (13, 7, 17) from a given state; each word is the new
// state.
struct TXorShift {
  uint64_t s;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

// A sequence's choices over a source of words (anything with Next()): the
// same numbers from a seed on every platform.
template <class Source>
struct TChoices {
  Source source;
  int Below(int n) { return int(source.Next() % uint64_t(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <class T, size_t N>
  const T& Pick(const T (&list)[N]) {
    return list[size_t(Below(int(N)))];
  }
  // In [lo, hi), from a word's top 53 bits.
  double Real(double lo, double hi) {
    return lo + (hi - lo) * double(source.Next() >> 11) / 9007199254740992.0;
  }
  // Two values wanted together (an x and a y), drawn first then second: a
  // call's arguments are worked out in an order each compiler chooses, so
  // two draws never share one argument list.
  std::pair<int, int> BelowTwo(int n, int m) {
    const int first = Below(n);
    const int second = Below(m);
    return {first, second};
  }
  // Two steps in [-reach, reach].
  std::pair<int, int> Offsets(int reach) {
    const auto [first, second] = BelowTwo(2 * reach + 1, 2 * reach + 1);
    return {first - reach, second - reach};
  }
  std::pair<double, double> RealTwo(double lo1, double hi1, double lo2, double hi2) {
    const double first = Real(lo1, hi1);
    const double second = Real(lo2, hi2);
    return {first, second};
  }
};

struct TTool {
  int32_t kind, sub;
};
// Every tool with each of its sub-tools, and the straight-line kind.
inline constexpr TTool kEveryTool[] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},  {1, 3}, {1, 4}, {1, 5},
    {1, 7}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2},  {3, 3}, {3, 4}, {3, 5},
    {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6},  {4, 7}, {5, 0}, {5, 1},
    {6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {10, 0},
};
inline constexpr int kEveryToolCount = int(std::size(kEveryTool));

// After the objects in the list: a polyline (kind 21) through the points and
// an object of the given kind over the rect.
inline void AddLineAndShape(CVectorList& list, const std::vector<CVector2<double>>& points,
                            int32_t kind, const NRECT& rect) {
  int32_t index = 0;
  CMangaVector* o = list.Add(index);
  o->GetProp().kind = 21;
  o->GetPoints() = points;
  o = list.Add(index);
  o->GetProp().kind = kind;
  o->GetRect() = rect;
}

// Self, the test's driver, writes its own lines of a record in
// AddState(std::string&); Random is the sequence's TChoices. The services
// and the shortcuts are set before Self's constructor runs; it attaches the
// controller when the document is made.
template <class Self, class Random>
struct TReplayDriver : THeadlessServices, TControllerRig {
  Random rnd;
  const int width, height;   // the view's
  int x, y;                  // the pointer, in view pixels
  std::vector<int> held;     // keys pressed and not let go
  std::vector<int> buttons;  // pressed and not yet released, the last on top
  uint64_t hash = 0xcbf29ce484222325ull;
  int events = 0;
  std::string* dump = nullptr;  // every record appended, when set
  bool trace = false;           // every record printed on stderr
  // Called after each record, when set: something done between two events
  // (another view of the document drawn, say).
  std::function<void()> betweenEvents;

  TReplayDriver(int w, int h, Random random)
      : TControllerRig(w, h), rnd(random), width(w), height(h), x(w / 2), y(h / 2) {
    ResetShortcuts();
  }

  TSequenceResult Result() const { return {events, hash}; }

  // One event's record: the event with the cursor and status texts it left,
  // then Self's lines; it enters the hash.
  void Record(const char* what, TRefreshFlags flags) {
    std::string s;
    AddEventLine(s, events, what, x, y, flags);
    static_cast<Self*>(this)->AddState(s);
    hash = testing_doc::Fnv(hash, s.data(), s.size());
    if (dump != nullptr) *dump += s;
    if (trace) std::fputs(s.c_str(), stderr);
    ++events;
    if (betweenEvents) betweenEvents();
  }

  // Events at the pointer, handed to the controller and recorded.
  void SendAim() { Record("aim", ev.MouseMove(&wnd, 0, x, y)); }
  void SendMove(int button) { Record("move", ev.MouseMove(&wnd, button, x, y)); }
  void SendDown(int button) { Record("down", ev.MouseDown(&wnd, button, x, y)); }
  void SendUp(int button) { Record("up", ev.MouseUp(&wnd, button, x, y)); }
  void SendPen(int32_t pressure, int32_t altitude) {
    const uint32_t serial = headless.tablet.queue.Push(
        TPenPacket{.x = x, .y = y, .pressure = pressure, .altitude = altitude});
    bool handled = false;
    Record("pen", ev.TabletMessage(&wnd, kTabletPacketMessage, serial, tablet.GetContext(), x, y,
                                   handled));
  }
  // The wheel's zoom in (0) or out (1), its turn (2; which way is drawn),
  // or (3 and on) the polygon finished.
  void SendWheel(int which) {
    switch (which) {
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
  }
  // The key's live state set and its event sent; the held list is the
  // caller's.
  void SendKey(int key, bool down) {
    headless.keys.SetKeyDown(key, down);
    Record(down ? "key down" : "key up", down ? ev.KeyDown(&wnd, key) : ev.KeyUp(&wnd, key));
  }

  bool IsHeld(int key) const { return std::find(held.begin(), held.end(), key) != held.end(); }
  // Pressed (again, if held: it is listed once) or let go.
  void PressKey(int key) {
    if (!IsHeld(key)) held.push_back(key);
    SendKey(key, true);
  }
  void LetGoKey(int key) {
    held.erase(std::remove(held.begin(), held.end(), key), held.end());
    SendKey(key, false);
  }

  // The button a move drags with: the last one pressed, or the left.
  int Button() const { return buttons.empty() ? 0 : buttons.back(); }
  // Every pressed button released, the last pressed first.
  void ReleaseButtons() {
    while (!buttons.empty()) {
      const int b = buttons.back();
      buttons.pop_back();
      SendUp(b);
    }
  }

  // The pointer to the view point of a canvas point.
  void PointAt(double cx, double cy) {
    double vx = 0, vy = 0;
    doc.view.CanvasToScreen(cx, cy, vx, vy);
    x = int(vx);
    y = int(vy);
  }
  // The pointer kept to the view and a margin of that many pixels round it.
  void KeepNear(int margin) {
    x = std::clamp(x, -margin, width + margin - 1);
    y = std::clamp(y, -margin, height + margin - 1);
  }
  // A point of the transform box, at halves of its width and height: 0 the
  // left or top, 1 the middle, 2 the right or bottom.
  void BoxPoint(int i, int j, double& cx, double& cy) const {
    const NRECT& box = doc.view.GetFloatingBox();
    cx = box.x + box.width * i / 2.0;
    cy = box.y + box.height * j / 2.0;
  }
  // The pointer to where a drag starts: half the time while the transform
  // box is up, one of its handles or its middle; else one of the spots; kept
  // within the margin.
  template <size_t N>
  void PointAtStart(const double (&spots)[N][2], int margin) {
    double cx = 0, cy = 0;
    if (doc.view.IsTransforming() && rnd.OneIn(2)) {
      const int i = rnd.Below(3);
      BoxPoint(i, rnd.Below(3), cx, cy);
    } else {
      const auto& spot = rnd.Pick(spots);
      cx = spot[0];
      cy = spot[1];
    }
    PointAt(cx, cy);
    KeepNear(margin);
  }

  // Undo or redo as the main window does it: not while the view is dragged by
  // the hand, nor while Space is held where that counts; after it the held
  // keys are forgotten and the view is drawn again.
  bool HistoryFree(bool spaceCounts = true) const {
    return (!spaceCounts || !headless.keys.IsKeyDown(VK_SPACE)) && !ev.IsHandScrolling() &&
           !ev.IsHandRotating();
  }
  TRefreshFlags StepHistory(int direction) {
    const TRefreshFlags flags = undo.UndoRedo(direction, doc.engine, nullptr);
    ev.ResetKeys(&wnd);
    doc.view.Redraw(&wnd);
    return flags;
  }

  void UseTool(const TTool& tool) {
    tools.kind = tool.kind;
    tools.SetSubTool(tool.sub);
  }
  // Another layer made current behind the controller's back.
  void AnyLayer() {
    doc.engine.SetCurrentLayer(rnd.Below(doc.engine.GetLayerCount()));
    Record("layer", 0);
  }

  // The first document's pieces: a rect of the current layer's pixels set,
  // the selection over a rect, the snap guide with its centre and curve.
  void FillRect(int x0, int y0, int x1, int y1, uint32_t colour) {
    CImageTile32& pixels = doc.engine.GetCurrentLayer()->GetTile32();
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) pixels.SetPixel(px, py, colour);
  }
  // A vector layer made current, holding a closed path over its rect and a
  // stroke, then a polyline and an object of the kind over shapeRect; one
  // of them current.
  void AddObjectLayer(const std::vector<CVector2<double>>& path, const NRECT& rect,
                      const std::vector<CStrokePoint>& samples,
                      const std::vector<CVector2<double>>& line, int32_t kind,
                      const NRECT& shapeRect) {
    CVectorList& list = AddCanvasLayer(doc.engine, kLayerVector).GetVectorList();
    AddPathAndStroke(list, path, rect, samples);
    AddLineAndShape(list, line, kind, shapeRect);
    list.SetCurrent(rnd.Below(list.GetCount()));
  }
  void SelectArea(int x0, int y0, int x1, int y1) {
    CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) mask.SetPixel(px, py, 255);
  }
  void PlaceGuides(int32_t mode, int32_t centreX, int32_t centreY,
                   const std::vector<CVector2<double>>& curve) {
    CMangaAlign& align = doc.align;
    align.SetSnapMode(mode);
    align.parallelCentreX = centreX;
    align.parallelCentreY = centreY;
    align.curvePoints = curve;
    align.curveSaved = align.curvePoints;
  }
};

// The player CheckRecordedSequences wants: each sequence run by a driver
// made from its seed and the arguments.
template <class Driver, class... Args>
auto PlayEachSeed(Args... args) {
  return [args...](int seed, std::string* dump) {
    Driver driver{uint64_t(seed), args...};
    driver.dump = dump;
    driver.Run();
    return driver.Result();
  };
}

}  // namespace gesk
