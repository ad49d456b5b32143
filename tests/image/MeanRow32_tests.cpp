#include "image/MeanRow32.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/CpuLevel.h"
#include "base/CrtRandom.h"
#include "image/BlendPixel.h"

namespace gesk {
namespace {

void CheckRowMeans();

// The multiply-shift quotient equals the division over every alpha sum and
// every weighted channel sum a block can give.
TEST(MeanRow32, QuotientIsExactOverTheWholeRange) {
  EXPECT_EQ(MeanReciprocal(0), 0u);
  for (int sum = 1; sum <= kMeanMaxSum; ++sum) {
    const uint64_t m = MeanReciprocal(sum);
    for (int n = 0; n <= 255 * sum; ++n)
      if (static_cast<int>((n * m) >> 31) != n / sum) FAIL() << n << " / " << sum;
  }
}

// Each block equals the plain per-block mean, on random pixels laced with
// alphas 0 and 255, opaque blocks and blocks of one colour, on every vector
// path the processor has.
TEST(MeanRow32, RowMeansEqualThePlainBlockMean) {
  for (TSimdLevel level : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512}) {
    if (static_cast<int>(level) > static_cast<int>(MachineSimdLevel())) continue;
    SCOPED_TRACE(SimdLevelName(level));
    SetSimdCap(level);
    CheckRowMeans();
  }
  ClearSimdCap();
}

void CheckRowMeans() {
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
