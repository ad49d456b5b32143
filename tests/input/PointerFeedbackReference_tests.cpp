// The controller's cursor choice, status texts and drag previews against a
// plain restatement, on seeded random documents, tools, keys and pointers.
// KV_FEEDBACK_CASES sets the number of cases for a longer run by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/GuidePainter.h"
#include "image/PixelValue.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "support/PointerFeedbackReference.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

using namespace gesk::ref;

// Draws from its own generator state, so whatever else in the program
// seeds or draws from the shared generator leaves the cases unchanged.
class CCaseRandom {
 public:
  // Borrows the shared generator just long enough to turn the seed into a starting state, then
  // puts the shared state back, so building a case is invisible to other users of it.
  explicit CCaseRandom(uint32_t seed) {
    const uint32_t saved = CrtRandState();
    CrtSrand(seed);
    state_ = CrtRandState();
    CrtSetRandState(saved);
  }
  // Swaps the private state in, draws twice, saves the advanced state and restores the shared one.
  // The two draws form one number, a times 32768 plus b, so a=1, b=2 gives 32770 and Below(100)
  // returns 70. A single 15-bit draw would be too small for the 100001 steps Real asks for. n must
  // be positive, since it is the divisor.
  int Below(int n) {
    const uint32_t saved = CrtRandState();
    CrtSetRandState(state_);
    const int a = CrtRand(), b = CrtRand();
    state_ = CrtRandState();
    CrtSetRandState(saved);
    return int(((uint32_t(a) << 15) | uint32_t(b)) % uint32_t(n));
  }
  // Uses up one Below call whatever the percentage, so changing a percentage leaves the number of
  // draws made here the same. Chance(0) is never true and Chance(100) always is.
  bool Chance(int percent) { return Below(100) < percent; }
  // Picks one of 100001 evenly spaced values, with both ends reachable: Real(0, 1) moves in steps
  // of 0.00001.
  double Real(double lo, double hi) { return lo + (hi - lo) * Below(100001) / 100000.0; }

 private:
  uint32_t state_ = 0;
};

// A window that logs what reaches it: presents and the guide primitives.
class CLogSurface : public CFakeWindowSurface {
 public:
  using CFakeWindowSurface::CFakeWindowSurface;
  // Logs the bare word, so the comparison sees that a present happened and where in the order, but
  // not its source rectangle or position. The base class still gets the call.
  void Present(const CImageView& image, const NRECT& source, int x, int y) override {
    log.push_back("present");
    CFakeWindowSurface::Present(image, source, x, y);
  }
  // The three guide primitives are logged and not passed on to the base class, so the log is their
  // whole effect.
  void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) override {
    log.push_back(Text("line", {x0, y0, x1, y1}, colour));
  }
  void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) override {
    log.push_back(Text("ellipse", {x0, y0, x1, y1}, colour));
  }
  // Flattens the points to x, y pairs, so a polyline of n points logs 2n numbers and a missing or
  // extra point changes the text.
  void DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) override {
    std::vector<int> at;
    for (const TGuidePoint& p : points) at.insert(at.end(), {p.x, p.y});
    log.push_back(Text("polyline", at, colour));
  }
  std::vector<std::string> log;

 private:
  // Builds one entry as the primitive's name, the colour in hex and the coordinates. The stream
  // has to go back to decimal after the colour, or the coordinates would come out in hex too.
  static std::string Text(const char* what, const std::vector<int>& at, Pixel32 colour) {
    std::ostringstream s;
    s << what << std::hex << " " << colour << std::dec;
    for (int v : at) s << " " << v;
    return s.str();
  }
};

// Replays the reference's drawing on a log surface.
std::vector<std::string> Replay(const std::vector<RDraw>& draws) {
  // Guide shapes go through the same DrawGuide helpers and the same log format on this surface, so
  // the reference need only say which shape it wants. The surface's size plays no part in what the
  // overridden primitives log.
  CLogSurface out(8, 8);
  for (const RDraw& d : draws) {
    switch (d.kind) {
      // The reference has no image to show, so the word that CLogSurface::Present would log is
      // written directly.
      case RDraw::Present:
        out.log.push_back("present");
        break;
      case RDraw::Line:
        DrawGuideLine(out, d.pts[0].x, d.pts[0].y, d.pts[1].x, d.pts[1].y);
        break;
      case RDraw::Rect:
        DrawGuideRect(out, d.pts[0].x, d.pts[0].y, d.pts[1].x, d.pts[1].y);
        break;
      // For an ellipse the second point is a width and height, not a corner as it is for a
      // rectangle: pts (10, 20) and (30, 5) give the corners (10, 20) and (40, 25).
      case RDraw::Ellipse:
        DrawGuideEllipse(out, d.pts[0].x, d.pts[0].y, d.pts[0].x + d.pts[1].x,
                         d.pts[0].y + d.pts[1].y);
        break;
      case RDraw::Polyline:
        DrawGuidePolyline(out, d.poly);
        break;
    }
  }
  return out.log;
}

