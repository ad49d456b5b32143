#pragma once

// Where a document's canvas lies in its view: zoom, scroll, rotation and
// mirror, the zoom steps, and the conversions between canvas and view
// pixels while the view is neither rotated nor mirrored.

#include <vector>

namespace gesk {

// What a view info reads from the view it belongs to (CMangaView): the
// client size, the document's canvas size and the zoom steps.
class IViewExtent {
 public:
  virtual int GetViewWidth() const = 0;
  virtual int GetViewHeight() const = 0;
  virtual int GetCanvasWidth() const = 0;
  virtual int GetCanvasHeight() const = 0;
  virtual const std::vector<double>& GetZoomTable() const = 0;

 protected:
  ~IViewExtent() = default;
};

// The angle with one turn added when negative or taken away when a turn or
// more, which brings every angle a rotation step can reach into [0, 2 pi).
double WrapAngleOnce(double angle);

// The scroll is the offset, in view pixels before the rotation, of the
// canvas centre from the view centre: (0, 0) shows the canvas centred. The
// rotation turns the picture about the view centre, so the canvas point in
// the middle of the view does not depend on the angle or the mirror.
// Halves of the canvas size are exact (an odd side has a half pixel).
class CMangaViewInfo {
 public:
  explicit CMangaViewInfo(const IViewExtent* owner) : owner_(owner) {}

  double GetScale() const { return zoom_; }
  double GetScrollX() const { return scrollX_; }
  double GetScrollY() const { return scrollY_; }
  double GetAngle() const { return angle_; }

  // Held between the first and last zoom-table entries; NaN is ignored.
  void SetZoom(double zoom);
  // One table step up or down; a zoom between two entries steps to the
  // next larger or smaller one, and both ends of the table hold.
  void ZoomIn();
  void ZoomOut();
  // The index of the entry equal to zoom (exact), else of the last entry
  // below it (0 when none is); returns that entry.
  double FindZoomIndex(double zoom, int& index, bool& exact) const;
  // Entry i; below 0 the first, past the end the last.
  double GetZoomAt(int index) const;

  // Unrotated conversions between view and canvas pixels.
  void ScreenToCanvas(double px, double py, double& x, double& y) const;
  void CanvasToScreen(double x, double y, double& px, double& py) const;
  // px = zoom x, plus ox when ox is negative (py likewise).
  void ScalePoint(double ox, double oy, double x, double y, double& px, double& py) const;

  void ScrollBy(double dx, double dy);
  void SetScroll(double x, double y);
  // Below zoom 1 the scroll is truncated to whole view pixels.
  void SnapScrollToPixels();
  // Brought toward [0, 2 pi) by one turn added or taken away.
  void SetAngle(double angle);
  // Moves the picture with a pointer drag of (dx, dy) view pixels at any
  // rotation and mirror.
  void ScrollByScreenDelta(double dx, double dy);

  bool IsRotatedOrMirrored() const;
  bool IsMirrored() const { return mirrorX_ != 1.0; }
  void GetMirror(double& mx, double& my) const;
  void FlipMirror() { mirrorX_ = -mirrorX_; }

 private:
  const std::vector<double>& ZoomTable() const;

  const IViewExtent* owner_;
  double zoom_ = 1.0;
  double scrollX_ = 0;
  double scrollY_ = 0;
  double angle_ = 0;
  double mirrorX_ = 1.0;
  double mirrorY_ = 1.0;  // no operation changes it; conversions still use it
};

}  // namespace gesk
