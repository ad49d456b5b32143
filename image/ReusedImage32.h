#pragma once

// A 32-bit image that keeps its buffer for every size that fits in it, for
// the pictures a view makes again and again at changing sizes.

#include <cstddef>
#include <cstdint>

#include "image/Image32.h"

namespace gesk {

// Sized once to the largest it holds, it allocates (and the system maps in
// fresh pages) only then, whatever sizes are asked of it later. A resize
// keeps no pixels unless the size stays.
class CReusedImage32 : public CImage32 {
 public:
  CReusedImage32() : CImage32(NoBuffer{}) { Resize(1, 1); }  // 1 x 1, as a plain image starts
  CReusedImage32(const CReusedImage32&) = delete;
  CReusedImage32& operator=(const CReusedImage32&) = delete;
  ~CReusedImage32() override { Free(); }

  void Free() override;
  bool Resize(int width, int height) override;
  bool ResizeZeroed(int width, int height) override;
  // Makes the buffer hold width x height pixels without a later resize
  // allocating, and has the system map every page of it now, so that no
  // render after it pays for fresh pages. Size and pixels stay as they are.
  // False, changing nothing, when the buffer cannot be had (or a test's
  // allocation limit refuses it: every buffer of a reused image counts as
  // an image buffer until it is freed).
  bool Reserve(int width, int height);
  // Exchanges pixels and size with the other buffer, copying nothing.
  void Swap(CReusedImage32& other);
  size_t CapacityBytes() const { return capacity_; }
  // Moves the image `by` pixels on within its buffer, rows following each
  // other: the pixel at index i (y * width + x) becomes the one that was at
  // index i + by, for the old pixels [first, first + count) that land in
  // the image; every other pixel is left undefined. While the buffer
  // reaches, the image only starts elsewhere in it; otherwise it starts
  // over at the end of the buffer it moves away from, those pixels moved
  // there (one copy of them). Whether it copied.
  bool Slide(int64_t by, int64_t first, int64_t count);
  // Starts the image at its buffer's start again, as a resize to another
  // size does; its pixels are left undefined.
  void StartAtBuffer() { plane_ = buffer_; }

 private:
  uint32_t* buffer_ = nullptr;  // where plane_'s buffer starts
  size_t capacity_ = 0;
};

}  // namespace gesk
