// Plain, slow restatements of the Bezier, shape and outline rules, written
// apart from the engine code so the differential tests catch a shared slip.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "image/Line.h"
#include "image/NRect.h"
#include "image/NumericHelpers.h"
#include "image/Vector2.h"

namespace gesk::ref {

struct RPt {
  double x = 0, y = 0;
};

// One coordinate of a cubic Bezier; a curve is a pair of these, one for x and one for y, evaluated
// at the same t. Eval does not limit t, so a t slightly past 1 continues the polynomial, which
// OffsetPoint relies on.
struct RBez {
  double p0 = 0, c1 = 0, c2 = 0, p3 = 0;
  double Eval(double t) const {
    return (1 - t) * (1 - t) * (1 - t) * p0 + 3 * t * (1 - t) * (1 - t) * c1 +
           3 * t * t * (1 - t) * c2 + t * t * t * p3;
  }
  // Exact comparison: true when both handles sit on their end points, as LineTo and MoveTo store
  // them. A straight line with handles elsewhere along it is treated as a curve.
  bool IsStraight() const { return c1 == p0 && c2 == p3; }
};

inline double Dist(RPt a, RPt b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// Adds up n chords at equal steps of t, so a bent curve comes out a little short. The step counts
// are derived from this estimate with n = 5, so another n would change the number of points in
// every flattened curve.
inline double Length2D(const RBez& x, const RBez& y, int n) {
  if (n <= 0) return 0;
  const double step = 1.0 / n;
  double t = 0;
  RPt prev{x.Eval(0), y.Eval(0)};
  double sum = 0;
  for (int k = 0; k < n; ++k) {
    t += step;
    RPt p{x.Eval(t), y.Eval(t)};
    sum += Dist(prev, p);
    prev = p;
  }
  return sum;
}

// atan2 of a - b; 0 for equal points.
inline double DirectionAngle(RPt a, RPt b) {
  if (a.x == b.x && a.y == b.y) return 0;
  return std::atan2(a.y - b.y, a.x - b.x);
}

inline double TurnAngle(RPt a, RPt b, RPt c) {
  // Both directions run backwards along the points (b to a, c to b), so going straight on gives 0
  // and doubling back gives pi.
  double d = std::fabs(AngleOf(a.y - b.y, a.x - b.x) - AngleOf(b.y - c.y, b.x - c.x));
  // Takes the shorter way round: headings of 350 and 10 degrees differ by 340, which becomes 20.
  if (d >= std::numbers::pi) d = 2 * std::numbers::pi - d;
  return d;
}

// Gives neighbours to the end points of an open line. An i outside the list yields the same single
// point past that end however far out it is; p must not be empty.
inline RPt ExtrapolatePoint(const std::vector<RPt>& p, int i) {
  const int n = int(p.size());
  if (i >= 0 && i < n) return p[size_t(i)];
  RPt a, b, c;
  if (i < 0) {
    // Two segments are needed to measure a bend, so shorter lists repeat their end point.
    if (n < 3) return p[0];
    a = p[0], b = p[1], c = p[2];
  } else {
    if (n < 3) return p[size_t(n - 1)];
    a = p[size_t(n - 1)], b = p[size_t(n - 2)], c = p[size_t(n - 3)];
  }
  const double a0 = DirectionAngle(a, b), a1 = DirectionAngle(b, c);
  const double len = Dist(a, b);
  // Repeats the last segment's length and its bend: if the line headed 10 degrees and then 30, the
  // new point lies at 50 degrees from the end.
  return {a.x + len * std::cos(a0 + (a0 - a1)), a.y + len * std::sin(a0 + (a0 - a1))};
}

// A path as parallel lists, one entry per segment; a MoveTo also takes an entry, with all four
// points equal. cx and cy hold the current point that the next Add starts from.
struct RPath {
  int quality = 0;
  double cx = 0, cy = 0;
  NRECT clip;
  std::vector<RBez> xs, ys;
  std::vector<bool> starts;

  int Count() const { return int(xs.size()); }
  void Add(RBez x, RBez y, bool start, double ex, double ey) {
    xs.push_back(x);
    ys.push_back(y);
    starts.push_back(start);
    cx = ex;
    cy = ey;
  }
  void MoveTo(double x, double y) { Add({x, x, x, x}, {y, y, y, y}, true, x, y); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    Add({cx, x1, x2, x3}, {cy, y1, y2, y3}, false, x3, y3);
  }
  // The first handle is the current point itself; CurveToY instead puts the second handle on the
  // end point.
  void CurveToV(double x2, double y2, double x3, double y3) {
    Add({cx, cx, x2, x3}, {cy, cy, y2, y3}, false, x3, y3);
  }
  void CurveToY(double x1, double y1, double x3, double y3) {
    Add({cx, x1, x3, x3}, {cy, y1, y3, y3}, false, x3, y3);
  }
  void LineTo(double x, double y) { Add({cx, cx, x, x}, {cy, cy, y, y}, false, x, y); }
  // For callers that write the segments directly. starts, cx and cy are left as they were, so
  // starts may be shorter than xs afterwards.
  void Resize(int n) {
    xs.resize(size_t(n));
    ys.resize(size_t(n));
  }

  RPt At(int i, double t) const { return {xs[size_t(i)].Eval(t), ys[size_t(i)].Eval(t)}; }

  // Box around the control points, which enclose the curve, so it may be larger than the curve
  // needs. Coordinates are cut towards zero.
  NRECT Bounds(int i) const {
    NRECT r;
    const RBez &x = xs[size_t(i)], &y = ys[size_t(i)];
    r.UnionPoint(int32_t(x.p0), int32_t(y.p0));
    r.UnionPoint(int32_t(x.c1), int32_t(y.c1));
    r.UnionPoint(int32_t(x.c2), int32_t(y.c2));
    r.UnionPoint(int32_t(x.p3), int32_t(y.p3));
    return r;
  }

  int Steps(int i) const {
    const double l = Length2D(xs[size_t(i)], ys[size_t(i)], 5);
    // One step per 10 units of length: 95 gives 9 steps, while anything up to 40 gives 5.
    int steps = l > 40 ? int(0.1 * l) : 5;
    if (quality == 1) steps *= 3;
    return steps;
  }

  int StepsCoarse(int i, int def) const {
    const double l = Length2D(xs[size_t(i)], ys[size_t(i)], 5);
    int steps;
    // Between 4 and 15 the caller's def applies. With def at least 1 the result is at least 1 too,
    // which the 1.0 / n in BuildOutline needs.
    if (l > 15)
      steps = int(0.2 * l);
    else if (l < 4)
      steps = 1;
    else
      steps = def;
    // Replaces the count chosen above for long segments: a length of 29 keeps 5 steps, 31 drops
    // from 6 to 3.
    if (l > 30) steps = int(0.1 * l);
    if (quality == 1) steps *= 3;
    return steps;
  }

  void FlattenSegment(int i, std::vector<RPt>& out) const {
    // The start point is added just for the first segment in the list; later ones continue from
    // what is already there.
    if (out.empty()) out.push_back({xs[size_t(i)].p0, ys[size_t(i)].p0});
    if (xs[size_t(i)].IsStraight() && ys[size_t(i)].IsStraight()) {
      out.push_back({xs[size_t(i)].p3, ys[size_t(i)].p3});
      return;
    }
    const int n = Steps(i);
    const double step = 1.0 / n;
    double t = step;
    // t is summed, not computed as k / n, and rounding decides whether a last point just short of
    // 1 is taken. Ten steps of 0.1 sum to slightly below 1 and give ten points; five of 0.2 reach
    // 1 and give four. Another way of stepping would change the counts.
    while (t < 1) {
      out.push_back(At(i, t));
      t += step;
    }
  }

  void Flatten(std::vector<RPt>& out) const {
    for (int i = 0; i < Count(); ++i) FlattenSegment(i, out);
  }

  void FlattenSubpaths(std::vector<std::vector<RPt>>& out) const {
    out.clear();
    // Holds segments that come before any start; it stays empty when the path opens with a MoveTo.
    out.emplace_back();
    for (int i = 0; i < Count(); ++i) {
      // The size check covers paths made with Resize, which have no start flags. The start segment
      // itself adds no point: the next segment finds an empty list and puts in its own first
      // point, which is where the MoveTo went.
      if (size_t(i) < starts.size() && starts[size_t(i)])
        out.emplace_back();
      else
        FlattenSegment(i, out.back());
    }
  }

  // The point of segment i at t moved by d along the unit normal; a t of 1
  // or more goes on to the next segment when there is one. Where the end
  // is mended, the direction comes from the tangent arriving at the end
  // point instead of from a point past it: kEndOnly at the path's end
  // (t >= 1 on the last segment), kEndStep wherever t + 0.001 passes the
  // end of the segment that answers.
  enum EndMend { kNoMend, kEndOnly, kEndStep };
  RPt OffsetPoint(int i, double t, double d, EndMend endMend) const {
    // A joint is thus answered by the segment that begins there, so both sides of an outline use
    // the same direction at it.
    if (t >= 1 && i + 1 < Count()) {
      ++i;
      t -= 1;
    }
    const RPt p = At(i, t);
    double dx, dy;
    const bool mend =
        endMend == kEndOnly ? t >= 1 && i + 1 == Count() : endMend == kEndStep && t + 0.001 > 1;
    if (mend) {
      const RBez &x = xs[size_t(i)], &y = ys[size_t(i)];
      // The tangent at the end runs from the last control point that differs from p3. For a LineTo
      // segment c2 and c1 are checked in turn, and c1, lying on p0, gives the line's direction.
      if (x.c2 != x.p3 || y.c2 != y.p3) {
        dx = x.p3 - x.c2, dy = y.p3 - y.c2;
      } else if (x.c1 != x.p3 || y.c1 != y.p3) {
        dx = x.p3 - x.c1, dy = y.p3 - y.c1;
      } else {
        dx = x.p3 - x.p0, dy = y.p3 - y.p0;
      }
    } else {
      // Direction from a short step ahead; at t = 1 this reads the polynomial just past its end.
      const RPt q = At(i, t + 0.001);
      dx = q.x - p.x, dy = q.y - p.y;
    }
    double nx = -dy, ny = dx;
    const double len = std::sqrt(nx * nx + ny * ny);
    // With no direction the normal stays zero and the point is returned unmoved.
    if (len != 0) nx /= len, ny /= len;
    return {p.x + d * nx, p.y + d * ny};
  }

  // Overlap of b with the area from (0, 0) to (w, h); merely touching an edge does not count.
  static bool Meets(const NRECT& b, int w, int h) {
    return b.x + b.width > 0 && b.y + b.height > 0 && b.x < w && b.y < h;
  }

  // Builds one closed ring: forward along the path on one side, then back on the other. pr holds
  // one value per segment end, so one more than there are segments; a wrong count returns 0 and
  // leaves out untouched.
  int BuildOutline(std::vector<RPt>& out, double width, double minR, const std::vector<double>& pr,
                   EndMend endMend) const {
    const int s = Count();
    if (s == 0 || int(pr.size()) != s + 1) return 0;
    out.clear();
    auto stepsOf = [&](int j) {
      int n = StepsCoarse(j, 3);
      // A segment outside the clip is reduced to one step, not dropped, so the ring stays
      // connected.
      if (!clip.IsEmpty() && !Meets(Bounds(j), clip.width, clip.height)) n = 1;
      return n;
    };
    auto half = [&](int j, double t) {
      // The offset to each side, from minR * width at p = 0 to width at p = 1. With width 10, minR
      // 0.2 and p 0.5 it is 0.8 * 10 * 0.5 + 2 = 6, so the outline is 12 across.
      double p = (1 - t) * pr[size_t(j)] + t * pr[size_t(j + 1)];
      p = std::clamp(p, 0.0, 1.0);
      return (1 - minR) * width * p + minR * width;
    };
    for (int j = 0; j < s; ++j) {
      const int n = stepsOf(j);
      const double step = 1.0 / n;
      // Each joint is sampled once, as t = 0 of the following segment; the last segment takes one
      // more sample for the path's end. Two segments of 3 steps give 3 + 4 points here and 4 + 3
      // on the way back, 14 in all.
      const int count = j == s - 1 ? n + 1 : n;
      double t = 0;
      for (int k = 0; k < count; ++k) {
        out.push_back(OffsetPoint(j, t, -half(j, t), endMend));
        t += step;
      }
    }
    for (int j = s - 1; j >= 0; --j) {
      const int n = stepsOf(j);
      const double step = 1.0 / n;
      const int count = j == 0 ? n + 1 : n;
      // Going back, t = 1 on an inner segment is passed on by OffsetPoint to the start of the next
      // one; pr[j + 1] applies on both sides of that joint, so the widths agree.
      double t = 1;
      for (int k = 0; k < count; ++k) {
        out.push_back(OffsetPoint(j, t, half(j, t), endMend));
        t -= step;
      }
    }
    return int(out.size());
  }
};

// The cubic from p1 to p2 shaped by p0 and p3.
inline void MakeCardinal(RPt p0, RPt p1, RPt p2, RPt p3, RBez& x, RBez& y, double k) {
  // The tangent at each inner point is parallel to the line between its neighbours. For x values
  // 0, 6, 12, 18 and k = 1/6 the handles fall at 8 and 10.
  x = {p1.x, p1.x + k * (p2.x - p0.x), p2.x - k * (p3.x - p1.x), p2.x};
  y = {p1.y, p1.y + k * (p2.y - p0.y), p2.y - k * (p3.y - p1.y), p2.y};
}

inline RPt Sub(RPt a, RPt b) { return {a.x - b.x, a.y - b.y}; }

inline RPt WithLength(RPt v, double len) {
  Vector2d w(v.x, v.y);
  w.SetLength(len);
  return {w.x, w.y};
}

inline int SetClosedSpline(RPath& path, const std::vector<RPt>& p, double tension) {
  const int n = int(p.size());
  // Too few points for a closed curve: the path is left as it was.
  if (n <= 2) return n;
  path.Resize(n);
  // Wraps in both directions; n is added because % keeps the sign, so -1 becomes n - 1.
  auto at = [&](int i) { return p[size_t(((i % n) + n) % n)]; };
  const double k = 0.7 * tension;
  for (int i = 0; i < n; ++i) {
    const double half = Dist(at(i), at(i + 1)) / 2;
    // Handles take their direction from the neighbouring points but their length from this
    // segment's own chord. The next segment uses the same direction at the shared point, so the
    // curve has no kink there.
    const RPt d1 = WithLength(Sub(at(i + 1), at(i - 1)), half);
    const RPt d2 = WithLength(Sub(at(i + 2), at(i)), half);
    path.xs[size_t(i)] = {at(i).x, at(i).x + k * d1.x, at(i + 1).x - k * d2.x, at(i + 1).x};
    path.ys[size_t(i)] = {at(i).y, at(i).y + k * d1.y, at(i + 1).y - k * d2.y, at(i + 1).y};
  }
  return n;
}

inline void BuildSmoothCurve(RPath& path, const std::vector<RPt>& p, double tension,
                             std::vector<bool>* corners) {
  const int n = int(p.size());
  if (n < 2) return;
  // Zero tension puts the handles on the end points, so IsStraight holds and flattening yields a
  // plain line.
  if (n == 2) tension = 0;
  if (corners) corners->assign(size_t(n), false);
  path.Resize(n - 1);
  const double k = 0.6 * tension;
  for (int i = 0; i + 1 < n; ++i) {
    const RPt pm = ExtrapolatePoint(p, i - 1), pa = p[size_t(i)], pb = p[size_t(i + 1)];
    const RPt pp = ExtrapolatePoint(p, i + 2);
    const double half = Dist(pa, pb) / 2;
    RPt d1 = WithLength(Sub(pb, pm), half);
    RPt d2 = WithLength(Sub(pp, pa), half);
    // Sharp bends are looked for just when the caller asks for corners; without the list every
    // point is smoothed.
    if (corners) {
      const double a1 = TurnAngle(pb, pa, pm), a2 = TurnAngle(pp, pb, pa);
      // A turn above 45 degrees removes the handle here. The neighbouring segment measures the
      // same angle at the shared point and drops its own handle too, so the corner stays sharp.
      if (a1 > std::numbers::pi / 4) d1 = {0, 0};
      if (a2 > std::numbers::pi / 4) d2 = {0, 0};
      // Marking a corner takes a sharper turn, above about 110 degrees, than removing the handle
      // does.
      if (a1 > 1.9198621771937625) (*corners)[size_t(i)] = true;
      if (a2 > 1.9198621771937625) (*corners)[size_t(i + 1)] = true;
    }
    path.xs[size_t(i)] = {pa.x, pa.x + k * d1.x, pb.x - k * d2.x, pb.x};
    path.ys[size_t(i)] = {pa.y, pa.y + k * d1.y, pb.y - k * d2.y, pb.y};
  }
}

// ---- shapes ----

inline RPt Turned(RPt v, double a) {
  // y grows downwards in these shapes, so a positive angle turns clockwise on screen.
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}
inline RPt TurnedAbout(RPt p, double cx, double cy, double a) {
  const RPt v = Turned({p.x - cx, p.y - cy}, a);
  return {v.x + cx, v.y + cy};
}

inline std::vector<RPt> Rect(double cx, double cy, double w, double h, double a) {
  std::vector<RPt> r = {{cx - w / 2, cy - h / 2},
                        {cx + w / 2, cy - h / 2},
                        {cx + w / 2, cy + h / 2},
                        {cx - w / 2, cy + h / 2}};
  for (auto& p : r) p = TurnedAbout(p, cx, cy, a);
  return r;
}

inline std::vector<RPt> Rect8(double cx, double cy, double w, double h, double a) {
  // Clockwise from the top left: corners at even indexes, edge middles at odd ones.
  std::vector<RPt> r = {
      {cx - w / 2, cy - h / 2}, {cx, cy - h / 2}, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy},
      {cx + w / 2, cy + h / 2}, {cx, cy + h / 2}, {cx - w / 2, cy + h / 2}, {cx - w / 2, cy}};
  for (auto& p : r) p = TurnedAbout(p, cx, cy, a);
  return r;
}

inline std::vector<RPt> RoundRect(double cx, double cy, double w, double h, double factor) {
  const double r = std::min(w / 2, h / 2) * factor;
  // About one step per 8 units of the quarter arc: r = 200 has an arc of 314 and gives 39 steps.
  const int n = std::clamp(int(r * 2 * std::numbers::pi / 4 / 8), 16, 256);
  const double l = cx - w / 2, rt = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
  std::vector<RPt> o;
  auto arc = [&](double ccx, double ccy, int corner) {
    // Skips both ends of the arc, as the caller adds those itself. The ring therefore has 8 + 4 *
    // (n - 1) points, even when r is 0 and each arc falls together on its corner.
    for (int i = 1; i < n; ++i) {
      const double a = double(i) / n * (std::numbers::pi / 2);
      const double s = std::sin(a), c = std::cos(a);
      switch (corner) {
        case 0:
          o.push_back({ccx + r * s, ccy - r * c});
          break;  // top-right
        case 1:
          o.push_back({ccx + r * c, ccy + r * s});
          break;  // bottom-right
        case 2:
          o.push_back({ccx - r * s, ccy + r * c});
          break;  // bottom-left
        default:
          o.push_back({ccx - r * c, ccy - r * s});
          break;  // top-left
      }
    }
  };
  o.push_back({l + r, t});
  o.push_back({rt - r, t});
  arc(rt - r, t + r, 0);
  o.push_back({rt, t + r});
  o.push_back({rt, b - r});
  arc(rt - r, b - r, 1);
  o.push_back({rt - r, b});
  o.push_back({l + r, b});
  arc(l + r, b - r, 2);
  o.push_back({l, b - r});
  o.push_back({l, t + r});
  arc(l + r, t + r, 3);
  return o;
}

inline std::vector<RPt> Ellipse(double cx, double cy, double w, double h, double a) {
  // Uses the circle on the larger half axis, one point per 8 units: 400 by 100 gives 157 points.
  const int n = std::clamp(int(std::max(w / 2, h / 2) * 2 * std::numbers::pi / 8), 32, 512);
  std::vector<RPt> o;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * i / n;
    const RPt v = Turned({w / 2 * std::cos(t), h / 2 * std::sin(t)}, a);
    o.push_back({cx + v.x, cy + v.y});
  }
  return o;
}

