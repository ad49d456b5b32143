#include "image/ImageBase.h"

#include <algorithm>
#include <new>

#include "image/NumericHelpers.h"

namespace gesk {

bool CImageBase::SetGeometry(int width, int height, int bitsPerPixel) {
  ClearGeometry();
  const int64_t stride = (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8;
  if (width < 0 || height < 0 || stride > INT32_MAX) return false;
  width_ = width;
  height_ = height;
  stride_ = static_cast<int32_t>(stride);
  if (width == height) {
    squarePowerOfTwo_ = IsPowerOfTwo(width) ? 1 : 0;
    mask_ = width - 1;
  }
  return true;
}

void CImageBase::ClearGeometry() {
  width_ = height_ = stride_ = mask_ = 0;
  squarePowerOfTwo_ = 0;
}

void* CImageBase::AllocateFor(int width, int height, int bitsPerPixel) {
  if (!SetGeometry(std::max(width, 1), std::max(height, 1), bitsPerPixel)) return nullptr;
  // Raw storage, so that 32-bit images may read it as pixels and as bytes.
  void* bits = ::operator new(BufferBytes(), std::nothrow);
  if (!bits) ClearGeometry();
  return bits;
}

bool CImageBase::KeepsBuffer(bool hasBuffer, int width, int height) const {
  if (hasBuffer) return width == width_ && height == height_;
  return width == 0 && height == 0 && width_ == 0 && height_ == 0;
}

void CImageBase::ReleaseBuffer(void* bits) { ::operator delete(bits); }

}  // namespace gesk
