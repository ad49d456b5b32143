// Plain, slow restatements of the mouse dispatch rules: the flags a press
// returns per tool, the rectangle a release hands to the shape and selection
// operations, the polygon point rules, the guide-editing snaps, the curve
// edits, the object reshapes and the transform-box and rotate drags. Written
// apart from input/ so that the differential tests catch a shared slip.
//
// Readings taken where the rules leave room:
// - Equalising magnitudes: a zero component that takes the larger magnitude
//   takes it as positive (zero has no sign of its own).
// - A shape is drawn when w x h is not 0 or sw x sh is not 0 (either pair).
// - A polygon point is the snapped press position rounded to the nearest
//   whole pixel (floor(v + 0.5)), and a press adds none when the last point
//   is that same point. Truncating v + 0.5 toward zero, as "truncated" would
//   read, moves points left of or above the page by one pixel and lets two
//   presses on one snapped point there add two points.
// - A vertex goes in after `insertIndex` only where a segment starts there:
//   insertIndex + 1 < n for the open kinds (line, stroke, whose inserted
//   width needs the width after the index), insertIndex < n for the closed
//   polygon and frame (the closing segment). Any other index does nothing.
// - The inner-point reshape weight for i > k divides by n - k as written,
//   which keeps the weights in (0, 1] and leaves the end points alone.
// - An end-point reshape of a zero-length line (|u| = 0) scales by 0.
// - Angles are atan2(y, x) and rotations turn +x towards +y, the same pair,
//   so rotating by -a0 and then by a0 is the identity whatever the axes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace gesk::ref {

struct MPt {
  double x = 0, y = 0;
};