// The order is a contract: bit i of TCase::held, the masks in the constructor's named list and the
// map in Keys() all mean entry i here. Reordering one without the others would give the controller
// and the reference different keys.
constexpr int kKeyCodes[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE, 'Z', 'A', 0x1D, 'K'};

// One random situation: a small page with a few layers, the view turned or
// not, a tool, held keys, guide state and options, and the pointer.
struct TCase {
  // Must stay ahead of scope, which takes its services. Members are built in declaration order and
  // destroyed in reverse, so the ones below scope live entirely while it is in place.
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{160, 120, 200, 160};
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CTablet tablet;
  CMangaEvent ev;
  CLogSurface wnd{200, 160};
  // Bit i is set when kKeyCodes[i] was pressed.
  unsigned held = 0;
  // Bit 1 is the brush-size drag; bits 2 and 4 are the two flags handed to the move tool's drag.
  // The reference states read these bits, not the drags themselves.
  int dragFlags = 0;
  double lastStrokeX = 0, lastStrokeY = 0;
  bool textObjectThere = false;
  std::vector<std::string> names;

  // Builds the whole situation from one stream of draws, so adding, removing or reordering a draw
  // changes everything after it for the same seed. Later parts also lean on earlier ones: the view
  // places the pointer on the canvas, and that point places pixels, objects and guide points.
  explicit TCase(CCaseRandom& r) {
    control.GetStroke().SetBrush(control.GetCurrentBrush());
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
    CMangaEngine& engine = doc.engine;
    // Half the cases use 600; the others fall between 72 and 1271. The measure text depends on
    // this value.
    engine.SetDpi(r.Chance(50) ? 600 : 72 + r.Below(1200));

    // The view.
    CMangaViewInfo& info = doc.Info();
    const double zooms[] = {0.5, 1.0, 2.0, 3.0};
    info.SetZoom(zooms[r.Below(4)]);
    // Drawn into locals first because C++ leaves the order of evaluating function arguments open.
    // Two draws inside one call could swap between compilers and give another case for the same
    // seed. The same pattern is used for the other multi-draw calls below.
    const int scrollX = r.Below(40) - 20;
    const int scrollY = r.Below(40) - 20;
    info.SetScroll(scrollX, scrollY);
    if (r.Chance(20)) info.SetAngle(r.Chance(50) ? M_PI / 2 : r.Real(0.1, 6.0));
    if (r.Chance(15)) info.FlipMirror();

    // The pointer, in the view, now and at the press.
    const double px = r.Real(-30, 230), py = r.Real(-30, 190);
    double cx = 0, cy = 0;
    // Needs the zoom, scroll, angle and mirror set above. The pointer may lie up to 30 pixels
    // outside the 200 by 160 window, so positions off the page occur as well.
    doc.view.ScreenToCanvas(px, py, cx, cy);

    // Layers: the bottom one and up to three more, each with a name and
    // maybe a pixel under the pointer.
    engine.GetCurrentLayer()->SetName("Paper");
    names.push_back("Paper");
    const int extra = r.Below(4);
    for (int i = 0; i < extra; ++i) {
      const int kinds[] = {kLayer1, kLayer8, kLayer32, kLayerVector};
      CMangaLayer& layer = AddCanvasLayer(engine, kinds[r.Below(4)]);
      layer.SetName("L" + std::to_string(i));
      names.push_back("L" + std::to_string(i));
    }
    // Runs over the bottom layer as well as the added ones, so that one can also be shifted,
    // hidden or inked.
    for (int i = 0; i < engine.GetLayerCount(); ++i) {
      CMangaLayer& layer = *engine.GetLayer(i);
      if (r.Chance(30)) {
        const int offsetX = r.Below(21) - 10;
        const int offsetY = r.Below(21) - 10;
        layer.SetOffset(offsetX, offsetY);
      }
      if (r.Chance(10)) layer.GetProperties().visible = 0;
      // Moves the pointer's canvas pixel into the layer's own coordinates: canvas x 50.7 with an
      // offset of -10 gives layer x 60, the pixel LayerPixel() later reads.
      const int lx = int(cx) - layer.GetOffsetX(), ly = int(cy) - layer.GetOffsetY();
      if (r.Chance(60)) {
        const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0x80FF8040u, 0x00000000u,
                                    0xFF102030u};
        // All three tile formats are written whatever the layer's kind, so the one that is read
        // has a value. The colours include zero and partial alpha, and a near black that must not
        // pass for black.
        layer.GetTile32().SetPixel(lx, ly, colours[r.Below(5)]);
        const uint8_t values[] = {0, 128, 255, 7};
        layer.GetTile8().SetPixel(lx, ly, values[r.Below(4)]);
        layer.GetTile1().SetPixel(lx, ly, uint8_t(r.Below(2)));
      }
    }
    // Fixes the current layer for the rest of the case. The reference taken next and Layer() must
    // go on naming the same layer, so nothing below may switch it.
    engine.SetCurrentLayer(r.Below(engine.GetLayerCount()));
    CMangaLayer& layer = *engine.GetCurrentLayer();
    // The tool; the object, gradation and text tools mostly on a vector
    // layer, where they have the most to say.
    const int toolSubs[] = {4, 8, 3, 6, 8, 2, 6};
    // The kind indexes toolSubs, which holds the number of sub-tools to draw from for that kind.
    tools.kind = r.Below(7);
    tools.SetSubTool(r.Below(toolSubs[tools.kind]));
    if ((tools.kind == TToolState::kPathKind || tools.kind == TToolState::kMaterialKind) &&
        r.Chance(60))
      layer.SetKind(kLayerVector);
    if (r.Chance(15)) layer.GetProperties().locked = 1;
    if (r.Chance(20)) layer.GetProperties().protectAlpha = 1;
    if (r.Chance(20)) layer.SetGroup(r.Below(3));
    // Tested after the possible change of kind above, so layers converted for the tool get objects
    // too. A count of zero leaves a vector layer with nothing on it.
    if (layer.GetType() == kLayerVector) {
      const int objectKinds[] = {1, 2, 3, 5, 6, 11, 12, 20, 21, 30, 31};
      const int count = r.Below(5);
      for (int i = 0; i < count; ++i) {
        int32_t index = 0;
        CMangaVector* object = layer.GetVectorList().Add(index);
        object->GetProp().kind = objectKinds[r.Below(11)];
        object->SetVisible(!r.Chance(20));
        const int rectX = int(cx) - r.Below(20);
        const int rectY = int(cy) - r.Below(20);
        const int w = r.Below(30);
        const int h = r.Below(30);
        // The corner lies 0 to 19 pixels left of and above the pointer and the sides are 0 to 29
        // long, so both hits and misses occur. Starting 10 to the left, a width of 5 falls short
        // of the pointer and a width of 20 covers it.
        object->GetRect() = NRECT(rectX, rectY, w, h);
        if (r.Chance(40)) layer.GetVectorList().SetFlag(index, true);
      }
    }

