// The motion and radial blurs, the noise and the cloud and sand patterns
// computed one pixel at a time with plain loops, beside the filters, on
// random sparse layers, regions (also starting left of or above the image),
// masks with offsets of either sign, angles, strengths and seeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "filters/CloudSand.h"
#include "filters/MotionBlur.h"
#include "filters/Noise.h"
#include "filters/RadialBlur.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// Holds slow reference versions of the filters and tests that demand equal pixels from the real
// ones. A typical test draws a source, an area and two equal targets, runs the Plain function on
// one and the filter on the other, and hands both to ExpectSame. The blurs share one tile walk and
// one line sampler and differ in the ray they supply per pixel. Noise and patterns depend on the
// order of random draws, so the loops here must take numbers in the same sequence as the filters,
// and the filter's seed must be set before it runs. Sums are cut to integers at fixed points, so
// moving a division or a truncation changes results.
constexpr int kSide = 128;

// The program's generator, on a state of its own, set to the seed at the
// start of every run of the noise and the patterns.
struct PlainRandom {
  // Unsigned on purpose: the multiplication in Next wraps modulo 2^32, which would be undefined
  // for a signed type. Negative seeds convert by the same rule.
  uint32_t state;
  explicit PlainRandom(uint32_t seed) : state(seed) {}
  int Next() {
    // The state advances before it is read, and bits 16 to 30 form the result, 0 to 32767. Seed 0
    // gives state 1 and returns 0, then state 22695478 and returns 346.
    state = state * 22695477u + 1u;
    return int((state >> 16) & 0x7FFF);
  }
};

// No mask means full effect, 255. The offsets turn layer coordinates into mask coordinates, and
// the sum may fall outside the mask; it is passed to GetPixel unchecked.
int MaskAt(const TFilterArea& a, int x, int y) {
  if (!a.mask) return 255;
  return a.mask->GetPixel(x + a.maskOffsetX, y + a.maskOffsetY);
}

// Mixes byte by byte, including alpha when there are four channels, without premultiplying. m =
// 255 returns result and m = 0 returns source exactly; between them the division truncates, so m =
// 128 with 200 over 100 gives 38300 / 255 = 150.
uint32_t BlendChannels(uint32_t result, uint32_t source, int m, int channels) {
  uint32_t out = 0;
  for (int c = 0; c < channels; ++c) {
    const uint32_t r = (result >> (8 * c)) & 0xFF, s = (source >> (8 * c)) & 0xFF;
    out |= ((m * r + (255 - m) * s) / 255) << (8 * c);
  }
  return out;
}

// Looks at the square of 2c + 1 tiles a side centred on (col, row), so c = 1 checks 3 by 3. The
// bounds are tested before HasTile, since the square runs over the layer's edges.
template <class TTiles>
bool TileNear(const TTiles& s, int col, int row, int c) {
  for (int r = row - c; r <= row + c; ++r)
    for (int q = col - c; q <= col + c; ++q)
      if (q >= 0 && r >= 0 && q < s.TileCols() && r < s.TileRows() && s.HasTile(q, r)) return true;
  return false;
}

// The sign tests must come before the division: -1 / 128 is 0 in C++, so a pixel just left of the
// layer would otherwise be taken for one in tile column 0.
bool Present(const CImageTile32& s, int x, int y) {
  return x >= 0 && y >= 0 && x < s.Width() && y < s.Height() && s.HasTile(x / kSide, y / kSide);
}
bool Present(const CImageTile8& s, int x, int y) {
  return x >= 0 && y >= 0 && x < s.Width() && y < s.Height() && s.HasTile(x / kSide, y / kSide);
}

// One pixel of either blur: the samples (x + ((i dx) >> 16), y + ((i dy) >> 16)).
template <class TTiles>
uint32_t SampleLine(const TTiles& s, int x, int y, int n, int dx, int dy, bool radial) {
  // 64-bit sums, because a colour term reaches 255 * 255 per sample and a long line takes
  // thousands of samples.
  int64_t count = 0, sA = 0, sR = 0, sG = 0, sB = 0;
  for (int i = -n; i <= n; ++i) {
    // The shift rounds towards minus infinity, not towards zero. With dx = 32768, half a pixel, i
    // = 0 and 1 both give x, while i = -1 and -2 both give x - 1. Dividing by 65536 instead would
    // move the samples on the negative side.
    const int sx = x + ((i * dx) >> 16), sy = y + ((i * dy) >> 16);
    if (!Present(s, sx, sy)) continue;
    // Counts transparent pixels of present tiles too, while samples in absent tiles or outside the
    // layer do not count. An all-zero tile that exists therefore thins the result, and a missing
    // one does not.
    ++count;
    const uint32_t p = s.GetPixel(sx, sy);
    if constexpr (std::is_same_v<TTiles, CImageTile32>) {
      const int64_t A = p >> 24;
      if (A) {
        sA += A;
        // Colour is weighted by alpha, so the colour stored under a fully transparent pixel has no
        // influence.
        sR += A * ((p >> 16) & 0xFF);
        sG += A * ((p >> 8) & 0xFF);
        sB += A * (p & 0xFF);
      }
    } else {
      sA += p;
    }
  }
  // No sample fell on a present tile, so the result is empty; this also keeps the divisions below
  // from dividing by zero.
  if (count == 0) return 0;
  if constexpr (std::is_same_v<TTiles, CImageTile32>) {
    if (sA == 0) return 0;
    (void)radial;
    // Alpha is averaged over the present samples but colour over the alpha sum. One opaque sample
    // with red 200 beside one transparent sample gives alpha 255 / 2 = 127 and red still 200.
    // Alpha may truncate to 0 while the colour bytes stay set.
    return uint32_t(sA / count) << 24 | uint32_t(sR / sA) << 16 | uint32_t(sG / sA) << 8 |
           uint32_t(sB / sA);
  } else {
    return uint32_t(sA / count);
  }
}

