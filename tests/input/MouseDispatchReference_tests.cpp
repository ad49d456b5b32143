// The mouse dispatch against its plain restatement (support/
// MouseDispatchReference.h) on seeded random presses, drags and edits. The
// suite runs a few thousand cases; KV_REFERENCE_SCALE=<factor> runs more.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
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
#include "ops/FloodFill.h"
#include "ops/SelectOps.h"
#include "ops/ShapeOps.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "support/DocumentReference.h"
#include "support/MouseDispatchReference.h"
#include "support/TilePixels.h"
#include "support/TwinCanvas.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

using docref::Chance;
using docref::Rand;
using docref::Rounds;
using ref::MKeys;

// A page and the view that shows it.
struct TRigSize {
  // The page is measured in canvas pixels and the view in window pixels. The two differ, so a test
  // has to convert a point with Canvas or Screen before it can compare the two spaces.
  int pageW, pageH, viewW, viewH;
};
constexpr TRigSize kRigSize{300, 200, 400, 300};
// Half of it, for the tests that make a rig per round: the same cases (view
// points off the page, a press off the view) at a quarter of the pixels.
constexpr TRigSize kSmallRig{150, 100, 200, 150};

// A controller on a page shown in a larger view (300 x 200 in 400 x 300
// unless given), so that some view points lie off the canvas. A twin page
// (support/TwinCanvas.h) takes the editing operation a gesture should run,
// directly.
struct Rig {
  // The order of these members matters, because C++ builds them from top to bottom. The scope
  // takes its services from the headless platform, so that must exist first, and the document and
  // controller below are built with the scope in place. Destruction runs the other way, so the
  // platform outlasts them.
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc;
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CMangaEvent ev;
  CFakeWindowSurface wnd;
  // The keys put down through Hold, in the order of pressing, so that FreeAll can release just
  // these.
  std::vector<int> held;

  explicit Rig(double zoom = 1.0, double scrollX = 0, double scrollY = 0)
      : Rig(kRigSize, zoom, scrollX, scrollY) {}
  // The controller is handed the addresses of this rig's own members, so a rig is used where it
  // was built and not copied or moved. The clock starts at a fixed 1000, which makes the time of
  // every event the same from run to run.
  explicit Rig(TRigSize size, double zoom = 1.0, double scrollX = 0, double scrollY = 0)
      : doc{size.pageW, size.pageH, size.viewW, size.viewH}, wnd{size.viewW, size.viewH} {
    ResetShortcuts();
    View(zoom, scrollX, scrollY);
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    control.GetCurrentBrush()->width = 6;
    ev.Attach(&doc.view, &tools, &undo, &control, nullptr);
    headless.tick.Set(1000);
  }
  // Sets the whole view at once: an argument left out goes back to its default, so View(2.0) also
  // clears the scroll, the angle and the mirroring of an earlier round. The mirror can only be
  // toggled, so the current state is compared first; a plain FlipMirror would undo a mirroring
  // that was already right.
  void View(double zoom, double scrollX = 0, double scrollY = 0, double angle = 0,
            bool mirrored = false) {
    CMangaViewInfo& info = doc.Info();
    info.SetZoom(zoom);
    info.SetScroll(scrollX, scrollY);
    info.SetAngle(angle);
    if (info.IsMirrored() != mirrored) info.FlipMirror();
  }
  void Tool(int32_t kind, int32_t sub) {
    tools.kind = kind;
    tools.SetSubTool(sub);
  }
  // The key table changes before the event is sent, so a handler that asks for the key state
  // during KeyDown already finds the key down. FreeAll keeps the same order for the release.
  void Hold(int key) {
    headless.keys.SetKeyDown(key, true);
    ev.KeyDown(&wnd, key);
    held.push_back(key);
  }
  void FreeAll() {
    for (int key : held) {
      headless.keys.SetKeyDown(key, false);
      ev.KeyUp(&wnd, key);
    }
    held.clear();
  }
  // Makes the given set the only keys held. Everything put down before, by Hold as well as by
  // Keys, is released first, so calls replace each other instead of adding up, and kNone is simply
  // a release.
  void Keys(MKeys k) {
    FreeAll();
    switch (k) {
      case MKeys::kNone:
        break;
      case MKeys::kShift:
        Hold(VK_SHIFT);
        break;
      case MKeys::kCtrl:
        Hold(VK_CONTROL);
        break;
      case MKeys::kShiftCtrl:
        Hold(VK_SHIFT);
        Hold(VK_CONTROL);
        break;
      case MKeys::kAlt:
        Hold(VK_MENU);
        break;
      case MKeys::kAltCtrl:
        Hold(VK_MENU);
        Hold(VK_CONTROL);
        break;
      case MKeys::kOther:
        Hold('A');
        break;
    }
  }
  // Moves the clock on by 30 before the event, as Move and Up do, so no two events of a gesture
  // share a time: the first one on a new rig comes at 1030, the next at 1060. Note that the
  // controller takes the button before the coordinates, while these helpers take it last.
  TRefreshFlags Down(int x, int y, int button = 0) {
    headless.tick.Advance(30);
    return ev.MouseDown(&wnd, button, x, y);
  }
  TRefreshFlags Move(int x, int y, int button = 0) {
    headless.tick.Advance(30);
    return ev.MouseMove(&wnd, button, x, y);
  }
  TRefreshFlags Up(int x, int y, int button = 0) {
    headless.tick.Advance(30);
    return ev.MouseUp(&wnd, button, x, y);
  }
  // Converts with the view as it is at the time of the call. A test that works out a point after
  // the gesture therefore relies on the gesture having left the zoom, scroll and angle alone.
  ref::MPt Canvas(double x, double y) const {
    ref::MPt p;
    doc.view.ScreenToCanvas(x, y, p.x, p.y);
    return p;
  }
  ref::MPt Screen(double x, double y) const {
    ref::MPt p;
    doc.view.CanvasToScreen(x, y, p.x, p.y);
    return p;
  }
  // The canvas point under a view point after the grid snap.
  ref::MPt Snapped(double x, double y) {
    // The result starts as the plain canvas point, so if the snap writes nothing the unsnapped
    // point is returned and not an unset one.
    const ref::MPt c = Canvas(x, y);
    ref::MPt out = c;
    CMangaAlign::SnapToGrid(&doc.align, &doc.system.GetGridSettings(), doc.engine.GetDpi(), c.x,
                            c.y, out.x, out.y);
    return out;
  }
  CMangaAlign& Align() { return doc.align; }
};

