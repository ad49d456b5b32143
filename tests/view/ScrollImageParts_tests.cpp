#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Parallel.h"
#include "document/MangaSystem.h"
#include "document/MangaVector.h"
#include "image/TileBlit.h"
#include "support/OneColourPreview.h"
#include "support/RandomDocument.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

// The hand tool's scroll image drawn in parts (the part the view shows at
// the press, then what each move of the drag brings into view, from the
// kept composite where it shows the same) against the same image drawn
// whole at the press, as before: the same pixels wherever the parts are
// made, and the same pictures presented, over a press, a drag every way, a
// drag far enough to make it anew, the release, an edit and a press again.

constexpr int kViewW = 150, kViewH = 100;

std::string FirstDifference(const CImage32& a, const CImage32& b, const NRECT& r) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
               std::to_string(a.GetPixel(x, y)) + " drawn whole " +
               std::to_string(b.GetPixel(x, y));
  return "";
}

// A picture under an 8-bit layer of blocks (alpha 200) and a part
// transparent 32-bit layer of stripes, offset; with `vector`, a vector
// layer of rectangles on top (the kept composite then holds the layers
// under it) and the rulers shown. Checker background and a selection tint.
struct TPartsPage {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};

  explicit TPartsPage(bool vector) {
    system.SetRulerShow(vector);
    system.SetCheckerBackground(true);
    system.SetSelectionDisplay(2);
    doc.NewCanvas(700, 520, kLayer32);
    CMangaLayer& picture = *doc.GetCurrentLayer();
    for (int y = 0; y < 520; y += 13)
      for (int x = 0; x < 700; x += 11)
        FillRect(picture.GetTile32(), x, y, 11, 13,
                 0xFF000000u | uint32_t(x * 0x0305 + y * 0x020900 + (x ^ y)));
    picture.RefreshAll();
    CMangaLayer& grey = AddCanvasLayer(doc, kLayer8);
    for (int k = 0; k < 70; ++k)
      FillRect(grey.GetTile8(), (k * 97) % 670, (k * 61) % 500, 31, 23, uint8_t(k * 37));
    grey.GetProperties().alpha = 200;
    grey.RefreshAll();
    CMangaLayer& stripes = AddCanvasLayer(doc, kLayer32);
    for (int x = 0; x < 700; x += 29)
      FillRect(stripes.GetTile32(), x, 0, 9, 520, 0x80000000u | uint32_t(x * 0x010203));
    stripes.SetOffset(5, -3);
    stripes.RefreshAll();
    CMangaSelect& selection = *doc.GetCurrentSelection();
    FillRect(selection.GetMask(), 40, 60, 230, 170, 255);
    selection.RefreshRect(40, 60, 230, 170);
    if (vector) {
      CMangaLayer& shapes = AddCanvasLayer(doc, kLayerVector);
      for (int k = 0; k < 3; ++k) {
        CMangaVector* v = doc.InsertVectorObject(&shapes, k);
        v->GetProp().kind = 1;
        v->GetProp().color = 0xFF2060A0u + uint32_t(k * 0x301000);
        v->GetProp().alpha = 150;
        v->GetRect() = NRECT(80 + k * 190, 90 + k * 110, 170, 130);
      }
    }
  }
};

// Two views of one document: one draws its scroll image in parts, the
// other whole.
struct TPair {
  CMangaView parts, whole;
  CFakeWindowSurface partsWindow{kViewW, kViewH}, wholeWindow{kViewW, kViewH};

