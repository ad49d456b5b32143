// The work bands' rows and their images: one taken per thread, reserved for
// the widest work image.

#include "view/WorkBands.h"

#include <algorithm>
#include <new>

namespace gesk {

int CWorkBands::Rows(int width) const {
  // About 256 KB.
  return rows_ > 0 ? rows_ : std::max(8, (256 << 10) / (4 * std::max(1, width)));
}

void CWorkBands::Provide(int count) {
  while (int(bands_.size()) < count) bands_.push_back(std::make_unique<TBand>());
}

CWorkBands::THeld CWorkBands::Take() {
  for (const auto& band : bands_) {
    bool idle = false;
    if (band->busy.compare_exchange_strong(idle, true, std::memory_order_acquire))
      return THeld(&band->busy, &band->image);
  }
  return THeld(nullptr, nullptr);
}

void CWorkBands::Reserve(int threads, int width) {
  try {
    Provide(threads);
  } catch (const std::bad_alloc&) {
  }
  // A band of a work image up to `width` wide, and a row or two more.
  const int bandRows = std::max(Rows(width), (256 << 10) / (4 * width)) + 3;
  for (const auto& band : bands_) band->image.Reserve(width, bandRows);
}

int64_t CWorkBands::CapacityBytes() const {
  int64_t bytes = 0;
  for (const auto& band : bands_) bytes += int64_t(band->image.CapacityBytes());
  return bytes;
}

}  // namespace gesk
