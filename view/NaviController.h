#pragma once

// What the navigator's drags ask of the input controller, which sits above
// the views and implements this.

namespace gesk {

class CWindowSurface;

class INaviController {
 public:
  virtual ~INaviController() = default;
  // Centres the canvas view on canvas point (x, y) and repaints; fast keeps
  // the vector layers' caches as they are.
  virtual void CenterViewOn(CWindowSurface* wnd, double x, double y, bool fast) = 0;
  // Zoom x (1 - percent x 0.01), held to the zoom table, then centred on
  // canvas point (x, y) with a repaint.
  virtual void ZoomByPercentAt(CWindowSurface* wnd, double x, double y, double percent) = 0;
  // The full-quality repaint after quick ones.
  virtual void RestoreFullView(CWindowSurface* wnd) = 0;
};

}  // namespace gesk
