// Grey by luma or by the channel mean, over 32-bit tiles.
#include "filters/MonoFilters.h"

#include "filters/PixelWalk32.h"
#include "image/PixelValue.h"

namespace gesk {

namespace {

constexpr uint32_t Grey(uint32_t p, int y) { return (p & 0xFF000000u) | uint32_t(y) * 0x010101u; }

// Each channel toward the grey by m; alpha kept.
constexpr uint32_t MixGrey(uint32_t old, uint32_t grey, uint8_t m) {
  if (m == 255) return grey;
  const int y = grey & 0xFF;
  const auto mix = [&](int shift) {
    const int c = (old >> shift) & 0xFF;
    return uint32_t((c * (255 - m) + y * m) / 255) << shift;
  };
  return (old & 0xFF000000u) | mix(16) | mix(8) | mix(0);
}

}  // namespace

void FilterMonoLuma32(const TFilterArea* area, CImageTile32& target) {
  WalkPixels32(
      area, target, true, [](uint32_t p) { return Grey(p, LumaOfPixel(p)); }, MixGrey);
}

void FilterMonoAverage32(const TFilterArea* area, CImageTile32& target) {
  WalkPixels32(
      area, target, true, [](uint32_t p) { return Grey(p, AverageOfBGR(p)); }, MixGrey);
}

}  // namespace gesk
