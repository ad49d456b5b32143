#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/Parallel.h"
#include "document/LayerCommands.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/Rasterize.h"
#include "document/RefreshFlags.h"
#include "document/ToolState.h"
#include "document/UndoView.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/OneColourPreview.h"
#include "support/RandomDocument.h"
#include "support/ReferenceRandom.h"
#include "support/ViewDocument.h"
#include "support/WindowUndoView.h"
#include "view/FakeWindowSurface.h"
#include "view/FilterPreview.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

using randomdoc::Rand;

// The first pixel where two images differ; false when none does.
bool FirstDifference(const CImage32& a, const CImage32& b, int& x, int& y) {
  x = y = -1;
  if (a.Width() != b.Width() || a.Height() != b.Height()) return true;
  for (y = 0; y < a.Height(); ++y) {
    const uint32_t* p = a.RowAddress(y);
    const uint32_t* q = b.RowAddress(y);
    if (std::equal(p, p + a.Width(), q)) continue;
    x = int(std::mismatch(p, p + a.Width(), q).first - p);
    return true;
  }
  x = y = -1;
  return false;
}

void BuildPyramids(CMangaLayer& l) {
  l.GetMipmap32().SetSource(&l.GetTile32());
  l.GetMipmap8().SetSource(&l.GetTile8());
  l.GetMipmap1().SetSource(&l.GetTile1());
  l.RefreshAll();
}

// A document edited and viewed as an artist does, one random step after
// another, in a view that keeps what it can between renders.
struct TSession {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  Rand rnd;
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine doc{&align, &system};
  CMangaUndo undo;
  CMangaView view;
  CFakeWindowSurface window{1, 1};
  CWindowUndoView undoView{view, window};
  int vw = 0, vh = 0;
  CImage32 freshPicture, freshShown;  // what a fresh view drew last

  // A view of the given size, or of a random small one.
  explicit TSession(uint32_t seed, int width = 0, int height = 0) : rnd(seed) {
    system.SetRulerShow(rnd.Chance(30));
    system.SetCheckerBackground(rnd.Chance(40));
    // Without the grid the first change is already presented in part.
    system.GetGridSettings().SetShow(rnd.Chance(50));
    randomdoc::MakeRandomDocument(rnd, doc, 900, 700);
    for (int i = 0; i < doc.GetLayerCount(); ++i) BuildPyramids(*doc.GetLayer(i));
    doc.SetCurrentLayer(rnd.Int(0, doc.GetLayerCount() - 1));
    vw = rnd.Int(120, 330), vh = rnd.Int(90, 250);
    if (width > 0) vw = width, vh = height;
    window.SetClientSize(vw, vh);
    view.SetEngine(&doc);
    view.Resize(vw, vh);
    view.GetViewInfo().SetZoom(system.GetZoomTable()[size_t(rnd.Int(0, 16))]);
    const int x = rnd.Int(0, doc.GetWidth());
    const int y = rnd.Int(0, doc.GetHeight());
    view.CenterOn(x, y);
  }

  CMangaLayer& AnyLayer() { return *doc.GetLayer(rnd.Int(0, doc.GetLayerCount() - 1)); }
  int AnyIndex() { return rnd.Int(0, doc.GetLayerCount() - 1); }

  // A dab of a random colour or value on a raster layer's store.
  void Dab(CMangaLayer& layer, const NRECT& r) { randomdoc::PaintDab(rnd, layer, r); }

  // The part of a stroke's rect on the layer recorded from the before-edit
  // copy, the layer's caches refreshed and the view redrawn.
  void Commit(CMangaLayer& layer, int index, const NRECT& whole) {
    NRECT rect;
    rect.Intersect(whole,
                   NRECT(0, 0, std::max(1, layer.GetWidth()), std::max(1, layer.GetHeight())));
    if (rect.width < 1 || rect.height < 1) return;
    switch (layer.GetType()) {
      case kLayer32:
        undo.PushRect32(doc.GetBeforeEditImage32(), rect, index, "Brush");
        break;
      case kLayer8:
        undo.PushRect8(doc.GetBeforeEditImage8(), rect, index, "Brush");
        break;
      default:
        undo.PushRect1(doc.GetBeforeEditImage1(), rect, index, "Brush");
        break;
    }
    doc.OnLayerRectChanged(&layer, rect.x, rect.y, rect.width, rect.height);
    view.Redraw(&window);
  }

  // A stroke on a raster layer as the controller commits one: the layer
  // made current (which takes its before-edit copy), painted in a few dabs
  // with a live partial render each, recorded from the copy, refreshed and
  // the view redrawn. On the layer at the index, or on any layer.
  void Stroke(int index = -1) {
    if (index < 0 || index >= doc.GetLayerCount()) index = AnyIndex();
    CMangaLayer& layer = *doc.GetLayer(index);
    if (!layer.IsRaster()) return;
    doc.SetCurrentLayer(index);
    const int lw = std::max(1, layer.GetWidth()), lh = std::max(1, layer.GetHeight());
    NRECT whole;
    int x = rnd.Int(-20, lw), y = rnd.Int(-20, lh);
    for (int dab = rnd.Int(1, 6); dab > 0; --dab) {
      const int w = rnd.Int(1, 90);
      const int h = rnd.Int(1, 90);
      const NRECT r(x, y, w, h);
      Dab(layer, r);
      layer.RefreshMipmapsRect(r.x, r.y, r.width, r.height);
      if (layer.GetType() == kLayer8) layer.RebuildHalftoneRect(r.x, r.y, r.width, r.height);
      view.Render(&window, r.x + layer.GetOffsetX(), r.y + layer.GetOffsetY(), r.width, r.height,
                  TPaintFlags());
      whole.Union(r);
      x += rnd.Int(-40, 40), y += rnd.Int(-40, 40);
    }
    Commit(layer, index, whole);
  }

  // A long stroke from one corner region of a layer towards the opposite
  // one, recorded over its whole rect as the brush records it: the rect
  // spans many tiles of which only a band changes, so its undo and redo
  // change cells apart from each other.
  void LongStroke() {
    const int index = AnyIndex();
    CMangaLayer& layer = *doc.GetLayer(index);
    if (!layer.IsRaster()) return;
    doc.SetCurrentLayer(index);
    const int lw = std::max(1, layer.GetWidth()), lh = std::max(1, layer.GetHeight());
    const int x0 = rnd.Int(-20, lw / 3), y0 = rnd.Int(-20, lh / 3);
    const int x1 = rnd.Int(lw * 2 / 3, lw + 20), y1 = rnd.Int(lh * 2 / 3, lh + 20);
    const bool down = rnd.Chance(50);
    const int side = rnd.Int(4, 40), dabs = rnd.Int(8, 40);
    NRECT whole;
    for (int i = 0; i <= dabs; ++i) {
      const int x = x0 + (x1 - x0) * i / dabs;
      const int y = down ? y0 + (y1 - y0) * i / dabs : y1 - (y1 - y0) * i / dabs;
      const NRECT r(x, y, side, side);
      Dab(layer, r);
      whole.Union(r);
    }
    Commit(layer, index, whole);
  }

  // A redraw refused at one of the first `most` image buffers it asks for,
  // then one that shows all of it.
  void RefusedRedraw(int most) {
    try {
      CImageAllocationLimit limit(rnd.Int(0, most));
      view.Redraw(&window);
    } catch (const std::bad_alloc&) {
    }
    view.Redraw(&window);
  }

  void UndoOrRedo() {
    undo.UndoRedo(rnd.Chance(60) ? 0 : 1, doc, &undoView);
    view.Redraw(&window);
    view.Redraw(&window);
  }

  // Undo or redo as the canvas's key runs it: the step paints what it
  // changed (a rect step only its rect), and the view redraws only when
  // the flags ask the document window for it.
  void UndoOrRedoByKey() {
    if (undo.UndoRedo(rnd.Chance(60) ? 0 : 1, doc, &undoView) & RF_CANVAS) view.Redraw(&window);
  }

  // A property of the layer at the index changed, or of any layer.
  void Property(int index = -1) {
    if (index < 0 || index >= doc.GetLayerCount()) index = AnyIndex();
    CMangaLayer& layer = *doc.GetLayer(index);
    undo.PushLayerProperty(index, layer.GetProperties(), "Layer Property");
    TMangaLayerProp& p = layer.GetProperties();
    switch (rnd.Int(0, 7)) {
      case 0:
        p.visible ^= 1;
        break;
      case 1:
        p.alpha = uint8_t(rnd.Byte());
        break;
      case 2:
        p.mode = rnd.Int(0, 5);
        break;
      case 3:
        p.clipping ^= index > 0 ? 1 : 0;
        break;
      case 4:
        p.masking ^= index > 0 ? 1 : 0;
        break;
      case 5:
        p.ofsx += rnd.Int(-30, 30), p.ofsy += rnd.Int(-30, 30);
        break;
      case 6:
        p.color = rnd.Colour();
        break;
      default:
        p.draft ^= 1;
        break;
    }
    doc.MarkModified();
    view.Redraw(&window);
  }

  void Order() {
    const int n = doc.GetLayerCount();
    if (n < 2) return;
    const int from = rnd.Int(0, n - 1), to = rnd.Int(0, n - 1);
    if (from == to) return;
    undo.PushLayerMove(to, from, "Layer (Insert)");
    doc.GetLayers().Move(to, from);
    doc.InvalidateAll();
    view.Redraw(&window);
  }

  // A vector object moved or recoloured, which no count tells.
  void VectorObject() {
    CMangaLayer& layer = AnyLayer();
    if (layer.GetType() != kLayerVector || layer.GetVectorList().GetCount() == 0) return;
    CVectorList& objects = layer.GetVectorList();
    CMangaVector& object = *objects.GetItem(rnd.Int(0, objects.GetCount() - 1));
    if (rnd.Chance(50)) {
      object.GetRect().x += rnd.Int(-40, 40);
    } else {
      object.GetProp().color = rnd.Colour();
    }
    view.Redraw(&window);
  }

  void Selection() {
    CMangaSelect& selection = *doc.GetCurrentSelection();
    system.SetSelectionDisplay(rnd.Chance(70) ? 2 : 1);
    system.SetQuickMask(rnd.Chance(20));
    const int rX = rnd.Int(0, doc.GetWidth());
    const int rY = rnd.Int(0, doc.GetHeight());
    const int w = rnd.Int(1, 200);
    const int h = rnd.Int(1, 200);
    const NRECT r(rX, rY, w, h);
    FillRect(selection.GetMask(), r.x, r.y, r.width, r.height, uint8_t(rnd.Chance(70) ? 255 : 0));
    selection.RefreshRect(r.x, r.y, r.width, r.height);
    view.Redraw(&window);
    if (system.IsQuickMask()) QuickMaskDabs();
  }

