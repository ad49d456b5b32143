#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>
#include <vector>

#include "base/Parallel.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "image/AllocationLimit.h"
#include "platform/Platform.h"
#include "support/RandomDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {
namespace {

using randomdoc::Rand;

// Where two images first differ ("" when nowhere).
std::string Difference(const char* what, const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return std::string(what) + " size";
  for (int y = 0; y < a.Height(); ++y) {
    const uint32_t* p = a.RowAddress(y);
    const uint32_t* q = b.RowAddress(y);
    if (std::equal(p, p + a.Width(), q)) continue;
    const int x = int(std::mismatch(p, p + a.Width(), q).first - p);
    return std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}

// A random document with a vector layer of a few objects on top (unless
// left out), some of them marked, the grid shown or hidden at random
// spacings, rulers and the checker at random.
struct TBandsPage {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  Rand rnd;
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine doc{&align, &system};

  explicit TBandsPage(uint32_t seed, bool withVectors = true) : rnd(seed) {
    system.SetRulerShow(rnd.Chance(30));
    system.SetCheckerBackground(rnd.Chance(40));
    TGridSettings& grid = system.GetGridSettings();
    grid.SetShow(rnd.Chance(60));
    grid.SetUnit(rnd.Int(0, 1));
    const int x = rnd.Int(3, 90);
    const int y = rnd.Int(3, 90);
    grid.SetPixelSpacing(x, y);
    grid.SetCmSpacing(rnd.Chance(50) ? 1.0 : 0.3 + rnd.Int(0, 20) / 10.0, 1.0);
    randomdoc::MakeRandomDocument(rnd, doc, 700, 600);
    CMangaLayer* vectors = withVectors ? doc.GetLayers().Add() : nullptr;
    if (vectors) {
      vectors->SetDocument(&doc);
      vectors->SetKind(kLayerVector);
      vectors->SetSize(doc.GetWidth(), doc.GetHeight());
      for (int k = rnd.Int(1, 4); k > 0; --k) {
        CMangaVector* v = doc.InsertVectorObject(vectors, 0);
        v->GetProp().kind = 1;
        v->GetProp().color = rnd.Colour();
        v->GetProp().alpha = uint8_t(rnd.Byte());
        const int x = rnd.Int(-50, doc.GetWidth());
        const int y = rnd.Int(-50, doc.GetHeight());
        const int w = rnd.Int(1, 300);
        const int h = rnd.Int(1, 300);
        v->GetRect() = NRECT(x, y, w, h);
      }
    }
    randomdoc::BuildPyramids(doc);
    // The vector layer current half of the time, its marked objects' handles
    // then drawn over the picture.
    doc.SetCurrentLayer(rnd.Chance(50) ? doc.GetLayerCount() - 1
                                       : rnd.Int(0, doc.GetLayerCount() - 1));
    if (!vectors) return;
    CVectorList& objects = vectors->GetVectorList();
    objects.ClearFlags();
    for (int k = 0; k < objects.GetCount(); ++k) objects.SetFlag(k, rnd.Chance(60));
  }
};

// One view finishing its whole renders band by band, one taking each last
// step over the whole view (of a copy of the document, when given).
struct TTwinViews {
  CMangaView banded, stepped;
  CFakeWindowSurface bandedWindow, steppedWindow;

  TTwinViews(CMangaEngine& doc, int w, int h, CMangaEngine* steppedDoc = nullptr)
      : bandedWindow(w, h), steppedWindow(w, h) {
    banded.SetEngine(&doc);
    stepped.SetEngine(steppedDoc ? steppedDoc : &doc);
    for (CMangaView* view : {&banded, &stepped}) view->Resize(w, h);
    stepped.SetFinishInBands(false);
    // Its work image made whole before any of it is reduced.
    stepped.SetWorkBandRows(-1);
  }
  template <class F>
  void Both(const F& f) {
    f(banded, bandedWindow);
    f(stepped, steppedWindow);
  }
  // The banded view redrawn at the threads, the stepped one at one.
  void Redraw(int threads) {
    SetThreadCap(threads);
    banded.Redraw(&bandedWindow);
    SetThreadCap(1);
    stepped.Redraw(&steppedWindow);
    SetThreadCap(0);
  }
  std::string Differences() {
    for (const std::string& d :
         {Difference("picture", banded.GetCanvasImage(), stepped.GetCanvasImage()),
          Difference("back image", banded.GetBackImage(), stepped.GetBackImage()),
          Difference("work image", banded.GetWorkImage(), stepped.GetWorkImage()),
          Difference("window", bandedWindow.Presented(), steppedWindow.Presented())})
      if (!d.empty()) return d;
    return "";
  }
};

// Whole renders of random documents at every zoom of the table, upright,
// quarter-turned, turned at any angle and mirrored, with the grid, rulers,
// vector layers and object handles, at one to four threads: a view that
// finishes them band by band shows, presents and keeps in its work and
// back images what a view taking each step over the whole view does; so
// does a partial render of an odd rect over them.
TEST(CMangaViewBands, WholeRendersInBandsShowWhatTheStepsOneAfterTheOtherShow) {
  // Pictures reduced within the bands whose rows went into the back image
  // as they were reduced.
  int64_t intoBack = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    TBandsPage page(seed * 4099 + 7);
    Rand& rnd = page.rnd;
    // The last view is wide enough for bands of a few dozen rows.
    const int w = seed == 6 ? 1000 : rnd.Int(40, 420), h = seed == 6 ? 430 : rnd.Int(30, 300);
    TTwinViews views(page.doc, w, h);
    for (const double zoom : page.system.GetZoomTable()) {
      const int turn = rnd.Int(0, 9);
      const double angle = turn < 6   ? 0
                           : turn < 8 ? std::numbers::pi / 2
                                      : rnd.Int(1, 359) * 0.0174;
      const bool mirrored = rnd.Chance(20);
      const int cx = rnd.Int(-100, page.doc.GetWidth() + 100);
      const int cy = rnd.Int(-100, page.doc.GetHeight() + 100);
      views.Both([&](CMangaView& view, CWindowSurface&) {
        view.GetViewInfo().SetZoom(zoom);
        view.GetViewInfo().SetAngle(angle);
        if (view.GetViewInfo().IsMirrored() != mirrored) view.GetViewInfo().FlipMirror();
        view.CenterOn(cx, cy);
      });
      for (int threads = 1; threads <= 4; ++threads) {
        SetThreadCap(threads);
        const int64_t finishedBefore = views.banded.GetFinishedInComposeCount();
        const int64_t reducedBefore = views.banded.GetReducedInComposeCount();
        const int64_t intoBackBefore = views.banded.GetReducedIntoBackCount();
        views.Both([](CMangaView& view, CWindowSurface& window) {
          view.ForgetKeptComposite();
          view.Redraw(&window);
        });
        intoBack += views.banded.GetReducedIntoBackCount() - intoBackBefore;
        EXPECT_EQ(views.stepped.GetReducedIntoBackCount(), 0);
        // Upright at zoom 1 the picture is finished within the composite's
        // bands as they are made; reduced within them below zoom 1 with the
        // grid over it.
        if (zoom == 1.0 && angle == 0 && !mirrored) {
          EXPECT_EQ(views.banded.GetFinishedInComposeCount(), finishedBefore + 1);
        }
        if (zoom < 1 && RenderScalesFor(zoom).l != 1 && angle == 0 && !mirrored &&
            page.system.GetGridSettings().IsShown()) {
          EXPECT_EQ(views.banded.GetReducedInComposeCount(), reducedBefore + 1);
        }
        EXPECT_EQ(views.stepped.GetFinishedInComposeCount(), 0);
        EXPECT_EQ(views.stepped.GetReducedInComposeCount(), 0);
        std::string failed = views.Differences();
        const int oddX = rnd.Int(-30, page.doc.GetWidth());
        const int oddY = rnd.Int(-30, page.doc.GetHeight());
        const int oddW = rnd.Int(1, 77);
        const int oddH = rnd.Int(1, 61);
        const NRECT odd(oddX, oddY, oddW, oddH);
        if (failed.empty()) {
          views.Both([&](CMangaView& view, CWindowSurface& window) {
            view.Render(&window, odd.x, odd.y, odd.width, odd.height, TPaintFlags());
          });
          failed = views.Differences();
          if (!failed.empty()) failed += " after a partial render";
        }
        SetThreadCap(0);
        ASSERT_EQ(failed, "") << "seed " << seed << " zoom " << zoom << " angle " << angle
                              << " mirrored " << mirrored << " threads " << threads << " view " << w
                              << "x" << h << "\n"
                              << randomdoc::Describe(page.doc, TComposeOptions());
      }
    }
  }
  EXPECT_GT(intoBack, 0);
}

// Whole renders of random documents, with and without a vector layer over
// the raster ones, upright at zoom 1, 1/2 and 1/4: the composite forgotten,
// a layer's opacity changed, a vector object moved, the view scrolled and
// nothing changed, each at one to four threads. A view that finishes its
// picture within the composite's bands as it makes them (after each
// forgotten composite at zoom 1 at least) shows, presents and keeps what a
// view taking each last step over the whole view does.
TEST(CMangaViewBands, PicturesFinishedAsTheCompositeIsMadeShowWhatTheStepsShow) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    TBandsPage page(seed * 7919 + 11, seed % 2 == 0);
    Rand& rnd = page.rnd;
    const int w = seed == 4 ? 1000 : rnd.Int(40, 420), h = seed == 4 ? 300 : rnd.Int(30, 300);
    TTwinViews views(page.doc, w, h);
    CMangaLayer* top = page.doc.GetLayer(page.doc.GetLayerCount() - 1);
    CVectorList* objects = top->GetType() == kLayerVector ? &top->GetVectorList() : nullptr;
    for (const double zoom : {1.0, 0.5, 0.25}) {
      const int cx = rnd.Int(0, page.doc.GetWidth()), cy = rnd.Int(0, page.doc.GetHeight());
      views.Both([&](CMangaView& view, CWindowSurface&) {
        view.GetViewInfo().SetZoom(zoom);
        view.CenterOn(cx, cy);
      });
      for (int step = 0; step < 5; ++step) {
        const int threads = 1 + int(seed + step) % 4;
        SetThreadCap(threads);
        const int64_t finishedBefore = views.banded.GetFinishedInComposeCount();
        if (step == 0) {
          views.Both([](CMangaView& view, CWindowSurface&) { view.ForgetKeptComposite(); });
        } else if (step == 1) {
          CMangaLayer& layer = *page.doc.GetLayer(rnd.Int(0, page.doc.GetLayerCount() - 1));
          layer.GetProperties().alpha = uint8_t(rnd.Byte());
        } else if (step == 2 && objects && objects->GetCount() > 0) {
          NRECT& r = objects->GetItem(rnd.Int(0, objects->GetCount() - 1))->GetRect();
          r.x += rnd.Int(-40, 40), r.y += rnd.Int(-40, 40);
        } else if (step == 3) {
          const int dx = rnd.Int(-60, 60), dy = rnd.Int(-60, 60);
          views.Both([&](CMangaView& view, CWindowSurface&) { view.CenterOn(cx + dx, cy + dy); });
        }
        views.Both([](CMangaView& view, CWindowSurface& window) { view.Redraw(&window); });
        SetThreadCap(0);
        if (step == 0 && zoom == 1.0) {
          EXPECT_EQ(views.banded.GetFinishedInComposeCount(), finishedBefore + 1);
        }
        ASSERT_EQ(views.Differences(), "")
            << "seed " << seed << " zoom " << zoom << " step " << step << " threads " << threads
            << " view " << w << "x" << h << "\n"
            << randomdoc::Describe(page.doc, TComposeOptions());
      }
    }
  }
}

