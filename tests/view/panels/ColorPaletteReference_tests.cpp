// The colour picker against a plain restatement of its rules on plain pixel
// arrays: the hue strip, the square, the displays with their marks, the
// mouse and the colour search, on seeded random geometry and input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/ReferenceRandom.h"
#include "view/panels/ColorPalette.h"

namespace gesk {
namespace {

using Pixels = std::vector<uint32_t>;

// Row-major pixel array for the reference rules. Get answers 0 outside the image and Set and Blend
// ignore such points, so marks may hang over an edge without clipping by the caller.
struct Plain {
  int w = 0, h = 0;
  Pixels p;
  void Size(int width, int height, uint32_t fill = 0) {
    w = width, h = height;
    p.assign(size_t(w) * h, fill);
  }
  uint32_t Get(int x, int y) const {
    return x < 0 || y < 0 || x >= w || y >= h ? 0 : p[size_t(y) * w + x];
  }
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) p[size_t(y) * w + x] = c;
  }
  // The blend of a colour over an opaque pixel at opacity o; alpha kept.
  void Blend(int x, int y, uint32_t c, int o) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const uint32_t a = c >> 24;
    if (o == 0 || a == 0) return;
    uint32_t& t = p[size_t(y) * w + x];
    if (a == 255 && o == 255) {
      t = (t & 0xFF000000u) | (c & 0x00FFFFFFu);
      return;
    }
    // Joins the colour's alpha and the opacity, dividing by 255 in integers. With a = 255 and o =
    // 127 the product is 32385, and (32385 + 126 + 1) >> 8 = 127.
    const uint32_t hh = o == 255 ? a : (a * o + ((a * o + 1) >> 8) + 1) >> 8;
    uint32_t out = t & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      // The added 1 and the folded high byte again divide by 255. Black at hh = 127 over a white
      // channel gives u = 255 * 128 + 1 = 32641, and (127 + 32641) >> 8 = 128.
      const uint32_t u = ((c >> shift) & 255) * hh + ((t >> shift) & 255) * (255 - hh) + 1;
      out |= (((u >> 8) + u) >> 8) << shift;
    }
    t = out;
  }
  void Outline(int x, int y, int rw, int rh, uint32_t c) {
    for (int yy = y; yy < y + rh; ++yy)
      for (int xx = x; xx < x + rw; ++xx)
        if (yy == y || yy == y + rh - 1 || xx == x || xx == x + rw - 1) Blend(xx, yy, c, 255);
  }
};

// The hue is cut into six sectors of 60 degrees, and the sector decides which channels take v, p
// and the sloping q or t. Channels are truncated, not rounded: hue 270 is sector 4 with f = 0.5,
// so red is int(127.5) = 127 and the result 0xFF7F00FF.
uint32_t Hsv(double hue, double s, double v) {
  // Strip row 0 asks for 360. Unfolded it would be sector 6, which has no case, and the row would
  // come out black instead of red.
  if (hue == 360.0) hue = 0.0;
  const double hp = hue * (1.0 / 60.0);
  const int i = int(std::floor(hp));
  const double f = hp - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = 0, g = 0, b = 0;
  switch (i) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    case 5:
      r = v, g = p, b = q;
      break;
    default:
      break;
  }
  return 0xFF000000u | uint32_t(int(r * 255)) << 16 | uint32_t(int(g * 255)) << 8 |
         uint32_t(int(b * 255));
}

// Returns degrees from 0 up to but not including 360, or -1 for a grey, which has no hue; SetColor
// relies on that -1 to start its search near the strip's end.
double HueOf(uint32_t c) {
  const double r = ((c >> 16) & 255) * (1.0 / 255), g = ((c >> 8) & 255) * (1.0 / 255),
               b = (c & 255) * (1.0 / 255);
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double s = mx == 0 ? 0 : (mx - mn) / mx;
  if (s == 0) return -1;
  const double d = mx - mn;
  // The largest channel picks the third of the circle, with red winning ties. Magenta gives (0 -
  // 1) / 1 = -1, so -60 degrees, which the wrap below turns into 300.
  double hue = r == mx ? (g - b) / d : g == mx ? (b - r) / d + 2 : (r - g) / d + 4;
  hue *= 60;
  if (hue < 0) hue += 360;
  return hue;
}