    // The selection: none, or a mask with or without the pointer's pixel.
    if (CMangaSelect* selection = engine.GetCurrentSelection()) {
      if (r.Chance(40)) {
        const int pixelX = r.Below(160);
        const int pixelY = r.Below(120);
        // A pixel at a random place gives the mask content even when the pointer's own pixel is
        // left unselected, which separates "there is a selection" from "the pointer is on it".
        selection->GetMask().SetPixel(pixelX, pixelY, 255);
        if (r.Chance(50))
          selection->GetMask().SetPixel(int(cx), int(cy), uint8_t(1 + r.Below(255)));
      }
    }

    // Settings, guides and options.
    CMangaSystem& system = doc.system;
    system.SetQuickMask(r.Chance(15));
    system.SetQuickMaskErase(r.Below(2));
    CMangaAlign& align = doc.align;
    // Mode 0 comes up in about 57 percent of cases: the 50 percent branch plus one in seven of the
    // rest.
    align.SetSnapMode(r.Chance(50) ? 0 : r.Below(7));
    align.editing = r.Chance(20);
    align.ellipseMade = r.Chance(20);
    if (r.Chance(50)) {
      const int n = r.Below(4);
      for (int i = 0; i < n; ++i)
        align.curvePoints.push_back({cx + r.Below(9) - 4, cy + r.Below(9) - 4});
    }
    if (align.GetSnapMode() == CMangaAlign::kSnapCurve && r.Chance(40)) {
      // The curve-guide panel around the pointer, its buttons in a row.
      const int x0 = int(px) - r.Below(100), y0 = int(py) - r.Below(20);
      CMangaView::TDrawnCurveGuide& drawn = doc.view.GetDrawnCurveGuide();
      drawn.panelRect = NRECT(x0, y0, 110, 20);
      NRECT* buttons[] = {&drawn.closeButton, &drawn.flipVButton, &drawn.flipHButton};
      for (int i = 0; i < 3; ++i) *buttons[i] = NRECT(x0 + 20 * i, y0, 20, 20);
      // The three buttons cover 0 to 60 of the panel's 110 pixels and this one 80 to 100, leaving
      // bare strip on both sides of it. The panel starts at most 99 pixels left of and 19 above
      // the pointer, so the pointer falls somewhere within it.
      drawn.rotateButton = NRECT(x0 + 80, y0, 20, 20);
    }
    TToolOptions& options = control.GetOptions();
    options.stampMode = r.Below(2);
    options.bucketProtect = uint8_t(r.Below(2));
    options.fillAspect = uint8_t(r.Chance(30));
    options.fillCenter = uint8_t(r.Chance(30));
    options.fillRound = uint8_t(r.Chance(30));
    options.fillRoundRate = r.Real(0, 1);
    options.selectAspect = uint8_t(r.Chance(30));
    options.selectCenter = uint8_t(r.Chance(30));
    options.selectRound = uint8_t(r.Chance(30));
    options.selectRoundRate = r.Real(0, 1);
    CBrushInfo& brush = *control.GetCurrentBrush();
    // Kinds 4 and 14 are listed twice, so each is drawn two times in seven.
    const int brushKinds[] = {0, 1, 4, 4, 14, 14, 5};
    brush.kind = brushKinds[r.Below(7)];
    brush.pressTrans = r.Chance(50);
    brush.alpha = r.Chance(60) ? 1.0 : 0.5;
    brush.useBase = uint8_t(r.Chance(50));

