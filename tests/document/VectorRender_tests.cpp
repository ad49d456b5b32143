// Drawing vector objects: mip levels, the rectangle fast path, repeated
// bitmaps, comic guides, strokes, frames, 3D scenes and thumbnails.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "base/Parallel.h"
#include "document/MangaEngine.h"
#include "document/MangaVector.h"
#include "document/VectorRender.h"
#include "image/BlitClip.h"
#include "image/Image32.h"
#include "image/ScaledTileBlit.h"

namespace gesk {
namespace {

// Builds vector objects in memory, renders them into small CImage32 targets and compares single
// pixels with values worked out by hand. Most tests follow one path: configure a CMangaVector,
// attach a CMangaEngine where page size or dpi matters, fill a TVectorDrawParam with scale, offset
// and flags, call Render, then read the target. Rendering also leaves results on the object, such
// as outlines and the drawn rectangle, so those are read only after Render. Targets are cleared
// between renders because drawing leaves the pixels outside the object as they were.
TEST(CMangaVector, ChooseMipLevel) {
  const struct {
    double scale;
    int level;
    double residual;
  } cases[] = {{1.0, 0, 1.0}, {0.5, 1, 1.0}, {0.51, 0, 0.51}, {0.3, 1, 0.6}, {1.0 / 128, -1, 0}};
  for (const auto& c : cases) {
    // f comes back as the scale of the chosen level, so scale / f is what is left to do while
    // drawing: 0.3 picks level 1 with f = 0.5 and leaves 0.6. At 0.51 level 1 would have to be
    // enlarged, so level 0 is kept.
    double f = 0;
    EXPECT_EQ(CMangaVector::ChooseMipLevel(c.scale, f), c.level) << c.scale;
    // Level -1 means the scale is too small for any level, and f is then not looked at.
    if (c.level >= 0) {
      EXPECT_DOUBLE_EQ(c.scale / f, c.residual) << c.scale;
    }
  }
}

TEST(CMangaVectorRender, RectangleReplacesAtFullOpacityAndBlendsBelow) {
  CMangaVector rect;
  // Position 2, 1 and size 3 x 2 cover columns 2 to 4 and rows 1 to 2, so (4, 2) is the last pixel
  // inside, while (5, 1) and (2, 3) are the first ones outside.
  rect.SetRect(2, 1, 3, 2);
  rect.SetColor(0xFF00FF00);
  CImage32 target(8, 4);
  target.Fill(0x40123456);
  TVectorDrawParam param;
  rect.Render(target, param);
  EXPECT_EQ(target.GetPixel(2, 1), 0xFF00FF00u);
  EXPECT_EQ(target.GetPixel(4, 2), 0xFF00FF00u);
  EXPECT_EQ(target.GetPixel(5, 1), 0x40123456u);
  EXPECT_EQ(target.GetPixel(2, 3), 0x40123456u);

  rect.SetAlpha(128);
  target.Fill(0);
  rect.Render(target, param);
  const uint32_t p = target.GetPixel(3, 2);
  // Over an empty target the blend keeps the pure colour and only the alpha carries the opacity,
  // with one step allowed for rounding.
  EXPECT_NEAR(int(p >> 24), 128, 1);
  EXPECT_EQ(p & 0xFFFFFF, 0x00FF00u);

  // Scaled and offset: x = (2 + 0) * 0.5 + 3.25 = 4.25 from floor 4, width
  // ceil(1.5) = 2.
  target.Fill(0);
  rect.SetAlpha(255);
  param.scaleX = param.scaleY = 0.5;
  param.offsetX = 3.25;
  rect.Render(target, param);
  // The top edge is 1 * 0.5 = 0.5, whose floor is row 0, so row 0 is the one to scan.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(target.GetPixel(x, 0) != 0, x == 4 || x == 5) << x;
}

// Random fills (overlapping, opaque, see-through, invisible, of colours with
// and without alpha, past the edges, empty or reaching the ends of int)
// over a random clip of a picture: painting them at once leaves the pixels
// clearing the clip and painting each in turn leaves, inside the clip and
// out, at one thread and at three, by cells up to the many fills that go one
// by one.
TEST(CMangaVectorRender, FlatFillsAtOncePaintWhatOneAfterAnotherPaints) {
  // A fixed seed gives the same rounds on each run with the same standard library, so the round
  // number in a failure message is enough to find the case again.
  std::mt19937 rnd(7);
  const auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
  int byCells = 0, oneByOne = 0;
  for (int round = 0; round < 160; ++round) {
    // Odd rounds run with three threads and even ones with one, so both settings meet the same mix
    // of cases.
    SetThreadCap(round % 2 ? 3 : 1);
    const int w = in(1, 90), h = in(1, 70);
    // Rounds 39, 79, 119 and 159 get 65 to 90 fills to reach the one-by-one path; the others get
    // at most nine, sometimes none.
    std::vector<TFlatFill> fills(size_t(round % 40 == 39 ? in(65, 90) : in(0, 9)));
    for (TFlatFill& f : fills) {
      // Each number is drawn in its own statement because C++ leaves the order in which call
      // arguments are evaluated open, and another order would give other rectangles.
      const auto rectX = in(-30, w + 5);
      const auto rectY = in(-30, h + 5);
      const auto rectW = in(-2, w + 30);
      const auto rectH = in(-2, h + 30);
      f.rect = NRECT(rectX, rectY, rectW, rectH);
      if (in(0, 30) == 0) {
        // Here x + width is far above INT_MAX, so a right edge computed in plain int would
        // overflow.
        const int rectX = INT_MAX - in(0, 40);
        const auto rectY = in(0, h);
        const auto rectH = in(1, h);
        f.rect = NRECT(rectX, rectY, INT_MAX, rectH);
      }
      // The other end of the range: the bottom edge is INT_MIN + INT_MAX = -1, so this fill lies
      // wholly above the picture and must paint nothing.
      if (in(0, 30) == 0) f.rect = NRECT(INT_MIN + in(0, 9), INT_MIN, INT_MAX, INT_MAX);
      f.color = uint32_t(rnd());
      if (in(0, 2) == 0) f.color |= 0xFF000000u;
      // One fill in six is invisible and two in six are at full opacity, so the special cases turn
      // up often; the rest take a random opacity.
      const int o = in(0, 5);
      f.opacity = o == 0 ? 0 : o <= 2 ? 255 : uint8_t(in(0, 255));
    }
    const auto clipX = in(-20, w);
    const auto clipY = in(-20, h);
    // Sizes down to -3 give empty and negative clips, which must leave the picture untouched.
    const auto clipW = in(-3, w + 25);
    const auto clipH = in(-3, h + 25);
    NRECT clip(clipX, clipY, clipW, clipH);
    if (round % 10 == 0) clip = NRECT(0, 0, w, h);
    CImage32 once(w, h), apart(w, h);
    // Noise as the starting picture makes a pixel that was wrongly cleared, or wrongly left alone,
    // show up in the comparison.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) once.SetPixel(x, y, uint32_t(rnd()));
    apart.CopyImage(0, 0, once);
    (CMangaVector::PaintFlatFills(once, fills, clip) ? byCells : oneByOne)++;
    // The reference result: area is trimmed to the picture in place, cleared, then painted fill by
    // fill. When nothing of the clip is left, this copy keeps its noise and the other picture has
    // to match that.
    NRECT area = clip;
    if (clip.width > 0 && clip.height > 0 && ClipRectToSize(apart.Extent(), area)) {
      apart.FillRect(area.x, area.y, area.width, area.height, 0);
      for (const TFlatFill& f : fills) CMangaVector::PaintFlatFill(apart, f, area);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(once.GetPixel(x, y), apart.GetPixel(x, y))
            << "round " << round << " at " << x << "," << y;
  }
  // The cap is set outside this test's own objects and would outlast it, so it goes back to 0
  // before the test ends.
  SetThreadCap(0);
  // These counts guard the test itself: if the random cases stopped reaching one of the two paths,
  // the pixel comparison would still pass without having covered it.
  EXPECT_GT(byCells, 100);
  EXPECT_GT(oneByOne, 0);
}

TEST(CMangaVectorRender, RepeatedImageDrawsCopiesInARowAndOutlinesTheFirst) {
  CMangaEngine doc(nullptr, nullptr);
  doc.SetCanvasSize(100, 40);
  // At this dpi the bitmap is drawn one to one, so a copy is 10 pixels wide at scale 1.
  doc.SetDpi(600);
  CImage32 tile(10, 10);
  tile.Fill(0xFFFF0000);
  CMangaVector image;
  image.SetDocument(&doc);
  image.SetImage(tile, 11);
  image.GetRect().x = 5;
  image.GetRect().y = 5;
  image.GetProp().repeatx = 3;
  // A count of 0 still draws one row. The three copies cover columns 5 to 34 and rows 5 to 14,
  // which makes row 15 the first empty one below.
  image.GetProp().repeaty = 0;
  CImage32 target(100, 40);
  target.Fill(0);
  TVectorDrawParam param;
  image.Render(target, param);
  for (int x = 0; x < 100; ++x)
    EXPECT_EQ(target.GetPixel(x, 8), x >= 5 && x < 35 ? 0xFFFF0000u : 0u) << x;
  EXPECT_EQ(target.GetPixel(10, 15), 0u);
  // The outline is closed, its ninth point repeating the first, and goes round the first copy
  // only: point 4 is the corner opposite the start, at 5 + 10 = 15 both ways.
  const auto& outline = image.GetFillOutline();
  ASSERT_EQ(outline.size(), 9u);
  EXPECT_EQ(outline[0].x, 5);
  EXPECT_EQ(outline[4].x, 15);
  EXPECT_EQ(outline[4].y, 15);
  EXPECT_EQ(outline[8].x, outline[0].x);

  // Scale 0.5 draws level 1 unscaled: one copy is 5 pixels.
  target.Fill(0);
  param.scaleX = param.scaleY = 0.5;
  image.Render(target, param);
  int drawn = 0;
  for (int x = 0; x < 100; ++x) drawn += target.GetPixel(x, 4) != 0;
  EXPECT_EQ(drawn, 15);

  // Counts up to 2^31: only the copies over the target are visited.
  image.GetProp().repeatx = INT_MAX;
  image.GetProp().repeaty = INT_MAX;
  target.Fill(0);
  param.scaleX = param.scaleY = 1;
  // Column 50 is now 1e9 + 45 pixels from the left edge of the first copy, which is inside copy
  // 100000004, so the first copy to draw has to be computed rather than reached by counting up.
  param.offsetX = -1e9;
  image.Render(target, param);
  EXPECT_EQ(target.GetPixel(50, 20), 0xFFFF0000u);
}

TEST(CMangaVectorRender, CoverageBitmapsPaintTheObjectColour) {
  CMangaEngine doc(nullptr, nullptr);
  doc.SetCanvasSize(64, 64);
  CImage8 coverage(4, 4);
  coverage.Fill(255);
  CImage1 bits;
  bits.Resize(4, 4);
  bits.Fill(1);
  for (const int depth : {8, 1}) {
    CMangaVector image;
    image.SetDocument(&doc);
    if (depth == 8)
      image.SetImage8(coverage, 11);
    else
      image.SetImage1(bits, 11);
    // Coverage bitmaps hold no colour of their own, so the painted colour has to come from the
    // object.
    image.SetColor(0xFF0000FF);
    for (const double scale : {1.0, 0.5, 2.0, 1.0 / 200}) {
      CImage32 target(16, 16);
      target.Fill(0);
      TVectorDrawParam param;
      param.scaleX = param.scaleY = scale;
      image.Render(target, param);
      // The drawn side is 4, 2 or 8 pixels for the first three scales. At 1/200 it would be
      // int(0.02) = 0, which is raised to 1 so that the column tested below is next to the origin.
      const int side = std::max(1, int(4 * scale));
      // Below the smallest level nothing has to appear, so there only the pixels outside are
      // checked.
      if (scale > 1.0 / 128) {
        EXPECT_EQ(target.GetPixel(side - 1, side - 1), 0xFF0000FFu) << depth << " " << scale;
      }
      EXPECT_EQ(target.GetPixel(side, 0), 0u) << depth << " " << scale;
    }
  }
}

TEST(BlitScaledTiles, MagnifiesAndSkipsMissingRows) {
  CImageTile8 tiles;
  // Only the first two of the 300 rows get any coverage, which leaves a long empty stretch for the
  // blit to pass over.
  tiles.Resize(2, 300);
  tiles.SetPixel(0, 0, 255);
  tiles.SetPixel(1, 1, 255);
  TBltParam32 param;
  param.kind = 22;
  param.color = 0xFF000000;
  CImage32 target(4, 8);
  target.Fill(0x11111111);
  // 2 x 300 drawn as 4 x 600 doubles each pixel, and the part below the 8 target rows is cut off.
  // Source (0, 0) fills target columns and rows 0 to 1, and source (1, 1) fills 2 to 3, which is
  // the diagonal pattern tested next.
  ASSERT_TRUE(BlitScaledTiles8(target, 0, 0, 4, 600, tiles, NRECT(0, 0, 2, 300), param));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.GetPixel(x, y) == 0xFF000000u, (x < 2) == (y < 2)) << x << "," << y;
  EXPECT_EQ(target.GetPixel(0, 5), 0x11111111u);  // rows without coverage left alone
  // Column 10 is to the right of the 4 pixel wide target; with nothing to draw the call answers
  // false.
  EXPECT_FALSE(BlitScaledTiles8(target, 10, 0, 4, 4, tiles, NRECT(0, 0, 2, 2), param));
}

// A small page in a 25.4 dpi-scaled world: 1 cm = 10 target pixels.
struct TComicCase {
  bool open;
  int canvasW;
};

// Collects the pixels that are exactly opaque black. Blended or coloured pixels are left out, so a
// caller that wants none of those has to count them separately.
std::set<std::pair<int, int>> Black(const CImage32& im) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < im.Height(); ++y)
    for (int x = 0; x < im.Width(); ++x)
      if (im.GetPixel(x, y) == 0xFF000000u) out.insert({x, y});
  return out;
}

