// Hue/saturation/value and colour balance of 32-bit tiles.
#include "filters/ColorFilters.h"

#include "filters/ColorRows.h"
#include "filters/PixelWalk32.h"
#include "image/BlendPixel.h"

namespace gesk {

void FilterHSV32(const TFilterArea* area, CImageTile32& image, double hue, double saturation,
                 double value) {
  // The factors become integers once, before the walk, so every row works from the same shift: hue
  // 30 gives 300, saturation 0.5 gives 500.
  const THsvShift shift = MakeHsvShift(hue, saturation, value);
  WalkPixelRows32Parallel(
      area, image,
      [&shift](const uint32_t* in, uint32_t* out, int n) { ShiftHsvRow(in, out, n, shift); },
      [](uint32_t old, uint32_t now, uint8_t m) { return BlendPixelOverOpaque(old, now, m); });
}

void FilterBalance32(const TFilterArea* area, CImageTile32& image, const TBalanceParams& params) {
  const TBalanceSteps steps = MakeBalanceSteps(params);
  const TBalanceTable& table = BalanceTable();
  const auto blend = [](uint32_t old, uint32_t now, uint8_t m) {
    return BlendPixelOverOpaque(old, now, m);
  };
  // The row kernel needs mode 0..2 and amounts 0..255. An amount of 300 can reach opacity (128 x
  // 300) >> 9 = 75, past the table's 64 entries, so such steps go pixel by pixel.
  if (BalanceFitsLanes(steps)) {
    WalkPixelRows32Parallel(
        area, image,
        [&steps](const uint32_t* in, uint32_t* out, int n) { BalanceRow(in, out, n, steps); },
        blend);
    return;
  }
  // BalancePixel does not test alpha itself, unlike BalanceRow.
  WalkPixels32Parallel(
      area, image, true, [&](uint32_t p) { return BalancePixel(p, steps, table); }, blend);
}

}  // namespace gesk
