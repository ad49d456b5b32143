// Grey by luma or by the channel mean, over 32-bit tiles.
#include "filters/MonoFilters.h"

#include "filters/ColorRows.h"
#include "filters/PixelWalk32.h"

namespace gesk {

namespace {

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

// A transparent pixel is kept by the row rules rather than skipped, so the
// rows have no branch; the masked paths never reach one anyway. The colour
// depends on the pixel alone, so the tile rows go over the cores.
void FilterMonoLuma32(const TFilterArea* area, CImageTile32& target) {
  WalkPixelRows32Parallel(area, target, MonoLumaRow, MixGrey);
}

void FilterMonoAverage32(const TFilterArea* area, CImageTile32& target) {
  WalkPixelRows32Parallel(area, target, MonoAverageRow, MixGrey);
}

}  // namespace gesk
