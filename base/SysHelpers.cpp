#include "base/SysHelpers.h"

#include <cmath>
#include <cstdint>

namespace gesk {

double RoundToNearestInt(const double& x) {
  if (std::isnan(x)) return 0.0;
  if (x >= 2147483647.0) return 2147483647.0;
  if (x <= -2147483648.0) return -2147483648.0;
  const int32_t t = static_cast<int32_t>(x);
  if (x >= 0) return (x - t >= 0.5) ? t + 1.0 : double(t);
  return (t - x >= 0.5) ? t - 1.0 : double(t);
}

void ClampDoubleInPlace(double& v, double minimum, double maximum) {
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
}

void ClampIntInPlace(int& v, int minimum, int maximum) {
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
}

}  // namespace gesk