// Shades the left and right columns first, then fills each row between its two end pixels, so both
// columns must be final before the last loop reads them.
void Square(uint32_t c, Plain& img) {
  const int w = img.w, h = img.h;
  img.p.assign(img.p.size(), 0xFFFFFFFFu);
  for (int i = 1; i <= h - 1; ++i) img.Blend(0, i, 0xFF000000u, int(double(i) / h * 255));
  for (int i = 0; i <= h - 1; ++i) {
    img.Set(w - 1, i, c);
    if (i >= 1) img.Blend(w - 1, i, 0xFF000000u, int(double(i) / h * 255));
  }
  // The shading stops short of full opacity: at h = 128 the last row gets int(127 / 128.0 * 255) =
  // 253, so black has to be set outright.
  for (int x = 0; x < w; ++x) img.Set(x, h - 1, 0xFF000000u);
  // Changes something only at one-pixel sizes: with h = 1 the bottom row has just blackened this
  // corner, and with w = 1 the right column has written the hue over it.
  img.Set(0, 0, 0xFFFFFFFFu);
  for (int i = 0; i < h; ++i) {
    const uint32_t l = img.Get(0, i), r = img.Get(w - 1, i);
    for (int j = 1; j <= w - 2; ++j) {
      img.Set(j, i, l);
      // The share of the right end grows with j but never reaches 255: at w = 128, column 64 gets
      // 127 and column 126 gets 251.
      img.Blend(j, i, r, j * 255 / w);
    }
  }
}

