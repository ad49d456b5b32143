// Plain restatement of the vector object's rules (defaults, kinds, copying,
// bounds, handles, moves, scaling, turning, outline point lists), written
// apart from document/MangaVector so a differential test catches a slip that
// the engine code and its own tests might share. Slow and literal on purpose.
//
// Readings taken where the rules leave room:
//  - Cells of a point list: the cell of a point is the 1 x 1 square at its
//    coordinates truncated toward zero (so -0.5 falls into cell 0). A rounded
//    polygon grows by the union's width / 8 and height / 8, integer division.
//  - Kinds with no bounds rule (0, an empty list) give the all-zero result,
//    which then becomes (0, 0, 1, 1).
//  - Image sizes: a resolution of 0 or less counts as 600. The drawn extent
//    used by the canvas turns is that of all copies: w * D / dpi * zoomx *
//    repeatx (and likewise for y); quarter turns also exchange zoomx/zoomy and
//    repeatx/repeaty, so the same picture comes out turned.
//  - Handle points of rectangle-placed kinds use the rectangle as doubles, so
//    the halves are real (x + w / 2.0). Handles of the other kinds are not
//    pinned down here beyond "index outside 0..7 gives (0, 0)".
//  - A mirror or flip negates the drawn angle of a rectangle or ellipse, so
//    the drawn shape is the mirror image (the turn rules leave it out).
//  - Scale of an empty point list leaves the whole object alone, its width
//    included.
//  - Copying: the rules are pinned down for a fresh destination; on a used
//    destination only the fields that every copy writes are compared.
//  - The stroke's "nothing to build" answer is pinned down only where the
//    rule is explicit (a non-zero angle with every sample above or below the
//    target); with angle 0 either answer is accepted.
//  - Non-finite and out-of-range reals are kept out of these comparisons;
//    they are tested apart (no crash, no sanitizer report).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace gesk::vref {

struct Pt {
  double x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};
struct Sample {
  double x = 0, y = 0, w = 1;
  bool operator==(const Sample&) const = default;
};
inline std::ostream& operator<<(std::ostream& s, const Pt& p) {
  return s << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& s, const Sample& p) {
  return s << "(" << p.x << ", " << p.y << " w " << p.w << ")";
}
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The object as far as geometry sees it.
struct Obj {
  // Property record, defaults of a new object.
  int kind = 0;
  int visible = 1;
  std::string name;
  uint32_t color = 0xFF000000u;
  int alpha = 255;
  int aa = 0;
  int oddEven = 0;
  int width = 1;
  int round = 0;
  double roundRate = 1.0;
  double minRatio = 0.0;
  int pressWidth = 1;
  int dpi = 600;
  double zoomx = 1.0, zoomy = 1.0;
  int repeatx = 1, repeaty = 1;
  double innerWidth = 18.0, innerHeight = 27.0;
  double outerWidth = 22.0, outerHeight = 31.0;
  double cutSize = 0.3;
  int open = 0;
  double openOffset = 0.0;
  // Object fields.
  Rect rect;
  std::vector<Pt> points;
  std::vector<Sample> samples;
  double rotation = 0, pendingRotation = 0;
  int bitmapDepth = 0;  // not pinned down for a new object
};

// ---- kind predicates -------------------------------------------------------
inline bool IsIn(int k, std::initializer_list<int> ks) {
  for (int v : ks)
    if (v == k) return true;
  return false;
}
inline bool IsPathKind(int k) { return IsIn(k, {2, 5, 20, 21}); }
inline bool HasRect(int k) { return IsIn(k, {1, 3, 6, 11, 12, 31}); }
inline bool IsBoxShape(int k) { return IsIn(k, {1, 3, 6}); }
inline bool IsBoxOr3D(int k) { return IsIn(k, {1, 3, 6, 31}); }
inline bool IsPointPath(int k) { return IsIn(k, {2, 5, 21}); }
inline bool IsStroke(int k) { return k == 20; }
inline bool HasLineWidth(int k) { return IsIn(k, {5, 6, 20, 21}); }
inline bool CanRound(int k) { return IsIn(k, {1, 2}); }
inline bool IsShapeKind(int k) { return IsIn(k, {1, 2, 3, 5, 20, 21}); }
inline bool IsMovableKind(int k) { return k != 30; }

// ---- helpers ---------------------------------------------------------------
inline int Trunc(double v) { return static_cast<int>(v); }  // finite, in range
inline int EffDpi(int dpi) { return dpi > 0 ? dpi : 600; }

