// One fuzz input as a pattern bitmap: read as ink bits and as density. A
// file either reader takes must come out at a size inside the bitmap bounds.

#include <cstdlib>
#include <span>

#include "fileio/BmpRead.h"
#include "fileio/PatternLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  gesk::CImage1 bits;
  gesk::CImage8 density;
  int dpi = 0;
  const auto inBounds = [](gesk::TSize s) {
    return s.width >= 1 && s.width <= gesk::kBmpMaxSide && s.height >= 1 &&
           s.height <= gesk::kBmpMaxSide;
  };
  if (gesk::ReadBmpBitsBytes(bits, file, dpi, nullptr) && !inBounds(bits.Extent())) std::abort();
  if (gesk::ReadBmpDensityBytes(density, file, dpi, nullptr) && !inBounds(density.Extent()))
    std::abort();
  return 0;
}
