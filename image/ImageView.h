#pragma once

#include "image/DeviceContext.h"
#include "image/Image32.h"
#include "image/WindowSurface.h"

namespace gesk {

// A 32-bit image meant to be shown on screen. Its buffer is laid out as a
// window system expects a top-down 32-bit bitmap (rows of 4 x width bytes,
// B, G, R, A, straight alpha) and aligned to kAlignment bytes, so a
// presenter can wrap these very bytes without a copy. It is presented to
// windows through their window surfaces, and drawn onto printers and
// pictures through their device contexts, which the window-bound view
// supplies.
class CImageView : public CImage32 {
 public:
  static constexpr size_t kAlignment = 64;

  CImageView();  // 8 x 8
  CImageView(int width, int height);
  CImageView(const CImageView&) = delete;
  CImageView& operator=(const CImageView&) = delete;
  ~CImageView() override;

  void Free() override;
  bool Resize(int width, int height) override;
  bool ResizeZeroed(int width, int height) override;

  // The view's own device context: its pixels as a surface.
  IDeviceContext& GetDC() { return dc_; }
  // Copies the whole view, or w x h pixels of it from (sx, sy), to (x, y)
  // of the device context. False when nothing was copied.
  bool BltToDC(IDeviceContext& dc, int x, int y) const;
  bool BltRectToDC(IDeviceContext& dc, int x, int y, int sx, int sy, int w, int h) const;
  // Shows the whole view at (x, y) of the window's client area (at (0, 0)
  // for DrawToWindow), or its rect (x, y, w, h) at the same place. The
  // window may read the pixels again when it repaints (see CWindowSurface).
  void DrawToWindow(CWindowSurface& window) const { DrawToWindowAt(window, 0, 0); }
  void DrawToWindowAt(CWindowSurface& window, int x, int y) const;
  void DrawToWindowRect(CWindowSurface& window, int x, int y, int w, int h) const;

 private:
  CImageDC dc_{*this};
};

}  // namespace gesk
