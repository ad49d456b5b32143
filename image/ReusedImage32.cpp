#include "image/ReusedImage32.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace gesk {

void CReusedImage32::Free() {
  ::operator delete(plane_, std::nothrow);
  plane_ = nullptr;
  capacity_ = 0;
}

bool CReusedImage32::Resize(int width, int height) {
  if (plane_ && width == width_ && height == height_) return true;
  if (!SetGeometry(std::max(width, 1), std::max(height, 1), 32)) {
    Free();
    return false;
  }
  const size_t bytes = BufferBytes();
  if (plane_ && bytes <= capacity_) return true;
  Free();
  plane_ = static_cast<uint32_t*>(::operator new(bytes, std::nothrow));
  if (!plane_) {
    ClearGeometry();
    return false;
  }
  capacity_ = bytes;
  return true;
}

bool CReusedImage32::ResizeZeroed(int width, int height) {
  if (!Resize(width, height)) return false;
  std::memset(plane_, 0, BufferBytes());
  return true;
}

void CReusedImage32::Swap(CReusedImage32& other) {
  std::swap(plane_, other.plane_);
  std::swap(capacity_, other.capacity_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(stride_, other.stride_);
  std::swap(squarePowerOfTwo_, other.squarePowerOfTwo_);
  std::swap(mask_, other.mask_);
}

}  // namespace gesk
