#pragma once

// The buffer half of the plain images, shared by the three depths: a row-
// major buffer of units (bytes for 1 and 8 bits, pixels for 32 bits) that
// the image owns. An image without a buffer (after a failed Resize or Free)
// has an extent of 0 x 0, so every operation finds nothing to do.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/BlitClip.h"
#include "image/ImageBase.h"
#include "image/NumericHelpers.h"

namespace gesk {

template <class Unit, class Bpp>
class CImagePlane : public CImageBase {
 public:
  CImagePlane(const CImagePlane&) = delete;
  CImagePlane& operator=(const CImagePlane&) = delete;

  uint8_t* Bits() { return reinterpret_cast<uint8_t*>(plane_); }
  const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(plane_); }
  // The extent operations clip against: 0 x 0 without a buffer.
  TSize Extent() const { return plane_ ? TSize{width_, height_} : TSize{}; }
  bool Contains(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(Extent().width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(Extent().height);
  }
  Unit* RowAddress(int y) {  // null outside
    return static_cast<unsigned>(y) < static_cast<unsigned>(Extent().height) ? plane_ + RowStart(y)
                                                                             : nullptr;
  }
  const Unit* RowAddress(int y) const { return const_cast<CImagePlane*>(this)->RowAddress(y); }

  // Like a resize, but every byte of the buffer is 0 afterwards, also when
  // the size stays. A buffer that comes zeroed is not cleared again.
  bool ResizeZeroed(int width, int height) {
    if (KeepsBuffer(plane_ != nullptr, width, height)) {
      if (plane_) std::memset(plane_, 0, BufferBytes());
      return true;
    }
    FreePlane();
    plane_ = static_cast<Unit*>(AllocateFor(width, height, Bpp::kBits, true));
    return plane_ != nullptr;
  }

 protected:
  CImagePlane() = default;
  ~CImagePlane() { FreePlane(); }

  size_t RowStart(int y) const { return static_cast<size_t>(y) * (stride_ / sizeof(Unit)); }

  // Same size: true, pixels kept. Otherwise a new uninitialised buffer of at
  // least 1 x 1; false when it cannot be allocated (the image is then empty).
  bool ResizePlane(int width, int height) {
    if (KeepsBuffer(plane_ != nullptr, width, height)) return true;
    FreePlane();
    plane_ = static_cast<Unit*>(AllocateFor(width, height, Bpp::kBits));
    return plane_ != nullptr;
  }
  void FreePlane() {
    ReleaseBuffer(plane_);
    plane_ = nullptr;
  }

  Unit* plane_ = nullptr;
};

// A plane of whole pixels (8 and 32 bits) with checked and wrapped access.
template <class Pixel, class Bpp>
class CPixelPlane : public CImagePlane<Pixel, Bpp> {
 public:
  Pixel* PixelAddress(int x, int y) {  // null outside
    return this->Contains(x, y) ? this->plane_ + Offset(x, y) : nullptr;
  }
  const Pixel* PixelAddress(int x, int y) const {
    return const_cast<CPixelPlane*>(this)->PixelAddress(x, y);
  }
  Pixel GetPixel(int x, int y) const {  // 0 outside
    return this->Contains(x, y) ? this->plane_[Offset(x, y)] : Pixel{0};
  }
  Pixel GetPixelWrap(int x, int y) const {
    if (!this->plane_) return 0;
    return this->plane_[Offset(PositiveMod(x, this->width_), PositiveMod(y, this->height_))];
  }
  void SetPixel(int x, int y, Pixel value) {  // ignored outside
    if (this->Contains(x, y)) this->plane_[Offset(x, y)] = value;
  }
  // No bounds test: (x, y) must lie inside.
  void SetPixelUnchecked(int x, int y, Pixel value) { this->plane_[Offset(x, y)] = value; }

  // Replaces each pixel of the clipped rectangle by f(pixel, x, y); false
  // when nothing of the rectangle lies inside.
  template <class F>
  bool MapRect(int x, int y, int w, int h, F f) {
    NRECT r(x, y, w, h);
    if (!ClipRectToSize(this->Extent(), r)) return false;
    for (int py = r.y; py < r.y + r.height; ++py) {
      Pixel* row = this->plane_ + this->RowStart(py);
      for (int px = r.x; px < r.x + r.width; ++px) row[px] = f(row[px], px, py);
    }
    return true;
  }

 protected:
  size_t Offset(int x, int y) const { return this->RowStart(y) + static_cast<size_t>(x); }
};

}  // namespace gesk