std::string StateOf(const TViewDocument& doc) { return testing_doc::StateOf(doc.engine); }

// ---- Presses that act at once -----------------------------------------------

TEST(MouseDispatchReference, PressFlagsAndCallsFollowTheToolAndKeys) {
  // Each test has a fixed seed of its own and draws all its cases from it, so a round named in a
  // failure message comes up again on the next run. Adding or moving a draw changes every case
  // after it.
  std::mt19937 rng(31001);
  const std::pair<int, int> toolsList[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},
                                           {1, 3}, {1, 4}, {1, 5}, {1, 7}, {2, 0}, {2, 2}, {3, 0},
                                           {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {5, 0},
                                           {5, 1}, {6, 0}, {6, 2}, {6, 3}, {6, 5}};
  const MKeys keyList[] = {MKeys::kNone, MKeys::kShift,   MKeys::kCtrl, MKeys::kShiftCtrl,
                           MKeys::kAlt,  MKeys::kAltCtrl, MKeys::kOther};
  const int pw = kSmallRig.pageW, ph = kSmallRig.pageH;
  const int vw = kSmallRig.viewW, vh = kSmallRig.viewH;
  for (int round = 0; round < Rounds(600); ++round) {
    Rig rig(kSmallRig);
    TTwinCanvas twin(pw, ph, vw, vh);
    twin.ViewLike(rig.doc);
    ref::MPressState s;
    const auto tool = toolsList[Rand(rng, 0, int(std::size(toolsList)) - 1)];
    // Bias towards the tools that act on a press.
    const auto chosen = Chance(rng, 40)
                            ? std::pair<int, int>{Chance(rng, 30) ? 1 : 4, Chance(rng, 30) ? 5 : 4}
                            : tool;
    // The biased draw yields one of 1/4, 1/5, 4/4 and 4/5. All but 1/4 belong to the tools whose
    // page is compared with the twin further down, so such rounds come up often enough to matter.
    s.kind = chosen.first;
    s.sub = chosen.second;
    rig.Tool(s.kind, s.sub);
    s.keys = keyList[Rand(rng, 0, int(std::size(keyList)) - 1)];
    // Applies one change to the rig's page and to the twin's. Set-up that touches the page has to
    // go through here, otherwise the two states would differ before the press has done anything.
    const auto both = [&](const auto& change) {
      change(*rig.doc.engine.GetCurrentLayer(), *rig.doc.engine.GetCurrentSelection());
      change(*twin.doc.engine.GetCurrentLayer(), *twin.doc.engine.GetCurrentSelection());
    };
    s.locked = Chance(rng, 20);
    s.visible = !Chance(rng, 20);
    both([&](CMangaLayer& layer, CMangaSelect&) {
      layer.GetProperties().locked = s.locked;
      layer.GetProperties().visible = s.visible;
    });
    // The pointer's last move, and the press (sometimes elsewhere, sometimes
    // off the view).
    const int mx = Rand(rng, 0, vw - 1), my = Rand(rng, 0, vh - 1);
    int px = mx, py = my;
    if (Chance(rng, 20)) {
      px = Rand(rng, -20, vw + 20);
      py = Rand(rng, -20, vh + 20);
    }
    // A press moved elsewhere is drawn from 20 pixels outside the view on each side, so this is
    // false for some rounds. The press is still sent then; only the check on dragging is left out.
    s.inView = px >= 0 && px < vw && py >= 0 && py < vh;
    const ref::MPt mc = rig.Canvas(mx, my);
    // The state describes two different points. This field and selectedUnderPointer go by the last
    // move (mc), while layerUnderPointer goes by the press (pc). They part in the rounds where the
    // press was drawn anew, and using one point for both would give wrong expectations there.
    s.pointerOnCanvas = mc.x >= 0 && mc.x < pw && mc.y >= 0 && mc.y < ph;
    if (Chance(rng, 30)) {
      // The page's top left quarter.
      both([&](CMangaLayer&, CMangaSelect& selection) {
        for (int y = 0; y < ph / 2; ++y)
          for (int x = 0; x < pw / 2; ++x) selection.GetMask().SetPixel(x, y, 255);
      });
      // The bounds are those of the loop above: on the 150 x 100 page the mask is set for columns
      // 0 to 74 and rows 0 to 49, so a pointer at x 74.5 is inside and one at 75 is outside.
      s.selectedUnderPointer = mc.x >= 0 && mc.x < pw / 2 && mc.y >= 0 && mc.y < ph / 2;
    }
    const ref::MPt pc = rig.Canvas(px, py);
    // The range check keeps the pixel on the page, and since it rules out negative values the int
    // conversion below picks the pixel that holds the point.
    if (Chance(rng, 50) && pc.x >= 0 && pc.y >= 0 && pc.x < pw && pc.y < ph) {
      both([&](CMangaLayer& layer, CMangaSelect&) {
        layer.GetTile32().SetPixel(int(pc.x), int(pc.y), 0xFF000000);
      });
      s.layerUnderPointer = s.visible;  // the query sees visible layers only
    }
    rig.Keys(s.keys);
    // Read back from the controller once the keys are down. The temporary tool is thus an input to
    // the expected result, and this test does not check which keys lead to which one.
    s.tempTool = rig.ev.GetTempTool();
    rig.Move(mx, my);
    s.middleHeld = Chance(rng, 15);
    if (s.middleHeld) {
      rig.Down(mx, my, 2);
      // The middle press may itself have started a selection move.
      if (rig.ev.IsDragging()) continue;
    }
    s.button = Chance(rng, 75) ? 0 : 1;
    // Has to be read before the press, which may add a point itself.
    s.pointsEmpty = rig.ev.GetPoints().empty();
    const ref::MPressResult want = ref::PressFlags(s);
    const TRefreshFlags got = rig.Down(px, py, s.button);
    const std::string what = "round " + std::to_string(round) + " tool " + std::to_string(s.kind) +
                             "/" + std::to_string(s.sub) + " keys " + std::to_string(int(s.keys)) +
                             " temp " + std::to_string(s.tempTool) + " button " +
                             std::to_string(s.button);
    EXPECT_EQ(got, want.flags) << what;
    // What the press should have run, on the twin, with the keys still held.
    const int32_t cx = int32_t(std::trunc(pc.x)), cy = int32_t(std::trunc(pc.y));
    // The test changes the options and colours of neither side, so the twin's own values serve for
    // the expected calls.
    const TToolOptions& o = twin.control.GetOptions();
    if (want.bucket)
      FillBucket(twin.Host(), nullptr, cx, cy, twin.control.GetForeColor(), 255, o.bucketExtend,
                 nullptr);
    if (want.wand) SelectAuto(twin.Host(), nullptr, cx, cy, want.combine, o.wandExtend, nullptr);
    if (want.range) PickColorRange(twin.Host(), nullptr, cx, cy, nullptr);
    // The tools that act at once leave the page as the twin's calls did
    // (the others may start a stroke or a shape).
    const bool actsAtOnce = (s.kind == 1 && s.sub == 5) || (s.kind == 4 && s.sub >= 4);
    if (actsAtOnce) {
      ASSERT_EQ(StateOf(rig.doc), StateOf(twin.doc)) << what;
    }
    const CImageTile8& work = rig.doc.engine.GetMaskWorkTile();
    const CImageTile8& twinWork = twin.doc.engine.GetMaskWorkTile();
    // The width is compared in every round that gets here, so a work tile that only one side has
    // resized shows up even when no colour range was expected. The pixels are compared only after
    // a range pick.
    ASSERT_EQ(work.Width(), twinWork.Width()) << what;
    if (want.range) {
      ASSERT_EQ(testing_pixels::TilePixels(work, pw, ph),
                testing_pixels::TilePixels(twinWork, pw, ph))
          << what;
    }
    if (s.inView) {
      // Only a selection move may count as dragging: a stroke or shape begun by the same press
      // must leave this false.
      EXPECT_EQ(rig.ev.IsDragging(), want.selectionMove) << what;
    }
    rig.Up(px, py, s.button);
    rig.FreeAll();
  }
}

