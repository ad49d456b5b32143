#include "image/NoisePlane.h"

#include <array>

#include "base/CrtRandom.h"
#include "base/SysHelpers.h"

namespace gesk {

namespace {

// Static storage: zero before the first fill and valid for the whole run, so a
// dab that reads it early gets 0 rather than an unsized image.
std::array<uint8_t, kNoisePlaneSize * kNoisePlaneSize> g_noise{};

}  // namespace

void InitNoisePlane() { FillNoisePlane(GetTickMs()); }

void FillNoisePlane(uint32_t seed) {
  CrtSrand(seed);
  for (uint8_t& v : g_noise) v = static_cast<uint8_t>(CrtRand() & 0xFF);
}

uint8_t GetNoisePixel(int x, int y) {
  constexpr unsigned kMask = kNoisePlaneSize - 1;
  return g_noise[(static_cast<unsigned>(y) & kMask) * kNoisePlaneSize +
                 (static_cast<unsigned>(x) & kMask)];
}

}  // namespace gesk
