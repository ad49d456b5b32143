// A plain model of the dot pen and dot eraser, written apart from the
// renderer: each stroke segment is a straight line, clipped to the image
// along its major axis and walked in steps of 0.05 pixel; every new
// whole-pixel position gets a square of the brush's dot size with its
// top-left corner there. On 32- and 8-bit layers the squares go into the
// canvas-sized stroke mask (at the layer offset, clipped by the selection)
// and the layer is rebuilt from the before-edit copy through the mask; on
// 1-bit layers they go straight into the layer. Random strokes are drawn
// with the renderer and compared pixel for pixel, and every pixel the
// stroke changed must lie in a rectangle the renderer reported, or undo
// would not restore it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/Stroke.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

struct Plane {
  int w = 0, h = 0;
  std::vector<int> v;
  Plane(int w_, int h_) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, 0) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  int Get(int x, int y) const { return Inside(x, y) ? v[static_cast<size_t>(y) * w + x] : 0; }
  void Set(int x, int y, int value) {
    if (Inside(x, y)) v[static_cast<size_t>(y) * w + x] = value;
  }
};

// Clip of a segment to (0, 0, w, h) along its major axis; the minor
// coordinate is left as it falls.
bool ClipToImage(double& x0, double& y0, double& x1, double& y1, int w, int h, bool& xMajor) {
  if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 > w && x1 > w) || (y0 > h && y1 > h))
    return false;
  xMajor = std::fabs(x0 - x1) > std::fabs(y0 - y1);
  if (xMajor) {
    if (x1 < x0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const double k = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
    if (x0 < 0) {
      y0 += (0 - x0) * k;
      x0 = 0;
    }
    if (x1 > w) {
      y1 -= k * (x1 - w);
      x1 = w;
    }
  } else {
    if (y1 < y0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const double k = y1 == y0 ? 0.0 : (x1 - x0) / (y1 - y0);
    if (y0 < 0) {
      x0 += (0 - y0) * k;
      y0 = 0;
    }
    if (y1 > h) {
      x1 -= k * (y1 - h);
      y1 = h;
    }
  }
  return true;
}

struct Model {
  int depth = 32;
  int kind = 10;
  int side = 1;
  int ox = 0, oy = 0;
  bool first = true;
  int lastX = -99999, lastY = -99999;
  const Plane* selection = nullptr;  // canvas-sized, or null
  bool bit = true;                   // 1-bit pen: the colour is dark

  // One square. `image` is the stroke mask (32/8 bits, canvas coordinates)
  // or the 1-bit layer (layer coordinates).
  void Stamp(Plane& image, int px, int py) {
    const int sx = depth == 1 ? ox : 0, sy = depth == 1 ? oy : 0;
    for (int y = py; y < py + side; ++y)
      for (int x = px; x < px + side; ++x) {
        if (!image.Inside(x, y)) continue;
        int o = 255;
        if (selection) o = selection->Get(x + sx, y + sy);
        if (o == 0) continue;
        if (depth == 1) {
          if (o >= 128) image.Set(x, y, kind == 11 ? 0 : (bit ? 1 : 0));
        } else {
          ASSERT_EQ(o, 255) << "the model keeps 8-bit selections to 0 and 255";
          image.Set(x, y, 255);
        }
      }
  }
  // Whether the segment hit the image.
  bool Segment(Plane& image, double x0, double y0, double x1, double y1) {
    if (depth != 1) x0 += ox, y0 += oy, x1 += ox, y1 += oy;
    bool xMajor = true;
    if (!ClipToImage(x0, y0, x1, y1, image.w, image.h, xMajor)) return false;
    const double a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;
    const double b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;
    const double slope = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
    const int steps = static_cast<int>(std::fabs(a1 - a0) / 0.05) + 1;
    // The position advances by 0.05 and the minor coordinate by 0.05 x
    // slope at each step (summed, as a walk does).
    double a = a0, b = b0;
    for (int k = 0; k < steps; ++k, a += 0.05, b += 0.05 * slope) {
      const int px = static_cast<int>(xMajor ? a : b), py = static_cast<int>(xMajor ? b : a);
      if (first || px != lastX || py != lastY) {
        Stamp(image, px, py);
        lastX = px, lastY = py;
        first = false;
      }
    }
    return true;
  }
};

uint32_t Grey(int g) { return 0xFF000000u | static_cast<uint32_t>(g) * 0x010101u; }

struct Case {
  int cw, ch, depth, kind, side, ox, oy;
  bool selected, oneCall;
  uint32_t colour;
  std::vector<TStrokePoint> points;
  std::string Describe() const {
    std::string s = "depth " + std::to_string(depth) + " kind " + std::to_string(kind) + " side " +
                    std::to_string(side) + " canvas " + std::to_string(cw) + "x" +
                    std::to_string(ch) + " offset " + std::to_string(ox) + "," +
                    std::to_string(oy) + (selected ? " selected" : "") +
                    (oneCall ? " one call" : " per segment") + " points";
    for (const TStrokePoint& p : points)
      s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
  }
};

bool InAny(const std::vector<NRECT>& rects, int x, int y) {
  for (const NRECT& r : rects)
    if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
  return false;
}

// Draws the case with the renderer and with the model; reports the first
// difference.
void Check(const Case& c, refrandom::Rng& rng) {
  SCOPED_TRACE(c.Describe());
  const int w = c.cw, h = c.ch;  // layers are canvas-sized here
  CImageTile32 layer32, before32, image32, effect32;
  CImageTile8 layer8, before8, effect8, mask, mask2, selection;
  CImageTile1 layer1, before1;
  for (CImageTile32* t : {&layer32, &before32, &image32, &effect32}) t->Resize(w, h);
  for (CImageTile8* t : {&layer8, &before8, &effect8, &mask, &mask2, &selection}) t->Resize(w, h);
  layer1.Resize(w, h);
  before1.Resize(w, h);

  // Before-edit content: a few blocks of something.
  Plane before(w, h);
  for (int b = rng.Int(0, 4); b > 0; --b) {
    const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1);
    const int x1 = std::min(w, x0 + rng.Int(1, 90)), y1 = std::min(h, y0 + rng.Int(1, 90));
    const int value = rng.Int(1, 255);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) before.Set(x, y, value);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = before.Get(x, y);
      if (!v) continue;
      layer32.SetPixel(x, y, (static_cast<uint32_t>(v) << 24) | 0x00336699u);
      layer8.SetPixel(x, y, static_cast<uint8_t>(v));
      layer1.SetPixel(x, y, static_cast<uint8_t>(v & 1));
    }
  before32.Assign(layer32);
  before8.Assign(layer8);
  before1.Assign(layer1);

  Plane sel(w, h);
  if (c.selected) {
    for (int b = rng.Int(1, 4); b > 0; --b) {
      const int x0 = rng.Int(-10, w - 1), y0 = rng.Int(-10, h - 1);
      const int x1 = x0 + rng.Int(1, 120), y1 = y0 + rng.Int(1, 120);
      int value = 255;
      if (c.depth == 1) value = std::vector<int>{100, 127, 128, 200, 255}[rng.Int(0, 4)];
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sel.Set(x, y, value);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (sel.Get(x, y)) selection.SetPixel(x, y, static_cast<uint8_t>(sel.Get(x, y)));
  }

  CBrushInfo brush;
  brush.kind = c.kind;
  brush.pixelOption = c.side;
  brush.width = rng.Int(1, 40);
  CBrushStroke stroke;
  stroke.SetBrush(&brush);
  stroke.lagOnePoint = rng.Chance(0.5) ? 1 : 0;
  stroke.points = c.points;

  CMangaBrush r;
  r.SetKind(c.kind);
  r.SetLayerOffset(c.ox, c.oy);
  r.SetCanvasInfo(w, h, 600, 0);
  CImageTile8* s = c.selected ? &selection : nullptr;
  if (c.depth == 32) r.SetTarget32(&layer32, &before32, &mask, &mask2, &image32, s, &effect32);
  if (c.depth == 8) r.SetTarget8(&layer8, &before8, &mask, &mask2, s, &effect8);
  if (c.depth == 1) r.SetTarget1(&layer1, &before1, &mask, &mask2, s);
  TBrushDrawParams params;
  InitBrushDrawParams(params);
  params.width = brush.width;
  params.colour = c.colour;

  Model m;
  m.depth = c.depth;
  m.kind = c.kind;
  m.side = c.side;
  m.ox = c.ox;
  m.oy = c.oy;
  m.selection = c.selected ? &sel : nullptr;
  const int g = static_cast<int>(c.colour & 0xFF);  // the colours are greys
  m.bit = g < 128;
  Plane model(w, h);  // the stroke mask, or the 1-bit layer
  if (c.depth == 1)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) model.Set(x, y, before.Get(x, y) & 1);

  std::vector<NRECT> rects;
  const int n = static_cast<int>(c.points.size());
  auto segments = [&](int from, int to) {
    bool hit = false;
    for (int i = from; i < to; ++i)
      hit |= m.Segment(model, c.points[i].x, c.points[i].y, c.points[i + 1].x, c.points[i + 1].y);
    return hit;
  };
  if (c.oneCall) {
    NRECT out;
    const bool drew = r.RenderSegment(stroke, out, params, 0, n - 1);
    EXPECT_EQ(drew, segments(0, n - 1));
    rects.push_back(out);
  } else {
    for (int i = 0; i + 1 < n; ++i) {
      NRECT out;
      const bool drew = r.RenderSegment(stroke, out, params, i, i + 1);
      EXPECT_EQ(drew, segments(i, i + 1)) << "segment " << i;
      rects.push_back(out);
    }
  }

  // The stroke mask (canvas coordinates) on 32 and 8 bits.
  if (c.depth != 1) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(mask.GetPixel(x, y), model.Get(x, y)) << "mask at " << x << "," << y;
  }

  const int ink = 255 - g;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool changed = false;
      if (c.depth == 32) {
        const uint32_t got = layer32.GetPixel(x, y), was = before32.GetPixel(x, y);
        changed = got != was;
        if (model.Get(x + c.ox, y + c.oy) == 255) {
          if (c.kind == 10)
            ASSERT_EQ(got, c.colour) << "layer at " << x << "," << y;
          else
            ASSERT_EQ(got >> 24, 0u) << "layer at " << x << "," << y;
        } else {
          ASSERT_EQ(got, was) << "layer at " << x << "," << y;
        }
      } else if (c.depth == 8) {
        const int got = layer8.GetPixel(x, y), was = before8.GetPixel(x, y);
        changed = got != was;
        const int want = model.Get(x + c.ox, y + c.oy) == 255 ? (c.kind == 10 ? ink : 0) : was;
        ASSERT_EQ(got, want) << "layer at " << x << "," << y;
      } else {
        const int got = layer1.GetPixel(x, y) ? 1 : 0, was = before1.GetPixel(x, y) ? 1 : 0;
        changed = got != was;
        ASSERT_EQ(got, model.Get(x, y)) << "layer at " << x << "," << y;
      }
      if (changed) {
        ASSERT_TRUE(InAny(rects, x, y))
            << "changed outside the reported rects at " << x << "," << y;
        ASSERT_TRUE(stroke.bounds.Contains(x, y))
            << "changed outside the bounds at " << x << "," << y;
      }
    }

  // The rects cover the squares, not much more: within the stamped points'
  // span grown by 5, and by the side to the right and below.
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (const TStrokePoint& p : c.points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  for (const NRECT& q : rects) {
    EXPECT_GE(q.x, std::floor(minX) - 6);
    EXPECT_GE(q.y, std::floor(minY) - 6);
    EXPECT_LE(q.x + q.width, std::ceil(maxX) + 6 + c.side);
    EXPECT_LE(q.y + q.height, std::ceil(maxY) + 6 + c.side);
  }
}

