// Cloud and sand patterns: octaves of random values sampled bilinearly and
// summed per pixel.

#include "filters/CloudSand.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/CrtRandom.h"
#include "base/Progress.h"
#include "image/Bilinear.h"
#include "image/Image8.h"

namespace gesk {

namespace {

// Draws cloud and sand patterns by summing several square images of random values, each stretched
// over the region at its own scale. PatternLayout derives the sizes, amplitudes and steps,
// MakeOctaves fills the images from the seed kept here, and DrawPattern adds them up row by row
// into values 0 to 255. Pattern32 and Pattern8 turn those values into a mix of two colours or
// greys and write them, through the mask if there is one. The seed is shared by all patterns and
// has to be set before the drawing call it is meant for.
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
  // Reseeding on each call makes the same seed and region size give the same pattern. It comes
  // after the allocations, so a failure there leaves the random state alone.
  CrtSrand(uint32_t(Seed()));
  CCrtGenerator random(CrtRandState());
  const int count = int(out.layout.octaves.size());
  for (int k = 0; k < count; ++k) {
    const int amp = out.layout.octaves[size_t(k)].amplitude;
    CImage8& image = *out.images[size_t(k)];
    // Values are drawn octave by octave, row by row; another order would change the pattern of a
    // given seed. Amplitude 255 gives 1 to 255 and amplitude 62 gives 98 to 159, both around 128.
    // The test for 0 avoids a modulo by zero.
    for (int y = 0; y < image.Height(); ++y) {
      uint8_t* row = image.RowAddress(y);
      for (int x = 0; x < image.Width(); ++x)
        row[x] = amp == 0 ? 128 : uint8_t(128 + amp / 2 - random.Next() % amp);
    }
    ReportProgressSteps(area.progress, k, count);
  }
  // The local generator advanced on its own, so its state is handed back for later users of the
  // shared one.
  CrtSetRandState(random.State());
  return true;
}

// Adds one octave's bilinear samples (SampleBilinear8 at (x - x0) x step,
// (y - y0) x step, less 128) to a row of sums, for n pixels from x - x0 =
// dx: the row's weights and source rows are taken once.
void AddOctaveRow(const CImage8& image, int64_t step, int64_t dx, int64_t dy, int n, int* sums) {
  const int64_t Y = dy * step;
  const int iy = FixedPixel(Y), fy = FixedFraction(Y);
  const uint8_t* row0 = image.RowAddress(iy);
  const uint8_t* row1 = image.RowAddress(iy + 1);
  const int side = image.Width();
  // Neighbours outside the octave image read as 0 instead of reaching past the row.
  const auto at = [side](const uint8_t* row, int ix) {
    return row && ix >= 0 && ix < side ? int(row[ix]) : 0;
  };
  int64_t X = dx * step;
  for (int i = 0; i < n; ++i, X += step) {
    const int ix = FixedPixel(X);
    const TBilinearWeights w = BilinearWeights(FixedFraction(X), fy);
    // Taking off 128 leaves a signed deviation, so octaves can be added in turn to a sum that
    // starts at 128.
    sums[i] += (w.w00 * at(row0, ix) + w.w10 * at(row0, ix + 1) + w.w01 * at(row1, ix) +
                w.w11 * at(row1, ix + 1)) /
                   255 -
               128;
  }
}

// Calls putRow(x, y, n, v) for each row of the region inside a w x h image,
// v holding the pattern's values 0..255 of its n pixels from x.
template <class PutRow>
bool DrawPattern(const TFilterArea* area, int width, int height, bool sand, PutRow putRow) {
  if (!area) return false;
  TOctaveImages octaves;
  if (!MakeOctaves(*area, sand, octaves)) return false;
  const NRECT& r = area->rect;
  // Clips in 64 bits, because x + width may exceed the int range. A region wholly outside the
  // image draws nothing and still returns true.
  const int64_t xa = std::max<int64_t>(r.x, 0),
                xb = std::min<int64_t>(int64_t(r.x) + r.width, width);
  const int64_t ya = std::max<int64_t>(r.y, 0),
                yb = std::min<int64_t>(int64_t(r.y) + r.height, height);
  const int n = int(std::max<int64_t>(xb - xa, 0));
  std::vector<int> sums(size_t(n) + 1);
  std::vector<uint8_t> values(size_t(n) + 1);
  const auto& layout = octaves.layout.octaves;
  for (int64_t y = ya; y < yb; ++y) {
    std::fill(sums.begin(), sums.end(), 128);
    // Offsets count from the region's corner, not the image's: with r.x = -10 the first visible
    // pixel samples at dx 10, so clipping does not shift the pattern.
    for (size_t k = 0; k < layout.size(); ++k)
      AddOctaveRow(*octaves.images[k], layout[k].step, xa - r.x, y - r.y, n, sums.data());
    // The deviations of several octaves can add up beyond a byte, hence the clamp.
    for (int i = 0; i < n; ++i) values[size_t(i)] = uint8_t(std::clamp(sums[size_t(i)], 0, 255));
    if (n > 0) putRow(int(xa), int(y), n, values.data());
    if (r.height > 0) ReportProgressPercent(area->progress, double(y - r.y) / r.height * 100.0);
  }
  return true;
}

// Needs a mask; both callers test area.mask first.
uint8_t MaskAt(const TFilterArea& area, int x, int y) {
  return area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY);
}

