#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "base/Parallel.h"
#include "document/LayerCommands.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "platform/Platform.h"
#include "support/RandomDocument.h"
#include "support/ViewDocument.h"
#include "support/WindowUndoView.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

using randomdoc::Rand;

// Where two images first differ, as text; empty when they are the same.
std::string Difference(const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return "size " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " vs " +
           std::to_string(b.Width()) + "x" + std::to_string(b.Height());
  for (int y = 0; y < a.Height(); ++y) {
    const uint32_t* p = a.RowAddress(y);
    const uint32_t* q = b.RowAddress(y);
    if (!std::equal(p, p + a.Width(), q))
      return "at " + std::to_string(std::mismatch(p, p + a.Width(), q).first - p) + "," +
             std::to_string(y);
  }
  return "";
}

// A raster layer under a vector layer of rectangles, edited and viewed one
// random step after another in a view that keeps its vector cache.
struct TVectorSession {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  Rand rnd;
  int vw = 0, vh = 0;
  std::unique_ptr<TViewDocument> page;
  CMangaSystem& system;
  CMangaEngine& doc;
  CMangaView& view;
  CFakeWindowSurface window{1, 1};
  CMangaUndo undo;
  CWindowUndoView undoView{view, window};
  int vectorIndex = 0;

  // A page of random size with a blank raster layer, seen in a view of
  // random size.
  explicit TVectorSession(uint32_t seed)
      : rnd(seed), page(NewPage()), system(page->system), doc(page->engine), view(page->view) {
    system.GetGridSettings().SetShow(false);
    AddCanvasLayer(doc, kLayerVector);
    vectorIndex = doc.GetLayerCount() - 1;
    for (int k = rnd.Int(1, 6); k > 0; --k) AddObject();
    window.SetClientSize(vw, vh);
    view.GetViewInfo().SetZoom(system.GetZoomTable()[size_t(rnd.Int(3, 16))]);
    const auto [centreX, centreY] = rnd.IntTwo(0, doc.GetWidth(), 0, doc.GetHeight());
    view.CenterOn(centreX, centreY);
  }

  // The page's size, then the view's.
  std::unique_ptr<TViewDocument> NewPage() {
    const auto [pageW, pageH] = rnd.IntTwo(200, 700, 150, 600);
    const auto [viewW, viewH] = rnd.IntTwo(90, 300, 70, 240);
    vw = viewW, vh = viewH;
    return std::make_unique<TViewDocument>(pageW, pageH, vw, vh);
  }

  CMangaLayer& Layer() { return *doc.GetLayer(vectorIndex); }
  CVectorList& Objects() { return Layer().GetVectorList(); }

  // A rectangle of random place, size, colour and opacity (often opaque,
  // sometimes hidden, now and then past the page's edges).
  void Randomise(CMangaVector& v) {
    v.GetProp().kind = 1;
    v.GetProp().visible = rnd.Chance(85);
    v.GetProp().color = rnd.Colour();
    v.GetProp().alpha = rnd.Chance(30) ? 255 : uint8_t(rnd.Byte());
    const auto [x, y] = rnd.IntTwo(-60, doc.GetWidth(), -60, doc.GetHeight());
    const auto [w, h] = rnd.IntTwo(1, 220, 1, 220);
    v.GetRect() = NRECT(x, y, w, h);
  }

  void AddObject() {
    const int k = rnd.Int(0, Objects().GetCount());
    CMangaVector* v = doc.InsertVectorObject(&Layer(), k);
    if (!v) return;
    Randomise(*v);
    undo.PushVectorAdd(vectorIndex, k, "Add");
  }

  int AnyObject() { return rnd.Int(0, Objects().GetCount() - 1); }

