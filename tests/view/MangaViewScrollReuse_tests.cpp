#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "document/MangaSystem.h"
#include "image/TileBlit.h"
#include "support/RandomDocument.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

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
  for (y = 0; y < a.Height(); ++y)
    for (x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return 1;
  return 0;
}

void Walk(uint32_t seed, const TWalkCase& c, int threads) {
  using namespace randomdoc;
  Rand rnd(seed);
  CMangaSystem system;
  system.SetRulerShow(false);
  system.SetCheckerBackground(rnd.Chance(50));
  CMangaEngine doc(nullptr, &system);
  MakeRandomDocument(rnd, doc, 900, 700);
  if (rnd.Chance(50)) {
    CMangaSelect& selection = *doc.GetCurrentSelection();
    const int sx = rnd.Int(0, 200), sy = rnd.Int(0, 200), sw = rnd.Int(1, 300),
              sh = rnd.Int(1, 300);
    FillRect(selection.GetMask(), sx, sy, sw, sh, 255);
    selection.RefreshRect(sx, sy, sw, sh);
    system.SetSelectionDisplay(2);
  }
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
                    << threads << " step " << step << " at " << px << "," << py << " centre " << x
                    << "," << y << "\n"
                    << Describe(doc, TComposeOptions());
      return;
    }
  }
  // Vector layers are drawn anew for each render, so nothing is kept with
  // them; without, the walk must have built on a kept composite.
  bool vectors = false;
  for (int32_t i = 0; i < doc.GetLayerCount(); ++i)
    vectors |= doc.GetLayer(i)->GetType() == kLayerVector;
  if (!vectors) EXPECT_GT(kept_, 0) << "seed " << seed << " zoom " << c.zoom;
}

TEST(CMangaViewScrollReuse, ScrolledRendersShowWhatFullRendersShow) {
  const TWalkCase cases[] = {{0.25, 0}, {0.5, 0},     {1, 0},     {0.3, 0},
                             {2, 0},    {0.125, 0.7}, {0.7, 1.1}, {0.3, 3.9}};
  const TSimdLevel machine = MachineSimdLevel();
  for (int level = 0; level <= int(machine); ++level) {
    SetSimdCap(TSimdLevel(level));
    for (const TWalkCase& c : cases)
      for (uint32_t seed = 1; seed <= 2; ++seed)
        for (const int threads : {1, 4}) Walk(seed * 7919 + uint32_t(c.zoom * 64), c, threads);
  }
  SetSimdCap(machine);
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

}  // namespace
}  // namespace gesk
