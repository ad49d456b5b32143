// 32-bit rows onto 32-bit rows, every kind, against a plain loop of the
// per-pixel rules: d[i] = rule(d[i], s[i], opacity) from left to right, so a
// row blitted onto itself reads what the loop has already written (a copy
// moves as memmove does). Rows are every length up to 300 and some long ones,
// at every start within a cache line, over every vector level the machine
// has. The source ends where its allocation ends (a read past the row is an
// address fault) and the target sits between canary pixels that must stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/CpuLevel.h"
#include "image/BlendKinds.h"
#include "image/RowCompositors.h"
#include "support/ReferenceRandom.h"
#include "support/RowRules32.h"

namespace gesk {
namespace {

using refrandom::Rng;

constexpr int kGuard = 16;
constexpr uint32_t kCanary = 0x5AC3E17Eu;

// The plain loop over one buffer holding both rows (they may overlap).
void ReferenceRow(int kind, int op, uint32_t key, uint32_t* buf, int s, int d, int n) {
  if (kind == BltKind::kCopy) {
    std::memmove(buf + d, buf + s, sizeof(uint32_t) * n);
    return;
  }
  for (int i = 0; i < n; ++i)
    buf[d + i] = rowrules::Source32(kind, buf[d + i], buf[s + i], op, key);
}

// Pixel content of a row.
enum class TFill { Random, RandomAlpha, Drawn, Transparent, Opaque, Translucent, Count };

uint32_t Colour(Rng& rng) { return static_cast<uint32_t>(rng.Int(0, 0xFFFFFF)); }

uint32_t Alpha(Rng& rng) {
  static const int kPicks[] = {0, 0, 1, 2, 127, 128, 253, 254, 255, 255};
  return static_cast<uint32_t>(rng.Chance(0.5) ? kPicks[rng.Int(0, 9)] : rng.Int(0, 255)) << 24;
}

// Drawn content: runs of transparent (with colour left behind in them),
// opaque and soft pixels, the runs from 1 to 300 pixels long.
void FillDrawn(Rng& rng, uint32_t* p, int n) {
  int i = 0;
  while (i < n) {
    const int run = std::min(n - i, rng.Chance(0.3) ? rng.Int(1, 6) : rng.Int(1, 300));
    const int what = rng.Int(0, 3);
    const uint32_t ink = Colour(rng);
    for (int k = 0; k < run; ++k, ++i) {
      switch (what) {
        case 0:
          p[i] = rng.Chance(0.5) ? 0 : Colour(rng);
          break;
        case 1:
          p[i] = 0xFF000000u | ink;
          break;
        case 2:
          p[i] = Alpha(rng) | ink;
          break;
        default: {
          const uint32_t first = static_cast<uint32_t>(rng.Int(1, 254)) << 24;
          const uint32_t second = Colour(rng);
          p[i] = first | second;
          break;
        }
      }
    }
  }
}

void Fill(Rng& rng, TFill fill, uint32_t* p, int n) {
  switch (fill) {
    case TFill::Random:
      for (int i = 0; i < n; ++i) p[i] = static_cast<uint32_t>(rng.gen());
      break;
    case TFill::RandomAlpha:
      for (int i = 0; i < n; ++i) {
        const uint32_t first = Alpha(rng);
        const uint32_t second = Colour(rng);
        p[i] = first | second;
      }
      break;
    case TFill::Drawn:
      FillDrawn(rng, p, n);
      break;
    case TFill::Transparent:
      for (int i = 0; i < n; ++i) p[i] = rng.Chance(0.5) ? 0 : Colour(rng);
      break;
    case TFill::Opaque:
      for (int i = 0; i < n; ++i) p[i] = 0xFF000000u | Colour(rng);
      break;
    default:
      for (int i = 0; i < n; ++i) {
        const uint32_t first = static_cast<uint32_t>(rng.Int(1, 254)) << 24;
        const uint32_t second = Colour(rng);
        p[i] = first | second;
      }
      break;
  }
}

// Every colour channel 0 or 255, the alpha kept: the ends of the modes'
// products.
void SnapChannels(Rng& rng, uint32_t* p, int n) {
  for (int i = 0; i < n; ++i)
    for (int shift : {0, 8, 16})
      p[i] = rng.Chance(0.5) ? p[i] | 0xFFu << shift : p[i] & ~(0xFFu << shift);
}

TFill AnyFill(Rng& rng) { return static_cast<TFill>(rng.Int(0, int(TFill::Count) - 1)); }

int Opacity(Rng& rng) {
  static const int kPicks[] = {255, 255, 255, 0, 1, 128, 254};
  return rng.Chance(0.7) ? kPicks[rng.Int(0, 6)] : rng.Int(0, 255);
}

struct TLevelCap {
  ~TLevelCap() { ClearSimdCap(); }
};

std::vector<TSimdLevel> Levels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= static_cast<int>(MachineSimdLevel()); ++l)
    levels.push_back(static_cast<TSimdLevel>(l));
  return levels;
}