  // A vector layer on top with a few rectangles, each selected as it is
  // added.
  void AddSelectedRects() {
    CMangaLayer& vectors = *doc.GetLayers().Add();
    vectors.SetDocument(&doc);
    vectors.SetKind(kLayerVector);
    vectors.SetSize(doc.GetWidth(), doc.GetHeight());
    for (int k = 0; k < 3; ++k) {
      CMangaVector& object = *doc.InsertVectorObject(&vectors, k);
      object.GetProp().kind = 1;
      object.GetProp().color = rnd.Colour();
      const int x = rnd.Int(0, doc.GetWidth());
      const int y = rnd.Int(0, doc.GetHeight());
      const int w = rnd.Int(8, 200);
      const int h = rnd.Int(8, 200);
      object.GetRect() = NRECT(x, y, w, h);
    }
  }

  // Painting the quick mask: each dab into the selection's mask drawn at
  // once by a partial render of its rect. Whatever layer is current stays
  // so; a vector layer's selected objects keep their handles over the
  // picture (an ellipse's joined by edges, which blend).
  void QuickMaskDabs() {
    const int n = doc.GetLayerCount(), first = AnyIndex();
    for (int k = 0; k < n; ++k) {
      const int index = (first + k) % n;
      CMangaLayer& layer = *doc.GetLayer(index);
      if (layer.GetType() != kLayerVector || layer.GetVectorList().GetCount() == 0) continue;
      doc.SetCurrentLayer(index);
      CVectorList& objects = layer.GetVectorList();
      objects.GetItem(rnd.Int(0, objects.GetCount() - 1))->GetProp().kind = 3;
      view.Redraw(&window);
      break;
    }
    CMangaSelect& selection = *doc.GetCurrentSelection();
    int x = rnd.Int(-20, doc.GetWidth()), y = rnd.Int(-20, doc.GetHeight());
    for (int dab = rnd.Int(1, 4); dab > 0; --dab) {
      const int w = rnd.Int(1, 60);
      const int h = rnd.Int(1, 60);
      const NRECT r(x, y, w, h);
      FillRect(selection.GetMask(), r.x, r.y, r.width, r.height, uint8_t(rnd.Byte()));
      selection.RefreshRect(r.x, r.y, r.width, r.height);
      view.Render(&window, r.x, r.y, r.width, r.height, TPaintFlags());
      x += rnd.Int(-30, 30), y += rnd.Int(-30, 30);
    }
  }

  void Zoom() {
    switch (rnd.Int(0, 2)) {
      case 0:
        view.ZoomInCentred(&window);
        break;
      case 1:
        view.ZoomOutCentred(&window);
        break;
      default:
        view.SetZoomCentred(&window, system.GetZoomTable()[size_t(rnd.Int(0, 18))]);
        break;
    }
  }

  void Scroll() {
    const double step = rnd.Chance(60) ? 16 : rnd.Chance(50) ? 32 : vw;
    const double dx = rnd.Chance(50) ? step : -step;
    const int dy = rnd.Int(-2, 2) * 16;
    view.GetViewInfo().ScrollBy(dx, dy);
    view.Redraw(&window);
  }

  // The hand tool: a press, a few moves through the scroll image and the
  // tile cache, the release's full render.
  void HandDrag() {
    TPaintFlags flags;
    flags.cached = flags.refresh = 1;
    view.Render(&window, 0, 0, 0, 0, flags);
    flags.refresh = 0;
    for (int i = rnd.Int(1, 4); i > 0; --i) {
      const int dx = rnd.Int(-300, 300);
      const int dy = rnd.Int(-300, 300);
      view.GetViewInfo().ScrollByScreenDelta(dx, dy);
      view.Render(&window, 0, 0, 0, 0, flags);
    }
    view.Redraw(&window);
  }

  void Turn() {
    switch (rnd.Int(0, 3)) {
      case 0:
        view.SetRotation(&window, rnd.Chance(50) ? std::numbers::pi / 2 : rnd.Int(1, 628) / 100.0,
                         true);
        break;
      case 1:
        view.RotateBy(&window, rnd.Int(-30, 30) / 100.0);
        view.Redraw(&window);
        break;
      case 2:
        view.ToggleMirror(&window);
        break;
      default:
        view.ResetRotation(&window);
        break;
    }
  }

  // A raster layer turned by a quarter or half turn, as the layer menu
  // does it.
  void TurnLayer() {
    const int index = AnyIndex();
    CMangaLayer& layer = *doc.GetLayer(index);
    if (!layer.IsRaster()) return;
    doc.SetCurrentLayer(index);
    undo.PushLayer(layer, index, "Layer (Rotate)");
    TurnLayerQuarter(layer, rnd.Int(0, 2));
    doc.TakeLayerCopy();
    view.UpdateVectorLayers(true, false, -1);
    doc.MarkModified();
    view.Redraw(&window);
  }

  // A filter dialog: previews over the visible part at the view's level,
  // then applies to a region of the layer with its undo step. The filter
  // makes its region one colour.
  void Filter() {
    const int index = AnyIndex();
    CMangaLayer& layer = *doc.GetLayer(index);
    if (!layer.IsRaster()) return;
    doc.SetCurrentLayer(index);
    const int rX = rnd.Int(-40, layer.GetWidth());
    const int rY = rnd.Int(-40, layer.GetHeight());
    const int w = rnd.Int(1, 400);
    const int h = rnd.Int(1, 400);
    const NRECT r(rX, rY, w, h);
    const uint32_t colour = rnd.Colour();
    view.BeginPreview();
    const TPreviewFilter preview = OneColourPreview(r, colour);
    PreviewLayerFilter(view, preview);
    view.Redraw(&window);
    NRECT rect;
    rect.Intersect(r, NRECT(0, 0, layer.GetWidth(), layer.GetHeight()));
    if (rect.width > 0 && rect.height > 0 && rnd.Chance(80)) {
      switch (layer.GetType()) {
        case kLayer32:
          undo.PushRect32(layer.GetTile32(), rect, index, "Filter");
          FillRect(layer.GetTile32(), rect.x, rect.y, rect.width, rect.height, colour);
          break;
        case kLayer8:
          undo.PushRect8(layer.GetTile8(), rect, index, "Filter");
          FillRect(layer.GetTile8(), rect.x, rect.y, rect.width, rect.height,
                   uint8_t(colour >> 24));
          break;
        default:
          undo.PushRect1(layer.GetTile1(), rect, index, "Filter");
          FillRectValue(layer.GetTile1(), rect.x, rect.y, rect.width, rect.height,
                        int(colour >> 31));
          break;
      }
      doc.OnLayerRectChanged(&layer, rect.x, rect.y, rect.width, rect.height);
    }
    view.EndPreview();
    view.Redraw(&window);
  }

  // The layer panel's add, delete and combine.
  void Stack() {
    doc.SetCurrentLayer(AnyIndex());
    switch (rnd.Int(0, 2)) {
      case 0:
        AddLayerCommand(doc, undo, rnd.Int(0, 3));
        break;
      case 1:
        DeleteLayerCommand(doc, undo);
        break;
      default:
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
          doc.SetCurrentLayer(i);
          if (doc.CanMergeDown()) {
            CombineLayerCommand(doc, undo, false);
            break;
          }
        }
        break;
    }
    view.Redraw(&window);
  }

  // The canvas made another size, placed by a random anchor.
  void CanvasSize() {
    undo.PushDocument(doc, "Resize");
    const int width = rnd.Int(400, 950);
    const int height = rnd.Int(300, 750);
    const int anchor = rnd.Int(0, 8);
    doc.ResizeCanvas(width, height, anchor, nullptr);
    view.UpdateVectorLayers(true, false, -1);
    view.CenterCanvas();
    doc.MarkModified();
    view.Redraw(&window);
  }

  void Step(int pick) {
    if (pick < 20) {
      Stroke();
    } else if (pick < 33) {
      undo.UndoRedo(rnd.Chance(65) ? 0 : 1, doc, &undoView);
      view.Redraw(&window);
      view.Redraw(&window);
    } else if (pick < 41) {
      Property();
    } else if (pick < 44) {
      Order();
    } else if (pick < 47) {
      VectorObject();
    } else if (pick < 50) {
      Selection();
    } else if (pick < 57) {
      Zoom();
    } else if (pick < 67) {
      Scroll();
    } else if (pick < 70) {
      HandDrag();
    } else if (pick < 75) {
      Turn();
    } else if (pick < 78) {
      // The grid shown or hidden, or drawn at other spacings.
      TGridSettings& grid = system.GetGridSettings();
      switch (rnd.Int(0, 2)) {
        case 0:
          grid.SetShow(!grid.IsShown());
          break;
        case 1: {
          const int x = rnd.Int(5, 120);
          const int y = rnd.Int(5, 120);
          grid.SetPixelSpacing(x, y);
          break;
        }
        default: {
          const double x = rnd.Int(1, 30) / 10.0;
          const double y = rnd.Int(1, 30) / 10.0;
          grid.SetCmSpacing(x, y);
          break;
        }
      }
      view.Redraw(&window);
    } else if (pick < 82) {
      TurnLayer();
    } else if (pick < 87) {
      Filter();
    } else if (pick < 93) {
      Stack();
    } else if (pick < 96) {
      CanvasSize();
    } else {
      // Nothing changed: the view redraws as the window asks.
      view.Redraw(&window);
    }
  }
};

// A view drawing the session's state with nothing kept.
// A view drawing the document as `like` shows it (w x h) with nothing kept.
// With `bandRows`, it makes and reduces its work image that many rows at a
// time (SetWorkBandRows).
void FreshPicture(CMangaEngine& doc, CMangaView& like, int w, int h, CImage32& picture,
                  CImage32& shown, int bandRows = 0) {
  CMangaView fresh;
  fresh.SetRenderImagesReserved(false);
  CFakeWindowSurface window(w, h);
  fresh.SetEngine(&doc);
  fresh.Resize(w, h);
  fresh.SetWorkBandRows(bandRows);
  const CMangaViewInfo& info = like.GetViewInfo();
  fresh.GetViewInfo().SetZoom(info.GetScale());
  fresh.GetViewInfo().SetScroll(info.GetScrollX(), info.GetScrollY());
  fresh.GetViewInfo().SetAngle(info.GetAngle());
  if (info.IsMirrored()) fresh.GetViewInfo().FlipMirror();
  fresh.Redraw(&window);
  picture.CopyFrom(fresh.GetCanvasImage());
  shown.CopyFrom(window.Presented());
}

