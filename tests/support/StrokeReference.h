// Plain, slow restatements of the brush-settings and pen-stroke rules,
// written apart from the engine code for differential tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/GeometryReference.h"

namespace gesk::ref {

// ---- brush settings ----

struct RProp {
  int count = 0;
  std::string names[10], hints[10];
  int values[10], mins[10], maxs[10];
  RProp() { Clear(); }
  // Indexes outside 0..9 are ignored, so a bad slot number changes nothing.
  void ResetSlot(int i) {
    if (i < 0 || i > 9) return;
    names[i] = "name";
    hints[i] = "hint";
    values[i] = 50;
    mins[i] = 0;
    maxs[i] = 100;
  }
  void Clear() {
    count = 0;
    for (int i = 0; i < 10; ++i) ResetSlot(i);
  }
  // All ten slots are held to their ranges, whatever count says. The upper bound is applied last,
  // so it wins if a range is reversed.
  void ClampValues() {
    for (int i = 0; i < 10; ++i) {
      if (values[i] < mins[i]) values[i] = mins[i];
      if (values[i] > maxs[i]) values[i] = maxs[i];
    }
  }
};

// Preset names arrive already in the engine's text encoding.
struct RPresetNames {
  std::string wcSpread, wcRefill, edgeWidth, blurAmount, bmpSpacing, bmpRotate, rdDensity,
      rdThickness, rdDepth;
};

struct RBrush {
  int kind = 0;
  std::string name = "NONAME";
  double width = 10, R = 10, alpha = 1, minR = 0;
  bool pressWidth = true, pressTrans = false;
  double control = 1;
  bool softEdge = false;
  int copyOffsetX = 0, copyOffsetY = 0, pixelOption = 1;
  RProp prop;
  std::string scriptFile;
  bool useBase = false;
  std::string bitmapFile;

  double MinWidth() const { return kind == 13 ? 20.0 : 1.0; }
  double MinMinR() const { return kind == 13 ? 0.6 : 0.0; }
  void SetWidth(double w) { width = std::clamp(w, MinWidth(), 500.0); }
  void SetMinR(double m) { minR = std::clamp(m, MinMinR(), 1.0); }
  // Writes the values as given, without the limits of SetWidth and SetMinR, and sets R along with
  // width; SetWidth leaves R alone.
  void SetBasics(double w, bool pw, bool pt, double m) {
    width = R = w;
    pressWidth = pw;
    pressTrans = pt;
    minR = m;
  }
  double PressureCurve(double p) const { return std::pow(p, control); }
  // Runs in a straight line from v * minR at pressure 0 to v at pressure 1: v 10, minR 0.2 and p
  // 0.5 give 4 + 2 = 6. PressureCurve is not applied here, so a caller wanting it passes the
  // curved pressure.
  double ScaleByPressure(double v, double p) const {
    return pressWidth ? (1 - minR) * v * p + v * minR : v;
  }
  double WidthAtPressure(double p) const { return ScaleByPressure(width, p); }

  bool HasSoftEdge() const { return kind == 1 || kind == 2 || kind == 8; }
  bool IsSoftKind() const {
    return kind == 3 || kind == 5 || kind == 6 || kind == 9 || (HasSoftEdge() && softEdge);
  }
  bool IsPenOrEdge() const { return kind == 0 || kind == 4; }
  bool IsNotProgram() const { return kind != 14; }
  bool IsBlur() const { return kind == 5; }
  bool IsPlainOpaque() const { return !pressTrans && alpha == 1.0; }