// The tile walk of both blurs; ray(x, y, n, dx, dy) gives the samples.
template <class TTiles, class TRay>
void PlainBlurWalk(const TFilterArea& a, const TTiles& s, TTiles& t, int reach, TRay ray) {
  constexpr int channels = std::is_same_v<TTiles, CImageTile32> ? 4 : 1;
  // Truncates towards zero: x = -100 starts at column 0, x = -300 at column -2. Columns and rows
  // outside the layer are skipped in the loop.
  const int firstCol = a.rect.x / kSide, firstRow = a.rect.y / kSide;
  // Rounds the size up to tiles and adds two, so a width of 300 walks 427 / 128 + 2 = 5 columns.
  // Whole tiles are rewritten, also where they stick out of the rectangle.
  const int cols = (a.rect.width + 127) / kSide + 2, rows = (a.rect.height + 127) / kSide + 2;
  for (int row = firstRow; row < firstRow + rows; ++row)
    for (int col = firstCol; col < firstCol + cols; ++col) {
      if (col < 0 || row < 0 || col >= s.TileCols() || row >= s.TileRows()) continue;
      // A tile with no present tile within reach is left alone in the target, whatever it held.
      // This is why the reach has to match the filter's exactly.
      if (!TileNear(s, col, row, reach)) continue;
      for (int y = row * kSide; y < (row + 1) * kSide && y < s.Height(); ++y)
        for (int x = col * kSide; x < (col + 1) * kSide && x < s.Width(); ++x) {
          int n = 0, dx = 0, dy = 0;
          ray(x, y, n, dx, dy);
          uint32_t v = SampleLine(s, x, y, n, dx, dy, false);
          const int m = MaskAt(a, x, y);
          // The mask blends towards the source pixel, not towards what the target held. Mask 0
          // thus copies the source into the target.
          if (m != 255) v = BlendChannels(v, uint32_t(s.GetPixel(x, y)), m, channels);
          t.SetPixel(x, y, typename TTiles::Pixel(v));
        }
    }
}

template <class TTiles>
void PlainMotion(const TFilterArea& a, const TTiles& s, TTiles& t, double strength, double angle) {
  // The direction as a 16.16 step of half a pixel, truncated towards zero. Angle 0 gives dx =
  // 32768 and dy = 0.
  const int dx = int(std::trunc(std::cos(angle) * 65536 / 2));
  const int dy = int(std::trunc(std::sin(angle) * 65536 / 2));
  // n half-pixel steps to either side. Strength 10 gives n = 20, which is 41 samples at offsets
  // from -10 to 10 pixels.
  const int n = int(std::trunc(2 * strength));
  // The reach follows the truncated n, so strength 63.9 (n = 127) looks one tile away and 64 (n =
  // 128) two.
  const int reach = n >= 256 ? 3 : n >= 128 ? 2 : 1;
  PlainBlurWalk(a, s, t, reach, [&](int, int, int& on, int& odx, int& ody) {
    on = n;
    odx = dx;
    ody = dy;
  });
}

