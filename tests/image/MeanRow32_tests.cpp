#include "image/MeanRow32.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/CrtRandom.h"
#include "image/BlendPixel.h"

namespace gesk {
namespace {

// Each block equals the plain per-block mean, on random pixels laced with
// alphas 0 and 255, opaque blocks and blocks of one colour.
TEST(MeanRow32, RowMeansEqualThePlainBlockMean) {
  constexpr int kCount = 301;
  CrtSrand(77);
  std::vector<uint32_t> a(2 * kCount), b(2 * kCount), out(kCount);
  auto random32 = [] { return uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2 ^ CrtRand(); };
  for (int round = 0; round < 64; ++round) {
    for (int i = 0; i < 2 * kCount; ++i) {
      for (uint32_t* p : {&a[i], &b[i]}) {
        *p = random32();
        const int pick = (i / 2 + round) % 5;
        if (pick == 0) *p |= 0xFF000000u;
        if (pick == 1) *p &= 0x00FFFFFFu;
        if (pick == 2) *p = round & 1 ? 0xFFFFFFFFu : 0xFF000000u;
        if (pick == 3 && (CrtRand() & 1)) *p = (*p & 0x00FFFFFFu) | 0x01000000u;
      }
    }
    MeanRow2x2(a.data(), b.data(), out.data(), kCount);
    for (int i = 0; i < kCount; ++i) {
      const uint32_t block[4] = {a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1]};
      ASSERT_EQ(out[i], MeanPixel2x2(block, 2)) << "round " << round << " block " << i;
    }
  }
}

}  // namespace
}  // namespace gesk