// Adds a horizontal line three pixels thick, centred on row y. Both ends are included and may come
// in either order; pixels shared by crossing lines are stored once because this is a set.
void AddH(std::set<std::pair<int, int>>& s, int x0, int x1, int y) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
    for (int d = -1; d <= 1; ++d) s.insert({x, y + d});
}
// The same for a vertical line, centred on column x.
void AddV(std::set<std::pair<int, int>>& s, int x, int y0, int y1) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
    for (int d = -1; d <= 1; ++d) s.insert({x + d, y});
}

TEST(CMangaVectorRender, ComicGuideForOutputShowsOnlyCropMarks) {
  CMangaEngine doc(nullptr, nullptr);
  // 254 dpi makes 1 cm 100 canvas pixels, and the 0.1 scale below brings that to 10 target pixels.
  doc.SetDpi(254);
  for (const bool open : {false, true}) {
    const int W = open ? 1400 : 1000;
    doc.SetCanvasSize(W, 1000);
    CMangaVector guide;
    guide.SetDocument(&doc);
    guide.SetComicGuide("g");
    TComicTemplate& t = guide.GetProp().comic;
    // Sizes are in cm. The 3 x 4 outer size gives the 30 x 40 pixel trim box, and the 0.5 cut size
    // adds 5 pixels on each side for the bleed box.
    t.innerWidth = 2, t.innerHeight = 3, t.outerWidth = 3, t.outerHeight = 4, t.cutSize = 0.5;
    t.open = open ? 1 : 0;
    // Moves each page of a spread away from the middle: 70 - 15 - 5 = 50 and 70 + 15 + 5 = 90 are
    // the two page centres.
    t.openOffset = 0.5;
    TVectorDrawParam param;
    param.scaleX = param.scaleY = 0.1;
    param.output = 1;
    CImage32 target(W / 10, 100);
    target.Fill(0);
    guide.Render(target, param);
    // The golden marks, worked out by hand from the sizes above.
    std::set<std::pair<int, int>> expected;
    // Each mark starts at a bleed edge and runs 20 pixels outward, so the page itself stays free:
    // 30 to 10 on the left, 75 to 95 at the bottom.
    if (!open) {
      // Bleed 30..70 x 25..75, trim 35..65 x 30..70, centre (50, 50).
      AddH(expected, 30, 10, 25), AddV(expected, 30, 25, 5), AddH(expected, 30, 10, 30),
          AddV(expected, 35, 25, 5);
      AddH(expected, 70, 90, 25), AddV(expected, 70, 25, 5), AddH(expected, 70, 90, 30),
          AddV(expected, 65, 25, 5);
      AddH(expected, 30, 10, 75), AddV(expected, 30, 75, 95), AddH(expected, 30, 10, 70),
          AddV(expected, 35, 75, 95);
      AddH(expected, 70, 90, 75), AddV(expected, 70, 75, 95), AddH(expected, 70, 90, 70),
          AddV(expected, 65, 75, 95);
      // Centre marks on all four sides of a single page.
      AddV(expected, 50, 25, 5), AddV(expected, 50, 75, 95);
      AddH(expected, 30, 10, 50), AddH(expected, 70, 90, 50);
    } else {
      // Pages centred on 50 and 90; outer bleed edges 30 and 110.
      AddH(expected, 30, 10, 25), AddV(expected, 30, 25, 5), AddH(expected, 30, 10, 30),
          AddV(expected, 35, 25, 5);
      AddH(expected, 30, 10, 75), AddV(expected, 30, 75, 95), AddH(expected, 30, 10, 70),
          AddV(expected, 35, 75, 95);
      AddH(expected, 110, 130, 25), AddV(expected, 110, 25, 5), AddH(expected, 110, 130, 30),
          AddV(expected, 105, 25, 5);
      AddH(expected, 110, 130, 75), AddV(expected, 110, 75, 95), AddH(expected, 110, 130, 70),
          AddV(expected, 105, 75, 95);
      // A spread has side centre marks only at its two outer edges, none between the pages, but
      // one pair above and below each page.
      AddH(expected, 30, 10, 50), AddH(expected, 110, 130, 50);
      for (const int u : {50, 90}) AddV(expected, u, 25, 5), AddV(expected, u, 75, 95);
    }
    const auto black = Black(target);
    EXPECT_EQ(black, expected) << open;
    // Black() ignores other colours, so this count makes sure that no grey or tinted pixel slipped
    // in next to the marks.
    int other = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < target.Width(); ++x)
        other += target.GetPixel(x, y) != 0 && target.GetPixel(x, y) != 0xFF000000u;
    EXPECT_EQ(other, 0) << open;

    // On screen the frames come too.
    param.output = 0;
    target.Fill(0);
    guide.Render(target, param);
    // (40, 35) is where the inner frame's corner falls: 50 less half of 2 cm, and 50 less half of
    // 3 cm. The first page is centred on column 50 in both layouts, so one pixel serves for both.
    EXPECT_NE(target.GetPixel(50 - (open ? 0 : 0) - 10, 35), 0u) << open;
  }
}