// Drawn extent of one copy (no repeats), real.
inline double ImageW1(const Obj& o, double D) { return o.rect.w * D / EffDpi(o.dpi) * o.zoomx; }
inline double ImageH1(const Obj& o, double D) { return o.rect.h * D / EffDpi(o.dpi) * o.zoomy; }
// Extent of all copies, real (used by the canvas turns).
inline double ImageWAll(const Obj& o, double D) { return ImageW1(o, D) * o.repeatx; }
inline double ImageHAll(const Obj& o, double D) { return ImageH1(o, D) * o.repeaty; }

// Union of the 1 x 1 cells of integer points; empty gives all-zero.
template <class P>
Rect CellUnion(const std::vector<P>& pts) {
  if (pts.empty()) return {};
  int x0 = Trunc(pts[0].x), y0 = Trunc(pts[0].y), x1 = x0 + 1, y1 = y0 + 1;
  for (const P& p : pts) {
    const int cx = Trunc(p.x), cy = Trunc(p.y);
    x0 = std::min(x0, cx);
    y0 = std::min(y0, cy);
    x1 = std::max(x1, cx + 1);
    y1 = std::max(y1, cy + 1);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}
inline Rect Grow(Rect r, int dx, int dy) {
  return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy};
}

// ---- bounds and centre -----------------------------------------------------
inline Rect Bounds(const Obj& o, double D, int W, int H) {
  Rect r;
  switch (o.kind) {
    case 1:
    case 3:
    case 6:
    case 12:
    case 31:
      r = o.rect;
      break;
    case 2:
      r = CellUnion(o.points);
      if (o.round) r = Grow(r, r.w / 8, r.h / 8);
      break;
    case 5:
      r = CellUnion(o.points);
      break;
    case 21:
      r = CellUnion(o.points);
      if (!o.points.empty()) r = Grow(r, o.width, o.width);
      break;
    case 20:
      r = CellUnion(o.samples);
      if (!o.samples.empty()) r = Grow(r, o.width, o.width);
      break;
    case 11: {
      const double k = D / EffDpi(o.dpi);
      r = {o.rect.x, o.rect.y, Trunc(k * o.zoomx * o.repeatx * o.rect.w),
           Trunc(k * o.zoomy * o.repeaty * o.rect.h)};
      break;
    }
    case 30:
      r = {0, 0, W, H};
      break;
    default:
      break;
  }
  if (r == Rect{}) return {0, 0, 1, 1};
  if (r.w == 0) r.w = 1;
  if (r.h == 0) r.h = 1;
  return r;
}

inline Pt Center(const Obj& o, double D, int W, int H) {
  const Rect b = Bounds(o, D, W, H);
  return {double(b.x + b.w / 2), double(b.y + b.h / 2)};
}

// Handle i of a rectangle-placed object; (0, 0) outside 0..7.
inline Pt Handle(const Obj& o, int i, double D) {
  if (i < 0 || i > 7) return {0, 0};
  const double x = o.rect.x, y = o.rect.y;
  double w = o.rect.w, h = o.rect.h;
  if (o.kind == 11) {
    w = ImageW1(o, D);
    h = ImageH1(o, D);
  }
  switch (i) {
    case 0:
      return {x, y};
    case 1:
      return {x + w / 2, y};
    case 2:
      return {x + w, y};
    case 3:
      return {x + w, y + h / 2};
    case 4:
      return {x + w, y + h};
    case 5:
      return {x + w / 2, y + h};
    case 6:
      return {x, y + h};
    default:
      return {x, y + h / 2};
  }
}

// ---- moves, scaling, rotation ----------------------------------------------
inline void Offset(Obj& o, int dx, int dy) {
  if (HasRect(o.kind)) {
    o.rect.x += dx;
    o.rect.y += dy;
  } else if (IsPointPath(o.kind)) {
    for (Pt& p : o.points) p = {p.x + dx, p.y + dy};
  } else if (o.kind == 20) {
    for (Sample& s : o.samples) {
      s.x += dx;
      s.y += dy;
    }
  }
}

