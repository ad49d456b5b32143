/*
 * Gives line previews their drawing scale by halving 1.0 once per mip level, so level 2 gives
 * 0.25.
 */
#include "view/EffectLinePreview.h"

#include "image/MipLevels.h"

namespace gesk {

double EffectPreviewScale(double zoom) {
  if (zoom > 0.5) return 1.0;
  double levelScale = 1.0, residual = 1.0;
  const int level = ChooseMipLevel(zoom, levelScale, residual);
  double s = 1.0;
  for (int k = 0; k < level; ++k) s *= 0.5;
  return s;
}

}  // namespace gesk