TEST(CMangaVectorRender, GuideAndBitmapSizesFromFilesNeverOverflow) {
  CMangaEngine doc(nullptr, nullptr);
  doc.SetCanvasSize(100, 100);
  CMangaVector guide;
  guide.SetDocument(&doc);
  guide.SetComicGuide("g");
  CImage32 target(50, 50);
  // The first two values are far outside int, NaN compares false with any limit, and 3e9 is only
  // just above the largest int, 2147483647.
  for (const double v : {1e300, -1e300, std::nan(""), 3e9}) {
    TComicTemplate& t = guide.GetProp().comic;
    t.innerWidth = t.outerHeight = t.cutSize = t.openOffset = v;
    for (const uint8_t open : {0, 1}) {
      t.open = open;
      target.Fill(0);
      TVectorDrawParam param;
      guide.Render(target, param);  // the sanitizers catch an overflowing conversion
    }
  }
  CImage32 pixel(1, 1);
  pixel.Fill(0xFF0000FF);
  CMangaVector image;
  image.SetDocument(&doc);
  image.SetImage(pixel, 11);
  // The order matters: 1e9 comes last because the check after the loop reads the picture left by
  // the final round.
  for (const double zoom : {1e-300, 1e300, 1e9}) {
    image.GetProp().zoomx = image.GetProp().zoomy = zoom;
    // Huge counts together with extreme zooms also push copy size times count out of the range of
    // int.
    image.GetProp().repeatx = image.GetProp().repeaty = INT_MAX;
    target.Fill(0);
    TVectorDrawParam param;
    image.Render(target, param);
  }
  EXPECT_EQ(target.GetPixel(10, 10), 0xFF0000FFu);  // one pixel zoomed a billion times
}

