#include "view/VectorCaches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "image/BltParam.h"
#include "image/ReusedImage32.h"

namespace gesk {
namespace {

// A flat fill given in canvas pixels, as a cache at origin (ox, oy) and
// scale s holds it.
TFlatFill FillAt(const NRECT& canvas, uint32_t color, uint8_t opacity, int ox, int oy, double s) {
  TFlatFill f;
  f.rect = NRECT(int((canvas.x - ox) * s), int((canvas.y - oy) * s), int(canvas.width * s),
                 int(canvas.height * s));
  f.color = color;
  f.opacity = opacity;
  return f;
}

// A cache of w x h drawn from nothing: cleared, the fills painted in order.
CImage32 FreshPicture(int w, int h, const std::vector<TFlatFill>& fills) {
  CImage32 image;
  EXPECT_TRUE(image.Resize(w, h));
  CMangaVector::PaintFlatFills(image, fills, NRECT(0, 0, w, h));
  return image;
}

std::string FirstDifference(const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.RowAddress(y)[x] != b.RowAddress(y)[x])
        return std::to_string(x) + "," + std::to_string(y);
  return "";
}

// A view's draw of a layer of flat fills at origin (ox, oy): redrawn from
// the last picture where the room allows it, else drawn whole and noted, as
// the view's vector-layer draw does.
void Draw(CVectorCaches& caches, CMangaLayer& layer, int ox, int oy, int w, int h, double s,
          const std::vector<TFlatFill>& fills) {
  caches.SetOrigin(ox, oy);
  CReusedImage32& cache = layer.GetViewCacheUnpainted();
  if (caches.RedrawFlat(layer, cache, w, h, s, fills)) return;
  layer.SetViewCacheMark(0);
  layer.DropViewCacheFills();
  ASSERT_TRUE(cache.Resize(w, h));
  CMangaVector::PaintFlatFills(cache, fills, NRECT(0, 0, w, h));
  caches.Note(layer, cache, s, &fills);
}

// Each step moves the view or changes the fills; the cache redrawn from its
// last picture must show what a fresh draw shows, and every canvas pixel
// whose picture changed must lie in a noted change.
TEST(CVectorCaches, RedrawnFlatCacheShowsWhatAFreshDrawShowsAndNotesEveryChange) {
  struct TStep {
    const char* what;
    int ox, oy, w, h;
    NRECT a, b;  // the two fills, canvas pixels
    uint32_t colorB;
  };
  const TStep steps[] = {
      {"first draw", 0, 0, 64, 48, NRECT(4, 4, 20, 10), NRECT(30, 20, 16, 16), 0xFF0000FF},
      {"nothing changed", 0, 0, 64, 48, NRECT(4, 4, 20, 10), NRECT(30, 20, 16, 16), 0xFF0000FF},
      {"a fill recoloured", 0, 0, 64, 48, NRECT(4, 4, 20, 10), NRECT(30, 20, 16, 16), 0xFF00FF00},
      {"a fill moved", 0, 0, 64, 48, NRECT(10, 6, 20, 10), NRECT(30, 20, 16, 16), 0xFF00FF00},
      {"scrolled", 6, 4, 64, 48, NRECT(10, 6, 20, 10), NRECT(30, 20, 16, 16), 0xFF00FF00},
      {"scrolled back, wider", -4, 0, 80, 48, NRECT(10, 6, 20, 10), NRECT(30, 20, 16, 16),
       0xFF00FF00},
      {"scrolled out of reach", 200, 0, 80, 48, NRECT(210, 6, 20, 10), NRECT(30, 20, 16, 16),
       0xFF00FF00},
  };
  for (const double s : {1.0, 0.5}) {
    CMangaLayer layer;
    CVectorCaches caches;
    CImage32 before;
    int beforeX = 0, beforeY = 0;
    for (const TStep& step : steps) {
      SCOPED_TRACE(std::string(step.what) + " at scale " + std::to_string(s));
      const int w = int(step.w * s), h = int(step.h * s);
      const std::vector<TFlatFill> fills = {FillAt(step.a, 0xFFFF0000, 255, step.ox, step.oy, s),
                                            FillAt(step.b, step.colorB, 128, step.ox, step.oy, s)};
      Draw(caches, layer, step.ox, step.oy, w, h, s, fills);
      const CImage32 fresh = FreshPicture(w, h, fills);
      EXPECT_EQ(FirstDifference(layer.GetViewCache(), fresh), "");
      EXPECT_NE(layer.GetViewCacheMark(), 0u);
      if (before.Pixels() && !caches.ChangedAll()) {
        // Every cache pixel that shows another colour than the same canvas
        // place did before lies in a change.
        const int u = int(1 / s);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const int bx = x + int((step.ox - beforeX) * s), by = y + int((step.oy - beforeY) * s);
            const bool inside = bx >= 0 && by >= 0 && bx < before.Width() && by < before.Height();
            if (inside && before.RowAddress(by)[bx] == fresh.RowAddress(y)[x]) continue;
            const int cx = step.ox + x * u, cy = step.oy + y * u;
            bool noted = false;
            for (const NRECT& r : caches.Changed())
              noted |= cx >= r.x && cy >= r.y && cx < r.x + r.width && cy < r.y + r.height;
            ASSERT_TRUE(noted) << "canvas " << cx << "," << cy;
          }
      }
      caches.ForgetChanges();
      ASSERT_TRUE(before.Resize(w, h));
      before.CopyImage(0, 0, fresh);
      beforeX = step.ox, beforeY = step.oy;
    }
    EXPECT_GT(caches.GetKeptCount(), 0);
  }
}

