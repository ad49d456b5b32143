/*
 * Halves from level to level in doubles, where powers of two stay exact.
 */
#include "image/MipLevels.h"

namespace gesk {

int MipLevelSide(int baseSide, int level, bool loop) {
  double f = 1.0;
  for (int k = 0; k < level; ++k) f *= 0.5;
  int side = static_cast<int>(baseSide * f);
  // Side 70 at level 1 gives 35, then 36, or 34 when looping; a looping 1 drops to 0, which the
  // return lifts to 1.
  if (side & 1) side += loop ? -1 : 1;
  return side < 1 ? 1 : side;
}

int ChooseMipLevel(double scale, double& levelScale, double& residual) {
  if (scale > 0.5) {
    levelScale = 1.0;
    residual = scale;
    return 0;
  }
  double s = 0.5;  // 0.5^k
  for (int k = 1; k <= kMipLevels - 1; ++k) {
    // Scale 0.2 fails 0.25 at k = 1, passes 0.125 at k = 2: residual 0.8.
    if (scale > s * 0.5) {
      levelScale = s;
      residual = scale / s;
      return k;
    }
    s *= 0.5;
  }
  return -1;
}

}  // namespace gesk
