#pragma once

#include <cstdint>

namespace gesk {

// A 64-bit intermediate held inside the int32 range.
constexpr int32_t SaturateToInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
}

// Truncation toward zero, held inside the int32 range (NaN gives 0), for
// doubles that may be huge or infinite.
int32_t TruncToInt32Saturated(double v);

// Truncation to a byte, held inside 0..255 (NaN gives 0) so that results
// outside a byte cannot wrap around.
constexpr uint8_t TruncToByte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

// a mod n, always in [0, n) for n > 0 (-3 mod 8 is 5, -8 mod 8 is 0).
// 0 for n == 0.
int PositiveMod(int a, int n);

// True when at most one of bits 0..30 is set (0 counts as true).
bool IsPowerOfTwo(int n);

// The largest multiple of n not above a. CeilToMultiple gives a when it is
// a multiple of n, else n * (a / n) + n with truncating division (for a > 0
// the smallest multiple above a). Both return a unchanged for n <= 0.
int FloorToMultiple(int a, int n);
int CeilToMultiple(int a, int n);

// atan2 with the axes answered exactly: 0 for (0, 0), +-pi/2 on the y axis.
double AngleOf(double y, double x);
// 0 for v <= 0.
double SafeSqrt(double v);
double Length2D(double x, double y);
double DegToRad(double degrees);
double RadToDeg(double radians);

}  // namespace gesk
