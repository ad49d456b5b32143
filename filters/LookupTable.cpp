#include "filters/LookupTable.h"

#include <algorithm>
#include <cmath>

#include "image/NumericHelpers.h"

namespace gesk {

// The table entries are the truncated results of double arithmetic; anything
// that falls outside a byte (out-points beyond 0..255, a wild curve) is held at
// the ends instead of wrapping.

void BuildLevelsTable(const TLevelParams& p, TLookupTable& table) {
  const double gamma = p.gamma > 0.0 ? p.gamma : 1.0;
  const double exponent = 1.0 / gamma;
  const double span = p.inHigh - p.inLow;
  for (int v = 0; v < 256; ++v) {
    int x = v;
    if (x < p.inLow) x = p.inLow;
    if (x > p.inHigh) x = p.inHigh;
    double f;
    if (span == 0.0) {
      // The limit of inHigh approaching inLow from above: a hard step.
      f = v > p.inLow ? 1.0 : 0.0;
    } else {
      f = std::pow((x - p.inLow) / span, exponent);
    }
    table[v] = TruncToByte((p.outHigh - p.outLow) * f + p.outLow);
  }
}

void BuildPosterizeTable(int levels, TLookupTable& table) {
  const int n = std::max(levels, 2);
  const double step = 255.0 / n;
  for (int v = 0; v < 256; ++v) {
    const double q = std::trunc(v / step);
    table[v] = TruncToByte(std::min(q * 255.0 / (n - 1), 255.0));
  }
}

void BuildChannelScaleTable(int percent, TLookupTable& table) {
  for (int v = 0; v < 256; ++v)
    table[v] = TruncToByte(std::trunc(v * static_cast<double>(percent) * 0.01));
}

void BuildCurveTable(const std::array<double, 256>& curve, TLookupTable& table) {
  for (int v = 0; v < 256; ++v) table[v] = TruncToByte(curve[v]);
}

void BuildHomogenizeTable(uint8_t d, TLookupTable& table) {
  table[0] = 0;
  for (int v = 1; v < 256; ++v) table[v] = d;
}

}  // namespace gesk