// ---- The release rectangle --------------------------------------------------

TEST(MouseDispatchReference, ReleaseRectangleMatchesTheGeometry) {
  std::mt19937 rng(31002);
  const double zooms[] = {0.25, 0.5, 1.0, 1.5, 2.0, 3.0};
  const std::pair<int, int> shapes[] = {{1, 0}, {1, 7}, {1, 1}, {4, 0}, {4, 1}};
  const int vw = kSmallRig.viewW, vh = kSmallRig.viewH;
  // One rig and one twin serve all rounds, so the shapes of earlier rounds stay on both pages. The
  // state check at the end of a round is an ASSERT for that reason: after one difference every
  // later round would fail too.
  Rig rig(kSmallRig);
  TTwinCanvas twin(kSmallRig.pageW, kSmallRig.pageH, vw, vh);
  for (int round = 0; round < Rounds(800); ++round) {
    // A press inside the last round's selection would move it instead of
    // drawing a new one.
    rig.doc.engine.GetCurrentSelection()->Clear();
    twin.doc.engine.GetCurrentSelection()->Clear();
    const double zoom = zooms[Rand(rng, 0, 5)];
    // The angle is in hundredths of a radian, from 0.01 to 6.28, which is just short of a full
    // turn. The rest of the rounds are unrotated.
    const double angle = Chance(rng, 40) ? Rand(rng, 1, 628) / 100.0 : 0;
    const int scrollX = Rand(rng, -25, 25);
    const int scrollY = Rand(rng, -25, 25);
    const bool mirrored = Chance(rng, 20);
    rig.View(zoom, scrollX, scrollY, angle, mirrored);
    const auto shape = shapes[Rand(rng, 0, 4)];
    rig.Tool(shape.first, shape.second);
    const bool selection = shape.first == 4;
    const bool keep = Chance(rng, 50), centre = Chance(rng, 50);
    // A reference to the rig's live options, so the two assignments below take effect for the
    // gesture. The same object is copied to the twin before its operation runs.
    TToolOptions& o = rig.control.GetOptions();
    (selection ? o.selectAspect : o.fillAspect) = keep;
    (selection ? o.selectCenter : o.fillCenter) = centre;
    const MKeys keys = Chance(rng, 60)   ? MKeys::kNone
                       : Chance(rng, 50) ? MKeys::kShift
                                         : MKeys::kCtrl;
    rig.Keys(keys);
    const int x0 = Rand(rng, 0, vw - 1), y0 = Rand(rng, 0, vh - 1);
    int x1 = x0 + Rand(rng, -60, 60), y1 = y0 + Rand(rng, -60, 60);
    // Makes drags with no width, no height or neither, where a fill may have nothing to draw. The
    // clamp that follows cannot undo this, as the start point already lies in the view.
    if (Chance(rng, 10)) x1 = x0;
    if (Chance(rng, 10)) y1 = y0;
    x1 = std::clamp(x1, 0, vw - 1);
    y1 = std::clamp(y1, 0, vh - 1);
    rig.Move(x0, y0);
    rig.Down(x0, y0);
    rig.Move(x1, y1);
    const TRefreshFlags flags = rig.Up(x1, y1);

    // The press and the release are snapped on the page and then taken back to view points. These
    // may differ from the raw mouse positions, so the geometry must be given the snapped ones in
    // both spaces, not x0 and y0.
    const ref::MPt ds = rig.Snapped(x0, y0), s = rig.Snapped(x1, y1);
    const ref::MPt dsm = rig.Screen(ds.x, ds.y), sm = rig.Screen(s.x, s.y);
    const ref::MRect want =
        ref::ReleaseRect(ds.x, ds.y, s.x, s.y, dsm.x, dsm.y, sm.x, sm.y, rig.doc.Info().GetScale(),
                         angle, keep, centre, [&](double x, double y) { return rig.Canvas(x, y); });
    const std::string what = "round " + std::to_string(round) + " tool " +
                             std::to_string(shape.first) + "/" + std::to_string(shape.second);
    // A selection tool runs its operation however small the drag was, so its empty rectangles go
    // to the twin as well. A fill runs only when the restatement says that the rectangle can be
    // drawn.
    const bool drawn = selection || ref::RectDrawn(want);
    if (!selection) {
      // The masked bits must come all together or not at all. Other bits of the result are not
      // looked at.
      EXPECT_EQ(flags & 0x8081u, drawn ? 0x8081u : 0u) << what;
    }
    if (drawn) {
      // The same operation on the twin, shown and set up alike.
      twin.ViewLike(rig.doc);
      // The view and the options are copied before Host() is taken and the operation runs, since
      // both may change from round to round on the rig.
      twin.control.GetOptions() = o;
      const uint32_t colour = twin.control.GetForeColor();
      const uint8_t alpha = uint8_t(o.fillAlpha);
      const double x = want.x0, y = want.y0, w = want.w, h = want.h, sw = want.sw, sh = want.sh;
      const int32_t combine = ref::MCombine(keys);
      const auto host = twin.Host();
      // Just one of these five branches fits, because they repeat the pairs in the shapes list. A
      // pair added to that list needs a branch here too, or the twin would stay as it was.
      if (shape == std::pair<int, int>{1, 0})
        FillOrAddRect(host, nullptr, x, y, w, h, sw, sh, colour, alpha);
      if (shape == std::pair<int, int>{1, 7})
        FillOrAddRectFrame(host, nullptr, x, y, w, h, sw, sh, colour, alpha);
      if (shape == std::pair<int, int>{1, 1})
        FillOrAddEllipse(host, nullptr, x, y, w, h, sw, sh, colour, alpha);
      if (shape == std::pair<int, int>{4, 0})
        SelectRect(host, nullptr, x, y, w, h, sw, sh, combine);
      if (shape == std::pair<int, int>{4, 1})
        SelectEllipse(host, nullptr, x, y, w, h, sw, sh, combine);
    }
    // Also reached when nothing was drawn, which checks that a rejected drag leaves the page
    // untouched.
    ASSERT_EQ(StateOf(rig.doc), StateOf(twin.doc)) << what;
  }
}