  TPair(CMangaEngine& doc, double zoom, double angle, bool mirrored) {
    whole.SetScrollImageInParts(false);
    for (CMangaView* v : {&parts, &whole}) {
      v->SetEngine(&doc);
      v->Resize(kViewW, kViewH);
      v->GetViewInfo().SetZoom(zoom);
      v->GetViewInfo().SetAngle(angle);
      if (mirrored) v->GetViewInfo().FlipMirror();
      v->CenterOn(doc.GetWidth() * 0.4, doc.GetHeight() * 0.55);
    }
    Redraw();
  }
  void Each(void (*step)(CMangaView&, CWindowSurface*, int, int), int dx, int dy) {
    step(parts, &partsWindow, dx, dy);
    step(whole, &wholeWindow, dx, dy);
  }
  void Redraw() {
    parts.Redraw(&partsWindow);
    whole.Redraw(&wholeWindow);
  }
  // As the hand tool's press and moves paint.
  static void Press(CMangaView& v, CWindowSurface* wnd, int, int) {
    TPaintFlags paint;
    paint.cached = paint.refresh = 1;
    v.Paint(wnd, paint);
  }
  static void Move(CMangaView& v, CWindowSurface* wnd, int dx, int dy) {
    v.GetViewInfo().ScrollByScreenDelta(dx, dy);
    TPaintFlags paint;
    paint.cached = 1;
    v.Paint(wnd, paint);
  }
  static void Release(CMangaView& v, CWindowSurface* wnd, int, int) {
    v.GetViewInfo().SnapScrollToPixels();
    v.Redraw(wnd);
    v.ForgetScrollImage();
  }

  // What differs: the presented pictures, or the scroll images where the
  // parts are made.
  std::string Difference() {
    const std::string shown = FirstDifference(partsWindow.Presented(), wholeWindow.Presented(),
                                              NRECT(0, 0, kViewW, kViewH));
    if (!shown.empty()) return "presented " + shown;
    if (parts.GetScrollImageOriginX() != whole.GetScrollImageOriginX() ||
        parts.GetScrollImageOriginY() != whole.GetScrollImageOriginY())
      return "made at another scroll";
    return FirstDifference(parts.GetScrollImage(), whole.GetScrollImage(),
                           parts.GetScrollImageMade());
  }
};

struct TPartsCase {
  double zoom, angle;
  bool mirrored;
};

// Zooms below 1 at whole and smoothly reduced levels, 1, and enlarged; a
// quarter turn, an off-right-angle turn, mirrored.
const TPartsCase kPartsCases[] = {
    {1, 0, false}, {0.5, 0, false}, {0.3325, 0, false},     {0.16625, 0, false}, {0.25, 0, true},
    {2, 0, false}, {3, 0, true},    {0.5, M_PI / 2, false}, {0.3325, 0.5, true}, {1, 2.2, false},
};

// An edit the view must show: a rect filled on the first 8- or 32-bit
// layer, or else the top layer's opacity changed.
void Edit(CMangaEngine& doc) {
  for (int i = 0; i < doc.GetLayerCount(); ++i) {
    CMangaLayer& layer = *doc.GetLayer(i);
    if (layer.GetType() == kLayer8) {
      FillRect(layer.GetTile8(), 150, 120, 260, 170, 0x5A);
    } else if (layer.GetType() == kLayer32) {
      FillRect(layer.GetTile32(), 150, 120, 260, 170, 0xC0308050u);
    } else {
      continue;
    }
    layer.RefreshRect(150, 120, 260, 170);
    return;
  }
  CMangaLayer& top = *doc.GetLayer(doc.GetLayerCount() - 1);
  top.GetProperties().alpha = uint8_t(top.GetProperties().alpha ^ 0x55);
}

