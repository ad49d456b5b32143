#pragma once

// The snap guides' hold on a stroke. Under the parallel, axis and
// perspective guides a stroke runs free until it has gone 20 view pixels
// from its first sample; then the guide is chosen for the stroke's
// direction, the samples so far are moved onto it and drawn again, and every
// later sample keeps to it (the drag is "active": engaged). A stroke that
// ends before that is moved onto its guide at the commit. The radial,
// concentric and curve guides bend every sample from the first. The guides
// themselves and the choice of guide live in the document's snap settings;
// the drag follows the stroke's samples, not the pointer, so the stroke
// hands it each one.

#include "brush/Stroke.h"
#include "image/Vector2.h"
#include "input/InputDrag.h"

namespace gesk {

class CMangaVector;

class CStrokeSnapDrag : public CInputDrag {
 public:
  // The stroke's first sample: not engaged.
  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // The pointer's moves and release pass the drag by: the stroke's samples
  // reach it through Engage, Bend and Finish.
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  // A new sample (layer pixels; the layer's offset (ox, oy)) of a stroke
  // with at least three samples engages a line guide once it is 20 view
  // pixels from the first.
  void Engage(CMangaEvent& ev, CWindowSurface* wnd, const CBrushStroke& stroke,
              const TStrokePoint& sample, int ox, int oy, int mode);
  // The sample moved onto the engaged line guide, or the radial,
  // concentric or curve guide.
  void Bend(CMangaEvent& ev, TStrokePoint& sample, int ox, int oy, int mode) const;
  // The commit: a line guide not engaged yet takes the whole stroke now.
  // Throws std::bad_alloc when memory runs out drawing it again.
  void Finish(CMangaEvent& ev, CWindowSurface* wnd, int mode);

  // A stroke position (canvas pixels) on the parallel, axis or perspective
  // guide through the press.
  void SnapParallel(const CMangaEvent& ev, double x, double y, double& ox, double& oy) const;
  void SnapAxis(const CMangaEvent& ev, double x, double y, double& ox, double& oy) const;
  void SnapPerspective(const CMangaEvent& ev, double x, double y, double& ox, double& oy) const;
  // The perspective guide for a stroke heading along (dx, dy) and ending at
  // the canvas point (lastX, lastY): a vanishing point or parallel direction
  // of the 3D scene object nearest the middle of the view; none when there
  // is no such object.
  void ChoosePerspectiveGuide(const CMangaEvent& ev, double dx, double dy, double lastX,
                              double lastY) const;
  // Adds pi to angle when it points the way (dx, dy) does.
  static void TurnTowards(double dx, double dy, double& angle);
  // The radial, concentric and curve guides, applied to every live sample.
  void SnapLivePosition(const CMangaEvent& ev, int mode, double& x, double& y) const;
  // The pointer's recent motion (view pixels, older moves fading), and the
  // stroke's direction once a line guide is chosen for it.
  void FollowPointer(double dx, double dy) {
    motion_ = CVector2<double>(0.7 * (motion_.x + dx), 0.7 * (motion_.y + dy));
  }
  const CVector2<double>& Motion() const { return motion_; }
  void SetMotion(const CVector2<double>& motion) { motion_ = motion; }

 private:
  // The work of CMangaEvent::ResnapStroke and ReprojectStroke, which are
  // the way in: the guide line chosen for the stroke so far, its samples
  // re-projected and drawn again; every sample replaced by its snapped
  // position in mode 1, 2 or 3 (input/MangaEventSnap.cpp).
  friend class CMangaEvent;
  void Resnap(CMangaEvent& ev, CWindowSurface* wnd);
  void Reproject(CMangaEvent& ev, CStroke& stroke, int mode);

  // ChoosePerspectiveGuide's halves: the visible scene object under the
  // middle of the view or nearest it (its layer and index out), null when
  // there is none; and the scene's vanishing point or parallel direction
  // that runs closest along (dx, dy), -1 for the other (both -1 when the
  // scene has neither).
  static CMangaVector* FindGuideScene(const CMangaEvent& ev, int32_t& sceneLayer,
                                      int32_t& sceneIndex);
  static void ChooseSceneGuide(CMangaVector& scene, double dx, double dy, double lastX,
                               double lastY, int32_t& point, int32_t& direction);

  CVector2<double> motion_{0, 0};
};

}  // namespace gesk