// ---- Polygon points ---------------------------------------------------------

TEST(MouseDispatchReference, PolygonPointsFollowThePressRules) {
  std::mt19937 rng(31003);
  const std::pair<int, int> polyTools[] = {{1, 2}, {1, 3}, {1, 4}, {4, 2}};
  const double zooms[] = {0.5, 1.0, 1.5, 2.0};
  const int vw = kSmallRig.viewW, vh = kSmallRig.viewH;
  for (int round = 0; round < Rounds(150); ++round) {
    Rig rig(kSmallRig, zooms[Rand(rng, 0, 3)]);
    const auto tool = polyTools[Rand(rng, 0, 3)];
    rig.Tool(tool.first, tool.second);
    const bool locked = Chance(rng, 20);
    rig.doc.engine.GetCurrentLayer()->GetProperties().locked = locked;
    const bool fill = tool.first == 1, select = tool.first == 4;
    std::vector<ref::MPt> want;
    // All presses of a round come from these four spots. From the fifth press on a spot must have
    // been used before, so repeated points and returns to the first point are common, which free
    // random points would hardly ever give.
    int pool[4][2];
    for (auto& p : pool) {
      p[0] = Rand(rng, 0, vw - 1);
      p[1] = Rand(rng, 0, vh - 1);
    }
    const int presses = Rand(rng, 1, 12);
    for (int i = 0; i < presses; ++i) {
      const MKeys keys = Chance(rng, 80) ? MKeys::kNone : MKeys::kShift;
      rig.Keys(keys);
      const int* p = pool[Rand(rng, 0, 3)];
      const int button = Chance(rng, 80) ? 0 : 1;
      rig.Move(p[0], p[1]);
      rig.Down(p[0], p[1], button);
      rig.Up(p[0], p[1], button);
      const bool editGate = !locked;
      // A locked layer stops the fill tools before the polygon rules apply, so the expected list
      // stays as it is. The selection polygon goes on, and its rules are told about the lock
      // through layerUnlocked.
      if (!(fill && !editGate)) {
        ref::MPolyPress press;
        press.button = button;
        const ref::MPt c = rig.Snapped(p[0], p[1]);
        press.downSnapX = c.x;
        press.downSnapY = c.y;
        press.fillTool = fill;
        press.selectTool = select;
        press.noKey = keys == MKeys::kNone;
        press.layerUnlocked = !locked;
        ref::PolygonPress(want, press);
      }
      const std::vector<CVector2<double>>& got = rig.ev.GetPoints();
      // Checked after every press and not just at the end, so the message names the press that
      // went wrong. It also has to hold before the loop below may index both lists.
      ASSERT_EQ(got.size(), want.size()) << "round " << round << " press " << i;
      for (size_t j = 0; j < got.size(); ++j) {
        EXPECT_EQ(got[j].x, want[j].x) << "round " << round;
        EXPECT_EQ(got[j].y, want[j].y) << "round " << round;
      }
    }
    rig.FreeAll();
  }
}

// ---- Snap-guide editing ------------------------------------------------------

TEST(MouseDispatchReference, ParallelGuideAngleSnapsToFifteenDegrees) {
  std::mt19937 rng(31004);
  Rig rig;
  CMangaAlign& align = rig.Align();
  align.SetSnapMode(CMangaAlign::kSnapParallel);
  for (int round = 0; round < Rounds(1500); ++round) {
    // Set again in each round, as the rig is shared. No button is pressed in this test: the
    // pointer's move alone turns the guide while it is being edited, with or without Ctrl.
    align.editing = 1;
    align.parallelCentreX = Rand(rng, 0, 299);
    align.parallelCentreY = Rand(rng, 0, 199);
    const bool ctrl = Chance(rng, 60);
    rig.Keys(ctrl ? MKeys::kCtrl : MKeys::kNone);
    int x = Rand(rng, 0, 399), y = Rand(rng, 0, 299);
    // Now and then straight across or along the axes.
    if (Chance(rng, 10)) x = align.parallelCentreX;
    if (Chance(rng, 10)) y = align.parallelCentreY;
    rig.Move(x, y);
    const ref::MPt c = rig.Canvas(x, y);
    const double want =
        ref::ParallelAngle(c.x - align.parallelCentreX, c.y - align.parallelCentreY, ctrl);
    EXPECT_NEAR(align.parallelAngle, want, 1e-12)
        << "round " << round << " at (" << c.x - align.parallelCentreX << ", "
        << c.y - align.parallelCentreY << ") ctrl " << ctrl;
  }
  rig.FreeAll();
}

