/*
 * Stateless numeric helpers that pin down the awkward inputs: NaN, zero divisors, negative
 * operands and results beyond int32.
 */
#include "image/NumericHelpers.h"

#include <cmath>
#include <numbers>

namespace gesk {

int32_t TruncToInt32Saturated(double v) {
  // NaN fails both range tests below, and converting it to an integer is undefined, so it has to
  // leave first.
  if (!(v == v)) return 0;
  if (v >= double(INT32_MAX)) return INT32_MAX;
  if (v <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(v);
}

int PositiveMod(int a, int n) {
  if (n == 0) return 0;
  if (a >= 0) return a % n;
  // Widened because -INT32_MIN does not fit an int. For a = -8, n = 8 this gives 8 - 0 = 8, which
  // the next line folds to 0.
  const int64_t r = n - (-int64_t(a)) % n;
  return r == n ? 0 : int(r);
}

bool IsPowerOfTwo(int n) {
  const uint32_t bits = uint32_t(n) & 0x7FFFFFFFu;
  return (bits & (bits - 1)) == 0;
}

int FloorToMultiple(int a, int n) {
  if (n <= 0) return a;
  if (a >= 0) return n * (a / n);
  if (a % n == 0) return a;
  // Division truncates toward zero, so negatives need one more step down: -5 with n = 4 gives 4 *
  // -1 - 4 = -8.
  return SaturateToInt32(int64_t(n) * (a / n) - n);
}

int CeilToMultiple(int a, int n) {
  if (n <= 0 || a % n == 0) return a;
  return SaturateToInt32(int64_t(n) * (a / n) + n);
}

double AngleOf(double y, double x) {
  if (x == 0) {
    if (y == 0) return 0.0;
    return y > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  }
  return std::atan2(y, x);
}

double SafeSqrt(double v) { return v <= 0 ? 0.0 : std::sqrt(v); }

double Length2D(double x, double y) { return SafeSqrt(x * x + y * y); }

double DegToRad(double degrees) { return degrees * (1.0 / 360.0) * 2.0 * std::numbers::pi; }

double RadToDeg(double radians) { return radians * (1.0 / (2.0 * std::numbers::pi)) * 360.0; }

}  // namespace gesk