// The canvas's edges swept a row at a time across the band edges of a wide,
// low view, the right (left) margin two, one and no pixels wide, the grid
// and rulers on and off, at one to seven threads, at zoom 1, 1/2 and 2/3
// (which reduces each band, and the picture rows between two bands once
// both are made): every band holding one row of the composite, none or all
// of it, and every margin, shows what the steps over the whole view at one
// thread show.
TEST(CMangaViewBands, CanvasEdgesAcrossTheBandEdgesShowWhatTheStepsShow) {
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    TBandsPage page(seed * 131 + 3);
    page.system.SetRulerShow(seed == 2);
    TGridSettings& grid = page.system.GetGridSettings();
    grid.SetShow(true);
    grid.SetUnit(0);
    grid.SetPixelSpacing(seed == 1 ? 5 : 31, seed == 1 ? 3 : 29);
    // Bands of 32 rows in a view 1000 pixels wide.
    const int w = 1000, h = 100;
    TTwinViews views(page.doc, w, h);
    const double cw = page.doc.GetWidth(), ch = page.doc.GetHeight();
    int k = 0;
    int64_t reduced = 0;
    for (const double zoom : {1.0, 0.5, 0.665}) {
      for (int row = -1; row <= 70; ++row, ++k) {
        const int threads = std::array{1, 2, 3, 4, 7}[k % 5];
        views.Both([&](CMangaView& view, CWindowSurface&) {
          view.GetViewInfo().SetZoom(zoom);
          // At zoom 1 the bottom-right corner at the row, at 0.5 the
          // top-left one.
          if (zoom == 1.0)
            view.PlaceCanvasPointAt(cw, ch, w - 2 + k % 3, row);
          else
            view.PlaceCanvasPointAt(0, 0, k % 3, row);
        });
        // Whatever the images held before is drawn over (the work image
        // is left alone only while the canvas is out of sight).
        const uint32_t stale = 0xFF000000u | uint32_t(page.rnd.Int(0, 0xFFFFFF));
        views.Both([&](CMangaView& view, CWindowSurface&) {
          for (CImage32* image : {static_cast<CImage32*>(&view.GetWorkImage()),
                                  static_cast<CImage32*>(&view.GetCanvasImage()),
                                  static_cast<CImage32*>(&view.GetBackImage())})
            image->Fill(stale);
        });
        SetThreadCap(threads);
        views.banded.ForgetKeptComposite();
        const int64_t reducedBefore = views.banded.GetReducedInComposeCount();
        views.banded.Redraw(&views.bandedWindow);
        reduced += views.banded.GetReducedInComposeCount() - reducedBefore;
        SetThreadCap(1);
        views.stepped.ForgetKeptComposite();
        views.stepped.Redraw(&views.steppedWindow);
        SetThreadCap(0);
        ASSERT_EQ(views.Differences(), "") << "seed " << seed << " zoom " << zoom << " row " << row
                                           << " margin " << k % 3 << " threads " << threads;
      }
    }
    // Every render at 2/3 that showed the canvas reduced it within its bands.
    EXPECT_GT(reduced, 60) << "seed " << seed;
  }
}