Case RandomCase(refrandom::Rng& rng) {
  Case c;
  c.cw = rng.Int(20, 300);
  c.ch = rng.Int(20, 300);
  c.depth = std::vector<int>{32, 8, 1}[rng.Int(0, 2)];
  c.kind = rng.Chance(0.5) ? 10 : 11;
  c.side = rng.Chance(0.3) ? rng.Int(1, 4) : rng.Int(1, 40);
  if (rng.Chance(0.6)) {
    c.ox = rng.Int(-40, 40);
    c.oy = rng.Int(-40, 40);
  } else {
    c.ox = c.oy = 0;
  }
  c.selected = rng.Chance(0.3);
  c.oneCall = rng.Chance(0.3);
  c.colour = Grey(std::vector<int>{0, 0x30, 0x7F, 0x80, 0xC0, 0xFF}[rng.Int(0, 5)]);
  const int n = rng.Int(2, 7);
  double x = rng.Real(-50, c.cw + 50), y = rng.Real(-50, c.ch + 50);
  for (int i = 0; i < n; ++i) {
    TStrokePoint p;
    p.x = x, p.y = y;
    p.pressure = rng.Real(0, 1);
    c.points.push_back(p);
    const int shape = rng.Int(0, 4);
    const double len = rng.Real(0, 80);
    const double a = rng.Real(0, 6.283185307179586);
    if (shape == 0) {  // along a row
      x += rng.Chance(0.5) ? len : -len;
    } else if (shape == 1) {  // along a column
      y += rng.Chance(0.5) ? len : -len;
    } else if (shape == 2) {  // 45 degrees
      x += rng.Chance(0.5) ? len : -len;
      y += rng.Chance(0.5) ? len : -len;
    } else {
      x += len * std::cos(a);
      y += len * std::sin(a);
    }
  }
  return c;
}

