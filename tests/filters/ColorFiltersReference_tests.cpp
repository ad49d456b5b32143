// The colour filters, the levels gamma and the layer histograms worked out
// the plain way, one pixel at a time, beside the engine: random layers with
// missing tiles and translucent pixels, random regions, no mask, a mask in
// line with the tiles and masks at offsets of either sign.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "base/Parallel.h"
#include "filters/ColorFilters.h"
#include "filters/LayerHistogram.h"
#include "filters/LevelsGamma.h"
#include "filters/LookupTable.h"
#include "filters/MonoFilters.h"
#include "filters/TableFilters.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// Checks the engine's pixel filters, its gamma and levels table and its histograms against small
// integer models that share no arithmetic with them. For whole layers, Compare makes a random
// layer and area, copies the layer twice, lets RefApply write the expected copy and the engine
// filter the other, then compares every pixel inside the layer. RefApply walks tiles and applies
// the mask, while the pixel rule is handed in as a function, so a rule can also be tested by
// itself. Seeds are fixed and one generator feeds a whole run, so adding or moving a draw changes
// all later cases.
int A(uint32_t p) { return int(p >> 24); }
int R(uint32_t p) { return int(p >> 16) & 0xFF; }
int G(uint32_t p) { return int(p >> 8) & 0xFF; }
int B(uint32_t p) { return int(p) & 0xFF; }
uint32_t Argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// ---- pixel rules, written out from their descriptions ----

uint32_t OverOpaque(uint32_t t, uint32_t c, int o) {
  // The alpha of c times the opacity o gives the weight h, while t counts as opaque and keeps its
  // own alpha. Products are divided by 255 in integers: a = 255 and o = 63 give h = 63, and red
  // over grey 128 then gives 159 for red and 96 for the other two channels.
  const int a = A(c);
  if (o == 0 || a == 0) return t;
  if (a == 255 && o == 255) return Argb(A(t), R(c), G(c), B(c));
  const int h = o == 255 ? a : (a * o + ((a * o + 1) >> 8) + 1) >> 8;
  auto ch = [&](int cc, int tc) {
    const int u = cc * h + tc * (255 - h) + 1;
    return ((u >> 8) + u) >> 8;
  };
  return Argb(A(t), ch(R(c), R(t)), ch(G(c), G(t)), ch(B(c), B(t)));
}

uint32_t AddScaled(uint32_t t, uint32_t c, int o, int sign) {
  const int a = A(c);
  // k scales the colour by its alpha and the opacity together. With a = 255 and o = 63, k is 63,
  // so a channel of 255 moves the target by 63 and a channel of 0 leaves it alone.
  const int k = (a * o + ((a * o + 1) >> 8) + 1) >> 8;
  if (k == 0) return t;
  auto ch = [&](int cc, int tc) {
    const int x = cc * k + 1;
    // The sign is applied after the shift, so adding and subtracting move a channel by the same
    // amount before the clamp: 128 goes to 191 or to 65.
    return std::clamp(tc + sign * ((x + x / 256) >> 8), 0, 255);
  };
  return Argb(A(t), ch(R(c), R(t)), ch(G(c), G(t)), ch(B(c), B(t)));
}

void ToHsv(uint32_t p, int& hue, int& s, int& v) {
  const int r = R(p), g = G(p), b = B(p);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  v = mx;
  // Saturation is in thousandths. It is 0 exactly when the three channels are equal, since the
  // smallest difference still gives 1000 / 255 = 3. Returning on 0 therefore also keeps mx - mn
  // from being a zero divisor below.
  s = mx ? (mx - mn) * 1000 / mx : 0;
  if (s == 0) {
    hue = -1;
    return;
  }
  // Red is tested first, so a tie for the maximum goes to red, then to green. Only the red branch
  // can go negative: magenta gives -100, which becomes -600 and then 3000.
  if (r == mx)
    hue = (g - b) * 100 / (mx - mn);
  else if (g == mx)
    hue = (b - r) * 100 / (mx - mn) + 200;
  else
    hue = (r - g) * 100 / (mx - mn) + 400;
  // Hue is in tenths of a degree, but the division has already truncated, so it moves in steps of
  // 6. For (200, 100, 50) it is 5000 / 150 = 33, then 198. Even a neutral shift can thus change a
  // pixel: this one comes back with green 99.
  hue *= 6;
  if (hue < 0) hue += 3600;
}

