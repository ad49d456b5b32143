#pragma once

#include <cstddef>
#include <cstdint>

namespace gesk {

// Pixel kinds of the plain images, with the bytes per pixel that size a row.
struct TBpp1 {
  static constexpr int kBits = 1;
  static constexpr double kBytesPerPixel = 0.125;
};
struct TBpp8 {
  static constexpr int kBits = 8;
  static constexpr double kBytesPerPixel = 1.0;
};
struct TBpp32 {
  static constexpr int kBits = 32;
  static constexpr double kBytesPerPixel = 4.0;
};

// Geometry shared by the plain images. Rows are packed with no alignment:
// stride = ceil(width * bits / 8).
class CImageBase {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  // Set when the image is square with a power-of-two side.
  bool IsSquarePowerOfTwo() const { return squarePowerOfTwo_ != 0; }
  // width - 1 for a square image, else 0.
  int Mask() const { return mask_; }

 protected:
  CImageBase() = default;
  ~CImageBase() = default;

  // Stores the size and row layout. False, with all of it cleared, when a
  // row would not fit a 32-bit stride.
  bool SetGeometry(int width, int height, int bitsPerPixel);
  void ClearGeometry();
  size_t BufferBytes() const { return static_cast<size_t>(stride_) * static_cast<size_t>(height_); }

  // Clamps each side to at least 1, sets the geometry and allocates a
  // buffer, uninitialised or, with `zeroed`, all zeros (null on failure, with
  // the geometry cleared so the image reads as empty). Buffers of the tile
  // block sizes come from the tile block slabs.
  void* AllocateFor(int width, int height, int bitsPerPixel, bool zeroed = false);
  // Frees a buffer from AllocateFor (null: nothing).
  void ReleaseBuffer(void* bits);
  // Whether a resize keeps what there is: the same size with a buffer, or a
  // request of 0 x 0 on an image that never had one.
  bool KeepsBuffer(bool hasBuffer, int width, int height) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  uint8_t squarePowerOfTwo_ = 0;
  // Bytes of the buffer when it is a tile block, else 0 (operator new).
  uint32_t blockBytes_ = 0;
  int32_t mask_ = 0;
};

}  // namespace gesk