    // The pen's end, the tool and the held keys.
    if (r.Chance(50)) {
      TPenPacket p;
      p.pressure = 0;
      // A negative altitude is what CursorState() counts as the eraser end. The packet is queued
      // first because the message refers to it by serial.
      p.altitude = r.Chance(40) ? -900 : 900;
      const uint32_t serial = headless.tablet.queue.Push(p);
      tablet.HandleMessage(kTabletPacketMessage, serial, intptr_t(tablet.GetContext()));
    }
    // No key, one of the combinations the rules name, or a few at random
    // (Shift and Ctrl most often). Bits as in kKeyCodes.
    const unsigned named[] = {0x1, 0x2, 0x4, 0x6, 0x3, 0x8, 0xA, 0xE, 0x9, 0xC, 0x40, 0x10, 0x20};
    // Splits the cases about 45 percent named combinations, 22 percent no key and 33 percent
    // random keys. Mask 0x6, for example, is bits 1 and 2, so Ctrl and Alt go down. Random picks
    // may repeat, which sets the same bit again and holds fewer keys than keyCount.
    unsigned wanted = 0;
    if (r.Chance(45)) {
      wanted = named[r.Below(13)];
    } else if (!r.Chance(40)) {
      const int keyCount = 1 + r.Below(r.Chance(70) ? 2 : 3);
      for (int i = 0; i < keyCount; ++i) wanted |= 1u << (r.Chance(50) ? r.Below(2) : r.Below(8));
    }
    for (int i = 0; i < 8; ++i) {
      if (!(wanted & (1u << i))) continue;
      held |= 1u << i;
      // The platform's key state is set before the event is sent, so a handler that asks which
      // keys are down finds this one among them.
      headless.keys.SetKeyDown(kKeyCodes[i], true);
      ev.KeyDown(&wnd, kKeyCodes[i]);
    }

    // A press somewhere (right button at times) and the pointer's move.
    if (r.Chance(50)) {
      // At times on a diagonal or an axis through the pointer, where the
      // horizontal-or-vertical choices tie or fall one way.
      double downX = r.Real(-30, 230), downY = r.Real(-30, 190);
      if (r.Chance(30)) {
        // With the pointer at (100, 50) and d = 20 the press lands at (80, 30), (80, 70), (80, 50)
        // or (80, 40): both diagonals, the horizontal, and a shallow slope that is clearly wider
        // than high.
        const int d = r.Below(121) - 60, shape = r.Below(4);
        downX = px - d;
        downY = shape == 0 ? py - d : shape == 1 ? py + d : shape == 2 ? py : py - d / 2;
      }
      TControllerTestAccess::Press(ev, r.Chance(20) ? 1 : 0, downX, downY);
      if (r.Chance(30)) TControllerTestAccess::Get<CSelectionMoveDrag>(ev).SetActiveForTest(true);
    }
    // Follows the press so that the press position and the current position differ, and runs
    // without a press too, since the position-based checks need a pointer.
    TControllerTestAccess::MovePointer(ev, px, py);
    if (r.Chance(40)) {
      std::vector<CVector2<double>> points;
      const int n = r.Below(4);
      for (int i = 0; i < n; ++i) points.push_back({r.Real(-20, 180), r.Real(-20, 140)});
      TControllerTestAccess::Get<CPolylineState>(ev).Points() = points;
    }

    // Hovers the mouse dispatch keeps, free transform and busy.
    CAnchorInfo& anchor = ev.GetObjectDrag().GetHover();
    // At most one of the three flags is set, and 0 sets none. The extra value 4 for other tools
    // also sets none, which makes an empty hover likelier there.
    const int hover = tools.kind == TToolState::kPathKind ? r.Below(4) : r.Below(5);
    anchor.segmentHit = hover == 1;
    anchor.hit = hover == 2;
    anchor.textHit = hover == 3;
    ev.GetObjectDrag().SetObjectMoveForTest(r.Chance(10));
    if (r.Chance(10)) {
      doc.view.BeginTransform();
      // Halves at times, where the rounding shows.
      doc.view.SetTransformOffsetX(r.Chance(50) ? r.Real(-50, 50) : r.Below(201) / 2.0 - 50);
      doc.view.SetTransformOffsetY(r.Chance(50) ? r.Real(-50, 50) : r.Below(201) / 2.0 - 50);
    }
    TControllerTestAccess::Get<CTransformBoxDrag>(ev).SetHitKind(r.Below(3));
    // Runs from -1 to 7, so it includes a negative index as well as eight handles.
    TControllerTestAccess::Get<CTransformBoxDrag>(ev).GetHit().index = r.Below(9) - 1;
    if (r.Chance(20)) {
      const double dx = r.Below(161) / 2.0 - 40;
      const double dy = r.Real(-40, 40);
      layer.AddMoveOffset(dx, dy);
    }
    // This flag is global, not part of the case, so the destructor clears it. Setting it this late
    // lets the key and pointer events above run with whatever value it had before.
    SetBusyFlag(r.Chance(5));
    dragFlags = r.Chance(70) ? 0 : r.Below(8);
    lastStrokeX = r.Real(-20, 180);
    lastStrokeY = r.Real(-20, 140);
    TControllerTestAccess::Get<CBrushSizeDrag>(ev).SetActiveForTest(dragFlags & 1);
    TControllerTestAccess::Get<CMoveToolDrag>(ev).SetForTest(dragFlags & 2, dragFlags & 4);
    ev.GetStrokeDrag().SetEnd(lastStrokeX, lastStrokeY);