inline void Scale(Obj& o, double sx, double sy, bool keepPlace) {
  const int k = o.kind;
  if (IsIn(k, {1, 3, 6, 31})) {
    if (!keepPlace) {
      o.rect.x = Trunc(sx * o.rect.x);
      o.rect.y = Trunc(sy * o.rect.y);
    }
    o.rect.w = Trunc(sx * o.rect.w);
    o.rect.h = Trunc(sy * o.rect.h);
  } else if (k == 11 || k == 12) {
    if (!keepPlace) {
      o.rect.x = Trunc(sx * o.rect.x);
      o.rect.y = Trunc(sy * o.rect.y);
    }
    if (k == 11) {
      o.zoomx *= sx;
      o.zoomy *= sy;
    }
  } else if (IsPointPath(k) || k == 20) {
    const bool stroke = k == 20;
    if (stroke ? o.samples.empty() : o.points.empty()) return;
    double mx = 0, my = 0;
    if (keepPlace) {
      mx = stroke ? o.samples[0].x : o.points[0].x;
      my = stroke ? o.samples[0].y : o.points[0].y;
      if (stroke)
        for (const Sample& s : o.samples) mx = std::min(mx, s.x), my = std::min(my, s.y);
      else
        for (const Pt& p : o.points) mx = std::min(mx, p.x), my = std::min(my, p.y);
    }
    if (stroke) {
      for (Sample& s : o.samples) {
        s.x = mx + (s.x - mx) * sx;
        s.y = my + (s.y - my) * sy;
      }
    } else {
      for (Pt& p : o.points) p = {mx + (p.x - mx) * sx, my + (p.y - my) * sy};
    }
    if (k != 2) o.width = Trunc(o.width * (sx + sy) / 2);
  }
}

inline Pt Rotate(Pt p, double a, double cx, double cy) {
  const double x = p.x - cx, y = p.y - cy;
  return {cx + (x * std::cos(a) - y * std::sin(a)), cy + (x * std::sin(a) + y * std::cos(a))};
}
inline void RotatePath(Obj& o, double a, double cx, double cy) {
  if (IsPointPath(o.kind)) {
    for (Pt& p : o.points) p = Rotate(p, a, cx, cy);
  } else if (o.kind == 20) {
    for (Sample& s : o.samples) {
      const Pt q = Rotate({s.x, s.y}, a, cx, cy);
      s.x = q.x;
      s.y = q.y;
    }
  }
}

// Snapping: `snap` is the snap of one point (the align object's rule).
template <class F>
void SnapToGrid(Obj& o, F snap) {
  if (HasRect(o.kind)) {
    const Pt q = snap(Pt{double(o.rect.x), double(o.rect.y)});
    o.rect.x = Trunc(q.x);
    o.rect.y = Trunc(q.y);
  } else if (IsPointPath(o.kind)) {
    for (Pt& p : o.points) p = snap(p);
  }
}

// ---- canvas turns (W, H: canvas size before the change) --------------------
inline void SwapImageAxes(Obj& o) {
  if (o.kind != 11) return;
  std::swap(o.zoomx, o.zoomy);
  std::swap(o.repeatx, o.repeaty);
}
inline double ExtW(const Obj& o, double D) {
  return o.kind == 11 ? ImageWAll(o, D) : double(o.rect.w);
}
inline double ExtH(const Obj& o, double D) {
  return o.kind == 11 ? ImageHAll(o, D) : double(o.rect.h);
}

enum class Turn { CW90, CCW90, Mirror, Flip, R180 };

inline Pt TurnPoint(Turn t, Pt p, int W, int H) {
  switch (t) {
    case Turn::CW90:
      return {H - p.y, p.x};
    case Turn::CCW90:
      return {p.y, W - p.x};
    case Turn::Mirror:
      return {W - p.x, p.y};
    case Turn::Flip:
      return {p.x, H - p.y};
    default:
      return {W - p.x, H - p.y};
  }
}

inline void TurnCanvas(Obj& o, Turn t, double D, int W, int H) {
  if (o.kind == 30) return;
  if (IsPointPath(o.kind)) {
    for (Pt& p : o.points) p = TurnPoint(t, p, W, H);
    return;
  }
  if (o.kind == 20) {
    for (Sample& s : o.samples) {
      const Pt q = TurnPoint(t, {s.x, s.y}, W, H);
      s.x = q.x;
      s.y = q.y;
    }
    return;
  }
  if (!HasRect(o.kind)) return;
  const double ew = ExtW(o, D), eh = ExtH(o, D);
  Rect r = o.rect;
  switch (t) {
    case Turn::CW90:
      r = {Trunc(H - (o.rect.y + eh)), o.rect.x, o.rect.h, o.rect.w};
      SwapImageAxes(o);
      break;
    case Turn::CCW90:
      r = {o.rect.y, Trunc(W - (o.rect.x + ew)), o.rect.h, o.rect.w};
      SwapImageAxes(o);
      break;
    case Turn::Mirror:
      r.x = Trunc(W - (o.rect.x + ew));
      break;
    case Turn::Flip:
      r.y = Trunc(H - (o.rect.y + eh));
      break;
    case Turn::R180:
      r.x = Trunc(W - (o.rect.x + ew));
      r.y = Trunc(H - (o.rect.y + eh));
      break;
  }
  o.rect = r;
  if ((o.kind == 1 || o.kind == 3) && (t == Turn::Mirror || t == Turn::Flip))
    o.rotation = -o.rotation;
}

