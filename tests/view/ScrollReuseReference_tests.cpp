#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "image/TileBlit.h"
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
  CMangaView* view = nullptr;
  void CenterViewOn(CWindowSurface* wnd, double x, double y, bool fast) override {
    view->CenterOnAndRedraw(wnd, x, y, !fast);
  }
  void ZoomByPercentAt(CWindowSurface* wnd, double x, double y, double percent) override {
    view->GetViewInfo().SetZoom((1.0 - percent * 0.01) * view->GetViewInfo().GetScale());
    view->CenterOnAndRedraw(wnd, x, y, true);
  }
  void RestoreFullView(CWindowSurface* wnd) override {
    view->GetViewInfo().SnapScrollToPixels();
    view->Redraw(wnd);
    view->ForgetScrollImage();
  }
};

uint32_t Hash(int x, int y, uint32_t salt) {
  uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ salt;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12;
  return h;
}

// A page with an opaque 32-bit picture, a grey layer over it and a part
// transparent colour layer on top, shown in a 260 x 180 view; the navigator
// panel 100 x 110 (thumbnail 100 x 75).
struct TDragPage {
  CMangaSystem system;
  CMangaUndo undo;
  std::unique_ptr<CMangaEngine> doc;
  CMangaView view;
  CFakeWindowSurface canvas{260, 180};
  CFakeWindowSurface panel{100, 110};
  CMangaNaviView navi;
  TViewController controller;
  // Set up the fresh view like the kept one where the view itself holds
  // state (a filter preview).
  std::function<void(CMangaView&)> prepareFresh;

  TDragPage(double zoom, double angle) {
    system.SetRulerShow(false);
    system.SetCheckerBackground(false);
    system.SetSelectionDisplay(2);
    doc = std::make_unique<CMangaEngine>(nullptr, &system);
    doc->NewCanvas(1200, 900, kLayer32);
    CMangaLayer& base = *doc->GetCurrentLayer();
    for (int y = 0; y < 900; y += 6)
      for (int x = 0; x < 1200; x += 6)
        FillRect(base.GetTile32(), x, y, 6, 6, 0xFF000000u | (Hash(x, y, 1) & 0xFFFFFF));
    base.RefreshAll();
    CMangaLayer& grey = AddCanvasLayer(*doc, kLayer8);
    for (int k = 0; k < 60; ++k)
      FillRect(grey.GetTile8(), int(Hash(k, 0, 2) % 1150), int(Hash(k, 1, 2) % 850), 50, 40,
               uint8_t(Hash(k, 2, 2)));
    grey.GetProperties().alpha = 200;
    grey.RefreshAll();
    CMangaLayer& top = AddCanvasLayer(*doc, kLayer32);
    for (int x = 0; x < 1200; x += 30)
      FillRect(top.GetTile32(), x, 0, 12, 900, 0x80000000u | (Hash(x, 3, 3) & 0xFFFFFF));
    top.SetOffset(7, -5);
    top.RefreshAll();
    view.SetEngine(doc.get());
    view.Resize(260, 180);
    view.GetViewInfo().SetZoom(zoom);
    view.GetViewInfo().SetAngle(angle);
    controller.view = &view;
    navi.SetTopOffset(10);
    navi.Resize(&view, 100, 110, false);
    view.CenterOn(600, 450);
    view.Redraw(&canvas);
  }

