#pragma once

// A way for tests to run an operation as if memory ran out part way: while a
// limit lives, an image buffer is refused (on any thread) when `allowed` more
// buffers than at its start are held, exactly as a failed allocation is.
// Buffers freed meanwhile make room again, as freed memory does. A limit
// made with `withPacker` also counts the blocks of the undo history's tile
// packer, so that a pack can be made to run out of memory.

#include <cstdint>

namespace gesk {

class CImageAllocationLimit {
 public:
  explicit CImageAllocationLimit(int64_t allowed = 0, bool withPacker = false);
  ~CImageAllocationLimit();
  CImageAllocationLimit(const CImageAllocationLimit&) = delete;
  CImageAllocationLimit& operator=(const CImageAllocationLimit&) = delete;

 private:
  int64_t outerAllowed_;
  int64_t outerHeld_;
  bool outerWithPacker_;
};

// Counts one image buffer against the limit in force; true when it must be
// refused (always false without a limit).
bool ImageAllocationRefused();
// Counts a buffer as given back.
void ImageAllocationReleased();
// The same for a block of the tile packer: counted only under a limit made
// with `withPacker`.
bool PackerAllocationRefused();
void PackerAllocationReleased();

}  // namespace gesk