uint32_t FromHsv(int hue, int s, int v, uint32_t p) {
  // Must come before any use of hue, which is -1 for a grey.
  if (s == 0) return Argb(A(p), v, v, v);
  // Without this, 3600 / 600 would be 6, which falls to the default case and gives black.
  if (hue == 3600) hue = 0;
  const int pp = v * (1000 - s) / 1000;
  // f is the position inside the sixth of the circle, in thousandths and in steps of 10. Hue 90
  // gives 15 * 10 - 0 = 150, and at full saturation and v = 255 the rising channel t is then 38.
  const int f = hue / 6 * 10 - hue / 600 * 1000;
  const int t = v * (1000 - (1000 - f) * s / 1000) / 1000;
  const int q = v * (1000 - f * s / 1000) / 1000;
  int r = 0, g = 0, b = 0;
  switch (hue / 600) {
    case 0:
      r = v, g = t, b = pp;
      break;
    case 1:
      r = q, g = v, b = pp;
      break;
    case 2:
      r = pp, g = v, b = t;
      break;
    case 3:
      r = pp, g = q, b = v;
      break;
    case 4:
      r = t, g = pp, b = v;
      break;
    case 5:
      r = v, g = pp, b = q;
      break;
    default:
      break;
  }
  return Argb(A(p), r & 0xFF, g & 0xFF, b & 0xFF);
}

// The factors are truncated in floating point wider than the double they
// come in: a factor like 3 x 0.01, stored just below 0.03, gives 29.
int TruncWide(double v, int scale) { return int(std::trunc((long double)v * scale)); }

struct HsvArgs {
  double h, s, v;
};

uint32_t RefHsv(uint32_t p, const HsvArgs& a) {
  // The shift is turned into the units of ToHsv: tenths of a degree for hue, thousandths for the
  // two factors. So 180 degrees is 1800 and a factor of 0.5 is 500.
  const int dh = TruncWide(a.h, 10), ks = TruncWide(a.s, 1000), kv = TruncWide(a.v, 1000);
  int hue, s, v;
  ToHsv(p, hue, s, v);
  if (hue != -1) {
    hue += dh;
    // One subtraction is enough for shifts of 0 to 360 degrees: ToHsv gives at most 3594, so the
    // sum stays below 7200. Negative shifts are not handled here.
    if (hue >= 3600) hue -= 3600;
  }
  s = std::min(s * ks / 1000, 1000);
  // The factor can be as large as 2, so the result is held at the top of the range: 200 * 2000 /
  // 1000 = 400 becomes 255.
  v = std::min(v * kv / 1000, 255);
  return FromHsv(hue, s, v, p);
}

// The order is part of the rule, because each step works on the result of the one before. It must
// match the order of amounts in RefBalance.
const uint32_t kBalanceColours[6] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00,
                                     0xFF00FFFF, 0xFF0000FF, 0xFFFF00FF};

uint32_t RefBalance(uint32_t p, const TBalanceParams& bp) {
  const int mx = std::max({R(p), G(p), B(p)}), mn = std::min({R(p), G(p), B(p)});
  // Lightness is taken once, from the unchanged pixel, so the weight w stays the same for all six
  // steps even though p changes in the loop.
  const int L = (mx + mn) >> 1;
  if (L <= 1 || L >= 254) return p;
  // The weight peaks at 128 for mid grey and falls to 2 or 3 at the ends of the range still
  // handled.
  const int w = 128 - std::abs(L - 128);
  const int amounts[6] = {bp.red, bp.yellow, bp.green, bp.cyan, bp.blue, bp.magenta};
  for (int i = 0; i < 6; ++i) {
    if (amounts[i] <= 0) continue;
    // An amount of 255 on mid grey gives 32640 >> 9 = 63, the strongest opacity for amounts up to
    // 255. Small products give 0, and both pixel rules then return p unchanged.
    const int o = (w * amounts[i]) >> 9;
    if (bp.mode == 0) p = OverOpaque(p, kBalanceColours[i], o);
    if (bp.mode == 1) p = AddScaled(p, kBalanceColours[i], o, +1);
    if (bp.mode == 2) p = AddScaled(p, kBalanceColours[i], o, -1);
  }
  return p;
}

