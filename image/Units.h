#pragma once

namespace gesk {

// 1 / 2.54, kept in extended precision.
inline constexpr long double kInchPerCm = 0.39370078740157479763L;

double InchToPixel(double inches, int dpi);
double CmToPixel(double cm, int dpi);
// 0 when dpi is 0.
double PixelToInch(double px, int dpi);
double PixelToCm(double px, int dpi);
// Dots per metre and dots per inch, rounded half away from zero.
int DpmToDpi(int dotsPerMetre);
int DpiToDpm(int dpi);

// Row layout of a device-independent bitmap with `bits` bits per row: rows
// are padded to whole 32-bit words. Returns the used bytes of the last word
// (ceil(bits / 8) mod 4, 0 when the row needs no padding bytes); a row of
// no bits (or a negative count) has no bytes.
int DibRowLayout(int bits, int& rowBytes, int& padBits);

}  // namespace gesk