inline std::vector<RPt> Star(double cx, double cy, double r, double ratio, int n) {
  std::vector<RPt> o;
  for (int i = 0; i < 2 * n; ++i) {
    // The integer division gives a tip and the notch after it the same base angle; the notch then
    // moves on by half a tip's spacing. With n = 5, i = 3 gives 72 + 36 - 90 = 18 degrees.
    double a = (i / 2) * 2 * std::numbers::pi / n;
    if (i % 2) a += std::numbers::pi / n;
    // Puts the first tip straight up.
    a -= std::numbers::pi / 2;
    const double rad = i % 2 ? r * ratio : r;
    o.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
  }
  return o;
}

inline RPt UnitNormal(RPt a, RPt b) {
  double x = -(b.y - a.y), y = b.x - a.x;
  const double l = std::sqrt(x * x + y * y);
  // Equal points give a zero normal, so shapes built on it collapse onto the line's points.
  if (l != 0) x /= l, y /= l;
  return {x, y};
}

inline std::vector<RPt> Triangle(double x1, double y1, double x2, double y2, double half) {
  const RPt nn = UnitNormal({x1, y1}, {x2, y2});
  // The base, 2 * half wide, is centred on the first point and the tip is the second.
  return {{x1 + half * nn.x, y1 + half * nn.y}, {x1 - half * nn.x, y1 - half * nn.y}, {x2, y2}};
}

