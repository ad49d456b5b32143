#pragma once

#include "image/DeviceContext.h"
#include "image/Image32.h"

namespace gesk {

// A 32-bit image meant to be shown on screen. Its buffer is laid out as a
// window system expects a top-down 32-bit bitmap (rows of 4 x width bytes,
// B, G, R, A, straight alpha) and aligned to kAlignment bytes, so a
// presenter can wrap these very bytes without a copy. It is drawn onto
// windows, printers and pictures through their device contexts, which the
// window-bound view supplies.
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

  // The view's own device context: its pixels as a surface.
  IDeviceContext& GetDC() { return dc_; }
  // Copies the whole view, or w x h pixels of it from (sx, sy), to (x, y)
  // of the device context. False when nothing was copied.
  bool BltToDC(IDeviceContext& dc, int x, int y) const;
  bool BltRectToDC(IDeviceContext& dc, int x, int y, int sx, int sy, int w, int h) const;
  // Copies the whole view to the top-left corner of the window's client
  // area. False when the window cannot be drawn now.
  bool DrawToWindow(IWindow& window) const;

 private:
  CImageDC dc_{*this};
};

}  // namespace gesk
