/*
 * Copies pixels between plain images and device contexts, and captures a context into an image
 * resized for it.
 */
#include "image/DeviceContext.h"

#include "image/Image32.h"

namespace gesk {

bool CImageDC::CopyIn(int x, int y, const CImage32& source, int sx, int sy, int w, int h) {
  return image_.CopyRect(x, y, source, sx, sy, w, h);
}

bool CImageDC::CopyOut(int x, int y, int w, int h, CImage32& target) const {
  target.CopyRect(0, 0, image_, x, y, w, h);
  return image_.Bits() != nullptr;
}

bool CImage32::CaptureDC(const IDeviceContext& dc, int w, int h) {
  if (!Resize(w, h)) return false;
  // CopyOut leaves pixels outside the surface untouched, so they are cleared beforehand.
  Fill(0);
  const bool read = dc.CopyOut(0, 0, width_, height_, *this);
  BitOpAll(1, 0xFF000000u);
  return read;
}

}  // namespace gesk
