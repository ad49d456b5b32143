/*
 * Plays random but repeatable gestures into the canvas controller and checks that they leave the
 * same records as before. The TDrive constructor builds the document, view, guides and options,
 * and Run() then mixes strokes, shape drags, guide edits and stray events, sent through the
 * helpers of TReplayDriver. The choices come from rnd, so the order and number of draws are part
 * of the recorded data: a draw added, dropped or moved changes all that follows it in a sequence.
 * The second test needs no stored hashes, since it compares two plays of the same seed with each
 * other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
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
#include "document/MangaVector.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "support/DocumentState.h"
#include "support/RecordedSequences.h"
#include "support/ReplayDriver.h"
#include "support/Scene3DFixture.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaNaviView.h"
#include "view/MangaView.h"

// Long drags where the pointer's geometry decides the outcome: strokes held
// by each snap guide (mouse and pen, on a shifted layer, on a grid, in a
// turned or mirrored view, over a 3D scene's perspective guides), guides
// placed and edited on the canvas (the parallel guide turned, centres
// carried, curve points added, the ellipse drawn with Ctrl, the curve
// guide's panel and vertices dragged), and the shape, selection, gradation,
// ruler and frame-divide drags with Shift and with the keep-aspect,
// from-centre and rounded options. After every event the refresh flags, the
// cursor, the status texts, the controller's queries, the view, the guides,
// the stroke's samples, the document and the window's pixels enter a hash
// per sequence, compared with data/snap-shape-replay.txt.
// KV_SNAPSHAPE_DUMP=<file> writes every record, KV_SNAPSHAPE_SEQUENCES=<n>
// and KV_SNAPSHAPE_FIRST=<seed> choose other sequences (those the file holds
// are still checked) and KV_SNAPSHAPE_WRITE=1 writes the file anew.

namespace gesk {
namespace {

using testing_doc::Add;

constexpr int kW = 96, kH = 72;
constexpr char kHashes[] = "data/snap-shape-replay.txt";
constexpr int kSequences = 60;

using TSplit = TChoices<TSplitMix>;

// An entry listed twice is drawn twice as often. GuideEdit() picks from the first three entries
// only, so their place in the list matters as well as their number.
constexpr TTool kStrokeTools[] = {{0, 0}, {0, 0}, {0, 1}, {0, 3}, {0, 2}, {4, 6}};
constexpr TTool kShapeTools[] = {{1, 0}, {1, 1}, {1, 7}, {4, 0}, {4, 1}, {2, 0}, {6, 5},
                                 {3, 5}, {1, 2}, {1, 3}, {4, 3}, {4, 2}, {3, 3}, {1, 5}};

// The base takes this type as a template argument, which lets it reach members such as AddState()
// without virtual calls.
struct TDrive : TReplayDriver<TDrive, TSplit> {
  // True from Press() to Release(). MoveTo() sends the button only while this is set, so moves
  // between presses go out with 0.
  bool down = false;
  int button = 0;

  // Multiplying by a large odd number spreads neighbouring seeds far apart, and the added constant
  // gives seed 0 a start other than zero. The arithmetic wraps at 64 bits.
  explicit TDrive(uint64_t seed)
      : TReplayDriver(kW, kH, TSplit{{seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull}}) {
    // The clock is a fake one that Tick() moves on by drawn amounts, so anything timed by it
    // repeats exactly from run to run.
    headless.tick.Set(3000);
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    control.GetCurrentBrush()->width = double(1 + rnd.Below(12));
    CImageTile32& pixels = doc.engine.GetCurrentLayer()->GetTile32();
    // Runs to kH, the shorter side, so both diagonals stay inside 96 by 72: the second one goes
    // from x 95 down to x 24.
    for (int i = 0; i < kH; ++i) {
      pixels.SetPixel(i, i, 0xFF000000);
      pixels.SetPixel(kW - 1 - i, i, 0xFF3060A0);
    }
    FillRect(6, 44, 34, 60, 0xFFC02020);
    Setting();
    Attach();
    doc.view.Redraw(&wnd);
  }

  // Fills in the geometry of every guide, not only the one the drawn mode uses, because
  // GuideEdit() may switch the mode later without setting any geometry. Stray() calls this again
  // in the middle of a sequence.
  void Guides() {
    CMangaAlign& a = doc.align;
    // One time in eight the mode is 0; otherwise 1 + Below(6) gives 1 to 6.
    a.SetSnapMode(rnd.OneIn(8) ? 0 : 1 + rnd.Below(6));
    a.parallelCentreX = rnd.Below(kW);
    a.parallelCentreY = rnd.Below(kH);
    a.parallelAngle = rnd.Real(-1.5, 1.5);
    a.usePerpendicular = rnd.Below(2);
    a.vertical = rnd.Below(2);
    a.centreX = rnd.Below(kW);
    a.centreY = rnd.Below(kH);
    a.radius = 5 + rnd.Below(30);
    a.curvePoints.clear();
    // Gives 3 to 6 points. Each costs further draws, so this number also shifts every later choice
    // of the sequence.
    const int n = 3 + rnd.Below(4);
    for (int i = 0; i < n; ++i) {
      // Both coordinates come from a single call. C++ leaves the order of two function arguments
      // open, so two separate draws passed to emplace_back could swap between compilers and change
      // the hashes.
      const auto [px, py] = rnd.RealTwo(4, kW - 4, 4, kH - 4);
      a.curvePoints.emplace_back(px, py);
    }
    // Starts as an equal copy. The two lists are recorded apart, so an edit that changes only one
    // of them shows up.
    a.curveSaved = a.curvePoints;
    a.editing = rnd.OneIn(4) ? 1 : 0;
    a.keepSize = uint8_t(rnd.Below(2));
    a.useFixedCentre = uint8_t(rnd.OneIn(3));
    const auto [fx, fy] = rnd.RealTwo(0, kW, 0, kH);
    a.fixedCentre = CVector2<double>(fx, fy);
    a.ellipseMade = uint8_t(rnd.OneIn(4));
  }

  // Each part is drawn on its own, so layers, selection, quick mask, view and grid meet in many
  // combinations. The number of draws depends on the branches taken.
  void Setting() {
    CMangaEngine& engine = doc.engine;
    CMangaLayer* raster = engine.GetCurrentLayer();
    if (rnd.OneIn(2)) {
      const auto [dx, dy] = rnd.Offsets(7);
      raster->SetOffset(dx, dy);
    }
    if (rnd.OneIn(3)) {
      CMangaLayer& second = AddCanvasLayer(engine, kLayer32);
      for (int py = 4; py < 40; ++py) second.GetTile32().SetPixel(py + 30, py, 0xFF8040C0);
    }
    if (rnd.OneIn(2)) {
      CMangaLayer& layer = AddCanvasLayer(engine, kLayerVector);
      CVectorList& list = layer.GetVectorList();
      AddPathAndStroke(list);
      if (rnd.OneIn(3) == false) {
        CMangaVector* scene = engine.InsertVectorObject(&layer, list.GetCount());
        scene->Set3DScene("scene");
        const auto [sx, sy] = rnd.Offsets(4);
        scene->GetRect() = NRECT(sx, sy, kW, kH);
        scene3d_test::AddStage(*scene->GetObjects3D());
        if (rnd.OneIn(2)) scene3d_test::AddRedBox(*scene->GetObjects3D());
        doc.view.UpdateVectorLayers(true, false, -1);
        CScene3D& guides = scene->GetCamera3D();
        // The draws below sit in braced lists, which C++ evaluates from left to right, so their
        // order is fixed without a paired draw.
        if (rnd.OneIn(2)) {
          guides.GetVanishingPoints().assign({{rnd.Real(-300, 300), rnd.Real(-300, 300)},
                                              {rnd.Real(-300, 300), rnd.Real(-300, 300)}});
          guides.GetDirections().assign({rnd.Real(-4, 4), rnd.Real(-4, 4)});
          guides.GetLines().assign(
              {{{rnd.Real(0, kW), rnd.Real(0, kH)}, {rnd.Real(0, kW), rnd.Real(0, kH)}}});
        }
      }
      // Drawn after the scene may have been inserted, so the count includes it and the scene can
      // become the current object.
      list.SetCurrent(rnd.Below(list.GetCount()));
      // Mostly the raster layer stays current: the strokes are the point.
      if (!rnd.OneIn(4)) engine.SetCurrentLayer(0);
    }
    if (rnd.OneIn(2)) SelectArea(22, 12, 74, 48);
    if (rnd.OneIn(8)) doc.system.SetQuickMask(true);
    if (rnd.OneIn(4)) doc.system.SetBrushSizeShow(true);
    CMangaViewInfo& info = doc.Info();
    // 1.0 stands twice, which gives the unscaled view two of the six draws.
    const double zooms[] = {1.0, 1.0, 2.0, 0.5, 1.5, 3.0};
    info.SetZoom(zooms[rnd.Below(6)]);
    const auto [scrollX, scrollY] = rnd.Offsets(5);
    info.SetScroll(scrollX, scrollY);
    if (rnd.OneIn(4)) info.SetAngle(rnd.OneIn(2) ? 0.4 : -1.1);
    if (rnd.OneIn(6)) info.FlipMirror();
    if (rnd.OneIn(2)) {
      doc.align.SetGridMode(CMangaAlign::kGridGrid);
      // With draws of 0 to 5, the spacing is 5 to 10 pixels on each axis.
      const auto [gx, gy] = rnd.BelowTwo(6, 6);
      doc.system.GetGridSettings().SetPixelSpacing(5 + gx, 5 + gy);
    }
    Guides();
    TToolOptions& o = control.GetOptions();
    o.fillAspect = uint8_t(rnd.Below(2));
    o.fillCenter = uint8_t(rnd.Below(2));
    o.fillRound = uint8_t(rnd.OneIn(3));
    o.fillRoundRate = rnd.Real(0.2, 1.0);
    o.fillAA = uint8_t(rnd.Below(2));
    o.selectAspect = uint8_t(rnd.Below(2));
    o.selectCenter = uint8_t(rnd.Below(2));
    o.selectRound = uint8_t(rnd.OneIn(3));
    o.selectRoundRate = rnd.Real(0.2, 1.0);
    o.selectAA = uint8_t(rnd.Below(2));
    o.gradType = rnd.Below(3);
    o.gradWrap = rnd.Below(3);
    o.bucketProtect = uint8_t(rnd.Below(2));
    if (rnd.OneIn(5)) {
      CBrushInfo* brush = control.GetCurrentBrush();
      brush->kind = kBrushProgram;
      brush->useBase = 1;
    }
  }

  // Doubles are printed with 17 significant digits, enough to tell any two values apart, so even a
  // change in the last bit alters the hash. The lines added here begin with spaces, while an
  // event's own line does not; OtherViewsDrawnBetweenEventsChangeNothing uses that to find the
  // event again.
  void AddState(std::string& s) {
    const CMangaAlign& a = doc.align;
    AddViewLines(s);
    const CBrushInfo* brush = control.GetCurrentBrush();
    // The redo offset is zero or negative. With a count of 5 and an offset of -2 the record reads
    // undo 3 redo 2.
    Add(s, "  brush %.17g fore %08X layer %d undo %d redo %d\n", brush->width,
        control.GetForeColor(), doc.engine.GetCurrentLayerIndex(),
        undo.GetCount() + undo.GetRedoOffset(), -undo.GetRedoOffset());
    // editTick is reduced to zero or not zero, so the record shows that it is set but not its
    // value. The size of the curve path is read from the view, which holds the guide as last
    // drawn.
    Add(s,
        "  align mode %d edit %d %d %d vanish %d ready %d par %.17g %d %d centre %d,%d r %d "
        "ellipse %d %d drag %d %d %d %d %d near %d angle %.17g ptr %.17g,%.17g base %.17g,%.17g "
        "sel %d %d %d %d %d %d\n",
        a.GetSnapMode(), a.editing, a.ctrlEdit, a.editTick != 0, a.vanishCount, a.perspectiveReady,
        a.parallelAngle, a.usePerpendicular, a.vertical, a.centreX, a.centreY, a.radius,
        a.ellipseMade, a.ellipseShape, a.panelDrag, a.vertexDrag, a.vertexIndex, a.curveRotateDrag,
        int(doc.view.GetDrawnCurveGuide().curvePath.size()), a.nearPath, a.curveAngle, a.pointerX,
        a.pointerY, a.basePoint.x, a.basePoint.y, a.guideSelection[0], a.guideSelection[1],
        a.guideSelection[2], a.guideSelection[3], a.guideSelection[4], a.guideSelection[5]);
    // Prints four points at most, whatever vanishCount says.
    for (int i = 0; i < a.vanishCount && i < 4; ++i)
      Add(s, "    vp %.17g,%.17g\n", a.vanishPoints[i].x, a.vanishPoints[i].y);
    for (const CVector2<double>& p : a.curvePoints) Add(s, "    cp %.17g,%.17g\n", p.x, p.y);
    for (const CVector2<double>& p : a.curveSaved) Add(s, "    cs %.17g,%.17g\n", p.x, p.y);
    const CBrushStroke& stroke = control.GetStroke();
    Add(s, "  stroke %zu bounds %d,%d %dx%d\n", stroke.GetPoints().size(), stroke.bounds.x,
        stroke.bounds.y, stroke.bounds.width, stroke.bounds.height);
    for (const TStrokePoint& p : stroke.GetPoints())
      Add(s, "    %.17g,%.17g %.17g\n", p.x, p.y, p.pressure);
    Add(s,
        "  ev down %d stroke %d %d drag %d %.17g,%.17g hand %d %d temp %d nodrag %d in %d sel %d "
        "mouse %d pen %d ctrl %d plain %d combine %d paint %d shape %d at %.17g,%.17g\n",
        int(ev.IsMouseDown()), int(ev.IsStrokeActive()), ev.GetStrokePointCount(),
        int(ev.IsDragging()), ev.GetDragDeltaX(), ev.GetDragDeltaY(), int(ev.IsHandScrolling()),
        int(ev.IsHandRotating()), ev.GetTempTool(), int(ev.NoDragActive()),
        int(ev.IsPointerInCanvas()), int(ev.GetSelectionUnderPointer()),
        int(ev.UsesMouseSampling()), int(ev.IsPenActive()), int(ev.IsOnlyCtrlHeld()),
        int(ev.IsPlainKeyState()), ev.GetSelectionCombineMode(), int(ev.CanPaintCurrentLayer()),
        int(ev.IsShapeAllowed()), ev.GetCanvasX(), ev.GetCanvasY());
    // Pixels and document enter as 16-digit hashes, so a dump tells after which event they changed
    // but not where.
    Add(s, "  screen %016" PRIx64 " document %016" PRIx64 " wait %d\n", ScreenHash(),
        DocumentHash(), int(headless.cursor.Current()));
  }

  // Moves the clock by 12 to 51. This is a draw too, so calling it once more or once less shifts
  // the rest of the sequence.
  void Tick() { headless.tick.Advance(uint32_t(12 + rnd.Below(40))); }

  void KeyDown(int key) {
    Tick();
    PressKey(key);
  }
  void KeyUp(int key) {
    Tick();
    LetGoKey(key);
  }
  // Lets keys go in the reverse of the order they are held in. The loop ends only because letting
  // a key go takes it out of held.
  void LetGoAll() {
    while (!held.empty()) KeyUp(held.back());
  }
  void Hold(const std::vector<int>& keys) {
    for (int key : keys) KeyDown(key);
  }

  // PointAt() turns the canvas position into the view position x, y, and AimView() goes on from
  // there. Callers that already have view pixels use AimView() directly.
  void AimCanvas(double cx, double cy) {
    PointAt(cx, cy);
    AimView(x, y);
  }
  void AimView(int vx, int vy) {
    x = vx;
    y = vy;
    KeepNear(3);
    Tick();
    SendAim();
  }
  // The button is kept because MoveTo() and Release() have to send the same one again.
  void Press(int b) {
    Tick();
    button = b;
    down = true;
    SendDown(b);
  }
  void MoveTo(int nx, int ny) {
    // Each event helper moves the clock before it sends, so no two events share a time.
    Tick();
    // The pointer may leave the window by up to 30 pixels on each side, so drags cross the edge
    // without drifting away for good.
    x = std::clamp(nx, -30, kW + 30);
    y = std::clamp(ny, -30, kH + 30);
    SendMove(down ? button : 0);
  }
  void Release() {
    Tick();
    down = false;
    SendUp(button);
  }
  void Pen(int pressure) {
    Tick();
    SendPen(pressure, rnd.OneIn(12) ? -900 : 900);
  }
  // Direction 0 is undo and 1 is redo. The record is written even when the history is not free;
  // its flags are then 0.
  void UndoRedo(int direction) {
    TRefreshFlags flags = 0;
    if (HistoryFree()) flags = StepHistory(direction);
    Record(direction == 0 ? "undo" : "redo", flags);
  }

  // Something a hand does beside a drag.
  void Aside() {
    static constexpr int kAsideKeys[] = {VK_SHIFT, VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE, 'Z'};
    switch (rnd.Below(6)) {
      case 0:
      case 1:
      case 2: {
        // Toggles the key: one already down is let go. A key left down here stays down for the
        // rest of the drag, until LetGoAll() at the end of the gesture.
        const int key = kAsideKeys[rnd.Below(6)];
        if (!IsHeld(key))
          KeyDown(key);
        else
          KeyUp(key);
        break;
      }
      case 3:
        Pen(rnd.OneIn(3) ? 0 : 100 + rnd.Below(900));
        break;
      case 4:
        KeyDown(VK_ESCAPE);
        KeyUp(VK_ESCAPE);
        break;
      default:
        Tick();
        Record("double", ev.DoubleClick(&wnd));
        break;
    }
  }

  // A long stroke along one direction, by mouse, by pen or both.
  void Stroke() {
    UseTool(rnd.Pick(kStrokeTools));
    // Four of the seven entries are empty, so most strokes start with no key held.
    static const std::vector<std::vector<int>> kChords = {{},         {},           {},   {},
                                                          {VK_SHIFT}, {VK_CONTROL}, {'Z'}};
    Hold(kChords[size_t(rnd.Below(int(kChords.size())))]);
    const auto [startX, startY] = rnd.RealTwo(0, kW, 0, kH);
    AimCanvas(startX, startY);
    const int source = rnd.Below(4);  // 0 mouse, 1 pen, 2 both, 3 pen without a press
    // A little over pi to either side, so all directions are covered.
    const double angle = rnd.Real(-3.15, 3.15);
    const double step = rnd.Real(1.0, 6.0);
    const int moves = 15 + rnd.Below(45);
    if (source != 3) Press(rnd.OneIn(6) ? 1 : 0);
    // The path is kept in doubles apart from x and y. Rounding then does not add up over small
    // steps, and a path that runs past the limit goes on unclamped while the pointer waits at the
    // edge.
    double fx = x, fy = y;
    for (int i = 0; i < moves; ++i) {
      const double turn = rnd.OneIn(5) ? rnd.Real(-0.6, 0.6) : 0.0;
      fx += step * std::cos(angle + turn) + rnd.Real(-1, 1);
      fy += step * std::sin(angle + turn) + rnd.Real(-1, 1);
      if (source != 1 && source != 3)
        MoveTo(int(std::lround(fx)), int(std::lround(fy)));
      else {
        // No mouse move is sent when the pen works alone, so the position is set here, with the
        // same limits as in MoveTo(), for the pen sample that follows.
        x = std::clamp(int(std::lround(fx)), -30, kW + 30);
        y = std::clamp(int(std::lround(fy)), -30, kH + 30);
      }
      if (source != 0) Pen(200 + rnd.Below(800));
      if (rnd.OneIn(25)) Aside();
    }
    // Pressure 0 lifts the pen before the mouse button goes up. For source 3, which never pressed
    // a button, it is the only end the stroke gets.
    if (source != 0) Pen(0);
    if (source != 3) Release();
    LetGoAll();
    if (rnd.OneIn(4)) UndoRedo(0);
  }

  // A rectangle, ellipse, gradation, ruler, divide or polygon drag, with
  // Shift or Ctrl now and then, and keys changed half way.
  void Shape() {
    UseTool(rnd.Pick(kShapeTools));
    static const std::vector<std::vector<int>> kChords = {
        {}, {}, {VK_SHIFT}, {VK_SHIFT}, {VK_CONTROL}, {VK_SHIFT, VK_CONTROL}, {VK_MENU}};
    Hold(kChords[size_t(rnd.Below(int(kChords.size())))]);
    const auto [startX, startY] = rnd.RealTwo(-4, kW + 4, -4, kH + 4);
    AimCanvas(startX, startY);
    // Polyline tools take 2 to 5 presses for one shape, the other tools a single drag.
    const int presses = tools.IsPolylineTool() ? 2 + rnd.Below(4) : 1;
    for (int p = 0; p < presses; ++p) {
      // The second draw is made only when the first fails: button 1 comes up in 1 of 8 presses,
      // button 2 in about 1 of 14, and button 0 in the rest.
      Press(rnd.OneIn(8) ? 1 : rnd.OneIn(12) ? 2 : 0);
      const int moves = 3 + rnd.Below(12);
      // The step of -8 to 8 on each axis stays the same for the whole drag, so the pointer moves
      // steadily one way with only the jitter varying.
      const int dx = rnd.Below(17) - 8, dy = rnd.Below(17) - 8;
      for (int i = 0; i < moves; ++i) {
        const auto [jitterX, jitterY] = rnd.Offsets(2);
        MoveTo(x + dx + jitterX, y + dy + jitterY);
        if (rnd.OneIn(8)) Aside();
      }
      Release();
    }
    if (tools.IsPolylineTool()) {
      // Ends the open polygon in one of two ways, so that both are recorded.
      Tick();
      if (rnd.OneIn(2))
        Record("double", ev.DoubleClick(&wnd));
      else
        Record("finish", ev.FinishPolygon(&wnd));
    }
    LetGoAll();
    if (rnd.OneIn(5)) UndoRedo(0);
  }

  // A guide placed or edited on the canvas: presses that add points, drags
  // that turn or carry a guide, the ellipse drawn with Ctrl, the curve
  // guide's panel and vertices.
  void GuideEdit() {
    CMangaAlign& a = doc.align;
    if (rnd.OneIn(3)) {
      a.SetSnapMode(1 + rnd.Below(6));
      // Drawing comes before aiming: the panel's rectangles are read below from the guide as last
      // drawn, which would still be that of the previous mode.
      doc.view.Redraw(&wnd);
      Record("guide", 0);
    }
    if (rnd.OneIn(2)) {
      a.editing = uint8_t(rnd.Below(2));
      Record("editing", 0);
    }
    UseTool(kStrokeTools[rnd.Below(3)]);
    const bool ctrl = rnd.OneIn(2);
    if (ctrl) KeyDown(VK_CONTROL);
    // Where the press goes: a curve vertex, the curve panel's parts, or
    // anywhere.
    const int aim = rnd.Below(4);
    // Lands within 2 units of a vertex on each axis. With no vertices, the press falls through to
    // the place drawn at random.
    if (aim == 0 && !a.curvePoints.empty()) {
      const CVector2<double>& p = a.curvePoints[size_t(rnd.Below(int(a.curvePoints.size())))];
      const auto [nearX, nearY] = rnd.RealTwo(-2, 2, -2, 2);
      AimCanvas(p.x + nearX, p.y + nearY);
    } else if (const CMangaView::TDrawnCurveGuide& drawn = doc.view.GetDrawnCurveGuide();
               aim == 1 && drawn.panelRect.width > 0) {
      const NRECT* buttons[] = {&drawn.closeButton, &drawn.flipVButton, &drawn.flipHButton,
                                &drawn.rotateButton};
      // 0 to 3 aim at the centre of a button, 4 at the panel itself, 3 pixels in from its right
      // edge. These rectangles are in view pixels, so they go to AimView() and not to AimCanvas().
      const int i = rnd.Below(5);
      if (i < 4) {
        const NRECT& r = *buttons[i];
        AimView(r.x + r.width / 2, r.y + r.height / 2);
      } else {
        AimView(drawn.panelRect.x + drawn.panelRect.width - 3, drawn.panelRect.y + drawn.panelRect.height / 2);
      }
    } else {
      const auto [anyX, anyY] = rnd.RealTwo(0, kW, 0, kH);
      AimCanvas(anyX, anyY);
    }
    const int presses = 1 + rnd.Below(4);
    for (int p = 0; p < presses; ++p) {
      Press(rnd.OneIn(5) ? 1 : 0);
      const int moves = 2 + rnd.Below(14);
      const double angle = rnd.Real(-3.15, 3.15);
      double fx = x, fy = y;
      for (int i = 0; i < moves; ++i) {
        fx += 3 * std::cos(angle) + rnd.Real(-2, 2);
        fy += 3 * std::sin(angle) + rnd.Real(-2, 2);
        MoveTo(int(std::lround(fx)), int(std::lround(fy)));
        if (rnd.OneIn(10)) Aside();
      }
      Release();
      // Sometimes moves with no button down between presses, so that what follows the bare pointer
      // is recorded as well.
      if (rnd.OneIn(3)) {
        const auto [dx, dy] = rnd.Offsets(10);
        MoveTo(x + dx, y + dy);
      }
    }
    if (rnd.OneIn(3)) {
      Tick();
      Record("double", ev.DoubleClick(&wnd));
    }
    LetGoAll();
  }

  // One event with no regard to what came before.
  void Stray() {
    const int r = rnd.Below(9);
    switch (r) {
      case 0: {
        const auto [dx, dy] = rnd.Offsets(15);
        MoveTo(x + dx, y + dy);
        break;
      }
      case 1:  // the wheel's zoom in, out or turn
      case 2:
      case 3:
        Tick();
        // Cases 1 to 3 become the wheel actions 0 to 2.
        SendWheel(r - 1);
        break;
      case 4:
        UndoRedo(rnd.Below(2));
        break;
      case 5:
        ev.Reset(rnd.OneIn(2));
        Record("reset", 0);
        break;
      case 6:
        // Replaces the geometry directly, not through the controller, so the canvas has to be
        // redrawn before the record takes its pixels.
        Guides();
        doc.view.Redraw(&wnd);
        Record("guides", 0);
        break;
      case 7:
        AnyLayer();
        break;
      default:
        Aside();
        break;
    }
  }

  void Run() {
    // Plays 6 to 13 steps. Of ten draws, four give a stroke and two each a shape, a guide edit or
    // a stray event.
    const int count = 6 + rnd.Below(8);
    for (int i = 0; i < count; ++i) {
      const int r = rnd.Below(10);
      if (r < 4)
        Stroke();
      else if (r < 6)
        Shape();
      else if (r < 8)
        GuideEdit();
      else
        Stray();
    }
    if (down) Release();
    LetGoAll();
  }
};

TEST(SnapShapeReplay, SequencesAsRecorded) {
  CheckRecordedSequences("KV_SNAPSHAPE_", kHashes, kSequences, PlayEachSeed<TDrive>());
}

// The records of a sequence played alone and with something drawing the
// document between every two events must be the same: the window's guides,
// snapping, cursor, status and pixels are its own, whatever another view of
// the document drew (the curve guide's path and bar at another zoom, the
// vector layers' caches at another scale). The window of each sequence is
// at its own zoom, turn and mirror; the guides, grid and 3D scenes vary.
TEST(SnapShapeReplay, OtherViewsDrawnBetweenEventsChangeNothing) {
  struct TOther {
    const char* what;
    double zoom, angle;
    bool mirrored;
    int w, h;
    bool navigator;  // the navigator panel and the page thumbnail instead
  };
  const TOther others[] = {
      {"zoomed in", 2.0, 0.0, false, kW, kH, false},
      {"zoomed out and turned", 0.5, 0.7, false, kW, kH, false},
      {"mirrored and smaller", 1.0, 0.0, true, 40, 30, false},
      {"turned, mirrored and wider", 1.5, 3.0, true, 2 * kW, kH, false},
      {"navigator", 1.0, 0.0, false, 60, 50, true},
  };
  constexpr int kSeedsEach = 10;
  for (size_t k = 0; k < std::size(others); ++k) {
    const TOther& o = others[k];
    // Each view gets ten seeds of its own: the second row plays 10 to 19. Five rows reach 49,
    // below kSequences, so the remainder changes nothing until a seventh row would start again at
    // 0.
    for (int seed = int(k) * kSeedsEach; seed < int(k + 1) * kSeedsEach; ++seed) {
      std::string alone, beside;
      {
        // Lives in a block of its own, so this drive is gone before the second one is built and
        // the two never exist side by side.
        TDrive drive(uint64_t(seed) % kSequences);
        drive.dump = &alone;
        drive.Run();
      }
      TDrive drive(uint64_t(seed) % kSequences);
      drive.dump = &beside;
      CMangaView other;
      other.SetRenderImagesReserved(false);
      // Shares the engine of the drive but has its own size, zoom, angle and window. It is
      // declared after drive and so is destroyed before the engine it points to.
      other.SetEngine(&drive.doc.engine);
      other.Resize(o.w, o.h);
      other.GetViewInfo().SetZoom(o.zoom);
      other.GetViewInfo().SetAngle(o.angle);
      if (o.mirrored) other.GetViewInfo().FlipMirror();
      CFakeWindowSurface otherWnd(o.w, o.h);
      CMangaNaviView navigator;
      CImage32 thumbnail(24, 18);
      // Captures by reference locals that are destroyed before drive, so it may only be called
      // while Run() is under way.
      drive.betweenEvents = [&] {
        if (o.navigator) {
          navigator.Resize(&drive.doc.view, o.w, o.h, false);
          navigator.Draw(&otherWnd, &drive.doc.view);
          RenderDocumentImage(drive.doc.engine, thumbnail);
        } else {
          other.Redraw(&otherWnd);
        }
      };
      drive.Run();
      if (alone == beside) continue;
      // The first record that differs, with the event it follows.
      size_t at = 0;
      while (at < alone.size() && at < beside.size() && alone[at] == beside[at]) ++at;
      // Steps back line by line from the difference while the line begins with a space, and so
      // stops at the event's own line. If there is no earlier line break, the excerpt starts at 0.
      size_t event = alone.rfind("\n", at);
      while (event != std::string::npos && event > 0 && alone[event + 1] == ' ')
        event = alone.rfind("\n", event - 1);
      event = event == std::string::npos ? 0 : event + 1;
      // Both texts are equal up to the difference, so the start found in one fits the other. 200
      // more characters show how they part.
      ADD_FAILURE() << o.what << ", sequence " << seed % kSequences << ", from\n"
                    << alone.substr(event, at - event + 200) << "\nbeside it\n"
                    << beside.substr(event, at - event + 200);
    }
  }
}

}  // namespace
}  // namespace gesk
