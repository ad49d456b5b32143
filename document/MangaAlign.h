#pragma once

// The program's snap state: the grid snap that rounds shape and object
// positions to a grid or a ruler, and the guide snap that bends brush strokes
// onto parallel lines, rays, circles or a curve, with the guides' geometry.
// The snap panel owns the one instance; every document points to it. The
// guide editor on the canvas and the view's guide drawing read and write the
// public fields directly.

#include <cstdint>
#include <vector>

#include "image/Image32.h"
#include "image/NRect.h"
#include "image/Vector2.h"

namespace gesk {

class TGridSettings;

// The value rounded to the nearest multiple of the step, both taken in
// thousandths of a pixel (truncated): a remainder of exactly half a step rounds
// toward zero (for negative values the multiple nearer zero is taken). The
// result is that multiple rounded to the nearest whole number, halves away
// from zero; results beyond the 32-bit range stop at its ends (NaN gives 0).
// A step under 0.001 pixel (0 or less in thousandths, negative steps too), or
// numbers too large for the thousandths, round to whole pixels instead.
double RoundToStep(double value, double step);

// One of the four buttons the view draws beside a placed curve guide: its
// 20 x 20 picture. Where each view drew it, that view keeps.
struct TAlignButton {
  CImage32 icon{20, 20};
  TAlignButton() { icon.Fill(0xFFFFFFFF); }
};

class CMangaAlign {
 public:
  // Grid snap modes.
  enum : int32_t { kGridOff = 0, kGridGrid = 1, kGridRulerCm = 2, kGridRulerMm = 3 };
  // Guide snap modes.
  enum : int32_t {
    kSnapNone = 0,
    kSnapParallel = 1,
    kSnapAxis = 2,
    kSnapPerspective = 3,
    kSnapRadial = 4,
    kSnapConcentric = 5,
    kSnapCurve = 6,
  };

  CMangaAlign();
  CMangaAlign(const CMangaAlign&) = delete;
  CMangaAlign& operator=(const CMangaAlign&) = delete;

  int32_t GetGridMode() const { return gridMode_; }
  // Modes outside 0..3 are ignored.
  void SetGridMode(int32_t mode);
  int32_t GetSnapMode() const { return snapMode_; }
  // Modes outside 0..6 are ignored.
  void SetSnapMode(int32_t mode);

  // The script brushes' base point and pointer become unset (-1).
  void ResetPoints();

  // Mirror the curve guide within its own extent (at least 2 points), then
  // make it the curve snapped to.
  void FlipCurveVertical();
  void FlipCurveHorizontal();

  // Rounds (x, y) to the nearest whole pixels, then to the grid of the grid mode: the grid
  // of the settings while it is shown (mode 1), a 1 cm or 1 mm ruler at the
  // resolution (modes 2 and 3). Without an align or grid settings the outputs
  // are left alone.
  static void SnapToGrid(const CMangaAlign* align, const TGridSettings* grid, int32_t dpi, double x,
                         double y, double& outX, double& outY);

  // Radial and concentric guides: the centre (canvas pixels) and the
  // concentric radius.
  int32_t centreX = 10, centreY = 10;
  int32_t radius = 10;
  // 1 when the rays start at the vanishing point of the two lines through
  // vanishPoints 0-1 and 2-3 rather than at the centre (the view draws the
  // two lines and their point while it is set).
  int32_t perspectiveReady = 0;
  CVector2<double> vanishPoints[4];
  int32_t vanishCount = 0;  // how many of the four points are placed
  // Chosen per stroke: the parallel guide runs at parallelAngle minus pi/2
  // (1) or at parallelAngle (0); the vertical/horizontal guide runs
  // vertically (1) or horizontally (0).
  int32_t usePerpendicular = 0;
  int32_t vertical = 0;
  // Parallel guide: its direction (radians) and a point it passes through.
  double parallelAngle = 0.7853981633974483;
  int32_t parallelCentreX = 0, parallelCentreY = 0;
  // Curve guide: the points the user placed and the curve snapped to (a
  // copy after a restore, a flip or an edit). The flattened curve strokes
  // snap along and the button bar are in view pixels: each view keeps them
  // as it drew them.
  std::vector<CVector2<double>> curvePoints;
  std::vector<CVector2<double>> curveSaved;
  // The edits of the curve.
  uint8_t panelDrag = 0;
  uint8_t vertexDrag = 0;
  int32_t vertexIndex = -1;
  double curveScale = 1.0;
  double pointerX = 0.0, pointerY = 0.0;  // last canvas point the editor handled
  uint8_t ellipseMade = 0;                // the curve is an ellipse: no point editing
  uint8_t keepSize = 0;                   // curve snap keeps the curve's length
  uint8_t useFixedCentre = 0;             // curve rotates about fixedCentre
  CVector2<double> fixedCentre;
  TAlignButton closeButton, flipVButton, flipHButton, rotateButton;
  uint8_t nearPath = 0;
  int32_t ellipseShape = 0;
  int32_t editTick = 0;
  // Script brushes' base point and pointer; -1 while unset.
  CVector2<double> basePoint{-1.0, -1.0};
  CVector2<double> scriptPointer{-1.0, -1.0};
  // The 3D perspective guide chosen for a stroke (kind, layer, object and
  // the vanishing point, direction or line), -1 for none.
  int32_t guideSelection[6] = {-1, -1, -1, -1, -1, -1};
  uint8_t editing = 0;  // the guide is being placed or edited on the canvas
  uint8_t ctrlEdit = 0;
  uint8_t curveRotateDrag = 0;
  double curveAngle = 0.0;

 private:
  int32_t gridMode_ = kGridOff;
  int32_t snapMode_ = kSnapNone;
};

}  // namespace gesk