void FreshPicture(TSession& s, CImage32& picture, CImage32& shown) {
  FreshPicture(s.doc, s.view, s.vw, s.vh, picture, shown);
}

// Where the kept view's picture, the window it presented to or its back
// image first differs from what a view that keeps nothing draws of the
// session's state; empty when nowhere.
std::string Mismatch(TSession& s) {
  CImage32& picture = s.freshPicture;
  CImage32& shown = s.freshShown;
  SetThreadCap(1);
  FreshPicture(s, picture, shown);
  int x = 0, y = 0;
  std::string where;
  if (FirstDifference(s.view.GetCanvasImage(), picture, x, y))
    where = "picture";
  else if (FirstDifference(s.window.Presented(), shown, x, y))
    where = "window";
  else if (FirstDifference(s.view.GetBackImage(), picture, x, y))
    where = "back image";
  else
    return where;
  return where + " differs at " + std::to_string(x) + "," + std::to_string(y);
}

// A session's steps at the thread count, each checked against a fresh view
// (the first render too); stops at the first difference.
// With `take`, it takes each step instead of the session's own mix.
void RunSession(TSession& s, int threads, int steps, const std::string& name,
                const std::function<void(int)>& take = {}) {
  SetThreadCap(threads);
  s.view.Redraw(&s.window);
  std::string failed = Mismatch(s);
  int step = -1, pick = -1;
  for (step = 0; failed.empty() && step < steps; ++step) {
    pick = s.rnd.Int(0, 99);
    SetThreadCap(threads);
    take ? take(pick) : s.Step(pick);
    failed = Mismatch(s);
  }
  SetThreadCap(0);
  if (!failed.empty())
    ADD_FAILURE() << failed << ", " << name << " threads " << threads << " step " << step - 1
                  << " pick " << pick << "\n"
                  << randomdoc::Describe(s.doc, TComposeOptions());
}

// Random sessions of strokes (with their live partial renders), undo and
// redo, layer property and order changes, vector objects and selections
// changed, filters previewed and applied, layers turned, added, deleted and
// combined, the canvas resized, zooms, scrolls, hand drags, turns, mirrors
// and the grid shown, hidden and respaced: after every step the kept view's picture, the window it
// presented to and its back image hold what a view that keeps nothing draws
// of the same state, pixel for pixel, at one thread and at three.
TEST(CMangaViewKept, EveryStepShowsWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 7717 + 3);
      RunSession(s, threads, 60, "seed " + std::to_string(seed));
    }
  }
}

// The quick mask painted dab by dab, each dab drawn by a partial render,
// with a vector layer's selected objects (their handles over the picture)
// current, among zooms, scrolls, turns, strokes and undo: after every step
// the picture, the window and the back image hold what a fresh view draws,
// at one thread and at three.
TEST(CMangaViewKept, QuickMaskDabsUnderHandlesShowWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 6113 + 7);
      s.AddSelectedRects();
      RunSession(s, threads, 30, "seed " + std::to_string(seed), [&s](int pick) {
        if (pick < 45) {
          s.system.SetQuickMask(true);
          s.QuickMaskDabs();
        } else if (pick < 55) {
          s.Zoom();
        } else if (pick < 68) {
          s.Scroll();
        } else if (pick < 76) {
          s.Turn();
        } else if (pick < 86) {
          s.Stroke();
        } else {
          s.UndoOrRedo();
        }
      });
    }
  }
}

// Partial renders of rects inside, across and outside the page right after
// a whole render, at every zoom of the table, upright, at a quarter turn or
// any angle, mirrored or not, in small views, with a vector layer's
// selected objects current (their handles over the picture, the quick mask
// shown or not) or another layer, at one thread and at three: each leaves
// what a fresh view's whole render draws.
TEST(CMangaViewKept, PartialRendersOfAnyRectShowWhatAFreshViewShows) {
  int handles = 0;
  for (uint32_t seed = 1; seed <= uint32_t(refrandom::Cases(100)); ++seed) {
    Rand pick(seed * 101 + 9);
    const int sWidth = pick.Int(9, 90);
    const int sHeight = pick.Int(7, 90);
    TSession s(seed * 17 + 5, sWidth, sHeight);
    s.AddSelectedRects();
    s.system.SetQuickMask(pick.Chance(30));
    if (pick.Chance(50)) s.doc.SetCurrentLayer(s.doc.GetLayerCount() - 1);
    const std::vector<double>& zooms = s.system.GetZoomTable();
    const double zoom = zooms[size_t(pick.Int(0, int(zooms.size()) - 1))];
    s.view.GetViewInfo().SetZoom(zoom);
    const int centerOnX = pick.Int(0, s.doc.GetWidth());
    const int centerOnY = pick.Int(0, s.doc.GetHeight());
    s.view.CenterOn(centerOnX, centerOnY);
    const int turn = pick.Int(0, 3);
    if (turn == 1) s.view.SetRotation(&s.window, std::numbers::pi / 2, true);
    if (turn == 2) s.view.SetRotation(&s.window, pick.Int(1, 628) / 100.0, true);
    if (pick.Chance(30)) s.view.ToggleMirror(&s.window);
    const int threads = pick.Chance(50) ? 1 : 3;
    handles += s.view.AreObjectHandlesShown();
    SetThreadCap(threads);
    s.view.Redraw(&s.window);
    std::string failed;
    NRECT r;
    for (int k = 0; failed.empty() && k < 4; ++k) {
      const int rX = pick.Int(-60, s.doc.GetWidth() + 20);
      const int rY = pick.Int(-60, s.doc.GetHeight() + 20);
      const int w = pick.Int(1, 120);
      const int h = pick.Int(1, 120);
      r = NRECT(rX, rY, w, h);
      SetThreadCap(threads);
      s.view.Render(&s.window, r.x, r.y, r.width, r.height, TPaintFlags());
      failed = Mismatch(s);
    }
    SetThreadCap(0);
    EXPECT_EQ(failed, "") << "seed " << seed << " zoom " << zoom << " turn " << turn << " threads "
                          << threads << " rect " << r.x << "," << r.y << " " << r.width << "x"
                          << r.height << " view " << s.vw << "x" << s.vh;
  }
  EXPECT_GT(handles, 0);
}

// Long strokes across many tiles undone and redone back and forth, between
// strokes on other layers, property changes, selections, vector objects,
// zooms, scrolls, turns and the grid: each undo or redo changes a band of
// cells apart from each other within its rect, and the view redraws those
// alone. After every step the picture, the window and the back image hold
// what a fresh view draws, at one thread and at three, in small views and
// in one that shows most of the page.
TEST(CMangaViewKept, LongStrokesUndoneAndRedoneShowWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 4241 + 11, seed % 2 ? 0 : 700, seed % 2 ? 0 : 560);
      RunSession(s, threads, 50, "seed " + std::to_string(seed), [&s](int pick) {
        if (pick < 25)
          s.LongStroke();
        else if (pick < 60)
          s.UndoOrRedo();
        else if (pick < 66)
          s.Stroke();
        else if (pick < 74)
          s.Property();
        else if (pick < 77)
          s.Selection();
        else if (pick < 80)
          s.VectorObject();
        else if (pick < 84)
          s.Zoom();
        else if (pick < 90)
          s.Scroll();
        else if (pick < 94)
          s.Turn();
        else
          s.Step(75);  // the grid
      });
    }
  }
}

// Strokes and long strokes undone and redone as the canvas's key does it,
// each step painting only what it changed, between property changes,
// selections (their ants), zooms, scrolls and turns, under snap guides in
// some sessions and the grid in others: after every step the picture, the
// window and the back image hold what a fresh view draws, at one thread and
// at three, in small views and in one that shows most of the page.
TEST(CMangaViewKept, UndoAndRedoPaintingTheirRectShowWhatAFreshViewShows) {
  const TToolState saved = GetToolState();
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 3301 + 17, seed % 2 ? 0 : 700, seed % 2 ? 0 : 560);
      // Snap guides over the picture in some sessions (a stroke tool's).
      GetToolState().kind = TToolState::kBrushKind;
      s.align.SetSnapMode(seed % 4 < 2 ? CMangaAlign::kSnapParallel : CMangaAlign::kSnapNone);
      RunSession(s, threads, 50, "seed " + std::to_string(seed), [&s](int pick) {
        if (pick < 20)
          s.LongStroke();
        else if (pick < 30)
          s.Stroke();
        else if (pick < 35)
          s.Selection();
        else if (pick < 75)
          s.UndoOrRedoByKey();
        else if (pick < 80)
          s.Property();
        else if (pick < 86)
          s.Zoom();
        else if (pick < 93)
          s.Scroll();
        else
          s.Turn();
      });
    }
  }
  GetToolState() = saved;
}

// A second view of the same document drawn only now and then: between two
// of its renders long strokes are undone and redone many times, more changes
// than the layers' journals keep apart, and it still shows what a fresh view
// of its place shows, at one thread and at three.
TEST(CMangaViewKept, AViewDrawnNowAndThenShowsEveryChangeSinceItsLast) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 613 + 5, 0, 0);
      const int ow = s.rnd.Int(150, 400), oh = s.rnd.Int(120, 300);
      CMangaView other;
      CFakeWindowSurface otherWindow(ow, oh);
      other.SetEngine(&s.doc);
      other.Resize(ow, oh);
      other.GetViewInfo().SetZoom(s.system.GetZoomTable()[size_t(s.rnd.Int(0, 16))]);
      const int centerOnX = s.rnd.Int(0, s.doc.GetWidth());
      const int centerOnY = s.rnd.Int(0, s.doc.GetHeight());
      other.CenterOn(centerOnX, centerOnY);
      SetThreadCap(threads);
      other.Redraw(&otherWindow);
      CImage32 picture, shown;
      for (int look = 0; look < 6; ++look) {
        const std::string name = "seed " + std::to_string(seed) + " look " + std::to_string(look);
        RunSession(s, threads, s.rnd.Int(4, 14), name, [&s](int pick) {
          if (pick < 40)
            s.LongStroke();
          else if (pick < 88)
            s.UndoOrRedo();
          else
            s.Stroke();
        });
        SetThreadCap(threads);
        other.Redraw(&otherWindow);
        SetThreadCap(1);
        FreshPicture(s.doc, other, ow, oh, picture, shown);
        SetThreadCap(0);
        int x = 0, y = 0;
        EXPECT_FALSE(FirstDifference(other.GetCanvasImage(), picture, x, y))
            << name << " threads " << threads << ": picture differs at " << x << "," << y;
        EXPECT_FALSE(FirstDifference(otherWindow.Presented(), shown, x, y))
            << name << " threads " << threads << ": window differs at " << x << "," << y;
      }
    }
  }
}