// Each pixel is blurred along the line through the centre (cx, cy), and longer the further away it
// lies. The share of the strength is the distance over the layer's diagonal, capped at 1 for
// centres far outside. On a 300 by 400 layer the diagonal is 500, so a pixel 250 away at strength
// 100 gets n = 100.
template <class TTiles>
void PlainRadial(const TFilterArea& a, const TTiles& s, TTiles& t, double strength, int cx,
                 int cy) {
  const double W = s.Width(), H = s.Height();
  const double D = std::sqrt(W * W + H * H);
  // Decided by the strength itself, once for the whole layer, unlike the motion blur, which
  // decides by n. The steps lie at 128 and 256 because n can reach twice the strength.
  const int reach = strength >= 256 ? 3 : strength >= 128 ? 2 : 1;
  PlainBlurWalk(a, s, t, reach, [&](int x, int y, int& n, int& dx, int& dy) {
    double vx = double(x) - cx, vy = double(y) - cy;
    const double c = vx * vx + vy * vy;
    const double len = c == 0 ? 0.0 : std::sqrt(c);
    const double tt = std::min(len / D, 1.0);
    n = int(std::trunc(2 * strength * tt));
    // At the centre the length is 0 and a division would give NaN. The vector stays zero and n is
    // 0, so the pixel samples just itself.
    if (c != 0) {
      vx /= len;
      vy /= len;
    }
    dx = int(std::trunc(vx * 65536 / 2));
    dy = int(std::trunc(vy * 65536 / 2));
  });
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

void PlainNoise32(const TFilterArea& a, const CImageTile32& s, CImageTile32& t, double strength,
                  int mode, int seed) {
  PlainRandom rnd{uint32_t(seed)};
  // At least 1, because f is the divisor of the remainder below. f = 5 gives offsets -2 to 2, f =
  // 4 gives -2 to 1, and f = 1 gives 0.
  const int f = std::max(1, int(std::trunc(strength))), half = f / 2;
  // Clipped to the image before the loops, so pixels of the region outside it take no random
  // numbers.
  const int xa = std::max(a.rect.x, 0), xb = std::min(a.rect.x + a.rect.width, s.Width());
  const int ya = std::max(a.rect.y, 0), yb = std::min(a.rect.y + a.rect.height, s.Height());
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      const uint32_t p = s.GetPixel(x, y);
      uint32_t v = p;
      // Transparent pixels draw nothing and are copied as they are. One extra draw here would
      // shift the noise of the pixels that follow.
      if (p >> 24) {
        int o[3];
        if (mode == 0) {
          // Mode 0 takes three draws in the order red, green, blue; other modes take one and use
          // it for all three, which shifts brightness alone until a channel clamps.
          for (int& k : o) k = rnd.Next() % f - half;
        } else {
          o[0] = o[1] = o[2] = rnd.Next() % f - half;
        }
        v = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c)
          v |= uint32_t(Clamp255(int((p >> (16 - 8 * c)) & 0xFF) + o[c])) << (16 - 8 * c);
      }
      // The mask comes after the draws, so pixels with mask 0 still use up their numbers and the
      // noise elsewhere does not depend on the mask.
      const int m = MaskAt(a, x, y);
      if (m != 255) v = BlendChannels(v, p, m, 4);
      t.SetPixel(x, y, v);
    }
}

void PlainNoise8(const TFilterArea& a, const CImageTile8& s, CImageTile8& t, double strength,
                 int seed) {
  PlainRandom rnd{uint32_t(seed)};
  const int f = std::max(1, int(std::trunc(strength)));
  const int xa = std::max(a.rect.x, 0), xb = std::min(a.rect.x + a.rect.width, s.Width());
  const int ya = std::max(a.rect.y, 0), yb = std::min(a.rect.y + a.rect.height, s.Height());
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      const int p = s.GetPixel(x, y);
      // Unlike the 32-bit noise, a pixel of value 0 draws as well, so every pixel of the clipped
      // region takes exactly one number.
      uint32_t v = uint32_t(Clamp255(p + rnd.Next() % f - f / 2));
      const int m = MaskAt(a, x, y);
      if (m != 255) v = BlendChannels(v, uint32_t(p), m, 1);
      t.SetPixel(x, y, uint8_t(v));
    }
}

void PlainNoise1(const TFilterArea& a, const CImageTile1& s, CImageTile1& t, double strength,
                 int seed) {
  PlainRandom rnd{uint32_t(seed)};
  // f is the chance of a flip in 256ths: strength 64 flips about a quarter of the pixels. The cap
  // at 128 stops at one half, since flipping more would tend towards the inverted image.
  const int f = std::min(128, std::max(1, int(std::trunc(strength))));
  const int xa = std::max(a.rect.x, 0), xb = std::min(a.rect.x + a.rect.width, s.Width());
  const int ya = std::max(a.rect.y, 0), yb = std::min(a.rect.y + a.rect.height, s.Height());
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      // Drawn before the mask is looked at, so the sequence is the same with and without a mask.
      const int r = rnd.Next();
      const int bit = s.GetPixel(x, y) ^ ((r % 256) < f ? 1 : 0);
      // One bit cannot be blended, so the mask acts as a threshold. Below 128 the target keeps its
      // own pixel; the source is not copied there.
      if (!a.mask || MaskAt(a, x, y) >= 128) t.SetPixel(x, y, uint8_t(bit));
    }
}

