/*
 * Works out the row layout of a plain image and obtains or frees the buffer that goes with it.
 * AllocateFor sets the geometry first, since the byte count comes from it, then tries a lazy tile
 * block, a tile block and at last operator new. blockBytes_ records which of them supplied the
 * buffer, and ReleaseBuffer reads it to pick the matching free, so the old buffer must be released
 * before a new one is allocated.
 */
#include "image/ImageBase.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "image/AllocationLimit.h"
#include "image/NumericHelpers.h"
#include "image/TileBlocks.h"

namespace gesk {
namespace {

// Marks blockBytes_ of a lazy tile block (sizes stay far below).
constexpr uint32_t kLazyBlock = 0x80000000u;

}  // namespace

bool CImageBase::SetGeometry(int width, int height, int bitsPerPixel) {
  ClearGeometry();
  // 64-bit arithmetic keeps width * bits from overflowing before the range test. Ten 1-bit pixels
  // give (10 + 7) / 8 = 2 bytes.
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

void* CImageBase::AllocateFor(int width, int height, int bitsPerPixel, bool zeroed) {
  if (!SetGeometry(std::max(width, 1), std::max(height, 1), bitsPerPixel)) return nullptr;
  if (ImageAllocationRefused()) {
    ClearGeometry();
    return nullptr;
  }
  const size_t bytes = BufferBytes();
  // A lazy block reads as zeros, cleared or not.
  if (LazyTileBlocksWanted() && IsLazyTileBlockSize(bytes)) {
    if (void* block = AllocateLazyTileBlock(bytes)) {
      blockBytes_ = static_cast<uint32_t>(bytes) | kLazyBlock;
      return block;
    }
  }
  if (IsTileBlockSize(bytes)) {
    if (void* block = AllocateTileBlock(bytes, zeroed)) {
      blockBytes_ = static_cast<uint32_t>(bytes);
      return block;
    }
  }
  // Raw storage, so that 32-bit images may read it as pixels and as bytes.
  void* bits = ::operator new(bytes, std::nothrow);
  if (!bits) {
    ClearGeometry();
    return nullptr;
  }
  if (zeroed) std::memset(bits, 0, bytes);
  return bits;
}

bool CImageBase::KeepsBuffer(bool hasBuffer, int width, int height) const {
  if (hasBuffer) return width == width_ && height == height_;
  return width == 0 && height == 0 && width_ == 0 && height_ == 0;
}

void CImageBase::ReleaseBuffer(void* bits) {
  if (bits) ImageAllocationReleased();
  if (blockBytes_ & kLazyBlock) {
    FreeLazyTileBlock(bits, blockBytes_ & ~kLazyBlock);
    // Reset here, because AllocateFor leaves blockBytes_ alone when operator new supplies the next
    // buffer, and 0 is what marks that case.
    blockBytes_ = 0;
  } else if (blockBytes_ != 0) {
    FreeTileBlock(bits, blockBytes_);
    blockBytes_ = 0;
  } else {
    ::operator delete(bits);
  }
}

}  // namespace gesk