// One layer's properties changed again and again, as an artist toggles a
// layer or tries opacities and modes, with random steps between (strokes,
// undo and redo, other layers' properties and order, selections, zooms,
// scrolls, hand drags, turns, filters, added, deleted and combined layers,
// the canvas resized, and the view moved away and back between two
// renders): the composite of the layers under the changed one's group,
// kept while the view stays put, never shows through stale, at whichever
// depth the layer lies.
TEST(CMangaViewKept, OneLayerChangedAgainAndAgainShowsWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 3319 + 5);
      int focus = s.AnyIndex();
      RunSession(s, threads, 50, "seed " + std::to_string(seed), [&s, &focus](int pick) {
        if (s.rnd.Chance(15)) focus = s.AnyIndex();
        if (pick < 55) {
          s.Property(focus);
        } else if (pick < 65) {
          if (s.rnd.Chance(50)) {
            s.view.ZoomInCentred(&s.window);
            s.view.ZoomOutCentred(&s.window);
          } else {
            const int dx = s.rnd.Int(1, 3) * 16;
            s.view.GetViewInfo().ScrollBy(dx, 0);
            s.view.Redraw(&s.window);
            s.view.GetViewInfo().ScrollBy(-dx, 0);
            s.view.Redraw(&s.window);
          }
        } else {
          s.Step(s.rnd.Int(0, 99));
        }
      });
    }
  }
}

// The view stays put while one layer's properties change again and again
// and the layers under and over it are painted (short and long strokes),
// their properties changed (clipping and masking too, so that the clip
// groups around it merge and split), layers reordered, added and deleted,
// and all of it undone and redone. The layer changed is often one clipped
// to or masked by those under it. After every step the picture is what a
// fresh view draws, at one thread and at three, in small views and in one
// that shows most of the page.
TEST(CMangaViewKept, EditsUnderAndOverAChangedLayerShowWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 5113 + 1, seed % 3 ? 0 : 700, seed % 3 ? 0 : 560);
      int focus = 0;
      // Another layer to change, clipped to or masked by the one under it
      // one time in two.
      const auto refocus = [&s, &focus] {
        focus = s.AnyIndex();
        if (focus == 0 || s.rnd.Chance(50)) return;
        CMangaLayer& layer = *s.doc.GetLayer(focus);
        s.undo.PushLayerProperty(focus, layer.GetProperties(), "Layer Property");
        (s.rnd.Chance(50) ? layer.GetProperties().clipping : layer.GetProperties().masking) = 1;
        s.doc.MarkModified();
        s.view.Redraw(&s.window);
      };
      refocus();
      RunSession(s, threads, 50, "seed " + std::to_string(seed), [&](int pick) {
        const int n = s.doc.GetLayerCount();
        focus = std::min(focus, n - 1);
        const int under = s.rnd.Int(0, std::max(0, focus - 1));
        const int over = s.rnd.Int(std::min(focus + 1, n - 1), n - 1);
        if (pick < 10) {
          s.Stroke(under);
        } else if (pick < 15) {
          s.Stroke(over);
        } else if (pick < 20) {
          s.LongStroke();
        } else if (pick < 30) {
          s.Property(s.rnd.Chance(50) ? under : std::min(focus + 1, n - 1));
        } else if (pick < 42) {
          s.UndoOrRedo();
        } else if (pick < 46) {
          s.Order();
        } else if (pick < 48) {
          s.Stack();
        } else if (pick < 54) {
          refocus();
        } else {
          s.Property(focus);
        }
      });
    }
  }
}

// A centimetre grid is drawn at the document's resolution: after the
// resolution alone changes, the picture shows the grid at the new one, as a
// fresh view draws it, at zooms whose grid lies in the work image.
TEST(CMangaViewKept, TheGridFollowsTheResolution) {
  for (const double zoom : {1.0, 0.5, 0.25}) {
    TSession s(zoom * 1000 + 17, 320, 240);
    TGridSettings& grid = s.system.GetGridSettings();
    grid.SetShow(true);
    grid.SetCmSpacing(1.0, 1.0);
    s.view.GetViewInfo().SetZoom(zoom);
    s.view.Redraw(&s.window);
    ASSERT_EQ(Mismatch(s), "") << "zoom " << zoom;
    for (const int dpi : {300, 350, 600}) {
      s.doc.SetDpi(dpi);
      s.view.Redraw(&s.window);
      EXPECT_EQ(Mismatch(s), "") << "zoom " << zoom << " dpi " << dpi;
    }
  }
}

// A view large enough that a whole composite is made in many bands of rows,
// each with clip groups of its own, drawn in the group picture of the
// thread that takes the band: the bands at one thread and at three draw
// what a fresh view at one thread draws.
TEST(CMangaViewKept, ABigViewsBandsDrawTheirOwnGroups) {
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 5503 + 11, 1200, 900);
      s.view.GetViewInfo().SetZoom(1.0);
      s.view.CenterCanvas();
      RunSession(s, threads, 8, "seed " + std::to_string(seed));
    }
  }
}

// Zoom steps through the whole table, in from the smallest and back out,
// with scrolls at the reduced zooms, turns, mirrors and edits between, in a
// view whose images were sized once for the largest step: after every step
// the picture is what a fresh view draws.
TEST(CMangaViewKept, ZoomStepsThroughTheWholeTableShowWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 9001 + 5, 400, 300);
      const std::vector<double>& table = s.system.GetZoomTable();
      s.view.GetViewInfo().SetZoom(table.front());
      s.view.CenterCanvas();
      SetThreadCap(threads);
      s.view.Redraw(&s.window);
      std::string failed = Mismatch(s);
      const int n = int(table.size()) - 1;
      std::string where;
      for (int k = 0; failed.empty() && k < 2 * n; ++k) {
        SetThreadCap(threads);
        where = "zoom step " + std::to_string(k);
        if (k < n) {
          s.view.ZoomInCentred(&s.window);
        } else {
          s.view.ZoomOutCentred(&s.window);
        }
        failed = Mismatch(s);
        if (!failed.empty()) break;
        SetThreadCap(threads);
        if (s.view.GetViewInfo().GetScale() < 1 && s.rnd.Chance(50)) {
          where += " scroll";
          s.Scroll();
        } else if (s.rnd.Chance(15)) {
          where += " turn";
          s.Turn();
        } else if (s.rnd.Chance(30)) {
          const int pick = s.rnd.Int(0, 99);
          where += " pick " + std::to_string(pick);
          s.Step(pick);
        }
        failed = Mismatch(s);
      }
      SetThreadCap(0);
      EXPECT_EQ(failed, "") << "seed " << seed << " threads " << threads << " " << where;
    }
  }
}

// Zoom steps back and forth across mip levels and page steps down and back
// up, among scrolls by odd amounts, strokes, undo and redo, layer property
// and stack changes, turns, mirrors and renders refused short of memory at
// any buffer: a step back to a place or zoom the view left brings the
// composite it held then up to date. After every step the picture, the
// window and the back image hold what a fresh view draws, at one thread
// and at three, and the held composites were taken.
TEST(CMangaViewKept, StepsBackToAPlaceOrZoomLeftShowWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 5303 + 9);
      s.view.GetViewInfo().SetZoom(seed % 2 ? 0.665 : 0.5);
      s.view.CenterOn(s.doc.GetWidth() / 2.0, s.doc.GetHeight() / 2.0);
      const int64_t before = s.view.GetHeldCompositeUseCount();
      // Each step may be taken back by the next one.
      int back = 0;
      bool across = false;
      const auto zoom = [&](bool in) {
        const double z = s.view.GetViewInfo().GetScale();
        if (z >= 1.5) in = false;
        if (z <= 0.125) in = true;
        in ? s.view.ZoomInCentred(&s.window) : s.view.ZoomOutCentred(&s.window);
      };
      const auto page = [&](int by) {
        s.view.GetViewInfo().ScrollBy(across ? by * s.vw : 0, across ? 0 : by * s.vh);
      };
      const auto take = [&](int pick) {
        if (back != 0 && s.rnd.Chance(70)) {
          // The step back.
          if (back == 1 || back == -1)
            zoom(back < 0);
          else
            page(back < 0 ? 1 : -1);
          s.view.Redraw(&s.window);
          back = 0;
          return;
        }
        back = 0;
        if (pick < 30) {
          const bool in = s.rnd.Chance(50);
          zoom(in);
          back = in ? 1 : -1;
        } else if (pick < 45) {
          across = s.rnd.Chance(30);
          const int by = s.rnd.Chance(50) ? 1 : -1;
          page(by);
          s.view.Redraw(&s.window);
          back = by * 2;
        } else if (pick < 52) {
          const int dx = s.rnd.Int(-40, 40) | 1;
          const int dy = s.rnd.Int(-40, 40) | 1;
          s.view.GetViewInfo().ScrollBy(dx, dy);
          s.view.Redraw(&s.window);
        } else if (pick < 62) {
          s.Stroke();
        } else if (pick < 70) {
          s.UndoOrRedo();
        } else if (pick < 77) {
          s.Property();
          s.view.Redraw(&s.window);
        } else if (pick < 83) {
          s.Turn();
        } else if (pick < 88) {
          s.Stack();
        } else {
          // A zoom or page step whose render runs short of memory at one of
          // its buffers; the next render shows all of it.
          s.rnd.Chance(50) ? zoom(s.rnd.Chance(50)) : page(s.rnd.Chance(50) ? 1 : -1);
          s.RefusedRedraw(7);
        }
      };
      RunSession(s, threads, 70, "seed " + std::to_string(seed), take);
      EXPECT_GT(s.view.GetHeldCompositeUseCount(), before) << "seed " << seed;
    }
  }
}

// Mismatch, and then whether the picture differs from what a fresh view
// makes of its whole work image before it reduces any of it.
std::string MismatchOrUnbanded(TSession& s) {
  std::string failed = Mismatch(s);
  if (!failed.empty()) return failed;
  CImage32 whole, wholeShown;
  FreshPicture(s.doc, s.view, s.vw, s.vh, whole, wholeShown, -1);
  int x = 0, y = 0;
  if (FirstDifference(s.view.GetCanvasImage(), whole, x, y))
    failed =
        "picture differs from the unbanded one at " + std::to_string(x) + "," + std::to_string(y);
  return failed;
}

