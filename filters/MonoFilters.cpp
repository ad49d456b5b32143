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

// LumaOfPixel and AverageOfBGR with the divisions by 65535 and 3 done by
// shifts, exact over their whole ranges (sums below 2^24 and 766), so the
// loops vectorise.
constexpr uint32_t Luma(uint32_t p) {
  const uint32_t x = 19595 * ((p >> 16) & 0xFF) + 38469 * ((p >> 8) & 0xFF) + 7471 * (p & 0xFF);
  return (x + 1 + (x >> 16)) >> 16;
}
constexpr uint32_t Average(uint32_t p) {
  return ((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) * 0xAAABu) >> 17;
}

}  // namespace

// A transparent pixel is kept by a select rather than skipped, so the walk's
// loop has no branch; the masked paths never reach one anyway. The colour
// depends on the pixel alone, so the tile rows go over the cores.
void FilterMonoLuma32(const TFilterArea* area, CImageTile32& target) {
  WalkPixels32Parallel(
      area, target, false, [](uint32_t p) { return (p >> 24) == 0 ? p : Grey(p, int(Luma(p))); },
      MixGrey);
}

void FilterMonoAverage32(const TFilterArea* area, CImageTile32& target) {
  WalkPixels32Parallel(
      area, target, false, [](uint32_t p) { return (p >> 24) == 0 ? p : Grey(p, int(Average(p))); },
      MixGrey);
}

}  // namespace gesk
