/*
 * Stateless conversions between lengths, pixels and resolutions, plus the padding of bitmap rows
 * to 32-bit words.
 */
#include "image/Units.h"

#include <cstdint>

#include "base/SysHelpers.h"

namespace gesk {

double InchToPixel(double inches, int dpi) { return inches * dpi; }

double CmToPixel(double cm, int dpi) { return double(cm * dpi * kInchPerCm); }

double PixelToInch(double px, int dpi) { return dpi == 0 ? 0.0 : px / dpi; }

double PixelToCm(double px, int dpi) { return dpi == 0 ? 0.0 : px * 2.54 / dpi; }

int DpmToDpi(int dotsPerMetre) { return int(RoundToNearestInt(dotsPerMetre * 2.54 * 0.01)); }

// 96 dpi gives 3779.53, so 3780; DpmToDpi turns that back into 96.
int DpiToDpm(int dpi) { return int(RoundToNearestInt(double(dpi * 100.0L * kInchPerCm))); }

int DibRowLayout(int bits, int& rowBytes, int& padBits) {
  if (bits <= 0) {
    rowBytes = padBits = 0;
    return 0;
  }
  // 33 bits give padBits 31, 5 used bytes, rowBytes 8 and a return of 1.
  padBits = bits % 32 == 0 ? 0 : 32 - bits % 32;
  const int64_t bytes = (int64_t(bits) + 7) / 8;
  rowBytes = int((bytes + 3) / 4 * 4);
  return int(bytes % 4);
}

}  // namespace gesk
