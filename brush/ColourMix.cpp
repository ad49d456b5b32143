// Watercolour paint: the start of a stroke from the picked colour, the mix
// at every dab and the colour the dab is drawn in.
#include "brush/ColourMix.h"

#include "image/NumericHelpers.h"
#include "image/PixelValue.h"

namespace gesk {

void ColourMix::Start32(ColourMix& mix, uint32_t picked, uint32_t colour, double keep) {
  mix.base = colour;
  // A pick with alpha 128 and keep 0.5 gives t of about 0.25, so red 0 picked over with red 200
  // starts near 50. A transparent pick gives 0 and the stroke starts in the drawing colour.
  const double t = AlphaOf(picked) * (1.0 / 255) * keep;
  const auto start = [t](int d, int p) { return d + t * (p - d); };
  mix.red = start(RedOf(colour), RedOf(picked));
  mix.green = start(GreenOf(colour), GreenOf(picked));
  mix.blue = start(BlueOf(colour), BlueOf(picked));
}

void ColourMix::Start8(ColourMix& mix, int picked, uint32_t colour, double keep) {
  const int density = 255 - LumaOfPixel(colour);
  // Mix8 reads the density back with RedOf.
  mix.base = uint32_t(density) << 16;
  mix.red = density + (picked - density) * keep;
}

void ColourMix::Mix32(ColourMix& mix, const uint32_t samples[4], double spread, double refill) {
  int alphas = 0;
  for (int i = 0; i < 4; ++i) alphas += AlphaOf(samples[i]);
  const double v = (alphas / 4.0) / 255;
  const auto mixChannel = [&](double& channel, int (*of)(Pixel32), int base) {
    double target = 0;
    // With four transparent samples v is 0, so the target has no effect; the test is there to
    // avoid dividing by zero.
    if (alphas != 0) {
      int sum = 0;
      for (int i = 0; i < 4; ++i) sum += of(samples[i]) * AlphaOf(samples[i]);
      target = double(sum) / alphas;
    }
    // One opaque sample of red 200 among three transparent ones gives target 200 and v 0.25. At
    // spread 1, red 100 becomes 125; refill 0.1 toward base 0 then makes it 112.5. The refill
    // works on the value already spread, so swapping the two steps changes the paint.
    channel += v * spread * (target - channel);
    channel += refill * (base - channel);
  };
  mixChannel(mix.red, RedOf, RedOf(mix.base));
  mixChannel(mix.green, GreenOf, GreenOf(mix.base));
  mixChannel(mix.blue, BlueOf, BlueOf(mix.base));
}

void ColourMix::Mix8(ColourMix& mix, const int values[4], double spread, double refill) {
  const double mean = (values[0] + values[1] + values[2] + values[3]) * 0.25;
  mix.red += (mean - mix.red) * spread;
  mix.red += (RedOf(mix.base) - mix.red) * refill;
}

uint32_t ColourMix::Colour32(const ColourMix& mix) {
  return 0xFF000000u + (uint32_t(TruncToByte(mix.red)) << 16) +
         (uint32_t(TruncToByte(mix.green)) << 8) + TruncToByte(mix.blue);
}

int ColourMix::Value8(const ColourMix& mix) { return TruncToByte(mix.red); }

}  // namespace gesk