// Scroll-bar steps at reduced zooms (1 pixel, a line, a page and random
// amounts, either way along either axis), upright, turned and mirrored,
// between edits, in a view whose work image is made and reduced a few rows
// at a time: after every step the picture, the window and the back image
// hold what a fresh view draws, and the picture what a fresh view makes of
// its whole work image before it reduces any of it, at one thread and at
// three; last, steps whose pictures are reduced from the composite straight.
TEST(CMangaViewKept, ScrollStepsAtReducedZoomsShowWhatAFreshViewShows) {
  const double zooms[] = {0.5, 0.9, 0.665, 0.333, 0.4, 0.28, 0.71, 0.581};
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 6131 + 7, 300 + int(seed) * 13, 200 + int(seed) * 7);
      s.system.GetGridSettings().SetShow(seed % 4 != 0);
      if (seed % 2 == 0) s.system.GetGridSettings().SetPixelSpacing(s.rnd.Int(3, 40), 7);
      s.view.GetViewInfo().SetZoom(zooms[seed - 1]);
      if (seed % 4 == 1) s.view.SetRotation(&s.window, std::numbers::pi / 2, true);
      if (seed % 4 == 2) s.view.ToggleMirror(&s.window);
      const int bands[] = {1, 2, 3, 5, 8, 0};
      std::string failed, where;
      for (int k = 0; failed.empty() && k < 24; ++k) {
        const int rows = bands[s.rnd.Int(0, 5)];
        s.view.SetWorkBandRows(rows);
        SetThreadCap(threads);
        const int pick = s.rnd.Int(0, 9);
        const int side = s.rnd.Chance(50) ? s.vw : s.vh;
        const int amount = pick < 2 ? 1 : pick < 5 ? 16 : pick < 7 ? side : s.rnd.Int(2, side + 40);
        const int sign = s.rnd.Chance(50) ? 1 : -1;
        where = "step " + std::to_string(k) + " rows " + std::to_string(rows) + " by " +
                std::to_string(sign * amount);
        if (s.rnd.Chance(50))
          s.view.GetViewInfo().ScrollBy(sign * amount, 0);
        else
          s.view.GetViewInfo().ScrollBy(0, sign * amount);
        if (k % 8 == 7) {
          where += " after a stroke";
          s.Stroke();
        }
        if (k == 16 && seed % 4 == 0) {
          where += " turned";
          s.view.SetRotation(&s.window, s.rnd.Int(1, 628) / 100.0, true);
        }
        s.view.Redraw(&s.window);
        failed = MismatchOrUnbanded(s);
      }
      // Then upright and unmirrored with the grid hidden, in a view smaller
      // than the canvas at a smooth reduction: while the canvas covers all
      // the view reads, the picture is reduced from the composite straight.
      // Scrolled a little and back, a page off the canvas's edge and back,
      // with a dab's partial render after a picture reduced so.
      // A canvas too small to cover such a view: another session's.
      std::unique_ptr<TSession> other;
      for (uint32_t again = 1; s.doc.GetWidth() < 64 || s.doc.GetHeight() < 64; ++again) {
        other = std::make_unique<TSession>(seed * 6131 + 7 + again * 104729);
        if (other->doc.GetWidth() >= 64 && other->doc.GetHeight() >= 64) break;
      }
      TSession& t = other ? *other : s;
      const double straightZooms[] = {0.665, 0.9, 0.71, 0.581};
      const double zoom = straightZooms[seed % 4];
      const int64_t straightBefore = t.view.GetDirectReductionCount();
      if (failed.empty()) {
        t.system.GetGridSettings().SetShow(false);
        t.view.SetRotation(&t.window, 0, true);
        double mx = 1, my = 1;
        t.view.GetViewInfo().GetMirror(mx, my);
        if (mx != 1 || my != 1) t.view.ToggleMirror(&t.window);
        t.vw = std::clamp(int(t.doc.GetWidth() * zoom) / 2, 16, t.vw);
        t.vh = std::clamp(int(t.doc.GetHeight() * zoom) / 2, 16, t.vh);
        t.window.SetClientSize(t.vw, t.vh);
        t.view.Resize(t.vw, t.vh);
        t.view.GetViewInfo().SetZoom(zoom);
        t.view.CenterOn(t.doc.GetWidth() / 2.0, t.doc.GetHeight() / 2.0);
      }
      bool pageAcross = false;
      for (int k = 0; failed.empty() && k < 8; ++k) {
        SetThreadCap(threads);
        t.view.SetWorkBandRows(k % 3 == 2 ? 3 : 0);
        // In view pixels; 0 a page off the canvas's edge, and back.
        const int steps[] = {16, -16, 1, -1, 16, 0, 0, -16};
        const bool across = k == 6 ? pageAcross : t.rnd.Chance(50);
        if (k == 5) pageAcross = across;
        const int page = 2 * (across ? t.vw : t.vh);
        const int by = k == 5 ? page : k == 6 ? -page : steps[k];
        where = "straight zoom " + std::to_string(zoom) + " step " + std::to_string(k) + " by " +
                std::to_string(by);
        t.view.GetViewInfo().ScrollBy(across ? by : 0, across ? 0 : by);
        t.view.Redraw(&t.window);
        failed = MismatchOrUnbanded(t);
        if (!failed.empty()) break;
        if (k % 4 != 3) continue;
        const int index = t.AnyIndex();
        CMangaLayer& layer = *t.doc.GetLayer(index);
        if (!layer.IsRaster()) continue;
        where += " dab";
        const int rX = t.rnd.Int(0, std::max(1, layer.GetWidth()));
        const int rY = t.rnd.Int(0, std::max(1, layer.GetHeight()));
        const int w = t.rnd.Int(1, 60);
        const int h = t.rnd.Int(1, 60);
        const NRECT r(rX, rY, w, h);
        t.Dab(layer, r);
        layer.RefreshMipmapsRect(r.x, r.y, r.width, r.height);
        if (layer.GetType() == kLayer8) layer.RebuildHalftoneRect(r.x, r.y, r.width, r.height);
        t.view.Render(&t.window, r.x + layer.GetOffsetX(), r.y + layer.GetOffsetY(), r.width,
                      r.height, TPaintFlags());
        failed = Mismatch(t);
      }
      SetThreadCap(0);
      EXPECT_EQ(failed, "") << "seed " << seed << " threads " << threads << " zoom "
                            << zooms[seed - 1] << " " << where;
      EXPECT_GT(t.view.GetDirectReductionCount(), straightBefore)
          << "seed " << seed << " threads " << threads << " zoom " << zoom << " document "
          << t.doc.GetWidth() << " x " << t.doc.GetHeight();
    }
  }
}

// Zoom steps between enlargements that are then reduced (x 1.5, 3, 6, 12,
// ...), upright, mirrored, with and without the grid, between scrolls and
// edits, in a view whose work image is made and reduced a few rows at a
// time: after every step the picture, the window and the back image hold
// what a fresh view draws, and the picture what a fresh view makes of its
// whole work image before it reduces any of it, at one thread and at three.
TEST(CMangaViewKept, ZoomStepsAcrossEnlargementsShowWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 4099 + 3, 260 + int(seed) * 11, 180 + int(seed) * 9);
      s.system.GetGridSettings().SetShow(seed % 3 == 0);
      if (seed % 3 == 2) s.view.ToggleMirror(&s.window);
      s.view.GetViewInfo().SetZoom(1.0);
      const int bands[] = {1, 2, 3, 7, 0};
      std::string failed, where;
      for (int k = 0; failed.empty() && k < 20; ++k) {
        const int rows = bands[s.rnd.Int(0, 4)];
        s.view.SetWorkBandRows(rows);
        SetThreadCap(threads);
        const int pick = s.rnd.Int(0, 9);
        where = "step " + std::to_string(k) + " rows " + std::to_string(rows);
        if (pick < 6) {
          where += pick < 4 ? " in" : " out";
          if (pick < 4)
            s.view.ZoomInCentred(&s.window);
          else
            s.view.ZoomOutCentred(&s.window);
        } else if (pick < 8) {
          where += " scrolled";
          const int dx = s.rnd.Int(-60, 60);
          const int dy = s.rnd.Int(-60, 60);
          s.view.GetViewInfo().ScrollBy(dx, dy);
          s.view.Redraw(&s.window);
        } else {
          where += " after a stroke";
          s.Stroke();
          s.view.Redraw(&s.window);
        }
        where += " zoom " + std::to_string(s.view.GetViewInfo().GetScale());
        failed = MismatchOrUnbanded(s);
      }
      SetThreadCap(0);
      EXPECT_EQ(failed, "") << "seed " << seed << " threads " << threads << " " << where;
    }
  }
}

// Every zoom of the table set straight, upright or mirrored, with a
// selection's outline or tint shown and strokes drawn in part before the
// next whole render, in a view that makes its work image a few rows at a
// time: each picture is the one a fresh view draws, banded and not.
TEST(CMangaViewKept, EveryZoomWithASelectionAndStrokesShowsWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 7919 + 5, 211 + int(seed) * 13, 157 + int(seed) * 7);
      s.system.GetGridSettings().SetShow(false);
      if (seed % 2 == 0) s.view.ToggleMirror(&s.window);
      const std::vector<double>& zooms = s.system.GetZoomTable();
      const int bands[] = {1, 2, 5, 0};
      std::string failed, where;
      for (size_t k = 0; failed.empty() && k < zooms.size(); ++k) {
        const int rows = bands[s.rnd.Int(0, 3)];
        s.view.SetWorkBandRows(rows);
        SetThreadCap(threads);
        s.view.SetZoomCentred(&s.window, zooms[(k * 7 + seed) % zooms.size()]);
        where = "zoom " + std::to_string(s.view.GetViewInfo().GetScale()) + " rows " +
                std::to_string(rows);
        if (s.rnd.Chance(50)) s.Selection(), where += " selection";
        if (s.rnd.Chance(50)) s.Stroke(), where += " stroke";
        s.view.Redraw(&s.window);
        failed = MismatchOrUnbanded(s);
      }
      SetThreadCap(0);
      EXPECT_EQ(failed, "") << "seed " << seed << " threads " << threads << " " << where;
    }
  }
}