inline std::vector<RPt> Kite(double x1, double y1, double x2, double y2, double half, double t) {
  const RPt nn = UnitNormal({x1, y1}, {x2, y2});
  const RPt m{x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
  return {{x1, y1},
          {m.x + half * nn.x, m.y + half * nn.y},
          {x2, y2},
          {m.x - half * nn.x, m.y - half * nn.y}};
}

inline std::vector<RPt> LineQuad(double x1, double y1, double a, double x2, double y2, double b) {
  const RPt nn = UnitNormal({x1, y1}, {x2, y2});
  // The far end is listed in the opposite order so that the outline goes round instead of crossing
  // itself.
  return {{x1 + a * nn.x, y1 + a * nn.y},
          {x1 - a * nn.x, y1 - a * nn.y},
          {x2 - b * nn.x, y2 - b * nn.y},
          {x2 + b * nn.x, y2 + b * nn.y}};
}

// Two offset lines count as parallel when the sine of the angle between
// their directions is below 1e-9.
inline bool NearlyParallel(RPt d1, RPt d2) {
  const double l1 = std::sqrt(d1.x * d1.x + d1.y * d1.y), l2 = std::sqrt(d2.x * d2.x + d2.y * d2.y);
  // Scaling by both lengths makes the test independent of size. For a zero vector both sides are 0
  // and the answer is false, so Joint has to deal with segments of no length first.
  return std::fabs(d1.x * d2.y - d1.y * d2.x) < 1e-9 * l1 * l2;
}

// The meeting point of the line a0-c and the line c-b1 offset by s along
// the normals na and nb; the fallback moves c along na. A segment of no
// length has no line to meet: the other segment's normal serves.
inline RPt Joint(RPt a0, RPt c, RPt b1, RPt na, RPt nb, double s) {
  const RPt da = Sub(c, a0), db = Sub(b1, c);
  if (da.x == 0 && da.y == 0) return {c.x + s * nb.x, c.y + s * nb.y};
  if (db.x == 0 && db.y == 0) return {c.x + s * na.x, c.y + s * na.y};
  if (!NearlyParallel(da, db)) {
    // Lines (0,0)-(10,0) and (10,0)-(10,10) with s = 2 become y = 2 and x = 8, which meet at (8,
    // 2).
    CLine la(a0.x + s * na.x, a0.y + s * na.y, c.x + s * na.x, c.y + s * na.y);
    CLine lb(c.x + s * nb.x, c.y + s * nb.y, b1.x + s * nb.x, b1.y + s * nb.y);
    Vector2d hit;
    if (la.Intersect(lb, hit)) return {hit.x, hit.y};
  }
  return {c.x + s * na.x, c.y + s * na.y};
}

inline void BuildLineOutline(std::vector<RPt>& out, const std::vector<RPt>& p, double width) {
  const int n = int(p.size());
  if (n < 2) return;
  // Both sides are written by index, so the full size must exist beforehand.
  out.assign(size_t(2 * n), {});
  for (int side = 0; side < 2; ++side) {
    const double s = side == 0 ? width / 2 : -width / 2;
    for (int i = 0; i < n; ++i) {
      RPt q;
      if (i == 0) {
        const RPt nn = UnitNormal(p[0], p[1]);
        q = {p[0].x + s * nn.x, p[0].y + s * nn.y};
      } else if (i == n - 1) {
        const RPt nn = UnitNormal(p[size_t(n - 2)], p[size_t(n - 1)]);
        q = {p[size_t(i)].x + s * nn.x, p[size_t(i)].y + s * nn.y};
      } else {
        q = Joint(p[size_t(i - 1)], p[size_t(i)], p[size_t(i + 1)],
                  UnitNormal(p[size_t(i - 1)], p[size_t(i)]),
                  UnitNormal(p[size_t(i)], p[size_t(i + 1)]), s);
      }
      // The second side is stored backwards to close the ring: for 3 points it fills 5, 4, 3.
      out[size_t(side == 0 ? i : 2 * n - 1 - i)] = q;
    }
  }
}

// Sum of the signs of the turns over consecutive triples, wrapping around.
inline int Orientation(const std::vector<RPt>& p) {
  const int n = int(p.size());
  if (n < 3) return 0;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const RPt a = p[size_t(i)], b = p[size_t((i + 1) % n)], c = p[size_t((i + 2) % n)];
    const double cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    sum += cr > 0 ? 1 : cr < 0 ? -1 : 0;
  }
  // The sign is reversed: a square listed clockwise on screen has four positive turns and gives
  // -1. A tie gives 0.
  return sum < 0 ? 1 : sum > 0 ? -1 : 0;
}

