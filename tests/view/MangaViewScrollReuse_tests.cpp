#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "image/TileBlit.h"
#include "platform/Platform.h"
#include "platform/ScrollBar.h"
#include "platform/VirtualKeys.h"
#include "support/RandomDocument.h"
#include "support/ViewDocument.h"
#include "support/WindowUndoView.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"
#include "view/MangaViewBCB.h"

namespace gesk {
namespace {

// A view that keeps its composite between scrolls shows what a view drawing
// everything anew shows, at every step of a walk over the canvas: short
// steps, steps of odd canvas pixels at reduced zoom, a jump with nothing in
// common and steps past the canvas edges; on random documents with clip
// groups, masks, offsets, halftones, the checker and a selection tint.
struct TWalkCase {
  double zoom;
  double angle;
};

int FirstDifference(const CImage32& a, const CImage32& b, int& x, int& y) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return x = y = -1, 1;
  for (y = 0; y < a.Height(); ++y) {
    const uint32_t* ra = a.RowAddress(y);
    const uint32_t* rb = b.RowAddress(y);
    const uint32_t* differs = std::mismatch(ra, ra + a.Width(), rb).first;
    if (differs != ra + a.Width()) return x = int(differs - ra), 1;
  }
  return 0;
}

// A random document with its selection, and the draws that follow its
// making: made once and walked at every SIMD level and thread count.
struct TWalkPage {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  randomdoc::Rand rnd;