TEST(CMangaVectorRender, StrokeWithoutPressureWidthHasConstantWidth) {
  std::vector<CStrokePoint> samples;
  // Pressure is x / 100 at each sample: 0.1 at x = 10, rising to 0.9 at x = 90.
  for (int i = 0; i <= 8; ++i) samples.push_back({10.0 + 10 * i, 20.0, 0.1 + 0.1 * i});
  // Counts the pixels of one column that are more than half opaque, so soft edge pixels do not
  // blur the measure.
  const auto thickness = [](const CImage32& im, int x) {
    int n = 0;
    for (int y = 0; y < im.Height(); ++y) n += (im.GetPixel(x, y) >> 24) > 127;
    return n;
  };
  for (const bool press : {false, true}) {
    CMangaVector stroke;
    stroke.SetStroke(samples, 12, 0.0, press);
    CImage32 target(100, 40);
    target.Fill(0);
    TVectorDrawParam param;
    stroke.Render(target, param);
    if (press)
      EXPECT_LT(thickness(target, 25), thickness(target, 75));
    else
      EXPECT_EQ(thickness(target, 25), thickness(target, 75));
    // With pressure the width at x = 50 is 12 * 0.5 = 6; without it the full 12 stays. Two pixels
    // are allowed for the edges.
    EXPECT_NEAR(thickness(target, 50), press ? 6 : 12, 2);
  }
}