bool Pattern32(const TFilterArea* area, CImageTile32& target, uint32_t a, uint32_t b, bool sand) {
  const auto mix = [](uint32_t ca, uint32_t cb, int v, int shift) {
    return ((((ca >> shift) & 255) * uint32_t(v) + ((cb >> shift) & 255) * uint32_t(255 - v)) / 255)
           << shift;
  };
  // One entry per pattern value: 255 gives colour a and 0 gives b, with the alpha of both ignored.
  // Channels 200 and 100 at v = 51 give (200 x 51 + 100 x 204) / 255 = 120.
  uint32_t colours[256];
  for (int v = 0; v < 256; ++v)
    colours[v] = 0xFF000000u | mix(a, b, v, 16) | mix(a, b, v, 8) | mix(a, b, v, 0);
  constexpr int kSide = CImageTile32::kTileSide;
  return DrawPattern(
      area, target.Width(), target.Height(), sand, [&](int x0, int y, int n, const uint8_t* v) {
        if (area->mask) {
          for (int i = 0; i < n; ++i) {
            const uint8_t m = MaskAt(*area, x0 + i, y);
            if (m != 0) target.BlendPixel(x0 + i, y, colours[v[i]], m);
          }
          return;
        }
        // Opaque colours: every tile under the row is made.
        for (int i = 0; i < n;) {
          // Ends the run at the tile border: x0 = 100 and n = 200 give runs ending at i = 28, 156
          // and 200, so each tile is looked up once per row.
          const int x = x0 + i, end = std::min(n, (x / kSide + 1) * kSide - x0);
          uint32_t* row = target.GetOrCreateTile(x / kSide, y / kSide)->RowAddress(y % kSide);
          for (; i < end; ++i) row[(x0 + i) % kSide] = colours[v[i]];
        }
      });
}

bool Pattern8(const TFilterArea* area, CImageTile8& target, uint8_t a, uint8_t b, bool sand) {
  return DrawPattern(area, target.Width(), target.Height(), sand,
                     [&](int x0, int y, int n, const uint8_t* v) {
                       for (int i = 0; i < n; ++i) {
                         const auto value = uint8_t((a * v[i] + b * (255 - v[i])) / 255);
                         if (!area->mask) {
                           target.SetPixel(x0 + i, y, value);
                           continue;
                         }
                         const uint8_t m = MaskAt(*area, x0 + i, y);
                         if (m != 0) target.BlendPixel(x0 + i, y, value, m);
                       }
                     });
}

}  // namespace

// The layout is square, built on the longer side rounded up to a power of two. A region 600 wide
// and no taller gives c = 1024, grid 512 and s0 = 4, so cloud octaves have sides 4, 8, 16, 32, 64
// and 128.
TPatternLayout PatternLayout(int64_t width, int64_t height, bool sand) {
  TPatternLayout layout;
  const int64_t s = std::min<int64_t>(std::max<int64_t>(width, height), int64_t(1) << 30);
  int log2c = 0;
  while ((int64_t(1) << log2c) < s) ++log2c;
  layout.c = int64_t(1) << log2c;
  // Small regions get fewer octaves; a size of 0 or 1 still gets one, which keeps the division by
  // r valid.
  const int r = std::min(1 + log2c, sand ? 8 : 6);
  layout.grid = layout.c >= 512 ? 512 : layout.c >= 256 ? 256 : 128;
  const int64_t s0 = std::max<int64_t>(layout.c / layout.grid, 1) * 2;
  // Sand octaves all weigh the same, 62 each when there are eight, while cloud amplitudes halve
  // from 255 to 127, 63 and so on, so the coarse shapes dominate.
  int amp = sand ? 255 / r * 2 : 255;
  for (int k = 0; k < r; ++k) {
    TPatternOctave o;
    o.side = int(std::min<int64_t>(s0 << k, int64_t(1) << 30));
    o.amplitude = amp;
    // Spreads side - 1 intervals over c pixels in 16.16 fixed point, so the right and lower
    // neighbours stay inside the image. Side 4 with c = 1024 gives 3 x 65536 / 1024 = 192.
    o.step = (int64_t(o.side) * 65536 - 65536) / layout.c;
    layout.octaves.push_back(o);
    if (!sand) amp /= 2;
  }
  return layout;
}

// Only stores the seed; the generator takes it when the next pattern is made.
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