// The weights add up to 65535, so white gives exactly 255. Pure green gives 9809595 / 65535,
// truncated to 149.
int Luma(uint32_t p) { return std::min((19595 * R(p) + 38469 * G(p) + 7471 * B(p)) / 65535, 255); }
int Average(uint32_t p) { return (R(p) + G(p) + B(p)) / 3; }

// ---- the walk ----

enum class Under { kBlendOver, kGreyMix };

// f gives the new pixel; no mask: stored (pixels with alpha 0 too unless
// skipClear); under a mask value m: blended, pixels with alpha 0 left.
void RefApply(const TFilterArea& area, const CImageTile32& before, CImageTile32& want,
              bool skipClear, Under under, const std::function<uint32_t(uint32_t)>& f) {
  // The rectangle only selects tiles. Every layer pixel of a touched tile is processed, also those
  // outside the rectangle.
  const TTileRange tr = GetFilterTileRange(area.rect);
  for (int row = tr.firstRow; row < tr.firstRow + tr.rowCount; ++row)
    for (int col = tr.firstCol; col < tr.firstCol + tr.colCount; ++col) {
      // The rectangle may start left of or above the layer or reach past it, so the range can name
      // tiles that do not exist.
      if (col < 0 || row < 0 || col >= before.TileCols() || row >= before.TileRows()) continue;
      // A missing tile must stay as it is, even for a rule that would change a pixel with alpha 0.
      if (before.GetTile(col, row) == nullptr) continue;
      for (int y = row * 128; y < row * 128 + 128 && y < before.Height(); ++y)
        for (int x = col * 128; x < col * 128 + 128 && x < before.Width(); ++x) {
          // Reads from before, not want, so every result depends only on the untouched layer.
          const uint32_t p = before.GetPixel(x, y);
          if (area.mask == nullptr) {
            if (!(skipClear && A(p) == 0)) want.SetPixel(x, y, f(p));
            continue;
          }
          // In line with the tiles the mask tile is read as it is (a value
          // past the mask's edge counts); at an offset only the mask's pixels.
          const bool aligned = area.maskOffsetX == 0 && area.maskOffsetY == 0;
          const CImage8* mt = area.mask->GetTile(col, row);
          const int m = aligned ? (mt ? mt->RowAddress(y % 128)[x % 128] : 0)
                                : area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY);
          if (m == 0 || A(p) == 0) continue;
          const uint32_t n = f(p);
          if (under == Under::kBlendOver) {
            // The rule keeps alpha, so n still has the alpha of p and the blend is weighted by it
            // as well as by the mask. At alpha 128 even a mask value of 255 moves the colour only
            // about halfway, whereas without a mask f(p) is stored whole.
            want.SetPixel(x, y, OverOpaque(p, n, m));
          } else {
            // Here alpha takes no part, so a mask value of 255 gives the full grey at any alpha
            // except 0. The division truncates: old 200, grey 100 and m = 128 give 38200 / 255 =
            // 149.
            auto mix = [&](int o, int g) { return m == 255 ? g : (o * (255 - m) + g * m) / 255; };
            want.SetPixel(x, y, Argb(A(p), mix(R(p), R(n)), mix(G(p), G(n)), mix(B(p), B(n))));
          }
        }
    }
}

uint32_t RandomPixel(refrandom::Rng& rng) {
  // The second draw happens only when the first fails, so about 20 % of pixels are clear, 48 %
  // opaque and 32 % translucent.
  const int a = rng.Chance(0.2) ? 0 : rng.Chance(0.6) ? 255 : rng.Int(1, 254);
  if (rng.Chance(0.15)) {
    const int v = rng.Int(0, 255);
    return Argb(a, v, v, v);
  }
  auto ch = [&] { return rng.Chance(0.2) ? (rng.Chance(0.5) ? 0 : 255) : rng.Int(0, 255); };
  // Drawn in separate statements because C++ leaves the order of evaluating function arguments
  // open. Calling ch() inside Argb could give different pixels for the same seed on another
  // compiler.
  const int r = ch();
  const int g = ch();
  const int b = ch();
  return Argb(a, r, g, b);
}