TEST(MouseDispatchReference, RadialGuideClicksCountTheVanishingPoints) {
  std::mt19937 rng(31005);
  for (int round = 0; round < Rounds(150); ++round) {
    Rig rig;
    CMangaAlign& align = rig.Align();
    align.SetSnapMode(CMangaAlign::kSnapRadial);
    align.editing = 1;
    align.perspectiveReady = 0;
    ref::MRadial want;
    // A count out of range (as a stored file may hold) is set right before
    // the first press: the view's redraw of the guide may change it.
    const int initial = Rand(rng, -2, 6);
    for (int i = 0; i < 4; ++i) want.pts[i] = {align.vanishPoints[i].x, align.vanishPoints[i].y};
    // At most eight presses, and none after the one that ends the editing: from then on a press
    // would no longer belong to the guide.
    for (int press = 0; press < 8 && want.editing; ++press) {
      const MKeys keys = Chance(rng, 80)   ? MKeys::kCtrl
                         : Chance(rng, 50) ? MKeys::kNone
                                           : MKeys::kShift;
      rig.Keys(keys);
      const int x = Rand(rng, 0, 299), y = Rand(rng, 0, 199), button = Chance(rng, 75) ? 0 : 1;
      rig.Move(x, y);
      if (press == 0) want.count = align.vanishCount = initial;
      const TRefreshFlags flags = rig.Down(x, y, button);
      rig.Up(x, y, button);
      // Shift alone does not hold the snap keys: that press goes on as usual.
      if (keys == MKeys::kShift) {
        EXPECT_EQ(align.editing, 1);
        continue;
      }
      EXPECT_EQ(flags, 0x40u);
      // A press with no key held is also taken by the guide and returns the same flag. Only the
      // Ctrl argument tells the restatement which of the two it was.
      ref::RadialPress(want, button, keys == MKeys::kCtrl, rig.Canvas(x, y));
      const std::string what = "round " + std::to_string(round) + " press " + std::to_string(press);
      ASSERT_EQ(align.editing != 0, want.editing) << what;
      EXPECT_EQ(align.perspectiveReady != 0, want.ready) << what;
      if (!want.editing && !want.ready) continue;  // the count is left as it was
      ASSERT_EQ(align.vanishCount, want.count) << what;
      // Only the points within the count are compared. What the slots beyond it hold is left open.
      for (int i = 0; i < want.count; ++i) {
        EXPECT_EQ(align.vanishPoints[i].x, want.pts[i].x) << what;
        EXPECT_EQ(align.vanishPoints[i].y, want.pts[i].y) << what;
      }
    }
    rig.FreeAll();
  }
}

TEST(MouseDispatchReference, CurveCtrlDragBuildsTheEllipseAndDoubleClickKeepsOrRestores) {
  std::mt19937 rng(31006);
  for (int round = 0; round < Rounds(200); ++round) {
    Rig rig(Chance(rng, 50) ? 1.0 : 2.0);
    CMangaAlign& align = rig.Align();
    align.SetSnapMode(CMangaAlign::kSnapCurve);
    align.editing = 1;
    ref::MCurve want;
    // From no points to five, so that the double click meets curves on both sides of the three
    // points that the check on ellipseMade asks for.
    const int n = Rand(rng, 0, 5);
    for (int i = 0; i < n; ++i) {
      want.points.push_back({double(Rand(rng, 0, 299)), double(Rand(rng, 0, 199))});
      align.curvePoints.emplace_back(want.points.back().x, want.points.back().y);
    }
    for (int i = 0; i < 4; ++i) {
      want.saved.push_back({double(Rand(rng, 0, 299)), double(Rand(rng, 0, 199))});
      align.curveSaved.emplace_back(want.saved.back().x, want.saved.back().y);
    }
    const std::string what = "round " + std::to_string(round);
    if (Chance(rng, 50)) {
      // A Ctrl-drag: the moves show the ellipse, the release keeps it only
      // when it is big enough.
      rig.Keys(MKeys::kCtrl);
      const int x0 = Rand(rng, 20, 380), y0 = Rand(rng, 20, 280);
      const int dx = Rand(rng, -10, 10);
      // The offset is at most 10 pixels either way, or at most 80 when multiplied by 8, so some
      // drags are too small to keep and others large. Each axis chooses for itself, which also
      // gives long, flat ellipses. An offset of 0 stays 0 under both factors.
      const int x1 = x0 + dx * (Chance(rng, 50) ? 1 : 8);
      const int dy = Rand(rng, -10, 10);
      const int y1 = y0 + dy * (Chance(rng, 50) ? 1 : 8);
      rig.Move(x0, y0);
      rig.Down(x0, y0);
      rig.Move(x1, y1);
      const ref::MPt d = rig.Canvas(x0, y0), c = rig.Canvas(x1, y1);
      // The restatement runs twice on the same points, as the gesture does: with false for the
      // move that shows the ellipse, and with true for the release, whose answer says whether it
      // is kept. A kept ellipse ends the editing; otherwise the guide stays open.
      ref::EllipseThroughDrag(want.points, d, c, false);
      const bool kept = ref::EllipseThroughDrag(want.points, d, c, true);
      EXPECT_EQ(rig.Up(x1, y1), 0x40u) << what;
      EXPECT_EQ(align.editing, kept ? 0 : 1) << what;
      if (kept) {
        EXPECT_EQ(align.ellipseMade, 1) << what;
        ASSERT_EQ(align.curveSaved.size(), want.points.size()) << what;
      }
    } else {
      // Sent on its own, with no press before it, so the curve points are still those set up
      // above.
      rig.ev.DoubleClick(&rig.wnd);
      ref::CurveDoubleClick(want);
      EXPECT_EQ(align.editing, 0) << what;
      if (n >= 3) {
        EXPECT_EQ(align.ellipseMade, 0) << what;
      }
      ASSERT_EQ(align.curveSaved.size(), want.saved.size()) << what;
      for (size_t i = 0; i < want.saved.size(); ++i) {
        EXPECT_EQ(align.curveSaved[i].x, want.saved[i].x) << what;
        EXPECT_EQ(align.curveSaved[i].y, want.saved[i].y) << what;
      }
    }
    // The points are compared whichever way the round went. They get a small tolerance because the
    // ellipse is computed, whereas the saved points above are only copied and must match exactly.
    ASSERT_EQ(align.curvePoints.size(), want.points.size()) << what;
    for (size_t i = 0; i < want.points.size(); ++i) {
      EXPECT_NEAR(align.curvePoints[i].x, want.points[i].x, 1e-9) << what << " point " << i;
      EXPECT_NEAR(align.curvePoints[i].y, want.points[i].y, 1e-9) << what << " point " << i;
    }
    rig.FreeAll();
  }
}

