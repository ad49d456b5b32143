// The row kernels of the HSV and colour-balance filters on every colour, on
// every vector width the machine has, beside their one-pixel rules.

#include "filters/ColorRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "filters/ColorFilters.h"

namespace gesk {
namespace {

std::vector<TSimdLevel> MachineLevels() {
  std::vector<TSimdLevel> levels;
  for (TSimdLevel l : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512})
    if (int(l) <= int(MachineSimdLevel())) levels.push_back(l);
  return levels;
}

// Every RGB once (or every stride-th), each with an alpha of its own (0
// among them).
std::vector<uint32_t> EveryColour(uint32_t stride = 1) {
  std::vector<uint32_t> all;
  all.reserve((size_t{1} << 24) / stride + 1);
  for (uint32_t i = 0; i < (1u << 24); i += stride)
    all.push_back(((i * 2654435761u) & 0xFF000000u) | i);
  return all;
}

// The buffers of ExpectRowsEqualPixels, kept from call to call: fresh
// 64-megabyte vectors for every width cost more in page faults under the
// sanitizers than the rows themselves.
struct TRowBuffers {
  std::vector<uint32_t> want, got, apart;
};
TRowBuffers& RowBuffers() {
  static TRowBuffers buffers;
  return buffers;
}

// rows over the colours in runs of 1 to 37 pixels (so every tail length of
// every width comes up), in place on odd runs and into another buffer on
// even ones; compared with pixel(colour).
template <class Rows, class Pixel>
void ExpectRowsEqualPixels(const std::vector<uint32_t>& colours, Rows rows, Pixel pixel,
                           const std::string& what) {
  std::vector<uint32_t>& want = RowBuffers().want;
  std::vector<uint32_t>& got = RowBuffers().got;
  std::vector<uint32_t>& apart = RowBuffers().apart;
  want.resize(colours.size());
  for (size_t i = 0; i < colours.size(); ++i) want[i] = pixel(colours[i]);
  for (TSimdLevel level : MachineLevels()) {
    SetSimdCap(level);
    got.assign(colours.begin(), colours.end());
    apart.assign(colours.size(), 0);  // zeros, as a fresh buffer: nothing left from the last width
    int run = 1;
    for (size_t i = 0; i < colours.size(); i += size_t(run), run = run % 37 + 1) {
      const int n = int(std::min(colours.size() - i, size_t(run)));
      if (run % 2) {
        rows(&got[i], &got[i], n);
      } else {
        rows(&colours[i], &apart[i], n);
        for (int k = 0; k < n; ++k) got[i + size_t(k)] = apart[i + size_t(k)];
      }
    }
    for (size_t i = 0; i < colours.size(); ++i)
      if (got[i] != want[i]) {
        ASSERT_EQ(got[i], want[i])
            << what << " on " << SimdLevelName(level) << " colour " << std::hex << colours[i];
      }
  }
  ClearSimdCap();
}

TEST(ShiftHsvRow, EveryColourEqualsThePixelRuleOnEveryWidth) {
  // Every colour through the dialog's ranges; every 7th through negative
  // factors, the largest factors the lanes take, a hue turned past a whole
  // turn (black) and one below 0, and factors the lanes leave to the pixel
  // rule.
  const std::vector<uint32_t> all = EveryColour(), some = EveryColour(7);
  const struct {
    double h, s, v;
    const std::vector<uint32_t>& colours;
  } shifts[] = {{120, 0.8, 0.9, all},   {359.9, 2, 2, all}, {-30, 0.37, 1.9, some},
                {45.5, -0.5, -1, some}, {1000, 3, 3, some}, {-700, 16, 16, some},
                {90, 40, 70, some}};
  for (const auto& sh : shifts) {
    const THsvShift shift = MakeHsvShift(sh.h, sh.s, sh.v);
    ExpectRowsEqualPixels(
        sh.colours,
        [&](const uint32_t* in, uint32_t* out, int n) { ShiftHsvRow(in, out, n, shift); },
        [&](uint32_t p) { return ShiftHsvPixel(p, shift); },
        "hsv " + std::to_string(sh.h) + " " + std::to_string(sh.s) + " " + std::to_string(sh.v));
  }
}

TEST(BalanceRow, EveryColourEqualsThePixelRuleOnEveryWidth) {
  // Every colour through the composite of all six; every 7th through the
  // other modes and a single colour.
  const std::vector<uint32_t> all = EveryColour(), some = EveryColour(7);
  struct TCase {
    TBalanceParams params;
    const char* name;
  };
  std::vector<TCase> cases;
  for (int mode = 0; mode < 3; ++mode) {
    TBalanceParams six;  // every colour, the largest and smallest amounts
    six.red = 255, six.yellow = 1, six.green = 128, six.cyan = 200, six.blue = 37;
    six.magenta = 255, six.mode = mode;
    cases.push_back({six, "all six"});
    TBalanceParams one;
    one.blue = 255, one.mode = mode;
    cases.push_back({one, "blue"});
  }
  for (const TCase& c : cases) {
    const TBalanceSteps steps = MakeBalanceSteps(c.params);
    ASSERT_TRUE(BalanceFitsLanes(steps));
    ExpectRowsEqualPixels(
        &c == &cases[0] ? all : some,
        [&](const uint32_t* in, uint32_t* out, int n) { BalanceRow(in, out, n, steps); },
        [&](uint32_t p) {
          if ((p >> 24) == 0) return p;
          AdjustBalancePixel(p, c.params);
          return p;
        },
        std::string(c.name) + " mode " + std::to_string(c.params.mode));
  }
}

}  // namespace
}  // namespace gesk