void RandomLayer(refrandom::Rng& rng, CImageTile32& img) {
  const int w = rng.Int(1, 300);
  const int h = rng.Int(1, 300);
  img.Resize(w, h);
  for (int row = 0; row < img.TileRows(); ++row)
    for (int col = 0; col < img.TileCols(); ++col) {
      if (rng.Chance(0.25)) continue;
      CImage32* tile = img.GetOrCreateTile(col, row);
      // Fills the whole tile, including the part of an edge tile that lies outside the layer.
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) tile->RowAddress(y)[x] = RandomPixel(rng);
    }
}

// area.mask points at the mask member of the same object, so a copy would still point into the
// original. Keep the object in place and alive while its area is in use.
struct RandomArea {
  TFilterArea area;
  CImageTile8 mask;
  const char* kind = "none";

  explicit RandomArea(refrandom::Rng& rng, const CImageTile32& img) {
    const int rectX = rng.Int(-150, img.Width());
    const int rectY = rng.Int(-150, img.Height());
    // A width or height of 0 is drawn on purpose, so empty rectangles are covered too.
    const int w = rng.Int(0, 200);
    const int h = rng.Int(0, 200);
    area.rect = NRECT(rectX, rectY, w, h);
    const int k = rng.Int(0, 2);
    if (k == 0) return;
    kind = k == 1 ? "aligned" : "offset";
    // The mask size is independent of the layer, so the mask may end inside it or reach past it.
    // Its tiles are filled to their full 128 x 128, which gives values past the mask's edge for
    // the aligned path.
    const int maskW = rng.Int(1, 400);
    const int maskH = rng.Int(1, 400);
    mask.Resize(maskW, maskH);
    for (int row = 0; row < mask.TileRows(); ++row)
      for (int col = 0; col < mask.TileCols(); ++col) {
        if (rng.Chance(0.2)) continue;
        CImage8* tile = mask.GetOrCreateTile(col, row);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x)
            tile->RowAddress(y)[x] = uint8_t(rng.Chance(0.3)   ? 0
                                             : rng.Chance(0.4) ? 255
                                                               : rng.Int(1, 254));
      }
    area.mask = &mask;
    // Both offsets can come out 0. RefApply goes by the offsets and then takes the aligned path,
    // though kind still says "offset".
    if (k == 2) {
      area.maskOffsetX = rng.Int(-200, 200);
      area.maskOffsetY = rng.Int(-200, 200);
    }
  }
};

// ASSERT_EQ in a helper returns only from the helper, so a caller that should stop has to look at
// the failure state itself.
void ExpectSame(const CImageTile32& want, const CImageTile32& got, int c, const char* kind) {
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x)
      ASSERT_EQ(want.GetPixel(x, y), got.GetPixel(x, y))
          << "case " << c << " mask " << kind << " at " << x << "," << y;
}

// One filter on many random layers and areas beside its plain model.
void Compare(uint32_t seed, int cases,
             const std::function<void(refrandom::Rng&, const TFilterArea&, const CImageTile32&,
                                      CImageTile32&, CImageTile32&)>& run) {
  refrandom::Rng rng(seed);
  for (int c = 0; c < refrandom::Cases(cases); ++c) {
    CImageTile32 before, want, got;
    RandomLayer(rng, before);
    want.Assign(before);
    got.Assign(before);
    RandomArea ra(rng, before);
    run(rng, ra.area, before, want, got);
    ExpectSame(want, got, c, ra.kind);
    // Stops at the first bad case, so one fault does not repeat for every later layer.
    if (testing::Test::HasFailure()) return;
  }
}

TEST(ColorFiltersReference, HueSaturationValue) {
  Compare(
      5601, 40,
      [](refrandom::Rng& rng, const TFilterArea& a, const CImageTile32& before, CImageTile32& want,
         CImageTile32& got) {
        // The dialog's values: whole degrees, percents times 0.01.
        const HsvArgs args{double(rng.Int(0, 360)), rng.Int(1, 200) * 0.01, rng.Int(1, 200) * 0.01};
        // skipClear is false here: without a mask the colour under alpha 0 is shifted too, and the
        // comparison sees it.
        RefApply(a, before, want, false, Under::kBlendOver,
                 [&](uint32_t p) { return RefHsv(p, args); });
        FilterHSV32(&a, got, args.h, args.s, args.v);
        // The walk shares tile rows out over the threads unless a listener
        // follows it: one thread, three, and a listener give the same.
        for (const int threads : {1, 3}) {
          SetThreadCap(threads);
          CImageTile32 again;
          again.Assign(before);
          FilterHSV32(&a, again, args.h, args.s, args.v);
          ExpectSame(want, again, threads, "threads");
        }
        // The cap is global state, so it is lifted again before the listener run and the tests
        // that follow.
        SetThreadCap(0);
        TFilterArea listened = a;
        listened.progress = [](TProgressInfo) { return int32_t(1); };
        CImageTile32 again;
        again.Assign(before);
        FilterHSV32(&listened, again, args.h, args.s, args.v);
        ExpectSame(want, again, 0, "listened");
      });
}