// ---- Object editing -----------------------------------------------------------

// A vector layer with one object made current and selected; the hover state
// is set as the hit test would leave it over `index`.
struct ObjectRig : Rig {
  CMangaLayer* layer = nullptr;
  CMangaVector* object = nullptr;
  // Add writes the new object's place into index, which then makes it current. The layer and
  // object pointers are taken once and used in all rounds, so tests empty the object with Reset
  // and do not replace it. Hover reads the current layer's index and so counts on the added layer
  // being the current one.
  explicit ObjectRig(int kind, double zoom = 1.0) : Rig(zoom) {
    layer = &AddCanvasLayer(doc.engine, kLayerVector);
    int32_t index = 0;
    object = layer->GetVectorList().Add(index);
    object->GetProp().kind = kind;
    layer->GetVectorList().SetCurrent(index);
  }
  // The object becomes an empty one of the kind.
  void Reset(int kind) {
    object->GetProp().kind = kind;
    object->GetPoints().clear();
    object->GetStrokePoints().clear();
    layer->GetVectorList().SetCurrent(layer->GetVectorList().GetCurrentIndex());
  }
  // Call this after Move and before Down. A move runs the hit test, which may overwrite what is
  // written here, and the press then acts on the hover state it finds.
  void Hover(int index) {
    CAnchorInfo& a = ev.GetObjectDrag().GetHover();
    a.hit = 1;
    a.index = index;
    a.layerIndex = doc.engine.GetCurrentLayerIndex();
    a.objectIndex = layer->GetVectorList().GetCurrentIndex();
  }
};

TEST(MouseDispatchReference, LineReshapeMatchesTheEndAndInnerPointRules) {
  std::mt19937 rng(31007);
  ObjectRig rig(21);
  for (int round = 0; round < Rounds(1000); ++round) {
    const bool stroke = Chance(rng, 50);
    rig.Reset(stroke ? 20 : 21);
    rig.View(Chance(rng, 50) ? 1.0 : 2.0);
    rig.Tool(TToolState::kPathKind, 3);
    const int n = Rand(rng, 2, 7);
    std::vector<ref::MPt> o;
    for (int i = 0; i < n; ++i) {
      o.push_back({double(Rand(rng, 0, 299)), double(Rand(rng, 0, 199))});
      if (Chance(rng, 10) && i > 0) o.back() = o[size_t(i) - 1];  // a zero-length segment
      if (stroke)
        rig.object->GetStrokePoints().push_back(CStrokePoint{o.back().x, o.back().y, 0.5});
      else
        rig.object->GetPoints().emplace_back(o.back().x, o.back().y);
    }
    const int k = Rand(rng, 0, n - 1);
    // The press may be far from the object. Which point is taken comes from the hover state alone,
    // so the hit test's own distances play no part.
    const int px = Rand(rng, 0, 399), py = Rand(rng, 0, 299);
    rig.Move(px, py);
    rig.Hover(k);
    rig.Down(px, py);
    const int tx = Rand(rng, 0, 399), ty = Rand(rng, 0, 299);
    rig.Move(tx, ty);
    // The position of the press is no input here: the taken point goes to the pointer itself and
    // does not keep the distance between them. The target is the plain canvas point, without the
    // grid snap.
    const std::vector<ref::MPt> want = ref::Reshape(o, k, rig.Canvas(tx, ty));
    const std::string what =
        "round " + std::to_string(round) + " n " + std::to_string(n) + " k " + std::to_string(k);
    for (int i = 0; i < n; ++i) {
      const double gx = stroke ? rig.object->GetStrokePoints()[size_t(i)].x
                               : rig.object->GetPoints()[size_t(i)].x;
      const double gy = stroke ? rig.object->GetStrokePoints()[size_t(i)].y
                               : rig.object->GetPoints()[size_t(i)].y;
      EXPECT_NEAR(gx, want[size_t(i)].x, 1e-9) << what << " point " << i;
      EXPECT_NEAR(gy, want[size_t(i)].y, 1e-9) << what << " point " << i;
    }
    rig.Up(tx, ty);
  }
}