// Smooth reductions that may read the composite straight, mixed with
// scrolls of a pixel, a few or a page, strokes with their live partial
// renders, the grid and curve guides shown and hidden, turns, hand drags, a
// second view of the document, layer changes and undo drawn by a whole
// render alone, and renders refused short of memory at any buffer: after
// every step the view shows what a fresh view shows.
TEST(CMangaViewKept, ReducedPicturesAmongStrokesTurnsAndRefusalsShowWhatAFreshViewShows) {
  const double zooms[] = {0.665, 0.581, 0.9, 0.71};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 7919 + 3);
      const int width = s.rnd.Int(500, 950);
      const int height = s.rnd.Int(400, 750);
      const int anchor = s.rnd.Int(0, 8);
      s.doc.ResizeCanvas(width, height, anchor, nullptr);
      s.view.UpdateVectorLayers(true, false, -1);
      s.system.GetGridSettings().SetShow(false);
      s.view.GetViewInfo().SetZoom(zooms[seed % 4]);
      s.view.CenterOn(s.doc.GetWidth() / 2.0, s.doc.GetHeight() / 2.0);
      CMangaView second;
      CFakeWindowSurface secondWindow(180, 140);
      second.SetEngine(&s.doc);
      second.Resize(180, 140);
      second.GetViewInfo().SetZoom(0.581);
      const int64_t before = s.view.GetDirectReductionCount();
      const auto take = [&](int pick) {
        if (pick < 25) {
          const int side = s.rnd.Chance(50) ? s.vw : s.vh;
          const int amounts[] = {1, 16, side};
          const int amount = amounts[s.rnd.Int(0, 2)];
          const int by = amount * (s.rnd.Chance(50) ? 1 : -1);
          const bool across = s.rnd.Chance(50);
          s.view.GetViewInfo().ScrollBy(across ? by : 0, across ? 0 : by);
          s.view.Redraw(&s.window);
        } else if (pick < 45) {
          s.Stroke();
        } else if (pick < 55) {
          s.view.SetZoomCentred(&s.window, zooms[s.rnd.Int(0, 3)]);
        } else if (pick < 62) {
          s.system.GetGridSettings().SetShow(!s.system.GetGridSettings().IsShown());
          s.view.Redraw(&s.window);
        } else if (pick < 67) {
          s.align.SetSnapMode(s.rnd.Chance(50) ? CMangaAlign::kSnapCurve : CMangaAlign::kSnapNone);
          s.view.Redraw(&s.window);
        } else if (pick < 75) {
          if (s.rnd.Chance(50))
            s.Turn();
          else
            s.view.ResetRotation(&s.window);
        } else if (pick < 80) {
          s.HandDrag();
        } else if (pick < 85) {
          const int x = s.rnd.Int(-200, 200);
          const int y = s.rnd.Int(-200, 200);
          second.GetViewInfo().SetScroll(x, y);
          second.Redraw(&secondWindow);
          s.Stroke();
        } else if (pick < 88) {
          s.Filter();
        } else if (pick < 94) {
          // A change drawn by the next whole render alone.
          if (s.rnd.Chance(50))
            s.Property();
          else
            s.UndoOrRedo();
        } else {
          // A scroll whose render runs short of memory at one of its buffers;
          // the strokes after it and the next render show all of it.
          const int dx = s.rnd.Int(-40, 40);
          const int dy = s.rnd.Int(-40, 40);
          s.view.GetViewInfo().ScrollBy(dx, dy);
          try {
            CImageAllocationLimit limit(s.rnd.Int(0, 6));
            s.view.Redraw(&s.window);
          } catch (const std::bad_alloc&) {
          }
          s.Stroke();
          s.view.Redraw(&s.window);
        }
      };
      RunSession(s, threads, 60, "seed " + std::to_string(seed), take);
      EXPECT_GT(s.view.GetDirectReductionCount(), before) << "seed " << seed;
    }
  }
}

// Painting with curve guides at a smooth reduction: each dab's partial
// render draws its own rect over the picture reduced from the composite,
// not the whole picture again.
TEST(CMangaViewKept, DabsAfterAStraightReductionRenderOnlyTheirRects) {
  TSession s(4242, 240, 180);
  s.doc.ResizeCanvas(900, 700, 4, nullptr);
  s.view.UpdateVectorLayers(true, false, -1);
  s.system.GetGridSettings().SetShow(false);
  s.align.SetSnapMode(CMangaAlign::kSnapCurve);
  s.view.GetViewInfo().SetZoom(0.665);
  s.view.CenterOn(450, 350);
  s.view.Redraw(&s.window);
  const int64_t straight = s.view.GetDirectReductionCount();
  ASSERT_GT(straight, 0);
  int index = 0;
  while (index < s.doc.GetLayerCount() && !s.doc.GetLayer(index)->IsRaster()) ++index;
  ASSERT_LT(index, s.doc.GetLayerCount());
  CMangaLayer& layer = *s.doc.GetLayer(index);
  for (int dab = 0; dab < 4; ++dab) {
    const NRECT r(300 + dab * 12 - layer.GetOffsetX(), 300 - layer.GetOffsetY(), 10, 10);
    s.Dab(layer, r);
    layer.RefreshMipmapsRect(r.x, r.y, r.width, r.height);
    if (layer.GetType() == kLayer8) layer.RebuildHalftoneRect(r.x, r.y, r.width, r.height);
    s.view.Render(&s.window, r.x + layer.GetOffsetX(), r.y + layer.GetOffsetY(), r.width, r.height,
                  TPaintFlags());
  }
  EXPECT_EQ(s.view.GetDirectReductionCount(), straight);
  EXPECT_EQ(Mismatch(s), "");
}

// The tinted selection changed again and again with nothing else changing:
// only the selection's journal tells where the picture must change.
TEST(CMangaViewKept, EachSelectionChangeIsShownWithTheTint) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 7717 + 3);
      SetThreadCap(threads);
      s.system.SetQuickMask(false);
      s.system.SetSelectionDisplay(2);
      s.view.GetViewInfo().SetZoom(1.0);
      s.view.GetViewInfo().SetAngle(0);
      s.view.CenterOn(60, 50);
      CMangaSelect& selection = *s.doc.GetCurrentSelection();
      CImage32 picture, shown;
      for (int k = 0; k < 3; ++k) {
        const NRECT r(20 + 15 * k, 20 + 10 * k, 40, 30);
        FillRect(selection.GetMask(), r.x, r.y, r.width, r.height, uint8_t(255));
        selection.RefreshRect(r.x, r.y, r.width, r.height);
        SetThreadCap(threads);
        s.view.Redraw(&s.window);
        SetThreadCap(1);
        FreshPicture(s, picture, shown);
        int x = 0, y = 0;
        EXPECT_FALSE(FirstDifference(s.view.GetCanvasImage(), picture, x, y))
            << "seed " << seed << " threads " << threads << " change " << k << " at " << x << ","
            << y;
      }
      SetThreadCap(0);
    }
  }
}

// A session with the grid hidden and a vector layer on top holding one
// filled rectangle in the middle of the page, shown once at 100 %.
struct TVectorOnTop {
  TSession s{4243};
  CMangaLayer& layer = *s.doc.GetLayers().Add();
  CMangaVector* object = nullptr;

  explicit TVectorOnTop(int threads) {
    s.system.GetGridSettings().SetShow(false);
    layer.SetDocument(&s.doc);
    layer.SetSize(s.doc.GetWidth(), s.doc.GetHeight());
    layer.SetKind(kLayerVector);
    object = s.doc.InsertVectorObject(&layer, 0);
    object->GetProp().kind = 1;
    object->GetProp().color = 0xFF2040C0u;
    object->GetRect() = NRECT(s.doc.GetWidth() / 2 - 20, s.doc.GetHeight() / 2 - 15, 40, 30);
    s.view.GetViewInfo().SetZoom(1.0);
    s.view.GetViewInfo().SetAngle(0);
    s.view.CenterOn(s.doc.GetWidth() / 2, s.doc.GetHeight() / 2);
    SetThreadCap(threads);
    s.view.Redraw(&s.window);
  }
};

// A vector object moved and the view scrolled before the next render: the
// scroll keeps the finished composite where it stays in view, and the
// object shows where it went there too.
TEST(CMangaViewKept, AVectorObjectMovedUnderAScrollShowsMoved) {
  for (const int threads : {1, 3}) {
    TVectorOnTop v(threads);
    TSession& s = v.s;
    v.object->GetRect().x += 25;
    s.view.GetViewInfo().ScrollBy(16, 0);
    s.view.Redraw(&s.window);
    EXPECT_EQ(Mismatch(s), "") << "threads " << threads;
  }
}

// A vector layer over the others hidden and the view scrolled by a line
// before the next render: the part kept from the last finished composite
// shows the layer gone too.
TEST(CMangaViewKept, AVectorLayerHiddenBeforeAScrollShowsHidden) {
  for (const int threads : {1, 3}) {
    TVectorOnTop v(threads);
    TSession& s = v.s;
    v.layer.GetProperties().visible = 0;
    s.view.GetViewInfo().ScrollBy(16, 0);
    s.view.Redraw(&s.window);
    EXPECT_EQ(Mismatch(s), "") << "threads " << threads;
  }
}

// Line steps a long way down, right, up and left with a vector layer of
// rectangles on top (a finished composite kept beside the one of the
// layers under it), strokes, undo and vector edits now and then, at 2/3
// (each band reduced as it is made, the grid shown or not) and at 100 %,
// in a view whose kept composites have room to move within their buffers
// and in one whose buffers are their size (each moved composite copied
// back within its own): after every step the picture, the window and the
// back image hold what a fresh view draws, at one thread and at three, and
// the kept composites were moved in place.
TEST(CMangaViewKept, LineStepsFarEachWayShowWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 3571 + 5, 240, 170);
      s.view.SetRenderImagesReserved(seed % 2 == 1);
      s.system.GetGridSettings().SetShow(seed == 2);
      CMangaLayer& layer = *s.doc.GetLayers().Add();
      layer.SetDocument(&s.doc);
      layer.SetSize(s.doc.GetWidth(), s.doc.GetHeight());
      layer.SetKind(kLayerVector);
      for (int k = 0; k < 4; ++k) {
        CMangaVector* v = s.doc.InsertVectorObject(&layer, k);
        v->GetProp().kind = 1;
        v->GetProp().color = s.rnd.Colour();
        v->GetProp().alpha = uint8_t(s.rnd.Int(60, 255));
        const int x = s.rnd.Int(0, s.doc.GetWidth());
        const int rectY = s.rnd.Int(0, s.doc.GetHeight());
        const int w = s.rnd.Int(20, 300);
        const int h = s.rnd.Int(20, 300);
        v->GetRect() = NRECT(x, rectY, w, h);
      }
      s.view.GetViewInfo().SetAngle(0);
      s.view.GetViewInfo().SetZoom(seed <= 2 ? 0.665 : 1.0);
      s.view.CenterOn(s.doc.GetWidth() / 2.0, s.doc.GetHeight() / 2.0);
      const int64_t slid = s.view.GetSlidCompositeCount();
      int k = 0;
      RunSession(s, threads, 96, "seed " + std::to_string(seed), [&](int pick) {
        const int way = k++ / 24 % 4;
        const int by = way < 2 ? 16 : -16;
        s.view.GetViewInfo().ScrollBy(way % 2 ? by : 0, way % 2 ? 0 : by);
        s.view.Redraw(&s.window);
        if (pick < 6) {
          s.Stroke();
        } else if (pick < 9) {
          s.UndoOrRedo();
        } else if (pick < 12) {
          CVectorList& objects = layer.GetVectorList();
          objects.GetItem(s.rnd.Int(0, objects.GetCount() - 1))->GetRect().y += s.rnd.Int(-30, 30);
          s.view.Redraw(&s.window);
        }
      });
      EXPECT_GT(s.view.GetSlidCompositeCount(), slid) << "seed " << seed << " threads " << threads;
    }
  }
}