// Every colour at every dialog setting would be too many: every colour of a
// coarse cube at every percent, and random colours at random settings.
TEST(ColorFiltersReference, HsvPixelAtEveryPercent) {
  // The steps 15, 17 and 51 all divide 255, so each channel takes both 0 and 255. That makes 18 *
  // 16 * 6 = 1728 colours for each percent, with the hue shift changing along with the percent.
  for (int pct = 1; pct <= 200; ++pct)
    for (int r = 0; r < 256; r += 15)
      for (int g = 0; g < 256; g += 17)
        for (int b = 0; b < 256; b += 51) {
          const uint32_t p = Argb(255, r, g, b);
          const HsvArgs sArgs{double(pct % 361), pct * 0.01, 1.0};
          const HsvArgs vArgs{double((pct * 7) % 361), 1.0, pct * 0.01};
          ASSERT_EQ(RefHsv(p, sArgs), ShiftHsvPixel(p, MakeHsvShift(sArgs.h, sArgs.s, sArgs.v)))
              << pct << " " << std::hex << p;
          ASSERT_EQ(RefHsv(p, vArgs), ShiftHsvPixel(p, MakeHsvShift(vArgs.h, vArgs.s, vArgs.v)))
              << pct << " " << std::hex << p;
        }
  refrandom::Rng rng(5602);
  for (int c = 0; c < refrandom::Cases(200000); ++c) {
    const uint32_t p = RandomPixel(rng);
    const HsvArgs args{double(rng.Int(0, 360)), rng.Int(1, 200) * 0.01, rng.Int(1, 200) * 0.01};
    ASSERT_EQ(RefHsv(p, args), ShiftHsvPixel(p, MakeHsvShift(args.h, args.s, args.v)))
        << std::hex << p << std::dec << " " << args.h << " " << args.s << " " << args.v;
  }
}

TEST(ColorFiltersReference, SaturationThreeComesOutOneBelow) {
  // 3 x 0.01 is stored just below 0.03: 29 thousandths, not 30.
  EXPECT_EQ(MakeHsvShift(0, 3 * 0.01, 1).saturation, 29);
  EXPECT_EQ(MakeHsvShift(0, 1, 3 * 0.01).value, 29);
  EXPECT_EQ(MakeHsvShift(0, 100 * 0.01, 1).saturation, 1000);
  EXPECT_EQ(MakeHsvShift(0, 1, 200 * 0.01).value, 2000);
  EXPECT_EQ(MakeHsvShift(180, 1, 1).hue, 1800);
}

TEST(ColorFiltersReference, Balance) {
  Compare(5603, 40,
          [](refrandom::Rng& rng, const TFilterArea& a, const CImageTile32& before,
             CImageTile32& want, CImageTile32& got) {
            TBalanceParams bp;
            // The dialog sets one of each pair; here any mix, zeros often.
            for (int* v : {&bp.red, &bp.yellow, &bp.green, &bp.cyan, &bp.blue, &bp.magenta})
              *v = rng.Chance(0.4) ? 0 : rng.Int(0, 255);
            bp.mode = rng.Int(0, 2);
            // skipClear is true: unlike the hue filter, balance leaves pixels with alpha 0 alone
            // without a mask as well.
            RefApply(a, before, want, true, Under::kBlendOver,
                     [&](uint32_t p) { return RefBalance(p, bp); });
            FilterBalance32(&a, got, bp);
          });
}