  // kind 0, 1, 9, 14 and the others by their table rows.
  void SetKind(int k, const RPresetNames& nm) {
    // Choosing the current kind again keeps the values set since.
    if (kind == k) return;
    kind = k;
    // Only the label and value are written; the range stays as the previous kind left it unless
    // the case sets it. Going from kind 4 to 5 gives value 40 in the range 5..80.
    auto slot = [&](int i, const std::string& label, int v) {
      prop.names[i] = label;
      prop.values[i] = v;
    };
    switch (k) {
      case 8:
        prop.count = 2;
        slot(0, nm.wcSpread, 55);
        slot(1, nm.wcRefill, 50);
        break;
      case 4:
        prop.count = 1;
        slot(0, nm.edgeWidth, 25);
        prop.mins[0] = 5, prop.maxs[0] = 80;
        break;
      case 5:
        prop.count = 1;
        slot(0, nm.blurAmount, 40);
        break;
      case 15:
        prop.count = 2;
        slot(0, nm.bmpSpacing, 50);
        prop.mins[0] = 1, prop.maxs[0] = 100;
        slot(1, nm.bmpRotate, 1);
        prop.mins[1] = 0, prop.maxs[1] = 1;
        break;
      case 13:
        prop.count = 3;
        slot(0, nm.rdDensity, 60);
        prop.mins[0] = 5, prop.maxs[0] = 100;
        slot(1, nm.rdThickness, 35);
        prop.mins[1] = 20, prop.maxs[1] = 100;
        slot(2, nm.rdDepth, 20);
        // Raises width and minR to this kind's floors but never lowers them: width 10 becomes 20,
        // width 50 stays.
        width = std::max(width, 20.0);
        minR = std::max(minR, 0.6);
        break;
      default:
        prop.count = 0;
        break;
    }
  }
};

// The mean is truncated before the subtraction: (10, 10, 12) sums to 32, mean 10, density 245.
inline int RInkDensity(uint8_t r, uint8_t g, uint8_t b) { return 255 - (r + g + b) / 3; }
inline bool RIsDark(uint8_t r, uint8_t g, uint8_t b) { return (r + g + b) / 3 < 128; }

// ---- pen strokes ----

struct RSample {
  double x = 0, y = 0, pressure = 0, azimuth = 0, altitude = 0, twist = 0;
  uint32_t time = 0;
  void Clamp() {
    pressure = std::clamp(pressure, 0.0, 1.0);
    azimuth = std::clamp(azimuth, 0.0, 1.0);
    altitude = std::clamp(altitude, -1.0, 1.0);
    twist = std::clamp(twist, 0.0, 1.0);
  }
};

// raw is the sliding window of unsmoothed input; points holds the samples that were accepted.
struct RStroke {
  std::vector<RSample> raw, points;
  int pointCounter = 0;
  uint32_t minTime = 50;
  double minDistance = 5.0;
  bool keepDuplicates = false;

  // The sample is changed in place: with smoothing on, s comes back averaged even when the answer
  // is false. The unsmoothed sample also stays in raw then, and so weighs on the next average.
  bool AddPoint(RSample& s, double k, bool force, bool pad, uint32_t now) {
    if (pointCounter > 0) {
      raw.push_back(s);
      // The window holds pointCounter + 1 samples, the new one included: a counter of 2 averages
      // up to three.
      if (raw.size() > size_t(pointCounter) + 1) raw.erase(raw.begin());
      double sx = 0, sy = 0, sp = 0;
      for (const auto& r : raw) sx += r.x, sy += r.y, sp += r.pressure;
      s.x = sx / raw.size();
      s.y = sy / raw.size();
      s.pressure = sp / raw.size();
    }
    const size_t n = points.size();
    // Tested on the averaged position and ahead of force, so force cannot add a repeated point.
    // Pressure plays no part.
    if (n > 0 && !keepDuplicates && s.x == points.back().x && s.y == points.back().y) return false;
    bool take = true;
    // Thinning starts once eight points are stored; before that each sample that is not a repeat
    // is taken.
    if (n >= 8) {
      const RSample& last = points.back();
      // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x20 is 48.
      const bool byTime = uint32_t(now - last.time) >= minTime;
      const bool byDist = k * Dist({last.x, last.y}, {s.x, s.y}) >= minDistance;
      take = byTime || byDist;
    }
    if (!take && !force) return false;
    points.push_back(s);
    // Padding leaves seven equal points at the start, and they count towards the eight above.
    if (pad && n == 0)
      for (int i = 0; i < 6; ++i) points.push_back(s);
    return true;
  }

  // Indexes past either end give the end point. The list must not be empty, as there is then no
  // point to clamp to.
  RSample Get(int i) const {
    const int n = int(points.size());
    return points[size_t(std::clamp(i, 0, n - 1))];
  }