  void Step(int pick) {
    const int n = Objects().GetCount();
    if (pick < 14 && n > 0) {  // moved or resized, with its undo step
      const int k = AnyObject();
      CMangaVector& v = *Objects().GetItem(k);
      undo.PushVectorObject(v, vectorIndex, k, "Move");
      NRECT& r = v.GetRect();
      if (rnd.Chance(60))
        r.x += rnd.Int(-50, 50), r.y += rnd.Int(-50, 50);
      else
        r.width = rnd.Int(1, 250), r.height = rnd.Int(1, 250);
    } else if (pick < 22 && n > 0) {  // recoloured, made see-through, hidden or shown
      CMangaVector& v = *Objects().GetItem(AnyObject());
      switch (rnd.Int(0, 2)) {
        case 0:
          v.GetProp().color = rnd.Colour();
          break;
        case 1:
          v.GetProp().alpha = rnd.Chance(30) ? 255 : uint8_t(rnd.Byte());
          break;
        default:
          v.GetProp().visible ^= 1;
          break;
      }
    } else if (pick < 28) {
      AddObject();
    } else if (pick < 33 && n > 0) {
      const int k = AnyObject();
      undo.PushVectorDelete(*Objects().GetItem(k), vectorIndex, k, "Delete");
      Objects().Delete(k);
    } else if (pick < 36 && n > 1) {  // brought forward or sent back
      const int from = AnyObject(), to = AnyObject();
      if (from != to) {
        undo.PushVectorReorder(vectorIndex, to, from, "Order");
        Objects().Move(to, from);
      }
    } else if (pick < 40 && n > 0) {  // turned or rounded, and back: drawn as a shape
      CMangaVector& v = *Objects().GetItem(AnyObject());
      if (rnd.Chance(50))
        v.SetRotation(v.GetRotation() == 0.0 ? rnd.Int(1, 300) / 100.0 : 0.0);
      else
        v.GetProp().round ^= 1;
    } else if (pick < 50) {
      undo.UndoRedo(rnd.Chance(65) ? 0 : 1, doc, &undoView);
    } else if (pick < 60) {  // to any zoom of the table, in or out
      view.SetZoomCentred(&window, system.GetZoomTable()[size_t(rnd.Int(0, 18))]);
    } else if (pick < 85) {  // lines, pages, odd amounts, both ways
      const int step = rnd.Chance(40) ? 16 : rnd.Chance(40) ? vw : rnd.Int(1, 90);
      const int across = rnd.Chance(50) ? step : -step;
      view.GetViewInfo().ScrollBy(across, rnd.Int(-3, 3) * 16);
    } else if (pick < 92) {  // mirrored, or turned by a quarter, any angle or back
      const double turns[] = {0.0, std::numbers::pi / 2, rnd.Int(1, 628) / 100.0};
      if (rnd.Chance(35))
        view.ToggleMirror(&window);
      else
        view.SetRotation(&window, turns[rnd.Int(0, 2)], true);
    }
    doc.MarkModified();
    view.Redraw(&window);
  }
};

// After a few random steps, the view's vector cache and its picture; then
// a view that keeps nothing draws the same state (which draws the layer's
// cache anew) and both must match, pixel for pixel.
std::string Mismatch(TVectorSession& s) {
  CImage32 cache(s.Layer().GetViewCache());
  CImage32 picture(s.view.GetCanvasImage());
  CMangaView fresh;
  fresh.SetRenderImagesReserved(false);
  fresh.SetFillsComposedStraight(false);  // its caches blitted
  CFakeWindowSurface window(s.vw, s.vh);
  fresh.SetEngine(&s.doc);
  fresh.Resize(s.vw, s.vh);
  const CMangaViewInfo& info = s.view.GetViewInfo();
  fresh.GetViewInfo().SetZoom(info.GetScale());
  fresh.GetViewInfo().SetScroll(info.GetScrollX(), info.GetScrollY());
  fresh.GetViewInfo().SetAngle(info.GetAngle());
  if (info.IsMirrored()) fresh.GetViewInfo().FlipMirror();
  fresh.Redraw(&window);
  std::string d = Difference(cache, s.Layer().GetViewCache());
  if (!d.empty()) return "vector cache differs " + d;
  d = Difference(picture, fresh.GetCanvasImage());
  if (!d.empty()) return "picture differs " + d;
  return "";
}