TEST(MouseDispatchReference, VertexInsertionTakesTheMeanWidthWhereASegmentStarts) {
  std::mt19937 rng(31008);
  const int kinds[] = {20, 21, 2, 5};
  ObjectRig rig(20);
  for (int round = 0; round < Rounds(800); ++round) {
    const int kind = kinds[Rand(rng, 0, 3)];
    rig.Reset(kind);
    // Empties the history, so that the count at the end of the round is this round's alone: 1 for
    // an insertion, 0 when nothing was inserted.
    rig.undo.Clear();
    rig.Tool(TToolState::kPathKind, 1);
    const int n = Rand(rng, 2, 6);
    std::vector<double> widths;
    for (int i = 0; i < n; ++i) {
      widths.push_back(Rand(rng, 0, 100) / 100.0);
      if (kind == 20)
        rig.object->GetStrokePoints().push_back(CStrokePoint{double(10 * i), 5.0, widths.back()});
      else
        rig.object->GetPoints().emplace_back(10 * i, 5);
    }
    // Runs past both ends on purpose. With n = 3 it gives -1 to 4, though the points are numbered
    // 0 to 2.
    const int insertIndex = Rand(rng, -1, n + 1);
    rig.Move(50, 50);
    // Filled in after the move, which would otherwise run the hit test over it. The insert point
    // can be held exactly in a double, so it is compared without a tolerance.
    CAnchorInfo& a = rig.ev.GetObjectDrag().GetHover();
    a.segmentHit = 1;
    a.insertIndex = insertIndex;
    a.insertX = 123.5;
    a.insertY = 45.25;
    rig.Down(50, 50);
    // A negative position means that the press inserts nothing, and the list must then keep its n
    // points. Otherwise it has n + 1, with the new one at this place. Kinds 2 and 5 are passed as
    // a separate case.
    const int at = ref::InsertPosition(n, insertIndex, kind == 2 || kind == 5);
    const std::string what = "round " + std::to_string(round) + " kind " + std::to_string(kind) +
                             " n " + std::to_string(n) + " after " + std::to_string(insertIndex);
    if (kind == 20) {
      const auto& s = rig.object->GetStrokePoints();
      ASSERT_EQ(int(s.size()), at < 0 ? n : n + 1) << what;
      if (at >= 0) {
        double w = 0;
        ASSERT_TRUE(ref::InsertStrokeWidth(widths, insertIndex, w)) << what;
        EXPECT_DOUBLE_EQ(s[size_t(at)].pressure, w) << what;
        EXPECT_EQ(s[size_t(at)].x, 123.5) << what;
        EXPECT_EQ(s[size_t(at)].y, 45.25) << what;
      }
    } else {
      const auto& p = rig.object->GetPoints();
      ASSERT_EQ(int(p.size()), at < 0 ? n : n + 1) << what;
      if (at >= 0) {
        EXPECT_EQ(p[size_t(at)].x, 123.5) << what;
      }
    }
    EXPECT_EQ(rig.undo.GetCount(), at < 0 ? 0 : 1) << what;
    rig.Up(50, 50);
  }
}

TEST(MouseDispatchReference, HandleDragMovesTheEdgesItTouches) {
  std::mt19937 rng(31009);
  const int kinds[] = {1, 3, 6};
  ObjectRig rig(1);
  for (int round = 0; round < Rounds(1000); ++round) {
    rig.View(Chance(rng, 50) ? 1.0 : Chance(rng, 50) ? 2.0 : 0.5);
    rig.Reset(kinds[Rand(rng, 0, 2)]);
    rig.Tool(TToolState::kPathKind, 0);
    const int L = Rand(rng, 0, 200), T = Rand(rng, 0, 150);
    const int rectW = Rand(rng, 1, 100);
    const int rectH = Rand(rng, 1, 60);
    rig.object->GetRect() = NRECT(L, T, rectW, rectH);
    // A copy, not a reference: the drag changes the object's rectangle in place, and the expected
    // one has to be worked out from the edges before it.
    const NRECT r = rig.object->GetRect();
    const int index = Rand(rng, 0, 7);
    const bool shift = Chance(rng, 40);
    rig.Keys(shift ? MKeys::kShift : MKeys::kNone);
    const int px = Rand(rng, 0, 399), py = Rand(rng, 0, 299);
    rig.Move(px, py);
    rig.Hover(index);
    rig.Down(px, py);
    const int tx = Rand(rng, 0, 399);
    int ty = Rand(rng, 0, 299);
    // A diagonal drag: with Shift the two moves tie.
    if (Chance(rng, 30)) ty = std::clamp(py + (Chance(rng, 50) ? 1 : -1) * (tx - px), 0, 299);
    rig.Move(tx, ty);
    // Both ends are snapped, unlike in the line reshape. The press point is needed as well,
    // because with Shift the two moves are compared with each other.
    const ref::MPt d = rig.Snapped(px, py), s = rig.Snapped(tx, ty);
    const ref::MIRect want =
        ref::HandleDrag(r.x, r.y, r.x + r.width, r.y + r.height, index, s.x, s.y, d.x, d.y, shift);
    const NRECT& got = rig.object->GetRect();
    const std::string what = "round " + std::to_string(round) + " handle " + std::to_string(index) +
                             " shift " + std::to_string(shift);
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.width, want.w) << what;
    EXPECT_EQ(got.height, want.h) << what;
    rig.Up(tx, ty);
    rig.FreeAll();
  }
}

// ---- The transform box, the rotate tool and the zoom drag ---------------------