// Random sessions on two identical documents, one viewed by a view that
// finishes whole renders within the composite's bands, one by a view taking
// each last step over the whole view at one thread: strokes, layer
// properties, vector objects, selections, free transforms begun and ended,
// the grid, scrolls, zooms, turns, forgotten composites and partial renders,
// each followed by a redraw at one or three threads. Both show, present and
// keep the same pixels after every step.
TEST(CMangaViewBands, SessionsFinishedInTheCompositesBandsShowWhatTheStepsShow) {
  int64_t taken = 0, reducedTaken = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const uint32_t docSeed = seed * 2029 + 1;
    const bool withVectors = seed % 3 != 0;
    TBandsPage a(docSeed, withVectors), b(docSeed, withVectors);
    Rand rnd(seed * 97 + 5);
    const int w = seed % 2 ? rnd.Int(200, 700) : rnd.Int(40, 300), h = rnd.Int(30, 400);
    TTwinViews views(a.doc, w, h, &b.doc);
    const auto both = [&](const auto& f) {
      f(a.doc, a.system, views.banded, views.bandedWindow);
      f(b.doc, b.system, views.stepped, views.steppedWindow);
    };
    const std::vector<double>& zooms = a.system.GetZoomTable();
    views.Both([](CMangaView& view, CWindowSurface&) {
      view.GetViewInfo().SetZoom(1.0);
      view.CenterCanvas();
    });
    bool transforming = false;
    for (int step = 0; step < 40; ++step) {
      const int pick = rnd.Int(0, 99);
      const int threads = rnd.Chance(50) ? 1 : 3;
      // The step's numbers, drawn once for both documents.
      const int v0 = rnd.Int(-60, 800), v1 = rnd.Int(-60, 700), v2 = rnd.Int(1, 250),
                v3 = rnd.Int(1, 250), v4 = rnd.Int(0, 1 << 30);
      const uint32_t colour = rnd.Colour();
      both([&](CMangaEngine& doc, CMangaSystem& system, CMangaView& view, CWindowSurface& window) {
        const int layerIndex = v4 % doc.GetLayerCount();
        CMangaLayer& layer = *doc.GetLayer(layerIndex);
        if (pick < 15) {
          view.ForgetKeptComposite();
        } else if (pick < 30) {
          if (layer.GetType() == kLayer32) {
            FillRect(layer.GetTile32(), v0, v1, v2, v3, colour);
            layer.RefreshMipmapsRect(v0, v1, v2, v3);
            doc.OnLayerRectChanged(&layer, v0, v1, v2, v3);
          }
        } else if (pick < 42) {
          TMangaLayerProp& p = layer.GetProperties();
          if (v4 % 3 == 0)
            p.visible ^= 1;
          else if (v4 % 3 == 1)
            p.alpha = uint8_t(colour);
          else
            p.ofsx += v0 % 20, p.ofsy += v1 % 20;
          doc.MarkModified();
        } else if (pick < 52) {
          for (int i = 0; i < doc.GetLayerCount(); ++i) {
            CVectorList& objects = doc.GetLayer(i)->GetVectorList();
            if (doc.GetLayer(i)->GetType() != kLayerVector || objects.GetCount() == 0) continue;
            CMangaVector& object = *objects.GetItem(v4 % objects.GetCount());
            object.GetRect().x += v0 % 40;
            object.GetProp().color = colour;
          }
        } else if (pick < 58) {
          CMangaSelect& selection = *doc.GetCurrentSelection();
          system.SetSelectionDisplay(2);
          system.SetQuickMask(v4 % 5 == 0);
          FillRect(selection.GetMask(), v0, v1, v2, v3, uint8_t(v4 % 2 ? 255 : 0));
          selection.RefreshRect(v0, v1, v2, v3);
        } else if (pick < 64) {
          if (!transforming) {
            doc.SetCurrentLayer(layerIndex);
            view.BeginTransform();
          } else {
            view.EndTransform();
          }
        } else if (pick < 70) {
          system.GetGridSettings().SetShow(!system.GetGridSettings().IsShown());
        } else if (pick < 82) {
          view.GetViewInfo().ScrollBy(v0 % 300 - 150, v1 % 300 - 150);
        } else if (pick < 90) {
          // Mostly zooms that show the work image as it is.
          view.GetViewInfo().SetZoom(v4 % 4 ? std::min(1.0, zooms[size_t(v4 % zooms.size())])
                                            : zooms[size_t(v4 % zooms.size())]);
        } else if (pick < 94) {
          view.GetViewInfo().SetAngle(v4 % 2 ? 0.0 : std::numbers::pi / 2);
          if (v4 % 7 == 0) view.GetViewInfo().FlipMirror();
        } else if (pick < 97) {
          view.Render(&window, v0, v1, v2, v3, TPaintFlags());
        }
      });
      if (pick >= 58 && pick < 64) transforming = !transforming;
      const int64_t before = views.banded.GetFinishedInComposeCount();
      const int64_t reducedBefore = views.banded.GetReducedInComposeCount();
      views.Redraw(threads);
      taken += views.banded.GetFinishedInComposeCount() - before;
      reducedTaken += views.banded.GetReducedInComposeCount() - reducedBefore;
      const std::string failed = views.Differences();
      ASSERT_EQ(failed, "") << "seed " << seed << " step " << step << " pick " << pick
                            << " threads " << threads << " view " << w << "x" << h;
    }
  }
  // Many of the renders finished the picture within the composite's bands,
  // and some reduced it within them.
  EXPECT_GT(taken, 20);
  EXPECT_GT(reducedTaken, 0);
}

