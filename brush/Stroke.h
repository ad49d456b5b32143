#pragma once

// Pen strokes: the samples the input controller offers, thinned by time and
// distance and optionally averaged, with the renderer's queries between and
// beyond them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/NRect.h"

namespace gesk {

class CBrushInfo;

// One pen sample.
struct TStrokePoint {
  double x = 0, y = 0;  // canvas pixels
  double pressure = 0;  // 0..1
  double azimuth = 0;   // share of the tablet's range, 0..1
  double altitude = 0;  // -1..1, negative for the pen's tail end
  double twist = 0;     // share of the tablet's range, 0..1
  uint32_t time = 0;    // tick in milliseconds

  void Clear() { *this = TStrokePoint(); }
  // Pressure, azimuth and twist into [0, 1], altitude into [-1, 1].
  void ClampTabletValues();
};

class CStroke {
 public:
  std::vector<TStrokePoint> rawPoints;  // recent raw samples to average
  int32_t pointCounter = 0;             // earlier raw samples averaged into each new one
  NRECT bounds;                         // painted by this stroke so far
  std::vector<TStrokePoint> points;     // the accepted samples
  uint32_t minTime = 50;                // ms between accepted samples
  double minDistance = 5.0;             // screen pixels between accepted samples
  uint8_t keepDuplicates = 0;           // accept a sample on the last position
  uint8_t lagOnePoint = 1;              // curve interpolation, one sample behind
  uint8_t smoothLatest = 1;             // smooth the sample about to be drawn

  // Empties both lists and the bounds; the settings stay.
  void Clear();
  // The other's points and settings; raw samples and bounds are not copied.
  void CopyFrom(const CStroke& other);

  const std::vector<TStrokePoint>& GetPoints() const { return points; }
  std::vector<TStrokePoint>& GetPoints() { return points; }
  bool GetLagOnePoint() const { return lagOnePoint; }
  bool GetSmoothLatest() const { return smoothLatest; }
  double GetMinDistance() const { return minDistance; }
  uint32_t GetMinTime() const { return minTime; }
  bool GetKeepDuplicates() const { return keepDuplicates; }
  int32_t GetPointCounter() const { return pointCounter; }
  // How many earlier raw samples are averaged into each new one.
  void SetCorrection(int32_t count) { pointCounter = count; }
  void SetCurveInterpolation(bool on) { lagOnePoint = on ? 1 : 0; }

  // The sample at i clamped to the stroke; a zeroed sample when it is
  // empty.
  TStrokePoint GetPoint(int i) const;
  const TStrokePoint& GetPointRef(int i) const;
  // Beyond either end: steps of 0.4 of the last segment that keep turning
  // at the rate of the last two segments, the tablet values continued
  // linearly (and clamped), the time likewise.
  TStrokePoint GetPointExtrapolated(int i) const;
  // Position and pressure at t between samples i and i + 1, straight or on
  // the cardinal curve (tension 0.2) shaped by samples i - 1 and i + 2;
  // `distance` is the straight distance of the two samples. Always true.
  bool InterpolateLinear(int i, double t, double& x, double& y, double& pressure,
                         double& distance) const;
  bool InterpolateCurve(int i, double t, double& x, double& y, double& pressure,
                        double& distance) const;

  // Offers a sample; true when it was appended. With averaging on, the
  // sample's position and pressure become the mean over the recent raw
  // samples. A sample on the last accepted position is refused unless
  // keepDuplicates (force does not override this). Once 8 samples are
  // stored, one is taken only when minTime has passed or it lies at least
  // minDistance away at the given scale (canvas to screen), unless forced.
  // pad stores the first sample seven times.
  bool AddPoint(TStrokePoint& sample, double scale, bool force, bool pad);

  // The sample at i (clamped) replaced by AverageOf3 on the list as it is.
  void SmoothPoint(int i);
  // Sample i with position and pressure averaged over i - 1, i, i + 1
  // (clamped).
  TStrokePoint AverageOf3(int i) const;

 private:
  size_t Clamped(int i) const;
};

// A stroke with the brush it is drawn with (not owned).
class CBrushStroke : public CStroke {
 public:
  void SetBrush(CBrushInfo* b) { brush = b; }
  CBrushInfo* GetBrush() const { return brush; }

 private:
  CBrushInfo* brush = nullptr;
};

}  // namespace gesk