// Right and bottom edges are outside, so rectangles that touch never both claim a point.
bool Inside(const NRECT& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Reference model of the picker. The row chooses the hue, x and y the pick; square stays free of
// marks because Color reads it, while the two display images are redrawn from clean copies on each
// Refresh.
struct Picker {
  int size = 0;
  NRECT squareRect, stripRect;
  Plain strip, marker, square, squareDisplay, stripDisplay;
  int row = 0, x = 0, y = 0;
  bool squareDrag = false, stripDrag = false;

  void Init(int sz, int stripWidth, const NRECT& sq, const NRECT& st) {
    size = sz, squareRect = sq, stripRect = st;
    square.Size(sz, sz);
    strip.Size(stripWidth, sz);
    // The fill is the key colour that Refresh skips, so after a white and a black ring the inner 4
    // by 4 pixels stay see-through.
    marker.Size(8, 8, 0xFF0000FFu);
    marker.Outline(0, 0, 8, 8, 0xFFFFFFFFu);
    marker.Outline(1, 1, 6, 6, 0xFF000000u);
    squareDrag = stripDrag = false;
    for (int j = 0; j < sz; ++j) {
      const uint32_t c = Hsv(360.0 - double(j) / sz * 360.0, 1, 1);
      for (int i = 0; i < stripWidth; ++i) strip.Set(i, j, c);
    }
    // The starting pick is the bottom left corner, which is black whatever the hue.
    row = 0, x = 0, y = sz - 1;
    Refresh(true);
  }
  void Refresh(bool rebuild) {
    // A moved pick leaves the hue alone, so the square is rebuilt only when the row may have
    // changed.
    if (rebuild || stripDrag) Square(strip.Get(0, row), square);
    squareDisplay = square;
    squareDisplay.Outline(x - 4, y - 4, 8, 8, 0xFF000000u);
    squareDisplay.Outline(x - 3, y - 3, 6, 6, 0xFFFFFFFFu);
    stripDisplay = strip;
    for (int my = 0; my < 8; ++my)
      for (int mx = 0; mx < 8; ++mx)
        if (marker.Get(mx, my) != 0xFF0000FFu)
          stripDisplay.Blend(2 + mx, row - 3 + my, marker.Get(mx, my), 255);
  }
  void Down(int px, int py) {
    if (Inside(squareRect, px, py)) squareDrag = true;
    if (Inside(stripRect, px, py)) stripDrag = true;
    // The press itself already picks, through the same path as a drag; if it hit neither area, no
    // flag is set and Move changes nothing.
    Move(px, py);
  }
  void Move(int px, int py) {
    const int sx = std::clamp(px - squareRect.x, 0, size - 1);
    // Also serves as the strip row, so the strip must have the same top and height as the square.
    // Clamping keeps a drag far outside on the nearest edge.
    const int sy = std::clamp(py - squareRect.y, 0, size - 1);
    if (squareDrag) x = sx, y = sy, Refresh(false);
    if (stripDrag) row = sy, Refresh(true);
  }
  void Up() { squareDrag = stripDrag = false; }
  // Tries every pixel of the squares for five neighbouring hue rows and keeps the closest by
  // squared RGB distance; alpha plays no part.
  void SetColor(uint32_t c) {
    const double hue = HueOf(c);
    // Only an estimate, hence the rows either side. For size 128, hue 270 gives 128 - 96 - 1 = 31
    // although row 32 carries that hue; a grey's -1 truncates to 0 and gives row 127.
    const int r0 = size - int(hue / 360 * size) - 1;
    uint32_t best = 0xFFFFFFFFu;
    Plain tmp;
    tmp.Size(size, size);
    for (int d = -2; d <= 2; ++d) {
      int r = r0 + d;
      // One wrap is enough because size is at least 2. A grey at size 128 searches rows 125, 126,
      // 127, 0 and 1.
      if (r < 0) r += size;
      if (r >= size) r -= size;
      // Reads column 1, so the strip must be at least two pixels wide.
      Square(strip.Get(1, r), tmp);
      for (int yy = 0; yy < size; ++yy)
        for (int xx = 0; xx < size; ++xx) {
          const uint32_t q = tmp.Get(xx, yy);
          const int dr = int((q >> 16) & 255) - int((c >> 16) & 255);
          const int dg = int((q >> 8) & 255) - int((c >> 8) & 255);
          const int db = int(q & 255) - int(c & 255);
          const uint32_t dist = uint32_t(dr * dr + dg * dg + db * db);
          // The strict comparison keeps the first of equal matches, in order of row offset, then
          // y, then x. White therefore lands in row 125 at size 128, though each square has it.
          if (dist < best) best = dist, row = r, x = xx, y = yy;
        }
    }
    Refresh(true);
  }
  uint32_t Color() const { return square.Get(x, y) | 0xFF000000u; }
};

::testing::AssertionResult SameImage(const Plain& want, const CImage32& got) {
  if (got.Width() != want.w || got.Height() != want.h)
    return ::testing::AssertionFailure()
           << "size " << got.Width() << "x" << got.Height() << " not " << want.w << "x" << want.h;
  for (int yy = 0; yy < want.h; ++yy)
    for (int xx = 0; xx < want.w; ++xx)
      if (got.GetPixel(xx, yy) != want.Get(xx, yy))
        return ::testing::AssertionFailure()
               << std::hex << "at " << std::dec << xx << "," << yy << std::hex << ": 0x"
               << got.GetPixel(xx, yy) << " not 0x" << want.Get(xx, yy);
  return ::testing::AssertionSuccess();
}

// Compares the clean square as well as both displays, so a mark drawn into the wrong image shows
// up. Failures do not stop the test here; callers check HasFailure.
void ExpectSameState(const Picker& ref, CColorPalette& pal, const char* after) {
  SCOPED_TRACE(after);
  EXPECT_EQ(pal.GetHueRow(), ref.row);
  EXPECT_EQ(pal.GetPickX(), ref.x);
  EXPECT_EQ(pal.GetPickY(), ref.y);
  EXPECT_EQ(pal.IsDragging(), ref.squareDrag || ref.stripDrag);
  EXPECT_EQ(pal.GetColor(), ref.Color());
  EXPECT_TRUE(SameImage(ref.square, pal.GetSquare())) << "square";
  EXPECT_TRUE(SameImage(ref.squareDisplay, pal.GetSquareDisplay())) << "square display";
  EXPECT_TRUE(SameImage(ref.stripDisplay, pal.GetStripDisplay())) << "strip display";
}

uint32_t RandomColour(refrandom::Rng& rng) {
  switch (rng.Int(0, 3)) {
    case 0: {  // grey
      const uint32_t g = uint32_t(rng.Int(0, 255));
      return uint32_t(rng.Int(0, 255)) << 24 | g << 16 | g << 8 | g;
    }
    case 1: {  // channels at their ends
      const uint32_t v[] = {0, 255};
      const uint32_t r = v[rng.Int(0, 1)];
      const uint32_t g = v[rng.Int(0, 1)];
      return 0xFF000000u | r << 16 | g << 8 | v[rng.Int(0, 1)];
    }
    default: {
      // Two draws fill all 32 bits, alpha included. They are separate statements because the
      // operands of | have no fixed order, which would make the seeded sequence depend on the
      // compiler.
      const uint32_t first = uint32_t(rng.Int(0, 0x7FFFFFFF)) << 1;
      const uint32_t second = uint32_t(rng.Int(0, 1));
      return first | second;
    }
  }
}

TEST(ColorPaletteReference, InitStripMarkerAndResetOnRandomGeometry) {
  refrandom::Rng rng(6201);
  const int cases = refrandom::Cases(40);
  for (int c = 0; c < cases; ++c) {
    // Case 0 pins the 128 by 20 size; the others go down to 2, the least the search can wrap.
    const int size = c == 0 ? 128 : rng.Int(2, 72);
    const int stripWidth = c == 0 ? 20 : rng.Int(2, 24);
    const int sqX = rng.Int(-10, 80);
    const int sqY = rng.Int(-10, 80);
    const NRECT sq(sqX, sqY, size, size);
    const NRECT st(sq.x + size + rng.Int(0, 8), sq.y, stripWidth, size);
    Picker ref;
    ref.Init(size, stripWidth, sq, st);
    CColorPalette pal;
    pal.Init(size, stripWidth, sq, st);
    SCOPED_TRACE(::testing::Message()
                 << "case " << c << " size " << size << " strip " << stripWidth);
    EXPECT_TRUE(SameImage(ref.strip, pal.GetStrip())) << "strip";
    EXPECT_TRUE(SameImage(ref.marker, pal.GetMarker())) << "marker";
    ExpectSameState(ref, pal, "init");
    // The square of any colour, odd sizes included.
    Plain sqRef;
    // From one pixel up, to reach the corner and empty-interior cases of Square.
    const int width = rng.Int(1, 40);
    const int height = rng.Int(1, 40);
    sqRef.Size(width, height);
    CImage32 sqMine(sqRef.w, sqRef.h);
    const uint32_t hue = RandomColour(rng);
    Square(hue, sqRef);
    CColorPalette::BuildSquare(hue, sqMine);
    EXPECT_TRUE(SameImage(sqRef, sqMine)) << "square of 0x" << std::hex << hue;
    if (HasFailure()) return;
  }
}

TEST(ColorPaletteReference, MouseAndSearchFollowThePlainRulesOnRandomInput) {
  refrandom::Rng rng(6202);
  const int cases = refrandom::Cases(12);
  for (int c = 0; c < cases; ++c) {
    const bool panel = c % 3 == 0;  // the hosts' own geometry
    const int size = panel ? 128 : rng.Int(2, 48);
    const int stripWidth = panel ? 20 : rng.Int(2, 24);
    const int sqX = panel ? 52 : rng.Int(0, 30);
    const int sqY = panel ? 4 : rng.Int(0, 30);
    const NRECT sq(sqX, sqY, size, size);
    const NRECT st(sq.x + size + (panel ? 4 : rng.Int(0, 6)), sq.y, stripWidth, size);
    Picker ref;
    ref.Init(size, stripWidth, sq, st);
    CColorPalette pal;
    pal.Init(size, stripWidth, sq, st);
    // Both pickers live through all the steps, so each action starts from the state the earlier
    // ones left.
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(::testing::Message() << "case " << c << " step " << step);
      // 0 searches a colour, 1 presses in the square, 2 in the strip and 3 anywhere around them.
      const int kind = rng.Int(0, 3);
      if (kind == 0) {
        const uint32_t colour = RandomColour(rng);
        ref.SetColor(colour);
        pal.SetColor(colour);
        ExpectSameState(ref, pal, "SetColor");
      } else {
        // A press somewhere (often in one of the two areas), moves anywhere,
        // sometimes far outside, then the release.
        int px = rng.Int(-20, st.x + stripWidth + 20), py = rng.Int(-20, sq.y + size + 20);
        if (kind == 1) px = sq.x + rng.Int(0, size - 1), py = sq.y + rng.Int(0, size - 1);
        if (kind == 2) px = st.x + rng.Int(0, stripWidth - 1), py = st.y + rng.Int(0, size - 1);
        ref.Down(px, py);
        pal.MouseDown(px, py);
        ExpectSameState(ref, pal, "press");
        for (int m = rng.Int(0, 4); m > 0; --m) {
          px = rng.Int(-300, 400), py = rng.Int(-300, 400);
          ref.Move(px, py);
          pal.MouseMove(px, py);
          ExpectSameState(ref, pal, "move");
        }
        ref.Up();
        pal.MouseUp();
        // With the drag flags cleared, this move must change nothing.
        px = rng.Int(-50, 200), py = rng.Int(-50, 200);
        ref.Move(px, py);
        pal.MouseMove(px, py);
        ExpectSameState(ref, pal, "move after release");
      }
      if (HasFailure()) return;
    }
  }
}

