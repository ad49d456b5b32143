// Uniform noise on 32-, 8- and 1-bit tiles.

#include "filters/Noise.h"

#include <algorithm>
#include <cmath>

#include "base/CrtRandom.h"
#include "base/Progress.h"

namespace gesk {

namespace {

// Adds random offsets to pixel values, or flips bits, reading one tile image and writing another.
// The seed is a single static value, so it has to be set before the run that should use it. A run
// reseeds the generator, walks the clipped region in a fixed order and, for each pixel, draws
// first and applies the mask second. The in-place versions pass a copy of the target as the
// source.
int32_t& Seed() {
  static int32_t seed = 0;
  return seed;
}

// trunc(strength), at least 1 (also for a strength that is not a number).
int NoiseRange(double strength) {
  const double f = std::trunc(strength);
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 1.
  if (!(f >= 1.0)) return 1;
  // The cap of 2^30 keeps the conversion to int in range for huge or infinite strengths.
  return int(std::min(f, 1073741824.0));
}

// fn(x, y) for each pixel of the rect clipped to the image, rows from the
// top, each left to right, with the progress after each row.
template <class TTile, class Fn>
void ForNoisePixels(const TFilterArea& area, const TTile& image, Fn fn) {
  const NRECT& r = area.rect;
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  // Added in 64 bits, since x + width may exceed an int before the image width limits it.
  const int x1 = int(std::min<int64_t>(int64_t(r.x) + r.width, image.Width()));
  const int y1 = int(std::min<int64_t>(int64_t(r.y) + r.height, image.Height()));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) fn(x, y);
    // Measured against the unclipped rect: with y = -10 and height 40, image row 0 reports 25
    // percent.
    if (r.height > 0) ReportProgressPercent(area.progress, double(y - r.y) / r.height * 100.0);
  }
}

uint32_t MaskAt(const TFilterArea& area, int x, int y) {
  return area.mask ? area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY) : 255u;
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The generator reseeded for one run; its state goes back to the program's
// generator at the end, as if drawn from it.
class CNoiseRandom {
 public:
  // The comma operator fixes the order: the program's generator is seeded first, then its fresh
  // state is captured.
  CNoiseRandom() : random_((CrtSrand(uint32_t(Seed())), CrtRandState())) {}
  ~CNoiseRandom() { CrtSetRandState(random_.State()); }
  int Next() { return random_.Next(); }

 private:
  CCrtGenerator random_;
};

}  // namespace

void SetNoiseSeed(int32_t seed) { Seed() = seed; }
int32_t GetNoiseSeed() { return Seed(); }

void NoiseFrom32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                 double strength, int mode) {
  // Returning before the generator is built leaves the program's random state untouched.
  if (!area) return;
  CNoiseRandom random;
  const int f = NoiseRange(strength), half = f / 2;
  ForNoisePixels(*area, source, [&](int x, int y) {
    const uint32_t p = source.GetPixel(x, y);
    uint32_t out = p;
    if (p >> 24) {
      int d[3];
      if (mode == 0) {
        // Strength 5 gives offsets -2 to 2, but strength 4 gives -2 to 1, as half is rounded down.
        for (int& v : d) v = random.Next() % f - half;
      } else {
        d[0] = d[1] = d[2] = random.Next() % f - half;
      }
      out = (p & 0xFF000000u) | uint32_t(Clamp255(int((p >> 16) & 255) + d[0])) << 16 |
            uint32_t(Clamp255(int((p >> 8) & 255) + d[1])) << 8 |
            uint32_t(Clamp255(int(p & 255) + d[2]));
    }
    // The mask is read after the draws, so masked-out pixels use up numbers too and the noise
    // pattern does not depend on the mask.
    const uint32_t m = MaskAt(*area, x, y);
    if (m != 255) {
      uint32_t blended = 0;
      // Alpha goes through the blend unchanged because both sides hold the same value. For a
      // colour channel, m = 128 with noisy 110 and source 100 gives 26780 / 255 = 105.
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (out >> shift) & 255, b = (p >> shift) & 255;
        blended |= ((m * a + (255 - m) * b) / 255) << shift;
      }
      out = blended;
    }
    target.SetPixel(x, y, out);
  });
}

void NoiseFrom8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                double strength) {
  if (!area) return;
  CNoiseRandom random;
  const int f = NoiseRange(strength), half = f / 2;
  ForNoisePixels(*area, source, [&](int x, int y) {
    const uint32_t p = source.GetPixel(x, y);
    uint32_t out = uint32_t(Clamp255(int(p) + random.Next() % f - half));
    const uint32_t m = MaskAt(*area, x, y);
    if (m != 255) out = (m * out + (255 - m) * p) / 255;
    target.SetPixel(x, y, uint8_t(out));
  });
}

void NoiseFrom1(const TFilterArea* area, const CImageTile1& source, CImageTile1& target,
                double strength) {
  if (!area) return;
  CNoiseRandom random;
  // At 128 half of the 256 remainders flip the bit, which is the strongest noise; f = 64 flips on
  // a quarter of them.
  const int f = std::min(NoiseRange(strength), 128);
  ForNoisePixels(*area, source, [&](int x, int y) {
    uint8_t bit = source.GetPixel(x, y) ? 1 : 0;
    if (random.Next() % 256 < f) bit ^= 1;
    if (!area->mask || MaskAt(*area, x, y) >= 128) target.SetPixel(x, y, bit);
  });
}

void NoiseTiles32(const TFilterArea* area, CImageTile32& target, double strength, int mode) {
  CImageTile32 copy;
  copy.Assign(target);
  NoiseFrom32(area, copy, target, strength, mode);
}

void NoiseTiles8(const TFilterArea* area, CImageTile8& target, double strength) {
  CImageTile8 copy;
  copy.Assign(target);
  NoiseFrom8(area, copy, target, strength);
}

void NoiseTiles1(const TFilterArea* area, CImageTile1& target, double strength) {
  CImageTile1 copy;
  copy.Assign(target);
  NoiseFrom1(area, copy, target, strength);
}

}  // namespace gesk
