#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "document/MangaSystem.h"
#include "image/TileBlit.h"
#include "support/RandomDocument.h"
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

}  // namespace
}  // namespace gesk