// The bilinear sample written out from its weights; pixels outside read 0.
int PlainBilinear(const std::vector<uint8_t>& img, int side, int64_t X, int64_t Y) {
  // X and Y are 16.16 positions: the whole part picks the pixel and the top 8 bits of the fraction
  // set the weights.
  const int64_t ix = X >> 16, iy = Y >> 16;
  const int fx = int((X >> 8) & 255), fy = int((Y >> 8) & 255);
  const int w00 = ((256 - fx) * (255 - fy)) >> 8, w10 = ((fx + 1) * (255 - fy)) >> 8;
  // The last weight takes the remainder, so the four always sum to 255 in spite of the shifts.
  // With fx = 128 and fy = 0 they are 127, 128, 0 and 0; with both 0 the first is 255 and the
  // sample is exact.
  const int w01 = ((256 - fx) * fy) >> 8, w11 = 255 - w00 - w10 - w01;
  auto p = [&](int64_t x, int64_t y) -> int {
    return x < 0 || y < 0 || x >= side || y >= side ? 0 : img[size_t(y * side + x)];
  };
  return (w00 * p(ix, iy) + w10 * p(ix + 1, iy) + w01 * p(ix, iy + 1) + w11 * p(ix + 1, iy + 1)) /
         255;
}

// v of every pixel of the region, row by row.
std::vector<int> PlainPatternValues(int w, int h, bool sand, int seed) {
  const int64_t S = std::max(w, h);
  // The smallest power of two not below the longer side: 300 gives 512, and 1 stays 1.
  int64_t c = 1;
  while (c < S) c *= 2;
  int r = 1;
  // r becomes log2(c) + 1, 10 for c = 512, and is then capped at 8 octaves for sand or 6 for
  // clouds.
  for (int64_t k = c; k > 1; k /= 2) ++r;
  r = std::min(r, sand ? 8 : 6);
  const int g = c >= 512 ? 512 : c >= 256 ? 256 : 128;
  // The side of the first octave is 2 up to c = 512 and doubles with c beyond that, so 1024 gives
  // 4 and 32768 gives 128.
  const int64_t s0 = std::max<int64_t>(c / g, 1) * 2;
  PlainRandom rnd{uint32_t(seed)};
  std::vector<std::vector<uint8_t>> oct(static_cast<size_t>(r));
  std::vector<int64_t> step(static_cast<size_t>(r)), side(static_cast<size_t>(r));
  // Sand gives its octaves equal weight, with 8 octaves 255 / 8 * 2 = 62. The integer division
  // comes first, so writing 255 * 2 / r would give 63.
  int amp = sand ? 255 / r * 2 : 255;
  for (int k = 0; k < r; ++k) {
    side[k] = s0 << k;
    // Spreads side - 1 grid intervals over c pixels. As pixel indexes stay below c, positions stay
    // below side - 1, and the right and lower neighbours are still inside the grid.
    step[k] = (side[k] * 65536 - 65536) / c;
    oct[k].resize(size_t(side[k] * side[k]));
    // An octave is filled completely, row by row, before the next one draws. Amplitude 255 gives 1
    // to 255 and 62 gives 98 to 159, so the values fit a byte.
    for (auto& v : oct[k]) v = uint8_t(amp == 0 ? 128 : 128 + amp / 2 - rnd.Next() % amp);
    if (!sand) amp /= 2;
  }
  std::vector<int> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v = 128;
      // 128 is the neutral level, so it is taken off every sample and counted once. The sum can
      // leave the byte range and is clamped only at the end.
      for (int k = 0; k < r; ++k)
        v += PlainBilinear(oct[k], int(side[k]), x * step[k], y * step[k]) - 128;
      out.push_back(Clamp255(v));
    }
  return out;
}

// Values are indexed from the region's corner, so the pattern moves with the region. Nothing is
// clipped here: coordinates outside the image go to its pixel methods as they stand.
void PlainPattern32(const TFilterArea& a, CImageTile32& t, bool sand, int seed, uint32_t A,
                    uint32_t B) {
  const std::vector<int> v = PlainPatternValues(a.rect.width, a.rect.height, sand, seed);
  for (int y = 0; y < a.rect.height; ++y)
    for (int x = 0; x < a.rect.width; ++x) {
      const uint32_t k = uint32_t(v[size_t(y * a.rect.width + x)]);
      // Opaque from the start; the loop covers the three colour bytes, so the alpha of A and B is
      // ignored. Value 255 gives A and 0 gives B.
      uint32_t col = 0xFF000000u;
      for (int sh = 0; sh < 24; sh += 8)
        col |= ((((A >> sh) & 0xFF) * k + ((B >> sh) & 0xFF) * (255 - k)) / 255) << sh;
      const int X = a.rect.x + x, Y = a.rect.y + y;
      if (a.mask) {
        // 0 keeps the pixel (a blend at 0 would still write the colour
        // under alpha 0 into a transparent pixel).
        if (const int m = MaskAt(a, X, Y)) t.BlendPixel(X, Y, col, uint8_t(m));
      } else {
        t.SetPixel(X, Y, col);
      }
    }
}

void PlainPattern8(const TFilterArea& a, CImageTile8& t, bool sand, int seed, int A, int B) {
  const std::vector<int> v = PlainPatternValues(a.rect.width, a.rect.height, sand, seed);
  for (int y = 0; y < a.rect.height; ++y)
    for (int x = 0; x < a.rect.width; ++x) {
      const int k = v[size_t(y * a.rect.width + x)];
      const int val = (A * k + B * (255 - k)) / 255;
      const int X = a.rect.x + x, Y = a.rect.y + y;
      const int m = MaskAt(a, X, Y);
      // Patterns have no source image, so the mask blends with the target's present pixel. At m =
      // 0 this works out to that pixel unchanged.
      t.SetPixel(X, Y, uint8_t(m == 255 ? val : (m * val + (255 - m) * t.GetPixel(X, Y)) / 255));
    }
}