// Scrolls of a page (a view's height) and of a few rows on a random
// document with the grid shown, at zoom 1 and 2/3, at one and three
// threads: a page scrolled on leaves too little of the composite in view to
// copy, and the composite is made whole, the picture finished (at 1) or
// reduced (at 2/3) within its bands; after a few rows the rest is copied.
// Either way the view shows, presents and keeps what a view taking each
// last step over the whole view shows.
TEST(CMangaViewBands, PagesScrolledOnAreMadeWholeWithinTheirBands) {
  // A page of 490 x 534 pixels.
  TBandsPage page(20003, true);
  page.system.GetGridSettings().SetShow(true);
  const int w = 300, h = 120;
  for (const double zoom : {1.0, 0.665}) {
    TTwinViews views(page.doc, w, h);
    views.Both([&](CMangaView& view, CWindowSurface& window) {
      view.GetViewInfo().SetZoom(zoom);
      view.PlaceCanvasPointAt(0, 0, 0, 0);
      view.Redraw(&window);
    });
    for (int step = 0; step < 6; ++step) {
      const bool pageStep = step % 2 == 0;
      const double by = (pageStep ? h : 7) * (step < 3 ? 1 : -1);
      const int64_t before =
          views.banded.GetFinishedInComposeCount() + views.banded.GetReducedInComposeCount();
      SetThreadCap(step % 3 == 1 ? 3 : 1);
      views.Both([&](CMangaView& view, CWindowSurface& window) {
        view.GetViewInfo().ScrollBy(0, -by);
        view.Redraw(&window);
      });
      SetThreadCap(0);
      const int64_t after =
          views.banded.GetFinishedInComposeCount() + views.banded.GetReducedInComposeCount();
      // Back up, the composite held from before the page may be taken.
      if (step < 3) {
        EXPECT_EQ(after, before + (pageStep ? 1 : 0)) << "zoom " << zoom << " step " << step;
      }
      ASSERT_EQ(views.Differences(), "") << "zoom " << zoom << " step " << step;
    }
  }
}

