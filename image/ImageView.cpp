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

}  // namespace gesk