  // x, y and pressure at t between samples i and i+1; returns the distance.
  double Linear(int i, double t, RSample& out) const {
    const RSample a = Get(i), b = Get(i + 1);
    out = RSample{};
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.pressure = a.pressure + (b.pressure - a.pressure) * t;
    return Dist({a.x, a.y}, {b.x, b.y});
  }

  // Near the ends Get repeats the end point as the missing neighbour. Only the position follows
  // the curve; pressure is linear, and the result is the straight distance between the two
  // samples, not the curve's length.
  double Curve(int i, double t, RSample& out) const {
    const RSample p0 = Get(i - 1), p1 = Get(i), p2 = Get(i + 1), p3 = Get(i + 2);
    RBez bx, by;
    MakeCardinal({p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}, bx, by, 0.2);
    out = RSample{};
    out.x = bx.Eval(t);
    out.y = by.Eval(t);
    out.pressure = p1.pressure + (p2.pressure - p1.pressure) * t;
    return Dist({p1.x, p1.y}, {p2.x, p2.y});
  }

  // At an end the end point counts twice: x values 0 and 3 give 1 at index 0. Azimuth, altitude,
  // twist and time stay those of sample i.
  RSample AverageOf3(int i) const {
    RSample s = Get(i);
    const RSample a = Get(i - 1), b = Get(i), c = Get(i + 1);
    s.x = (a.x + b.x + c.x) / 3;
    s.y = (a.y + b.y + c.y) / 3;
    s.pressure = (a.pressure + b.pressure + c.pressure) / 3;
    return s;
  }

  // Works in place, so smoothing in ascending order reads a left neighbour that is already
  // smoothed.
  void SmoothPoint(int i) {
    if (points.empty()) return;
    const int j = std::clamp(i, 0, int(points.size()) - 1);
    points[size_t(j)] = AverageOf3(j);
  }

  // Inside the list this is the stored point; outside, the stroke is continued by m steps from the
  // nearer end, a being the end point and b and c the next two inwards.
  RSample Extrapolated(int i) const {
    const int n = int(points.size());
    if (i >= 0 && i < n) return points[size_t(i)];
    // A bend needs three points; with fewer the end point is repeated, Get(2) clamping to the
    // last.
    if (n <= 2) return i < 0 ? Get(0) : Get(2);
    RSample a, b, c;
    int m;
    if (i < 0) {
      a = points[0], b = points[1], c = points[2];
      m = -i;
    } else {
      a = points[size_t(n - 1)], b = points[size_t(n - 2)], c = points[size_t(n - 3)];
      // With 5 points, index 6 lies m = 2 steps past the end.
      m = i - n + 1;
    }
    const double a0 = DirectionAngle({a.x, a.y}, {b.x, b.y}),
                 a1 = DirectionAngle({b.x, b.y}, {c.x, c.y});
    // The change of direction between the two end segments is repeated at each step: angles 0.5
    // and 0.4 continue as 0.6, 0.7.
    const double turn = a0 - a1;
    const double step = 0.4 * Dist({a.x, a.y}, {b.x, b.y});
    RSample r = a;
    for (int j = 1; j <= m; ++j) {
      r.x += step * std::cos(a0 + j * turn);
      r.y += step * std::sin(a0 + j * turn);
    }
    // The other fields go on linearly, so many steps can leave their ranges and Clamp must follow:
    // pressures 0.5 and 0.6 give 0.3 after two steps, below zero after six.
    r.pressure = a.pressure + m * (a.pressure - b.pressure);
    r.azimuth = a.azimuth + m * (a.azimuth - b.azimuth);
    r.altitude = a.altitude + m * (a.altitude - b.altitude);
    r.twist = a.twist + m * (a.twist - b.twist);
    // Before the start the difference wraps, yet the sum comes out earlier: times 100 and 110 with
    // m = 2 give 80.
    r.time = a.time + uint32_t(m) * (a.time - b.time);
    r.Clamp();
    return r;
  }
};

}  // namespace gesk::ref