// ---- point lists -----------------------------------------------------------
inline void TransformPointList(std::vector<Pt>& list, double offX, double offY, double dx,
                               double dy, double sx, double sy) {
  for (Pt& p : list) p = {(p.x + dx) * sx + offX, (p.y + dy) * sy + offY};
}

struct AxisRect {
  bool ok = false;
  double x = 0, y = 0, w = 0, h = 0;
};
// x, y from point 0; width and height reach to the opposite corner (point 2),
// signed (the rule gives no order of the corners).
inline AxisRect IsAxisAlignedRect(const Pt q[4]) {
  const bool a = q[0].y == q[1].y && q[2].y == q[3].y && q[1].x == q[2].x && q[0].x == q[3].x;
  const bool b = q[0].x == q[1].x && q[2].x == q[3].x && q[1].y == q[2].y && q[0].y == q[3].y;
  if (!a && !b) return {};
  return {true, q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y};
}

// ---- outline point lists ---------------------------------------------------
struct Placement {
  double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
  double originX = 0, originY = 0;
};
inline Pt Map(const Placement& pl, Pt p) {
  return {(p.x + pl.originX) * pl.scaleX + pl.offsetX, (p.y + pl.originY) * pl.scaleY + pl.offsetY};
}

// The handle outline (canvas coordinates shifted by the origin only).
inline std::vector<Pt> HandleOutline(const Obj& o, const Placement& pl, double D) {
  std::vector<Pt> out;
  auto sh = [&](Pt p) { return Pt{p.x + pl.originX, p.y + pl.originY}; };
  if (HasRect(o.kind)) {
    for (int i = 0; i < 8; ++i) out.push_back(sh(Handle(o, i, D)));
    out.push_back(sh(Handle(o, 0, D)));
  } else if (o.kind == 2 || o.kind == 5) {
    for (const Pt& p : o.points) out.push_back(sh(p));
    if (!o.points.empty()) out.push_back(sh(o.points[0]));
  } else if (o.kind == 21) {
    for (const Pt& p : o.points) out.push_back(sh(p));
  } else if (o.kind == 20) {
    for (const Sample& s : o.samples) out.push_back(sh({s.x, s.y}));
  }
  return out;
}

// The fill outline of an unrounded polygon: its points mapped.
inline std::vector<Pt> PolygonFill(const Obj& o, const Placement& pl) {
  std::vector<Pt> out;
  for (const Pt& p : o.points) out.push_back(Map(pl, p));
  return out;
}

// The four corners of a frame rectangle, mapped, and its band width.
inline std::vector<Pt> FrameRectCorners(const Obj& o, const Placement& pl) {
  const double x = o.rect.x, y = o.rect.y, w = o.rect.w, h = o.rect.h;
  return {Map(pl, {x, y}), Map(pl, {x + w, y}), Map(pl, {x + w, y + h}), Map(pl, {x, y + h})};
}
inline double BandWidth(const Obj& o, const Placement& pl) {
  return std::max(1.0, o.width * pl.scaleX);
}

// A stroke wholly above or below the target, with a non-zero angle, builds
// nothing and answers 0.
inline bool StrokeSkippedForSure(const Obj& o, const Placement& pl, int targetH) {
  if (o.kind != 20 || o.rotation == 0 || o.samples.empty()) return false;
  const double r = o.width * pl.scaleX * 0.5;
  bool above = true, below = true;
  for (const Sample& s : o.samples) {
    const double y = Map(pl, {s.x, s.y}).y;
    above = above && y + r < 0;
    below = below && y - r > targetH;
  }
  return above || below;
}

// ---- copying and setters ---------------------------------------------------
// A copy into `dst`: every property, both angles, the rectangle and the points;
// samples only from a stroke (otherwise the destination keeps its own); the
// bitmap depth of image and text objects.
inline Obj CopyInto(const Obj& src, Obj dst) {
  const std::vector<Sample> keepSamples = dst.samples;
  const int keepDepth = dst.bitmapDepth;
  dst = src;
  if (src.kind != 20) dst.samples = keepSamples;
  if (src.kind != 11 && src.kind != 12) dst.bitmapDepth = keepDepth;
  return dst;
}

// The frame rectangle setter: negative sizes move the corner, all truncated.
inline Rect FrameRect(double x, double y, double w, double h) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  return {Trunc(x), Trunc(y), Trunc(w), Trunc(h)};
}

}  // namespace gesk::vref
