#include "view/OverlayClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "image/Vector2.h"
#include "view/OverlayDrawing.h"
#include "view/RenderScales.h"

namespace gesk {
namespace {

constexpr uint32_t kBackground = 0xFF808080;

// A picture whose every pixel differs from its neighbours.
CImage32 Patterned(int w, int h) {
  CImage32 image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.RowAddress(y)[x] = 0xFF000000u | uint32_t(x * 7919 + y * 131);
  return image;
}

// Pixels of `a` that differ from `b` inside and outside `rect`.
struct TDiff {
  int inside = 0, outside = 0;
  int Anywhere() const { return inside + outside; }
};
TDiff Compare(const CImage32& a, const CImage32& b, const NRECT& rect) {
  TDiff d;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      if (a.GetPixel(x, y) == b.GetPixel(x, y)) continue;
      const bool in =
          x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      ++(in ? d.inside : d.outside);
    }
  return d;
}

// Handles at the points, each joined to the next by an edge, as the view
// draws an object's.
void DrawHandles(CImage32& picture, const std::vector<Vector2d>& points) {
  for (size_t i = 0; i + 1 < points.size(); ++i)
    COverlayClip::DrawHandleEdge(picture, points[i].x, points[i].y, points[i + 1].x,
                                 points[i + 1].y);
  for (const Vector2d& p : points) COverlayClip::DrawHandle(picture, p.x, p.y, false);
}

NRECT ReachOf(const std::vector<Vector2d>& points, int w, int h) {
  COverlayClip::TReach reach(w, h);
  for (const Vector2d& p : points) reach.Add(p.x, p.y);
  return reach.Rect();
}

// Handles and their edges, wherever the points fall (a hair off a pixel
// edge, past the picture's edges, either side of zero), change no pixel
// outside their reach, and the reach holds them closely.
TEST(COverlayClip, HandlesDrawNothingOutsideTheirReach) {
  const int w = 60, h = 40;
  const std::vector<std::vector<Vector2d>> cases = {
      {{20, 15}},
      {{20.999, 15.999}},
      {{-0.5, -0.5}},
      {{-2.999, 10}},
      {{59.999, 39.999}},
      {{61.5, 20}},
      {{5.25, 5.75}, {50.75, 33.25}},
      {{50.5, 2.5}, {3.5, 37.5}, {30, 20}},
      {{-30, 20}, {90, 21}},
      {{30, -50}, {31, 90}},
  };
  for (const auto& points : cases) {
    CImage32 picture(w, h);
    picture.Fill(kBackground);
    DrawHandles(picture, points);
    CImage32 plain(w, h);
    plain.Fill(kBackground);
    const NRECT reach = ReachOf(points, w, h);
    const TDiff d = Compare(picture, plain, reach);
    EXPECT_GT(d.Anywhere(), 0) << points[0].x << "," << points[0].y;
    EXPECT_EQ(d.outside, 0) << points[0].x << "," << points[0].y << " reach " << reach.x << ","
                            << reach.y << " " << reach.width << "x" << reach.height;
    // Close: a handle alone reaches no further than its margin.
    if (points.size() == 1 && points[0].x > 10 && points[0].x < 50 && points[0].y > 10 &&
        points[0].y < 30) {
      EXPECT_LE(reach.width, 17);
      EXPECT_LE(reach.height, 17);
    }
  }
}

// No handle reaches nothing; one at no finite place may reach anywhere;
// one far off the picture reaches none of it.
TEST(COverlayClip, TheReachOfPointsAtNoFinitePlaceIsTheWholePicture) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::vector<Vector2d> points;
    bool whole, empty;
  } cases[] = {
      {{}, false, true},
      {{{nan, 3}}, true, false},
      {{{10, 10}, {inf, 3}}, true, false},
      {{{10, -inf}}, true, false},
      {{{-1000, -1000}}, false, true},
      {{{1000, 20}}, false, true},
      {{{10, 10}}, false, false},
  };
  for (const auto& c : cases) {
    const NRECT r = ReachOf(c.points, 60, 40);
    EXPECT_EQ(r == NRECT(0, 0, 60, 40), c.whole) << c.points.size();
    EXPECT_EQ(r.width < 1 || r.height < 1, c.empty) << c.points.size();
  }
}

