// Normal rows (kind 22) of every vector width against the per-pixel rules, on
// random rows shaped like drawn content: runs of transparent, opaque and soft
// pixels over transparent, opaque and translucent targets, at random lengths,
// offsets and alignments. The row's neighbours must stay as they were.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/CpuLevel.h"
#include "image/BlendKinds.h"
#include "image/PixelRules32.h"
#include "image/RowCompositors.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

constexpr int kGuard = 40;  // canary pixels on both sides of a target row
constexpr uint32_t kCanary = 0xA5C3E10Fu;

std::vector<TSimdLevel> Levels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= static_cast<int>(MachineSimdLevel()); ++l)
    levels.push_back(static_cast<TSimdLevel>(l));
  return levels;
}

struct TCapGuard {
  ~TCapGuard() { ClearSimdCap(); }
};

int RandomOpacity(Rng& rng) {
  static const int kPicks[] = {0, 1, 127, 128, 129, 254, 255, 255};
  return rng.Chance(0.6) ? kPicks[rng.Int(0, 7)] : rng.Int(0, 255);
}

int RandomAlpha(Rng& rng, int style) {
  switch (style) {
    case 0:
      return 0;
    case 1:
      return 255;
    case 2:
      return rng.Int(1, 254);
    default: {
      const int r = rng.Int(0, 9);
      return r < 3 ? 0 : r < 6 ? 255 : r == 6 ? rng.Int(1, 3) : rng.Int(0, 255);
    }
  }
}

// Pixels in runs of one alpha style (transparent, opaque, soft, mixed); the
// colour of a transparent pixel is random too. `bias` picks a whole-row style
// now and then (a target wholly transparent or wholly opaque).
std::vector<uint32_t> RandomPixels(Rng& rng, int n) {
  std::vector<uint32_t> p(n);
  const int whole = rng.Chance(0.3) ? rng.Int(0, 3) : -1;
  for (int i = 0; i < n;) {
    const int style = whole >= 0 ? whole : rng.Int(0, 3);
    const int run = rng.Chance(0.2) ? rng.Int(1, 3) : rng.Int(1, 70);
    for (int k = 0; k < run && i < n; ++k, ++i) {
      const uint32_t rgb = rng.Chance(0.1) ? (rng.Chance(0.5) ? 0u : 0xFFFFFFu)
                                           : static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
      p[i] = rgb | static_cast<uint32_t>(RandomAlpha(rng, style)) << 24;
    }
  }
  return p;
}

std::vector<uint8_t> RandomCoverage(Rng& rng, int n) {
  std::vector<uint8_t> v(n);
  const int whole = rng.Chance(0.25) ? rng.Int(0, 3) : -1;
  for (int i = 0; i < n;) {
    const int style = whole >= 0 ? whole : rng.Int(0, 3);
    const int run = rng.Chance(0.2) ? rng.Int(1, 3) : rng.Int(1, 70);
    for (int k = 0; k < run && i < n; ++k, ++i)
      v[i] = static_cast<uint8_t>(RandomAlpha(rng, style));
  }
  return v;
}

uint32_t RandomColour(Rng& rng) {
  switch (rng.Int(0, 5)) {
    case 0:
      return 0;  // opaque black
    case 1:
      return 0xFF000000u | static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
    case 2:
      return static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));  // alpha 0
    default: {
      const uint32_t first = static_cast<uint32_t>(rng.Int(1, 255)) << 24;
      const uint32_t second = static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
      return first | second;
    }
  }
}

// A target row at pixel offset dx inside canaries; `exact` ends the buffer
// at the row's end, so the sanitizer sees any access past it.
struct TTarget {
  std::unique_ptr<uint32_t[]> buf;
  int size = 0, dx = 0, n = 0;
  bool exact = false;

  TTarget(Rng& rng, const std::vector<uint32_t>& row) : n(static_cast<int>(row.size())) {
    dx = kGuard + rng.Int(0, 17);
    exact = rng.Chance(0.3);
    size = dx + n + (exact ? 0 : kGuard);
    buf = std::make_unique<uint32_t[]>(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) buf[i] = kCanary + static_cast<uint32_t>(i);
    std::copy(row.begin(), row.end(), buf.get() + dx);
  }
  bool CanariesIntact() const {
    for (int i = 0; i < size; ++i) {
      if (i >= dx && i < dx + n) continue;
      if (buf[i] != kCanary + static_cast<uint32_t>(i)) return false;
    }
    return true;
  }
};

