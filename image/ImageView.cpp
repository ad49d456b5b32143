#include "image/ImageView.h"

#include <algorithm>
#include <new>

namespace gesk {

CImageView::CImageView() : CImage32(NoBuffer{}) { Resize(8, 8); }

CImageView::CImageView(int width, int height) : CImage32(NoBuffer{}) { Resize(width, height); }

CImageView::~CImageView() { Free(); }

void CImageView::Free() {
  if (!plane_) return;
  ::operator delete (plane_, std::align_val_t{kAlignment});
  plane_ = nullptr;
}

bool CImageView::Resize(int width, int height) {
  if (KeepsBuffer(plane_ != nullptr, width, height)) return true;
  Free();
  if (!SetGeometry(std::max(width, 1), std::max(height, 1), TBpp32::kBits)) return false;
  plane_ = static_cast<uint32_t*>(
      ::operator new (BufferBytes(), std::align_val_t{kAlignment}, std::nothrow));
  if (!plane_) ClearGeometry();
  return plane_ != nullptr;
}

bool CImageView::BltToDC(IDeviceContext& dc, int x, int y) const {
  return BltRectToDC(dc, x, y, 0, 0, width_, height_);
}

bool CImageView::BltRectToDC(IDeviceContext& dc, int x, int y, int sx, int sy, int w, int h) const {
  return dc.CopyIn(x, y, *this, sx, sy, w, h);
}

bool CImageView::DrawToWindow(IWindow& window) const {
  IDeviceContext* dc = window.GetDC();
  if (!dc) return false;
  const bool drawn = BltToDC(*dc, 0, 0);
  window.ReleaseDC(dc);
  return drawn;
}

}  // namespace gesk