  explicit TWalkPage(uint32_t seed) : rnd(seed) {
    system.SetRulerShow(false);
    system.SetCheckerBackground(rnd.Chance(50));
    randomdoc::MakeRandomDocument(rnd, doc, 900, 700);
    if (rnd.Chance(50)) {
      CMangaSelect& selection = *doc.GetCurrentSelection();
      const int sx = rnd.Int(0, 200), sy = rnd.Int(0, 200), sw = rnd.Int(1, 300),
                sh = rnd.Int(1, 300);
      FillRect(selection.GetMask(), sx, sy, sw, sh, 255);
      selection.RefreshRect(sx, sy, sw, sh);
      system.SetSelectionDisplay(2);
    }
  }
};

void Walk(TWalkPage& page, uint32_t seed, const TWalkCase& c, int threads) {
  using namespace randomdoc;
  Rand rnd = page.rnd;
  CMangaEngine& doc = page.doc;
  const int vw = 250, vh = 170;
  CMangaView kept, fresh;
  CFakeWindowSurface keptWindow(vw, vh), freshWindow(vw, vh);
  for (CMangaView* v : {&kept, &fresh}) {
    v->SetEngine(&doc);
    v->Resize(vw, vh);
    v->GetViewInfo().SetZoom(c.zoom);
    v->GetViewInfo().SetAngle(c.angle);
  }
  int kept_ = 0;
  const int cw = doc.GetWidth(), ch = doc.GetHeight();
  double x = cw / 2.0, y = ch / 2.0;
  for (int step = 0; step < 24; ++step) {
    if (step == 12) {
      x = cw + 400, y = -300;  // nothing of the last picture stays
    } else if (step % 5 == 4) {
      x = rnd.Int(-200, cw + 200), y = rnd.Int(-200, ch + 200);
    } else {
      x += rnd.Int(-37, 37), y += rnd.Int(-29, 29);
    }
    SetThreadCap(threads);
    kept.CenterOn(std::trunc(x), std::trunc(y));
    kept.Redraw(&keptWindow);
    kept_ += kept.IsCompositeKept() ? 1 : 0;
    SetThreadCap(0);
    fresh.CenterOn(std::trunc(x), std::trunc(y));
    fresh.Redraw(&freshWindow);
    int px = 0, py = 0;
    if (FirstDifference(kept.GetCanvasImage(), fresh.GetCanvasImage(), px, py)) {
      ADD_FAILURE() << "seed " << seed << " zoom " << c.zoom << " angle " << c.angle << " threads "
                    << threads << " " << SimdLevelName(SimdLevel()) << " step " << step << " at "
                    << px << "," << py << " centre " << x << "," << y << "\n"
                    << Describe(doc, TComposeOptions());
      return;
    }
  }
  // Vector layers are drawn anew for each render, so nothing is kept with
  // them; without, the walk must have built on a kept composite.
  bool vectors = false;
  for (int32_t i = 0; i < doc.GetLayerCount(); ++i)
    vectors |= doc.GetLayer(i)->GetType() == kLayerVector;
  if (!vectors) {
    EXPECT_GT(kept_, 0) << "seed " << seed << " zoom " << c.zoom;
  }
}

TEST(CMangaViewScrollReuse, ScrolledRendersShowWhatFullRendersShow) {
  const TWalkCase cases[] = {{0.25, 0}, {0.5, 0},     {1, 0},     {0.3, 0},
                             {2, 0},    {0.125, 0.7}, {0.7, 1.1}, {0.3, 3.9}};
  const TSimdLevel machine = MachineSimdLevel();
  for (const TWalkCase& c : cases)
    for (uint32_t seed = 1; seed <= 2; ++seed) {
      const uint32_t s = seed * 7919 + uint32_t(c.zoom * 64);
      TWalkPage page(s);
      for (int level = 0; level <= int(machine); ++level) {
        SetSimdCap(TSimdLevel(level));
        for (const int threads : {1, 4}) Walk(page, s, c, threads);
      }
      SetSimdCap(machine);
    }
}

// The kept composite stands for the document as it was drawn: a partial
// render (a stroke) drops it, so that the next scroll composites anew.
TEST(CMangaViewScrollReuse, AnEditBetweenScrollsShows) {
  CMangaSystem system;
  system.SetRulerShow(false);
  system.SetCheckerBackground(false);
  CMangaEngine doc(nullptr, &system);
  doc.NewCanvas(600, 400, kLayer32);
  CMangaView kept, fresh;
  CFakeWindowSurface window(200, 150);
  for (CMangaView* v : {&kept, &fresh}) {
    v->SetEngine(&doc);
    v->Resize(200, 150);
    v->GetViewInfo().SetZoom(0.5);
  }
  kept.CenterOn(300, 200);
  kept.Redraw(&window);
  CMangaLayer& layer = *doc.GetCurrentLayer();
  FillRect(layer.GetTile32(), 250, 150, 100, 100, 0xFFFF0000);
  layer.RefreshRect(250, 150, 100, 100);
  kept.Render(&window, 250, 150, 100, 100, TPaintFlags());
  kept.CenterOn(310, 206);
  kept.Redraw(&window);
  fresh.CenterOn(310, 206);
  fresh.Redraw(&window);
  int px = 0, py = 0;
  EXPECT_EQ(FirstDifference(kept.GetCanvasImage(), fresh.GetCanvasImage(), px, py), 0)
      << px << "," << py;
}

// Any one layer property changed on a kept composite shows at the next
// scroll: each field of the record alone, on each layer of a page with a
// clip group (an 8-bit base, a clipping layer, a 1-bit mask) over a
// picture. A field the composite reads must change the picture on some
// layer, or the page would not tell.
struct TFieldCase {
  const char* field;
  void (*change)(TMangaLayerProp&);
  bool shown;  // the composite reads it
};

const TFieldCase kFieldCases[] = {
    {"mode", [](TMangaLayerProp& p) { p.mode = p.mode == 1 ? 4 : 1; }, true},
    {"visible", [](TMangaLayerProp& p) { p.visible ^= 1; }, true},
    {"alpha", [](TMangaLayerProp& p) { p.alpha = 90; }, true},
    {"color", [](TMangaLayerProp& p) { p.color = 0xFF10A040; }, true},
    {"draft", [](TMangaLayerProp& p) { p.draft ^= 1; }, false},
    {"locked", [](TMangaLayerProp& p) { p.locked ^= 1; }, false},
    {"clipping", [](TMangaLayerProp& p) { p.clipping ^= 1; }, true},
    {"masking", [](TMangaLayerProp& p) { p.masking ^= 1; }, true},
    {"maskingType", [](TMangaLayerProp& p) { p.maskingType ^= 1; }, true},
    {"protectAlpha", [](TMangaLayerProp& p) { p.protectAlpha ^= 1; }, false},
    {"ofsx", [](TMangaLayerProp& p) { p.ofsx += 9; }, true},
    {"ofsy", [](TMangaLayerProp& p) { p.ofsy -= 7; }, true},
    {"moveX", [](TMangaLayerProp& p) { p.moveX += 6; }, true},
    {"moveY", [](TMangaLayerProp& p) { p.moveY -= 5; }, true},
    {"halftoneType", [](TMangaLayerProp& p) { p.halftoneType = p.halftoneType ? 0 : 1; }, true},
    {"halftoneLine", [](TMangaLayerProp& p) { p.halftoneLine += 25; }, false},
    {"antiAlias", [](TMangaLayerProp& p) { p.antiAlias = 1; }, false},
    {"name", [](TMangaLayerProp& p) { p.name = "a name longer than a short string holds"; }, false},
};

void MakeClipGroupPage(CMangaEngine& doc) {
  doc.NewCanvas(400, 300, kLayer32);
  CMangaLayer& picture = *doc.GetCurrentLayer();
  for (int y = 0; y < 300; y += 10)
    for (int x = 0; x < 400; x += 10)
      FillRect(picture.GetTile32(), x, y, 10, 10,
               0xFF000000u | uint32_t(x * 0x0501 + y * 0x030700));
  picture.RefreshAll();
  CMangaLayer& base = AddCanvasLayer(doc, kLayer8);
  for (int x = 0; x < 400; x += 40) FillRect(base.GetTile8(), x, 20, 25, 260, uint8_t(60 + x / 2));
  base.GetProperties().alpha = 200;
  base.SetColor(0xFF3050C0);
  base.RefreshAll();
  CMangaLayer& clipped = AddCanvasLayer(doc, kLayer32);
  for (int y = 0; y < 300; y += 30) FillRect(clipped.GetTile32(), 0, y, 400, 14, 0xA0E04010);
  clipped.GetProperties().clipping = 1;
  clipped.RefreshAll();
  CMangaLayer& mask = AddCanvasLayer(doc, kLayer1);
  FillRectValue(mask.GetTile1(), 120, 90, 150, 110, 1);
  mask.GetProperties().masking = 1;
  mask.RefreshAll();
}

TEST(CMangaViewScrollReuse, EveryLayerPropertyChangeShowsAtTheNextScroll) {
  const int vw = 160, vh = 120, cx = 211, cy = 157;
  // What a view that kept nothing shows centred on cx, cy.
  const auto fullRender = [&](CMangaEngine& doc) {
    CMangaView view;
    CFakeWindowSurface window(vw, vh);
    view.SetEngine(&doc);
    view.Resize(vw, vh);
    view.CenterOn(cx, cy);
    view.Redraw(&window);
    return CImage32(view.GetCanvasImage());
  };
  for (const TFieldCase& c : kFieldCases) {
    bool shownSomewhere = false;
    for (int32_t index = 0; index < 4; ++index) {
      CMangaSystem system;
      system.SetRulerShow(false);
      system.SetCheckerBackground(false);
      CMangaEngine doc(nullptr, &system);
      MakeClipGroupPage(doc);
      CMangaView kept;
      CFakeWindowSurface window(vw, vh);
      kept.SetEngine(&doc);
      kept.Resize(vw, vh);
      kept.CenterOn(200, 150);
      kept.Redraw(&window);
      ASSERT_TRUE(kept.IsCompositeKept());
      const CImage32 before = fullRender(doc);

      c.change(doc.GetLayer(index)->GetProperties());
      kept.CenterOn(cx, cy);
      kept.Redraw(&window);
      const CImage32 after = fullRender(doc);
      int px = 0, py = 0;
      EXPECT_EQ(FirstDifference(kept.GetCanvasImage(), after, px, py), 0)
          << c.field << " of layer " << index << " at " << px << "," << py;
      shownSomewhere |= FirstDifference(before, after, px, py) != 0;
    }
    if (c.shown) {
      EXPECT_TRUE(shownSomewhere) << c.field << " changes no picture of the page";
    }
  }
}

// Whatever one layer edit between two scrolls touches (a field of the
// property record, the group, the kind, the order, a layer added or
// removed, a pending move and Shift pressed or released over it), the kept
// view shows what a view drawing everything anew shows: by full renders at
// whole and part mip pixel steps, and by the hand tool's cached paints.
using randomdoc::Rand;

struct TLayerEdit {
  const char* name;
  void (*apply)(Rand&, CMangaEngine&, CKeyStateTable&);
};

// Binds the layer's pyramids to its stores and builds them, so that the
// reduced zooms show it.
void BuildPyramids(CMangaLayer& l) {
  l.GetMipmap32().SetSource(&l.GetTile32());
  l.GetMipmap8().SetSource(&l.GetTile8());
  l.GetMipmap1().SetSource(&l.GetTile1());
  l.RefreshAll();
}

TMangaLayerProp& AnyProp(Rand& r, CMangaEngine& d) {
  return d.GetLayer(r.Int(0, d.GetLayerCount() - 1))->GetProperties();
}

CMangaLayer& AnyLayer(Rand& r, CMangaEngine& d) {
  return *d.GetLayer(r.Int(0, d.GetLayerCount() - 1));
}

// A value in lo..hi other than `now`, where one comes up in a few draws.
template <class T>
T Other(Rand& r, T now, int lo, int hi) {
  T v = now;
  for (int k = 0; k < 8 && v == now; ++k) v = T(r.Int(lo, hi));
  return v;
}

const TLayerEdit kLayerEdits[] = {
    {"mode",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       TMangaLayerProp& p = AnyProp(r, d);
       p.mode = Other(r, p.mode, 0, 5);
     }},
    {"visible", [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).visible ^= 1; }},
    {"alpha",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       TMangaLayerProp& p = AnyProp(r, d);
       p.alpha = Other(r, p.alpha, 0, 255);
     }},
    {"color", [](Rand& r, CMangaEngine& d,
                 CKeyStateTable&) { AnyProp(r, d).color ^= uint32_t(r.Int(1, 0xFFFFFF)); }},
    {"draft", [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).draft ^= 1; }},
    {"locked", [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).locked ^= 1; }},
    {"clipping", [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).clipping ^= 1; }},
    {"masking", [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).masking ^= 1; }},
    {"maskingType",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).maskingType ^= 1; }},
    {"protectAlpha",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).protectAlpha ^= 1; }},
    {"ofsx", [](Rand& r, CMangaEngine& d,
                CKeyStateTable&) { AnyProp(r, d).ofsx += r.Chance(50) ? r.Int(1, 5) : -8; }},
    {"ofsy", [](Rand& r, CMangaEngine& d,
                CKeyStateTable&) { AnyProp(r, d).ofsy += r.Chance(50) ? r.Int(1, 5) : 16; }},
    {"moveX",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).moveX += r.Int(1, 40) * 0.75; }},
    {"moveY",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).moveY -= r.Int(1, 40) * 0.75; }},
    {"halftoneType",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       TMangaLayerProp& p = AnyProp(r, d);
       p.halftoneType = Other(r, p.halftoneType, 0, 3);
     }},
    {"halftoneLine",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) { AnyProp(r, d).halftoneLine += 5; }},
    {"antiAlias",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       TMangaLayerProp& p = AnyProp(r, d);
       p.antiAlias = Other(r, p.antiAlias, 0, 2);
     }},
    {"name", [](Rand& r, CMangaEngine& d,
                CKeyStateTable&) { AnyProp(r, d).name += std::string(size_t(r.Int(1, 40)), 'x'); }},
    {"group",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       CMangaLayer& l = AnyLayer(r, d);
       l.SetGroup(Other(r, l.GetGroup(), -1, 3));
     }},
    {"kind",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       CMangaLayer& l = AnyLayer(r, d);
       l.SetKind(Other(r, l.GetType(), kLayer1, kLayer32));
     }},
    {"order",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       const int n = d.GetLayerCount();
       if (n > 1) d.GetLayers().Move(0, n > 2 && r.Chance(50) ? n - 2 : n - 1);
     }},
    {"added",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       randomdoc::AddRandomLayer(r, d, d.GetLayerCount());
       CMangaLayer& l = *d.GetLayer(d.GetLayerCount() - 1);
       if (l.GetType() == kLayerVector) l.SetKind(kLayer32);
       BuildPyramids(l);
       d.GetLayers().SetCurrent(0);
     }},
    // The top layer goes half the time, under a current layer that stays.
    {"removed",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       const int n = d.GetLayerCount();
       if (n > 1) d.GetLayers().Delete(r.Chance(50) ? n - 1 : r.Int(0, n - 1));
     }},
    // Shift holds a drag to its longer axis: the next edit presses or
    // releases it over this move.
    {"pending move",
     [](Rand& r, CMangaEngine& d, CKeyStateTable&) {
       // The layer is picked before its offsets: a call's object comes
       // before its arguments.
       CMangaLayer& layer = AnyLayer(r, d);
       const double x = r.Chance(50) ? 3.0 : 24.0;
       const double y = r.Chance(50) ? -26.0 : 2.0;
       layer.SetMoveOffset(x, y);
     }},
    {"shift", [](Rand&, CMangaEngine&,
                 CKeyStateTable& k) { k.SetKeyDown(VK_SHIFT, !k.IsKeyDown(VK_SHIFT)); }},
};

