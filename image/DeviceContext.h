#pragma once

// Surfaces outside the engine that images are copied to and from (a window's
// client area, a printer page, a picture on screen), and a plain image's own.

namespace gesk {

class CImage32;

// A surface as the engine copies pixels to and from it. The window-bound view
// implements it on the toolkit; CImageDC is a plain image's.
class IDeviceContext {
 public:
  virtual ~IDeviceContext() = default;

  // Copies w x h pixels of `source` from (sx, sy) to (x, y) of the surface,
  // clipped to the source and the surface. Windows and printers show the
  // colour of each pixel, opaque, whatever its alpha. False when nothing was
  // copied.
  virtual bool CopyIn(int x, int y, const CImage32& source, int sx, int sy, int w, int h) = 0;
  // Copies w x h pixels of the surface from (x, y) to (0, 0) of `target`,
  // clipped to both, with straight alpha like every engine image; pixels of
  // the target that the surface does not cover are left as they were. False
  // when the surface cannot be read.
  virtual bool CopyOut(int x, int y, int w, int h, CImage32& target) const = 0;
};

// A window the engine draws into directly: GetDC lends the device context of
// its client area (null when it cannot be drawn now), ReleaseDC takes it back
// and shows what was drawn.
class IWindow {
 public:
  virtual ~IWindow() = default;
  virtual IDeviceContext* GetDC() = 0;
  virtual void ReleaseDC(IDeviceContext* dc) = 0;
};

// The device context of a plain image, as a bitmap's memory context: pixels
// move in and out with all four bytes as they are.
class CImageDC final : public IDeviceContext {
 public:
  explicit CImageDC(CImage32& image) : image_(image) {}

  bool CopyIn(int x, int y, const CImage32& source, int sx, int sy, int w, int h) override;
  bool CopyOut(int x, int y, int w, int h, CImage32& target) const override;

 private:
  CImage32& image_;
};

}  // namespace gesk