// ---- random inputs

template <class TTiles>
void RandomSparse(refrandom::Rng& g, TTiles& img, int w, int h, double tileChance) {
  img.Resize(w, h);
  for (int row = 0; row < img.TileRows(); ++row)
    for (int col = 0; col < img.TileCols(); ++col) {
      if (!g.Chance(tileChance)) continue;
      const int kind = g.Int(0, 3);  // 0 opaque, 1 mixed, 2 sparse, 3 all zero (present)
      // Created before the pixels are chosen, so kind 3 leaves a tile that exists but holds no
      // written pixel. The blurs count such a tile's samples.
      img.GetOrCreateTile(col, row);
      for (int y = row * kSide; y < std::min((row + 1) * kSide, h); ++y)
        for (int x = col * kSide; x < std::min((col + 1) * kSide, w); ++x) {
          if (kind == 3 || (kind == 2 && !g.Chance(0.05))) continue;
          uint32_t p;
          if constexpr (std::is_same_v<TTiles, CImageTile32>) {
            const uint32_t rgb = uint32_t(g.Int(0, 0xFFFFFF));
            // Random colour is kept under alpha 0, which shows up a filter that lets hidden colour
            // leak into its sums.
            const uint32_t alpha = kind == 0 ? 255u : uint32_t(g.Chance(0.3) ? 0 : g.Int(0, 255));
            p = alpha << 24 | rgb;
          } else if constexpr (std::is_same_v<TTiles, CImageTile8>) {
            p = uint32_t(g.Int(0, 255));
          } else {
            p = uint32_t(g.Int(0, 1));
          }
          img.SetPixel(x, y, typename TTiles::Pixel(p));
        }
    }
}

// area.mask may point at the mask member beside it. A copy would still point into the object it
// came from, so the tests pass it by reference.
struct RandomArea {
  TFilterArea area;
  CImageTile8 mask;
};

void FillArea(refrandom::Rng& g, RandomArea& ra, int w, int h) {
  ra.area = TFilterArea();
  // Drawn into named values one by one. C++ leaves the evaluation order of function arguments
  // open, so drawing inside the call could give other cases from the same seed on another
  // compiler.
  const int rectX = g.Int(-300, w);
  const int rectY = g.Int(-300, h);
  const int rectW = g.Int(0, w + 300);
  const int rectH = g.Int(0, h + 300);
  ra.area.rect = NRECT(rectX, rectY, rectW, rectH);
  if (g.Chance(0.5)) {
    const int randomSparseW = g.Int(1, w + 200);
    const int randomSparseH = g.Int(1, h + 200);
    RandomSparse(g, ra.mask, randomSparseW, randomSparseH, 0.6);
    // Whole areas of 0 and 255 beside the random values.
    for (int y = 0; y < ra.mask.Height(); y += 3)
      for (int x = 0; x < ra.mask.Width(); ++x)
        if (ra.mask.HasTile(x / kSide, y / kSide)) ra.mask.SetPixel(x, y, (x / 37) % 2 ? 255 : 0);
    ra.area.mask = &ra.mask;
    ra.area.maskOffsetX = g.Int(-150, 150);
    ra.area.maskOffsetY = g.Int(-150, 150);
  }
}

template <class TTiles>
void ExpectSame(const TTiles& want, const TTiles& got, const char* what, int cs) {
  // ASSERT leaves this helper, not the calling test, which goes on with its next case.
  ASSERT_EQ(want.Width(), got.Width());
  int bad = 0;
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x)
      if (want.GetPixel(x, y) != got.GetPixel(x, y) && bad++ < 3)
        ADD_FAILURE() << what << " case " << cs << " at (" << x << ", " << y << "): want "
                      << std::hex << uint32_t(want.GetPixel(x, y)) << " got "
                      << uint32_t(got.GetPixel(x, y));
  EXPECT_EQ(bad, 0) << what << " case " << cs;
}

// A target already holding other pixels shows which ones the blur writes.
template <class TTiles>
void StartTarget(refrandom::Rng& g, TTiles& a, TTiles& b, const TTiles& src) {
  if (g.Chance(0.5)) {
    RandomSparse(g, a, src.Width(), src.Height(), 0.5);
  } else {
    a.Assign(src);
  }
  // Both targets must start equal; otherwise pixels neither side writes would be reported as
  // differences.
  b.Assign(a);
}