// A source row at offset sx in a buffer that ends at the row's end.
template <class T>
struct TSource {
  std::unique_ptr<T[]> buf;
  int sx = 0;
  TSource(Rng& rng, const std::vector<T>& row) {
    sx = rng.Int(0, 17);
    buf = std::make_unique<T[]>(sx + row.size());
    std::copy(row.begin(), row.end(), buf.get() + sx);
  }
};

std::string Describe(TSimdLevel level, int seed, int op, int n, int i, uint32_t got,
                     uint32_t want) {
  char text[160];
  std::snprintf(text, sizeof text, "%s case %d op %d n %d: pixel %d is %08X, the rule gives %08X",
                SimdLevelName(level), seed, op, n, i, got, want);
  return text;
}

// The first pixel where the row differs from the expected one, or -1.
int FirstDifference(const uint32_t* got, const std::vector<uint32_t>& want) {
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i]) return static_cast<int>(i);
  return -1;
}

int RandomLength(Rng& rng) {
  const int r = rng.Int(0, 9);
  return r == 0 ? rng.Int(0, 3) : r < 4 ? rng.Int(4, 40) : rng.Int(0, 300);
}

// One kind-22 row at a random opacity and random offsets against the rule.
void CheckNormalRow(Rng& rng, const std::vector<uint32_t>& target,
                    const std::vector<uint32_t>& source, TSimdLevel level, int seed) {
  const int n = static_cast<int>(target.size());
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  param.opacity = static_cast<uint8_t>(RandomOpacity(rng));
  TTarget d(rng, target);
  TSource<uint32_t> s(rng, source);
  std::vector<uint32_t> want(n);
  for (int i = 0; i < n; ++i) want[i] = rules32::Normal22(target[i], source[i], param.opacity);
  CompositeRow32To32(param, s.buf.get(), s.sx, d.buf.get(), d.dx, n);
  const int i = FirstDifference(d.buf.get() + d.dx, want);
  ASSERT_EQ(i, -1) << Describe(level, seed, param.opacity, n, i, d.buf[d.dx + i], want[i])
                   << " over " << std::hex << target[i] << " from " << source[i];
  ASSERT_TRUE(d.CanariesIntact()) << SimdLevelName(level) << " case " << seed;
}

TEST(NormalRowReference, ThirtyTwoBitRowsFollowThePixelRuleAtEveryWidth) {
  TCapGuard cap;
  const int cases = refrandom::Cases(2500);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int seed = 0; seed < cases; ++seed) {
      Rng rng(static_cast<uint32_t>(seed) * 7919u + 1u);
      const int n = RandomLength(rng);
      const std::vector<uint32_t> target = RandomPixels(rng, n), source = RandomPixels(rng, n);
      ASSERT_NO_FATAL_FAILURE(CheckNormalRow(rng, target, source, level, seed));
    }
  }
}

// A row composited onto itself a little to the left or right reads each
// source pixel after the writes before it, as the plain loop does.
TEST(NormalRowReference, OverlappingRowsReadAsThePlainLoopDoes) {
  TCapGuard cap;
  const int cases = refrandom::Cases(800);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int seed = 0; seed < cases; ++seed) {
      Rng rng(static_cast<uint32_t>(seed) * 104729u + 5u);
      const int n = rng.Int(1, 200);
      const int shift = rng.Chance(0.5) ? rng.Int(1, 40) : -rng.Int(1, 40);
      const int sx = 50, dx = sx + shift;
      std::vector<uint32_t> row = RandomPixels(rng, n + 100);
      const int op = RandomOpacity(rng);
      std::vector<uint32_t> want = row;
      for (int i = 0; i < n; ++i) want[dx + i] = rules32::Normal22(want[dx + i], want[sx + i], op);
      TBltParam32 param;
      param.kind = BltKind::kNormal;
      param.opacity = static_cast<uint8_t>(op);
      CompositeRow32To32(param, row.data(), sx, row.data(), dx, n);
      ASSERT_EQ(row, want) << SimdLevelName(level) << " case " << seed << " shift " << shift;
    }
  }
}

// A row of a drawn page: long runs of transparent and of opaque pixels with
// a soft edge of 1 to 4 pixels between, runs continuing across the block
// boundaries of every vector width.
std::vector<uint32_t> DrawnPixels(Rng& rng, int n) {
  std::vector<uint32_t> p(n);
  for (int i = 0; i < n;) {
    const int run = rng.Int(1, 400), soft = rng.Int(1, 4);
    const uint32_t alpha = rng.Chance(0.5) ? 0xFF000000u : 0u;
    for (int k = 0; k < run && i < n; ++k, ++i)
      p[i] = alpha | static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
    for (int k = 0; k < soft && i < n; ++k, ++i) {
      const uint32_t first = static_cast<uint32_t>(rng.Int(1, 254)) << 24;
      const uint32_t second = static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
      p[i] = first | second;
    }
  }
  return p;
}