// A vector object along the page's right or bottom edge recoloured, that
// edge in view, and the view scrolled along it before the next render: the
// cache is compared with its last copy over all the two share, to its last
// column and row.
TEST(CMangaViewKept, AVectorObjectRecolouredAtThePageEdgeUnderAScrollShows) {
  struct {
    const char* edge;
    bool column;
    int dx, dy;
  } const cases[] = {{"right", true, 0, 16},
                     {"right", true, 0, -16},
                     {"bottom", false, 16, 0},
                     {"bottom", false, -16, 0}};
  for (const auto& c : cases) {
    TVectorOnTop v(1);
    TSession& s = v.s;
    const int w = s.doc.GetWidth(), h = s.doc.GetHeight();
    v.object->GetRect() = c.column ? NRECT(w - 1, 0, 1, h) : NRECT(0, h - 1, w, 1);
    s.view.CenterOn(c.column ? w - 30 : w / 2, c.column ? h / 2 : h - 30);
    s.view.Redraw(&s.window);
    v.object->GetProp().color = 0xFFC04020u;
    s.view.GetViewInfo().ScrollBy(c.dx, c.dy);
    s.view.Redraw(&s.window);
    EXPECT_EQ(Mismatch(s), "") << c.edge << " edge, scroll " << c.dx << "," << c.dy;
  }
}

// A stroke's preview dab drawn straight into the finished picture is gone
// after the next render, though nothing in the document changed where it
// lies.
TEST(CMangaViewKept, WhatIsDrawnIntoThePictureFromOutsideIsRenderedOver) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    TSession s(seed * 6007 + 1);
    s.system.GetGridSettings().SetShow(false);
    s.view.Redraw(&s.window);
    s.view.GetCanvasImage().FillRect(10, 10, 30, 20, 0xFF00FF00u);
    s.view.NoteCanvasImageDrawn();
    s.view.Redraw(&s.window);
    CImage32 picture, shown;
    FreshPicture(s, picture, shown);
    int x = 0, y = 0;
    EXPECT_FALSE(FirstDifference(s.view.GetCanvasImage(), picture, x, y))
        << "seed " << seed << " at " << x << "," << y;
  }
}

// One layer's visibility, opacity, mode, colour, clipping or masking changed
// again and again (as a user tries settings in the layer panel) between
// strokes, property changes, moves and undo on layers under it, over it and on
// it, zooms, scrolls, turns, the checker background switched and a second
// view of the document drawn: after every step the picture is what a fresh
// view draws, at one thread and at three.
struct TOneLayerSession {
  TSession s;
  int focus = 0;
  CMangaView other;
  CFakeWindowSurface otherWindow{200, 160};

  explicit TOneLayerSession(uint32_t seed) : s(seed) {
    focus = s.rnd.Int(0, s.doc.GetLayerCount() - 1);
    other.SetEngine(&s.doc);
    other.Resize(200, 160);
    other.GetViewInfo().SetZoom(s.system.GetZoomTable()[size_t(s.rnd.Int(0, 16))]);
  }

  int Near(int around) {
    const int n = s.doc.GetLayerCount();
    return std::clamp(around + s.rnd.Int(-3, 3), 0, n - 1);
  }

  void PropertyOn(int index) {
    CMangaLayer& layer = *s.doc.GetLayer(index);
    s.undo.PushLayerProperty(index, layer.GetProperties(), "Layer Property");
    TMangaLayerProp& p = layer.GetProperties();
    switch (s.rnd.Int(0, 6)) {
      case 0:
      case 1:
        p.visible ^= 1;
        break;
      case 2:
      case 3:
        p.alpha = uint8_t(s.rnd.Chance(30) ? (s.rnd.Chance(50) ? 0 : 255) : s.rnd.Byte());
        break;
      case 4:
        p.mode = s.rnd.Int(0, 5);
        break;
      case 5:
        if (s.rnd.Chance(50))
          p.clipping ^= index > 0 ? 1 : 0;
        else
          p.masking ^= index > 0 ? 1 : 0;
        break;
      default:
        p.color = s.rnd.Colour();
        break;
    }
    s.doc.MarkModified();
    s.view.Redraw(&s.window);
  }

  void Step(int pick) {
    const int n = s.doc.GetLayerCount();
    focus = std::clamp(focus, 0, n - 1);
    if (pick < 45) {
      PropertyOn(focus);
    } else if (pick < 52) {
      PropertyOn(Near(focus));
    } else if (pick < 60) {
      s.Stroke(Near(focus));
    } else if (pick < 68) {
      s.UndoOrRedo();
    } else if (pick < 71) {
      s.Order();
    } else if (pick < 73) {
      s.Stack();
    } else if (pick < 75) {
      s.VectorObject();
    } else if (pick < 78) {
      s.Filter();
    } else if (pick < 81) {
      s.Zoom();
    } else if (pick < 84) {
      s.Scroll();
    } else if (pick < 86) {
      s.HandDrag();
    } else if (pick < 88) {
      s.Turn();
    } else if (pick < 90) {
      s.system.SetCheckerBackground(!s.system.IsCheckerBackground());
      s.view.Redraw(&s.window);
    } else if (pick < 92) {
      s.Selection();
    } else if (pick < 94) {
      const int x = s.rnd.Int(0, s.doc.GetWidth());
      const int y = s.rnd.Int(0, s.doc.GetHeight());
      other.CenterOn(x, y);
      other.Redraw(&otherWindow);
    } else if (pick < 96) {
      // A layer next to the changed one moved by its offset.
      const int index = Near(focus);
      CMangaLayer& layer = *s.doc.GetLayer(index);
      s.undo.PushLayerProperty(index, layer.GetProperties(), "Layer Property");
      layer.GetProperties().ofsx += s.rnd.Int(-30, 30);
      s.doc.MarkModified();
      s.view.Redraw(&s.window);
    } else if (pick < 98) {
      focus = s.rnd.Int(0, n - 1);
    } else {
      s.CanvasSize();
    }
  }
};

TEST(CMangaViewKept, OneLayerChangedAgainAndAgainAmongOtherChangesShowsWhatAFreshViewShows) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    for (const int threads : {1, 3}) {
      TOneLayerSession o(seed * 3361 + 7);
      RunSession(o.s, threads, 60, "seed " + std::to_string(seed),
                 [&o](int pick) { o.Step(pick); });
    }
  }
}

// Back and forth between two zooms or two places (page steps, jumps as the
// navigator makes them), with the document, the view or a second view of
// it changed while the other zoom or place was shown, the view resized, and
// the step back refused short of memory at any buffer: after every step the
// view shows what a fresh view shows, at one thread and at three.
TEST(CMangaViewKept, ChangesMadeAwayFromAZoomOrPlaceShowWhenTheViewComesBack) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 3301 + 17, 180 + int(seed) * 23, 140 + int(seed) * 11);
      const std::vector<double>& table = s.system.GetZoomTable();
      CMangaView second;
      CFakeWindowSurface secondWindow(150, 110);
      second.SetEngine(&s.doc);
      second.Resize(150, 110);
      second.GetViewInfo().SetZoom(table[size_t(s.rnd.Int(0, int(table.size()) - 1))]);
      const int64_t heldBefore = s.view.GetHeldCompositeUseCount();
      // A change made while away: to the document, the view or the second view.
      const auto change = [&]() {
        switch (s.rnd.Int(0, 11)) {
          case 0:
          case 1:
            s.Stroke();
            break;
          case 2:
            s.UndoOrRedo();
            break;
          case 3:
            s.Property();
            break;
          case 4:
            s.Order();
            break;
          case 5:
            s.VectorObject();
            break;
          case 6:
            s.Selection();
            break;
          case 7:
            s.Turn();
            break;
          case 8: {
            s.vw = s.rnd.Int(60, 340), s.vh = s.rnd.Int(50, 260);
            s.window.SetClientSize(s.vw, s.vh);
            s.view.Resize(s.vw, s.vh);
            s.view.Redraw(&s.window);
            break;
          }
          case 9: {
            const int x = s.rnd.Int(-300, 300);
            const int y = s.rnd.Int(-300, 300);
            second.GetViewInfo().SetScroll(x, y);
          }
            second.Redraw(&secondWindow);
            s.Stroke();
            second.Redraw(&secondWindow);
            break;
          case 10:
            s.system.GetGridSettings().SetShow(!s.system.GetGridSettings().IsShown());
            s.view.Redraw(&s.window);
            break;
          default:
            s.Filter();
            break;
        }
      };
      // The step back, refused now and then at one of its buffers; a
      // refused step is drawn whole by the next render.
      const auto back = [&](const std::function<void()>& go) {
        if (s.rnd.Chance(20)) {
          try {
            CImageAllocationLimit limit(s.rnd.Int(0, 8));
            go();
          } catch (const std::bad_alloc&) {
          }
          s.view.Redraw(&s.window);
        } else {
          go();
        }
      };
      const auto take = [&](int pick) {
        if (pick < 45) {
          const double a = table[size_t(s.rnd.Int(0, int(table.size()) - 1))];
          const double b = table[size_t(s.rnd.Int(0, int(table.size()) - 1))];
          s.view.SetZoomCentred(&s.window, a);
          for (int k = s.rnd.Int(1, 3); k > 0; --k) {
            s.view.SetZoomCentred(&s.window, b);
            if (s.rnd.Chance(60)) change();
            back([&] { s.view.SetZoomCentred(&s.window, a); });
          }
        } else if (pick < 75) {
          const bool across = s.rnd.Chance(50);
          const int page = (across ? s.vw : s.vh) + s.rnd.Int(-3, 3);
          const int sign = s.rnd.Chance(50) ? 1 : -1;
          s.view.GetViewInfo().ScrollBy(across ? sign * page : 0, across ? 0 : sign * page);
          s.view.Redraw(&s.window);
          if (s.rnd.Chance(60)) change();
          back([&] {
            s.view.GetViewInfo().ScrollBy(across ? -sign * page : 0, across ? 0 : -sign * page);
            s.view.Redraw(&s.window);
          });
        } else if (pick < 90) {
          const double x = s.view.GetViewInfo().GetScrollX(), y = s.view.GetViewInfo().GetScrollY();
          const int scrollX = s.rnd.Int(-400, 1200);
          const int scrollY = s.rnd.Int(-400, 1000);
          s.view.GetViewInfo().SetScroll(scrollX, scrollY);
          s.view.Redraw(&s.window);
          if (s.rnd.Chance(60)) change();
          back([&] {
            s.view.GetViewInfo().SetScroll(x, y);
            s.view.Redraw(&s.window);
          });
        } else {
          s.Scroll();
        }
      };
      RunSession(s, threads, 40, "seed " + std::to_string(seed), take);
      EXPECT_GT(s.view.GetHeldCompositeUseCount(), heldBefore) << "seed " << seed;
    }
  }
}

