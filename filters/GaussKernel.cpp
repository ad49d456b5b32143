/*
 * Computes the blur's integer weights from the centre outwards, then mirrors them into one array.
 */
#include "filters/GaussKernel.h"

#include <cmath>

namespace gesk {

TGaussKernel MakeGaussKernel(double sigma) {
  TGaussKernel k;
  const double reach = 3.0 * sigma;
  if (reach >= 1.0) {
    // Capping before the cast keeps a huge or infinite reach from overflowing int.
    k.n = reach >= kMaxGaussHalfWidth ? kMaxGaussHalfWidth : static_cast<int>(reach);
  }
  k.half.resize(k.n + 1);
  for (int i = 0; i <= k.n; ++i) {
    // sigma >= 1/3 here whenever i > 0, so the exponent is finite.
    k.half[i] =
        i == 0 ? 64 : static_cast<int>(std::exp(-(double(i) * i) / (2.0 * sigma * sigma)) * 64.0);
  }
  k.full.resize(2 * k.n + 1);
  for (int i = -k.n; i <= k.n; ++i) k.full[i + k.n] = k.half[i < 0 ? -i : i];
  return k;
}

}  // namespace gesk