// Another view's draw leaves its own mark: the first view tells it apart,
// composes nothing from the cache and draws it whole again.
TEST(CVectorCaches, ACacheAnotherViewDrewIsNeverUsed) {
  CMangaLayer layer;
  CVectorCaches mine, other;
  const std::vector<TFlatFill> fills = {FillAt(NRECT(2, 2, 8, 8), 0xFF112233, 255, 0, 0, 1)};
  const std::vector<TFlatFill> theirs = {FillAt(NRECT(0, 0, 4, 4), 0xFF445566, 255, 0, 0, 1)};
  Draw(mine, layer, 0, 0, 16, 16, 1, fills);
  EXPECT_FALSE(mine.IsFromOtherView(layer));
  EXPECT_TRUE(other.IsFromOtherView(layer));

  CReusedImage32 onto;
  ASSERT_TRUE(onto.Resize(16, 16));
  onto.Fill(0);
  const TBltParam32 param;
  EXPECT_TRUE(mine.ComposeFlat(onto, param, layer, 0, 0, NRECT(0, 0, 16, 16)));
  EXPECT_EQ(FirstDifference(onto, FreshPicture(16, 16, fills)), "");

  Draw(other, layer, 0, 0, 16, 16, 1, theirs);
  EXPECT_TRUE(mine.IsFromOtherView(layer));
  EXPECT_FALSE(other.IsFromOtherView(layer));
  onto.Fill(0);
  EXPECT_FALSE(mine.ComposeFlat(onto, param, layer, 0, 0, NRECT(0, 0, 16, 16)));
  EXPECT_EQ(FirstDifference(onto, FreshPicture(16, 16, {})), "");

  const int64_t kept = mine.GetKeptCount();
  Draw(mine, layer, 0, 0, 16, 16, 1, fills);
  EXPECT_EQ(mine.GetKeptCount(), kept);
  EXPECT_EQ(FirstDifference(layer.GetViewCache(), FreshPicture(16, 16, fills)), "");
  EXPECT_FALSE(mine.IsFromOtherView(layer));

  // A layer nobody marked is no other view's.
  CMangaLayer unmarked;
  EXPECT_FALSE(mine.IsFromOtherView(unmarked));
}

// A cache drawn whole is compared with its copy: the changes are the
// differing pixels in canvas pixels; a draw at another scale changed
// anywhere.
TEST(CVectorCaches, WholeDrawsNoteTheDifferingPixelsOnTheCanvas) {
  CMangaLayer layer;
  CVectorCaches caches;
  CReusedImage32 cache;
  ASSERT_TRUE(cache.Resize(20, 16));
  cache.Fill(0xFF000000);
  caches.SetOrigin(10, 20);
  caches.Note(layer, cache, 0.5, nullptr);
  EXPECT_TRUE(caches.ChangedAll());  // a layer seen for the first time
  caches.ForgetChanges();

  caches.Note(layer, cache, 0.5, nullptr);
  EXPECT_FALSE(caches.ChangedAll());
  EXPECT_TRUE(caches.Changed().empty());

  cache.RowAddress(7)[5] = 0xFFFFFFFF;
  caches.Note(layer, cache, 0.5, nullptr);
  ASSERT_EQ(caches.Changed().size(), 1u);
  EXPECT_EQ(caches.Changed()[0], NRECT(10 + 10, 20 + 14, 2, 2));

  caches.ForgetChanges();
  caches.Note(layer, cache, 1.0, nullptr);
  EXPECT_TRUE(caches.ChangedAll());
}

// A whole render forgets the copies of layers it did not draw.
TEST(CVectorCaches, TheSweepForgetsLayersNotDrawn) {
  CMangaLayer drawn, gone;
  CVectorCaches caches;
  CReusedImage32 cache;
  ASSERT_TRUE(cache.Resize(4, 4));
  cache.Fill(0);
  caches.Note(drawn, cache, 1, nullptr);
  caches.Note(gone, cache, 1, nullptr);
  ASSERT_NE(caches.Find(gone), nullptr);
  caches.BeginSweep();
  caches.Note(drawn, cache, 1, nullptr);
  caches.EndSweep();
  EXPECT_NE(caches.Find(drawn), nullptr);
  EXPECT_EQ(caches.Find(gone), nullptr);
}

}  // namespace
}  // namespace gesk