// A window-sized view of a large page, as it is used: zoom steps down the
// table and back (the composite made whole now and then), page-sized and
// line scrolls, the grid shown and hidden, at one thread and at three. The
// composite's bands are many and thin there, and go over the threads: each
// band reduces only the picture rows that read its own rows, whatever the
// others have made by then.
TEST(CMangaViewBands, ZoomAndScrollStepsOfAWindowSizedViewShowWhatTheStepsShow) {
  int64_t reduced = 0;
  for (const int threads : {1, 3}) {
    TBandsPage page(threads * 433 + 1);
    page.doc.ResizeCanvas(3300, 2300, 4, nullptr);
    TGridSettings& grid = page.system.GetGridSettings();
    grid.SetUnit(0);
    grid.SetPixelSpacing(50, 37);
    TTwinViews views(page.doc, 1920, 1080);
    int k = 0;
    for (const double zoom : {1.0, 0.665, 0.3325, 0.665, 0.5, 0.3325, 0.665}) {
      grid.SetShow(k % 3 != 1);
      for (int step = 0; step < 4; ++step, ++k) {
        views.Both([&](CMangaView& view, CWindowSurface&) {
          view.GetViewInfo().SetZoom(zoom);
          if (step == 0) view.CenterCanvas();
          if (step == 0 && k % 2 == 0) view.ForgetKeptComposite();
          if (step == 1) view.GetViewInfo().ScrollBy(0, 1080);
          if (step == 2) view.GetViewInfo().ScrollBy(-1920, -1000);
          if (step == 3) view.GetViewInfo().ScrollBy(3, -40);
        });
        const int64_t before = views.banded.GetReducedInComposeCount();
        views.Redraw(threads);
        reduced += views.banded.GetReducedInComposeCount() - before;
        ASSERT_EQ(views.Differences(), "")
            << "zoom " << zoom << " step " << step << " threads " << threads;
      }
    }
  }
  // Those made whole (the first, the forgotten ones, the pages scrolled
  // on) were reduced within the composite's bands.
  EXPECT_GT(reduced, 8);
}

