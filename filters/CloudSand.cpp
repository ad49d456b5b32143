// Cloud and sand patterns: octaves of random values sampled bilinearly and
// summed per pixel.

#include "filters/CloudSand.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/CrtRandom.h"
#include "base/Progress.h"
#include "image/Image8.h"
#include "image/TileSampler.h"

namespace gesk {

namespace {

int32_t& Seed() {
  static int32_t seed = 0;
  return seed;
}

struct TOctaveImages {
  TPatternLayout layout;
  std::vector<std::unique_ptr<CImage8>> images;
};

// Sizes every octave image first; false when one cannot be had. Then fills
// them in order from the reseeded generator.
bool MakeOctaves(const TFilterArea& area, bool sand, TOctaveImages& out) {
  out.layout = PatternLayout(area.rect.width, area.rect.height, sand);
  try {
    for (const TPatternOctave& o : out.layout.octaves) {
      auto image = std::make_unique<CImage8>(0, 0);
      if (!image->Resize(o.side, o.side)) return false;
      out.images.push_back(std::move(image));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  CrtSrand(uint32_t(Seed()));
  CCrtGenerator random(CrtRandState());
  const int count = int(out.layout.octaves.size());
  for (int k = 0; k < count; ++k) {
    const int amp = out.layout.octaves[size_t(k)].amplitude;
    CImage8& image = *out.images[size_t(k)];
    for (int y = 0; y < image.Height(); ++y) {
      uint8_t* row = image.RowAddress(y);
      for (int x = 0; x < image.Width(); ++x)
        row[x] = amp == 0 ? 128 : uint8_t(128 + amp / 2 - random.Next() % amp);
    }
    ReportProgressSteps(area.progress, k, count);
  }
  CrtSetRandState(random.State());
  return true;
}

// Calls put(x, y, v) for each pixel of the region inside a w x h image, v
// the pattern's value 0..255 there.
template <class Put>
bool DrawPattern(const TFilterArea* area, int width, int height, bool sand, Put put) {
  if (!area) return false;
  TOctaveImages octaves;
  if (!MakeOctaves(*area, sand, octaves)) return false;
  const NRECT& r = area->rect;
  const int64_t xa = std::max<int64_t>(r.x, 0),
                xb = std::min<int64_t>(int64_t(r.x) + r.width, width);
  const int64_t ya = std::max<int64_t>(r.y, 0),
                yb = std::min<int64_t>(int64_t(r.y) + r.height, height);
  const auto& layout = octaves.layout.octaves;
  for (int64_t y = ya; y < yb; ++y) {
    for (int64_t x = xa; x < xb; ++x) {
      int v = 128;
      for (size_t k = 0; k < layout.size(); ++k)
        v += SampleBilinear8(*octaves.images[k], (x - r.x) * layout[k].step,
                             (y - r.y) * layout[k].step) -
             128;
      put(int(x), int(y), std::clamp(v, 0, 255));
    }
    if (r.height > 0) ReportProgressPercent(area->progress, double(y - r.y) / r.height * 100.0);
  }
  return true;
}

uint8_t MaskAt(const TFilterArea& area, int x, int y) {
  return area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY);
}

bool Pattern32(const TFilterArea* area, CImageTile32& target, uint32_t a, uint32_t b, bool sand) {
  const auto mix = [](uint32_t ca, uint32_t cb, int v, int shift) {
    return ((((ca >> shift) & 255) * uint32_t(v) + ((cb >> shift) & 255) * uint32_t(255 - v)) / 255)
           << shift;
  };
  return DrawPattern(area, target.Width(), target.Height(), sand, [&](int x, int y, int v) {
    const uint32_t colour = 0xFF000000u | mix(a, b, v, 16) | mix(a, b, v, 8) | mix(a, b, v, 0);
    if (!area->mask) {
      target.SetPixel(x, y, colour);
      return;
    }
    const uint8_t m = MaskAt(*area, x, y);
    if (m != 0) target.BlendPixel(x, y, colour, m);
  });
}

bool Pattern8(const TFilterArea* area, CImageTile8& target, uint8_t a, uint8_t b, bool sand) {
  return DrawPattern(area, target.Width(), target.Height(), sand, [&](int x, int y, int v) {
    const auto value = uint8_t((a * v + b * (255 - v)) / 255);
    if (!area->mask) {
      target.SetPixel(x, y, value);
      return;
    }
    const uint8_t m = MaskAt(*area, x, y);
    if (m != 0) target.BlendPixel(x, y, value, m);
  });
}

}  // namespace

TPatternLayout PatternLayout(int64_t width, int64_t height, bool sand) {
  TPatternLayout layout;
  const int64_t s = std::min<int64_t>(std::max<int64_t>(width, height), int64_t(1) << 30);
  int log2c = 0;
  while ((int64_t(1) << log2c) < s) ++log2c;
  layout.c = int64_t(1) << log2c;
  const int r = std::min(1 + log2c, sand ? 8 : 6);
  layout.grid = layout.c >= 512 ? 512 : layout.c >= 256 ? 256 : 128;
  const int64_t s0 = std::max<int64_t>(layout.c / layout.grid, 1) * 2;
  int amp = sand ? 255 / r * 2 : 255;
  for (int k = 0; k < r; ++k) {
    TPatternOctave o;
    o.side = int(std::min<int64_t>(s0 << k, int64_t(1) << 30));
    o.amplitude = amp;
    o.step = (int64_t(o.side) * 65536 - 65536) / layout.c;
    layout.octaves.push_back(o);
    if (!sand) amp /= 2;
  }
  return layout;
}

void SetPatternSeed(int32_t seed) { Seed() = seed; }

bool CloudPattern32(const TFilterArea* area, CImageTile32& target, uint32_t colorA,
                    uint32_t colorB) {
  return Pattern32(area, target, colorA, colorB, false);
}

bool SandPattern32(const TFilterArea* area, CImageTile32& target, uint32_t colorA,
                   uint32_t colorB) {
  return Pattern32(area, target, colorA, colorB, true);
}

bool CloudPattern8(const TFilterArea* area, CImageTile8& target, uint8_t valueA, uint8_t valueB) {
  return Pattern8(area, target, valueA, valueB, false);
}

bool SandPattern8(const TFilterArea* area, CImageTile8& target, uint8_t valueA, uint8_t valueB) {
  return Pattern8(area, target, valueA, valueB, true);
}

}  // namespace gesk