// A wide view of a page several views long, under a vector layer of
// rectangles as pages usually are, at the reduced zooms a page is read at
// and at 1: runs of page steps on and back (the composite held before them
// taken on the way back), line steps and shifts of a pixel or three either
// way, among strokes, undo and redo, layer property and order changes,
// vector objects moved, selections, turns and mirrors, forgotten
// composites and renders refused short of memory at any buffer, some made
// while paged away. After every step the picture, the window and the back
// image hold what a fresh view draws, at one thread and at three.
TEST(CMangaViewKept, PagesOnAndBackOfAWideViewAmongEditsShowWhatAFreshViewShows) {
  const double zooms[] = {0.665, 0.3325, 1.0, 0.665, 0.5, 0.665};
  int64_t held = 0, slid = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    for (const int threads : {1, 3}) {
      TSession s(seed * 7919 + 13, 420 + int(seed) * 17, 250 + int(seed) * 9);
      const int width = s.rnd.Int(1300, 1900);
      const int height = s.rnd.Int(1100, 1700);
      const int anchor = s.rnd.Int(0, 8);
      s.doc.ResizeCanvas(width, height, anchor, nullptr);
      if (seed % 3 != 0) {
        CMangaLayer& top = AddCanvasLayer(s.doc, kLayerVector);
        for (int k = 0; k < 4; ++k) {
          CMangaVector* v = s.doc.InsertVectorObject(&top, k);
          v->GetProp().kind = 1;
          v->GetProp().color = s.rnd.Colour();
          v->GetProp().alpha = k % 2 ? 160 : 255;
          const int x = s.rnd.Int(-50, s.doc.GetWidth());
          const int y = s.rnd.Int(-50, s.doc.GetHeight());
          const int w = s.rnd.Int(100, 700);
          const int h = s.rnd.Int(100, 700);
          v->GetRect() = NRECT(x, y, w, h);
        }
        s.doc.SetCurrentLayer(s.rnd.Int(0, s.doc.GetLayerCount() - 1));
      }
      s.view.UpdateVectorLayers(true, false, -1);
      s.view.GetViewInfo().SetZoom(zooms[seed - 1]);
      s.view.PlaceCanvasPointAt(0, 0, 0, 0);
      const int64_t heldBefore = s.view.GetHeldCompositeUseCount();
      const int64_t slidBefore = s.view.GetSlidCompositeCount();
      // Pages scrolled on since the last step back, along one axis.
      int pagesOn = 0, sign = 1;
      bool across = false;
      const auto page = [&](int by) {
        const int n = across ? s.vw : s.vh;
        s.view.GetViewInfo().ScrollBy(across ? by * n : 0, across ? 0 : by * n);
      };
      const auto take = [&](int pick) {
        if (pagesOn > 0 && s.rnd.Chance(45)) {
          // Back, a page at a time or all at once.
          const int by = s.rnd.Chance(50) ? pagesOn : 1;
          page(-by * sign);
          pagesOn -= by;
          s.view.Redraw(&s.window);
          return;
        }
        if (pick < 25) {
          if (pagesOn == 0) across = s.rnd.Chance(30), sign = s.rnd.Chance(70) ? 1 : -1;
          page(sign);
          ++pagesOn;
          s.view.Redraw(&s.window);
        } else if (pick < 37) {
          const int by = s.rnd.Chance(50) ? 16 : s.rnd.Int(1, 3);
          const int way = s.rnd.Chance(50) ? 1 : -1;
          if (s.rnd.Chance(50))
            s.view.GetViewInfo().ScrollBy(way * by, 0);
          else
            s.view.GetViewInfo().ScrollBy(0, way * by);
          s.view.Redraw(&s.window);
        } else if (pick < 50) {
          s.Stroke();
        } else if (pick < 58) {
          s.UndoOrRedo();
        } else if (pick < 65) {
          s.Property();
        } else if (pick < 68) {
          s.Order();
        } else if (pick < 74) {
          s.VectorObject();
          if (s.rnd.Chance(50))
            s.view.UpdateVectorLayers(true, false, -1), s.view.Redraw(&s.window);
        } else if (pick < 78) {
          s.Selection();
        } else if (pick < 82) {
          s.Turn();
        } else if (pick < 85) {
          s.view.SetZoomCentred(&s.window, zooms[size_t(s.rnd.Int(0, 5))]);
        } else if (pick < 88) {
          s.view.ForgetKeptComposite();
          s.view.Redraw(&s.window);
        } else {
          // A page or line step refused at one of its buffers; the next
          // render shows all of it.
          if (s.rnd.Chance(60)) {
            page(sign);
            ++pagesOn;
          } else {
            s.view.GetViewInfo().ScrollBy(0, 16);
          }
          s.RefusedRedraw(8);
        }
      };
      RunSession(s, threads, 40, "seed " + std::to_string(seed), take);
      held += s.view.GetHeldCompositeUseCount() - heldBefore;
      slid += s.view.GetSlidCompositeCount() - slidBefore;
    }
  }
  // Pages back took the composites held before them; line steps moved the
  // kept composites within their buffers.
  EXPECT_GT(held, 5);
  EXPECT_GT(slid, 10);
}

// A layer's opacity let go at a table of values and its eye turned off and
// on, as the layer list does it (the property recorded, the view redrawn),
// at 100 %, 33.25 %, 16.6 % and 8.3 %, on each layer in turn (clipped and
// masked ones among them) of random documents with and without the
// checker, at one thread and at three: after every change the picture, the
// window and the back image hold what a view that keeps nothing draws.
TEST(CMangaViewKept, OpacityAndEyeChangesShowWhatAFreshViewShows) {
  const uint8_t alphas[] = {0, 1, 127, 128, 254, 255};
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const int threads = seed % 2 ? 1 : 3;
    TSession s(seed * 5113 + 1, 360, 240);
    s.system.SetCheckerBackground(seed <= 2);
    const int n = s.doc.GetLayerCount();
    for (const double zoom : {1.0, 0.3325, 0.16625, 0.083125}) {
      s.view.GetViewInfo().SetZoom(zoom);
      const auto [cx, cy] = s.rnd.IntTwo(0, s.doc.GetWidth(), 0, s.doc.GetHeight());
      s.view.CenterOn(cx, cy);
      SetThreadCap(threads);
      s.view.Redraw(&s.window);
      std::string failed = Mismatch(s);
      for (int index = 0; failed.empty() && index < n; ++index) {
        CMangaLayer& layer = *s.doc.GetLayer(index);
        TMangaLayerProp& p = layer.GetProperties();
        const TMangaLayerProp was = p;
        std::string what;
        for (size_t k = 0; failed.empty() && k <= std::size(alphas) + 1; ++k) {
          s.undo.PushLayerProperty(index, p, "Layer Property");
          if (k < std::size(alphas)) {
            p.alpha = alphas[k];
            what = "opacity " + std::to_string(int(alphas[k]));
          } else {
            p.visible ^= 1;
            what = p.visible ? "shown" : "hidden";
          }
          s.doc.MarkModified();
          SetThreadCap(threads);
          s.view.Redraw(&s.window);
          failed = Mismatch(s);
          if (!failed.empty())
            failed += ", layer " + std::to_string(index) + (p.clipping ? " (clipped)" : "") +
                      (p.masking ? " (masked)" : "") + " " + what;
        }
        p = was;
        s.doc.MarkModified();
      }
      SetThreadCap(0);
      ASSERT_EQ(failed, "") << "seed " << seed << " zoom " << zoom << " threads " << threads << "\n"
                            << randomdoc::Describe(s.doc, TComposeOptions());
    }
  }
}

// The Edit menu's undo and redo: the history renders the step's rect
// through the window's undo view, then the window redraws the view. That
// redraw brings the kept composite up to the step where it changed and
// composites no whole view, and the picture is a fresh view's.
TEST(CMangaViewKept, TheRedrawAfterAWindowUndoOrRedoCompositesNoWholeView) {
  CMangaSystem system;
  system.SetRulerShow(false);
  CMangaEngine doc(nullptr, &system);
  doc.NewCanvas(900, 700, kLayer32);
  CMangaLayer& picture = *doc.GetLayer(0);
  for (int y = 0; y < 700; y += 20)
    for (int x = 0; x < 900; x += 20)
      FillRect(picture.GetTile32(), x, y, 20, 20,
               0xFF000000u | uint32_t(x * 0x0307 + y * 0x050100));
  BuildPyramids(picture);
  CMangaLayer& grey = AddCanvasLayer(doc, kLayer8);
  for (int y = 0; y < 700; y += 70)
    FillRect(grey.GetTile8(), 30, y, 840, 30, uint8_t(60 + y % 150));
  grey.GetProperties().alpha = 170;
  BuildPyramids(grey);
  const int vw = 260, vh = 180;
  for (const double zoom : {1.0, 0.5, 0.3325}) {
    CMangaView view, fresh;
    CFakeWindowSurface window(vw, vh), freshWindow(vw, vh);
    CMangaUndo undo;
    CWindowUndoView undoView(view, window);
    for (CMangaView* v : {&view, &fresh}) {
      v->SetEngine(&doc);
      v->Resize(vw, vh);
      v->GetViewInfo().SetZoom(zoom);
      v->CenterOn(450, 350);
    }
    view.Redraw(&window);
    // A stroke across the view's middle: dabs, each rendered alone.
    PaintRecordedStroke(doc, undo, view, window, 380, 320, 5, 2, 16, 30, 0xFF20C040u);
    for (const int direction : {0, 1, 0}) {
      const int64_t whole = view.GetWholeComposeCount();
      undo.UndoRedo(direction, doc, &undoView);
      view.Redraw(&window);
      EXPECT_EQ(view.GetWholeComposeCount(), whole)
          << "zoom " << zoom << " direction " << direction;
      fresh.Redraw(&freshWindow);
      int x = 0, y = 0;
      EXPECT_FALSE(FirstDifference(window.Presented(), freshWindow.Presented(), x, y))
          << "zoom " << zoom << " direction " << direction << " at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace gesk