// Rectangles moved, resized, recoloured, hidden, added, deleted, reordered,
// turned into shapes and back, undone and redone, under zooms, scrolls by
// lines, pages and odd amounts, turns and mirrors: the vector cache the view
// keeps and redraws in part holds what a fresh render draws, and so does its
// picture, at one thread and at three. The kept pixels are used, the cache
// is painted cell by cell (whole where it moved), the composite draws it
// from its fills (the fresh view blits its cache), the cache is left
// unpainted until it is read (by the check), and the renders between
// checks reach the path with another view's draw between.
TEST(CMangaViewVectorCache, EveryStepDrawsWhatAFreshViewDraws) {
  int64_t kept = 0, cells = 0, repainted = 0, straight = 0, left = 0;
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    for (const int threads : {1, 3}) {
      TVectorSession s(seed * 9173 + 11);
      SetThreadCap(threads);
      s.view.Redraw(&s.window);
      std::string failed = Mismatch(s);
      int step = 0;
      for (; failed.empty() && step < 30; ++step) {
        // Several steps between checks, so that a render follows this
        // view's own last one.
        for (int i = s.rnd.Int(1, 4); i > 0; --i) s.Step(s.rnd.Int(0, 99));
        left += s.Layer().HasViewCacheFillsLeft();
        failed = Mismatch(s);
      }
      straight += s.view.GetFillComposeCount();
      kept += s.view.GetVectorCacheKeptCount();
      cells += s.view.GetFlatCellPaintCount();
      repainted += s.view.GetVectorCacheRepaintCount();
      SetThreadCap(0);
      EXPECT_EQ(failed, "") << "seed " << seed << " threads " << threads << " step " << step;
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(cells, 0);
  EXPECT_GT(repainted, 0);
  EXPECT_GT(straight, 0);
  EXPECT_GT(left, 0);
}

// The cache of a few rectangles is left unpainted by every render (the
// compose draws them from their fills) and one of many is painted at once
// (the compose blits it from its threads); either way a page step, a line,
// a zoom, an edit and its undo each draw what a fresh view draws, and the
// cache, read after any number of renders, holds what a fresh view paints.
TEST(CMangaViewVectorCache, TheCacheIsPaintedWhenReadOrBlitted) {
  for (const int count : {5, 24}) {
    for (const int threads : {1, 3}) {
      TVectorSession s(uint32_t(count * 7 + threads));
      while (s.Objects().GetCount() < count) s.AddObject();
      for (int k = 0; k < count; ++k) s.Objects().GetItem(k)->GetProp().visible = 1;
      SetThreadCap(threads);
      s.view.SetZoomCentred(&s.window, 0.665);
      s.view.CenterOn(s.doc.GetWidth() / 2, s.doc.GetHeight() / 2);
      s.view.Redraw(&s.window);
      for (int step = 0; step < 14; ++step) {
        switch (step % 5) {
          case 0:  // a third of a page, the page kept in view
            s.view.GetViewInfo().ScrollBy(0, step % 2 ? -s.vh / 3 : s.vh / 3);
            break;
          case 1:  // a line
            s.view.GetViewInfo().ScrollBy(16, 0);
            break;
          case 2:
            s.view.SetZoomCentred(&s.window, s.system.GetZoomTable()[size_t(3 + step % 13)]);
            break;
          case 3:
            s.Step(0);  // moved or resized
            break;
          default:
            s.undo.UndoRedo(0, s.doc, &s.undoView);
            break;
        }
        s.doc.MarkModified();
        const int64_t renders = s.view.GetVectorRenderCount();
        s.view.Redraw(&s.window);
        ASSERT_GT(s.view.GetVectorRenderCount(), renders) << "the page out of view, step " << step;
        EXPECT_EQ(s.Layer().HasViewCacheFillsLeft(), count <= 16)
            << "count " << count << " threads " << threads << " step " << step;
        // Now and then two renders before the cache is read.
        if (step % 3 == 2) continue;
        const std::string d = Mismatch(s);
        EXPECT_EQ(d, "") << "count " << count << " threads " << threads << " step " << step;
        EXPECT_FALSE(s.Layer().HasViewCacheFillsLeft());
      }
      SetThreadCap(0);
    }
  }
}

// A zoom to another scale draws the cache of rectangles whole, cell by
// cell, and what it draws is what a fresh view draws.
TEST(CMangaViewVectorCache, ZoomsDrawTheCacheByCells) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    TVectorSession s(seed * 31 + 5);
    s.view.Redraw(&s.window);
    for (const size_t zoom : {4u, 9u, 15u, 6u}) {
      const double z = s.system.GetZoomTable()[zoom];
      if (z == s.view.GetViewInfo().GetScale()) continue;
      const int64_t before = s.view.GetFlatCellPaintCount();
      s.view.SetZoomCentred(&s.window, z);
      s.view.Redraw(&s.window);
      EXPECT_GT(s.view.GetFlatCellPaintCount(), before) << "seed " << seed << " zoom " << z;
      EXPECT_EQ(Mismatch(s), "") << "seed " << seed << " zoom " << z;
    }
  }
}

// Two views of one document share each vector layer's cache: a view draws
// the cache at its own place and scale, and the other, drawing next, must
// not take what it finds there, nor what it composed before, for its own.

// A view in its own window, with the window's undo.
struct TWindow {
  CMangaView view;
  CFakeWindowSurface window;
  CWindowUndoView undoView{view, window};
  TWindow(CMangaEngine& doc, int w, int h) : window(w, h) {
    view.SetEngine(&doc);
    view.Resize(w, h);
  }
  TWindow(CMangaEngine& doc, std::pair<int, int> size) : TWindow(doc, size.first, size.second) {}
};

