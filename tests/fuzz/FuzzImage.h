#pragma once

#include <cstdint>

#include "image/Image32.h"

// A plain image for the fuzz targets that refuses to be sized past a
// million pixels, as a machine short of memory would: a few bytes can claim
// a page of 32760 x 32760, which the readers rightly try to allocate (the
// fuzzer would report that as running out of memory) and fill (a run-length
// bitmap of a few bytes fills it all, slowly under the sanitizers).
class CFuzzImage32 : public gesk::CImage32 {
 public:
  static constexpr int64_t kMaxPixels = int64_t(1) << 20;

  bool Resize(int width, int height) override {
    if (int64_t(width) * int64_t(height) > kMaxPixels) return false;
    return CImage32::Resize(width, height);
  }
};