    for (const CMangaVector* object = nullptr; object == nullptr;) {
      // Looks for a visible object of type 12 on the current layer whose rectangle holds the
      // pointer. It comes after the pointer's move because it reads the controller's canvas
      // position. The answer feeds RCanPlaceText in CursorState().
      for (int32_t i = 0; i < layer.GetVectorList().GetCount(); ++i) {
        const CMangaVector* o = layer.GetVectorList().GetItem(i);
        const double x = ev.GetCanvasX(), y = ev.GetCanvasY();
        if (o->GetType() == 12 && o->IsVisible() && o->GetRect().Contains(int(x), int(y)))
          textObjectThere = true;
      }
      break;
    }
  }
  ~TCase() { SetBusyFlag(0); }

  // Rebuilds the held keys in the reference's own bits from what was pressed, without asking the
  // controller. The map follows the order of kKeyCodes.
  RKeys Keys() const {
    RKeys k;
    const unsigned map[] = {kRShift, kRCtrl, kRAlt, kRSpace, kRZ, kRA, kRNonconvert, kROther};
    for (int i = 0; i < 8; ++i)
      if (held & (1u << i)) k.held |= map[i];
    return k;
  }
  RTool Tool() const { return {tools.kind, tools.GetSubTool()}; }
  CMangaLayer& Layer() { return *doc.engine.GetCurrentLayer(); }
  bool InCanvas() const {
    const double x = ev.GetCanvasX(), y = ev.GetCanvasY();
    // Compared as doubles, before any truncation: x = -0.5 is off the page, though int(-0.5) would
    // give column 0.
    return x >= 0 && x < doc.engine.GetWidth() && y >= 0 && y < doc.engine.GetHeight();
  }
  // The merged colour under the pointer; 0 off the page.
  uint32_t Merged() {
    return InCanvas() ? doc.engine.GetMergedPixel(int(ev.GetCanvasX()), int(ev.GetCanvasY())) : 0;
  }
  // The current layer's pixel under the pointer, 0 off the layer.
  uint32_t LayerPixel() {
    CMangaLayer& l = Layer();
    const int x = int(ev.GetCanvasX() - l.GetOffsetX()), y = int(ev.GetCanvasY() - l.GetOffsetY());
    // One return value carries three meanings: a packed colour, an 8-bit value, or 0 and 1.
    // Callers need the layer's type to read it; a vector layer gives 0.
    switch (l.GetType()) {
      case kLayer32:
        return l.GetTile32().GetPixel(x, y);
      case kLayer8:
        return l.GetTile8().GetPixel(x, y);
      case kLayer1:
        return l.GetTile1().GetPixel(x, y) ? 1 : 0;
      default:
        return 0;
    }
  }

  // Collects the reference's inputs from the case as it stands. Several are answers taken from the
  // controller itself, such as the temporary tool, whether the layer can be painted and the
  // nearest curve point, so the cursor check covers the choice made from them and not how they
  // were found.
  RCursorState CursorState() {
    RCursorState s;
    CMangaLayer& l = Layer();
    const CMangaAlign& align = doc.align;
    s.layerType = l.GetType();
    s.layerLocked = l.IsLocked();
    s.layerVisible = l.IsVisible();
    s.layerProtectAlpha = l.IsProtectAlpha();
    s.layerInGroup = l.GetGroup() >= 0;
    s.layerCanMove = l.CanMove();
    s.layerCanRotate = l.HasMarkedPathObject();
    s.tool = Tool();
    s.keys = Keys();
    s.tempTool = ev.GetTempTool();
    s.quickMask = doc.system.IsQuickMask();
    s.quickMaskMode = doc.system.GetQuickMaskErase();
    s.penEraserEnd = tablet.IsAvailable() && tablet.GetAltitude() < 0;
    s.stampMode = control.GetOptions().stampMode;
    s.snapEditing = align.editing != 0;
    s.snapMode = align.GetSnapMode();
    s.rightButtonHeld = ev.IsMouseDown() && ev.GetButton() == 1;
    s.selectionUnderPointer = ev.GetSelectionUnderPointer();
    // Only a 32-bit layer has alpha to read: 0x80FF8040 gives 128. Other types count as fully
    // opaque.
    s.layerAlphaUnderPointer = l.GetType() == kLayer32 ? int(LayerPixel() >> 24) : 255;
    s.canPaintLayer = ev.CanPaintCurrentLayer();
    s.handScrollActive = TControllerTestAccess::Get<CHandDrag>(ev).IsScrollKeyHeld();
    s.handRotateActive = TControllerTestAccess::Get<CHandDrag>(ev).IsRotateKeyHeld();
    s.pointerInCanvas = InCanvas();
    s.overSelection = ev.IsSelectedUnderPointer();
    s.bucketProtect = control.GetOptions().bucketProtect != 0;
    const uint32_t m = Merged();
    // Alpha is ignored, and Merged() gives 0 off the page, so a pointer outside the page counts as
    // being over black.
    s.mergedBlackUnderPointer = RedOf(m) == 0 && GreenOf(m) == 0 && BlueOf(m) == 0;
    const CMangaVector* current = l.GetVectorList().GetCurrent();
    s.currentObjectKind = current ? current->GetType() : -1;
    s.canPlaceText = RCanPlaceText(s.tool, s.keys, s.layerLocked, textObjectThere);
    s.rotatedOrMirrored = doc.Info().IsRotatedOrMirrored();
    const CAnchorInfo& a = ev.GetObjectDrag().GetHover();
    s.hover = a.segmentHit ? kRHoverSegment
              : a.hit      ? kRHoverVertex
              : a.textHit  ? kRHoverText
                           : kRHoverNone;
    s.freeTransform = doc.view.IsTransforming();
    s.handleHitKind = ev.GetBoxDrag().GetHitKind();
    s.handleIndex = TControllerTestAccess::Get<CTransformBoxDrag>(ev).GetHit().index;
    double distance = 0;
    s.curvePointNear = ev.GetGuideDrag().FindNearestCurvePoint(ev, distance) != -1;
    const int sx = int(ev.Pointer().viewX), sy = int(ev.Pointer().viewY);
    s.curvePanel = kRPanelNone;
    const CMangaView::TDrawnCurveGuide& drawn = doc.view.GetDrawnCurveGuide();
    // Later tests override earlier ones. With the panel at x = 10 the third button ends at 70 and
    // the rotate button starts at 90, so x = 75 stays strip, while x = 95 is first strip and then
    // rotate.
    if (drawn.panelRect.Contains(sx, sy)) {
      const NRECT& third = drawn.flipHButton;
      if (sx >= third.x + third.width) s.curvePanel = kRPanelStrip;
      if (drawn.closeButton.Contains(sx, sy) || drawn.flipVButton.Contains(sx, sy) ||
          third.Contains(sx, sy))
        s.curvePanel = kRPanelButton;
      if (drawn.rotateButton.Contains(sx, sy)) s.curvePanel = kRPanelRotate;
    }
    s.curveVertexUnderPointer = ev.GetGuideDrag().FindCurveHandleUnderPointer(ev) >= 0;
    s.busy = GetBusyFlag() != 0;
    return s;
  }

  // Must be taken before UpdateStatusTexts() runs in CompareCase, so both sides work from the same
  // situation.
  RStatusState StatusState() {
    RStatusState s;
    s.snapX = ev.Pointer().snapX;
    s.snapY = ev.Pointer().snapY;
    s.sizeDrag = dragFlags & 1;
    CMangaLayer& l = Layer();
    s.layerType = l.GetType();
    s.layerLocked = l.IsLocked();
    s.tool = Tool();
    s.keys = Keys();
    const CMangaVector* current = l.GetVectorList().GetCurrent();
    s.activeObjectKind = current ? current->GetType() : -1;
    s.stampMode = control.GetOptions().stampMode;
    s.rotatedOrMirrored = doc.Info().IsRotatedOrMirrored();
    s.viewAngle = doc.Info().GetAngle();
    s.snapEditing = doc.align.editing != 0;
    s.snapMadeAsEllipse = doc.align.ellipseMade != 0;
    s.snapMode = doc.align.GetSnapMode();
    s.curvePointCount = int(doc.align.curvePoints.size());
    const CBrushInfo& brush = *control.GetCurrentBrush();
    s.brushKind = brush.kind;
    s.brushPressTrans = brush.pressTrans;
    s.brushAlpha = brush.alpha;
    s.brushUseBase = brush.useBase != 0;
    s.bucketProtect = control.GetOptions().bucketProtect != 0;
    const uint32_t m = Merged();
    s.mergedBlackUnderPointer = RedOf(m) == 0 && GreenOf(m) == 0 && BlueOf(m) == 0;
    s.freeTransform = doc.view.IsTransforming();
    return s;
  }

  RPreviewState PreviewState() {
    RPreviewState s;
    const CMangaView* view = &doc.view;
    // The reference borrows the real view's canvas-to-screen conversion, so the previews are
    // compared on their shapes and not on the view's arithmetic. The captured pointer ties this
    // state to the lifetime of the case.
    s.toView = [view](double x, double y, double& vx, double& vy) {
      view->CanvasToScreen(x, y, vx, vy);
    };
    s.tool = Tool();
    s.keys = Keys();
    s.layerType = Layer().GetType();
    s.rotatedOrMirrored = doc.Info().IsRotatedOrMirrored();
    s.selectionMove = ev.IsDragging();
    s.snapEditing = doc.align.editing != 0;
    s.lastStrokeX = lastStrokeX;
    s.lastStrokeY = lastStrokeY;
    s.canvasX = ev.GetCanvasX();
    s.canvasY = ev.GetCanvasY();
    s.downCanvasX = ev.PressPos().canvasX;
    s.downCanvasY = ev.PressPos().canvasY;
    s.snapX = ev.Pointer().snapX;
    s.snapY = ev.Pointer().snapY;
    s.downSnapX = ev.PressPos().snapX;
    s.downSnapY = ev.PressPos().snapY;
    s.snapMouseX = ev.Pointer().snapViewX;
    s.snapMouseY = ev.Pointer().snapViewY;
    const TToolOptions& o = control.GetOptions();
    s.fillKeepAspect = o.fillAspect != 0;
    s.fillFromCentre = o.fillCenter != 0;
    s.fillRound = o.fillRound != 0;
    s.fillCornerRate = o.fillRoundRate;
    s.selKeepAspect = o.selectAspect != 0;
    s.selFromCentre = o.selectCenter != 0;
    s.selRound = o.selectRound != 0;
    s.selCornerRate = o.selectRoundRate;
    // Copied into the reference's own point type; an empty list is a valid case.
    for (const auto& p : ev.GetPoints()) s.points.push_back({p.x, p.y});
    return s;
  }
};

