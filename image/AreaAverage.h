#pragma once

// Area averaging for scaled-down copies: the source span a target pixel
// covers along one axis (16.16 steps), the coverage-weighted mean of 8-bit
// values over a footprint of two such spans, and the cheaper mean of six
// samples.

#include <algorithm>
#include <cstdint>

namespace gesk {

// The covered source span of one target pixel on one axis, with the weight
// (0..255) of its first and last source pixel; inner pixels weigh 255.
struct TCoveredSpan {
  int32_t first, last;
  int32_t firstWeight, lastWeight;
  constexpr int32_t Weight(int32_t s) const {
    if (first == last) return firstWeight;
    if (s == first) return firstWeight;
    if (s == last) return lastWeight;
    return 255;
  }
};

// The span of target pixel t when each target pixel steps `step` (16.16)
// through the source.
constexpr TCoveredSpan CoveredSpan(int64_t step, int32_t t) {
  const int64_t a = step * t, b = a + step;
  TCoveredSpan s{int32_t(a >> 16), int32_t(b >> 16), 0, 0};
  const int32_t fs = int32_t((a >> 8) & 255), fe = int32_t((b >> 8) & 255);
  if (s.first == s.last) {
    s.firstWeight = s.lastWeight = fe - fs;
  } else {
    s.firstWeight = 255 - fs;
    s.lastWeight = fe;
  }
  return s;
}

// Calls f(sx, sy, coverage) for every source pixel of a footprint that the
// target pixel covers at all: coverage is 255 for a whole pixel, else the
// product of its two axis weights / 255, rounded down.
template <class F>
void ForEachCovered(const TCoveredSpan& cols, const TCoveredSpan& rows, F f) {
  for (int32_t sy = rows.first; sy <= rows.last; ++sy) {
    const int32_t wy = rows.Weight(sy);
    if (wy <= 0) continue;
    for (int32_t sx = cols.first; sx <= cols.last; ++sx) {
      const int32_t wx = cols.Weight(sx);
      if (wx > 0) f(sx, sy, wx * wy / 255);
    }
  }
}

// The 8-bit area average of a footprint; get(sx, sy) reads a source value.
// Each value counts by its coverage (value x coverage / 255, rounded down).
template <class Get>
uint8_t AverageValue(const TCoveredSpan& cols, const TCoveredSpan& rows, Get get) {
  int64_t sum = 0, weight = 0;
  ForEachCovered(cols, rows, [&](int32_t sx, int32_t sy, int32_t coverage) {
    sum += get(sx, sy) * coverage / 255;
    weight += coverage;
  });
  return sum == 0 || weight == 0 ? 0 : uint8_t(std::min<int64_t>(sum * 255 / weight, 255));
}

// The six samples of a target pixel: three across and two down from the
// first source pixel of its footprint, a third of the step and half the step
// apart (16.16, truncated).
struct TSixSamples {
  int64_t across = 0, down = 0;
  TSixSamples(double stepX, double stepY)
      : across(static_cast<int64_t>(stepX / 3 * 65536)),
        down(static_cast<int64_t>(stepY * 0.5 * 65536)) {}
  // Calls f(sx, sy) for l = 0..2 across within k = 0..1 down.
  template <class F>
  void ForEach(int32_t firstX, int32_t firstY, F f) const {
    for (int k = 0; k < 2; ++k)
      for (int l = 0; l < 3; ++l)
        f(firstX + int32_t((across * l) >> 16), firstY + int32_t((down * k) >> 16));
  }
};

// The mean of six 8-bit samples from their sum: sum x 255 / 1530, truncated.
constexpr int32_t MeanOfSix(int32_t sum) { return sum * 255 / 1530; }

}  // namespace gesk
