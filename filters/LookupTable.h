#pragma once

#include <array>
#include <cstdint>

namespace gesk {

// A 256-entry table that maps each old channel value to its new value. The
// levels, posterize, channel, tone-curve and homogenize filters build one per
// channel and hand it to the appliers; alpha is never mapped.
using TLookupTable = std::array<uint8_t, 256>;

// Levels of one channel. inMid belongs to the dialog's middle knob and does not
// take part in the table; the gamma does.
struct TLevelParams {
  int inLow = 0;
  int inMid = 128;
  int inHigh = 255;
  int outLow = 0;
  int outHigh = 255;
  double gamma = 1.0;
};

// x = v held inside [inLow, inHigh], f = ((x - inLow) / (inHigh - inLow))^(1 / gamma),
// entry = trunc((outHigh - outLow) f + outLow). outLow above outHigh inverts.
// Equal in-points make a step at inLow; a gamma of 0 or less counts as 1.
void BuildLevelsTable(const TLevelParams& params, TLookupTable& table);

// n levels spread evenly over 0..255; fewer than 2 levels count as 2.
void BuildPosterizeTable(int levels, TLookupTable& table);

// Scales by a percentage, held inside 0..255.
void BuildChannelScaleTable(int percent, TLookupTable& table);

// Truncates each curve output, held inside 0..255 (a NaN gives 0).
void BuildCurveTable(const std::array<double, 256>& curve, TLookupTable& table);

// Every non-zero value becomes d; 0 stays 0, so empty areas stay empty.
void BuildHomogenizeTable(uint8_t d, TLookupTable& table);

}  // namespace gesk