// Single zoom steps that arrive at the smooth reductions (33.25 %, 16.6 %
// and 8.3 %) from the zooms either side, by key about the centre and by
// wheel at a point off it, as a window does them: each from a picture drawn
// at the zoom before, so that the composite is made whole at a new mip
// level or brought up to date from the one kept (taken from the one held
// on a step back). A page wider and taller than the view at the larger
// zooms and wholly in it, with margins, at the smaller; the grid and the
// checker on and off; at one thread and at three. The view that reduces
// within the composite's bands or from bands of work rows made apart (each
// picture row going on into the back image as it is reduced) shows,
// presents and keeps what the view taking each last step over the whole
// view does.
TEST(CMangaViewBands, ZoomStepsArrivingAtTheSmoothReductionsShowWhatTheStepsShow) {
  struct TArrival {
    int from, to;  // zoom table indices
  };
  // 1/8 -> 1.33/8 and back down from 1/4; 1/16 -> 1.33/16 and from 1/8;
  // 1/4 -> 1.33/4 and from 1/2.
  const TArrival arrivals[] = {{6, 7}, {8, 7}, {4, 5}, {6, 5}, {8, 9}, {10, 9}, {8, 9}, {6, 7}};
  int64_t apart = 0, inCompose = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    TBandsPage page(seed * 2741 + 3, seed % 2 == 1);
    page.doc.ResizeCanvas(2600, 1900, 4, nullptr);
    page.system.SetCheckerBackground(seed <= 2);
    page.system.GetGridSettings().SetShow(seed % 2 == 0);
    page.system.GetGridSettings().SetUnit(0);
    page.system.GetGridSettings().SetPixelSpacing(41, 29);
    const std::vector<double>& table = page.system.GetZoomTable();
    const int threads = seed <= 2 ? 1 : 3;
    const int w = 480 + int(seed), h = 270 + 2 * int(seed);
    TTwinViews views(page.doc, w, h);
    for (size_t k = 0; k < std::size(arrivals); ++k) {
      const TArrival& a = arrivals[k];
      const bool wheel = k % 2 == 1;
      views.Both([&](CMangaView& view, CWindowSurface&) {
        view.GetViewInfo().SetZoom(table[size_t(a.from)]);
        view.CenterCanvas();
        view.GetViewInfo().ScrollBy(int(seed) * 7 - 20, int(seed) * 5 - 9);
      });
      views.Redraw(threads);
      ASSERT_EQ(views.Differences(), "") << "seed " << seed << " before arrival " << k;
      const int64_t apartBefore = views.banded.GetReducedFromBandsCount();
      const int64_t inComposeBefore = views.banded.GetReducedInComposeCount();
      const auto step = [&](CMangaView& view, CWindowSurface& window) {
        const bool in = a.to > a.from;
        if (wheel) {
          in ? view.ZoomInAt(&window, w / 3.0, h / 4.0) : view.ZoomOutAt(&window, w / 3.0, h / 4.0);
        } else {
          in ? view.ZoomInCentred(&window) : view.ZoomOutCentred(&window);
        }
      };
      SetThreadCap(threads);
      step(views.banded, views.bandedWindow);
      SetThreadCap(1);
      step(views.stepped, views.steppedWindow);
      SetThreadCap(0);
      ASSERT_EQ(views.banded.GetViewInfo().GetScale(), table[size_t(a.to)]);
      apart += views.banded.GetReducedFromBandsCount() - apartBefore;
      inCompose += views.banded.GetReducedInComposeCount() - inComposeBefore;
      ASSERT_EQ(views.Differences(), "")
          << "seed " << seed << " arrival " << k << " at " << table[size_t(a.to)] << " from "
          << table[size_t(a.from)] << (wheel ? " by wheel" : " by key") << " threads " << threads;
    }
  }
  // Both ways of reducing were taken.
  EXPECT_GT(apart, 0);
  EXPECT_GT(inCompose, 0);
}