void CachedPaint(CMangaView& view, CWindowSurface* wnd, bool refresh) {
  TPaintFlags paint;
  paint.cached = 1;
  paint.refresh = refresh ? 1 : 0;
  view.Paint(wnd, paint);
}

// Edits and scrolls a random raster document; with `hand`, the scrolls are
// the hand tool's cached paints at whole screen pixels from a whole-pixel
// scroll, else full renders centred on whole canvas pixels.
void EditAndScroll(uint32_t seed, double zoom, int threads, bool hand) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  Rand rnd(seed);
  CMangaSystem system;
  system.SetRulerShow(false);
  system.SetCheckerBackground(rnd.Chance(50));
  CMangaEngine doc(nullptr, &system);
  randomdoc::MakeRandomDocument(rnd, doc, 700, 500);
  for (int i = doc.GetLayerCount() - 1; i >= 0; --i)
    if (doc.GetLayer(i)->GetType() == kLayerVector) doc.GetLayers().Delete(i);
  if (doc.GetLayerCount() == 0) randomdoc::AddRandomLayer(rnd, doc, 0);
  if (doc.GetLayer(0)->GetType() == kLayerVector) doc.GetLayer(0)->SetKind(kLayer32);
  for (int i = 0; i < doc.GetLayerCount(); ++i) BuildPyramids(*doc.GetLayer(i));
  doc.GetLayers().SetCurrent(0);
  const int vw = 230, vh = 150;
  CMangaView kept;
  CFakeWindowSurface keptWindow(vw, vh), freshWindow(vw, vh);
  kept.SetEngine(&doc);
  kept.Resize(vw, vh);
  CMangaViewInfo& info = kept.GetViewInfo();
  info.SetZoom(zoom);
  double x = doc.GetWidth() / 2, y = doc.GetHeight() / 2;
  kept.CenterOn(x, y);
  info.SnapScrollToPixels();
  const int step = zoom >= 1 ? 1 : 1 << int(std::floor(std::log2(1 / zoom)));  // canvas pixels
  for (int round = 0; round < 2; ++round) {
    for (const TLayerEdit& e : kLayerEdits) {
      SetThreadCap(threads);
      if (hand) {
        CachedPaint(kept, &keptWindow, true);
      } else {
        kept.Redraw(&keptWindow);
      }
      e.apply(rnd, doc, platform.keys);
      const int dxSteps = rnd.Int(-6, 6) * step;
      const int dx = dxSteps + (rnd.Chance(20) ? rnd.Int(1, step) : 0);
      const int dySteps = rnd.Int(-4, 4) * step;
      const int dy = dySteps + (rnd.Chance(20) ? rnd.Int(1, step) : 0);
      if (hand) {
        info.ScrollByScreenDelta(std::round(dx * zoom), std::round(dy * zoom));
        CachedPaint(kept, &keptWindow, false);
      } else {
        x += dx, y += dy;
        kept.CenterOn(x, y);
        kept.Redraw(&keptWindow);
      }
      SetThreadCap(0);
      CMangaView fresh;
      fresh.SetRenderImagesReserved(false);
      fresh.SetEngine(&doc);
      fresh.GetViewInfo().SetZoom(zoom);
      fresh.Resize(vw, vh);
      fresh.GetViewInfo().SetScroll(info.GetScrollX(), info.GetScrollY());
      if (hand) {
        CachedPaint(fresh, &freshWindow, true);
        CachedPaint(fresh, &freshWindow, false);
      } else {
        fresh.Redraw(&freshWindow);
      }
      int px = 0, py = 0;
      if (FirstDifference(keptWindow.Presented(), freshWindow.Presented(), px, py)) {
        ADD_FAILURE() << e.name << (hand ? " by hand" : " by full render") << " seed " << seed
                      << " zoom " << zoom << " threads " << threads << " round " << round << " at "
                      << px << "," << py << "\n"
                      << randomdoc::Describe(doc, TComposeOptions());
        return;
      }
    }
  }
}

