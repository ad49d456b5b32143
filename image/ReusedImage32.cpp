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
  if (buffer_) FreeBuffer(buffer_, capacity_);
  plane_ = buffer_ = nullptr;
  capacity_ = 0;
}

bool CReusedImage32::Resize(int width, int height) {
  if (plane_ && width == width_ && height == height_) return true;
  // Another size starts at the buffer's start again.
  plane_ = buffer_;
  if (!SetGeometry(std::max(width, 1), std::max(height, 1), 32)) {
    Free();
    return false;
  }
  const size_t bytes = BufferBytes();
  if (plane_ && bytes <= capacity_) return true;
  Free();
  size_t capacity = 0;
  plane_ = buffer_ = static_cast<uint32_t*>(AllocateBuffer(bytes, capacity));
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
  if (buffer_ && size_t(wanted) <= capacity_) return true;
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
  plane_ = buffer_ = static_cast<uint32_t*>(buffer);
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
  std::swap(buffer_, other.buffer_);
  std::swap(capacity_, other.capacity_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(stride_, other.stride_);
  std::swap(squarePowerOfTwo_, other.squarePowerOfTwo_);
  std::swap(mask_, other.mask_);
}

bool CReusedImage32::Slide(int64_t by, int64_t first, int64_t count) {
  if (!plane_) return false;
  const int64_t n = int64_t(width_) * height_;
  const int64_t room = int64_t(capacity_ / 4) - n;
  const int64_t at = plane_ - buffer_;
  if (at + by >= 0 && at + by <= room) {
    plane_ += by;
    return false;
  }
  // Only old pixels that land in the image move.
  const int64_t from = std::max({first, by, int64_t(0)});
  const int64_t to = std::min({first + count, by + n, n});
  uint32_t* const start = buffer_ + (by > 0 ? 0 : room);
  if (to > from) std::memmove(start + (from - by), plane_ + from, size_t(to - from) * 4);
  plane_ = start;
  return true;
}

}  // namespace gesk