TEST(BlurNoisePatternReference, MotionBlurMatchesThePlainLoop) {
  refrandom::Rng g(5701);
  const int cases = refrandom::Cases(40);
  for (int cs = 0; cs < cases; ++cs) {
    // Mostly short reaches; now and then the two- and three-tile reaches,
    // and on small layers more samples than the per-tile sums hold.
    const bool huge = g.Chance(0.1);
    const int w = g.Int(1, huge ? 60 : 420), h = g.Int(1, huge ? 60 : 420);
    // The reach's steps (n = 128 and 256) now and then exactly.
    const double edges[] = {63.9, 64, 127.9, 128};
    // The chances are tried in order, each on what the earlier ones left over. The huge range
    // gives n from 1020 to 1400, so up to 2801 samples per pixel, on layers that fit in one tile.
    const double strength = huge             ? g.Real(510, 700)
                            : g.Chance(0.1)  ? edges[g.Int(0, 3)]
                            : g.Chance(0.15) ? g.Real(60, 130)
                                             : g.Real(0, 20);
    // Multiples of 45 degrees hit the axes, where one step component truncates to 0, and the
    // diagonals.
    const double angle = g.Chance(0.3) ? g.Int(0, 7) * M_PI / 4 : g.Real(-7, 7);
    RandomArea ra;
    FillArea(g, ra, w, h);
    if (g.Chance(0.5)) {
      CImageTile32 src, want, got;
      RandomSparse(g, src, w, h, huge ? 1.0 : 0.25);
      StartTarget(g, want, got, src);
      PlainMotion(ra.area, src, want, strength, angle);
      MotionBlurFrom32(&ra.area, src, got, strength, angle);
      ExpectSame(want, got, "motion32", cs);
    } else {
      CImageTile8 src, want, got;
      RandomSparse(g, src, w, h, huge ? 1.0 : 0.25);
      StartTarget(g, want, got, src);
      PlainMotion(ra.area, src, want, strength, angle);
      MotionBlurFrom8(&ra.area, src, got, strength, angle);
      ExpectSame(want, got, "motion8", cs);
    }
  }
}

TEST(BlurNoisePatternReference, MotionBlurTilesBlursInPlace) {
  refrandom::Rng g(5702);
  for (int cs = 0; cs < refrandom::Cases(10); ++cs) {
    const int w = g.Int(1, 300), h = g.Int(1, 300);
    const double strength = g.Real(0, 12), angle = g.Real(-4, 4);
    RandomArea ra;
    FillArea(g, ra, w, h);
    CImageTile32 src, want, got;
    RandomSparse(g, src, w, h, 0.3);
    want.Assign(src);
    got.Assign(src);
    PlainMotion(ra.area, src, want, strength, angle);
    // got is source and target at once, while want was computed from the untouched src. Equality
    // means that no blurred pixel was read back as input.
    MotionBlurTiles32(&ra.area, got, strength, angle);
    ExpectSame(want, got, "motionTiles32", cs);
  }
}

// The sample offsets and rays themselves, over many more directions and
// lengths than the images above can afford: a step rounded instead of
// truncated, or a unit vector worked out another way, moves a sample now
// and then.
TEST(BlurNoisePatternReference, OffsetsAndRaysMatchTheFormulas) {
  refrandom::Rng g(5707);
  std::vector<TBlurOffset> got;
  for (int cs = 0; cs < refrandom::Cases(3000); ++cs) {
    // Whole numbers make 2 * s exact, and random reals test its truncation. n stays at or below
    // 256.
    const double s = g.Chance(0.5) ? g.Real(0, 128) : g.Int(0, 128);
    const double angle = g.Real(-10, 10);
    MotionBlurOffsets(s, angle, got);
    const int dx = int(std::trunc(std::cos(angle) * 65536 / 2));
    const int dy = int(std::trunc(std::sin(angle) * 65536 / 2));
    const int n = int(std::trunc(2 * s));
    // Must hold before the loop below, which uses i + n as index; the offset for i = 0 sits in the
    // middle, at n.
    ASSERT_EQ(got.size(), size_t(2 * n + 1)) << cs;
    for (int i = -n; i <= n; ++i) {
      ASSERT_EQ(got[size_t(i + n)].x, (i * dx) >> 16) << cs << " " << i;
      ASSERT_EQ(got[size_t(i + n)].y, (i * dy) >> 16) << cs << " " << i;
    }
  }
  for (int cs = 0; cs < refrandom::Cases(20000); ++cs) {
    const int w = g.Int(1, 32760), h = g.Int(1, 32760);
    const double D = std::sqrt(double(w) * w + double(h) * h);
    const double s = g.Chance(0.5) ? g.Real(0, 256) : g.Int(1, 256);
    const int x = g.Int(0, w - 1), y = g.Int(0, h - 1);
    // Centres may lie far outside the layer, so distances beyond the diagonal D occur and the cap
    // at 1 takes effect.
    const int cx = g.Int(-40000, 70000), cy = g.Int(-40000, 70000);
    int n = 0, dx = 0, dy = 0;
    // The plain ray of the blur above.
    [&] {
      double vx = double(x) - cx, vy = double(y) - cy;
      const double c = vx * vx + vy * vy;
      const double len = c == 0 ? 0.0 : std::sqrt(c);
      n = int(std::trunc(2 * s * std::min(len / D, 1.0)));
      if (c != 0) {
        vx /= len;
        vy /= len;
      }
      dx = int(std::trunc(vx * 65536 / 2));
      dy = int(std::trunc(vy * 65536 / 2));
    }();
    // Takes D ready-made, so the diagonal is worked out once per layer and not per pixel.
    const TRadialRay ray = RadialRayAt(s, D, x, y, cx, cy);
    ASSERT_EQ(ray.n, n) << cs;
    ASSERT_EQ(ray.dx, dx) << cs;
    ASSERT_EQ(ray.dy, dy) << cs;
  }
}

