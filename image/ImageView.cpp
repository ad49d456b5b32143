/*
 * Owns the aligned pixel buffer of a view and hands its pixels to device contexts and window
 * surfaces. Construction and both resize forms go through Resize, which sets the geometry before
 * allocating, since BufferBytes gives the size to request. Drawing only forwards the view and a
 * source rect.
 */
#include "image/ImageView.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gesk {

CImageView::CImageView() : CImage32(NoBuffer{}) { Resize(8, 8); }

CImageView::CImageView(int width, int height) : CImage32(NoBuffer{}) { Resize(width, height); }

CImageView::~CImageView() { Free(); }

void CImageView::Free() {
  // The aligned delete must name the same alignment as the allocation in Resize.
  if (!plane_) return;
  ::operator delete (plane_, std::align_val_t{kAlignment});
  plane_ = nullptr;
}

bool CImageView::Resize(int width, int height) {
  if (KeepsBuffer(plane_ != nullptr, width, height)) return true;
  // The old buffer goes first, so a failure below leaves no plane and the former pixels are lost.
  Free();
  if (!SetGeometry(std::max(width, 1), std::max(height, 1), TBpp32::kBits)) return false;
  plane_ = static_cast<uint32_t*>(
      ::operator new (BufferBytes(), std::align_val_t{kAlignment}, std::nothrow));
  if (!plane_) ClearGeometry();
  return plane_ != nullptr;
}

bool CImageView::ResizeZeroed(int width, int height) {
  if (!Resize(width, height)) return false;
  // Needed even when Resize kept the buffer, which still holds old pixels.
  std::memset(plane_, 0, BufferBytes());
  return true;
}

bool CImageView::BltToDC(IDeviceContext& dc, int x, int y) const {
  return BltRectToDC(dc, x, y, 0, 0, width_, height_);
}

bool CImageView::BltRectToDC(IDeviceContext& dc, int x, int y, int sx, int sy, int w, int h) const {
  return dc.CopyIn(x, y, *this, sx, sy, w, h);
}

void CImageView::DrawToWindowAt(CWindowSurface& window, int x, int y) const {
  window.Present(*this, NRECT(0, 0, width_, height_), x, y);
}

void CImageView::DrawToWindowRect(CWindowSurface& window, int x, int y, int w, int h) const {
  window.Present(*this, NRECT(x, y, w, h), x, y);
}

}  // namespace gesk