TEST(CMangaVectorRender, FramePanelGuideLinesAndMarginArea) {
  CMangaVector frame;
  frame.SetFrameRect(20, 20, 40, 30, 4);
  CImage32 target(100, 100);
  target.Fill(0);
  TVectorDrawParam param;
  param.panelGuides = 1;
  param.marginX = 5;
  param.marginY = 3;
  frame.Render(target, param);
  ASSERT_GE(frame.GetBandOutlines().size(), 2u);
  // The band is black; full-height guide lines run through the whole
  // target, the margin area is faintly red.
  EXPECT_EQ(target.GetPixel(20, 30) >> 24, 255u);
  // Row 95 is well below the frame, which ends near row 50, so anything drawn there belongs to the
  // full-height lines.
  int lineColumns = 0;
  for (int x = 0; x < 100; ++x) lineColumns += (target.GetPixel(x, 95) >> 24) != 0;
  EXPECT_EQ(lineColumns, 4);
  const uint32_t area = target.GetPixel(10, 10);
  EXPECT_EQ(area, 0u);
  // The width can be negative when the outline runs the other way, so the left edge is taken as
  // the smaller of x and x + w. The margin of 5 is then probed 4 and 7 pixels further left.
  double x, y, w, h;
  ASSERT_TRUE(IsAxisAlignedRect(frame.GetBandOutlines()[1].data(), x, y, w, h));
  EXPECT_NE(target.GetPixel(int(std::min(x, x + w)) - 4, 40), 0u);  // inside the margin
  EXPECT_EQ(target.GetPixel(int(std::min(x, x + w)) - 7, 40), 0u);  // beyond it
}

