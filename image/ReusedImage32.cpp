#include "image/ReusedImage32.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "image/AllocationLimit.h"

namespace gesk {

namespace {

// Buffers from a huge page on start on a huge-page boundary, a whole number
// of huge pages long, and ask for huge pages: a fresh buffer's first writes
// then map a few large pages instead of thousands of small ones, which on
// some machines costs more than drawing the picture itself.
constexpr size_t kHugePage = size_t(2) << 20;

bool IsHuge(size_t capacity) { return capacity >= kHugePage; }

void* AllocateUncounted(size_t bytes, size_t& capacity) {
  if (!IsHuge(bytes)) {
    capacity = bytes;
    return ::operator new(bytes, std::nothrow);
  }
  if (bytes > SIZE_MAX - kHugePage) return nullptr;
  capacity = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* buffer = ::operator new(capacity, std::align_val_t(kHugePage), std::nothrow);
  if (buffer) madvise(buffer, capacity, MADV_HUGEPAGE);  // a hint
  return buffer;
}

// A buffer of at least `bytes`; `capacity` gets how many it holds. Every
// buffer counts as an image buffer against a test's allocation limit until
// it is freed, so that a refused one can be tested wherever it is asked for.
void* AllocateBuffer(size_t bytes, size_t& capacity) {
  if (ImageAllocationRefused()) return nullptr;
  void* buffer = AllocateUncounted(bytes, capacity);
  if (!buffer) ImageAllocationReleased();
  return buffer;
}

void FreeBuffer(void* buffer, size_t capacity) {
  ImageAllocationReleased();
  if (IsHuge(capacity)) {
    ::operator delete(buffer, std::align_val_t(kHugePage), std::nothrow);
  } else {
    ::operator delete(buffer, std::nothrow);
  }
}

}  // namespace

void CReusedImage32::Free() {
  if (plane_) FreeBuffer(plane_, capacity_);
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
  size_t capacity = 0;
  plane_ = static_cast<uint32_t*>(AllocateBuffer(bytes, capacity));
  if (!plane_) {
    ClearGeometry();
    return false;
  }
  capacity_ = capacity;
  return true;
}

bool CReusedImage32::ResizeZeroed(int width, int height) {
  if (!Resize(width, height)) return false;
  std::memset(plane_, 0, BufferBytes());
  return true;
}

bool CReusedImage32::Reserve(int width, int height) {
  if (width < 1 || height < 1) return true;
  const uint64_t wanted = uint64_t(uint32_t(width)) * 4 * uint64_t(uint32_t(height));
  if (wanted > SIZE_MAX / 2) return false;
  if (plane_ && size_t(wanted) <= capacity_) return true;
  size_t capacity = 0;
  void* buffer = AllocateBuffer(size_t(wanted), capacity);
  if (!buffer) return false;
  // What the image holds moves over; the rest is written once to map it,
  // not with zeros: the system may take pages of zeros back.
  const size_t kept = plane_ ? BufferBytes() : 0;
  if (kept) std::memcpy(buffer, plane_, kept);
  std::memset(static_cast<char*>(buffer) + kept, 0xFF, capacity - kept);
  const int w = width_, h = height_;
  const bool had = plane_ != nullptr;
  Free();
  plane_ = static_cast<uint32_t*>(buffer);
  capacity_ = capacity;
  if (had) {
    SetGeometry(w, h, 32);
  } else {
    SetGeometry(1, 1, 32);
  }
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
