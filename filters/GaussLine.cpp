#include "filters/GaussLine.h"

#include <algorithm>

namespace gesk {

namespace {

// Largest 32 bpp term: alpha x weight x channel = 255 x 64 x 255. Up to this
// many samples the colour sums fit in 32 bits; wider kernels sum in 64 bits
// and give the same results.
constexpr int kMaxSamplesFor32BitSums = 0x7FFFFFFF / (255 * 64 * 255);

constexpr int BlendChannel(int a, int b, int m) {
  const int u = a * m + b * (255 - m) + 1;
  return ((u >> 8) + u) >> 8;
}

}  // namespace

CGaussLine::CGaussLine(double sigma) : kernel_(MakeGaussKernel(sigma)) {
  prefix_.resize(kernel_.full.size() + 1);
  prefix_[0] = 0;
  for (size_t j = 0; j < kernel_.full.size(); ++j) prefix_[j + 1] = prefix_[j] + kernel_.full[j];
}

void CGaussLine::Blur32(const uint32_t* in, const uint8_t* mask, int len, uint32_t* out) {
  terms_.resize(static_cast<size_t>(len) * 4);
  int32_t* t = terms_.data();
  for (int i = 0; i < len; ++i, t += 4) {
    const uint32_t p = in[i];
    const int32_t a = static_cast<int32_t>(p >> 24);
    t[0] = a;
    t[1] = a * static_cast<int32_t>(p & 0xFF);
    t[2] = a * static_cast<int32_t>((p >> 8) & 0xFF);
    t[3] = a * static_cast<int32_t>((p >> 16) & 0xFF);
  }
  const int samples = std::min(2 * kernel_.n + 1, len);
  if (samples <= kMaxSamplesFor32BitSums) {
    Blur32With<int32_t>(mask, len, out);
  } else {
    Blur32With<int64_t>(mask, len, out);
  }
}

template <class Sum>
void CGaussLine::Blur32With(const uint8_t* mask, int len, uint32_t* out) {
  const int n = kernel_.n;
  const int* full = kernel_.full.data();
  const int32_t* terms = terms_.data();
  for (int x = 0; x < len; ++x) {
    const int lo = std::max(0, x - n);
    const int hi = std::min(len - 1, x + n);
    const int j0 = lo - x + n;
    const int count = hi - lo + 1;
    const int* w = full + j0;
    const int32_t* q = terms + static_cast<size_t>(lo) * 4;
    Sum sumW = 0, sumA = 0, sumB = 0, sumG = 0, sumR = 0;
    if (mask == nullptr) {
      sumW = prefix_[j0 + count] - prefix_[j0];
      for (int i = 0; i < count; ++i) {
        const Sum v = w[i];
        sumA += v * q[4 * i];
        sumB += v * q[4 * i + 1];
        sumG += v * q[4 * i + 2];
        sumR += v * q[4 * i + 3];
      }
    } else {
      const uint8_t* s = mask + lo;
      for (int i = 0; i < count; ++i) {
        const Sum v = static_cast<unsigned>(w[i] * s[i]) / 255u;
        sumW += v;
        sumA += v * q[4 * i];
        sumB += v * q[4 * i + 1];
        sumG += v * q[4 * i + 2];
        sumR += v * q[4 * i + 3];
      }
    }
    if (sumA == 0) {
      out[x] = 0;
      continue;
    }
    const uint32_t b = static_cast<uint32_t>(sumB / sumA);
    const uint32_t g = static_cast<uint32_t>(sumG / sumA);
    const uint32_t r = static_cast<uint32_t>(sumR / sumA);
    const uint32_t a = static_cast<uint32_t>(sumA / sumW);
    out[x] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

void CGaussLine::Blur8(const uint8_t* in, const uint8_t* mask, int len, uint8_t* out) {
  // 64 x 255 per sample: 32-bit sums hold every kernel up to kMaxGaussHalfWidth.
  static_assert((2 * kMaxGaussHalfWidth + 1) * 64LL * 255 <= 0x7FFFFFFF);
  const int n = kernel_.n;
  const int* full = kernel_.full.data();
  for (int x = 0; x < len; ++x) {
    const int lo = std::max(0, x - n);
    const int hi = std::min(len - 1, x + n);
    const int j0 = lo - x + n;
    const int count = hi - lo + 1;
    const int* w = full + j0;
    const uint8_t* p = in + lo;
    int32_t sumW = 0, sum = 0;
    if (mask == nullptr) {
      sumW = prefix_[j0 + count] - prefix_[j0];
      for (int i = 0; i < count; ++i) sum += w[i] * p[i];
    } else {
      const uint8_t* s = mask + lo;
      for (int i = 0; i < count; ++i) {
        const int32_t v = static_cast<unsigned>(w[i] * s[i]) / 255u;
        sumW += v;
        sum += v * p[i];
      }
    }
    out[x] = sum == 0 ? 0 : static_cast<uint8_t>(sum / sumW);
  }
}

uint32_t BlendUnderMask32(uint32_t result, uint32_t base, int m) {
  if ((base >> 24) == 0) base = result & 0x00FFFFFFu;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((result >> shift) & 0xFF);
    const int b = static_cast<int>((base >> shift) & 0xFF);
    out |= static_cast<uint32_t>(BlendChannel(a, b, m)) << shift;
  }
  return out;
}

uint8_t BlendUnderMask8(uint8_t result, uint8_t base, int m) {
  return static_cast<uint8_t>(BlendChannel(result, base, m));
}

}  // namespace gesk