// One row of n pixels of a kind on separate source and target rows; the
// source's last pixel is its allocation's last.
::testing::AssertionResult SeparateRowMatches(Rng& rng, int kind, int n, int op, TFill sf,
                                              TFill df) {
  const int so = rng.Int(0, 15), dof = rng.Int(0, 15);
  // The source sits at the end of a block of exactly its bytes (malloc
  // aligns to 16; so shifts the row within the cache line).
  uint32_t* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max(so + n, 1)));
  Fill(rng, sf, block + so, n);
  const uint32_t* src = block + so;
  const uint32_t key = n > 0 ? src[n / 2] : 0;

  const int total = dof + kGuard + n + kGuard;
  std::vector<uint32_t> target(total, kCanary);
  Fill(rng, df, target.data() + dof + kGuard, n);
  std::vector<uint32_t> expected = target;
  for (int i = 0; i < n; ++i) {
    uint32_t& e = expected[dof + kGuard + i];
    e = rowrules::Source32(kind, e, src[i], op, key);
  }
  TBltParam32 param;
  param.kind = kind;
  param.opacity = static_cast<uint8_t>(op);
  param.key = key;
  CompositeRow32To32(param, block, so, target.data() + dof, kGuard, n);
  std::free(block);
  for (int i = 0; i < total; ++i) {
    if (target[i] != expected[i]) {
      return ::testing::AssertionFailure()
             << "kind " << kind << " n " << n << " op " << op << " fills " << int(sf) << "/"
             << int(df) << " offsets " << so << "/" << dof << " at " << i - dof - kGuard << ": "
             << std::hex << target[i] << " want " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

const int kKinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                      15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, -1};

TEST(Row32To32Reference, NormalRowsOfEveryLengthAndContentAtEveryLevel) {
  TLevelCap restore;
  Rng rng(6522);
  const int perLength = refrandom::Cases(6);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int n = 0; n <= 300; ++n) {
      for (int c = 0; c < perLength; ++c) {
        const TFill sf = AnyFill(rng), df = AnyFill(rng);
        ASSERT_TRUE(SeparateRowMatches(rng, BltKind::kNormal, n, Opacity(rng), sf, df))
            << SimdLevelName(level);
      }
    }
    for (int c = 0; c < refrandom::Cases(60); ++c) {
      const int n = rng.Int(301, 5000);
      const TFill sf = AnyFill(rng), df = AnyFill(rng);
      ASSERT_TRUE(SeparateRowMatches(rng, BltKind::kNormal, n, Opacity(rng), sf, df))
          << SimdLevelName(level);
    }
  }
}

TEST(Row32To32Reference, EveryKindFollowsItsRuleAtEveryLevel) {
  TLevelCap restore;
  Rng rng(6523);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int kind : kKinds) {
      for (int c = 0; c < refrandom::Cases(120); ++c) {
        const int n = c < 70 ? c : rng.Int(0, 700);
        const TFill sf = AnyFill(rng), df = AnyFill(rng);
        ASSERT_TRUE(SeparateRowMatches(rng, kind, n, Opacity(rng), sf, df)) << SimdLevelName(level);
      }
    }
  }
}

