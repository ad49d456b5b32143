/*
 * Drives a manga view through scrolls while the document, the settings or the view itself changes,
 * and compares the window with what a newly built view draws. Each page object bundles a document,
 * a kept view, a fake window and the navigator panel, and its difference helpers copy the kept
 * view's size, zoom, angle, mirroring and scroll into the new view, render that and return the
 * first pixel that differs. One group of tests walks a fixed table of changes through the
 * navigator drag, the hand drag, keys and wheel, and another draws edits and scrolls from a seeded
 * generator. The remaining tests cover single risks: partial renders of strokes, a lost button
 * release, a turned layer and a replaced document. Reuse only happens once a scroll has left a
 * kept composite, so several tests assert that state before they make their change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "document/LayerCommands.h"
#include "document/LayerPropertyCommands.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "document/Rasterize.h"
#include "image/TileBlit.h"
#include "ops/EditOps.h"
#include "ops/FilterFrame.h"
#include "ops/FloodFill.h"
#include "ops/Gradation.h"
#include "ops/LayerClipboard.h"
#include "ops/LayerCommands.h"
#include "ops/SelectOps.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/FilterPreview.h"
#include "view/MangaNaviView.h"
#include "view/MangaView.h"
#include "view/NaviController.h"

namespace gesk {
namespace {

// Whatever happens to the document, the settings or the view while the
// navigator is dragged with the left button, the canvas shows what a view
// that never kept anything shows: after the change's own repaint and at
// every later move of the drag.

// Scrolls and zooms the view as the document window's controller does.
struct TViewController : INaviController {
  // Not owned, and read by each handler without a check, so it must be set before the navigator
  // gets its first mouse event.
  CMangaView* view = nullptr;
  void CenterViewOn(CWindowSurface* wnd, double x, double y, bool fast) override {
    // The flag is passed on inverted: a fast request from the navigator becomes false here, and a
    // normal one becomes true, the value the key scrolls in these tests pass.
    view->CenterOnAndRedraw(wnd, x, y, !fast);
  }
  void ZoomByPercentAt(CWindowSurface* wnd, double x, double y, double percent) override {
    // The percentage is taken off the current scale, so steps compound: at scale 0.5 a percent of
    // 20 gives 0.4, and a negative percent enlarges. The zoom is set before the centring call, so
    // that the frame it draws is already at the new scale.
    view->GetViewInfo().SetZoom((1.0 - percent * 0.01) * view->GetViewInfo().GetScale());
    view->CenterOnAndRedraw(wnd, x, y, true);
  }
  void RestoreFullView(CWindowSurface* wnd) override {
    // The end of a drag: the scroll is brought to whole pixels first, so that the full redraw is
    // made at the place where the view stays, and the scroll image is dropped last. The hand
    // drag's release further down follows the same three steps.
    view->GetViewInfo().SnapScrollToPixels();
    view->Redraw(wnd);
    view->ForgetScrollImage();
  }
};

// Gives test pictures that look irregular but are the same on every run. The arithmetic is
// unsigned and so wraps by definition, whatever x and y are. The salt keeps the pictures apart: 1
// for the base pictures, 2 for the grey layer, 3 for the stripes and 9 for pasted images.
uint32_t Hash(int x, int y, uint32_t salt) {
  uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ salt;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12;
  return h;
}

// The opaque picture of the page below, in 6 x 6 squares. Drawn once and
// copied into every page: its 7,500 fills cost more than a case.
const CImageTile32& DragPicture() {
  static CImageTile32 picture;
  // The initialiser of a static local runs once, on the first call, and fills the picture declared
  // just above it. The side of 6 divides both 600 and 450, so 100 x 75 squares cover the picture
  // with none hanging over the edge. Callers get a const reference and must copy it before they
  // draw.
  static const bool drawn = [] {
    picture.Resize(600, 450);
    for (int y = 0; y < 450; y += 6)
      for (int x = 0; x < 600; x += 6)
        FillRect(picture, x, y, 6, 6, 0xFF000000u | (Hash(x, y, 1) & 0xFFFFFF));
    return true;
  }();
  (void)drawn;
  return picture;
}

// A page with an opaque 32-bit picture, a grey layer over it and a part
// transparent colour layer on top, shown in a 130 x 90 view; the navigator
// panel 100 x 110 (thumbnail 100 x 75). The view covers as much of the page
// at each zoom as a 260 x 180 view of a page twice the size, for a quarter
// of the pixels.
struct TDragPage {
  // The order of the members matters. They are destroyed from the last to the first, so the
  // navigator and the view go before the document they point to, and the document goes before the
  // system object whose address it was built with.
  CMangaSystem system;
  CMangaUndo undo;
  std::unique_ptr<CMangaEngine> doc;
  CMangaView view;
  CFakeWindowSurface canvas{130, 90};
  CFakeWindowSurface panel{100, 110};
  CMangaNaviView navi;
  TViewController controller;
  // Set up the fresh view like the kept one where the view itself holds
  // state (a filter preview).
  std::function<void(CMangaView&)> prepareFresh;

  // Builds the page from the bottom up: settings, document, three layers, then the view and the
  // navigator that look at them. The last call draws a full frame, so the window already holds a
  // correct picture before a test starts to scroll.
  TDragPage(double zoom, double angle) {
    system.SetRulerShow(false);
    system.SetCheckerBackground(false);
    system.SetSelectionDisplay(2);
    doc = std::make_unique<CMangaEngine>(nullptr, &system);
    doc->NewCanvas(600, 450, kLayer32);
    CMangaLayer& base = *doc->GetCurrentLayer();
    base.GetTile32().Assign(DragPicture());
    base.RefreshAll();
    CMangaLayer& grey = AddCanvasLayer(*doc, kLayer8);
    // The remainders keep the rectangles within the page: x is at most 574 and y at most 429, so
    // the right edge reaches 599 of 600 and the lower edge 449 of 450. Where rectangles overlap,
    // the later one wins.
    for (int k = 0; k < 60; ++k)
      FillRect(grey.GetTile8(), int(Hash(k, 0, 2) % 575), int(Hash(k, 1, 2) % 430), 25, 20,
               uint8_t(Hash(k, 2, 2)));
    grey.GetProperties().alpha = 200;
    grey.RefreshAll();
    CMangaLayer& top = AddCanvasLayer(*doc, kLayer32);
    // Stripes 12 wide start every 30 pixels, so the lower layers show unblended in the gaps of 18
    // and blended under the stripes. The last stripe runs from 570 to 582.
    for (int x = 0; x < 600; x += 30)
      FillRect(top.GetTile32(), x, 0, 12, 450, 0x80000000u | (Hash(x, 3, 3) & 0xFFFFFF));
    // Layer and page positions now differ on this layer: pixel (250, 200) of it lies at (257, 195)
    // on the page. Whoever asks for a partial render after painting here has to add this offset.
    top.SetOffset(7, -5);
    top.RefreshAll();
    view.SetEngine(doc.get());
    view.Resize(130, 90);
    view.GetViewInfo().SetZoom(zoom);
    view.GetViewInfo().SetAngle(angle);
    controller.view = &view;
    navi.SetTopOffset(10);
    navi.Resize(&view, 100, 110, false);
    view.CenterOn(300, 225);
    view.Redraw(&canvas);
  }

  // The tests count on 0 being the opaque picture, 1 the grey layer and 2 the striped one. The
  // index must name an existing layer, as the result is dereferenced at once, and the numbers may
  // mean other layers after a change has added or deleted one.
  CMangaLayer& Layer(int i) { return *doc->GetLayer(i); }

  // Positions are in the panel's pixels, not the canvas's. A drag is one Down, some Moves with the
  // same button held, and one Up.
  void Down(int x, int y) {
    navi.MouseDown(&panel, &canvas, &view, &controller, x, y, CMangaNaviView::kLeftButton);
  }
  void Move(int x, int y) {
    navi.MouseMove(&panel, &canvas, &view, &controller, x, y, CMangaNaviView::kLeftButton);
  }
  void Up() { navi.MouseUp(&panel, &canvas, &view, &controller); }

  // The first pixel where the window differs from a fresh view's full
  // render of the same document and view state; empty when none does.
  std::string Difference() {
    // A view built for this one comparison has no earlier frame to reuse, so its picture depends
    // only on the document, the settings and the state copied below. The kept view is only read.
    CMangaView fresh;
    fresh.SetRenderImagesReserved(false);
    fresh.SetEngine(doc.get());
    fresh.Resize(view.GetViewWidth(), view.GetViewHeight());
    CMangaViewInfo& info = fresh.GetViewInfo();
    info.SetZoom(view.GetViewInfo().GetScale());
    info.SetAngle(view.GetViewInfo().GetAngle());
    if (view.GetViewInfo().IsMirrored()) info.FlipMirror();
    // The scroll goes in after the size, zoom, angle and mirroring, so that whatever those calls
    // do to the scroll is overwritten by the exact value of the kept view.
    info.SetScroll(view.GetViewInfo().GetScrollX(), view.GetViewInfo().GetScrollY());
    // Runs once the view state is in place and before the render, so that the reference picture
    // holds the same preview as the window. It is empty for changes that leave nothing in the view
    // itself.
    if (prepareFresh) prepareFresh(fresh);
    fresh.UpdateVectorLayers(true, false, -1);
    CFakeWindowSurface freshWindow(view.GetViewWidth(), view.GetViewHeight());
    fresh.Redraw(&freshWindow);
    const CImage32& a = canvas.Presented();
    const CImage32& b = freshWindow.Presented();
    // Keeps the loop below from reading outside the window's picture. A window picture larger than
    // the view is accepted, and only the part the view covers is compared.
    if (a.Width() < b.Width() || a.Height() < b.Height()) return "window smaller than the view";
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (a.GetPixel(x, y) != b.GetPixel(x, y))
          return "at " + std::to_string(x) + "," + std::to_string(y) + " shown " +
                 std::to_string(a.GetPixel(x, y)) + " fresh " + std::to_string(b.GetPixel(x, y));
    return "";
  }
};

// What happens mid-drag, with the repaint the program follows it with.
struct TChange {
  const char* name;
  std::function<void(TDragPage&)> change;
  bool repaints;  // the change itself repaints the canvas
};

// The old pixels go to the undo list before the fill overwrites them, as in the other order undo
// would bring back the new colour. The layer is refreshed last, from the final pixels. The layer
// must be a 32-bit one, since only that tile is touched.
void PaintStep(TDragPage& p, int layer, uint32_t colour) {
  CMangaLayer& l = p.Layer(layer);
  p.undo.PushRect32(l.GetTile32(), NRECT(150, 100, 300, 250), layer, "Draw");
  FillRect(l.GetTile32(), 150, 100, 300, 250, colour);
  l.RefreshRect(150, 100, 300, 250);
}

// Sets the mask to 255 within r and leaves the rest of it as it was, so a second call adds to the
// selection instead of replacing it.
void Select(TDragPage& p, const NRECT& r) {
  CMangaSelect& s = *p.doc->GetCurrentSelection();
  FillRect(s.GetMask(), r.x, r.y, r.width, r.height, 255);
  s.RefreshRect(r.x, r.y, r.width, r.height);
}

// Built once and shared by both table tests. Each entry runs on a page made for it alone, so it
// may delete layers or switch settings without putting them back. A new entry must do its own
// repaint if it sets the flag, because the frame is compared straight after it.
const std::vector<TChange>& Changes() {
  static const std::vector<TChange> changes = {
      {"undo key",
       [](TDragPage& p) {
         // Direction 0 undoes and 1 redoes. The step taken back is the one PaintStep recorded
         // before the drag began.
         p.undo.UndoRedo(0, *p.doc, nullptr);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"redo key",
       [](TDragPage& p) {
         // The repaint between undo and redo is needed: without it the document would end with the
         // very pixels it had before, and a view that missed both steps would still show the right
         // picture.
         p.undo.UndoRedo(0, *p.doc, nullptr);
         p.view.Redraw(&p.canvas);
         p.undo.UndoRedo(1, *p.doc, nullptr);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer hidden",
       [](TDragPage& p) {
         // The property is written straight into the layer, with no refresh or invalidate call
         // after it. The view has to find out at the redraw that what it kept no longer fits the
         // layer.
         p.Layer(0).GetProperties().visible = 0;
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer opacity",
       [](TDragPage& p) {
         p.Layer(1).GetProperties().alpha = 40;
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer offset",
       [](TDragPage& p) {
         p.Layer(2).SetOffset(-33, 21);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"pixels changed, whole view repainted",
       [](TDragPage& p) {
         FillRect(p.Layer(2).GetTile32(), 0, 0, 600, 450, 0xFF2050A0);
         p.Layer(2).RefreshAll();
         p.view.Redraw(&p.canvas);
       },
       true},
      {"filter preview",
       [](TDragPage& p) {
         // The preview lives in the view and not in the document, so its setup is stored in the
         // page as well as run on the shown view. Difference then repeats it on each view it
         // builds; otherwise the reference would show the layer unfiltered.
         p.prepareFresh = [](CMangaView& v) {
           TPreviewFilter f;
           f.run32 = [](const TFilterArea&, CImageTile32& t, double) {
             FillRect(t, 0, 0, t.Width(), t.Height(), 0xFF10E010);
           };
           v.BeginPreview();
           PreviewLayerFilter(v, f);
         };
         p.doc->SetCurrentLayer(2);
         p.prepareFresh(p.view);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"ants timer", [](TDragPage& p) { p.view.DrawAnts(&p.canvas, 3, 0, 0, true, true); }, false},
      {"window resized",
       [](TDragPage& p) {
         // The window and the view get the same new size before the redraw. From 130 x 90 to 150 x
         // 76 one side grows and the other shrinks, so a single case covers both bare new columns
         // and rows that fall away.
         p.canvas.SetClientSize(150, 76);
         p.view.SetSize(150, 76);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"wheel zoom", [](TDragPage& p) { p.view.ZoomInAt(&p.canvas, 20, 15); }, true},
      {"zoom key", [](TDragPage& p) { p.view.ZoomOutCentred(&p.canvas); }, true},
      {"rotation", [](TDragPage& p) { p.view.SetRotation(&p.canvas, 0.4, true); }, true},
      {"rotation step, fast", [](TDragPage& p) { p.view.RotateBy(&p.canvas, 0.2); }, false},
      {"checker turned on",
       [](TDragPage& p) {
         // The bottom picture is opaque over the whole page and would cover the checker pattern,
         // so it is hidden first to let the setting make a visible difference.
         p.Layer(0).GetProperties().visible = 0;
         p.system.SetCheckerBackground(true);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer added",
       [](TDragPage& p) {
         int index = 0;
         CMangaLayer* l = p.doc->InsertLayer32(index);
         FillRect(l->GetTile32(), 50, 50, 500, 350, 0xC0FF8000);
         l->RefreshAll();
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer deleted",
       [](TDragPage& p) {
         p.doc->DeleteLayer(0);
         // The layer that was deleted may have been the current one, so the current index is set
         // again to a layer that still exists before the view is drawn.
         p.doc->SetCurrentLayer(0);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"vector layer added",
       [](TDragPage& p) {
         int index = 0;
         CMangaLayer* l = p.doc->InsertVectorLayer(index);
         CMangaVector* v = p.doc->InsertVectorObject(l, 0);
         v->GetProp().kind = 1;
         v->GetProp().visible = 1;
         v->GetProp().color = 0xFF0000FF;
         v->GetProp().alpha = 255;
         v->GetRect() = NRECT(100, 75, 400, 300);
         // The object's kind, colour and rect are all set before this call, so the update works
         // from finished values. Difference makes the same call on its fresh view.
         p.view.UpdateVectorLayers(true, false, -1);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"quick mask",
       [](TDragPage& p) {
         Select(p, NRECT(0, 0, 600, 450));
         p.system.SetQuickMask(true);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"selection changed",
       [](TDragPage& p) {
         Select(p, NRECT(125, 75, 350, 300));
         p.view.Redraw(&p.canvas);
       },
       true},
      {"stroke (partial render)",
       [](TDragPage& p) {
         FillRect(p.Layer(2).GetTile32(), 250, 200, 200, 100, 0xFFFF0000);
         p.Layer(2).RefreshRect(250, 200, 200, 100);
         // The fill and the refresh above use the layer's own pixels, while this takes page
         // positions. The layer sits at (7, -5), so its rect at (250, 200) is rendered at (257,
         // 195).
         p.view.Render(&p.canvas, 257, 195, 200, 100, TPaintFlags());
       },
       true},
  };
  return changes;
}

struct TViewCase {
  double zoom, angle;
};

// Runs each change in each view on a new page, as two moves, the change, two more moves and the
// release. The frames after the change matter most: something stale may stay hidden in the
// change's own repaint and show only when a later move shifts it into place.
TEST(ScrollReuseReference, EveryChangeDuringANavigatorDragShows) {
  const TViewCase views[] = {{0.5, 0}, {1, 0}, {0.3, 0}, {0.25, 0.7}};
  for (const TViewCase& vc : views) {
    for (const TChange& c : Changes()) {
      SCOPED_TRACE(std::string(c.name) + " zoom " + std::to_string(vc.zoom) + " angle " +
                   std::to_string(vc.angle));
      TDragPage p(vc.zoom, vc.angle);
      PaintStep(p, 2, 0xFF00C0C0);  // something to undo
      p.view.Redraw(&p.canvas);
      // The thumbnail shows 600 page pixels in 100, so one panel pixel stands for 6 page pixels,
      // and these short steps keep much of the previous frame in sight for the view to reuse.
      p.Down(40, 50);
      p.Move(42, 51);
      p.Move(45, 53);
      // Without a kept composite every frame would be drawn in full, and the comparisons below
      // would pass without testing reuse at all.
      ASSERT_TRUE(p.view.IsCompositeKept());
      c.change(p);
      // The ants timer and the fast rotation step are not expected to leave a full render behind,
      // so for them the first comparison is the one after the next move.
      if (c.repaints) {
        EXPECT_EQ(p.Difference(), "") << "after the change's repaint";
      }
      p.Move(47, 54);
      EXPECT_EQ(p.Difference(), "") << "next move";
      p.Move(50, 57);
      EXPECT_EQ(p.Difference(), "") << "second move";
      p.Up();
      EXPECT_EQ(p.Difference(), "") << "release";
    }
  }
}

// The hand tool's drag and plain scrolls (keys, wheel) through the same
// changes. The hand drag's moves show the scroll image, which skips vector
// layers and smoothing by design: they are compared with a fresh view making
// its scroll image at the same place; its release, and every plain scroll,
// with a fresh view's full render.
struct TDragKind {
  const char* name;
  void (*down)(TDragPage&);
  void (*move)(TDragPage&, int dx, int dy);
  void (*up)(TDragPage&);
  // True when the moves show the scroll image. They are then compared with another scroll image
  // instead of a full render, and no kept composite is asserted before the change.
  bool cachedMoves;
};

// With refresh set, the scroll image is made at the present scroll, and without it the image
// already there is shown, shifted to where the view has moved. A drag therefore starts with one
// refreshing paint.
void CachedPaint(CMangaView& view, CWindowSurface* wnd, bool refresh) {
  TPaintFlags paint;
  paint.cached = 1;
  paint.refresh = refresh ? 1 : 0;
  view.Paint(wnd, paint);
}

// The first pixel where the window differs from a fresh view's scroll image
// made at the same scroll and shown by a second cached paint.
std::string CachedDifference(TDragPage& p) {
  CMangaView fresh;
  fresh.SetRenderImagesReserved(false);
  fresh.SetEngine(p.doc.get());
  CMangaViewInfo& info = fresh.GetViewInfo();
  info.SetZoom(p.view.GetViewInfo().GetScale());
  info.SetAngle(p.view.GetViewInfo().GetAngle());
  if (p.view.GetViewInfo().IsMirrored()) info.FlipMirror();
  fresh.Resize(p.view.GetViewWidth(), p.view.GetViewHeight());
  info.SetScroll(p.view.GetViewInfo().GetScrollX(), p.view.GetViewInfo().GetScrollY());
  if (p.prepareFresh) p.prepareFresh(fresh);
  CFakeWindowSurface freshWindow(p.view.GetViewWidth(), p.view.GetViewHeight());
  // Two paints are needed to reach the state of a drag under way: the first makes the image at
  // this scroll, and the second shows it in the way a move does, which is the frame the window is
  // compared with.
  CachedPaint(fresh, &freshWindow, true);
  CachedPaint(fresh, &freshWindow, false);
  const CImage32& a = p.canvas.Presented();
  const CImage32& b = freshWindow.Presented();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y) + " shown " +
               std::to_string(a.GetPixel(x, y)) + " fresh " + std::to_string(b.GetPixel(x, y));
  return "";
}

// A shifted scroll image equals one made anew at the new place only at
// whole-pixel zooms of an unturned view; one made at this very scroll always
// does.
bool ShowsScrollImageAsMade(const CMangaView& view) {
  const CMangaViewInfo& info = view.GetViewInfo();
  // The origin is held in whole numbers, so the scroll is truncated before comparing. When both
  // agree the image has not been shifted since it was made, and then any zoom or angle can be
  // compared.
  if (view.GetScrollImageOriginX() == int(std::trunc(info.GetScrollX())) &&
      view.GetScrollImageOriginY() == int(std::trunc(info.GetScrollY())))
    return true;
  // The zoom passes when it is 1 or 1 divided by a power of two: 0.25 gives -2 steps, a whole
  // number, so it passes, 0.3 gives about -1.74 and fails, and 2 gives +1 and fails. At the other
  // zooms a page pixel can fall differently on the screen pixels after a shift.
  const double steps = std::log2(info.GetScale());
  return info.GetAngle() == 0 && !info.IsMirrored() && steps <= 0 && steps == std::floor(steps);
}

const TDragKind kDragKinds[] = {
    // As the input controller drags the hand tool: a refreshing cached paint
    // at the press, a cached paint per move, a full render at the release.
    {"hand drag", [](TDragPage& p) { CachedPaint(p.view, &p.canvas, true); },
     [](TDragPage& p, int dx, int dy) {
       p.view.GetViewInfo().ScrollByScreenDelta(dx, dy);
       CachedPaint(p.view, &p.canvas, false);
     },
     [](TDragPage& p) {
       p.view.GetViewInfo().SnapScrollToPixels();
       p.view.Redraw(&p.canvas);
       p.view.ForgetScrollImage();
     },
     true},
    {"scroll keys", [](TDragPage&) {},
     [](TDragPage& p, int dx, int dy) {
       double x, y;
       p.view.GetViewCenter(x, y);
       // The centre may lie between pixels, so its fraction is dropped before the step is added.
       // Each key step then asks for a whole page position, and fractions do not build up over
       // several moves.
       p.view.CenterOnAndRedraw(&p.canvas, std::trunc(x) + dx, std::trunc(y) + dy, true);
     },
     [](TDragPage&) {}, false},
    {"wheel scroll", [](TDragPage&) {},
     [](TDragPage& p, int dx, int dy) {
       // The steps are made larger to uncover wide strips: (9, -6) becomes (63, -30) and the
       // longest, (-17, 9), becomes (-119, 45), which still leaves a little of the 130 pixel wide
       // frame to reuse.
       p.view.GetViewInfo().ScrollByScreenDelta(dx * 7, dy * 5);
       p.view.Redraw(&p.canvas);
     },
     [](TDragPage&) {}, false},
};

// Uses the same table as the navigator test, with the way of scrolling as one more dimension. A
// cached drag is compared with a full render only after the change's own repaint and after the
// release, and its moves are compared with a scroll image where that is meaningful.
TEST(ScrollReuseReference, EveryChangeDuringAHandDragOrScrollShows) {
  const TViewCase views[] = {{0.5, 0}, {1, 0}, {0.3, 0}, {0.25, 0.7}};
  for (const TDragKind& kind : kDragKinds) {
    for (const TViewCase& vc : views) {
      for (const TChange& c : Changes()) {
        SCOPED_TRACE(std::string(kind.name) + ": " + c.name + " zoom " + std::to_string(vc.zoom) +
                     " angle " + std::to_string(vc.angle));
        TDragPage p(vc.zoom, vc.angle);
        PaintStep(p, 2, 0xFF00C0C0);  // something to undo
        p.view.Redraw(&p.canvas);
        kind.down(p);
        kind.move(p, 9, -6);
        kind.move(p, 13, 4);
        // Cached moves show the scroll image and make no claim about the composite, so only the
        // kinds that render at each move must have kept one by now.
        if (!kind.cachedMoves) {
          ASSERT_TRUE(p.view.IsCompositeKept());
        }
        c.change(p);
        if (c.repaints) {
          EXPECT_EQ(p.Difference(), "") << "after the change's repaint";
        }
        for (const auto& [dx, dy, what] :
             {std::tuple(11, 7, "next move"), std::tuple(-17, 9, "second move"),
              std::tuple(5, 3, "third move")}) {
          kind.move(p, dx, dy);
          if (!kind.cachedMoves) {
            // A cached move whose shifted image cannot be expected to match one made anew is still
            // carried out but not compared, so that the release is tested after the same number of
            // moves.
            EXPECT_EQ(p.Difference(), "") << what;
          } else if (ShowsScrollImageAsMade(p.view)) {
            EXPECT_EQ(CachedDifference(p), "") << what;
          }
        }
        // Keys and wheel have no release and do nothing here, so for them the frame of the last
        // move is compared once more. For the hand drag this is the change from the scroll image
        // back to a full render.
        kind.up(p);
        EXPECT_EQ(p.Difference(), "") << "release";
      }
    }
  }
}

// A stroke's partial render shows what a full render shows, wherever the
// stroke's rectangle lies against the mip level's pixels and the view's
// pixels: on the top layer, moved by (7, -5), and on the unmoved one below;
// down to a single pixel; below the first level, at it (reduced, turned,
// mirrored, enlarged), and at a scroll of a fraction of a pixel as a
// navigator move leaves it. Strokes follow each other on one page.
TEST(ScrollReuseReference, AStrokeOffTheMipGridShowsAsInAFullRender) {
  struct TStrokeView {
    double zoom, angle;
    bool mirror = false;
    int naviX = 0, naviY = 0;  // a navigator move, left pressed
  };
  const TStrokeView views[] = {
      {0.5, 0}, {0.3, 0},     {0.25, 0.7}, {0.73, 3.99},          {0.85, 2.04, true},
      {1, 0.7}, {1.33, 2.21}, {2, 0.7},    {0.3, 0, false, 2, 1}, {0.7, 0.3, false, 2, 1}};
  const NRECT strokes[] = {{205, 179, 100, 50}, {240, 206, 60, 30}, {210, 177, 33, 17},
                           {203, 175, 31, 45},  {271, 217, 1, 1},   {266, 213, 2, 2},
                           {280, 222, 3, 1},    {257, 228, 1, 3}};
  for (const TStrokeView& vc : views) {
    // Both are 32-bit layers, as the fills below need. On layer 0 the stroke also has to show
    // through the grey layer and the stripes above it.
    for (const int layer : {2, 0}) {
      TDragPage p(vc.zoom, vc.angle);
      if (vc.mirror) p.view.GetViewInfo().FlipMirror();
      p.view.Redraw(&p.canvas);
      // The button is left down on purpose: with no Up, the strokes below fall in the middle of a
      // drag, at whatever scroll the move has left.
      if (vc.naviX != 0 || vc.naviY != 0) {
        p.Down(40, 50);
        p.Move(40 + vc.naviX, 50 + vc.naviY);
      }
      CMangaLayer& l = p.Layer(layer);
      uint32_t colour = 0xFFFF0000;
      for (const NRECT& r : strokes) {
        SCOPED_TRACE("zoom " + std::to_string(vc.zoom) + " angle " + std::to_string(vc.angle) +
                     (vc.mirror ? " mirrored" : "") + " scroll " +
                     std::to_string(p.view.GetViewInfo().GetScrollX()) + "," +
                     std::to_string(p.view.GetViewInfo().GetScrollY()) + " layer " +
                     std::to_string(layer) + " stroke " + std::to_string(r.x) + "," +
                     std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                     std::to_string(r.height));
        FillRect(l.GetTile32(), r.x, r.y, r.width, r.height, colour);
        // Flips green and blue, so strokes alternate between 0xFFFF0000 and 0xFF00FF00. The rects
        // overlap, and with one colour a stroke inside an earlier one would change nothing, so a
        // partial render that did nothing would pass.
        colour ^= 0x00FFFF00;
        l.RefreshRect(r.x, r.y, r.width, r.height);
        // Turns the layer's position into a page position. On layer 2 the stroke at (205, 179) is
        // rendered at (212, 174), and on layer 0 the two are the same.
        const int dx = layer == 2 ? 7 : 0, dy = layer == 2 ? -5 : 0;
        p.view.Render(&p.canvas, r.x + dx, r.y + dy, r.width, r.height, TPaintFlags());
        EXPECT_EQ(p.Difference(), "");
      }
    }
  }
}

// A drag whose release never reaches the navigator (the panel hidden, a
// dialog opened, the active document changed) must not leave the view
// keeping its composite: a later change and repaint of that view shows.
TEST(ScrollReuseReference, ADragWithoutItsReleaseLeavesNothingKept) {
  TDragPage p(0.5, 0);
  p.Down(40, 50);
  p.Move(43, 52);
  // The release goes to another document's view.
  CMangaEngine other(nullptr, &p.system);
  other.NewCanvas(300, 200, kLayer32);
  CMangaView otherView;
  otherView.SetEngine(&other);
  otherView.Resize(100, 100);
  CFakeWindowSurface otherWindow(100, 100);
  TViewController otherController;
  otherController.view = &otherView;
  // The release carries another window, view and controller, so the view on which the drag began
  // is not handed one. The navigator has to end that drag all the same.
  p.navi.MouseUp(&p.panel, &otherWindow, &otherView, &otherController);
  // Back on the first document: a layer hidden, then a scroll by the keys
  // and another by the navigator's buttons' way (a plain full render).
  p.Layer(0).GetProperties().visible = 0;
  p.view.Redraw(&p.canvas);
  EXPECT_EQ(p.Difference(), "");
  p.view.CenterOnAndRedraw(&p.canvas, 325, 235, true);
  EXPECT_EQ(p.Difference(), "");
  p.Layer(1).GetProperties().visible = 0;
  // Layer 1 was hidden with no repaint after it, so this scroll is the first frame that can show
  // the change. Pixels carried over from the frame before would still contain the grey layer.
  p.view.CenterOnAndRedraw(&p.canvas, 320, 230, true);
  EXPECT_EQ(p.Difference(), "");
}

using testing_ops::FakeEditHost;

// Random edits through the document's and the editing operations' own
// entry points, interleaved with every kind of scroll (navigator drag, hand
// drag, wheel, keys), some of them in the middle of a drag and some not
// followed by a repaint: after every frame the canvas shows what a view that
// never kept anything shows.

struct TPage {
  // Declared first because doc is a reference into it. It is also destroyed last, after the view
  // and the navigator that point into its document.
  FakeEditHost host{640, 480, kLayer32};
  CMangaEngine& doc = host.engine;
  CMangaView view;
  CFakeWindowSurface canvas{220, 160};
  CFakeWindowSurface panel{100, 110};
  CMangaNaviView navi;
  TViewController controller;

  TPage(double zoom, double angle) {
    host.system.SetRulerShow(false);
    host.system.SetCheckerBackground(false);
    host.system.SetSelectionDisplay(2);
    FillBase();
    view.SetEngine(&doc);
    view.Resize(220, 160);
    view.GetViewInfo().SetZoom(zoom);
    view.GetViewInfo().SetAngle(angle);
    controller.view = &view;
    navi.SetTopOffset(10);
    navi.Resize(&view, 100, 110, false);
    view.CenterOn(320, 240);
    view.Redraw(&canvas);
  }

  // An opaque patterned bottom layer, as a document just opened.
  void FillBase() {
    // Layer 0 must be 32-bit, as it is on a new canvas, so this is called only from the
    // constructor and after NewCanvas. Squares of 8 fit the 640 x 480 page exactly. The refresh
    // covers the layer and the invalidate the document as a whole.
    CMangaLayer& base = *doc.GetLayer(0);
    for (int y = 0; y < doc.GetHeight(); y += 8)
      for (int x = 0; x < doc.GetWidth(); x += 8)
        FillRect(base.GetTile32(), x, y, 8, 8, 0xFF000000u | (Hash(x, y, 1) & 0xFFFFFF));
    base.RefreshAll();
    doc.InvalidateAll();
  }

  std::string Compare(const CImage32& b) {
    const CImage32& a = canvas.Presented();
    if (a.Width() < b.Width() || a.Height() < b.Height()) return "window smaller than the view";
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (a.GetPixel(x, y) != b.GetPixel(x, y))
          return "at " + std::to_string(x) + "," + std::to_string(y) + " shown " +
                 std::to_string(a.GetPixel(x, y)) + " fresh " + std::to_string(b.GetPixel(x, y));
    return "";
  }

  // Leaves the view attached to this page's own document. A caller that compares another document
  // must set its engine after this call.
  void SetUpFresh(CMangaView& fresh) {
    fresh.SetEngine(&doc);
    CMangaViewInfo& info = fresh.GetViewInfo();
    info.SetZoom(view.GetViewInfo().GetScale());
    info.SetAngle(view.GetViewInfo().GetAngle());
    if (view.GetViewInfo().IsMirrored()) info.FlipMirror();
    fresh.Resize(view.GetViewWidth(), view.GetViewHeight());
    info.SetScroll(view.GetViewInfo().GetScrollX(), view.GetViewInfo().GetScrollY());
  }

  // Against a fresh view's full render.
  std::string Difference() {
    CMangaView fresh;
    fresh.SetRenderImagesReserved(false);
    SetUpFresh(fresh);
    CFakeWindowSurface window(view.GetViewWidth(), view.GetViewHeight());
    fresh.Redraw(&window);
    return Compare(window.Presented());
  }

  // Against a fresh view's scroll image made at the same scroll.
  std::string CachedDifference() {
    CMangaView fresh;
    fresh.SetRenderImagesReserved(false);
    SetUpFresh(fresh);
    CFakeWindowSurface window(view.GetViewWidth(), view.GetViewHeight());
    TPaintFlags paint;
    paint.cached = 1;
    paint.refresh = 1;
    fresh.Paint(&window, paint);
    paint.refresh = 0;
    fresh.Paint(&window, paint);
    return Compare(window.Presented());
  }
};

// Stays within the page for any draw: x stops 20 short of the right edge, so at least 20 pixels
// remain for a width of 10 or more. On a page 640 wide x reaches 620, and the width is then 10 to
// 20. The page must be at least 20 pixels each way.
NRECT RandomRect(refrandom::Rng& rng, const CMangaEngine& doc) {
  const int x = rng.Int(0, doc.GetWidth() - 20), y = rng.Int(0, doc.GetHeight() - 20);
  const int w = rng.Int(10, doc.GetWidth() - x);
  const int h = rng.Int(10, doc.GetHeight() - y);
  return NRECT(x, y, w, h);
}

uint32_t RandomColour(refrandom::Rng& rng) {
  // Two draws of 16 bits make up the 32, as the full range does not fit the generator's int. They
  // are separate statements because the operands of | may be evaluated in either order, which
  // could give another colour for the same seed. The top byte is random too, so callers that need
  // an opaque colour set it themselves.
  const uint32_t first = uint32_t(rng.Int(0, 0xFFFF)) << 16;
  const uint32_t second = uint32_t(rng.Int(0, 0xFFFF));
  return first | second;
}

struct TEdit {
  const char* name;
  std::function<void(TPage&, refrandom::Rng&)> run;
};

// Changes every third pixel in both directions and keeps its alpha. The fine pattern leaves old
// and new pixels side by side, so a stale or misplaced part is easy to tell from a correct one.
void Invert(const TFilterArea&, CImageTile32& t) {
  for (int y = 0; y < t.Height(); y += 3)
    for (int x = 0; x < t.Width(); x += 3) t.SetPixel(x, y, t.GetPixel(x, y) ^ 0x00FFFFFFu);
}

// Edits are picked by index and run in any order, so each has to cope with whatever layers, sizes
// and selection the earlier ones left. Where an edit needs several random numbers they are drawn
// into named variables first, since the order in which arguments are evaluated is not fixed and a
// seed must repeat its case. Adding or moving an entry changes what each seed does.
const std::vector<TEdit>& Edits() {
  static const std::vector<TEdit> edits = {
      {"select rect",
       [](TPage& p, refrandom::Rng& r) {
         const NRECT a = RandomRect(r, p.doc);
         SelectRect(&p.host, nullptr, a.x, a.y, a.width, a.height, a.width, a.height,
                    r.Int(0, 2));
       }},
      {"select ellipse",
       [](TPage& p, refrandom::Rng& r) {
         const NRECT a = RandomRect(r, p.doc);
         SelectEllipse(&p.host, nullptr, a.x, a.y, a.width, a.height, a.width, a.height,
                       r.Int(0, 2));
       }},
      {"select all", [](TPage& p, refrandom::Rng&) { SelectAll(&p.host, nullptr); }},
      {"select none", [](TPage& p, refrandom::Rng&) { SelectClear(&p.host, nullptr); }},
      {"select inverse", [](TPage& p, refrandom::Rng&) { SelectInverse(&p.host, nullptr); }},
      {"selection moved",
       [](TPage& p, refrandom::Rng& r) {
         const int dx = r.Int(-40, 40);
         const int dy = r.Int(-40, 40);
         MoveSelection(&p.host, nullptr, dx, dy);
       }},
      {"selection widened",
       [](TPage& p, refrandom::Rng& r) {
         SelectExtend(&p.host, nullptr, r.Int(1, 6), nullptr);
       }},
      {"fill selected",
       [](TPage& p, refrandom::Rng& r) { FillSelected(&p.host, nullptr, RandomColour(r)); }},
      {"clear selected", [](TPage& p, refrandom::Rng&) { ClearSelected(&p.host, nullptr); }},
      {"bucket",
       [](TPage& p, refrandom::Rng& r) {
         const int x = r.Int(0, p.doc.GetWidth() - 1);
         const int y = r.Int(0, p.doc.GetHeight() - 1);
         const uint32_t color = RandomColour(r);
         const int extension = r.Int(0, 2);
         FillBucket(&p.host, nullptr, x,
                    y, color, 0, extension, nullptr);
       }},
      {"gradation",
       [](TPage& p, refrandom::Rng& r) {
         const int x0 = r.Int(0, 600);
         const int y0 = r.Int(0, 400);
         const int x1 = r.Int(0, 600);
         const int y1 = r.Int(0, 400);
         DrawGradation(&p.host, nullptr, x0, y0, x1,
                       y1, nullptr);
       }},
      {"filter",
       [](TPage& p, refrandom::Rng&) {
         // The current layer can have any of the three pixel depths by now, so the filter brings a
         // function for each. Each of them changes only some of the pixels.
         TLayerFilter f;
         f.label = "Filter";
         f.run32 = Invert;
         f.run8 = [](const TFilterArea&, CImageTile8& t) {
           for (int y = 0; y < t.Height(); y += 2)
             for (int x = 0; x < t.Width(); x += 2) t.SetPixel(x, y, uint8_t(255 - t.GetPixel(x, y)));
         };
         f.run1 = [](const TFilterArea&, CImageTile1& t) {
           for (int y = 0; y < t.Height(); y += 2)
             for (int x = 0; x < t.Width(); x += 2) t.SetPixel(x, y, t.GetPixel(x, y) ? 0 : 1);
         };
         ApplyLayerFilter(&p.host, nullptr, f);
       }},
      {"mirror layer", [](TPage& p, refrandom::Rng&) { MirrorLayer(&p.host, nullptr); }},
      {"flip layer", [](TPage& p, refrandom::Rng&) { FlipLayerVertical(&p.host, nullptr); }},
      {"homogenize",
       [](TPage& p, refrandom::Rng& r) {
         HomogenizeLayer(&p.host, nullptr, uint8_t(r.Int(0, 255)), nullptr);
       }},
      {"extend", [](TPage& p, refrandom::Rng&) { ExtendLayer(&p.host, nullptr, 2, nullptr); }},
      {"paste",
       [](TPage& p, refrandom::Rng& r) {
         const int width = r.Int(20, 200);
         const int height = r.Int(20, 200);
         CImage32 image(width, height);
         for (int y = 0; y < image.Height(); ++y)
           for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, Hash(x, y, 9) | 0xFF000000u);
         const int copyOriginX = r.Int(0, 300);
         const int copyOriginY = r.Int(0, 200);
         p.host.system.SetCopyOrigin(copyOriginX, copyOriginY);
         p.host.system.SetCopySource(&p.doc);
         PasteImage32(&p.host, image, "Paste");
       }},
      {"layer added",
       [](TPage& p, refrandom::Rng& r) { AddLayerCommand(p.doc, p.host.undo, r.Int(0, 2)); }},
      {"layer duplicated",
       [](TPage& p, refrandom::Rng&) { DuplicateLayerCommand(p.doc, p.host.undo); }},
      {"layer deleted", [](TPage& p, refrandom::Rng&) { DeleteLayerCommand(p.doc, p.host.undo); }},
      {"layer deleted and another added",
       [](TPage& p, refrandom::Rng& r) {
         // Both steps run within one edit, so no repaint can fall between them. A view that judged
         // by the number of layers alone could take the new layer for the old one.
         if (DeleteLayerCommand(p.doc, p.host.undo))
           AddLayerCommand(p.doc, p.host.undo, r.Int(0, 2));
       }},
      {"layer combined",
       [](TPage& p, refrandom::Rng& r) { CombineLayerCommand(p.doc, p.host.undo, r.Chance(0.5)); }},
      {"layer converted",
       [](TPage& p, refrandom::Rng& r) {
         const int conversion = r.Int(0, 4);
         const bool applyColour = r.Chance(0.5);
         const uint32_t colour = RandomColour(r);
         ConvertLayerCommand(p.doc, p.host.undo, conversion, applyColour, colour,
                             nullptr);
       }},
      {"layer masks",
       [](TPage& p, refrandom::Rng& r) { MaskLayerCommand(p.doc, p.host.undo, r.Int(0, 1)); }},
      {"layer colour",
       [](TPage& p, refrandom::Rng& r) {
         const int index = r.Int(0, p.doc.GetLayerCount() - 1);
         const uint32_t colour = RandomColour(r) | 0xFF000000u;
         ColorToLayerCommand(p.doc, p.host.undo, index,
                             colour);
       }},
      {"layer halftone",
       [](TPage& p, refrandom::Rng& r) {
         const int index = r.Int(0, p.doc.GetLayerCount() - 1);
         const TMangaLayerProp saved = p.doc.GetLayer(index)->GetProperties();
         THalftoneKept kept;
         const int type = r.Int(0, 3);
         const auto lines = std::to_string(r.Int(20, 80));
         FinishHalftoneDialog(p.doc, p.host.undo, index, saved, true, type,
                              lines, kept);
       }},
      {"layer halftone live",
       [](TPage& p, refrandom::Rng& r) {
         THalftoneKept kept;
         const int index = r.Int(0, p.doc.GetLayerCount() - 1);
         const int type = r.Int(0, 3);
         const auto lines = std::to_string(r.Int(20, 80));
         ApplyHalftoneLive(p.doc, index, type,
                           lines, kept);
       }},
      {"layer resized",
       [](TPage& p, refrandom::Rng& r) {
         const int w = r.Int(100, 700);
         const int h = r.Int(100, 500);
         ResizeLayerCommand(p.doc, p.host.undo, w, h, nullptr);
       }},
      {"layer moved in the stack",
       [](TPage& p, refrandom::Rng& r) {
         const int n = p.doc.GetLayerCount();
         const int from = r.Int(0, n - 1), to = r.Int(0, n - 1);
         // A move onto itself is dropped before anything is recorded, so it leaves no empty undo
         // step. Otherwise the step is pushed before the stack changes, and with the same order of
         // arguments as the move: target first, then source.
         if (from == to) return;
         p.host.undo.PushLayerMove(to, from, "Layer (Insert)");
         p.doc.GetLayers().Move(to, from);
         p.doc.InvalidateAll();
       }},
      {"layer shown or hidden",
       [](TPage& p, refrandom::Rng& r) {
         CMangaLayer& l = *p.doc.GetLayer(r.Int(0, p.doc.GetLayerCount() - 1));
         // Neither an undo step nor an invalidate follows, so the next frame has to notice the
         // changed property by itself.
         l.GetProperties().visible = !l.IsVisible();
       }},
      {"layer property dialog",
       [](TPage& p, refrandom::Rng& r) {
         const int index = r.Int(0, p.doc.GetLayerCount() - 1);
         CMangaLayer& l = *p.doc.GetLayer(index);
         // The properties are recorded before the switch alters one of them, so that undo has the
         // old values to return to.
         p.host.undo.PushLayerProperty(index, l.GetProperties(), "Layer Property");
         TMangaLayerProp& prop = l.GetProperties();
         switch (r.Int(0, 3)) {
           case 0: prop.alpha = uint8_t(r.Int(0, 255)); break;
           case 1: prop.mode = r.Int(0, 5); break;
           case 2: prop.draft = !prop.draft; break;
           default: prop.clipping = !prop.clipping;
         }
       }},
      {"current layer", [](TPage& p, refrandom::Rng& r) {
         p.doc.SetCurrentLayer(r.Int(0, p.doc.GetLayerCount() - 1));
       }},
      {"layer offset",
       [](TPage& p, refrandom::Rng& r) {
         const int x = r.Int(-30, 30);
         const int y = r.Int(-30, 30);
         p.doc.GetCurrentLayer()->SetOffset(x, y);
         p.doc.InvalidateAll();
       }},
      {"undo", [](TPage& p, refrandom::Rng&) { p.host.undo.UndoRedo(0, p.doc, nullptr); }},
      {"redo", [](TPage& p, refrandom::Rng&) { p.host.undo.UndoRedo(1, p.doc, nullptr); }},
      {"undo twice",
       [](TPage& p, refrandom::Rng&) {
         p.host.undo.UndoRedo(0, p.doc, nullptr);
         p.host.undo.UndoRedo(0, p.doc, nullptr);
       }},
      {"canvas turned",
       [](TPage& p, refrandom::Rng& r) {
         // The recorded steps belong to the canvas as it was before the turn, so they are dropped
         // and a later undo edit cannot apply them to the turned one.
         p.host.undo.Clear();
         p.doc.RotateCanvas(r.Int(kCanvasMirror, kCanvasFlip), nullptr);
       }},
      {"stroke",
       [](TPage& p, refrandom::Rng& r) {
         CMangaLayer& l = *p.doc.GetCurrentLayer();
         const NRECT a = RandomRect(r, p.doc);
         if (l.GetType() == kLayer32) FillRect(l.GetTile32(), a.x, a.y, a.width, a.height, RandomColour(r));
         if (l.GetType() == kLayer8) FillRect(l.GetTile8(), a.x, a.y, a.width, a.height, uint8_t(r.Int(0, 255)));
         if (l.GetType() == kLayer1)
           for (int y = a.y; y < a.y + a.height; ++y)
             for (int x = a.x; x < a.x + a.width; x += 2) l.GetTile1().SetPixel(x, y, 1);
         l.RefreshRect(a.x, a.y, a.width, a.height);
         // Draws only the painted rect, as a brush does, in place of a full repaint. What the rest
         // of the window shows still comes from earlier frames, and the next scroll has to join
         // the two.
         p.view.Render(&p.canvas, a.x, a.y, a.width, a.height, TPaintFlags());
       }},
      {"document reopened",
       [](TPage& p, refrandom::Rng&) {
         p.host.undo.Clear();
         // The engine object stays the same while its contents are replaced, so the view cannot
         // tell the new page from the old by the pointer. The undo list is emptied first because
         // its steps belong to the page that goes away.
         p.doc.NewCanvas(640, 480, kLayer32);
         p.FillBase();
       }},
      {"rulers", [](TPage& p, refrandom::Rng& r) { p.host.system.SetRulerShow(r.Chance(0.5)); }},
      {"checker", [](TPage& p, refrandom::Rng& r) { p.host.system.SetCheckerBackground(r.Chance(0.5)); }},
      {"quick mask", [](TPage& p, refrandom::Rng& r) { p.host.system.SetQuickMask(r.Chance(0.5)); }},
      {"quick mask colour",
       [](TPage& p, refrandom::Rng& r) {
         p.host.system.SetQuickMaskColor(RandomColour(r) | 0xFF000000u);
         p.host.system.SetQuickMaskAlpha(uint8_t(r.Int(0, 255)));
       }},
      {"selection display",
       [](TPage& p, refrandom::Rng& r) { p.host.system.SetSelectionDisplay(r.Int(0, 3)); }},
      {"selection colour",
       [](TPage& p, refrandom::Rng& r) {
         p.host.system.SetSelectColorValue(RandomColour(r) | 0xFF000000u);
         p.host.system.SetSelectColorAlpha(uint8_t(r.Int(0, 255)));
       }},
  };
  return edits;
}

// The last entry is the number of kinds and serves as the upper bound of the random choice. The
// names below follow the same order, so a new kind has to be added to both.
enum TScroll { kNavigator, kHand, kWheel, kKeys, kScrollKinds };
const char* const kScrollNames[] = {"navigator drag", "hand drag", "wheel", "keys"};

TEST(ScrollReuseReference, RandomEditsBetweenAndDuringScrollsShow) {
  const double zooms[] = {0.5, 1, 0.3, 0.25, 2};
  const std::vector<TEdit>& edits = Edits();
  const int cases = refrandom::Cases(8);
  for (int c = 0; c < cases; ++c) {
    // Each case has its own fixed seed, so a failure can be repeated from the case number in the
    // trace: case 3 uses 7004.
    refrandom::Rng rng(uint32_t(7001 + c));
    // The zooms repeat every 5 cases and the turned view comes every third, so the pairs repeat
    // only after 15. Case 2 is turned at zoom 0.3, while zoom 0.5 is upright in case 0 and turned
    // in case 5.
    TPage p(zooms[c % 5], c % 3 == 2 ? 0.6 : 0);
    std::vector<std::string> log;
    auto edit = [&] {
      const TEdit& e = edits[size_t(rng.Int(0, int(edits.size()) - 1))];
      log.push_back(e.name);
      e.run(p, rng);
      // Half of the edits are left without a repaint, so that the change first has to show in a
      // frame that a scroll draws.
      if (rng.Chance(0.5)) {
        p.view.Redraw(&p.canvas);
        log.push_back("repaint");
        EXPECT_EQ(p.Difference(), "") << "after the repaint";
      }
    };
    for (int step = 0; step < 30; ++step) {
      for (int k = rng.Int(0, 2); k > 0; --k) edit();
      const int kind = rng.Int(0, kScrollKinds - 1);
      log.push_back(kScrollNames[kind]);
      SCOPED_TRACE("case " + std::to_string(c) + " step " + std::to_string(step) + ": " + [&] {
        std::string s;
        for (const std::string& l : log) s += l + ", ";
        return s;
      }());
      int nx = 50, ny = 50;
      // A scroll image made at a fractional scroll and shifted is not the
      // one made anew at the new place: those frames are not compared.
      const double sx0 = p.view.GetViewInfo().GetScrollX(), sy0 = p.view.GetViewInfo().GetScrollY();
      // Read before the press, since that is the scroll at which the hand drag makes its image. A
      // scroll of 12.5 gives false and 12 gives true.
      const bool wholeStart = sx0 == std::trunc(sx0) && sy0 == std::trunc(sy0);
      if (kind == kNavigator) {
        p.navi.MouseDown(&p.panel, &p.canvas, &p.view, &p.controller, nx, ny,
                         CMangaNaviView::kLeftButton);
      } else if (kind == kHand) {
        TPaintFlags paint;
        paint.cached = 1;
        paint.refresh = 1;
        p.view.Paint(&p.canvas, paint);
      }
      const int moves = rng.Int(1, 5);
      for (int m = 0; m < moves; ++m) {
        // The first move follows the press directly, so the drag has started to reuse its picture
        // before an edit can come in the middle of it.
        if (m > 0 && rng.Chance(0.3)) edit();
        const int dx = rng.Int(-20, 20), dy = rng.Int(-20, 20);
        switch (kind) {
          case kNavigator:
            // Integer division cuts the steps to between -2 and 2 panel pixels, as one of them
            // stands for more than 6 page pixels. A step of 7 becomes 0, so a move that stays in
            // place is covered as well.
            nx += dx / 8, ny += dy / 8;
            p.navi.MouseMove(&p.panel, &p.canvas, &p.view, &p.controller, nx, ny,
                             CMangaNaviView::kLeftButton);
            EXPECT_EQ(p.Difference(), "") << "navigator move " << m;
            break;
          case kHand: {
            p.view.GetViewInfo().ScrollByScreenDelta(dx, dy);
            TPaintFlags paint;
            paint.cached = 1;
            p.view.Paint(&p.canvas, paint);
            if (wholeStart && ShowsScrollImageAsMade(p.view)) {
              EXPECT_EQ(p.CachedDifference(), "") << "hand move " << m;
            }
            break;
          }
          case kWheel:
            p.view.GetViewInfo().ScrollByScreenDelta(dx, dy);
            p.view.Redraw(&p.canvas);
            EXPECT_EQ(p.Difference(), "") << "wheel " << m;
            break;
          default: {
            double x, y;
            p.view.GetViewCenter(x, y);
            p.view.CenterOnAndRedraw(&p.canvas, std::trunc(x) + dx, std::trunc(y) + dy, true);
            EXPECT_EQ(p.Difference(), "") << "key " << m;
          }
        }
      }
      // Only the two drags have a release. Wheel and key scrolls have already been compared with a
      // full render at each move.
      if (kind == kNavigator) {
        p.navi.MouseUp(&p.panel, &p.canvas, &p.view, &p.controller);
        EXPECT_EQ(p.Difference(), "") << "navigator release";
      } else if (kind == kHand) {
        p.view.GetViewInfo().SnapScrollToPixels();
        p.view.Redraw(&p.canvas);
        p.view.ForgetScrollImage();
        EXPECT_EQ(p.Difference(), "") << "hand release";
      }
      // Ends the whole test at the first step that fails. Later frames build on the wrong one and
      // would only repeat the failure, with an ever longer log.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The layer menu's quarter turns repaint the window (its resize) before the
// document is marked modified: the turned pixels alone must show.
TEST(ScrollReuseReference, ALayerTurnedShowsAtTheNextRepaint) {
  for (int depth : {kConvertTo32bpp, kConvertTo8bpp, kConvertTo1bpp})
    for (int kind : {0, 1, 2}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " turn " + std::to_string(kind));
      TPage p(0.5, 0);
      ConvertLayerCommand(p.doc, p.host.undo, depth, false, 0, nullptr);
      p.view.Redraw(&p.canvas);
      // A scroll after the full redraw makes the view keep its composite with the layer as yet
      // unturned, which the next line asserts. That is the picture that must not come back after
      // the turn.
      p.view.CenterOnAndRedraw(&p.canvas, 300, 250, true);
      ASSERT_TRUE(p.view.IsCompositeKept());
      CMangaLayer& layer = *p.doc.GetCurrentLayer();
      p.host.undo.PushLayer(layer, p.doc.GetCurrentLayerIndex(), "Layer (Rotate)");
      // The pixels are turned directly in the layer, and no call here invalidates the document
      // before the redraw below. The undo step above has to come first, while the layer is still
      // unturned.
      TurnLayerQuarter(layer, kind);
      p.doc.TakeLayerCopy();
      p.view.SetSize(p.view.GetViewWidth(), p.view.GetViewHeight());
      p.view.Redraw(&p.canvas);
      EXPECT_EQ(p.Difference(), "");
    }
}

// A document window given another document shows it, even one made where
// the last one was.
TEST(ScrollReuseReference, AnotherDocumentInTheSamePlaceShows) {
  TPage p(0.5, 0);
  // The optional holds the engine within itself, so the one emplaced after the reset lies at the
  // same address as the first. A view that knew its document by address alone would take the two
  // for one.
  std::optional<CMangaEngine> doc;
  doc.emplace(nullptr, &p.host.system);
  const auto open = [&](uint32_t colour) {
    doc->NewCanvas(640, 480, kLayer32);
    FillRect(doc->GetLayer(0)->GetTile32(), 0, 0, 640, 480, colour);
    doc->GetLayer(0)->RefreshAll();
  };
  open(0xFF2040C0);
  p.view.SetEngine(&*doc);
  p.view.Redraw(&p.canvas);
  p.view.CenterOnAndRedraw(&p.canvas, 300, 250, true);
  ASSERT_TRUE(p.view.IsCompositeKept());
  // The view lets go of the document before it is destroyed, so that it does not hold a pointer to
  // a dead object in between.
  p.view.SetEngine(nullptr);
  doc.reset();
  doc.emplace(nullptr, &p.host.system);
  open(0xFFC04020);
  p.view.SetEngine(&*doc);
  // Goes straight to a scroll with no full redraw before it, as this is the path that would reuse
  // the old composite. Any of the first document's colour left in the window then shows as a
  // difference.
  p.view.CenterOnAndRedraw(&p.canvas, 310, 250, true);
  CMangaView fresh;
  fresh.SetRenderImagesReserved(false);
  p.SetUpFresh(fresh);
  // Has to come after SetUpFresh, which attaches the view to the page's own document.
  fresh.SetEngine(&*doc);
  CFakeWindowSurface window(p.view.GetViewWidth(), p.view.GetViewHeight());
  fresh.Redraw(&window);
  EXPECT_EQ(p.Compare(window.Presented()), "");
  // The local document is destroyed before the page, as it was declared after it, so the page's
  // view is given back its own document first.
  p.view.SetEngine(&p.doc);
}

}  // namespace
}  // namespace gesk
