#pragma once

// A way for tests to run an operation as if memory ran out part way: while a
// limit lives, an image buffer is refused (on any thread) when `allowed` more
// buffers than at its start are held, exactly as a failed allocation is.
// Buffers freed meanwhile make room again, as freed memory does. The undo
// history's tile packer counts its blocks here too.

#include <cstdint>

namespace gesk {

class CImageAllocationLimit {
 public:
  explicit CImageAllocationLimit(int64_t allowed = 0);
  ~CImageAllocationLimit();
  CImageAllocationLimit(const CImageAllocationLimit&) = delete;
  CImageAllocationLimit& operator=(const CImageAllocationLimit&) = delete;

 private:
  int64_t outerAllowed_;
  int64_t outerHeld_;
};

// Counts one image buffer against the limit in force; true when it must be
// refused (always false without a limit).
bool ImageAllocationRefused();
// Counts a buffer as given back.
void ImageAllocationReleased();

}  // namespace gesk
