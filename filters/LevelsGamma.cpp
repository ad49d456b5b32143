/*
 * Maps three knob positions to a gamma: 0, 64, 255 gives t = 0.25 and 0.5.
 */
#include "filters/LevelsGamma.h"

#include <cmath>

namespace gesk {

double GammaOfKnobs(double low, double mid, double high) {
  high += 1;
  const double t = (mid - low) / (high - low);
  if (std::abs(std::trunc((low + high) * 0.5) - std::trunc(mid)) <= 1) return 1.0;
  return t < 0.5 ? 2 * t : (t - 0.5) * 8 + 1;
}

}  // namespace gesk