inline double MAngle(double x, double y) {
  if (x == 0 && y == 0) return 0;
  return std::atan2(y, x);
}
inline MPt MRotate(MPt p, double a) {
  return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

// ---- press flags ------------------------------------------------------------

enum class MKeys { kNone, kShift, kCtrl, kShiftCtrl, kAlt, kAltCtrl, kOther };

struct MPressState {
  int kind = 0, sub = 0;  // tool kind and sub-tool
  MKeys keys = MKeys::kNone;
  int tempTool = 0;
  int button = 0;
  bool inView = true;
  bool visible = true, locked = false, quickMask = false;
  bool middleHeld = false;      // a middle press not yet released
  bool pointerOnCanvas = true;  // the last move's canvas position
  bool selectedUnderPointer = false;
  bool layerUnderPointer = false;  // some layer has a pixel at the press
  bool pointsEmpty = true;
};

struct MPressResult {
  uint32_t flags = 0;
  bool bucket = false, wand = false, range = false, pick = false, stampSource = false,
       layerPick = false, selectionMove = false;
  int combine = 0;  // the wand's combine mode
};

inline bool MKeyTest(MKeys k) {
  return k == MKeys::kNone || k == MKeys::kShift || k == MKeys::kCtrl || k == MKeys::kShiftCtrl;
}
inline int MCombine(MKeys k) { return k == MKeys::kCtrl ? 2 : k == MKeys::kShift ? 1 : 0; }

// A press with no guide editing, no script brush, no text objects and no
// free transform.
inline MPressResult PressFlags(const MPressState& s) {
  MPressResult r;
  if (!s.inView) return r;
  const bool raw = s.quickMask || (s.visible && !s.locked);
  const bool edit = raw && !s.middleHeld;
  const bool select = !s.middleHeld;
  const bool noKey = s.keys == MKeys::kNone;
  const bool stampTool = s.kind == 0 && s.sub == 2;
  if (s.tempTool == 11 && s.layerUnderPointer) {
    r.layerPick = true;
    r.flags |= 0x100002;
  }
  if (edit && stampTool && s.tempTool == 9) {
    r.stampSource = true;
    r.flags |= 0x10000;
  }
  const bool spoit = s.kind == 6 && s.sub == 2;
  if (s.pointerOnCanvas && s.button == 0 && ((spoit && noKey) || (!stampTool && s.tempTool == 8))) {
    r.pick = true;
    r.flags |= 0x1000;
  }
  bool selectionMove = false;
  const bool selectTool = s.kind == 4;
  if (select && selectTool && noKey && s.button == 0 && !s.quickMask && s.selectedUnderPointer &&
      s.pointsEmpty) {
    selectionMove = true;
  }
  r.selectionMove = selectionMove;
  const bool keyTest = MKeyTest(s.keys);
  if (edit && s.kind == 1 && s.sub == 5 && keyTest && s.button == 0) {
    r.bucket = true;
    r.flags |= 0x23;
  }
  if (select && s.kind == 4 && s.sub == 4 && keyTest && !selectionMove && s.button == 0) {
    r.wand = true;
    r.combine = MCombine(s.keys);
    r.flags |= 0x220;
  }
  if (select && s.kind == 4 && s.sub == 5 && keyTest && !selectionMove && s.button == 0 &&
      s.pointerOnCanvas) {
    r.range = true;
    r.flags |= 0x40220;
  }
  return r;
}

// ---- release rectangle ------------------------------------------------------

inline void EqualiseMagnitudesRef(double& a, double& b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  if (std::fabs(a) < std::fabs(b))
    a = std::signbit(a) && a != 0 ? -m : m;
  else if (std::fabs(b) < std::fabs(a))
    b = std::signbit(b) && b != 0 ? -m : m;
}

struct MRect {
  double x0 = 0, y0 = 0, w = 0, h = 0, sw = 0, sh = 0;
};

// `screenToCanvas` maps a view point to the canvas (used only when the view
// is turned).
template <typename F>
MRect ReleaseRect(double downSnapX, double downSnapY, double snapX, double snapY,
                  double downSnapMouseX, double downSnapMouseY, double snapMouseX,
                  double snapMouseY, double zoom, double viewAngle, bool keepAspect,
                  bool fromCentre, F screenToCanvas) {
  MRect r;
  r.x0 = downSnapX;
  r.y0 = downSnapY;
  r.w = snapX - downSnapX;
  r.h = snapY - downSnapY;
  r.sw = std::fabs(downSnapMouseX - snapMouseX) / zoom;
  r.sh = std::fabs(downSnapMouseY - snapMouseY) / zoom;
  double vx = snapMouseX - downSnapMouseX, vy = snapMouseY - downSnapMouseY;
  if (keepAspect) {
    EqualiseMagnitudesRef(r.w, r.h);
    EqualiseMagnitudesRef(vx, vy);
    r.sw = std::fabs(vx) / zoom;
    r.sh = std::fabs(vy) / zoom;
  }
  if (viewAngle != 0) {
    const MPt c = screenToCanvas(downSnapMouseX + vx / 2, downSnapMouseY + vy / 2);
    r.x0 = c.x - r.sw / 2;
    r.y0 = c.y - r.sh / 2;
    r.w = r.sw;
    r.h = r.sh;
  }
  if (fromCentre) {
    r.sw *= 2;
    r.sh *= 2;
    r.x0 = downSnapX - r.sw / 2;
    r.y0 = downSnapY - r.sh / 2;
    r.w = r.sw;
    r.h = r.sh;
  }
  return r;
}

inline bool RectDrawn(const MRect& r) { return r.w * r.h != 0 || r.sw * r.sh != 0; }

// ---- polygon points ---------------------------------------------------------

struct MPolyPress {
  int button = 0;
  double downSnapX = 0, downSnapY = 0;
  bool selectionMove = false, fillTool = false, selectTool = false, noKey = true,
       layerUnlocked = true;
};

inline void PolygonPress(std::vector<MPt>& points, const MPolyPress& p) {
  if (p.button == 0) {
    const MPt q{std::floor(p.downSnapX + 0.5), std::floor(p.downSnapY + 0.5)};
    const bool differs = points.empty() || points.back().x != q.x || points.back().y != q.y;
    if (differs && (!p.selectionMove || !points.empty()) && (!p.fillTool || p.noKey) &&
        (p.layerUnlocked || p.selectTool)) {
      points.push_back(q);
    }
  } else if (p.button == 1 && !points.empty()) {
    points.pop_back();
  }
}

// ---- snap-guide editing -----------------------------------------------------

// The parallel guide's stored angle for a pointer at (dx, dy) from the pivot.
inline double ParallelAngle(double dx, double dy, bool ctrl) {
  const double pi = std::numbers::pi;
  double a = MAngle(dx, dy);
  if (a >= pi / 2) a -= pi;
  if (a <= -pi / 2) a += pi;
  if (ctrl) {
    int d = static_cast<int>(a * 180.0 / pi);
    d = ((d + 367) / 15) * 15 - 360;
    a = d * pi / 180.0;
  }
  return a;
}

struct MRadial {
  int count = 0;
  MPt pts[4];
  bool editing = true, ready = false;
};

// A press while the radial guide is edited; `onlyCtrl` is exactly Ctrl held.
inline void RadialPress(MRadial& g, int button, bool onlyCtrl, MPt p) {
  if (!onlyCtrl) {
    g.editing = false;
    return;
  }
  g.count = std::clamp(g.count, 0, 3);
  if (button == 0) {
    g.pts[g.count] = p;
    if (++g.count == 4) {
      g.editing = false;
      g.ready = true;
    }
  } else if (button == 1 && g.count > 0) {
    --g.count;
  }
}

// The ellipse through a drag; false (points untouched) when refused.
inline bool EllipseThroughDrag(std::vector<MPt>& points, MPt down, MPt now, bool checkSize) {
  const MPt c{(now.x + down.x) / 2, (now.y + down.y) / 2};
  const double rx = now.x - c.x, ry = now.y - c.y;
  if (checkSize && std::fabs(rx) * std::fabs(ry) <= 9) return false;
  points.clear();
  for (int i = 0; i <= 32; ++i) {
    const double t = i / 32.0 * 2 * std::numbers::pi;
    points.push_back({c.x + rx * std::sin(t), c.y + ry * std::cos(t)});
  }
  return true;
}

struct MCurve {
  std::vector<MPt> points, saved;
  bool editing = true, ellipseMade = true;
};

inline void CurveDoubleClick(MCurve& c) {
  c.editing = false;
  if (c.points.size() < 3) {
    c.points = c.saved;
  } else {
    c.saved = c.points;
    c.ellipseMade = false;
  }
}

// The rotate/scale drag of the curve: point i = (saved[i] - c) turned by
// `angle`, times `scale`, plus c.
inline std::vector<MPt> CurveRotated(const std::vector<MPt>& saved, MPt c, double angle,
                                     double scale) {
  std::vector<MPt> out;
  for (const MPt& p : saved) {
    MPt v = MRotate({p.x - c.x, p.y - c.y}, angle);
    out.push_back({v.x * scale + c.x, v.y * scale + c.y});
  }
  return out;
}

// ---- object editing ---------------------------------------------------------

// Width of a vertex inserted into a stroke after `insertIndex`; false when the
// index does not name a segment of the list.
inline bool InsertStrokeWidth(const std::vector<double>& widths, int insertIndex, double& w) {
  if (insertIndex < 0 || insertIndex + 1 >= static_cast<int>(widths.size())) return false;
  w = (widths[insertIndex] + widths[insertIndex + 1]) * 0.5;
  return true;
}

// Where a vertex inserted after `insertIndex` goes in a path of n vertices;
// -1 when nowhere.
inline int InsertPosition(int n, int insertIndex, bool closed) {
  if (insertIndex < 0) return -1;
  if (closed ? insertIndex < n : insertIndex + 1 < n) return insertIndex + 1;
  return -1;
}

// Reshape of a line or stroke by its point k towards t.
inline std::vector<MPt> Reshape(const std::vector<MPt>& o, int k, MPt t) {
  const int n = static_cast<int>(o.size());
  std::vector<MPt> out = o;
  if (k < 0 || k >= n) return out;
  if (k == 0 || k == n - 1) {
    const int pv = k == 0 ? n - 1 : 0;
    const MPt u{o[k].x - o[pv].x, o[k].y - o[pv].y};
    const double a0 = MAngle(u.x, u.y);
    const double lu = std::hypot(u.x, u.y);
    const MPt tp{t.x - o[pv].x, t.y - o[pv].y};
    const double s = lu == 0 ? 0 : std::hypot(tp.x, tp.y) / lu;
    const double da = MAngle(tp.x, tp.y) - a0;
    for (int i = 0; i < n; ++i) {
      MPt v = MRotate({o[i].x - o[pv].x, o[i].y - o[pv].y}, -a0);
      v.x *= s;
      v = MRotate(MRotate(v, a0), da);
      out[i] = {o[pv].x + v.x, o[pv].y + v.y};
    }
    return out;
  }
  const MPt d{t.x - o[k].x, t.y - o[k].y};
  const double pi = std::numbers::pi;
  for (int i = 1; i < n - 1; ++i) {
    double w = 1;
    if (i < k) w = std::sin(static_cast<double>(i) / k * pi / 2);
    if (i > k) w = std::sin((1 - static_cast<double>(i - k) / (n - k)) * pi / 2);
    out[i] = {o[i].x + d.x * w, o[i].y + d.y * w};
  }
  return out;
}

// Handle drag of a rectangle-placed object: the new placement (x, y, w, h).
struct MIRect {
  int x = 0, y = 0, w = 0, h = 0;
};
inline MIRect HandleDrag(double L, double T, double R, double B, int index, double snapX,
                         double snapY, double downSnapX, double downSnapY, bool shift) {
  double l = L, t = T, r = R, b = B;
  if (shift && (index == 0 || index == 2 || index == 4 || index == 6)) {
    double dx = std::trunc(snapX - downSnapX), dy = std::trunc(snapY - downSnapY);
    if (std::fabs(dx) <= std::fabs(dy))
      dx = 0;
    else
      dy = 0;
    if (index == 0 || index == 6) l += dx;
    if (index == 2 || index == 4) r += dx;
    if (index == 0 || index == 2) t += dy;
    if (index == 4 || index == 6) b += dy;
  } else {
    if (index == 0 || index == 6 || index == 7) l = snapX;
    if (index == 0 || index == 1 || index == 2) t = snapY;
    if (index == 2 || index == 3 || index == 4) r = snapX;
    if (index == 4 || index == 5 || index == 6) b = snapY;
  }
  MIRect o{static_cast<int>(std::trunc(l)), static_cast<int>(std::trunc(t)),
           static_cast<int>(std::trunc(r - l)), static_cast<int>(std::trunc(b - t))};
  if (o.w < 0) {
    o.x += o.w;
    o.w = -o.w;
  }
  if (o.h < 0) {
    o.y += o.h;
    o.h = -o.h;
  }
  return o;
}

// ---- transform box and layer drags -----------------------------------------

// Scale of the box for handle `index` with the pointer at (x, y) view and
// the box centre at (ex, ey) view. Returns which scales were set.
struct MScale {
  bool setX = false, setY = false;
  double sx = 1, sy = 1;
};
inline MScale BoxScale(int index, double x, double y, double ex, double ey, double boxAngle,
                       double viewAngle, double zoom, double w, double h) {
  MPt q = MRotate(MRotate({x - ex, y - ey}, -boxAngle), viewAngle);
  MScale s;
  const double fx = std::fabs(q.x / zoom / (w / 2)), fy = std::fabs(q.y / zoom / (h / 2));
  if (index == 0 || index == 2 || index == 4 || index == 6) {
    s.setX = s.setY = true;
    s.sx = s.sy = (fx + fy) / 2;
  } else if (index == 3 || index == 7) {
    s.setX = true;
    s.sx = fx;
  } else if (index == 1 || index == 5) {
    s.setY = true;
    s.sy = fy;
  }
  return s;
}

// The canvas move of the box for a view delta.
inline MPt BoxMove(double dx, double dy, double zoom, bool mirrored, double viewAngle) {
  MPt m{dx / zoom, dy / zoom};
  if (mirrored) m.x = -m.x;
  return MRotate(m, viewAngle);
}

// The turn of the rotate tool for a horizontal view delta.
inline double RotateToolTurn(double dx) { return 0.01 * dx; }

// Zoom-drag steps for a sequence of pointer y positions after a press at
// `clickY`: +1 zoom in, -1 zoom out per move.
inline std::vector<int> ZoomDragSteps(int clickY, const std::vector<int>& ys) {
  std::vector<int> steps;
  bool dragged = false;
  for (int y : ys) {
    const int step = dragged ? 30 : 60;
    const int dy = y - clickY;
    int s = 0;
    if (dy < -step)
      s = -1;
    else if (dy > step)
      s = 1;
    if (s != 0) {
      clickY = y;
      dragged = true;
    }
    steps.push_back(s);
  }
  return steps;
}

// The sample a mouse stroke move adds (mouse sampling, n points so far).
inline MPt MouseSample(MPt sample, MPt last, int n, double zoom) {
  if (n >= 1 && std::hypot(sample.x - last.x, sample.y - last.y) <= 3.0 && zoom < 2.0)
    return {(sample.x + last.x) / 2, (sample.y + last.y) / 2};
  return sample;
}

}  // namespace gesk::ref