void DragAndCompare(CMangaEngine& doc, const TPartsCase& c, const std::string& what) {
  TPair pair(doc, c.zoom, c.angle, c.mirrored);
  const std::string at = what + " zoom " + std::to_string(c.zoom) + " angle " +
                         std::to_string(c.angle) + (c.mirrored ? " mirrored" : "");
  int step = 0;
  const auto check = [&](const char* name) {
    const std::string d = pair.Difference();
    EXPECT_EQ(d, "") << at << " after " << name << " " << step;
    ++step;
    return d.empty();
  };
  const auto drag = [&]() {
    const int64_t fromKept = pair.parts.GetScrollFromKeptCount();
    pair.Each(TPair::Press, 0, 0);
    if (!check("the press")) return false;
    // Right after the first whole render (of the canvas's middle) nothing
    // changed since: the press takes the kept composite.
    if (step == 1) {
      EXPECT_GT(pair.parts.GetScrollFromKeptCount(), fromKept) << at;
    }
    // The press makes the part the view shows, no more.
    const NRECT made = pair.parts.GetScrollImageMade();
    EXPECT_EQ(made.width, kViewW) << at;
    EXPECT_EQ(made.height, kViewH) << at;
    // Right and down, then back up and left past where it started, then
    // one step of an odd length across.
    for (int i = 0; i < 6; ++i) {
      pair.Each(TPair::Move, 12, 7);
      if (!check("a move")) return false;
    }
    for (int i = 0; i < 8; ++i) {
      pair.Each(TPair::Move, -23, -17);
      if (!check("a move back")) return false;
    }
    pair.Each(TPair::Move, 37, -5);
    if (!check("a move across")) return false;
    // Far enough to make it anew where the view is now, and back.
    pair.Each(TPair::Move, 300, 40);
    if (!check("a long move")) return false;
    pair.Each(TPair::Move, -9, 11);
    if (!check("a move after it")) return false;
    pair.Each(TPair::Move, -291, -51);
    if (!check("a long move back")) return false;
    pair.Each(TPair::Release, 0, 0);
    return check("the release");
  };
  if (!drag()) return;
  // An edit the view draws, then the next drag.
  Edit(doc);
  pair.Redraw();
  if (!drag()) return;
  // The zoom changed and the view redrawn, then a drag at the new zoom.
  for (CMangaView* v : {&pair.parts, &pair.whole}) v->GetViewInfo().SetZoom(c.zoom * 2);
  pair.Redraw();
  drag();
}

TEST(ScrollImageParts, ADragShowsWhatTheScrollImageDrawnWholeShows) {
  for (const bool vector : {false, true}) {
    for (const TPartsCase& c : kPartsCases) {
      TPartsPage page(vector);
      DragAndCompare(page.doc, c, vector ? "with a vector layer" : "raster layers");
    }
  }
}

// Random documents (clip groups, masks, offsets, halftones, vector layers,
// layers smaller or larger than the canvas) at a reduced and a smoothly
// reduced zoom, one turned.
TEST(ScrollImageParts, RandomDocumentsShowTheSame) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    CMangaSystem system;
    system.SetRulerShow(false);
    randomdoc::Rand rnd(seed * 4099);
    system.SetCheckerBackground(rnd.Chance(50));
    CMangaEngine doc(nullptr, &system);
    randomdoc::MakeRandomDocument(rnd, doc, 700, 500);
    for (const TPartsCase& c : {TPartsCase{0.5, 0, false}, TPartsCase{0.3325, 0.3, false}})
      DragAndCompare(doc, c, "seed " + std::to_string(seed));
  }
}