// A partial render draws the picture's rect V anew, without the handles,
// over a picture that shows them elsewhere; drawn again within V the
// picture is the whole drawing's everywhere, though their edges blend
// (drawn twice they would darken what showed them).
TEST(COverlayClip, HandlesDrawnWithinARectAreTheWholeDrawingsThere) {
  const int w = 80, h = 60;
  const std::vector<Vector2d> points = {{10.5, 12.25}, {70.75, 20.5}, {40.25, 50.75}};
  const CImage32 base = Patterned(w, h);
  CImage32 whole(w, h);
  whole.CopyImage(0, 0, base);
  DrawHandles(whole, points);
  const NRECT reach = ReachOf(points, w, h);
  const NRECT Vs[] = {
      NRECT(0, 0, w, h),     NRECT(20, 10, 30, 25), NRECT(60, 0, 20, 30), NRECT(-10, -10, 25, 30),
      NRECT(70, 50, 40, 40), NRECT(35, 45, 10, 10), NRECT(0, 0, 1, 1),
  };
  COverlayClip clip;
  for (const NRECT& V : Vs) {
    CImage32 picture(w, h);
    picture.CopyImage(0, 0, whole);
    NRECT in;
    in.Intersect(V, NRECT(0, 0, w, h));
    picture.CopyRect(in.x, in.y, base, in.x, in.y, in.width, in.height);
    // Drawn over the whole picture instead, the blended edges outside V
    // would change: the case tells the two apart.
    CImage32 again(w, h);
    again.CopyImage(0, 0, picture);
    DrawHandles(again, points);
    clip.DrawWithin(picture, V, reach, [&] { DrawHandles(picture, points); });
    const TDiff d = Compare(picture, whole, NRECT());
    EXPECT_EQ(d.Anywhere(), 0) << V.x << "," << V.y << " " << V.width << "x" << V.height;
    if (!(V == NRECT(0, 0, w, h))) {
      EXPECT_GT(Compare(again, whole, NRECT()).Anywhere(), 0) << V.x << "," << V.y;
    }
  }
  EXPECT_GT(clip.CapacityBytes(), 0);
}

// A rect that misses the reach draws nothing, not even where `draw` would.
TEST(COverlayClip, ARectOutsideTheReachDrawsNothing) {
  CImage32 picture = Patterned(40, 30);
  const CImage32 was = Patterned(40, 30);
  COverlayClip clip;
  bool drew = false;
  clip.DrawWithin(picture, NRECT(30, 20, 10, 10), NRECT(0, 0, 20, 15), [&] {
    drew = true;
    picture.Fill(kBackground);
  });
  EXPECT_FALSE(drew);
  EXPECT_EQ(Compare(picture, was, NRECT()).Anywhere(), 0);
}

// A guide line drawn part after part of the work image, each part as
// PartOf places it, is the line a whole render draws: up to zoom 1 in the
// work image cut to the composite's rect, above it into a copy of the
// frame's rect from its corner. Nothing is drawn outside the frame (where
// a whole render may draw a line's twin a pixel past its clip).
TEST(COverlayClip, PartsOfTheWorkImageDrawTheWholeFramesLines) {
  const int ww = 90, wh = 70;
  const struct {
    NRECT frame;
    bool framed;
  } frames[] = {{NRECT(12, 9, 60, 45), false},
                {NRECT(12, 9, 60, 45), true},
                {NRECT(0, 0, ww, wh), true},
                {NRECT(-5, -3, 120, 40), false}};
  // In the frame's places when framed, else the work image's.
  const double lines[][4] = {{-20, 10.5, 130, 33.25}, {7.5, -40, 52.25, 100}, {0, 0, 90, 70}};
  const CImage32 base = Patterned(ww, wh);
  for (const auto& f : frames) {
    for (const auto& l : lines) {
      CImage32 want(ww, wh);
      want.CopyImage(0, 0, base);
      if (f.framed) {
        CImage32 copy(f.frame.width, f.frame.height);
        copy.CopyRect(0, 0, base, f.frame.x, f.frame.y, f.frame.width, f.frame.height);
        DrawGuideLineClipped(copy, NRECT(0, 0, copy.Width(), copy.Height()), l[0], l[1], l[2], l[3],
                             kOverlayRed, kOverlayWhite, 128);
        want.CopyImage(f.frame.x, f.frame.y, copy);
      } else {
        DrawGuideLineClipped(want, f.frame, l[0], l[1], l[2], l[3], kOverlayRed, kOverlayWhite,
                             128);
      }
      CImage32 parts(ww, wh);
      parts.CopyImage(0, 0, base);
      for (int y = 0; y < wh; y += 17)
        for (int x = 0; x < ww; x += 23) {
          NRECT r;
          r.Intersect(NRECT(x, y, 23, 17), NRECT(0, 0, ww, wh));
          const COverlayClip::TPart p = COverlayClip::PartOf(r, {f.frame, f.framed}, ww, wh);
          if (p.part.IsEmpty()) continue;
          // The corner places are found from.
          EXPECT_EQ(p.fx, f.framed ? f.frame.x : 0);
          DrawGuideLineClipped(TOverlayTarget{parts, p.guideFrame, p.part}, p.guideClip, l[0], l[1],
                               l[2], l[3], kOverlayRed, kOverlayWhite, 128);
        }
      EXPECT_EQ(Compare(parts, want, f.frame).inside, 0)
          << "frame " << f.frame.x << " framed " << f.framed << " line " << l[0] << "," << l[1];
      EXPECT_EQ(Compare(parts, base, f.frame).outside, 0);
      EXPECT_GT(Compare(parts, base, f.frame).inside, 0);
    }
  }
}

