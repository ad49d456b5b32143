/*
 * Checks what the controller tells the user while nothing is being painted: the cursor kind, the
 * position and hint texts, and the guide lines drawn over the window. A world object wires a
 * headless platform, a small document and a controller together, and a recording window keeps the
 * guides for comparison. Most tests are tables: a row picks a tool, changes the document, holds
 * keys and moves the pointer, and then one query or update is compared with a fixed value. State
 * such as the language and the busy flag lies outside the world, so its destructor has to put it
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "support/DebugPng.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

// A window that keeps a record of every guide drawn on it, besides showing
// it.
class CRecordingSurface : public CFakeWindowSurface {
 public:
  // Coordinates lie flat in one vector, so a whole guide compares with a single EXPECT_EQ: x0, y0,
  // x1, y1 for a line or an ellipse's box, and x, y pairs in drawing order for a polyline.
  struct TCall {
    char what;  // 'L' line, 'E' ellipse, 'P' polyline
    std::vector<int> at;
    Pixel32 colour;
  };
  using CFakeWindowSurface::CFakeWindowSurface;
  // The call is noted first and then passed to the base class, so the guide still reaches the
  // window's pixels and PixelAt and Screen can see it. The other two overrides work the same way.
  void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) override {
    calls.push_back({'L', {x0, y0, x1, y1}, colour});
    CFakeWindowSurface::DrawLine(x0, y0, x1, y1, colour);
  }
  void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) override {
    calls.push_back({'E', {x0, y0, x1, y1}, colour});
    CFakeWindowSurface::DrawEllipse(x0, y0, x1, y1, colour);
  }
  void DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) override {
    // Every point adds two numbers, so the length of the coordinate vector is twice the number of
    // points. Tests that walk a polyline step by 2 for this reason.
    TCall call{'P', {}, colour};
    for (const TGuidePoint& p : points) call.at.insert(call.at.end(), {p.x, p.y});
    calls.push_back(call);
    CFakeWindowSurface::DrawPolyline(points, colour);
  }
  // The black guides only (each has a white twin beside it).
  std::vector<TCall> Black() const {
    // The filter compares the exact colour and keeps the drawing order, so tests can match guides
    // by index. The full list stays in calls, which is how the white twins are counted.
    std::vector<TCall> out;
    for (const TCall& c : calls)
      if (c.colour == kGuideBlack) out.push_back(c);
    return out;
  }
  // What the window shows, guides over the presented picture.
  CImage32 Screen() const {
    // The alpha byte is forced to 0xFF for each pixel, so the saved picture is opaque whatever
    // alpha the window's pixels carry.
    CImage32 image(ClientWidth(), ClientHeight());
    for (int y = 0; y < ClientHeight(); ++y)
      for (int x = 0; x < ClientWidth(); ++x) image.SetPixel(x, y, PixelAt(x, y) | 0xFF000000u);
    return image;
  }
  // Grows with every guide until a test clears it. Clear it just before the action under test, or
  // guides from the setup are counted too.
  std::vector<TCall> calls;
};

// A controller on a 256 x 192 page of one 32-bit layer shown at zoom 1 with
// the canvas at the view's origin, texts in English. Keys go down in the
// live key table and through the controller, as the program delivers them.
struct TWorld {
  // The order of these members matters. The scope needs the headless services, and the members
  // below are built while it exists. The controller is given pointers to the document's view, the
  // tools, the undo, the control and the tablet, so it is declared after them and destroyed before
  // them.
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{256, 192, 256, 192};
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CTablet tablet;
  CMangaEvent ev;
  CRecordingSurface wnd{256, 192};
  // This initialiser runs before the constructor's body sets the index to 1, so it holds the value
  // found on entry. A world built inside a fixture test finds 1 here and puts 1 back; the
  // fixture's own world then restores the first value.
  int32_t language = GetLanguageOption()->languageIndex;

  // The tablet is marked present before Open, and Attach comes last, when the view, the tools and
  // the tablet it receives are ready. Zoom 1 and scroll 0 let tests use the same numbers for view
  // and canvas positions.
  TWorld() {
    ResetShortcuts();
    GetLanguageOption()->languageIndex = 1;
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    doc.engine.GetCurrentLayer()->SetName("Paper");
    control.GetStroke().SetBrush(control.GetCurrentBrush());
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
  }
  // The busy flag is set through a free function and would outlive the world. Left at 1 by a
  // "busy" row, it would spoil the cursor of the rows after it, which expect other kinds than 36.
  ~TWorld() {
    GetLanguageOption()->languageIndex = language;
    SetBusyFlag(0);
  }
  CMangaLayer& Layer() { return *doc.engine.GetCurrentLayer(); }
  // The key table changes before the controller hears of the key, so a handler that reads the live
  // table already finds the key down. Up keeps the same order, so a handler finds the key
  // released.
  void Down(int key) {
    headless.keys.SetKeyDown(key, true);
    ev.KeyDown(&wnd, key);
  }
  void Up(int key) {
    headless.keys.SetKeyDown(key, false);
    ev.KeyUp(&wnd, key);
  }
  // The kind is assigned first, so SetSubTool runs with the new kind already in place.
  void Tool(int32_t kind, int32_t sub) {
    tools.kind = kind;
    tools.SetSubTool(sub);
  }
  // A pen packet with the pen's tip (altitude up) or its eraser end.
  void PenEnd(bool eraser) {
    // Zero pressure makes this a hovering packet: it tells which end of the pen is near without
    // starting a stroke. Only the sign of the altitude differs between the two ends.
    TPenPacket p;
    p.pressure = 0;
    p.altitude = eraser ? -900 : 900;
    // The queue hands back the serial of the pushed packet, and the message must carry that serial
    // together with the tablet's own context to refer to it.
    const uint32_t serial = headless.tablet.queue.Push(p);
    tablet.HandleMessage(kTabletPacketMessage, serial, intptr_t(tablet.GetContext()));
  }
  // A drag from view a to view b, as the press and the moves leave it.
  void Drag(double ax, double ay, double bx, double by) {
    // Button 0 goes down at the first point and is not released, so the previews and size texts
    // that follow see a drag still under way. Both points are view positions.
    TControllerTestAccess::Press(ev, 0, ax, ay);
    TControllerTestAccess::MovePointer(ev, bx, by);
  }
};

// Test bodies reach the world's members directly through this base. The tables that need a clean
// start for each row build a second, local world and leave this one idle.
struct Feedback : ::testing::Test, TWorld {};

constexpr int32_t kBrush = TToolState::kBrushKind, kShape = TToolState::kShapeKind,
                  kMaterial = TToolState::kMaterialKind, kPath = TToolState::kPathKind,
                  kSelect = TToolState::kSelectKind, kTransform = TToolState::kTransformKind,
                  kView = TToolState::kViewKind;

// Each row gives a tool, a setup, held keys and a pointer place, with the cursor kind expected for
// them. Neighbouring rows often differ in one condition, which shows what that condition changes:
// the brush gives 1 over an inked pixel of a protect-alpha layer and 27 over a clear one.
TEST_F(Feedback, CursorFollowsToolKeysAndPlace) {
  // Stands for a pointer position that cannot be turned into a pixel. The rows using it expect the
  // same cursor as other places off the page, so the conversion has to cope with it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    int32_t kind, sub;
    // Pressed one after another in the order listed, and kept down while the cursor is read.
    std::vector<int> keys;
    double x, y;
    // May be nullptr, which makes an empty function; the loop tests for that before calling it.
    std::function<void(TWorld&)> setup;
    int32_t cursor;
  } cases[] = {
      {"brush, pen tip", kBrush, 0, {}, 50, 50, [](TWorld& f) { f.PenEnd(false); }, 1},
      {"brush, eraser end", kBrush, 0, {}, 50, 50, [](TWorld& f) { f.PenEnd(true); }, 10},
      {"eraser", kBrush, 3, {}, 50, 50, nullptr, 10},
      {"stamp source with Alt", kBrush, 2, {VK_MENU}, 50, 50, nullptr, 23},
      {"brush on a locked layer",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) { f.Layer().GetProperties().locked = 1; },
       21},
      {"brush on a vector layer",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) { f.Layer().SetKind(kLayerVector); },
       31},
      {"brush with a guide snap",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) { f.doc.align.SetSnapMode(CMangaAlign::kSnapParallel); },
       29},
      {"brush outside the selection",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) { f.doc.engine.GetCurrentSelection()->GetMask().SetPixel(5, 5, 255); },
       27},
      {"protect-alpha layer, clear pixel",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) { f.Layer().GetProperties().protectAlpha = 1; },
       27},
      {"protect-alpha layer, inked pixel",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) {
         // The pixel set here lies under the pointer, since view and canvas positions agree at
         // zoom 1. Its alpha is what turns the 27 of the row before into the plain 1.
         f.Layer().GetProperties().protectAlpha = 1;
         f.Layer().GetTile32().SetPixel(50, 50, 0xFF000000);
       },
       1},
      {"protect-alpha layer, pointer off the page",
       kBrush,
       0,
       {},
       -40,
       1e12,
       [](TWorld& f) {
         // The whole layer is opaque, so a pointer position clamped or wrapped onto the page would
         // find ink and give 1. Expecting 27 shows that a place off the page counts as clear.
         f.Layer().GetProperties().protectAlpha = 1;
         f.Layer().GetTile32().FillAll(0xFF000000);
       },
       27},
      // The quick-mask pen paints the selection itself, unclipped and
      // without the layer's protect-alpha: neither marks the place.
      {"quick-mask pen outside the selection",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) {
         // The one selected pixel at 5, 5 leaves the pointer at 50, 50 outside the selection. The
         // same selection without the quick mask gives 27 in an earlier row.
         f.doc.system.SetQuickMask(true);
         f.doc.engine.GetCurrentSelection()->GetMask().SetPixel(5, 5, 255);
       },
       1},
      {"quick-mask pen over a clear pixel of a protect-alpha layer",
       kBrush,
       0,
       {},
       50,
       50,
       [](TWorld& f) {
         // With the erase flag set the cursor is 10, the same as for the eraser, where the clear
         // pixel of a protect-alpha layer would otherwise give 27.
         f.doc.system.SetQuickMask(true);
         f.doc.system.SetQuickMaskErase(1);
         f.Layer().GetProperties().protectAlpha = 1;
       },
       10},
      {"brush with Z", kBrush, 0, {'Z'}, 50, 50, nullptr, 32},
      {"brush with Alt", kBrush, 0, {VK_MENU}, 50, 50, nullptr, 19},
      {"only A", kBrush, 0, {'A'}, 50, 50, nullptr, 35},
      {"Space", kBrush, 0, {VK_SPACE}, 50, 50, nullptr, 3},
      {"Space, Ctrl", kBrush, 0, {VK_SPACE, VK_CONTROL}, 50, 50, nullptr, 6},
      {"Space, Ctrl, Alt", kBrush, 0, {VK_SPACE, VK_CONTROL, VK_MENU}, 50, 50, nullptr, 7},
      {"Space over the wand", kSelect, 4, {VK_SPACE}, 50, 50, nullptr, 3},
      {"Space and Shift", kShape, 0, {VK_SPACE, VK_SHIFT}, 50, 50, nullptr, 59},
      {"busy brush", kBrush, 0, {VK_SPACE}, 50, 50, [](TWorld&) { SetBusyFlag(1); }, 36},
      {"busy wand", kSelect, 4, {}, 50, 50, [](TWorld&) { SetBusyFlag(1); }, 36},
      {"busy hand", kView, 0, {}, 50, 50, [](TWorld&) { SetBusyFlag(1); }, 36},
      {"wand left of the page", kSelect, 4, {}, -10, 50, nullptr, 21},
      {"wand with Shift", kSelect, 4, {VK_SHIFT}, 50, 50, nullptr, 16},
      {"wand off the page by far", kSelect, 4, {}, nan, nan, nullptr, 21},
      {"rectangle selection with Ctrl", kSelect, 0, {VK_CONTROL}, 50, 50, nullptr, 14},
      {"lasso over the selection",
       kSelect,
       3,
       {},
       5,
       5,
       [](TWorld& f) { f.doc.engine.GetCurrentSelection()->GetMask().SetPixel(5, 5, 255); },
       28},
      {"eyedropper off the page", kView, 2, {}, 300, 50, nullptr, 21},
      {"ruler", kView, 5, {}, 50, 50, nullptr, 20},
      {"bucket", kShape, 5, {}, 50, 50, nullptr, 18},
      {"bucket on black line art",
       kShape,
       5,
       {},
       50,
       50,
       [](TWorld& f) { f.Layer().GetTile32().SetPixel(50, 50, 0xFF000000); },
       21},
      // Off the page the merged colour reads 0, as a missing tile does.
      {"bucket below the page", kShape, 5, {}, 50, 5000, nullptr, 21},
      {"bucket far off the page", kShape, 5, {}, -1e300, nan, nullptr, 21},
      {"bucket on black with Ctrl",
       kShape,
       5,
       {VK_CONTROL},
       50,
       50,
       [](TWorld& f) { f.Layer().GetTile32().SetPixel(50, 50, 0xFF000000); },
       18},
      {"filled rectangle, vector layer, turned view",
       kShape,
       0,
       {},
       50,
       50,
       [](TWorld& f) {
         // The same pair of conditions, a vector layer and a turned view, makes the shape previews
         // draw nothing in a later test.
         f.Layer().SetKind(kLayerVector);
         f.doc.Info().SetAngle(0.5);
       },
       21},
      {"move tool", kTransform, 0, {}, 50, 50, nullptr, 2},
      {"move tool in a layer group",
       kTransform,
       0,
       {},
       50,
       50,
       [](TWorld& f) { f.Layer().SetGroup(3); },
       64},
      {"move tool over the selection with Ctrl",
       kTransform,
       0,
       {VK_CONTROL},
       5,
       5,
       [](TWorld& f) { f.doc.engine.GetCurrentSelection()->GetMask().SetPixel(5, 5, 255); },
       34},
      {"rotate tool on a raster layer", kTransform, 1, {}, 50, 50, nullptr, 21},
      {"text tool on a raster layer", kMaterial, 2, {}, 50, 50, nullptr, 21},
      {"text tool on a vector layer",
       kMaterial,
       2,
       {},
       50,
       50,
       [](TWorld& f) { f.Layer().SetKind(kLayerVector); },
       57},
      {"text tool over a text object",
       kMaterial,
       2,
       {},
       50,
       50,
       [](TWorld& f) {
         // The object's box starts at 40, 40 and is 30 wide and 20 high, so the pointer at 50, 50
         // is inside it. The row before has no object and expects 57; here the cursor becomes 2.
         f.Layer().SetKind(kLayerVector);
         int32_t index = 0;
         CMangaVector* text = f.Layer().GetVectorList().Add(index);
         text->GetProp().kind = 12;
         text->GetRect() = NRECT(40, 40, 30, 20);
       },
       2},
      {"object tool on a raster layer", kPath, 0, {}, 50, 50, nullptr, 21},
      {"object tool with Shift",
       kPath,
       0,
       {VK_SHIFT},
       50,
       50,
       [](TWorld& f) { f.Layer().SetKind(kLayerVector); },
       48},
      {"gradation on a vector layer without an object",
       kMaterial,
       0,
       {},
       50,
       50,
       [](TWorld& f) { f.Layer().SetKind(kLayerVector); },
       21},
  };
  // A new world for every row keeps locked layers, held keys and the busy flag from leaking into
  // the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWorld w;
    w.Tool(c.kind, c.sub);
    if (c.setup) c.setup(w);
    // The setup is done before the first key, so the controller handles the keys with the document
    // already changed. Ctrl after Space arrives with Space held, which is how the rows for 3, 6
    // and 7 build on each other.
    for (int k : c.keys) w.Down(k);
    TControllerTestAccess::MovePointer(w.ev, c.x, c.y);
    EXPECT_EQ(w.ev.GetCursorKind(), c.cursor);
  }
}

// This controller is never attached, so it has no view, tools or document. The queries must still
// answer: cursor 0, which no row of the table above expects, and a refusal from both tests of
// permission.
TEST_F(Feedback, CursorWithoutALayerOrAView) {
  CMangaEvent bare;
  EXPECT_EQ(bare.GetCursorKind(), 0);
  EXPECT_FALSE(bare.IsShapeAllowed());
  EXPECT_FALSE(bare.CanPlaceText(0, 0));
}

// At 600 dpi, 100 pixels are 100 / 600 * 2.54 = 0.423 cm, shown as 0.42. The centimetres are cut
// and not rounded: 30 pixels are 0.127 cm and show as 0.12. Angles run anticlockwise with up as
// positive, so a drag straight down reads 270.
TEST_F(Feedback, SizeAndMeasureTexts) {
  doc.engine.SetDpi(600);
  const struct {
    int32_t kind, sub;
    // With aspect, the longer side counts for both; with centre, the drag is half the size. A drag
    // of 100 by 50 thus gives 200 by 100 from the centre, and 200 by 200 with both options on.
    bool shift, aspect, centre;
    double ax, ay, bx, by;
    std::string text;
  } cases[] = {
      {kSelect, 0, false, false, false, 10, 20, 110, 70,
       "Range ( 10, 20 ) - ( 110, 70 )  Size ( 100, 50 )"},
      {kSelect, 0, false, false, false, 110.4, 70.6, 10, 20,
       "Range ( 110, 71 ) - ( 10, 20 )  Size ( 100, 51 )"},
      {kShape, 0, false, true, true, 10, 20, 110, 70, "Size ( 200, 200 )"},
      {kShape, 1, false, false, true, 10, 20, 110, 70, "Size ( 200, 100 )"},
      {kView, 5, false, false, false, 10, 10, 110, 10,
       "Distance ( 100 pixel / 0.42 cm )  Angle ( 0 deg ) Range ( 10, 10 ) - ( 110, 10 )"},
      {kView, 5, false, false, false, 10, 40, 40, 10,
       "Distance ( 42 pixel / 0.17 cm )  Angle ( 45 deg ) Range ( 10, 40 ) - ( 40, 10 )"},
      {kMaterial, 0, true, false, false, 10, 10, 40, 40,
       "Distance ( 30 pixel / 0.12 cm )  Angle ( 270 deg ) Range ( 10, 10 ) - ( 10, 40 )"},
      {kMaterial, 0, true, false, false, 10, 10, 40, 12,
       "Distance ( 30 pixel / 0.12 cm )  Angle ( 0 deg ) Range ( 10, 10 ) - ( 40, 10 )"},
      {kMaterial, 0, false, false, false, 10, 10, 10, 10,
       "Distance ( 0 pixel / 0 cm )  Angle ( 0 deg ) Range ( 10, 10 ) - ( 10, 10 )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Tool(c.kind, c.sub);
    TToolOptions& options = control.GetOptions();
    // One column sets the option for both the fill and the selection tools. All rows share the
    // fixture's world, so each row writes every option anew, also those that are off.
    options.fillAspect = options.selectAspect = c.aspect;
    options.fillCenter = options.selectCenter = c.centre;
    // Only the live key table changes and the controller gets no key event, so no temporary tool
    // starts. With Shift the line keeps the longer direction, and equal distances go to the
    // vertical: 10, 10 to 40, 40 ends at 10, 40.
    headless.keys.SetKeyDown(VK_SHIFT, c.shift);
    Drag(c.ax, c.ay, c.bx, c.by);
    // The ruler and the gradation measure a line; the other tools in the table have a box size to
    // report.
    if (c.kind == kView || c.kind == kMaterial)
      ev.UpdateMeasureStatus();
    else
      ev.UpdateShapeSizeStatus();
    EXPECT_EQ(ev.GetPositionText(), c.text);
  }
}

// The grey value counts as ink: 128 darkens white to 255 - 128 = 127, and 128 of 255 shows as 50%.
// The layer's offset is taken off first, so with offset 10, 5 the pointer at 30, 25 reads the
// pixel at 20, 20.
TEST_F(Feedback, ColourTextsReadUnderThePointerAnywhere) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CMangaLayer& gray = AddCanvasLayer(doc.engine, kLayer8);
  gray.GetTile8().SetPixel(20, 20, 128);
  const struct {
    int kind;
    int ofsx, ofsy;
    double x, y;
    std::string text;
  } cases[] = {
      {kLayer8, 0, 0, 20, 20, "Combined RGB ( 127, 127, 127 )   8bpp Layer Color ( 128 / 50% )"},
      {kLayer8, 0, 0, 21, 20, "Combined RGB ( 255, 255, 255 )   8bpp Layer Color ( 0 / 0% )"},
      {kLayer8, 10, 5, 30, 25, "Combined RGB ( 127, 127, 127 )   8bpp Layer Color ( 128 / 50% )"},
      // Off the page, and off any place a pixel could be: zeros, as over a
      // missing tile.
      {kLayer8, 0, 0, -5, 20, "Combined RGB ( 0, 0, 0 )   8bpp Layer Color ( 0 / 0% )"},
      {kLayer8, 0, 0, 1e15, -1e15, "Combined RGB ( 0, 0, 0 )   8bpp Layer Color ( 0 / 0% )"},
      {kLayer8, 0, 0, nan, nan, "Combined RGB ( 0, 0, 0 )   8bpp Layer Color ( 0 / 0% )"},
      {kLayer8, -2000000000, 0, 100, 20,
       "Combined RGB ( 255, 255, 255 )   8bpp Layer Color ( 0 / 0% )"},
      {kLayer1, 0, 0, 20, 20, "Combined RGB ( 0, 0, 0 )   1bpp Layer Color ( 1 )"},
      {kLayer1, 0, 0, 22, 20, "Combined RGB ( 255, 255, 255 )   1bpp Layer Color ( 0 )"},
      {kLayer32, 0, 0, 20, 20,
       "Combined RGB ( 16, 32, 48 )   32bpp Layer RGB/A ( 16, 32, 48 / 255 )"},
      {kLayer32, 0, 0, 21, 20,
       "Combined RGB ( 255, 255, 255 )   32bpp Layer RGB/A ( 0, 0, 0 / 0 )"},
      {kLayerVector, 0, 0, 20, 20, "Combined RGB ( 255, 255, 255 )   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The kind decides which tile store is read, and each of the three stores has a pixel at 20,
    // 20. The vector row ignores them all: the merged colour stays white and no layer part
    // follows.
    gray.SetKind(c.kind);
    gray.GetTile1().SetPixel(20, 20, 1);
    gray.GetTile32().SetPixel(20, 20, 0xFF102030);
    // With the offset of -2000000000 the pointer's layer position is about two thousand million,
    // far from any pixel, yet still within 32 bits. The page itself is under the pointer, so the
    // merged colour is white and not zero.
    gray.SetOffset(c.ofsx, c.ofsy);
    TControllerTestAccess::MovePointer(ev, c.x, c.y);
    ev.UpdateColorStatus();
    EXPECT_EQ(ev.GetPositionText(), c.text);
  }
}

// Both layers have a pixel at 50, 50, but only the lower one at 60, 50. The list runs from the top
// down and the star marks its first entry, so it moves to Paper when Ink is no longer under the
// pointer.
TEST_F(Feedback, LayerPickListsTheLayersUnderThePointer) {
  CMangaLayer& ink = AddCanvasLayer(doc.engine, kLayer32);
  ink.SetName("Ink");
  doc.engine.GetLayer(0)->GetTile32().SetPixel(50, 50, 0xFFFFFFFF);
  doc.engine.GetLayer(0)->GetTile32().SetPixel(60, 50, 0xFFFFFFFF);
  ink.GetTile32().SetPixel(50, 50, 0xFF000000);
  TControllerTestAccess::MovePointer(ev, 50, 50);
  // Pressing the key writes the list by itself, without an update call. Later pointer moves need
  // UpdateLayerPickStatus, because MovePointer only changes the position.
  Down('A');
  EXPECT_EQ(ev.GetTempTool(), kTempLayerPick);
  EXPECT_EQ(ev.GetPositionText(), "Click Pixel to Select Layer [ * Ink] [Paper] ");
  TControllerTestAccess::MovePointer(ev, 60, 50);
  ev.UpdateLayerPickStatus();
  EXPECT_EQ(ev.GetPositionText(), "Click Pixel to Select Layer [ * Paper] ");
  // Three ways to find nothing: beyond any pixel, left of the page, and on the page over a clear
  // pixel. 70 has to stay last, as the position text at the end of the test shows it.
  for (double x : {1e300, -3.0, 70.0}) {
    TControllerTestAccess::MovePointer(ev, x, 50);
    ev.UpdateLayerPickStatus();
    EXPECT_EQ(ev.GetPositionText(), "Click Pixel to Select Layer [ ]");
  }
  // Releasing the key writes the plain position text while the pointer is still at 70, 50. The
  // move to 50, 50 comes after it, so the unchanged 70 proves that the update did nothing.
  Up('A');
  TControllerTestAccess::MovePointer(ev, 50, 50);
  ev.UpdateLayerPickStatus();  // not the layer pick any more: left alone
  EXPECT_EQ(ev.GetPositionText(), "Position ( 70, 50 )");
}

// Several hints can apply at once, and the one chosen last replaces the others. The rows first
// show single hints, then combine them to fix which one wins; changing the order of the rules
// shows up in the combined rows.
TEST_F(Feedback, HintTheLastRuleThatAppliesWins) {
  // Being static, the lambda can be called from the captureless lambdas in the table without being
  // captured.
  static constexpr auto SizeDrag = [](TWorld& f) {
    TControllerTestAccess::Get<CBrushSizeDrag>(f.ev).SetActiveForTest(true);
  };
  const std::string zoomIn = "Click to ZoomIn, Drag to ZoomIn/Out";
  const struct {
    const char* name;
    int32_t kind, sub;
    std::vector<int> keys;
    std::function<void(TWorld&)> setup;
    std::string hint;
  } cases[] = {
      {"brush", kBrush, 0, {}, nullptr, MessageTextEn(138)},
      {"brush, Space and Ctrl", kBrush, 0, {VK_SPACE, VK_CONTROL}, nullptr, zoomIn},
      {"wand, Space, Ctrl and Alt",
       kSelect,
       4,
       {VK_SPACE, VK_CONTROL, VK_MENU},
       nullptr,
       "Click to ZoomOut, Drag to ZoomIn/Out"},
      {"selection pen", kSelect, 6, {}, nullptr, ""},
      {"lasso", kSelect, 3, {}, nullptr, MessageTextEn(134)},
      {"stamp in copy mode", kBrush, 2, {}, nullptr, MessageTextEn(139)},
      {"text on a raster layer", kMaterial, 2, {}, nullptr, MessageTextEn(141)},
      {"move on a raster layer", kTransform, 0, {}, nullptr, MessageTextEn(137)},
      {"brush on a locked layer",
       kBrush,
       0,
       {},
       [](TWorld& f) { f.Layer().GetProperties().locked = 1; },
       MessageTextEn(140)},
      {"vector layer, no active object",
       kBrush,
       0,
       {VK_SPACE, VK_CONTROL},
       [](TWorld& f) { f.Layer().SetKind(kLayerVector); },
       zoomIn},
      {"vector layer, no active object, plain",
       kPath,
       0,
       {},
       [](TWorld& f) { f.Layer().SetKind(kLayerVector); },
       ""},
      {"object tool on a stroke object",
       kPath,
       0,
       {},
       [](TWorld& f) {
         // Adding the object is enough to make it count for the hint; no step selects it. A vector
         // layer without objects gives an empty hint with the same tool.
         f.Layer().SetKind(kLayerVector);
         int32_t index = 0;
         f.Layer().GetVectorList().Add(index)->GetProp().kind = 20;
       },
       MessageTextEn(152)},
      {"width tool on a stroke object",
       kPath,
       4,
       {},
       [](TWorld& f) {
         // The same object as for the object tool, so only the sub-tool makes the difference
         // between messages 152 and 156.
         f.Layer().SetKind(kLayerVector);
         int32_t index = 0;
         f.Layer().GetVectorList().Add(index)->GetProp().kind = 20;
       },
       MessageTextEn(156)},
      {"curve guide not being edited",
       kBrush,
       0,
       {},
       [](TWorld& f) { f.doc.align.SetSnapMode(CMangaAlign::kSnapCurve); },
       MessageTextEn(145)},
      {"curve guide being edited, points placed",
       kBrush,
       0,
       {},
       [](TWorld& f) {
         // While the guide is being edited with a point placed, message 145 of the row before must
         // give way to an empty hint.
         f.doc.align.SetSnapMode(CMangaAlign::kSnapCurve);
         f.doc.align.editing = 1;
         f.doc.align.curvePoints.push_back({1, 1});
       },
       ""},
      {"edge brush, opaque",
       kBrush,
       0,
       {},
       [](TWorld& f) { f.control.GetCurrentBrush()->kind = kBrushEdge; },
       MessageTextEn(146)},
      {"edge brush, pressure to opacity",
       kBrush,
       0,
       {},
       [](TWorld& f) {
         // The brush kind alone gives message 146; the pressure setting changes it to 147.
         f.control.GetCurrentBrush()->kind = kBrushEdge;
         f.control.GetCurrentBrush()->pressTrans = 1;
       },
       MessageTextEn(147)},
      {"bucket over black",
       kShape,
       5,
       {},
       [](TWorld& f) { f.Layer().GetTile32().SetPixel(50, 50, 0xFF000000); },
       MessageTextEn(150)},
      {"bucket over white", kShape, 5, {}, nullptr, ""},
      {"ruler", kView, 5, {}, nullptr, MessageTextEn(151)},
      {"base-point script brush",
       kBrush,
       0,
       {},
       [](TWorld& f) {
         f.control.GetCurrentBrush()->kind = kBrushProgram;
         f.control.GetCurrentBrush()->useBase = 1;
       },
       MessageTextEn(148)},
      {"rotated view, brush",
       kBrush,
       0,
       {VK_SPACE, VK_CONTROL},
       [](TWorld& f) { f.doc.Info().SetAngle(0.3); },
       MessageTextEn(135)},
      {"rotated view, object tool",
       kPath,
       0,
       {},
       [](TWorld& f) { f.doc.Info().SetAngle(0.3); },
       MessageTextEn(135)},
      {"rotated view, ruler",
       kView,
       5,
       {},
       [](TWorld& f) { f.doc.Info().SetAngle(-1); },
       MessageTextEn(135)},
      {"rotated view in free transform",
       kBrush,
       0,
       {},
       [](TWorld& f) {
         // The turn alone would give message 135. The free transform started on top of it leaves
         // the hint empty.
         f.doc.Info().SetAngle(0.3);
         f.doc.view.BeginTransform();
       },
       ""},
      // Where two rules of different tools or drags both apply.
      {"brush-size drag with the text tool", kMaterial, 2, {}, SizeDrag, MessageTextEn(136)},
      {"brush-size drag with the move tool", kTransform, 0, {}, SizeDrag, MessageTextEn(136)},
      {"brush-size drag on a vector layer",
       kBrush,
       0,
       {},
       [](TWorld& f) {
         // The size drag gives message 136 with the tools above, but an empty vector layer comes
         // later in the order and clears it.
         SizeDrag(f);
         f.Layer().SetKind(kLayerVector);
       },
       ""},
      {"object tool on a stroke object, Space and Ctrl",
       kPath,
       0,
       {VK_SPACE, VK_CONTROL},
       [](TWorld& f) {
         // The stroke object would give message 152; the zoom keys come later in the order and
         // replace it.
         f.Layer().SetKind(kLayerVector);
         int32_t index = 0;
         f.Layer().GetVectorList().Add(index)->GetProp().kind = 20;
       },
       zoomIn},
      {"object tool on a mirrored view, Space and Ctrl",
       kPath,
       0,
       {VK_SPACE, VK_CONTROL},
       [](TWorld& f) { f.doc.Info().FlipMirror(); },
       MessageTextEn(157)},
      {"gradation on a locked layer",
       kMaterial,
       0,
       {},
       [](TWorld& f) { f.Layer().GetProperties().locked = 1; },
       MessageTextEn(151)},
      {"edge brush on a locked layer, curve guide, Space and Ctrl",
       kBrush,
       0,
       {VK_SPACE, VK_CONTROL},
       [](TWorld& f) {
         // Four hints compete here: the locked layer's 140, the curve guide's 145, the zoom text
         // for Space and Ctrl, and the edge brush's 146. The last one wins.
         f.control.GetCurrentBrush()->kind = kBrushEdge;
         f.Layer().GetProperties().locked = 1;
         f.doc.align.SetSnapMode(CMangaAlign::kSnapCurve);
       },
       MessageTextEn(146)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWorld w;
    w.Tool(c.kind, c.sub);
    if (c.setup) c.setup(w);
    for (int k : c.keys) w.Down(k);
    TControllerTestAccess::MovePointer(w.ev, 50, 50);
    // One call writes both the hint and the position text, so both are checked after it.
    w.ev.UpdateStatusTexts();
    EXPECT_EQ(w.ev.GetHintText(), c.hint);
    // On a turned or mirrored view the view point 50, 50 falls on another canvas position, so the
    // fixed text holds only for the upright rows.
    if (!w.doc.Info().IsRotatedOrMirrored()) {
      EXPECT_EQ(w.ev.GetPositionText(), "Position ( 50, 50 )");
    }
  }
}

// Halves round upwards, also below zero: 12.5 becomes 13, -3.5 becomes -3 and -7.5 becomes -7. The
// test first checks each source of an offset alone, then sets several together to fix which one is
// shown.
TEST_F(Feedback, MoveOffsetOfAFreeTransform) {
  TControllerTestAccess::MovePointer(ev, 10, 10);
  ev.UpdateStatusTexts();
  ev.UpdateMoveStatus();  // nothing moves: the text stays
  EXPECT_EQ(ev.GetPositionText(), "Position ( 10, 10 )");
  doc.view.BeginTransform();
  doc.view.SetTransformOffsetX(12.5);
  doc.view.SetTransformOffsetY(-3.5);
  ev.UpdateMoveStatus();
  EXPECT_EQ(ev.GetPositionText(), "Moving Offset ( 13, -3 )");
  TControllerTestAccess::Press(ev, 0, 10, 10);
  TControllerTestAccess::MovePointer(ev, 40.4, 9.6);
  // The flag is set by hand, and ending the free transform leaves the drag as the only source. The
  // offset is pointer minus press: 40.4 - 10 gives 30, and 9.6 - 10 = -0.4 gives 0.
  TControllerTestAccess::Get<CSelectionMoveDrag>(ev).SetActiveForTest(true);
  doc.view.EndTransform();
  ev.UpdateMoveStatus();
  EXPECT_EQ(ev.GetPositionText(), "Moving Offset ( 30, 0 )");

  // When several things move, the selection's drag gives way to the free
  // transform, and that to the layer or its objects.
  doc.view.BeginTransform();
  doc.view.SetTransformOffsetX(12.5);
  doc.view.SetTransformOffsetY(-3.5);
  ev.UpdateMoveStatus();
  EXPECT_EQ(ev.GetPositionText(), "Moving Offset ( 13, -3 )");
  // These numbers differ from both the transform's 13, -3 and the drag's 30, 0, so the text tells
  // which source was used.
  Layer().SetMoveOffset(-7.5, 2.4);
  for (const bool objects : {true, false}) {
    SCOPED_TRACE(objects ? "objects" : "layer");
    ev.GetObjectDrag().SetObjectMoveForTest(objects);
    // Exactly one of the two flags is on in each pass: first the objects' move, then the layer's.
    // Both read the same layer offset.
    TControllerTestAccess::Get<CMoveToolDrag>(ev).SetForTest(!objects, false);
    // Writes the texts anew, so the second pass is not satisfied by the text the first one left.
    ev.UpdateStatusTexts();
    ev.UpdateMoveStatus();
    EXPECT_EQ(ev.GetPositionText(), "Moving Offset ( -7, 2 )");
  }
  ev.GetObjectDrag().SetObjectMoveForTest(false);
  TControllerTestAccess::Get<CMoveToolDrag>(ev).SetForTest(false, false);
  doc.view.EndTransform();
}

// A preview first presents the picture, which wipes the guides of the previous pointer position,
// and then draws its own. Each row checks one present, the black guides in drawing order, and as
// many white ones.
TEST_F(Feedback, PreviewsPresentThenDrawGuides) {
  struct TCase {
    const char* name;
    int32_t kind, sub;
    std::function<void(TWorld&)> setup;
    std::function<void(CMangaEvent&, CWindowSurface*)> preview;
    std::vector<std::vector<int>> black;  // black guides: lines, or an ellipse box
  };
  const auto rect = [](CMangaEvent& e, CWindowSurface* w) { e.PreviewRect(w); };
  const auto ellipse = [](CMangaEvent& e, CWindowSurface* w) { e.PreviewEllipse(w); };
  const auto poly = [](CMangaEvent& e, CWindowSurface* w) { e.PreviewPolyline(w); };
  const auto dragLine = [](CMangaEvent& e, CWindowSurface* w) { e.PreviewDragLine(w); };
  const TCase cases[] = {
      {"rectangle from the centre",
       kShape,
       0,
       [](TWorld& f) {
         // The press is the centre, and the pointer lies 20 and 10 away from it, so the box runs
         // from 80, 90 to 120, 110. The four lines come as top, bottom, left, right.
         f.control.GetOptions().fillCenter = 1;
         f.Drag(100, 100, 120, 110);
       },
       rect,
       {{80, 90, 120, 90}, {80, 110, 120, 110}, {80, 90, 80, 110}, {120, 90, 120, 110}}},
      {"square selection",
       kSelect,
       0,
       [](TWorld& f) {
         // The drag is 10 to the left and 30 down. The longer side counts for both and each keeps
         // its direction, so the far corner is 70, 130. The ends are not sorted, hence lines from
         // 100 to 70.
         f.control.GetOptions().selectAspect = 1;
         f.Drag(100, 100, 90, 130);
       },
       rect,
       {{100, 100, 70, 100}, {100, 130, 70, 130}, {100, 100, 100, 130}, {70, 100, 70, 130}}},
      {"ellipse",
       kSelect,
       1,
       [](TWorld& f) { f.Drag(10, 20, 50, 40); },
       ellipse,
       {{10, 20, 50, 40}}},
      {"polygon of one point",
       kShape,
       2,
       [](TWorld& f) {
         // The points are put in directly instead of being clicked. The pointer serves as the next
         // point, so one stored point already gives a line.
         TControllerTestAccess::Get<CPolylineState>(f.ev).Points() = {{30, 30}};
         TControllerTestAccess::MovePointer(f.ev, 60, 35);
       },
       poly,
       {{30, 30, 60, 35}}},
      {"polygon of three points",
       kSelect,
       2,
       [](TWorld& f) {
         // Three points give three lines: two between the points and one from the last point to
         // the pointer. The outline is not closed back to the first point.
         TControllerTestAccess::Get<CPolylineState>(f.ev).Points() = {{30, 30}, {60, 30}, {60, 60}};
         TControllerTestAccess::MovePointer(f.ev, 40, 70);
       },
       poly,
       {{30, 30, 60, 30}, {60, 30, 60, 60}, {60, 60, 40, 70}}},
      {"gradation with Shift",
       kMaterial,
       0,
       [](TWorld& f) {
         // Both distances are 30, and the tie goes to the vertical, so the line ends at 50, 80.
         f.headless.keys.SetKeyDown(VK_SHIFT, true);
         f.Drag(50, 50, 80, 80);
       },
       dragLine,
       {{50, 50, 50, 80}}},
      {"ruler with Shift, mostly across",
       kView,
       5,
       [](TWorld& f) {
         f.headless.keys.SetKeyDown(VK_SHIFT, true);
         f.Drag(50, 50, 80, 60);
       },
       dragLine,
       {{50, 50, 80, 50}}},
      {"gradation",
       kMaterial,
       0,
       [](TWorld& f) { f.Drag(50, 50, 80, 80); },
       dragLine,
       {{50, 50, 80, 80}}},
      {"rectangle while the selection moves",
       kSelect,
       0,
       [](TWorld& f) {
         // The drag now moves the selection and does not draw a box, so no guide may appear. The
         // picture is still presented once, as in every other row.
         f.Drag(100, 100, 120, 110);
         TControllerTestAccess::Get<CSelectionMoveDrag>(f.ev).SetActiveForTest(true);
       },
       rect,
       {}},
      {"ellipse while the selection moves",
       kShape,
       1,
       [](TWorld& f) {
         f.Drag(100, 100, 120, 110);
         TControllerTestAccess::Get<CSelectionMoveDrag>(f.ev).SetActiveForTest(true);
       },
       ellipse,
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWorld w;
    w.Tool(c.kind, c.sub);
    c.setup(w);
    // Guides and presents from the setup must not count, so the list is cleared and the counter
    // read just before the preview.
    w.wnd.calls.clear();
    const int presents = w.wnd.PresentCount();
    c.preview(w.ev, &w.wnd);
    EXPECT_EQ(w.wnd.PresentCount(), presents + 1);
    const auto black = w.wnd.Black();
    // Stops the test on a different count, so the loop below cannot index past the end of the
    // expected list.
    ASSERT_EQ(black.size(), c.black.size());
    for (size_t i = 0; i < black.size(); ++i) EXPECT_EQ(black[i].at, c.black[i]) << i;
    // Each black guide has a white twin.
    EXPECT_EQ(w.wnd.calls.size(), 2 * black.size());
  }
}

// With rounding on, the preview is a single polyline where the plain rectangle has four lines. The
// checks look at its extent and its corner and leave the exact points open.
TEST_F(Feedback, RoundedRectanglePreviewIsAClosedOutline) {
  Tool(kShape, 0);
  control.GetOptions().fillRound = 1;
  control.GetOptions().fillRoundRate = 0.5;
  Drag(40, 40, 140, 100);
  ev.PreviewRect(&wnd);
  const auto black = wnd.Black();
  ASSERT_EQ(black.size(), 1u);
  ASSERT_EQ(black[0].what, 'P');
  const std::vector<int>& at = black[0].at;
  // Sixteen numbers are eight points, enough for two at each of the four corners. The check also
  // makes sure that the first pair read below exists.
  ASSERT_GE(at.size(), 16u);
  int minX = at[0], maxX = at[0], minY = at[1], maxY = at[1];
  for (size_t i = 0; i < at.size(); i += 2) {
    minX = std::min(minX, at[i]), maxX = std::max(maxX, at[i]);
    minY = std::min(minY, at[i + 1]), maxY = std::max(maxY, at[i + 1]);
  }
  // The curve may miss the dragged box by one pixel on each side, which leaves room for rounding
  // its points.
  EXPECT_NEAR(minX, 40, 1);
  EXPECT_NEAR(maxX, 140, 1);
  EXPECT_NEAR(minY, 40, 1);
  EXPECT_NEAR(maxY, 100, 1);
  // No corner point: the corners are cut round.
  for (size_t i = 0; i < at.size(); i += 2) EXPECT_FALSE(at[i] == 40 && at[i + 1] == 40);
}

TEST_F(Feedback, ShapesRefusedOnATurnedVectorLayerDrawNothing) {
  Layer().SetKind(kLayerVector);
  doc.Info().SetAngle(0.5);
  Tool(kShape, 1);
  Drag(10, 10, 50, 50);
  // Refused shapes do not even present the picture, unlike the previews during a selection move,
  // which present it and draw no guide. So both the counter and the list must stay as they were.
  const int presents = wnd.PresentCount();
  ev.PreviewEllipse(&wnd);
  ev.PreviewRect(&wnd);
  EXPECT_EQ(wnd.PresentCount(), presents);
  EXPECT_TRUE(wnd.calls.empty());
  Tool(kSelect, 1);  // a selection ellipse is allowed there
  ev.PreviewEllipse(&wnd);
  EXPECT_EQ(wnd.Black().size(), 1u);
}

TEST_F(Feedback, KeysDrawTheCrosshairAndTheLinePreviews) {
  // Ctrl with a base-point script brush: a red and white cross through the
  // pointer over the whole view, on the back image.
  control.GetCurrentBrush()->kind = kBrushProgram;
  control.GetCurrentBrush()->useBase = 1;
  // A white page makes the red line stand out. Refreshing the layer and redrawing the view bring
  // the white into the back image before the key is pressed.
  Layer().GetTile32().FillAll(0xFFFFFFFF);
  Layer().RefreshAll();
  doc.view.Redraw(&wnd);
  TControllerTestAccess::MovePointer(ev, 100, 60);
  Down(VK_CONTROL);
  const CImageView& back = doc.view.GetBackImage();
  // Both edges of the 256 pixel wide view and a place between them, so the line has to run the
  // whole way across.
  for (int x : {0, 50, 255}) {
    // White has 255 in both channels, so red above 250 with green below 140 can only be the
    // coloured line.
    const uint32_t p = back.GetPixel(x, 60);
    EXPECT_GT(RedOf(p), 250) << x;
    EXPECT_LT(GreenOf(p), 140) << x;
    EXPECT_EQ(back.GetPixel(x, 61), 0xFFFFFFFFu) << x;  // white twin over white
  }
  EXPECT_GT(RedOf(back.GetPixel(100, 5)), 250);
  EXPECT_LT(GreenOf(back.GetPixel(100, 5)), 140);
  EXPECT_EQ(back.GetPixel(50, 50), 0xFFFFFFFFu);
  // The cross is drawn on the back image; this shows that the key press also brought it to the
  // window.
  EXPECT_EQ(wnd.PixelAt(0, 60), back.GetPixel(0, 60));
  Up(VK_CONTROL);

  // Shift with the brush-size outline on: the straight line from the last
  // stroke's end.
  control.GetCurrentBrush()->kind = kBrushPen;
  // The straight-line preview on Shift is checked with this outline on. No stroke has been made,
  // so the line starts at 0, 0 and ends at the pointer's 100, 60.
  doc.view.SetBrushCursorSize(10);
  wnd.calls.clear();
  Down(VK_SHIFT);
  EXPECT_EQ(ev.GetTempTool(), kTempStraightLine);
  ASSERT_EQ(wnd.Black().size(), 1u);
  EXPECT_EQ(wnd.Black()[0].at, (std::vector<int>{0, 0, 100, 60}));
  Up(VK_SHIFT);

  // A ruler drag: the drag line again on each key, held horizontal with
  // Shift.
  Tool(kView, 5);
  // The drag is 80 across and 10 down, so Shift holds the end at the height of the start, 100, 20.
  // Releasing Shift draws the free line to 100, 30 again, and the position text then shows the
  // pointer's true place.
  Drag(20, 20, 100, 30);
  wnd.calls.clear();
  Down(VK_SHIFT);
  ASSERT_EQ(wnd.Black().size(), 1u);
  EXPECT_EQ(wnd.Black()[0].at, (std::vector<int>{20, 20, 100, 20}));
  wnd.calls.clear();
  Up(VK_SHIFT);
  ASSERT_EQ(wnd.Black().size(), 1u);
  EXPECT_EQ(wnd.Black()[0].at, (std::vector<int>{20, 20, 100, 30}));
  EXPECT_EQ(ev.GetPositionText(), "Position ( 100, 30 )");
}

// Pictures of each preview and of the crosshair over a small page, for
// review by eye (written when KV_SHEET_DIR is set).
TEST_F(Feedback, CrosshairRunsThroughThePointerOnTheScreen) {
  // On a zoomed view the pointer's canvas position lies elsewhere on the
  // screen: the cross follows the view position.
  control.GetCurrentBrush()->kind = kBrushProgram;
  control.GetCurrentBrush()->useBase = 1;
  Layer().GetTile32().FillAll(0xFFFFFFFF);
  Layer().RefreshAll();
  // At any zoom but 1 the view and canvas positions of the pointer differ, which the test needs to
  // tell which of them the cross follows.
  doc.Info().SetZoom(2.0);
  doc.view.Redraw(&wnd);
  TControllerTestAccess::MovePointer(ev, 100, 60);
  const int cx = int(ev.GetCanvasX()), cy = int(ev.GetCanvasY());
  // A precondition of the checks below: the two positions must be more than 2 pixels apart, or a
  // line and its twin could cover both, and the canvas position must not pass the view's right and
  // lower edges, since pixels are read there.
  ASSERT_TRUE(std::abs(cx - 100) > 2 && std::abs(cy - 60) > 2 && cx < 256 && cy < 192)
      << cx << "," << cy;
  Down(VK_CONTROL);
  const CImageView& back = doc.view.GetBackImage();
  for (const auto& [x, y] : {std::pair{5, 60}, std::pair{100, 5}}) {
    EXPECT_GT(RedOf(back.GetPixel(x, y)), 250) << x << "," << y;
    EXPECT_LT(GreenOf(back.GetPixel(x, y)), 140) << x << "," << y;
  }
  // A cross drawn at the canvas position would colour these two pixels; they have to stay white.
  EXPECT_EQ(back.GetPixel(5, cy), 0xFFFFFFFFu);
  EXPECT_EQ(back.GetPixel(cx, 5), 0xFFFFFFFFu);
  Up(VK_CONTROL);
}

TEST_F(Feedback, PreviewSheets) {
  // Squares of 32 pixels, dark and light in turn, so that both the black guides and their white
  // twins can be seen somewhere along each line.
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x)
      Layer().GetTile32().SetPixel(x, y, ((x / 32 + y / 32) % 2) ? 0xFF203040u : 0xFFE0D0C0u);
  Layer().RefreshAll();
  // Without the variable nothing is written, but every preview still runs and the picture's width
  // is still checked.
  const char* dir = std::getenv("KV_SHEET_DIR");
  const auto sheet = [&](const char* name, const CImage32& image) {
    EXPECT_EQ(image.Width(), 256);
    if (dir == nullptr) return;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/" + name, image));
  };
  doc.view.Redraw(&wnd);

  Tool(kShape, 0);
  control.GetOptions().fillCenter = 1;
  Drag(100, 100, 150, 130);
  ev.PreviewRect(&wnd);
  sheet("preview_rect_from_centre.png", wnd.Screen());

  // The options stay set between the pictures, so the centre mode of the first one has to be
  // switched off for this box to run from corner to corner.
  control.GetOptions().fillRound = 1;
  control.GetOptions().fillCenter = 0;
  Drag(30, 30, 200, 150);
  ev.PreviewRect(&wnd);
  sheet("preview_round_rect.png", wnd.Screen());

  Tool(kSelect, 1);
  Drag(30, 30, 200, 150);
  ev.PreviewEllipse(&wnd);
  sheet("preview_ellipse.png", wnd.Screen());

  Tool(kSelect, 2);
  // Four stored points, with the pointer at 240, 170 as the fifth, give four lines.
  TControllerTestAccess::Get<CPolylineState>(ev).Points() = {
      {20, 170}, {60, 20}, {120, 90}, {180, 30}};
  TControllerTestAccess::MovePointer(ev, 240, 170);
  ev.PreviewPolyline(&wnd);
  sheet("preview_polyline.png", wnd.Screen());

  Tool(kMaterial, 0);
  Drag(20, 100, 230, 40);
  ev.PreviewDragLine(&wnd);
  sheet("preview_drag_line.png", wnd.Screen());

  // Only the pointer moves here. The line's start comes from the last stroke's end, not from the
  // press of the drag before.
  TControllerTestAccess::MovePointer(ev, 100, 60);
  ev.PreviewStraightLine(&wnd);
  sheet("preview_straight_line.png", wnd.Screen());

  TControllerTestAccess::MovePointer(ev, 150, 70);
  // Called directly, so the picture needs neither the Ctrl key nor a base-point script brush.
  ev.DrawCrosshair(&wnd);
  sheet("crosshair.png", wnd.Screen());
}

}  // namespace
}  // namespace gesk
