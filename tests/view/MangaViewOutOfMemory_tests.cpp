// Memory running out at any plain allocation of a view's step (the small
// lists beside its pictures, which the image limit does not reach): the
// step is refused, and the view then draws what a view that never ran short
// draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/FailingNew.h"
#include "support/RandomDocument.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

using failingnew::CFailAllocation;

std::vector<uint32_t> Pixels(const CImage32& p) {
  std::vector<uint32_t> out;
  for (int y = 0; y < p.Height(); ++y)
    out.insert(out.end(), p.RowAddress(y), p.RowAddress(y) + p.Width());
  return out;
}

// A random page under a vector layer of rectangles (one of them turned when
// `turned`, which draws the layer whole instead of from its fills).
struct TPage {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  TPage(uint32_t seed, bool turned) {
    randomdoc::Rand rnd(seed);
    system.SetRulerShow(false);
    system.GetGridSettings().SetShow(false);
    randomdoc::MakeRandomDocument(rnd, doc, 600, 500);
    CMangaLayer& layer = AddCanvasLayer(doc, kLayerVector);
    for (int k = 0; k < 6; ++k) {
      CMangaVector* v = doc.InsertVectorObject(&layer, k);
      v->GetProp().kind = 1;
      v->GetProp().color = rnd.Colour();
      v->GetProp().alpha = k % 2 ? 255 : uint8_t(rnd.Int(40, 220));
      const int x = rnd.Int(0, doc.GetWidth() - 100);
      const int y = rnd.Int(0, doc.GetHeight() - 100);
      const int w = rnd.Int(30, 200);
      const int h = rnd.Int(30, 200);
      v->GetRect() = NRECT(x, y, w, h);
      if (turned && k == 3) v->SetRotation(0.6);
    }
  }
};

// A view of the page at the zoom about (cx, cy), drawn.
struct TShown {
  CMangaView view;
  CFakeWindowSurface window{400, 300};
  TShown(CMangaEngine& doc, int w, int h, double cx, double cy, double zoom = 1.0) {
    view.SetEngine(&doc);
    view.Resize(w, h);
    view.GetViewInfo().SetZoom(zoom);
    view.CenterOn(cx, cy);
    view.Redraw(&window);
  }
  // A hand-tool paint, drawn through the scroll cache.
  std::vector<uint32_t> CachedPaint(double dx, double dy) {
    view.GetViewInfo().ScrollByScreenDelta(dx, dy);
    TPaintFlags flags;
    flags.cached = 1;
    view.Paint(&window, flags);
    return Pixels(view.GetCanvasImage());
  }
};

