#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/BrushLimits.h"
#include "image/Dab.h"

namespace gesk {

namespace {

// Radii outside what a dab can have are held to its range, so that the
// table size stays defined.
double ProfileRadius(double r) {
  if (!(r > 0)) return 0;
  return std::min(r, GetMaxBrushRadius());
}

}  // namespace

int DabProfileLength(double r) { return static_cast<int>(4 * (ProfileRadius(r) + 5)); }

int* BuildDabProfile(double r, int opacity, double hardness) {
  r = ProfileRadius(r);
  int inner = static_cast<int>(4 * r);
  if (inner < 2) inner = 1;
  const int count = DabProfileLength(r);
  if (!(hardness >= 1.0)) hardness = 1.0;  // also for NaN
  hardness = std::min(hardness, 100.0);
  constexpr double kSigma = 0.30303030303030304;  // 10/33 of the radius
  int* table = static_cast<int*>(std::malloc(sizeof(int) * count));
  if (!table) return nullptr;
  for (int i = 0; i < count; ++i) {
    double x = static_cast<double>(i) / inner;
    if (hardness != 1.0) x = std::pow(x, hardness);
    const double g = std::exp(-(x * x) / (2 * kSigma * kSigma));
    const int v = static_cast<int>(opacity * g * (1.0 / 255) * 255);
    table[i] = std::clamp(v, 0, 255);
  }
  return table;
}

}  // namespace gesk