TEST(ColorFiltersReference, BalancePixelEveryGreyAndRandomColours) {
  refrandom::Rng rng(5604);
  for (int c = 0; c < refrandom::Cases(100000); ++c) {
    TBalanceParams bp;
    for (int* v : {&bp.red, &bp.yellow, &bp.green, &bp.cyan, &bp.blue, &bp.magenta})
      *v = rng.Chance(0.5) ? 0 : rng.Int(0, 255);
    bp.mode = rng.Int(0, 2);
    // The first 256 cases are the greys, whose lightness equals c. When that many cases run, both
    // sides of the cut-offs at 1 and 254 are covered.
    const uint32_t p = c < 256 ? Argb(255, c, c, c) : RandomPixel(rng);
    uint32_t got = p;
    AdjustBalancePixel(got, bp);
    ASSERT_EQ(RefBalance(p, bp), got) << std::hex << p << std::dec << " mode " << bp.mode;
  }
}

TEST(ColorFiltersReference, Monochrome) {
  Compare(5605, 30,
          [](refrandom::Rng&, const TFilterArea& a, const CImageTile32& before, CImageTile32& want,
             CImageTile32& got) {
            RefApply(a, before, want, true, Under::kGreyMix,
                     [](uint32_t p) { return Argb(A(p), Luma(p), Luma(p), Luma(p)); });
            FilterMonoLuma32(&a, got);
          });
  Compare(5606, 30,
          [](refrandom::Rng&, const TFilterArea& a, const CImageTile32& before, CImageTile32& want,
             CImageTile32& got) {
            RefApply(a, before, want, true, Under::kGreyMix,
                     [](uint32_t p) { return Argb(A(p), Average(p), Average(p), Average(p)); });
            FilterMonoAverage32(&a, got);
          });
}

TEST(ColorFiltersReference, ChannelScaling) {
  Compare(5607, 30,
          [](refrandom::Rng& rng, const TFilterArea& a, const CImageTile32& before,
             CImageTile32& want, CImageTile32& got) {
            const int pr = rng.Int(0, 300), pg = rng.Int(0, 300), pb = rng.Int(0, 300);
            // The integer product is formed first and scaled once, then truncated: 101 at 50
            // percent is 5050 * 0.01 = 50.5, giving 50. Above 100 percent the result is held at
            // 255.
            auto sc = [](int v, int p) { return std::min(int(std::trunc(v * p * 0.01)), 255); };
            RefApply(a, before, want, false, Under::kBlendOver, [&](uint32_t p) {
              return Argb(A(p), sc(R(p), pr), sc(G(p), pg), sc(B(p), pb));
            });
            FilterChannel32(&a, got, pr, pg, pb);
          });
}

// ---- levels: the gamma of the knobs and the histograms ----

double RefGamma(double k0, double k1, double k2) {
  // high is one past the top knob, so the full range spans 256: knobs 0, 64, 255 give t = 0.25 and
  // a gamma of 0.5.
  const double low = k0, mid = k1, high = k2 + 1;
  const double t = (mid - low) / (high - low);
  // A middle knob within one whole step of the centre counts as centred: for 0 and 255 that is
  // 127, 128 and 129.
  if (std::abs(std::trunc((low + high) * 0.5) - std::trunc(mid)) <= 1) return 1.0;
  // The slope is 2 below the centre and 8 above it, so gamma runs from 0 through 1 up to 5. A
  // middle knob at 192 gives t = 0.75 and a gamma of 3.
  return t < 0.5 ? 2 * t : (t - 0.5) * 8 + 1;
}

TEST(LevelsReference, GammaOfKnobs) {
  refrandom::Rng rng(5608);
  for (int c = 0; c < refrandom::Cases(100000); ++c) {
    // Knobs kept in order at least 1 apart, whole or fractional.
    double k0 = rng.Int(0, 253), k2 = rng.Int(int(k0) + 2, 255);
    double k1 = rng.Chance(0.5) ? rng.Int(int(k0) + 1, int(k2) - 1) : rng.Real(k0 + 1, k2 - 1);
    // The low knob moves by less than the gap of 1 left below k1, so it stays under the middle
    // knob and t stays positive.
    if (rng.Chance(0.3)) k0 += rng.Real(0, 0.9);
    ASSERT_EQ(RefGamma(k0, k1, k2), GammaOfKnobs(k0, k1, k2)) << k0 << " " << k1 << " " << k2;
  }
  EXPECT_EQ(GammaOfKnobs(0, 64, 255), 0.5);
  EXPECT_EQ(GammaOfKnobs(0, 128, 255), 1.0);
}