// The modes over a target (23..26) take a shorter way for a block of
// targets that are all opaque: targets opaque but for a pixel here and
// there put blocks of both ways side by side, and next to each other
// within a row, at every level. In a third of the rows the source's and
// the opaque targets' channels are all 0 or 255.
TEST(Row32To32Reference, ModesOverOpaqueTargetsWithTranslucentPixelsBetween) {
  TLevelCap restore;
  Rng rng(6525);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int kind : {BltKind::kMultiply, BltKind::kAdd, BltKind::kOverlay, BltKind::kScreen}) {
      for (int c = 0; c < refrandom::Cases(60); ++c) {
        const int n = rng.Int(1, 300);
        std::vector<uint32_t> src(n), target(n);
        Fill(rng, c % 2 ? TFill::Drawn : TFill::RandomAlpha, src.data(), n);
        Fill(rng, TFill::Opaque, target.data(), n);
        if (c % 3 == 2) {
          SnapChannels(rng, src.data(), n);
          SnapChannels(rng, target.data(), n);
        }
        const double odd = rng.Chance(0.5) ? 0.05 : 0.3;
        for (uint32_t& d : target)
          if (rng.Chance(odd)) {
            const uint32_t first = Alpha(rng);
            const uint32_t second = Colour(rng);
            d = first | second;
          }
        const int op = Opacity(rng);
        std::vector<uint32_t> want = target;
        for (int i = 0; i < n; ++i) want[i] = rowrules::Source32(kind, want[i], src[i], op, 0);
        TBltParam32 param;
        param.kind = kind;
        param.opacity = static_cast<uint8_t>(op);
        CompositeRow32To32(param, src.data(), 0, target.data(), 0, n);
        ASSERT_EQ(target, want) << SimdLevelName(level) << " kind " << kind << " n " << n << " op "
                                << op;
      }
    }
  }
}

// Rows of view width as the compositor hands them, the widest level against
// the four-pixel blocks (SSE2), for the kinds with a wider row of their own.
TEST(Row32To32Reference, WidestLevelMatchesTheFourPixelBlocksOnLongRows) {
  TLevelCap restore;
  Rng rng(6526);
  for (int kind : {BltKind::kMultiplyKeep, BltKind::kMultiply, BltKind::kScreen}) {
    for (int c = 0; c < refrandom::Cases(30); ++c) {
      const int n = rng.Int(1900, 1940);
      std::vector<uint32_t> src(n), narrow(n);
      Fill(rng, c % 3 ? TFill::Drawn : AnyFill(rng), src.data(), n);
      Fill(rng, c % 2 ? TFill::Opaque : AnyFill(rng), narrow.data(), n);
      std::vector<uint32_t> wide = narrow;
      TBltParam32 param;
      param.kind = kind;
      param.opacity = static_cast<uint8_t>(Opacity(rng));
      SetSimdCap(TSimdLevel::Sse2);
      CompositeRow32To32(param, src.data(), 0, narrow.data(), 0, n);
      SetSimdCap(MachineSimdLevel());
      CompositeRow32To32(param, src.data(), 0, wide.data(), 0, n);
      ASSERT_EQ(wide, narrow) << "kind " << kind << " n " << n << " op " << int(param.opacity);
    }
  }
}

// Source and target in one buffer, the target from 40 pixels before the
// source to 40 after it (0: the row onto itself).
TEST(Row32To32Reference, RowsOntoThemselvesReadAsThePlainLoop) {
  TLevelCap restore;
  Rng rng(6524);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int kind : kKinds) {
      for (int shift = -40; shift <= 40; ++shift) {
        const int n = shift % 3 == 0 ? rng.Int(0, 40) : rng.Int(41, 400);
        const int op = Opacity(rng);
        const int base = 48 + rng.Int(0, 15);
        std::vector<uint32_t> buf(base + n + 96);
        Fill(rng, AnyFill(rng), buf.data(), static_cast<int>(buf.size()));
        const uint32_t key = buf[base + n / 2];
        std::vector<uint32_t> want = buf;
        ReferenceRow(kind, op, key, want.data(), base, base + shift, n);
        TBltParam32 param;
        param.kind = kind;
        param.opacity = static_cast<uint8_t>(op);
        param.key = key;
        CompositeRow32To32(param, buf.data(), base, buf.data(), base + shift, n);
        ASSERT_EQ(buf, want) << SimdLevelName(level) << " kind " << kind << " shift " << shift
                             << " n " << n << " op " << op;
      }
    }
  }
}

}  // namespace
}  // namespace gesk