TEST(CMangaVectorRender, SlantedPanelGuideGrowsThePolygonAndMarksTheVertex) {
  CMangaVector frame;
  frame.SetFramePath({{30, 20}, {70, 25}, {65, 70}, {25, 65}}, 2);
  frame.SetColor(0xFF000000);
  CImage32 target(100, 100);
  target.Fill(0);
  TVectorDrawParam param;
  param.panelGuides = 1;
  param.marginX = 6;
  param.marginY = 6;
  param.markedVertex = 2;
  frame.Render(target, param);
  ASSERT_GE(frame.GetBandOutlines().size(), 2u);
  // Outline 1 is the one the guides follow, and its point 2 matches markedVertex. It exists only
  // after Render has built the outlines.
  const CVector2<double> v = frame.GetBandOutlines()[1][2];
  // Cross lines at the marked vertex run through the whole target.
  EXPECT_NE(target.GetPixel(int(v.x), 99), 0u);
  // The top is read one column further right than the bottom, so a vertical line must be at least
  // two pixels wide to pass both checks.
  EXPECT_NE(target.GetPixel(int(v.x) + 1, 0), 0u);
  EXPECT_NE(target.GetPixel(0, int(v.y)), 0u);
  EXPECT_EQ(target.GetPixel(0, 50), 0u);
  // The grown area: faint red a few pixels outside the band, none beyond.
  const uint32_t inMargin = target.GetPixel(47, 18);
  EXPECT_EQ(inMargin & 0xFFFFFF, 0xFF0000u);
  EXPECT_NEAR(int(inMargin >> 24), 48, 1);
  EXPECT_EQ(target.GetPixel(47, 5), 0u);
  // Without the guide flag only the band is drawn.
  target.Fill(0);
  param.panelGuides = 0;
  frame.Render(target, param);
  EXPECT_EQ(target.GetPixel(47, 18), 0u);
}