TEST(CMangaViewScrollReuse, AnyLayerEditBetweenScrollsShows) {
  for (const double zoom : {1.0, 0.5, 0.25, 0.3, 2.0})
    for (uint32_t seed = 1; seed <= 2; ++seed) {
      const uint32_t s = seed * 104729 + uint32_t(zoom * 64);
      EditAndScroll(s, zoom, seed == 1 ? 1 : 3, false);
      const double steps = std::log2(zoom);
      if (steps <= 0 && steps == std::floor(steps)) EditAndScroll(s, zoom, seed == 1 ? 3 : 1, true);
    }
}

// A zoom step out and back keeps the composite of the wider view aside
// at the same mip level. Scroll-bar steps after it, and after a stroke and
// its undo, build on the composite kept from the step before, as any
// scroll does: the layers drawn anew over it (a vector layer on top) are
// composited only where the view scrolled in, never over the whole view,
// and every picture is what a view drawing everything anew shows.
TEST(CMangaViewScrollReuse, ScrollStepsAfterAZoomStepBackAndAnUndoBuildOnTheLastComposite) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  CMangaSystem system;
  system.SetRulerShow(false);
  system.SetCheckerBackground(false);
  CMangaAlign align;
  CMangaEngine doc(&align, &system);
  doc.NewCanvas(800, 1100, kLayer32);
  CMangaLayer& picture = *doc.GetLayer(0);
  for (int y = 0; y < 1100; y += 20)
    for (int x = 0; x < 800; x += 20)
      FillRect(picture.GetTile32(), x, y, 20, 20,
               0xFF000000u | uint32_t(x * 0x0307 + y * 0x050100));
  BuildPyramids(picture);
  CMangaLayer& grey = AddCanvasLayer(doc, kLayer8);
  for (int y = 0; y < 1100; y += 90)
    FillRect(grey.GetTile8(), 40, y, 700, 40, uint8_t(90 + y % 160));
  grey.GetProperties().alpha = 180;
  BuildPyramids(grey);
  CMangaLayer& panels = AddCanvasLayer(doc, kLayer32);
  panels.SetKind(kLayerVector);
  for (int k = 0; k < 4; ++k) {
    CMangaVector* v = doc.InsertVectorObject(&panels, k);
    v->GetProp().kind = 1;
    v->GetProp().color = 0xFF203040u + uint32_t(k) * 0x301000u;
    v->GetProp().alpha = 160;
    v->GetRect() = NRECT(60 + (k % 2) * 360, 80 + (k / 2) * 520, 320, 460);
  }
  panels.RefreshAll();

  const int vw = 240, vh = 136;
  CMangaViewBCB view;
  CHeadlessScrollBar barX, barY;
  CFakeWindowSurface window(vw, vh), freshWindow(vw, vh);
  CMangaUndo undo;
  CWindowUndoView undoView(view, window);
  view.SetEngine(&doc);
  view.SetScrollBars(&barX, &barY);
  view.Resize(vw, vh);
  view.GetViewInfo().SetZoom(0.25);
  view.CenterCanvas();
  view.UpdateScrollRange();
  view.Redraw(&window);
  // A zoom key's step about the middle of the view, with the panel refresh
  // that follows it.
  const auto zoomStep = [&](bool in) {
    if (in) {
      view.ZoomInCentred(&window);
    } else {
      view.ZoomOutCentred(&window);
    }
    view.UpdateScrollRange();
  };
  zoomStep(false);
  zoomStep(true);
  ASSERT_EQ(view.GetViewInfo().GetScale(), 0.25);

  // A stroke on the picture layer: dabs with a live partial render each,
  // recorded from the before-edit copy; then undone, the view drawn again
  // as the window draws it after an undo.
  PaintRecordedStroke(doc, undo, view, window, 200, 400, 6, 3, 14, 60, 0xFFE02020u);
  undo.UndoRedo(0, doc, &undoView);
  view.Redraw(&window);

  // Scroll-bar line steps down and back up.
  const int64_t wholeBefore = view.GetWholeComposeCount();
  for (int step = 0; step < 8; ++step) {
    barY.SetPosition(barY.Position() + (step < 4 ? 16 : -16));
    view.ScrollFromBars();
    view.Redraw(&window);
    CMangaView fresh;
    fresh.SetRenderImagesReserved(false);
    fresh.SetEngine(&doc);
    fresh.Resize(vw, vh);
    fresh.GetViewInfo().SetZoom(0.25);
    fresh.GetViewInfo().SetScroll(view.GetViewInfo().GetScrollX(), view.GetViewInfo().GetScrollY());
    fresh.Redraw(&freshWindow);
    int px = 0, py = 0;
    ASSERT_EQ(FirstDifference(window.Presented(), freshWindow.Presented(), px, py), 0)
        << "step " << step << " at " << px << "," << py;
  }
  EXPECT_EQ(view.GetWholeComposeCount() - wholeBefore, 0);
}

}  // namespace
}  // namespace gesk