// A raster page with vector layers of rectangles, edited one random step
// after another and drawn by either of two views at their own zoom and
// place.
struct TTwoViews {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  Rand rnd;
  TViewDocument page;
  CMangaEngine& doc = page.engine;
  CMangaUndo undo;
  TWindow a, b;

  static TViewDocument NewPage(Rand& rnd) {
    const auto [w, h] = rnd.IntTwo(200, 600, 150, 500);
    return TViewDocument(w, h, 1, 1);
  }

  explicit TTwoViews(uint32_t seed)
      : rnd(seed),
        page(NewPage(rnd)),
        a(doc, rnd.IntTwo(80, 200, 60, 160)),
        b(doc, rnd.IntTwo(80, 200, 60, 160)) {
    page.system.GetGridSettings().SetShow(false);
    for (int n = rnd.Int(1, 3); n > 0; --n) {
      AddCanvasLayer(doc, kLayerVector);
      for (int k = rnd.Int(1, 5); k > 0; --k) AddObject(doc.GetLayerCount() - 1);
    }
    for (TWindow* w : {&a, &b}) {
      w->view.GetViewInfo().SetZoom(page.system.GetZoomTable()[size_t(rnd.Int(3, 16))]);
      const auto [centreX, centreY] = rnd.IntTwo(0, doc.GetWidth(), 0, doc.GetHeight());
      w->view.CenterOn(centreX, centreY);
    }
  }

  int AnyVectorLayer() {
    std::vector<int> found;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
      if (doc.GetLayer(i)->GetType() == kLayerVector) found.push_back(i);
    return found.empty() ? -1 : found[size_t(rnd.Int(0, int(found.size()) - 1))];
  }

  void AddObject(int layer) {
    CVectorList& objects = doc.GetLayer(layer)->GetVectorList();
    const int k = rnd.Int(0, objects.GetCount());
    CMangaVector* v = doc.InsertVectorObject(doc.GetLayer(layer), k);
    if (!v) return;
    v->GetProp().kind = 1;
    v->GetProp().color = rnd.Colour();
    v->GetProp().alpha = rnd.Chance(40) ? 255 : uint8_t(rnd.Byte());
    const auto [x, y] = rnd.IntTwo(-50, doc.GetWidth(), -50, doc.GetHeight());
    const auto [w, h] = rnd.IntTwo(1, 200, 1, 200);
    v->GetRect() = NRECT(x, y, w, h);
    undo.PushVectorAdd(layer, k, "Add");
  }

  // An object moved, resized, recoloured, hidden, rounded or deleted.
  void EditObject(int layer) {
    CVectorList& objects = doc.GetLayer(layer)->GetVectorList();
    if (objects.GetCount() == 0 || rnd.Chance(20)) return AddObject(layer);
    const int k = rnd.Int(0, objects.GetCount() - 1);
    CMangaVector& v = *objects.GetItem(k);
    if (rnd.Chance(15)) {
      undo.PushVectorDelete(v, layer, k, "Delete");
      objects.Delete(k);
      return;
    }
    undo.PushVectorObject(v, layer, k, "Edit");
    switch (rnd.Int(0, 5)) {
      case 0:
        v.GetRect().x += rnd.Int(-40, 40), v.GetRect().y += rnd.Int(-40, 40);
        break;
      case 1:
        v.GetRect().width = rnd.Int(1, 220);
        break;
      case 2:
        v.GetProp().color = rnd.Colour();
        break;
      case 3:
        v.GetProp().alpha = uint8_t(rnd.Byte());
        break;
      case 4:
        v.GetProp().visible ^= 1;
        break;
      default:
        v.GetProp().round ^= 1;
        break;
    }
  }

  TWindow& Either() { return rnd.Chance(50) ? a : b; }