TEST(DotStrokeReference, RandomStrokesPaintTheModelsSquaresInsideTheReportedRects) {
  refrandom::Rng rng(4801);
  const int cases = refrandom::Cases(400);
  for (int i = 0; i < cases; ++i) {
    const Case c = RandomCase(rng);
    Check(c, rng);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Fixed strokes at the edges the walk cares about: squares larger than the
// rect margin, a line off the image along its minor axis, a single-point
// segment, ends beyond the image on both sides.
TEST(DotStrokeReference, EdgeStrokes) {
  refrandom::Rng rng(4802);
  struct Line {
    double x0, y0, x1, y1;
  };
  const Line lines[] = {
      {10.5, 10.5, 60.25, 12.75},  // x-major, squares reach far right and down
      {12.3, 70.7, 14.1, 5.2},     // y-major, drawn upward
      {30.4, 30.4, 30.4, 30.4},    // zero length
      {-30.2, 20.6, 200.7, 40.1},  // both ends off the image along x
      {20.6, -2.5, 40.2, 3.5},     // minor coordinate starts above the image
      {95.5, 95.5, 140.5, 140.5},  // ends past the bottom-right corner
  };
  for (const Line& l : lines)
    for (int depth : {32, 8, 1})
      for (int kind : {10, 11})
        for (int side : {1, 6, 24})
          for (int offset : {0, -7, 9}) {
            Case c;
            c.cw = 100, c.ch = 100;
            c.depth = depth, c.kind = kind, c.side = side;
            c.ox = offset, c.oy = -offset;
            c.selected = false;
            c.oneCall = false;
            c.colour = Grey(0);
            TStrokePoint p;
            p.x = l.x0, p.y = l.y0;
            c.points.push_back(p);
            p.x = l.x1, p.y = l.y1;
            c.points.push_back(p);
            Check(c, rng);
            if (::testing::Test::HasFatalFailure()) return;
          }
}

}  // namespace
}  // namespace gesk