// One present tile at the left of a row of five, a target holding other
// pixels everywhere: a tile is rewritten (to nothing, when no sample counts)
// exactly when it lies within the reach, which steps at n = 128 and 256.
TEST(BlurNoisePatternReference, ReachStepsAtTheirExactStrengths) {
  CImageTile32 src;
  src.Resize(5 * kSide, 40);
  // One opaque pixel per column along a diagonal, which creates tile column 0 and no other. The
  // largest product, 127 * 0x10203, stays within 24 bits and leaves the alpha byte alone.
  for (int x = 0; x < kSide; ++x) src.SetPixel(x, x % 40, 0xFF000000u | uint32_t(x * 0x10203));
  TFilterArea a;
  a.rect = NRECT(0, 0, src.Width(), src.Height());
  for (const bool radial : {false, true})
    for (const double s : {63.9, 64.0, 127.9, 128.0, 255.9, 256.0}) {
      // Motion reaches its last step at 128, where n = 256; the larger strengths are there for the
      // radial steps.
      if (!radial && s > 128) continue;
      CImageTile32 want, got;
      want.Resize(src.Width(), src.Height());
      // A fill that differs from empty, so a tile cleared by the blur can be told from one left
      // alone. At reach 3, columns 0 to 3 are rewritten and column 4 keeps the fill.
      want.FillAll(0x80402010u);
      got.Assign(want);
      if (radial) {
        PlainRadial(a, src, want, s, 0, 20);
        RadialBlurFrom32(&a, src, got, s, 0, 20);
      } else {
        PlainMotion(a, src, want, s, 0.0);
        MotionBlurFrom32(&a, src, got, s, 0.0);
      }
      // The case number is the strength times ten, so 640 in a message means 64.0.
      ExpectSame(want, got, radial ? "radial reach" : "motion reach", int(s * 10));
    }
}

TEST(BlurNoisePatternReference, RadialBlurMatchesThePlainLoop) {
  refrandom::Rng g(5703);
  const int cases = refrandom::Cases(40);
  for (int cs = 0; cs < cases; ++cs) {
    const bool huge = g.Chance(0.1);
    const int w = g.Int(1, huge ? 60 : 420), h = g.Int(1, huge ? 60 : 420);
    const double edges[] = {127.9, 128, 255.9, 256};
    // The huge strengths allow n up to 2800. The edges sit at 128 and 256, twice those of the
    // motion test, because the radial reach goes by strength.
    const double strength = huge            ? g.Real(1000, 1400)
                            : g.Chance(0.1) ? edges[g.Int(0, 3)]
                            : g.Chance(0.2) ? g.Real(120, 300)
                                            : g.Real(0, 60);
    // The centre inside, on the edge or well outside the layer.
    const int cx = g.Chance(0.3) ? g.Int(-2000, 2000) : g.Int(0, w);
    const int cy = g.Chance(0.3) ? g.Int(-2000, 2000) : g.Int(0, h);
    RandomArea ra;
    FillArea(g, ra, w, h);
    if (g.Chance(0.5)) {
      CImageTile32 src, want, got;
      RandomSparse(g, src, w, h, huge ? 1.0 : 0.25);
      StartTarget(g, want, got, src);
      PlainRadial(ra.area, src, want, strength, cx, cy);
      RadialBlurFrom32(&ra.area, src, got, strength, cx, cy);
      ExpectSame(want, got, "radial32", cs);
    } else {
      CImageTile8 src, want, got;
      RandomSparse(g, src, w, h, huge ? 1.0 : 0.25);
      StartTarget(g, want, got, src);
      PlainRadial(ra.area, src, want, strength, cx, cy);
      RadialBlurFrom8(&ra.area, src, got, strength, cx, cy);
      ExpectSame(want, got, "radial8", cs);
    }
  }
}