// What differs in one case, empty when nothing does.
std::string CompareCase(uint32_t seed) {
  CCaseRandom r(seed);
  TCase c(r);
  std::ostringstream out;
  // Adds a line on a mismatch and carries on, so one case can report several differences at once.
  // Only the first text is converted, so the reference's must already be UTF-8.
  auto differ = [&](const char* what, const std::string& fast, const std::string& ref) {
    // Texts are held in the program's encoding; the reference writes UTF-8.
    if (SjisToUtf8(fast) != ref)
      out << what << ": fast \"" << fast << "\" reference \"" << ref << "\"\n";
  };

  differ("cursor", std::to_string(c.ev.GetCursorKind()),
         std::to_string(RCursorKind(c.CursorState())));

  RStatusTexts texts;
  RUpdateStatusTexts(c.StatusState(), texts);
  c.ev.UpdateStatusTexts();
  differ("position", c.ev.GetPositionText(), texts.position);
  differ("hint", c.ev.GetHintText(), texts.hint);

  // The drag texts, each from the plain position text.
  const RTool tool = c.Tool();
  const TToolOptions& o = c.control.GetOptions();
  // The fill and selection tools each have their own pair of options. For other tools both are
  // false, whatever the options say.
  const bool keep = tool.Fill() ? o.fillAspect : tool.Select() ? o.selectAspect : false;
  const bool centre = tool.Fill() ? o.fillCenter : tool.Select() ? o.selectCenter : false;
  // The Update calls from here on share one position text, so each result has to be compared
  // before the next call replaces it.
  c.ev.UpdateShapeSizeStatus();
  differ("shape size", c.ev.GetPositionText(),
         RShapeSizeText(c.ev.PressPos().snapX, c.ev.PressPos().snapY, c.ev.Pointer().snapX,
                        c.ev.Pointer().snapY, keep, centre));
  c.ev.UpdateMeasureStatus();
  differ("measure", c.ev.GetPositionText(),
         RMeasureText(c.ev.PressPos().snapX, c.ev.PressPos().snapY, c.ev.Pointer().snapX,
                      c.ev.Pointer().snapY, c.Keys().Has(kRShift), c.doc.engine.GetDpi()));
  c.ev.UpdateColorStatus();
  const uint32_t picked =
      c.InCanvas() ? c.doc.engine.PickColorAt(int(c.ev.GetCanvasX()), int(c.ev.GetCanvasY())) : 0;
  differ("colour", c.ev.GetPositionText(), RColorText(picked, c.Layer().GetType(), c.LayerPixel()));

  // Still the colour text at this point. It shows below that the layer pick leaves the text alone
  // when its temporary tool is not in force.
  const std::string before = c.ev.GetPositionText();
  c.ev.UpdateLayerPickStatus();
  // Vector layers count where their objects render ink; the plain scan reads
  // raster pixels only, so stacks with objects are left out of this check.
  bool vectorObjects = false;
  for (int i = 0; i < c.doc.engine.GetLayerCount(); ++i) {
    CMangaLayer& l = *c.doc.engine.GetLayer(i);
    if (l.GetType() == kLayerVector && l.GetVectorList().GetCount() > 0) vectorObjects = true;
  }
  if (c.ev.GetTempTool() == kTempLayerPick && !vectorObjects) {
    std::vector<std::string> found;
    if (c.InCanvas()) {
      const int x = int(c.ev.GetCanvasX()), y = int(c.ev.GetCanvasY());
      // Goes from the highest index down to the bottom layer at 0, which sets the order of the
      // names in the expected text.
      for (int i = c.doc.engine.GetLayerCount() - 1; i >= 0; --i) {
        CMangaLayer& l = *c.doc.engine.GetLayer(i);
        if (!l.IsVisible()) continue;
        const int lx = x - l.GetOffsetX(), ly = y - l.GetOffsetY();
        // For 32-bit layers only alpha counts, so opaque white is ink while 0x00000000 is not. The
        // other two raster types count a non-zero value.
        const bool inked = l.GetType() == kLayer32  ? (l.GetTile32().GetPixel(lx, ly) >> 24) != 0
                           : l.GetType() == kLayer8 ? l.GetTile8().GetPixel(lx, ly) != 0
                           : l.GetType() == kLayer1 ? l.GetTile1().GetPixel(lx, ly) != 0
                                                    : false;
        if (inked) found.push_back(l.GetNameString());
      }
    }
    differ("layer pick", c.ev.GetPositionText(), RLayerPickText(found));
  } else if (c.ev.GetTempTool() != kTempLayerPick) {
    differ("layer pick without A", c.ev.GetPositionText(), before);
  }

  RMoveState m;
  m.selectionMove = c.ev.IsDragging();
  m.canvasX = c.ev.GetCanvasX();
  m.canvasY = c.ev.GetCanvasY();
  m.downCanvasX = c.ev.PressPos().canvasX;
  m.downCanvasY = c.ev.PressPos().canvasY;
  m.freeTransform = c.doc.view.IsTransforming();
  m.transformOffsetX = c.doc.view.GetTransformOffsetX();
  m.transformOffsetY = c.doc.view.GetTransformOffsetY();
  m.textMove = c.ev.GetObjectDrag().IsObjectMove();
  m.layerMoveDrag = c.dragFlags & 2;
  m.pixelMoveDrag = c.dragFlags & 4;
  m.pixelMoveX = c.doc.view.GetMoveOffsetX();
  m.pixelMoveY = c.doc.view.GetMoveOffsetY();
  m.layerMoveX = c.Layer().GetMoveOffsetX();
  m.layerMoveY = c.Layer().GetMoveOffsetY();
  m.rasterLayer = c.Layer().GetType() != kLayerVector;
  // Taken before UpdateMoveStatus() runs. RMoveText works on this copy in place, so where the
  // rules write nothing the expected text is the one already showing.
  std::string moveText = c.ev.GetPositionText();
  RMoveText(m, moveText);
  c.ev.UpdateMoveStatus();
  differ("move", c.ev.GetPositionText(), moveText);

  // The previews, each on a fresh log.
  const RPreviewState p = c.PreviewState();
  // Pairs each preview method with its reference function, so a further preview needs just one
  // more row.
  const struct {
    const char* name;
    void (CMangaEvent::*fast)(CWindowSurface*);
    std::vector<RDraw> (*ref)(const RPreviewState&);
  } previews[] = {
      {"straight line", &CMangaEvent::PreviewStraightLine, RPreviewStraightLine},
      {"rect", &CMangaEvent::PreviewRect, RPreviewRect},
      {"ellipse", &CMangaEvent::PreviewEllipse, RPreviewEllipse},
      {"polyline", &CMangaEvent::PreviewPolyline, RPreviewPolyline},
      {"drag line", &CMangaEvent::PreviewDragLine, RPreviewDragLine},
  };
  for (const auto& preview : previews) {
    // The surface is shared by the whole case, so entries from earlier previews or events would
    // otherwise be counted against this one.
    c.wnd.log.clear();
    (c.ev.*preview.fast)(&c.wnd);
    std::string fast, ref;
    // The log is joined into one string, so the number of entries, their order, colours and
    // coordinates must all match. Two empty logs agree, which covers previews that draw nothing.
    for (const std::string& s : c.wnd.log) fast += s + "; ";
    for (const std::string& s : Replay(preview.ref(p))) ref += s + "; ";
    differ(preview.name, fast, ref);
  }
  return out.str();
}

// Falls back to 2000 when the variable is unset, not a number, zero or negative.
int CaseCount() {
  const char* v = std::getenv("KV_FEEDBACK_CASES");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 2000;
}

TEST(PointerFeedbackReference, FastCodeAgreesWithThePlainRulesOnRandomSituations) {
  const int32_t language = GetLanguageOption()->languageIndex;
  // The expected texts are in one language, so the index is pinned for the run and put back at the
  // end. ADD_FAILURE does not leave the function, so a failing case still reaches that last line.
  GetLanguageOption()->languageIndex = 1;
  ResetShortcuts();
  int failures = 0;
  const int cases = CaseCount();
  // Stops after ten failing cases to keep the report readable when one fault shows up everywhere.
  for (int i = 0; i < cases && failures < 10; ++i) {
    // The seed is the base plus the case number, so a reported case 3 can be rerun alone as
    // CompareCase(0x5EED0003).
    const std::string diff = CompareCase(0x5EED0000u + uint32_t(i));
    if (!diff.empty()) {
      ++failures;
      ADD_FAILURE() << "case " << i << "\n" << diff;
    }
  }
  GetLanguageOption()->languageIndex = language;
}

}  // namespace
}  // namespace gesk