  // One change of the document or of a view, then a draw of either view.
  // Returns the view drawn.
  TWindow& Step() {
    const int pick = rnd.Int(0, 99);
    const int layer = AnyVectorLayer();
    if (pick < 35 && layer >= 0) {
      EditObject(layer);
    } else if (pick < 43 && layer >= 0) {
      TMangaLayerProp& p = doc.GetLayer(layer)->GetProperties();
      undo.PushLayerProperty(layer, p, "Layer");
      if (rnd.Chance(50))
        p.visible ^= 1;
      else
        p.alpha = uint8_t(rnd.Byte());
    } else if (pick < 55 && layer >= 0) {  // deleted, duplicated or added
      doc.SetCurrentLayer(layer);
      switch (rnd.Int(0, 3)) {
        case 0:
        case 1:
          DeleteLayerCommand(doc, undo);
          break;
        case 2:
          DuplicateLayerCommand(doc, undo);
          break;
        default:
          AddLayerCommand(doc, undo, 3);
          break;
      }
    } else if (pick < 75) {  // undone or redone in either window
      const int redo = rnd.Chance(65) ? 0 : 1;
      undo.UndoRedo(redo, doc, &Either().undoView);
    } else {  // either view zoomed or scrolled
      TWindow& w = Either();
      if (rnd.Chance(40))
        w.view.SetZoomCentred(&w.window, page.system.GetZoomTable()[size_t(rnd.Int(3, 16))]);
      else {
        const auto [dx, dy] = rnd.IntTwo(-70, 70, -70, 70);
        w.view.GetViewInfo().ScrollBy(dx, dy);
      }
    }
    doc.MarkModified();
    TWindow& drawn = Either();
    drawn.view.Redraw(&drawn.window);
    return drawn;
  }

  // The view's picture against a view that keeps nothing, drawn at the
  // same zoom and place.
  std::string Mismatch(TWindow& w) {
    const CImage32 picture(w.view.GetCanvasImage());
    CMangaView fresh;
    fresh.SetRenderImagesReserved(false);
    CFakeWindowSurface window(w.view.GetViewWidth(), w.view.GetViewHeight());
    fresh.SetEngine(&doc);
    fresh.Resize(w.view.GetViewWidth(), w.view.GetViewHeight());
    const CMangaViewInfo& info = w.view.GetViewInfo();
    fresh.GetViewInfo().SetZoom(info.GetScale());
    fresh.GetViewInfo().SetScroll(info.GetScrollX(), info.GetScrollY());
    fresh.Redraw(&window);
    const std::string d = Difference(picture, fresh.GetCanvasImage());
    return d.empty() ? "" : std::string(&w == &a ? "first" : "second") + " view differs " + d;
  }
};

// Objects edited, vector layers deleted, copied and added, all of it undone
// and redone from either window, either view zoomed or scrolled, and either
// view drawing after each step: every draw shows what a fresh view shows.
TEST(CMangaViewTwoViews, EachDrawAmongTheOtherViewsDrawsShowsWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    for (const int threads : {1, 3}) {
      TTwoViews s(seed * 7919 + 3);
      SetThreadCap(threads);
      s.a.view.Redraw(&s.a.window);
      s.b.view.Redraw(&s.b.window);
      std::string failed;
      int step = 0;
      for (; failed.empty() && step < 60; ++step) failed = s.Mismatch(s.Step());
      SetThreadCap(0);
      EXPECT_EQ(failed, "") << "seed " << seed << " threads " << threads << " step " << step;
    }
  }
}

// The only layer drawn anew each render (a vector layer on top) deleted and
// brought back: the view's kept composite, which takes the checker, the
// tinted selection and the overlays only while no layer is drawn anew, is
// made again each time, in one view.
TEST(CMangaViewTwoViews, TheTopVectorLayerDeletedAndRestoredShowsWhatAFreshViewShows) {
  for (const bool checker : {false, true}) {
    TTwoViews s(4001);
    s.page.system.SetCheckerBackground(checker);
    while (s.doc.GetLayerCount() > 2) s.doc.DeleteLayer(s.doc.GetLayerCount() - 1);
    s.doc.SetCurrentLayer(1);
    // An opaque rectangle in the middle of the view.
    CMangaVector& v = *s.doc.GetLayer(1)->GetVectorList().GetItem(0);
    v.GetProp().visible = 1, v.GetProp().alpha = 255;
    v.GetRect() = NRECT(100, 80, 60, 40);
    s.a.view.CenterOn(130, 100);
    s.a.view.Redraw(&s.a.window);
    ASSERT_TRUE(DeleteLayerCommand(s.doc, s.undo));
    s.a.view.Redraw(&s.a.window);
    EXPECT_EQ(s.Mismatch(s.a), "") << "deleted, checker " << checker;
    s.undo.UndoRedo(0, s.doc, &s.b.undoView);
    s.a.view.Redraw(&s.a.window);
    EXPECT_EQ(s.Mismatch(s.a), "") << "restored, checker " << checker;
  }
}

}  // namespace
}  // namespace gesk