// The dialog's parameters from random knobs (input in order, output in
// either order) through the levels table.
TEST(LevelsReference, TableFromKnobs) {
  refrandom::Rng rng(5610);
  for (int c = 0; c < refrandom::Cases(20000); ++c) {
    const double k0 = rng.Real(0, 252), k2 = rng.Real(k0 + 2, 255), k1 = rng.Real(k0 + 1, k2 - 1);
    TLevelParams p;
    // The table gets truncated knobs while gamma comes from the fractional ones. As k2 is at least
    // k0 + 2, inHigh stays above inLow after truncation and the division below never has a zero
    // divisor.
    p.inLow = int(k0), p.inMid = int(k1), p.inHigh = int(k2);
    p.outLow = rng.Int(0, 255), p.outHigh = rng.Int(0, 255);
    p.gamma = GammaOfKnobs(k0, k1, k2);
    TLookupTable table;
    BuildLevelsTable(p, table);
    for (int v = 0; v < 256; ++v) {
      // Values outside the input range are clamped to its ends, so they map to outLow and outHigh.
      const double x = std::clamp(v, p.inLow, p.inHigh);
      // A gamma of 0.5 squares the fraction: with input 0 to 200 and output 0 to 255, v = 100
      // gives 0.25 and then 63.75, stored as 63. With outHigh below outLow the same formula runs
      // downwards.
      const double f = std::pow((x - p.inLow) / (p.inHigh - p.inLow), 1 / p.gamma);
      ASSERT_EQ(int(table[size_t(v)]), int(std::trunc((p.outHigh - p.outLow) * f + p.outLow)))
          << "case " << c << " v " << v;
    }
  }
}

TEST(LevelsReference, HistogramsCountOnlyPixelsInsideTheLayer) {
  refrandom::Rng rng(5609);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    CImageTile32 img;
    RandomLayer(rng, img);
    // Colour in the padding of the edge tiles, which must not count.
    for (int row = 0; row < img.TileRows(); ++row)
      for (int col = 0; col < img.TileCols(); ++col)
        if (CImage32* t = img.GetTile(col, row))
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
              if (col * 128 + x >= img.Width() || row * 128 + y >= img.Height())
                t->RowAddress(y)[x] = 0xFF0A141E;
    uint32_t comb[256] = {}, r[256] = {}, g[256] = {}, b[256] = {}, grey[256] = {};
    CImageTile8 img8;
    img8.Resize(img.Width(), img.Height());
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x) {
        // A missing tile adds nothing to any bin, not even to bin 0. The 8-bit layer gets no tile
        // there either.
        if (img.TileAtPixel(x, y) == nullptr) continue;
        const uint32_t p = img.GetPixel(x, y);
        img8.GetOrCreateTileAt(x / 128, y / 128);
        img8.SetPixel(x, y, uint8_t(R(p)));
        // Counted before the alpha test, because the 8-bit copy holds only the red value and has
        // no alpha to leave a pixel out by.
        ++grey[R(p)];
        if (A(p) == 0) continue;
        // Each visible pixel counts three times in the combined histogram, once per channel, so a
        // grey pixel adds 3 to a single bin.
        ++comb[R(p)], ++comb[G(p)], ++comb[B(p)];
        ++r[R(p)], ++g[G(p)], ++b[B(p)];
      }
    TLayerHistograms h, h8;
    ComputeLayerHistograms32(img, h);
    ComputeLayerHistograms8(img8, h8);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(comb[i], h.combined[i]) << "case " << c << " bin " << i;
      ASSERT_EQ(r[i], h.red[i]) << "case " << c << " bin " << i;
      ASSERT_EQ(g[i], h.green[i]) << "case " << c << " bin " << i;
      ASSERT_EQ(b[i], h.blue[i]) << "case " << c << " bin " << i;
      ASSERT_EQ(grey[i], h8.combined[i]) << "case " << c << " bin " << i;
      // For an 8-bit layer only the combined histogram is filled; the three colour histograms must
      // stay at zero.
      ASSERT_EQ(0u, h8.red[i] + h8.green[i] + h8.blue[i]);
    }
  }
}

}  // namespace
}  // namespace gesk