TEST(CMangaVectorRender, SceneHalfOffTheLeftFillsTheVisibleHalf) {
  CMangaVector scene;
  scene.Set3DScene("s");
  // Columns -50 to 49, of which 0 to 49 are on the target: (49, 59) is the last pixel drawn, and
  // (50, 30) and (10, 60) are just outside.
  scene.GetRect() = NRECT(-50, 10, 100, 50);
  CImage32 target(200, 100);
  target.Fill(0);
  TVectorDrawParam param;
  EXPECT_EQ(scene.Render(target, param), 1);
  EXPECT_EQ(target.GetPixel(0, 10), 0xFFFFFFFFu);
  EXPECT_EQ(target.GetPixel(49, 59), 0xFFFFFFFFu);
  EXPECT_EQ(target.GetPixel(50, 30), 0u);
  EXPECT_EQ(target.GetPixel(10, 60), 0u);
  // The drawn rectangle is the part left after clipping, and the view offset keeps how far the
  // scene starts to the left of it.
  EXPECT_EQ(scene.GetDrawnRect(), NRECT(0, 10, 50, 50));
  EXPECT_EQ(scene.Get3DViewOffset().x, -50);
  EXPECT_EQ(scene.Get3DViewOffset().y, 0);

  // The right edge is now at -400, so nothing is visible and Render answers 0.
  scene.GetRect().x = -500;
  EXPECT_EQ(scene.Render(target, param), 0);
  param.output = 1;
  target.Fill(0);
  // The scene is moved back onto the target, so only the output flag can explain why the picture
  // stays empty.
  scene.GetRect().x = 10;
  scene.Render(target, param);
  EXPECT_TRUE(target.IsAll(0));
}