// A resize refused at any allocation leaves the view at its old size,
// showing through its scroll cache what a view that was never resized
// shows; a resize that went through, what a view resized with memory
// shows.
TEST(CMangaViewOutOfMemory, ARefusedResizeLeavesTheViewAsItWas) {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TPage page(51, false);
  const auto run = [&](TShown& shown, bool resize) {
    shown.CachedPaint(6, 3);
    if (resize) shown.view.Resize(260, 190);
    return shown.CachedPaint(-4, 5);
  };
  TShown kept(page.doc, 200, 150, 300, 250), resized(page.doc, 200, 150, 300, 250);
  const std::vector<uint32_t> keptWant = run(kept, false), resizedWant = run(resized, true);
  for (int64_t at = 1;; ++at) {
    TShown shown(page.doc, 200, 150, 300, 250);
    shown.CachedPaint(6, 3);
    bool refused = false;
    try {
      CFailAllocation fail(at);
      shown.view.Resize(260, 190);
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    EXPECT_EQ(shown.view.GetViewWidth(), refused ? 200 : 260) << "at " << at;
    ASSERT_TRUE(shown.CachedPaint(-4, 5) == (refused ? keptWant : resizedWant))
        << "refused at allocation " << at;
    if (!refused) break;
  }
}

// The vector layer's cache redrawn after a scroll (from its fills, or whole
// for a turned rectangle), refused at any allocation as an undo's refresh
// is: the next draw shows the cache and the picture a fresh view shows.
TEST(CMangaViewOutOfMemory, ARefusedVectorCacheRedrawLeavesNoStalePixels) {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  for (const bool turned : {false, true}) {
    TPage page(52, turned);
    CMangaLayer& layer = *page.doc.GetLayer(page.doc.GetLayerCount() - 1);
    for (int64_t at = 1;; ++at) {
      TShown shown(page.doc, 200, 150, 300, 250);
      shown.view.GetViewInfo().ScrollBy(37, -23);
      bool refused = false;
      try {
        CFailAllocation fail(at);
        shown.view.UpdateVectorLayers(true, false, -1);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      shown.view.Redraw(&shown.window);
      const std::vector<uint32_t> cache = Pixels(layer.GetViewCache());
      const std::vector<uint32_t> picture = Pixels(shown.view.GetCanvasImage());
      TShown fresh(page.doc, 200, 150, 300, 250);
      fresh.view.GetViewInfo().ScrollBy(37, -23);
      fresh.view.Redraw(&fresh.window);
      ASSERT_TRUE(cache == Pixels(layer.GetViewCache()))
          << "turned " << turned << " refused at allocation " << at;
      ASSERT_TRUE(picture == Pixels(fresh.view.GetCanvasImage()))
          << "turned " << turned << " refused at allocation " << at;
      if (!refused) break;
    }
  }
}

// A draw after a scroll and an edit of the vector layer, refused at any
// allocation (a band's group picture cleared part way among them), at zoom
// 1 and at 2/3 with the grid shown (each band reduced as it is made): the
// next draw shows what a fresh view shows.
TEST(CMangaViewOutOfMemory, ARefusedDrawLeavesAViewThatDrawsRight) {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  for (const int kind : {0, 1, 2}) {
    const bool turned = kind == 1;
    const double zoom = kind == 2 ? 0.665 : 1.0;
    TPage page(53, turned);
    page.system.GetGridSettings().SetShow(kind == 2);
    CMangaVector& moved =
        *page.doc.GetLayer(page.doc.GetLayerCount() - 1)->GetVectorList().GetItem(2);
    const auto step = [&](TShown& shown, int dx) {
      shown.view.GetViewInfo().ScrollBy(37, -23);
      moved.GetRect().x += dx;
      page.doc.MarkModified();
      // At 2/3 the composite is made whole, each band reduced as it is made.
      if (kind == 2) shown.view.ForgetKeptComposite();
    };
    for (int64_t at = 1;; ++at) {
      TShown shown(page.doc, 200, 150, 300, 250, zoom);
      step(shown, 9);
      bool refused = false;
      const int64_t reduced = shown.view.GetReducedInComposeCount();
      try {
        CFailAllocation fail(at);
        shown.view.Redraw(&shown.window);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      if (kind == 2 && !refused) {
        EXPECT_EQ(shown.view.GetReducedInComposeCount(), reduced + 1);
      }
      shown.view.Redraw(&shown.window);
      TShown fresh(page.doc, 200, 150, 300, 250, zoom);
      fresh.view.GetViewInfo().ScrollBy(37, -23);
      fresh.view.Redraw(&fresh.window);
      const bool same = Pixels(shown.view.GetCanvasImage()) == Pixels(fresh.view.GetCanvasImage());
      step(shown, -9);
      ASSERT_TRUE(same) << "turned " << turned << " zoom " << zoom << " refused at allocation "
                        << at;
      if (!refused) break;
    }
  }
}

// A draw after a line step across and one down, at zoom 1 and at 2/3 with
// the grid shown, refused at any allocation while the kept composites are
// moved within their buffers and the strips scrolled in composited: the
// next draw shows what a view that keeps nothing shows there.
TEST(CMangaViewOutOfMemory, ARefusedLineStepLeavesAViewThatDrawsRight) {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  for (const double zoom : {1.0, 0.665}) {
    TPage page(61, false);
    page.system.GetGridSettings().SetShow(zoom != 1.0);
    for (int64_t at = 1;; ++at) {
      TShown shown(page.doc, 200, 150, 300, 250, zoom);
      shown.view.GetViewInfo().ScrollBy(16, 0);
      shown.view.Redraw(&shown.window);
      shown.view.GetViewInfo().ScrollBy(0, 16);
      const int64_t slid = shown.view.GetSlidCompositeCount();
      bool refused = false;
      try {
        CFailAllocation fail(at);
        shown.view.Redraw(&shown.window);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      if (!refused) {
        EXPECT_GT(shown.view.GetSlidCompositeCount(), slid) << "zoom " << zoom;
      }
      shown.view.Redraw(&shown.window);
      TShown fresh(page.doc, 200, 150, 300, 250, zoom);
      fresh.view.GetViewInfo().ScrollBy(16, 16);
      fresh.view.ForgetKeptComposite();
      fresh.view.Redraw(&fresh.window);
      ASSERT_TRUE(Pixels(shown.view.GetCanvasImage()) == Pixels(fresh.view.GetCanvasImage()))
          << "zoom " << zoom << " refused at allocation " << at;
      if (!refused) break;
    }
  }
}

}  // namespace
}  // namespace gesk
