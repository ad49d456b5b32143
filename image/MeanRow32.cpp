#include "image/MeanRow32.h"

#include <array>

#include "image/BlendMath.h"

namespace gesk {
namespace {

constexpr int kMaxSum = 4 * 255;

constexpr std::array<uint64_t, kMaxSum + 1> MakeReciprocals() {
  std::array<uint64_t, kMaxSum + 1> r{};
  for (uint64_t s = 1; s <= kMaxSum; ++s) r[s] = ((uint64_t{1} << 32) + s - 1) / s;
  return r;
}

constexpr std::array<uint64_t, kMaxSum + 1> kReciprocal = MakeReciprocals();

inline uint32_t Quotient(uint32_t n, uint64_t reciprocal) {
  return static_cast<uint32_t>((n * reciprocal) >> 32);
}

}  // namespace

int DivideByAlphaSum(int n, int s) {
  return static_cast<int>(Quotient(static_cast<uint32_t>(n), kReciprocal[s]));
}

void MeanRow2x2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t p[4] = {a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1]};
    // Four opaque pixels: the weights cancel and the mean is the plain one.
    if ((p[0] & p[1] & p[2] & p[3]) >> 24 == 0xFF) {
      uint32_t lo = 0, hi = 0;  // B and R in lo, G in hi, 10 bits each apart
      for (uint32_t x : p) {
        lo += x & 0x00FF00FFu;
        hi += (x >> 8) & 0x000000FFu;
      }
      out[i] = ((lo >> 2) & 0x000000FFu) | ((lo >> 2) & 0x00FF0000u) | (hi >> 2) << 8 | 0xFF000000u;
      continue;
    }
    uint32_t sum = 0, sb = 0, sg = 0, sr = 0;
    for (uint32_t x : p) {
      const uint32_t al = x >> 24;
      sum += al;
      sb += (x & 0xFFu) * al;
      sg += ((x >> 8) & 0xFFu) * al;
      sr += ((x >> 16) & 0xFFu) * al;
    }
    if (sum == 0) {
      out[i] = 0;
      continue;
    }
    const uint64_t m = kReciprocal[sum];
    out[i] = PackBGRA(static_cast<int>(Quotient(sb, m)), static_cast<int>(Quotient(sg, m)),
                      static_cast<int>(Quotient(sr, m)), static_cast<int>(sum >> 2));
  }
}

}  // namespace gesk