TEST(CMangaVector, ThumbnailsFitTheirBox) {
  CMangaEngine doc(nullptr, nullptr);
  doc.SetCanvasSize(400, 400);
  const auto size = [](const CMangaVector& v) {
    return std::pair(v.GetThumbnail32().Width(), v.GetThumbnail32().Height());
  };
  CMangaVector page, spread, image, ellipse;
  page.SetDocument(&doc);
  spread.SetDocument(&doc);
  page.SetComicGuide("p");
  // The spread flag goes in before SetComicGuide, so it is already set whenever the thumbnail is
  // made.
  spread.GetProp().comic.open = 1;
  spread.SetComicGuide("s");
  EXPECT_EQ(size(page), std::pair(28, 40));
  EXPECT_EQ(size(spread), std::pair(40, 28));
  // The longer side is brought down to 40, so 80 x 40 becomes 40 x 20 with its proportions kept.
  CImage32 wide(80, 40);
  wide.Fill(0xFF808080);
  image.SetDocument(&doc);
  image.SetImage(wide, 11);
  EXPECT_EQ(size(image), std::pair(40, 20));
  EXPECT_EQ(image.GetThumbnail32().GetPixel(10, 10), 0xFF808080u);
  ellipse.SetEllipse(0, 0, 30, 90);
  // Reset comes first so that the update makes a new thumbnail. The 30 x 90 shape gives 40 * 30 /
  // 90 = 13.3, cut to 13 columns.
  ellipse.ResetThumbnail();
  ellipse.UpdateThumbnail();
  EXPECT_EQ(size(ellipse), std::pair(13, 40));
  // The ellipse is drawn in the middle, with room around it.
  EXPECT_EQ(ellipse.GetThumbnail32().GetPixel(6, 20) >> 24, 255u);
  EXPECT_EQ(ellipse.GetThumbnail32().GetPixel(6, 1) >> 24, 0u);
  EXPECT_EQ(page.GetThumbnail32().GetPixel(1, 1), 0xFFFFFFFFu);
  EXPECT_NE(page.GetThumbnail32().GetPixel(4, 20), 0xFFFFFFFFu);
}

TEST(DrawLine, ThickLinesAddNeighbours) {
  const struct {
    void (*draw)(CImage32&, double, double, double, double, uint32_t, int);
    std::vector<int> rows, cols;
  } cases[] = {
      {DrawLine2H, {4, 5}, {5}},
      {DrawLine2V, {5}, {4, 5}},
      {DrawLine3H, {4, 5, 6}, {5}},
      {DrawLine3V, {5}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    CImage32 t(10, 10);
    t.Fill(0);
    // A line from a point to itself is a single pixel, so whatever else appears is the thickening:
    // the 2 variants add the neighbour at 4, the 3 variants those at 4 and 6.
    c.draw(t, 5, 5, 5, 5, 0xFF000000, 255);
    int n = 0;
    for (int y : c.rows)
      for (int x : c.cols) {
        EXPECT_EQ(t.GetPixel(x, y), 0xFF000000u);
        ++n;
      }
    // Counting the whole image shows that no pixel beyond the listed ones was touched.
    int all = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) all += t.GetPixel(x, y) != 0;
    EXPECT_EQ(all, n);
  }
}

}  // namespace
}  // namespace gesk