  CMangaLayer& Layer(int i) { return *doc->GetLayer(i); }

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
    CMangaView fresh;
    fresh.SetEngine(doc.get());
    fresh.Resize(view.GetViewWidth(), view.GetViewHeight());
    CMangaViewInfo& info = fresh.GetViewInfo();
    info.SetZoom(view.GetViewInfo().GetScale());
    info.SetAngle(view.GetViewInfo().GetAngle());
    if (view.GetViewInfo().IsMirrored()) info.FlipMirror();
    info.SetScroll(view.GetViewInfo().GetScrollX(), view.GetViewInfo().GetScrollY());
    if (prepareFresh) prepareFresh(fresh);
    fresh.UpdateVectorLayers(true, false, -1);
    CFakeWindowSurface freshWindow(view.GetViewWidth(), view.GetViewHeight());
    fresh.Redraw(&freshWindow);
    const CImage32& a = canvas.Presented();
    const CImage32& b = freshWindow.Presented();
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

void PaintStep(TDragPage& p, int layer, uint32_t colour) {
  CMangaLayer& l = p.Layer(layer);
  p.undo.PushRect32(l.GetTile32(), NRECT(300, 200, 600, 500), layer, "Draw");
  FillRect(l.GetTile32(), 300, 200, 600, 500, colour);
  l.RefreshRect(300, 200, 600, 500);
}

void Select(TDragPage& p, const NRECT& r) {
  CMangaSelect& s = *p.doc->GetCurrentSelection();
  FillRect(s.GetMask(), r.x, r.y, r.width, r.height, 255);
  s.RefreshRect(r.x, r.y, r.width, r.height);
}

const std::vector<TChange>& Changes() {
  static const std::vector<TChange> changes = {
      {"undo key",
       [](TDragPage& p) {
         p.undo.UndoRedo(0, *p.doc, nullptr);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"redo key",
       [](TDragPage& p) {
         p.undo.UndoRedo(0, *p.doc, nullptr);
         p.view.Redraw(&p.canvas);
         p.undo.UndoRedo(1, *p.doc, nullptr);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer hidden",
       [](TDragPage& p) {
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
         FillRect(p.Layer(2).GetTile32(), 0, 0, 1200, 900, 0xFF2050A0);
         p.Layer(2).RefreshAll();
         p.view.Redraw(&p.canvas);
       },
       true},
      {"filter preview",
       [](TDragPage& p) {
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
         p.canvas.SetClientSize(300, 150);
         p.view.SetSize(300, 150);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"wheel zoom", [](TDragPage& p) { p.view.ZoomInAt(&p.canvas, 40, 30); }, true},
      {"zoom key", [](TDragPage& p) { p.view.ZoomOutCentred(&p.canvas); }, true},
      {"rotation", [](TDragPage& p) { p.view.SetRotation(&p.canvas, 0.4, true); }, true},
      {"rotation step, fast", [](TDragPage& p) { p.view.RotateBy(&p.canvas, 0.2); }, false},
      {"checker turned on",
       [](TDragPage& p) {
         p.Layer(0).GetProperties().visible = 0;
         p.system.SetCheckerBackground(true);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer added",
       [](TDragPage& p) {
         int index = 0;
         CMangaLayer* l = p.doc->InsertLayer32(index);
         FillRect(l->GetTile32(), 100, 100, 1000, 700, 0xC0FF8000);
         l->RefreshAll();
         p.view.Redraw(&p.canvas);
       },
       true},
      {"layer deleted",
       [](TDragPage& p) {
         p.doc->DeleteLayer(0);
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
         v->GetRect() = NRECT(200, 150, 800, 600);
         p.view.UpdateVectorLayers(true, false, -1);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"quick mask",
       [](TDragPage& p) {
         Select(p, NRECT(0, 0, 1200, 900));
         p.system.SetQuickMask(true);
         p.view.Redraw(&p.canvas);
       },
       true},
      {"selection changed",
       [](TDragPage& p) {
         Select(p, NRECT(250, 150, 700, 600));
         p.view.Redraw(&p.canvas);
       },
       true},
      {"stroke (partial render)",
       [](TDragPage& p) {
         FillRect(p.Layer(2).GetTile32(), 500, 400, 200, 100, 0xFFFF0000);
         p.Layer(2).RefreshRect(500, 400, 200, 100);
         p.view.Render(&p.canvas, 507, 395, 200, 100, TPaintFlags());
       },
       true},
  };
  return changes;
}

struct TViewCase {
  double zoom, angle;
};

TEST(ScrollReuseReference, EveryChangeDuringANavigatorDragShows) {
  const TViewCase views[] = {{0.5, 0}, {1, 0}, {0.3, 0}, {0.25, 0.7}};
  for (const TViewCase& vc : views) {
    for (const TChange& c : Changes()) {
      SCOPED_TRACE(std::string(c.name) + " zoom " + std::to_string(vc.zoom) + " angle " +
                   std::to_string(vc.angle));
      TDragPage p(vc.zoom, vc.angle);
      PaintStep(p, 2, 0xFF00C0C0);  // something to undo
      p.view.Redraw(&p.canvas);
      p.Down(40, 50);
      p.Move(42, 51);
      p.Move(45, 53);
      ASSERT_TRUE(p.view.IsCompositeKept());
      c.change(p);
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
  bool cachedMoves;
};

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
  fresh.SetEngine(p.doc.get());
  CMangaViewInfo& info = fresh.GetViewInfo();
  info.SetZoom(p.view.GetViewInfo().GetScale());
  info.SetAngle(p.view.GetViewInfo().GetAngle());
  if (p.view.GetViewInfo().IsMirrored()) info.FlipMirror();
  fresh.Resize(p.view.GetViewWidth(), p.view.GetViewHeight());
  info.SetScroll(p.view.GetViewInfo().GetScrollX(), p.view.GetViewInfo().GetScrollY());
  if (p.prepareFresh) p.prepareFresh(fresh);
  CFakeWindowSurface freshWindow(p.view.GetViewWidth(), p.view.GetViewHeight());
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
  if (view.GetScrollImageOriginX() == int(std::trunc(info.GetScrollX())) &&
      view.GetScrollImageOriginY() == int(std::trunc(info.GetScrollY())))
    return true;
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
       p.view.CenterOnAndRedraw(&p.canvas, std::trunc(x) + dx, std::trunc(y) + dy, true);
     },
     [](TDragPage&) {}, false},
    {"wheel scroll", [](TDragPage&) {},
     [](TDragPage& p, int dx, int dy) {
       p.view.GetViewInfo().ScrollByScreenDelta(dx * 7, dy * 5);
       p.view.Redraw(&p.canvas);
     },
     [](TDragPage&) {}, false},
};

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
            EXPECT_EQ(p.Difference(), "") << what;
          } else if (ShowsScrollImageAsMade(p.view)) {
            EXPECT_EQ(CachedDifference(p), "") << what;
          }
        }
        kind.up(p);
        EXPECT_EQ(p.Difference(), "") << "release";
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
  p.navi.MouseUp(&p.panel, &otherWindow, &otherView, &otherController);
  // Back on the first document: a layer hidden, then a scroll by the keys
  // and another by the navigator's buttons' way (a plain full render).
  p.Layer(0).GetProperties().visible = 0;
  p.view.Redraw(&p.canvas);
  EXPECT_EQ(p.Difference(), "");
  p.view.CenterOnAndRedraw(&p.canvas, 650, 470, true);
  EXPECT_EQ(p.Difference(), "");
  p.Layer(1).GetProperties().visible = 0;
  p.view.CenterOnAndRedraw(&p.canvas, 640, 460, true);
  EXPECT_EQ(p.Difference(), "");
}

}  // namespace
}  // namespace gesk