TEST(MouseDispatchReference, TransformBoxScaleAndMoveFollowTheHandle) {
  std::mt19937 rng(31010);
  for (int round = 0; round < Rounds(150); ++round) {
    const double zoom = Chance(rng, 50) ? 1.0 : 2.0;
    Rig rig(zoom);
    CMangaLayer& layer = *rig.doc.engine.GetCurrentLayer();
    const int bx = Rand(rng, 10, 60), by = Rand(rng, 10, 50);
    const int bw = Rand(rng, 20, 80), bh = Rand(rng, 20, 60);
    // Two opposite corner pixels are enough to span the content: with bx 10 and bw 20 they are at
    // columns 10 and 29. The largest case ends at column 139 and row 108, so the content always
    // fits on the page.
    layer.GetTile32().SetPixel(bx, by, 0xFF000000);
    layer.GetTile32().SetPixel(bx + bw - 1, by + bh - 1, 0xFF000000);
    const bool mirrored = Chance(rng, 25);
    if (mirrored) rig.doc.Info().FlipMirror();
    rig.doc.view.BeginTransform();
    ASSERT_TRUE(rig.doc.view.IsTransforming());
    const NRECT box = rig.doc.view.GetFloatingBox();
    // The middle of the box in view points, taken before the drag starts, as the scale is measured
    // from it.
    const ref::MPt e = rig.Screen(box.x + box.width / 2.0, box.y + box.height / 2.0);
    // A press on a corner, an edge or the middle of the box.
    const int where = Rand(rng, 0, 8);
    // Read the two lists in pairs: 0 is the top left corner, then they go round the box to 7, the
    // left edge, and 8 is the middle. A factor of -1 lands on the near side, 0 halfway and 1 on
    // the far side. These places are not the controller's handle numbers.
    const double fx[] = {-1, 0, 1, 1, 1, 0, -1, -1, 0}, fy[] = {-1, -1, -1, 0, 1, 1, 1, 0, 0};
    const ref::MPt p0 = rig.Screen(box.x + box.width / 2.0 * (1 + fx[where]),
                                   box.y + box.height / 2.0 * (1 + fy[where]));
    const int px = int(std::lround(p0.x)), py = int(std::lround(p0.y));
    rig.Move(px, py);
    rig.Down(px, py);
    // What the press took hold of is asked of the controller, not derived from where. The test
    // checks the motion that follows, so a round in which the press began neither scaling nor
    // moving compares nothing.
    const THandleHit hit = TControllerTestAccess::Get<CTransformBoxDrag>(rig.ev).GetHit();
    const bool scaling = rig.ev.GetBoxDrag().IsScaling(), moving = rig.ev.GetBoxDrag().IsMoving();
    const int tx = px + Rand(rng, -60, 60), ty = py + Rand(rng, -60, 60);
    // The scales before the move are kept because a handle may set only one axis; the other must
    // then still have its old value.
    const double sx0 = rig.doc.view.GetTransformScaleX(), sy0 = rig.doc.view.GetTransformScaleY();
    rig.Move(tx, ty);
    const std::string what = "round " + std::to_string(round) + " at " + std::to_string(where);
    if (scaling && hit.index != -1) {
      const ref::MScale want = ref::BoxScale(
          hit.index, tx, ty, e.x, e.y, 0, rig.doc.Info().GetAngle(), zoom, box.width, box.height);
      EXPECT_NEAR(rig.doc.view.GetTransformScaleX(), want.setX ? want.sx : sx0, 1e-9) << what;
      EXPECT_NEAR(rig.doc.view.GetTransformScaleY(), want.setY ? want.sy : sy0, 1e-9) << what;
    } else if (moving) {
      const ref::MPt want = ref::BoxMove(tx - px, ty - py, zoom, mirrored, 0);
      EXPECT_NEAR(rig.doc.view.GetTransformOffsetX(), want.x, 1e-9) << what;
      EXPECT_NEAR(rig.doc.view.GetTransformOffsetY(), want.y, 1e-9) << what;
    }
    rig.Up(tx, ty);
  }
}

TEST(MouseDispatchReference, RotateToolTurnsByAHundredthRadianPerPixel) {
  std::mt19937 rng(31011);
  ObjectRig rig(2);
  for (int round = 0; round < Rounds(300); ++round) {
    rig.Reset(2);
    // Reset leaves the pending rotation alone, so it builds up over the rounds on this shared
    // object. Only the difference made by this round is compared.
    const double before = rig.object->GetPendingRotation();
    rig.object->GetPoints() = {{100, 100}, {200, 100}, {150, 200}};
    rig.Tool(TToolState::kTransformKind, 1);
    int x = Rand(rng, 50, 350);
    const int y = Rand(rng, 0, 299);
    rig.Move(x, y);
    rig.Down(x, y);
    double want = 0;
    for (int i = 0, moves = Rand(rng, 1, 12); i < moves; ++i) {
      const int nx = std::clamp(x + Rand(rng, -40, 40), 0, 399);
      // The pointer also wanders up to 5 pixels vertically, which must add nothing: the expected
      // turn is built from the horizontal steps alone.
      rig.Move(nx, y + Rand(rng, -5, 5));
      want += ref::RotateToolTurn(nx - x);
      // Each turn is measured from the move before it, not from the press, so the last position
      // has to follow.
      x = nx;
    }
    EXPECT_NEAR(rig.object->GetPendingRotation() - before, want, 1e-9) << "round " << round;
    rig.Up(x, y);
  }
}

TEST(MouseDispatchReference, ZoomDragStepsAtSixtyThenThirtyPixels) {
  std::mt19937 rng(31012);
  for (int round = 0; round < Rounds(100); ++round) {
    Rig rig(kSmallRig);
    rig.Hold(VK_SPACE);
    rig.Hold(VK_CONTROL);
    const bool out = Chance(rng, 50);
    // Alt joins Space and Ctrl for the other of the two zoom tools. The check below accepts either
    // number, and the direction expected later does not depend on this choice.
    if (out) rig.Hold(VK_MENU);
    const int temp = rig.ev.GetTempTool();
    ASSERT_TRUE(temp == 6 || temp == 7);
    const int x = 100, y0 = Rand(rng, 25, 125);
    rig.Move(x, y0);
    rig.Down(x, y0);
    std::vector<int> ys;
    int y = y0;
    for (int i = 0, moves = Rand(rng, 1, 10); i < moves; ++i) {
      y += Rand(rng, -45, 45);
      ys.push_back(y);
    }
    // The whole path is handed over at once, since whether a move makes a step depends on the
    // moves and steps before it. Each entry is positive for a step in, negative for a step out and
    // 0 for none.
    const std::vector<int> want = ref::ZoomDragSteps(y0, ys);
    bool any = false;
    for (size_t i = 0; i < ys.size(); ++i) {
      const double before = rig.doc.Info().GetScale();
      const TRefreshFlags flags = rig.Move(x, ys[i]);
      const double after = rig.doc.Info().GetScale();
      const std::string what = "round " + std::to_string(round) + " move " + std::to_string(i);
      // All bits of kZoomRefresh have to be set for a move to count as a zoom; a result that holds
      // only some of them counts as none.
      EXPECT_EQ((flags & kZoomRefresh) == kZoomRefresh, want[i] != 0) << what;
      if (want[i] > 0) {
        // Not a strict comparison: a step may leave the scale where it is, but must not move it
        // the wrong way.
        EXPECT_GE(after, before) << what;
      }
      if (want[i] < 0) {
        EXPECT_LE(after, before) << what;
      }
      any = any || want[i] != 0;
    }
    const TRefreshFlags up = rig.Up(x, y);
    // The release zooms only when no move did, so a press without a real drag works as a zoom
    // click, while a drag that has already stepped gets no extra step at its end.
    EXPECT_EQ((up & kZoomRefresh) == kZoomRefresh, !any) << "round " << round;
    rig.FreeAll();
  }
}

}  // namespace
}  // namespace gesk
