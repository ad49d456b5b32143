#pragma once

// A window surface without a window, for tests: it keeps what the screen
// would show as an image.

#include "image/ImageView.h"
#include "image/WindowSurface.h"
#include "view/WindowOverlay.h"

namespace gesk {

// Presents copy the pixels (opaque) into a kept screen image at once; guides
// and pixels go into the overlay, which Screen shows over the presented
// pixels. The screen starts black.
class CFakeWindowSurface : public CWindowSurface {
 public:
  CFakeWindowSurface(int width, int height);

  // A resized window shows black until the next present.
  void SetClientSize(int width, int height);
  TSize ClientSize() const override { return client_; }

  void Present(const CImageView& image, const NRECT& source, int x, int y) override;
  void Forget(const CImageView&) override {}
  void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) override;
  void SetPixel(int x, int y, Pixel32 colour) override;

  // What the window shows at a client pixel (0 outside).
  uint32_t PixelAt(int x, int y) const;
  // The presented pixels alone, without the overlay.
  const CImage32& Presented() const { return screen_; }
  const CWindowOverlay& Overlay() const { return overlay_; }
  int PresentCount() const { return presents_; }
  // Where the last present landed on the client area (empty when clipped
  // away).
  const NRECT& LastPresent() const { return lastPresent_; }

 private:
  TSize client_;
  CImage32 screen_;
  CWindowOverlay overlay_;
  int presents_ = 0;
  NRECT lastPresent_;
};

}  // namespace gesk
