#pragma once

// The tone curve: one curve through control points in a 256 x 256 box
// (x the input, y the output, y up), sampled into a 256-entry table, and
// the editor of four such curves (composite, red, green, blue) with its
// mouse rules and its picture.

#include <array>
#include <cstdint>
#include <vector>

#include "image/BezierPath.h"
#include "image/Image32.h"
#include "image/Vector2.h"

namespace gesk {

class CToneCurveData {
 public:
  // Closer than this a point or the curve is hit.
  static constexpr double kHitDistance = 7.0;

  CToneCurveData() { Reset(); }

  // Points (0, 0) and (255, 255), the identity table, one straight segment.
  void Reset();
  void Assign(const CToneCurveData& other) { *this = other; }
  // Path and table from the points: the ends held flat outside the points'
  // x range, a smooth curve through them in between (outputs held inside
  // 0..255, not rounded).
  void UpdateTable();
  bool HitPoint(double x, double y, int& index) const;
  bool HitCurve(double x, double y, int& segment, double& t) const;

  const std::array<double, 256>& GetTable() const { return table_; }
  const CBezierPath& GetPath() const { return path_; }
  // At least two, ordered by x.
  std::vector<Vector2d>& Points() { return points_; }
  const std::vector<Vector2d>& Points() const { return points_; }

 private:
  std::vector<Vector2d> points_;
  std::array<double, 256> table_{};
  CBezierPath path_;
};

class CToneCurve {
 public:
  CToneCurve() { Reset(); }

  // Flags off, channel 0, all four curves reset.
  void Reset();
  // In curve space (y up), on the active curve. button 0 is the left one:
  // on a point it grabs it, on the curve away from the points it inserts a
  // point there and grabs it; any other button deletes an inner point.
  // The table is rebuilt in every case.
  void MouseDown(double x, double y, int button);
  // Drags the grabbed point, held inside the box and between its
  // neighbours; an inner point dragged out of the box is deleted.
  void MouseMove(double x, double y);
  void MouseUp() { changed_ = dragging_ = false; }

  // 0 composite, 1 red, 2 green, 3 blue; others are ignored.
  void SetChannel(int index);
  int GetChannel() const { return active_; }
  CToneCurveData& GetActive() { return curves_[size_t(active_)]; }
  CToneCurveData& GetCurve(int index) { return curves_[size_t(index & 3)]; }
  bool IsDragging() const { return dragging_; }
  bool IsChanged() const { return changed_; }
  int GetGrabbed() const { return grabbed_; }

  // Into a 256 x 256 image: white with the centre cross, the four curves
  // (the active one opaque) and the active curve's points.
  void Draw(CImage32& image) const;

 private:
  std::array<CToneCurveData, 4> curves_;
  bool changed_ = false;
  bool dragging_ = false;
  int grabbed_ = 0;
  int active_ = 0;
};

}  // namespace gesk