// Upright reductions with the grid over them, made whole or brought up to
// date in part, at 2/3, 1/2, 1/3 and 0.9, at one thread and at three: the
// picture is reduced from bands of work rows made apart, and the work image
// made only when asked for. A partial render right after one (the grid
// respaced, hidden or shown in between), and the work image asked for after
// that, show what a view that made its work image whole shows: the grid of
// the render that reduced it, not the one in force when it is made.
TEST(CMangaViewBands, WorkImagesLeftUnmadeAreMadeWithTheGridOfTheirRender) {
  int64_t apart = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    TBandsPage page(seed * 613 + 9);
    Rand& rnd = page.rnd;
    TGridSettings& grid = page.system.GetGridSettings();
    const int w = rnd.Int(60, 480) | 1, h = rnd.Int(40, 300) | 1;
    TTwinViews views(page.doc, w, h);
    for (int step = 0; step < 14; ++step) {
      const double zoom = std::array{0.665, 0.5, 0.3325, 0.9}[size_t(rnd.Int(0, 3))];
      const int threads = step % 2 ? 3 : 1;
      const bool forget = rnd.Chance(40);
      const int cx = rnd.Int(-50, page.doc.GetWidth() + 50);
      const int cy = rnd.Int(-50, page.doc.GetHeight() + 50);
      grid.SetShow(step % 5 != 4);
      if (rnd.Chance(50)) {
        const int pixelSpacingX = rnd.Int(3, 60);
        const int pixelSpacingY = rnd.Int(3, 60);
        grid.SetPixelSpacing(pixelSpacingX, pixelSpacingY);
      } else
        grid.SetCmSpacing(rnd.Chance(50) ? 1.0 : 0.3, 1.0);
      views.Both([&](CMangaView& view, CWindowSurface&) {
        view.GetViewInfo().SetZoom(zoom);
        view.CenterOn(cx, cy);
        if (forget) view.ForgetKeptComposite();
      });
      const int64_t before = views.banded.GetReducedFromBandsCount();
      views.Redraw(threads);
      const bool reducedApart = views.banded.GetReducedFromBandsCount() > before;
      apart += reducedApart;
      EXPECT_EQ(views.stepped.GetReducedFromBandsCount(), 0);
      // The grid hidden or shown, or respaced, before the partial render.
      const int change = rnd.Int(0, 2);
      if (change == 0) grid.SetShow(!grid.IsShown());
      if (change == 1) {
        const int pixelSpacingX = rnd.Int(3, 60);
        const int pixelSpacingY = rnd.Int(3, 60);
        grid.SetPixelSpacing(pixelSpacingX, pixelSpacingY);
      }
      const int oddX = rnd.Int(-30, page.doc.GetWidth());
      const int oddY = rnd.Int(-30, page.doc.GetHeight());
      const int oddW = rnd.Int(1, 77);
      const int oddH = rnd.Int(1, 61);
      const NRECT odd(oddX, oddY, oddW, oddH);
      SetThreadCap(threads);
      views.Both([&](CMangaView& view, CWindowSurface& window) {
        view.Render(&window, odd.x, odd.y, odd.width, odd.height, TPaintFlags());
      });
      SetThreadCap(0);
      ASSERT_EQ(views.Differences(), "") << "seed " << seed << " step " << step << " zoom " << zoom
                                         << " threads " << threads << " apart " << reducedApart;
    }
  }
  EXPECT_GT(apart, 20);
}