inline void SetFrame(std::vector<std::vector<RPt>>& out, const std::vector<RPt>& p, double width,
                     bool inner) {
  out.assign(2, {});
  const int n = int(p.size());
  // Just the sign of turn is used. The normal points inwards for a ring that is clockwise on
  // screen, so an inner frame flips it for the opposite order; a centred frame has offsets on both
  // sides and needs no flip.
  const double turn = inner && Orientation(p) == 1 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  for (int k = 0; k < n; ++k) {
    const RPt prev = p[size_t((k - 1 + n) % n)], c = p[size_t(k)], next = p[size_t((k + 1) % n)];
    for (int j = 0; j < 2; ++j) {
      // An inner frame runs from the polygon itself (ring 1, offset 0) to width inside it (ring
      // 0); otherwise the rings lie half the width to either side.
      const double s = inner ? (j == 0 ? width : 0) : (j == 0 ? width / 2 : -width / 2);
      auto normal = [&](RPt a, RPt b) {
        RPt d = Sub(b, a);
        const double l = std::sqrt(d.x * d.x + d.y * d.y);
        if (l != 0) d = {d.x / l, d.y / l};
        return turn > 0 ? RPt{-d.y, d.x} : RPt{d.y, -d.x};
      };
      out[size_t(j)].push_back(Joint(prev, c, next, normal(prev, c), normal(c, next), s));
    }
  }
}

}  // namespace gesk::ref