TEST(ColorPaletteReference, SearchOfEveryGreyAndOfTheStripsOwnColours) {
  Picker ref;
  CColorPalette pal;
  const NRECT sq(52, 4, 128, 128), st(184, 4, 20, 128);
  ref.Init(128, 20, sq, st);
  pal.Init(128, 20, sq, st);
  // Steps of 5 include both black and white, as 255 = 51 * 5.
  for (uint32_t g = 0; g < 256; g += 5) {
    const uint32_t grey = 0xFF000000u | g << 16 | g << 8 | g;
    ref.SetColor(grey);
    pal.SetColor(grey);
    ASSERT_EQ(pal.GetHueRow(), ref.row) << g;
    ASSERT_EQ(pal.GetPickX(), ref.x) << g;
    ASSERT_EQ(pal.GetPickY(), ref.y) << g;
  }
  for (int r = 0; r < 128; r += 3) {
    const uint32_t hue = ref.strip.Get(0, r);
    ref.SetColor(hue);
    pal.SetColor(hue);
    ASSERT_EQ(pal.GetHueRow(), ref.row) << r;
    ASSERT_EQ(pal.GetPickX(), ref.x) << r;
    ASSERT_EQ(pal.GetPickY(), ref.y) << r;
    // The match is exact because the hue stands unblended at the square's top right, provided its
    // row is among the five searched.
    ASSERT_EQ(pal.GetColor(), hue) << r;
  }
}

}  // namespace
}  // namespace gesk