TEST(BlurNoisePatternReference, NoiseMatchesThePlainLoop) {
  refrandom::Rng g(5704);
  for (int cs = 0; cs < refrandom::Cases(60); ++cs) {
    const int w = g.Int(1, 330), h = g.Int(1, 330);
    // The whole numbers 1 to 3 cover the smallest ranges, where f = 1 adds nothing in 8 and 32
    // bits but still flips some single bits. Strengths up to 600 drive channels into the clamp.
    const double strength = g.Chance(0.2) ? g.Int(1, 3) : g.Real(0, 600);
    const int seed = g.Int(-100000, 100000);
    RandomArea ra;
    FillArea(g, ra, w, h);
    // The filter gets its seed here, while the Plain functions receive the same number as an
    // argument; both must use the same one for the draws to agree.
    SetNoiseSeed(seed);
    switch (g.Int(0, 2)) {
      case 0: {
        const int mode = g.Int(0, 1);
        CImageTile32 src, want, got;
        RandomSparse(g, src, w, h, 0.4);
        StartTarget(g, want, got, src);
        PlainNoise32(ra.area, src, want, strength, mode, seed);
        NoiseFrom32(&ra.area, src, got, strength, mode);
        ExpectSame(want, got, "noise32", cs);
        break;
      }
      case 1: {
        CImageTile8 src, want, got;
        RandomSparse(g, src, w, h, 0.4);
        StartTarget(g, want, got, src);
        PlainNoise8(ra.area, src, want, strength, seed);
        NoiseFrom8(&ra.area, src, got, strength);
        ExpectSame(want, got, "noise8", cs);
        break;
      }
      default: {
        CImageTile1 src, want, got;
        RandomSparse(g, src, w, h, 0.4);
        StartTarget(g, want, got, src);
        PlainNoise1(ra.area, src, want, strength, seed);
        NoiseFrom1(&ra.area, src, got, strength);
        ExpectSame(want, got, "noise1", cs);
        break;
      }
    }
  }
}

TEST(BlurNoisePatternReference, NoiseTilesKeepsTransparentAreasWithoutTiles) {
  refrandom::Rng g(5705);
  for (int cs = 0; cs < refrandom::Cases(10); ++cs) {
    const int w = g.Int(1, 500), h = g.Int(1, 500), seed = g.Int(0, 1 << 30);
    CImageTile32 src, want, got;
    RandomSparse(g, src, w, h, 0.3);
    want.Assign(src);
    got.Assign(src);
    TFilterArea a;
    a.rect = NRECT(0, 0, w, h);
    SetNoiseSeed(seed);
    PlainNoise32(a, src, want, 64, 1, seed);
    NoiseTiles32(&a, got, 64, 1);
    ExpectSame(want, got, "noiseTiles32", cs);
    for (int row = 0; row < src.TileRows(); ++row)
      for (int col = 0; col < src.TileCols(); ++col)
        if (!src.HasTile(col, row)) {
          EXPECT_FALSE(got.HasTile(col, row)) << cs;
        }
  }
}

TEST(BlurNoisePatternReference, PatternsMatchThePlainSum) {
  refrandom::Rng g(5706);
  for (int cs = 0; cs < refrandom::Cases(30); ++cs) {
    // Mostly small regions; some whose longer side crosses 256 or 512.
    const int rw = g.Chance(0.2) ? g.Int(250, 700) : g.Int(1, 140);
    const int rh = g.Chance(0.2) ? g.Int(250, 600) : g.Int(1, 140);
    const int w = g.Int(1, 500), h = g.Int(1, 500), seed = g.Int(0, 1 << 30);
    const bool sand = g.Chance(0.5);
    RandomArea ra;
    FillArea(g, ra, w, h);
    const int x = g.Int(-200, w);
    const int y = g.Int(-200, h);
    // Replaces the rectangle from FillArea but keeps its mask and offsets. The size now varies
    // independently of the image, because the longer side decides the octaves.
    ra.area.rect = NRECT(x, y, rw, rh);
    SetPatternSeed(seed);
    if (g.Chance(0.5)) {
      const uint32_t A = uint32_t(g.Int(0, 0x7FFFFFFF)), B = uint32_t(g.Int(0, 0x7FFFFFFF));
      CImageTile32 want, got;
      RandomSparse(g, want, w, h, 0.4);
      // The patterns draw over what is there, so both targets start from the same random picture.
      got.Assign(want);
      PlainPattern32(ra.area, want, sand, seed, A, B);
      // The generators report success as a bool; a false return ends the test before the pixels
      // are compared.
      ASSERT_TRUE(sand ? SandPattern32(&ra.area, got, A, B) : CloudPattern32(&ra.area, got, A, B));
      ExpectSame(want, got, sand ? "sand32" : "cloud32", cs);
    } else {
      const int A = g.Int(0, 255), B = g.Int(0, 255);
      CImageTile8 want, got;
      RandomSparse(g, want, w, h, 0.4);
      got.Assign(want);
      PlainPattern8(ra.area, want, sand, seed, A, B);
      ASSERT_TRUE(sand ? SandPattern8(&ra.area, got, uint8_t(A), uint8_t(B))
                       : CloudPattern8(&ra.area, got, uint8_t(A), uint8_t(B)));
      ExpectSame(want, got, sand ? "sand8" : "cloud8", cs);
    }
  }
}

}  // namespace
}  // namespace gesk