// Random sessions of the hand tool on random documents, at a random zoom,
// turn and mirror, with the grid shown or not: presses, moves short and
// long, releases, and between them, during a drag or not, a layer edited,
// the zoom changed, floating pixels moved or a filter previewed. Each
// changes what the kept composite and the tiles hold while the scroll
// image is partly made.
TEST(ScrollImageParts, RandomSessionsShowTheSame) {
  const double zooms[] = {0.125, 0.16625, 0.25, 0.3325, 0.5, 0.665, 1, 1.5, 2, 3, 6};
  const double angles[] = {0, M_PI / 2, M_PI, 0.3, 2.2};
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    // At one thread and at three, seed by seed.
    SetThreadCap(seed % 2 ? 1 : 3);
    randomdoc::Rand rnd(seed * 7919);
    CMangaSystem system;
    system.SetRulerShow(rnd.Chance(50));
    system.SetCheckerBackground(rnd.Chance(50));
    TGridSettings& grid = system.GetGridSettings();
    const auto [spacingX, spacingY] = rnd.IntTwo(5, 70, 5, 70);
    grid.SetPixelSpacing(spacingX, spacingY);
    grid.SetShow(rnd.Chance(60));
    grid.SetZoomEnabled(rnd.Chance(50));
    CMangaEngine doc(nullptr, &system);
    randomdoc::MakeRandomDocument(rnd, doc, 600, 450);
    double zoom = zooms[rnd.Int(0, 10)];
    const double angle = rnd.Chance(60) ? 0 : angles[rnd.Int(1, 4)];
    TPair pair(doc, zoom, angle, rnd.Chance(25));
    const std::string at = "seed " + std::to_string(seed);
    bool down = false, floating = false, previewing = false;
    // A move of the drag by up to (rx, ry), drawn x first.
    const auto moveBy = [&](int rx, int ry) {
      const auto [dx, dy] = rnd.IntTwo(-rx, rx, -ry, ry);
      pair.Each(TPair::Move, dx, dy);
    };
    // Painted as the drag's next move paints, or redrawn after it.
    const auto moveOrRedraw = [&] {
      if (down)
        moveBy(20, 20);
      else
        pair.Redraw();
    };
    for (int step = 0; step < 40; ++step) {
      const int what = rnd.Int(0, 99);
      std::string name;
      if (!down || what < 8) {
        name = "press";
        pair.Each(TPair::Press, 0, 0);
        down = true;
      } else if (what < 55) {
        name = "move";
        moveBy(90, 90);
      } else if (what < 62) {
        name = "long move";
        moveBy(400, 300);
      } else if (what < 72) {
        name = "edit";
        const int index = rnd.Int(0, doc.GetLayerCount() - 1);
        CMangaLayer& layer = *doc.GetLayer(index);
        const auto [rx, ry] = rnd.IntTwo(-30, doc.GetWidth(), -30, doc.GetHeight());
        const auto [rw, rh] = rnd.IntTwo(1, 200, 1, 200);
        const NRECT r(rx, ry, rw, rh);
        if (layer.GetType() == kLayer32) {
          FillRect(layer.GetTile32(), r.x, r.y, r.width, r.height, rnd.Colour());
          layer.RefreshRect(r.x, r.y, r.width, r.height);
        } else if (layer.GetType() == kLayer8) {
          FillRect(layer.GetTile8(), r.x, r.y, r.width, r.height, uint8_t(rnd.Int(0, 255)));
          layer.RefreshRect(r.x, r.y, r.width, r.height);
        } else {
          layer.GetProperties().alpha = uint8_t(rnd.Int(0, 255));
        }
        moveOrRedraw();
      } else if (what < 78) {
        name = "zoom";
        zoom = zooms[rnd.Int(0, 10)];
        for (CMangaView* v : {&pair.parts, &pair.whole}) v->GetViewInfo().SetZoom(zoom);
        moveOrRedraw();
      } else if (what < 88) {
        name = "release";
        pair.Each(TPair::Release, 0, 0);
        down = false;
      } else if (what < 94) {
        name = floating ? "floating let go" : "floating";
        doc.SetCurrentLayer(rnd.Int(0, doc.GetLayerCount() - 1));
        const double dx = rnd.Int(-60, 60), dy = rnd.Int(-60, 60);
        for (CMangaView* v : {&pair.parts, &pair.whole}) {
          if (floating) {
            v->CancelFloating();
          } else {
            v->BeginMove(false);
            v->MoveBy(dx, dy);
          }
        }
        floating = !floating;
        pair.Redraw();
      } else {
        name = previewing ? "preview ended" : "preview";
        doc.SetCurrentLayer(rnd.Int(0, doc.GetLayerCount() - 1));
        const auto [rx, ry] = rnd.IntTwo(-40, doc.GetWidth(), -40, doc.GetHeight());
        const auto [rw, rh] = rnd.IntTwo(1, 300, 1, 300);
        const NRECT r(rx, ry, rw, rh);
        const TPreviewFilter preview = OneColourPreview(r, rnd.Colour());
        for (CMangaView* v : {&pair.parts, &pair.whole}) {
          if (previewing) {
            v->EndPreview();
          } else {
            v->BeginPreview();
            PreviewLayerFilter(*v, preview);
          }
        }
        previewing = !previewing;
        pair.Redraw();
      }
      const std::string d = pair.Difference();
      if (!d.empty()) SetThreadCap(0);
      ASSERT_EQ(d, "") << at << " zoom " << zoom << " angle " << angle << " step " << step
                       << " after " << name;
    }
  }
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
