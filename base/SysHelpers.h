#pragma once

namespace gesk {

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3), returned as a
// double. Values beyond the 32-bit range saturate at its ends.
double RoundToNearestInt(const double& x);

// Raise to the minimum first, then lower to the maximum, so a minimum above
// the maximum leaves the maximum.
void ClampDoubleInPlace(double& v, double minimum, double maximum);
void ClampIntInPlace(int& v, int minimum, int maximum);

}  // namespace gesk
