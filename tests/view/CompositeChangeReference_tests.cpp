/*
 * Sends a CMangaView through random edits and scrolls and compares what it presents with a newly
 * built view of the same document. TPage owns the document, view, windows and navigator of one
 * run, and leaves a painted frame behind its constructor. Edits() is a table from which the main
 * test draws by index, mixing its entries with four kinds of scroll. After a paint, Difference()
 * or CachedDifference() builds a fresh view with the same zoom, angle, size and scroll, and an
 * empty string means equal pixels. Painting must come before comparing, because neither function
 * repaints the view under test. Two fixed tests cover turned layer pixels and a replaced document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/LayerCommands.h"
#include "document/LayerPropertyCommands.h"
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
#include "view/FakeWindowSurface.h"
#include "view/MangaNaviView.h"
#include "view/MangaView.h"
#include "view/NaviController.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// Random edits through the document's and the editing operations' own
// entry points, interleaved with every kind of scroll (navigator drag, hand
// drag, wheel, keys), some of them in the middle of a drag and some not
// followed by a repaint: after every frame the canvas shows what a view that
// never kept anything shows.

struct TController : INaviController {
  // Not owned. TPage points it at its own view before any mouse event is sent, and the overrides
  // use it unchecked.
  CMangaView* view = nullptr;
  void CenterViewOn(CWindowSurface* wnd, double x, double y, bool fast) override {
    // The last argument is the inverse of fast: a fast drag passes false where the key scroll
    // further down passes true.
    view->CenterOnAndRedraw(wnd, x, y, !fast);
  }
  void ZoomByPercentAt(CWindowSurface* wnd, double x, double y, double percent) override {
    // A positive percent makes the scale smaller: 25 at scale 2 gives 0.75 * 2 = 1.5, and -25
    // gives 2.5.
    view->GetViewInfo().SetZoom((1.0 - percent * 0.01) * view->GetViewInfo().GetScale());
    view->CenterOnAndRedraw(wnd, x, y, true);
  }
  void RestoreFullView(CWindowSurface* wnd) override {
    // Snapping comes before the redraw so that the full frame is drawn at the snapped scroll. The
    // hand release in the random test runs the same three calls.
    view->GetViewInfo().SnapScrollToPixels();
    view->Redraw(wnd);
    view->ForgetScrollImage();
  }
};

// Pixel noise that depends only on position and salt, so a refilled page gets the same pattern
// each time. The unsigned products wrap, which is well defined.
uint32_t Hash(int x, int y, uint32_t salt) {
  uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ salt;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12;
  return h;
}

// Member order matters: doc refers into host, so host is declared first, and view is destroyed
// before the document it was given.
struct TPage {
  FakeEditHost host{640, 480, kLayer32};
  CMangaEngine& doc = host.engine;
  CMangaView view;
  // The same size as the view gets in the constructor; Compare reports a window smaller than the
  // view as a difference.
  CFakeWindowSurface canvas{220, 160};
  CFakeWindowSurface panel{100, 110};
  CMangaNaviView navi;
  TController controller;

  // Settings and base pixels are in place before the first Redraw, and the view has its size
  // before the navigator is fitted to it. The centre 320, 240 is the middle of the 640 x 480 page.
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
    // GetTile32 needs a 32-bit bottom layer; both callers have just made a kLayer32 canvas. The
    // 8-pixel blocks fill 640 x 480 exactly, 80 by 60.
    CMangaLayer& base = *doc.GetLayer(0);
    for (int y = 0; y < doc.GetHeight(); y += 8)
      for (int x = 0; x < doc.GetWidth(); x += 8)
        FillRect(base.GetTile32(), x, y, 8, 8, 0xFF000000u | (Hash(x, y, 1) & 0xFFFFFF));
    // The pixels went straight into the tile, past any command, so the layer and then the document
    // are told of the change here.
    base.RefreshAll();
    doc.InvalidateAll();
  }

  // Gives the first differing pixel in row order, its values in decimal, or an empty string. Only
  // the area of b is compared, so a larger canvas is accepted.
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

  // Copies the view's geometry but none of its kept pictures. FlipMirror toggles, so it runs only
  // for a mirrored view, and the scroll goes in last so that no later step here can alter it.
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
    // A new view for each call has nothing kept from earlier frames, which makes its full render
    // the yardstick.
    CMangaView fresh;
    SetUpFresh(fresh);
    CFakeWindowSurface window(view.GetViewWidth(), view.GetViewHeight());
    fresh.Redraw(&window);
    return Compare(window.Presented());
  }

  // Against a fresh view's scroll image made at the same scroll.
  std::string CachedDifference() {
    CMangaView fresh;
    SetUpFresh(fresh);
    CFakeWindowSurface window(view.GetViewWidth(), view.GetViewHeight());
    // The first paint makes the scroll image because refresh is set; the second paints with cached
    // alone, the same flags as a move of the hand drag.
    TPaintFlags paint;
    paint.cached = 1;
    paint.refresh = 1;
    fresh.Paint(&window, paint);
    paint.refresh = 0;
    fresh.Paint(&window, paint);
    return Compare(window.Presented());
  }

  // A shifted scroll image equals one made anew only at whole-pixel zooms of
  // an unturned view; one made at this very scroll always does.
  bool ShowsScrollImageAsMade() const {
    // The origin is compared with the scroll cut to whole pixels: a scroll of 12.7 matches an
    // image made at 12.
    const CMangaViewInfo& info = view.GetViewInfo();
    if (view.GetScrollImageOriginX() == int(std::trunc(info.GetScrollX())) &&
        view.GetScrollImageOriginY() == int(std::trunc(info.GetScrollY())))
      return true;
    // Accepts 1, 0.5 and 0.25, whose logarithms are 0, -1 and -2. Zoom 0.3 gives about -1.74 and
    // zoom 2 gives 1, so both are refused.
    const double steps = std::log2(info.GetScale());
    return info.GetAngle() == 0 && !info.IsMirrored() && steps <= 0 && steps == std::floor(steps);
  }
};

// The rectangle lies inside the document and is at least 10 pixels each way. With a width of 640,
// x is at most 620, which still leaves a width of 10 to 20. The document must be at least 20
// pixels in both directions.
NRECT RandomRect(refrandom::Rng& rng, const CMangaEngine& doc) {
  const int x = rng.Int(0, doc.GetWidth() - 20), y = rng.Int(0, doc.GetHeight() - 20);
  return NRECT(x, y, rng.Int(10, doc.GetWidth() - x), rng.Int(10, doc.GetHeight() - y));
}

// Two 16-bit draws make one 32-bit value: 0x8012 and 0x34FF give 0x801234FF. Alpha is random too,
// so callers that need an opaque colour set the top byte themselves.
uint32_t RandomColour(refrandom::Rng& rng) {
  return uint32_t(rng.Int(0, 0xFFFF)) << 16 | uint32_t(rng.Int(0, 0xFFFF));
}

// The name goes into the failure trace. An edit normally leaves the repaint to the caller, so that
// a scroll can meet a change not yet painted.
struct TEdit {
  const char* name;
  std::function<void(TPage&, refrandom::Rng&)> run;
};

// Touches every third pixel each way and keeps alpha: 0x80FF0010 becomes 0x8000FFEF. A second run
// restores the picture.
void Invert(const TFilterArea&, CImageTile32& t) {
  for (int y = 0; y < t.Height(); y += 3)
    for (int x = 0; x < t.Width(); x += 3) t.SetPixel(x, y, t.GetPixel(x, y) ^ 0x00FFFFFFu);
}

// Built once and shared by all cases. Entries are picked by index, so adding, removing or
// reordering one changes which edits a given seed runs.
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
         MoveSelection(&p.host, nullptr, r.Int(-40, 40), r.Int(-40, 40));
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
         FillBucket(&p.host, nullptr, r.Int(0, p.doc.GetWidth() - 1),
                    r.Int(0, p.doc.GetHeight() - 1), RandomColour(r), 0, r.Int(0, 2), nullptr);
       }},
      {"gradation",
       [](TPage& p, refrandom::Rng& r) {
         DrawGradation(&p.host, nullptr, r.Int(0, 600), r.Int(0, 400), r.Int(0, 600),
                       r.Int(0, 400), nullptr);
       }},
      {"filter",
       [](TPage& p, refrandom::Rng&) {
         TLayerFilter f;
         f.label = "Filter";
         // The current layer may have any of three depths by now, so the filter carries a function
         // for each.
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
         // Salt 9 keeps this opaque noise different from the base pattern, which uses salt 1.
         CImage32 image(r.Int(20, 200), r.Int(20, 200));
         for (int y = 0; y < image.Height(); ++y)
           for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, Hash(x, y, 9) | 0xFF000000u);
         p.host.system.SetCopyOrigin(r.Int(0, 300), r.Int(0, 200));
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
         // Both steps run with no repaint between them, so the layer count can end where it began
         // with a different layer in the stack. Nothing is added when the delete returns false.
         if (DeleteLayerCommand(p.doc, p.host.undo))
           AddLayerCommand(p.doc, p.host.undo, r.Int(0, 2));
       }},
      {"layer combined",
       [](TPage& p, refrandom::Rng& r) { CombineLayerCommand(p.doc, p.host.undo, r.Chance(0.5)); }},
      {"layer converted",
       [](TPage& p, refrandom::Rng& r) {
         ConvertLayerCommand(p.doc, p.host.undo, r.Int(0, 4), r.Chance(0.5), RandomColour(r),
                             nullptr);
       }},
      {"layer masks",
       [](TPage& p, refrandom::Rng& r) { MaskLayerCommand(p.doc, p.host.undo, r.Int(0, 1)); }},
      {"layer colour",
       [](TPage& p, refrandom::Rng& r) {
         ColorToLayerCommand(p.doc, p.host.undo, r.Int(0, p.doc.GetLayerCount() - 1),
                             RandomColour(r) | 0xFF000000u);
       }},
      {"layer halftone",
       [](TPage& p, refrandom::Rng& r) {
         const int index = r.Int(0, p.doc.GetLayerCount() - 1);
         // A copy, taken before the dialog's finish can change the layer's properties.
         const TMangaLayerProp saved = p.doc.GetLayer(index)->GetProperties();
         FinishHalftoneDialog(p.doc, p.host.undo, index, saved, true, r.Int(0, 3),
                              std::to_string(r.Int(20, 80)));
       }},
      {"layer halftone live",
       [](TPage& p, refrandom::Rng& r) {
         // Unlike the entry above, this one is given no undo stack.
         ApplyHalftoneLive(p.doc, r.Int(0, p.doc.GetLayerCount() - 1), r.Int(0, 3),
                           std::to_string(r.Int(20, 80)));
       }},
      {"layer resized",
       [](TPage& p, refrandom::Rng& r) {
         ResizeLayerCommand(p.doc, p.host.undo, r.Int(100, 700), r.Int(100, 500), nullptr);
       }},
      {"layer moved in the stack",
       [](TPage& p, refrandom::Rng& r) {
         const int n = p.doc.GetLayerCount();
         const int from = r.Int(0, n - 1), to = r.Int(0, n - 1);
         // Leaves before the undo push, so a move to the same place records no step.
         if (from == to) return;
         p.host.undo.PushLayerMove(to, from, "Layer (Insert)");
         p.doc.GetLayers().Move(to, from);
         // Move acts directly on the layer list, so the document is told separately.
         p.doc.InvalidateAll();
       }},
      {"layer shown or hidden",
       [](TPage& p, refrandom::Rng& r) {
         CMangaLayer& l = *p.doc.GetLayer(r.Int(0, p.doc.GetLayerCount() - 1));
         // Only the property is written, with no undo step and no invalidation, so the next frame
         // depends on the view noticing the changed value.
         l.GetProperties().visible = !l.IsVisible();
       }},
      {"layer property dialog",
       [](TPage& p, refrandom::Rng& r) {
         const int index = r.Int(0, p.doc.GetLayerCount() - 1);
         CMangaLayer& l = *p.doc.GetLayer(index);
         // Pushed while the layer still has its old properties; prop below is a reference and
         // changes them in place.
         p.host.undo.PushLayerProperty(index, l.GetProperties(), "Layer Property");
         TMangaLayerProp& prop = l.GetProperties();
         prop.alpha = uint8_t(r.Int(0, 255));
         prop.mode = r.Int(0, 5);
         prop.draft = r.Chance(0.2);
         prop.clipping = r.Chance(0.2);
       }},
      {"current layer", [](TPage& p, refrandom::Rng& r) {
         p.doc.SetCurrentLayer(r.Int(0, p.doc.GetLayerCount() - 1));
       }},
      {"layer offset",
       [](TPage& p, refrandom::Rng& r) {
         p.doc.GetCurrentLayer()->SetOffset(r.Int(-30, 30), r.Int(-30, 30));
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
         // Steps recorded before the turn are dropped, so a later undo cannot apply them to the
         // turned canvas.
         p.host.undo.Clear();
         p.doc.RotateCanvas(r.Int(kCanvasMirror, kCanvasFlip), nullptr);
       }},
      {"stroke",
       [](TPage& p, refrandom::Rng& r) {
         CMangaLayer& l = *p.doc.GetCurrentLayer();
         const NRECT a = RandomRect(r, p.doc);
         // The layer's type picks the drawing code; the 1-bit case sets every other column.
         if (l.GetType() == kLayer32) FillRect(l.GetTile32(), a.x, a.y, a.width, a.height, RandomColour(r));
         if (l.GetType() == kLayer8) FillRect(l.GetTile8(), a.x, a.y, a.width, a.height, uint8_t(r.Int(0, 255)));
         if (l.GetType() == kLayer1)
           for (int y = a.y; y < a.y + a.height; ++y)
             for (int x = a.x; x < a.x + a.width; x += 2) l.GetTile1().SetPixel(x, y, 1);
         // The layer is refreshed before the view renders. Only the stroke's rectangle is
         // rendered, not the whole window, and this may happen in the middle of a drag.
         l.RefreshRect(a.x, a.y, a.width, a.height);
         p.view.Render(&p.canvas, a.x, a.y, a.width, a.height, TPaintFlags());
       }},
      {"document reopened",
       [](TPage& p, refrandom::Rng&) {
         // The history goes first, as its steps belong to the old canvas. FillBase then relies on
         // the new canvas being 32-bit.
         p.host.undo.Clear();
         p.doc.NewCanvas(640, 480, kLayer32);
         p.FillBase();
       }},
      {"checker", [](TPage& p, refrandom::Rng& r) { p.host.system.SetCheckerBackground(r.Chance(0.5)); }},
      {"quick mask", [](TPage& p, refrandom::Rng& r) { p.host.system.SetQuickMask(r.Chance(0.5)); }},
      {"quick mask colour",
       [](TPage& p, refrandom::Rng& r) {
         // This changes system settings, not the document, and no invalidation follows, so the
         // view has to pick up the new values by itself.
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

// kScrollKinds is the count used for the random draw. kScrollNames must keep the same order, and
// the switch below treats any kind without its own case as keys.
enum TScroll { kNavigator, kHand, kWheel, kKeys, kScrollKinds };
const char* const kScrollNames[] = {"navigator drag", "hand drag", "wheel", "keys"};

TEST(CompositeChangeReference, RandomEditsBetweenAndDuringScrollsShow) {
  const double zooms[] = {0.5, 1, 0.3, 0.25, 2};
  const std::vector<TEdit>& edits = Edits();
  const int cases = refrandom::Cases(8);
  for (int c = 0; c < cases; ++c) {
    refrandom::Rng rng(uint32_t(7001 + c));
    // Zoom repeats every 5 cases and the turn every 3, so all pairings come up within 15 cases.
    // Case 2 is turned at zoom 0.3 and case 5 at zoom 0.5.
    TPage p(zooms[c % 5], c % 3 == 2 ? 0.6 : 0);
    std::vector<std::string> log;
    auto edit = [&] {
      const TEdit& e = edits[size_t(rng.Int(0, int(edits.size()) - 1))];
      log.push_back(e.name);
      e.run(p, rng);
      // Half the edits are repainted and checked at once; the others stay unpainted for the next
      // edit or scroll to deal with.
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
      // The text is built at this point from the whole case so far. Edits made during this step's
      // moves join the log later and show up only in the trace of the next step.
      SCOPED_TRACE("case " + std::to_string(c) + " step " + std::to_string(step) + ": " + [&] {
        std::string s;
        for (const std::string& l : log) s += l + ", ";
        return s;
      }());
      int nx = 50, ny = 50;
      // A scroll image made at a fractional scroll and shifted is not the
      // one made anew at the new place: those frames are not compared.
      const double sx0 = p.view.GetViewInfo().GetScrollX(), sy0 = p.view.GetViewInfo().GetScrollY();
      // Read before the first move changes the scroll; 12.0 counts as whole, 12.5 does not.
      const bool wholeStart = sx0 == std::trunc(sx0) && sy0 == std::trunc(sy0);
      if (kind == kNavigator) {
        p.navi.MouseDown(&p.panel, &p.canvas, &p.view, &p.controller, nx, ny,
                         CMangaNaviView::kLeftButton);
      } else if (kind == kHand) {
        // The press makes the scroll image at the current scroll; the moves below leave refresh
        // unset and so paint from it.
        TPaintFlags paint;
        paint.cached = 1;
        paint.refresh = 1;
        p.view.Paint(&p.canvas, paint);
      }
      const int moves = rng.Int(1, 5);
      for (int m = 0; m < moves; ++m) {
        // Never before the first move, so at least one frame of the drag is shown before an edit
        // interrupts it.
        if (m > 0 && rng.Chance(0.3)) edit();
        const int dx = rng.Int(-20, 20), dy = rng.Int(-20, 20);
        switch (kind) {
          case kNavigator:
            // Division cuts towards zero, so 20 becomes 2 and -7 becomes 0. Five moves shift the
            // pointer by at most 10 from 50, which keeps it inside the 100 x 110 panel.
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
            // Compared with a fresh scroll image, not a full render, since the hand drag paints
            // with cached set.
            if (wholeStart && p.ShowsScrollImageAsMade()) {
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
            // Cutting the centre to whole numbers first makes each key step land on a whole
            // document coordinate.
            p.view.CenterOnAndRedraw(&p.canvas, std::trunc(x) + dx, std::trunc(y) + dy, true);
            EXPECT_EQ(p.Difference(), "") << "key " << m;
          }
        }
      }
      if (kind == kNavigator) {
        p.navi.MouseUp(&p.panel, &p.canvas, &p.view, &p.controller);
        EXPECT_EQ(p.Difference(), "") << "navigator release";
      } else if (kind == kHand) {
        // After the snap and full redraw the frame must equal a full render again, even when the
        // frames of the drag could not be compared.
        p.view.GetViewInfo().SnapScrollToPixels();
        p.view.Redraw(&p.canvas);
        p.view.ForgetScrollImage();
        EXPECT_EQ(p.Difference(), "") << "hand release";
      }
      // Ends the whole test, as later frames would build on a canvas already known to differ.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The layer menu's quarter turns repaint the window (its resize) before the
// document is marked modified: the turned pixels alone must show.
TEST(CompositeChangeReference, ALayerTurnedShowsAtTheNextRepaint) {
  for (int depth : {kConvertTo32bpp, kConvertTo8bpp, kConvertTo1bpp})
    for (int kind : {0, 1, 2}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " turn " + std::to_string(kind));
      TPage p(0.5, 0);
      ConvertLayerCommand(p.doc, p.host.undo, depth, false, 0, nullptr);
      p.view.Redraw(&p.canvas);
      p.view.CenterOnAndRedraw(&p.canvas, 300, 250, true);
      // Without a kept composite the repaint below would have nothing stale to show, and the test
      // would pass without proving anything.
      ASSERT_TRUE(p.view.IsCompositeKept());
      CMangaLayer& layer = *p.doc.GetCurrentLayer();
      p.host.undo.PushLayer(layer, p.doc.GetCurrentLayerIndex(), "Layer (Rotate)");
      TurnLayerQuarter(layer, kind);
      p.doc.TakeLayerCopy();
      // Passes the size the view already has, so the call is made as for a resize while the
      // compared area stays the same.
      p.view.SetSize(p.view.GetViewWidth(), p.view.GetViewHeight());
      p.view.Redraw(&p.canvas);
      EXPECT_EQ(p.Difference(), "");
    }
}

// A document window given another document shows it, even one made where
// the last one was.
TEST(CompositeChangeReference, AnotherDocumentInTheSamePlaceShows) {
  TPage p(0.5, 0);
  // The optional holds the engine in its own storage, so the second emplace builds at the same
  // address and a comparison of pointers cannot tell the two documents apart.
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
  // Detached before reset destroys the engine, so the view does not keep a pointer to a dead
  // document.
  p.view.SetEngine(nullptr);
  doc.reset();
  doc.emplace(nullptr, &p.host.system);
  open(0xFFC04020);
  p.view.SetEngine(&*doc);
  // A scroll of 10 from the last centre, with no full Redraw first: any pixels reused from the old
  // document would show its colour, 0xFF2040C0.
  p.view.CenterOnAndRedraw(&p.canvas, 310, 250, true);
  CMangaView fresh;
  p.SetUpFresh(fresh);
  // SetUpFresh has just given it the page's own document, so the engine is replaced after that
  // call.
  fresh.SetEngine(&*doc);
  CFakeWindowSurface window(p.view.GetViewWidth(), p.view.GetViewHeight());
  fresh.Redraw(&window);
  EXPECT_EQ(p.Compare(window.Presented()), "");
  // doc is declared after p and is destroyed first, so the view goes back to the page's document
  // before that happens.
  p.view.SetEngine(&p.doc);
}

}  // namespace
}  // namespace gesk