// Up to zoom 1 the frame is the composite's rect as placed, even where it
// passes the work image's edge; an enlarged canvas's frame is cut to the
// work image; a canvas out of view has none, and no part.
TEST(COverlayClip, TheWholeFrameIsCutToTheWorkImageOnlyWhenEnlarged) {
  const int ww = 100, wh = 80;
  const struct {
    double zoom;
    NRECT I;
    double ox, oy;
    NRECT rect;
    bool framed;
  } cases[] = {
      {1, NRECT(0, 0, 120, 50), -10.5, 4.25, NRECT(-11, 4, 120, 50), false},
      {0.5, NRECT(10, 20, 100, 50), 3.7, -2.2, NRECT(8, 7, 50, 25), false},
      {2, NRECT(0, 0, 30, 30), 5, 5, NRECT(5, 5, 60, 60), true},
      {2, NRECT(0, 0, 60, 30), 5, 30.5, NRECT(5, 30, 95, 50), true},
      {4, NRECT(0, 0, 0, 30), 0, 0, NRECT(), true},
      {0.5, NRECT(0, 0, 30, 0), 0, 0, NRECT(), false},
  };
  for (const auto& c : cases) {
    const COverlayClip::TFrame f =
        COverlayClip::WholeFrame(c.I, RenderScalesFor(c.zoom), c.ox, c.oy, ww, wh);
    EXPECT_TRUE(f.rect == c.rect) << c.zoom << ": " << f.rect.x << "," << f.rect.y << " "
                                  << f.rect.width << "x" << f.rect.height;
    EXPECT_EQ(f.framed, c.framed) << c.zoom;
    if (c.rect.IsEmpty()) {
      EXPECT_TRUE(COverlayClip::PartOf(NRECT(0, 0, ww, wh), f, ww, wh).part.IsEmpty());
    }
  }
}

// Until a whole render noted what it drew, the picture is taken to have
// overlays (a redraw of changed parts has nothing to build on); the grid is
// the same only when every setting it is drawn by is.
TEST(COverlayClip, TheRecordKnowsNoPictureBeforeTheFirstWholeRender) {
  COverlayClip clip;
  EXPECT_TRUE(clip.WholeHasOverlays());
  clip.NoteWholeOverlays(false);
  EXPECT_FALSE(clip.WholeHasOverlays());
  COverlayClip::TGrid grid;
  grid.shown = true, grid.unit = 0, grid.pixelX = grid.pixelY = 10, grid.g = 0.5;
  EXPECT_FALSE(clip.NoteWholeGrid(grid));
  EXPECT_TRUE(clip.NoteWholeGrid(grid));
  COverlayClip::TGrid moved = grid;
  moved.originX += 0.5;
  EXPECT_FALSE(clip.NoteWholeGrid(moved));
  COverlayClip::TGrid denser = moved;
  denser.pixelY = 5;
  EXPECT_FALSE(clip.NoteWholeGrid(denser));
  EXPECT_TRUE(clip.NoteWholeGrid(denser));
}

}  // namespace
}  // namespace gesk