// Whole page rows: drawn sources over targets that are opaque (a composite
// buffer), transparent, translucent or drawn themselves.
TEST(NormalRowReference, DrawnPageRowsFollowThePixelRule) {
  TCapGuard cap;
  const int cases = refrandom::Cases(300);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int seed = 0; seed < cases; ++seed) {
      Rng rng(static_cast<uint32_t>(seed) * 6700417u + 11u);
      const int n = rng.Int(1, 2600);
      const std::vector<uint32_t> source = DrawnPixels(rng, n);
      std::vector<uint32_t> target = DrawnPixels(rng, n);
      const int under = rng.Int(0, 3);
      for (uint32_t& t : target) {
        if (under == 0) t |= 0xFF000000u;
        if (under == 1) t &= 0x00FFFFFFu;
        if (under == 2) t = (t & 0x00FFFFFFu) | static_cast<uint32_t>(rng.Int(1, 254)) << 24;
      }
      ASSERT_NO_FATAL_FAILURE(CheckNormalRow(rng, target, source, level, seed));
    }
  }
}

uint32_t MaskedNormal22(uint32_t d, uint32_t c, int v, int mv, int op) {
  if (v == 0 || mv == 0) return d;
  int a = op == 255 ? v : v * op / 255;
  if (mv != 255) a = a * mv / 255;
  const int ca = PixA(c);
  if (ca == 255 && a == 255) return c;
  const int da = PixA(d);
  if (da == 0) return a == 255 ? c : WithAlpha(c, ca * a / 255);
  if (da == 255) return BlendPixelOverOpaque(d, c, a);
  return BlendPixelOver(d, c, a);
}

TEST(NormalRowReference, CoverageRowsFollowThePixelRuleAtEveryWidth) {
  TCapGuard cap;
  const int cases = refrandom::Cases(2500);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int seed = 0; seed < cases; ++seed) {
      Rng rng(static_cast<uint32_t>(seed) * 15485863u + 3u);
      const int n = RandomLength(rng);
      const std::vector<uint32_t> target = RandomPixels(rng, n);
      const std::vector<uint8_t> cover = RandomCoverage(rng, n), mask = RandomCoverage(rng, n);
      TBltParam32 param;
      param.kind = BltKind::kNormal;
      param.opacity = static_cast<uint8_t>(RandomOpacity(rng));
      param.color = RandomColour(rng);
      const uint32_t c = param.color != 0 ? param.color : 0xFF000000u;
      const int op = param.opacity;
      TSource<uint8_t> s(rng, cover);
      {
        TTarget d(rng, target);
        std::vector<uint32_t> want = target;
        for (int i = 0; i < n && op != 0; ++i)
          if (cover[i] != 0) want[i] = rules32::CoverageNormal22(target[i], c, cover[i], op);
        CompositeRow8To32(param, s.buf.get(), s.sx, d.buf.get(), d.dx, n);
        const int i = FirstDifference(d.buf.get() + d.dx, want);
        ASSERT_EQ(i, -1) << Describe(level, seed, op, n, i, d.buf[d.dx + i], want[i]) << " colour "
                         << std::hex << c << " coverage " << int(cover[i]) << " over " << target[i];
        ASSERT_TRUE(d.CanariesIntact()) << SimdLevelName(level) << " case " << seed;
      }
      {
        // The mask is indexed like the source.
        std::vector<uint8_t> maskBuf(s.sx, 0);
        maskBuf.insert(maskBuf.end(), mask.begin(), mask.end());
        TTarget d(rng, target);
        std::vector<uint32_t> want = target;
        for (int i = 0; i < n && op != 0; ++i)
          want[i] = MaskedNormal22(target[i], param.color, cover[i], mask[i], op);
        CompositeRow8MaskedTo32(param, s.buf.get(), s.sx, d.buf.get(), d.dx, n, maskBuf.data());
        const int i = FirstDifference(d.buf.get() + d.dx, want);
        ASSERT_EQ(i, -1) << "masked " << Describe(level, seed, op, n, i, d.buf[d.dx + i], want[i]);
        ASSERT_TRUE(d.CanariesIntact()) << SimdLevelName(level) << " case " << seed;
      }
    }
  }
}

}  // namespace
}  // namespace gesk