// A whole render at 2/3 with the grid shown in a view drawing for the first
// time, run short of image memory at each of its buffers in turn: where the
// band images cannot be had the work image is made whole and reduced
// instead, and any render refused part way leaves a view whose next render
// shows what a view that never ran short shows. The limit counts every
// image buffer: on a page with clip or mask groups a group picture refused
// too leaves that render's composite without its groups (and not kept), a
// picture no fallback is to be judged by; this page has none, so the band
// images are refused alone before the render has all it needs.
TEST(CMangaViewBands, BandImagesRefusedFallBackToTheWholeWorkImage) {
  TBandsPage page(7717);
  page.system.GetGridSettings().SetShow(true);
  page.system.GetGridSettings().SetPixelSpacing(17, 23);
  const int w = 321, h = 207;
  CMangaView reference;
  CFakeWindowSurface referenceWindow(w, h);
  reference.SetEngine(&page.doc);
  reference.Resize(w, h);
  reference.SetWorkBandRows(-1);
  reference.GetViewInfo().SetZoom(0.665);
  reference.CenterCanvas();
  reference.Redraw(&referenceWindow);
  int fellBack = 0;
  for (int64_t allowed = 0;; ++allowed) {
    CMangaView view;
    CFakeWindowSurface window(w, h);
    view.SetEngine(&page.doc);
    view.Resize(w, h);
    view.GetViewInfo().SetZoom(0.665);
    view.CenterCanvas();
    {
      CImageAllocationLimit limit(allowed);
      view.Redraw(&window);
    }
    const bool apart = view.GetReducedFromBandsCount() > 0;
    if (view.GetReducedInComposeCount() > 0 && !apart && view.IsCompositeKept()) {
      ++fellBack;
      EXPECT_EQ(Difference("picture", view.GetCanvasImage(), reference.GetCanvasImage()), "")
          << "allowed " << allowed;
    }
    view.Redraw(&window);
    ASSERT_EQ(Difference("picture", view.GetCanvasImage(), reference.GetCanvasImage()), "")
        << "allowed " << allowed;
    ASSERT_EQ(Difference("work image", view.GetWorkImage(), reference.GetWorkImage()), "")
        << "allowed " << allowed;
    if (apart) break;
    ASSERT_LT(allowed, 64);
  }
  EXPECT_GT(fellBack, 0);
}

// A whole render that shows none of the canvas (centred beside it at zoom
// 6) leaves the colour around the canvas in the work image too, not what
// an earlier render or the buffer's memory held there.
TEST(CMangaViewBands, WholeRenderShowingNoCanvasLeavesTheColourAroundInTheWorkImage) {
  TBandsPage page(4);
  CMangaView view;
  CFakeWindowSurface window(40, 171);
  view.SetEngine(&page.doc);
  view.Resize(40, 171);
  view.GetViewInfo().SetZoom(6);
  view.CenterOn(page.doc.GetWidth() / 2, page.doc.GetHeight() / 2);
  view.Redraw(&window);
  view.CenterOn(-100, page.doc.GetHeight() / 2);
  view.Redraw(&window);
  const CImage32& work = view.GetWorkImage();
  ASSERT_GT(work.Width(), 0);
  for (int y = 0; y < work.Height(); ++y)
    for (int x = 0; x < work.Width(); ++x)
      ASSERT_EQ(work.RowAddress(y)[x], 0xFF707070u) << x << "," << y;
}

}  // namespace
}  // namespace gesk
