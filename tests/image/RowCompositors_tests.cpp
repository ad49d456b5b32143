#include "image/RowCompositors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/CrtRandom.h"
#include "image/BlendKinds.h"
#include "image/BlendMath.h"
#include "image/PixelRules32.h"
#include "support/RowRules32.h"

namespace gesk {
namespace {

uint32_t Random32() {
  return static_cast<uint32_t>(CrtRand()) << 17 ^ static_cast<uint32_t>(CrtRand()) << 2 ^ CrtRand();
}

// Runs check once at every vector level the machine has, each row
// compositor taking that level's paths.
void OnEverySimdLevel(const std::function<void()>& check) {
  for (int l = 0; l <= static_cast<int>(MachineSimdLevel()); ++l) {
    const auto level = static_cast<TSimdLevel>(l);
    SetSimdCap(level);
    SCOPED_TRACE(SimdLevelName(level));
    check();
    if (::testing::Test::HasFatalFailure()) break;
  }
  ClearSimdCap();
}

// ---------------------------------------------------------------------------
// The per-kind rules that are easiest to get wrong, one pixel each.

struct TOnePixelCase {
  const char* what;
  std::function<uint32_t()> run;
  uint32_t expected;
};

uint32_t Run32To32(int kind, int op, uint32_t d, uint32_t s, uint32_t key = 0) {
  TBltParam32 p;
  p.kind = kind;
  p.opacity = static_cast<uint8_t>(op);
  p.key = key;
  CompositeRow32To32(p, &s, 0, &d, 0, 1);
  return d;
}

uint32_t Run8To32(int kind, int op, uint32_t d, uint8_t v, uint32_t color) {
  TBltParam32 p;
  p.kind = kind;
  p.opacity = static_cast<uint8_t>(op);
  p.color = color;
  CompositeRow8To32(p, &v, 0, &d, 0, 1);
  return d;
}

uint32_t Run1To32(int kind, int op, uint32_t d, int bit, uint32_t color) {
  TBltParam32 p;
  p.kind = kind;
  p.opacity = static_cast<uint8_t>(op);
  p.color = color;
  const uint8_t src = static_cast<uint8_t>(bit << 5);
  CompositeRow1To32(p, &src, 5, &d, 0, 1);
  return d;
}

uint32_t Run8To8(int kind, int op, uint8_t d, uint8_t s) {
  TBltParam8 p;
  p.kind = kind;
  p.opacity = static_cast<uint8_t>(op);
  CompositeRow8To8(p, &s, 0, &d, 0, 1);
  return d;
}

TEST(RowCompositors, KindEdgeCases) {
  OnEverySimdLevel([&] {
    using namespace BltKind;
    const TOnePixelCase cases[] = {
        {"1->32 copy: clear bit gives opaque white",
         [] { return Run1To32(kCopy, 255, 0x12345678u, 0, 0xFF00FF00u); }, 0xFFFFFFFFu},
        {"1->32 copy: set bit gives opaque black",
         [] { return Run1To32(kCopy, 7, 0x12345678u, 1, 0xFF00FF00u); }, 0xFF000000u},
        {"1->32 normal keeping alpha skips transparent targets",
         [] { return Run1To32(kNormalKeep, 255, 0x00123456u, 1, 0xFFFF0000u); }, 0x00123456u},
        {"1->32 normal keeping alpha paints opaque targets",
         [] { return Run1To32(kNormalKeep, 255, 0x80123456u, 1, 0xFFFF0000u); }, 0x80FF0000u},
        {"1->32 invert at full opacity inverts alpha too",
         [] { return Run1To32(kInvertXor, 255, 0xFFFFFFFFu, 1, 0); }, 0x00000000u},
        {"1->32 erase outside works where the bit is clear",
         [] { return Run1To32(kEraseOutside, 255, 0xFF112233u, 0, 0); }, 0x00112233u},
        {"1->32 normal onto transparent: alpha (op + 1) * CA >> 8",
         [] { return Run1To32(kNormal, 127, 0x00000000u, 1, 0xFF0000FFu); }, 0x7F0000FFu},
        {"8->32 normal onto transparent takes alpha v, not v * CA",
         [] { return Run8To32(kNormal, 255, 0x00000000u, 100, 0x80FF0000u); }, 0x64FF0000u},
        {"8->32 colour 0 means opaque black",
         [] { return Run8To32(kNormal, 255, 0xFFFFFFFFu, 255, 0); }, 0xFF000000u},
        {"8->32 inverted coverage at v 0 writes the whole colour",
         [] { return Run8To32(kInvertedCoverage, 255, 0xFF000000u, 0, 0x80112233u); }, 0x80112233u},
        {"8->32 inverted coverage leaves full coverage",
         [] { return Run8To32(kInvertedCoverage, 255, 0xFF000000u, 255, 0x80112233u); },
         0xFF000000u},
        {"8->32 erase outside at v 0 clears alpha",
         [] { return Run8To32(kEraseOutside, 255, 0xFF445566u, 0, 0); }, 0x00445566u},
        {"8->32 erase lowers alpha by coverage",
         [] { return Run8To32(kErase, 255, 0xC0445566u, 0x40, 0); }, 0x80445566u},
        {"8->32 toggle pushes bytes across the middle",
         [] { return Run8To32(kToggle, 255, 0x0000FF80u, 255, 0); }, 0x7F7F8001u},
        {"32->32 erase outside: transparent source clears alpha",
         [] { return Run32To32(kEraseOutside, 255, 0xFF112233u, 0x00FFFFFFu); }, 0x00112233u},
        {"32->32 erase outside: opaque source changes nothing",
         [] { return Run32To32(kEraseOutside, 255, 0xFF112233u, 0xFF000000u); }, 0xFF112233u},
        {"32->32 erase: opaque source clears alpha",
         [] { return Run32To32(kErase, 255, 0xFF112233u, 0xFF000000u); }, 0x00112233u},
        {"32->32 colour key skips the key",
         [] { return Run32To32(kColorKey, 255, 0xFF000000u, 0xFF0000FFu, 0xFF0000FFu); },
         0xFF000000u},
        {"32->32 colour key blends other colours",
         [] { return Run32To32(kColorKey, 255, 0xFF000000u, 0xFF0000FEu, 0xFF0000FFu); },
         0xFF0000FEu},
        {"32->32 normal onto transparent scales alpha by opacity",
         [] { return Run32To32(kNormal, 128, 0x00000000u, 0xFF102030u); }, 0x80102030u},
        {"32->32 normal keeping alpha copies colour only",
         [] { return Run32To32(kNormalKeep, 255, 0x40000000u, 0xFF102030u); }, 0x40102030u},
        {"32->32 inverse keeping alpha of black inverts",
         [] { return Run32To32(kInverseKeep, 255, 0x80FF0000u, 0xFF000000u); }, 0x8000FFFFu},
        {"32->32 add skips an all-zero source",
         [] { return Run32To32(kAddKeep, 255, 0x80101010u, 0u); }, 0x80101010u},
        {"8->8 normal at 128 moves halfway, also toward 0",
         [] { return Run8To8(kNormalKeep, 128, 200, 0); }, 99u},
        {"8->8 normal at 128 moves halfway up", [] { return Run8To8(kNormalKeep, 128, 0, 200); },
         100u},
        {"8->8 subtract inverted source", [] { return Run8To8(kSubtractInverse, 255, 200, 0); },
         0u},
        {"8->8 subtract", [] { return Run8To8(kSubtract, 255, 200, 50); }, 150u},
        {"8->8 add clamps", [] { return Run8To8(kAddKeep, 255, 200, 100); }, 255u},
        {"BlendSpan8 within one pixel weighs it by its cover",
         [] {
           uint8_t row[5] = {};
           TBltParamColor8 p;
           p.value = 255;
           BlendSpan8(p, row, 5, 2.25, 2.75);
           return uint32_t(row[2]) | uint32_t(row[1]) << 8 | uint32_t(row[3]) << 16;
         },
         127u},
    };
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
  });
}

// ---------------------------------------------------------------------------
// Every compositor, every kind, run over a window of a longer row: nothing
// outside the window changes, and kinds without meaning change nothing.

struct TRowHarness {
  const char* name;
  int targetBits;
  // Runs the compositor on `count` pixels from source index sx into target
  // index dx. Rows are byte arrays long enough for the test.
  std::function<void(int kind, int op, const uint8_t* src, int sx, uint8_t* dst, int dx, int count,
                     const uint8_t* mask, const uint32_t* palette)>
      run;
};

uint32_t g_color = 0;

std::vector<TRowHarness> AllCompositors() {
  auto p32 = [](int kind, int op, const uint32_t* palette) {
    TBltParam32 p;
    p.kind = kind;
    p.opacity = static_cast<uint8_t>(op);
    p.color = g_color;
    p.key = g_color;
    p.palette = palette;
    return p;
  };
  auto p8 = [](int kind, int op) {
    TBltParam8 p;
    p.kind = kind;
    p.opacity = static_cast<uint8_t>(op);
    p.value = static_cast<uint8_t>(g_color);
    p.key = static_cast<uint8_t>(g_color >> 8);
    return p;
  };
  auto p1 = [](int kind) {
    TBltParam1 p;
    p.kind = kind;
    return p;
  };
  auto as32 = [](const uint8_t* b) { return reinterpret_cast<const uint32_t*>(b); };
  auto as32w = [](uint8_t* b) { return reinterpret_cast<uint32_t*>(b); };
  return {
      {"32To32", 32,
       [=](int k, int op, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t* pal) {
         CompositeRow32To32(p32(k, op, pal), as32(s), sx, as32w(d), dx, n);
       }},
      {"8To32", 32,
       [=](int k, int op, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t* pal) { CompositeRow8To32(p32(k, op, pal), s, sx, as32w(d), dx, n); }},
      {"1To32", 32,
       [=](int k, int op, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t* pal) { CompositeRow1To32(p32(k, op, pal), s, sx, as32w(d), dx, n); }},
      {"8MaskedTo32", 32,
       [=](int k, int op, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t* m,
           const uint32_t* pal) {
         CompositeRow8MaskedTo32(p32(k, op, pal), s, sx, as32w(d), dx, n, m);
       }},
      {"8To8", 8,
       [=](int k, int op, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) { CompositeRow8To8(p8(k, op), s, sx, d, dx, n); }},
      {"8MaskedTo8", 8,
       [=](int k, int op, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t* m,
           const uint32_t*) { CompositeRow8MaskedTo8(p8(k, op), s, sx, d, dx, n, m); }},
      {"1To8", 8,
       [=](int k, int, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) { ExpandRow1To8(k, s, sx, d, dx, n); }},
      {"32To8", 8,
       [=](int k, int, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) { CompositeRow32To8(k, as32(s), sx, d, dx, n); }},
      {"1To1", 1,
       [=](int k, int, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) { CompositeRow1To1(p1(k), s, sx, d, dx, n); }},
      {"BitSpan", 1,
       [=](int k, int, const uint8_t*, int, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) {
         TBltParam p;
         p.operation = static_cast<uint32_t>(k);
         p.value = static_cast<uint8_t>(g_color);
         WriteBitSpan(p, d, dx, n);
       }},
      {"8To1", 1,
       [=](int k, int, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) { MaskRowTo1bpp(p1(k), s, sx, d, dx, n); }},
      {"8And8To1", 1,
       [=](int k, int, const uint8_t* s, int sx, uint8_t* d, int dx, int n, const uint8_t* m,
           const uint32_t*) { MaskRowsTo1bpp(p1(k), s, sx, d, dx, n, m); }},
      {"Color32", 32,
       [=](int k, int op, const uint8_t*, int, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) {
         TBltParamColor32 p;
         p.kind = k;
         p.opacity = static_cast<uint8_t>(op);
         p.color = g_color;
         CompositeColorRow32(p, as32w(d), dx, n);
       }},
      {"Color8", 8,
       [=](int k, int op, const uint8_t*, int, uint8_t* d, int dx, int n, const uint8_t*,
           const uint32_t*) {
         TBltParamColor8 p;
         p.kind = k;
         p.opacity = static_cast<uint8_t>(op);
         p.value = static_cast<uint8_t>(g_color);
         CompositeColorRow8(p, d, dx, n);
       }},
  };
}

bool PixelChanged(int bits, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int i) {
  if (bits == 1) return ((a[i >> 3] ^ b[i >> 3]) >> (i & 7)) & 1;
  const int size = bits / 8;
  return std::memcmp(&a[i * size], &b[i * size], size) != 0;
}

TEST(RowCompositors, WriteOnlyInsideTheirWindowAndIgnoreUnknownKinds) {
  constexpr int kRow = 64, kDx = 5, kCount = 37, kSx = 3;
  CrtSrand(12345);
  std::vector<uint32_t> palette(256);
  for (auto& p : palette) p = Random32();
  for (const TRowHarness& h : AllCompositors()) {
    for (int kind = -3; kind <= 30; ++kind) {
      for (int op : {0, 1, 128, 255}) {
        for (int trial = 0; trial < 4; ++trial) {
          g_color = trial == 0 ? 0 : Random32();
          std::vector<uint8_t> src(kRow * 4), mask(kRow * 4), dst(kRow * 4);
          for (auto& b : src)
            b = static_cast<uint8_t>(trial == 1 ? (CrtRand() & 1) * 255 : CrtRand());
          for (auto& b : mask) b = static_cast<uint8_t>(CrtRand());
          for (auto& b : dst) b = static_cast<uint8_t>(CrtRand());
          const std::vector<uint8_t> before = dst;
          h.run(kind, op, src.data(), kSx, dst.data(), kDx, kCount, mask.data(), palette.data());
          const bool meaningless = kind == 13 || kind < 0 || kind > 27;
          for (int i = 0; i < kRow; ++i) {
            const bool inside = i >= kDx && i < kDx + kCount;
            if (!inside || meaningless) {
              ASSERT_FALSE(PixelChanged(h.targetBits, before, dst, i))
                  << h.name << " kind " << kind << " op " << op << " pixel " << i;
            }
          }
        }
      }
    }
  }
}

TEST(RowCompositors, NullRowsAndEmptyRunsDoNothing) {
  TBltParam32 p;
  p.kind = BltKind::kNormal;
  uint32_t px = 0x80123456u;
  CompositeRow32To32(p, nullptr, 0, &px, 0, 1);
  CompositeRow8To32(p, nullptr, 0, &px, 0, 1);
  CompositeRow1To32(p, nullptr, 0, &px, 0, 1);
  const uint32_t s = 0xFFFFFFFFu;
  CompositeRow32To32(p, &s, 0, &px, 0, 0);
  CompositeRow32To32(p, &s, 0, nullptr, 0, 1);
  EXPECT_EQ(px, 0x80123456u);
}

// A copy within one buffer moves as memmove does, the target anywhere from
// wholly before the source, through every overlap, to wholly after it: the
// shifts around the row's length are where the runs stop sharing bytes.
template <class T, class Copy>
void CopiesWithinOneBufferMoveAsMemmove(Copy copy) {
  for (const int n : {1, 2, 3, 7, 8, 15, 16, 17, 31, 64, 100, 257}) {
    for (int shift = -n - 2; shift <= n + 2; ++shift) {
      const int base = n + 2 + CrtRand() % 16;
      std::vector<T> buf(base + n + n + 2 + 16);
      for (T& v : buf) v = static_cast<T>(Random32());
      std::vector<T> want = buf;
      std::memmove(want.data() + base + shift, want.data() + base, sizeof(T) * n);
      copy(buf.data(), base, buf.data(), base + shift, n);
      ASSERT_EQ(buf, want) << "n " << n << " shift " << shift;
    }
  }
}

TEST(RowCompositors, CopiesWithinOneBufferMoveAsMemmove) {
  TBltParam32 p32;
  p32.kind = BltKind::kCopy;
  TBltParam8 p8;
  p8.kind = BltKind::kCopy;
  {
    SCOPED_TRACE("32To32");
    CopiesWithinOneBufferMoveAsMemmove<uint32_t>(
        [&](const uint32_t* s, int sx, uint32_t* d, int dx, int n) {
          CompositeRow32To32(p32, s, sx, d, dx, n);
        });
  }
  {
    SCOPED_TRACE("8To8");
    CopiesWithinOneBufferMoveAsMemmove<uint8_t>(
        [&](const uint8_t* s, int sx, uint8_t* d, int dx, int n) {
          CompositeRow8To8(p8, s, sx, d, dx, n);
        });
  }
}

// ---------------------------------------------------------------------------
// Normal blending agrees with straight-alpha source-over done in doubles:
// within 1 at full opacity, where only the final floor rounds; a partial
// opacity is first quantised to a 1/255 step of alpha, which can cost one more.

TEST(RowCompositors, NormalOverMatchesFloatingPointSourceOver) {
  OnEverySimdLevel([&] {
    CrtSrand(2024);
    constexpr int kN = 4096;
    std::vector<uint32_t> src(kN), dst(kN);
    for (int round = 0; round < 40; ++round) {
      const int op = round < 20 ? 255 : CrtRand() & 255;
      const double tolerance = op == 255 ? 1.0 : 2.0;
      for (int i = 0; i < kN; ++i) {
        src[i] = Random32();
        dst[i] = Random32();
        // Mix in the special alphas the fast paths look for.
        if ((i & 7) == 1) src[i] |= 0xFF000000u;
        if ((i & 7) == 2) dst[i] |= 0xFF000000u;
        if ((i & 7) == 3) dst[i] &= 0x00FFFFFFu;
      }
      const std::vector<uint32_t> before = dst;
      TBltParam32 p;
      p.kind = BltKind::kNormal;
      p.opacity = static_cast<uint8_t>(op);
      CompositeRow32To32(p, src.data(), 0, dst.data(), 0, kN);
      for (int i = 0; i < kN; ++i) {
        const uint32_t s = src[i], d = before[i], r = dst[i];
        const double sa = PixA(s) / 255.0 * op / 255.0, da = PixA(d) / 255.0;
        const double oa = sa + da * (1 - sa);
        ASSERT_NEAR(PixA(r), oa * 255, tolerance)
            << std::hex << s << " over " << d << " op " << std::dec << op;
        if (PixA(s) == 0 || oa * 255 < 1) continue;  // colour of a vanishing pixel is free
        const int sc[3] = {PixB(s), PixG(s), PixR(s)}, dc[3] = {PixB(d), PixG(d), PixR(d)},
                  rc[3] = {PixB(r), PixG(r), PixR(r)};
        for (int c = 0; c < 3; ++c) {
          const double want = (sc[c] * sa + dc[c] * da * (1 - sa)) / oa;
          ASSERT_NEAR(rc[c], want, tolerance)
              << std::hex << s << " over " << d << " op " << std::dec << op;
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------
// The kinds with vectorised rows give exactly what their per-pixel rules give:
// random rows made of runs of transparent, opaque, random and target-coloured
// pixels over targets with alphas 0, 255 and between, at the opacities that
// pick different paths, at unaligned offsets, and on a row blitted onto
// itself a few pixels to the right.

struct TFastKind {
  int sourceBits;
  int kind;
  // One pixel: target d, source pixel, coverage or bit s, ink colour c.
  uint32_t (*rule)(uint32_t d, uint32_t s, int op, uint32_t c);
};

template <uint32_t (*Rule)(uint32_t, uint32_t, int)>
uint32_t Pixel(uint32_t d, uint32_t s, int op, uint32_t) {
  return Rule(d, s, op);
}

// Kinds whose rows do nothing at all at opacity 0.
template <uint32_t (*Rule)(uint32_t, uint32_t, int)>
uint32_t PixelUnlessClear(uint32_t d, uint32_t s, int op, uint32_t) {
  return op == 0 ? d : Rule(d, s, op);
}

// Coverage rules see covered pixels at a non-zero opacity (the others stay
// as they were) and the colour 0 as opaque black.
template <uint32_t (*Rule)(uint32_t, uint32_t, int, int)>
uint32_t Covered(uint32_t d, uint32_t v, int op, uint32_t c) {
  return op == 0 || v == 0 ? d : Rule(d, c ? c : 0xFF000000u, static_cast<int>(v), op);
}

uint32_t RandomAlphaRun(int category) {
  const uint32_t p = Random32();
  if (category == 0) return p & 0x00FFFFFFu;
  if (category == 1) return p | 0xFF000000u;
  return p;
}

TEST(RowCompositors, FastPathsMatchThePerPixelRules) {
  OnEverySimdLevel([&] {
    using namespace BltKind;
    using rules32::CoverageKeep;
    using rules32::CoverageOver;
    const TFastKind kinds[] = {
        {32, kNormalKeep, Pixel<rules32::Normal6>},
        {32, kAddKeep, Pixel<rules32::AddKeep7>},
        {32, kMultiplyKeep, Pixel<rules32::MultiplyKeep8>},
        {32, kOverlayKeep, Pixel<rules32::OverlayKeep9>},
        {32, kScreenKeep, Pixel<rules32::ScreenKeep10>},
        {32, kInverseKeep, PixelUnlessClear<rules32::Inverse11>},
        {32, kErase, Pixel<rules32::Erase17>},
        {32, kEraseOutside, Pixel<rules32::EraseOutside18>},
        {32, kNormal, Pixel<rules32::Normal22>},
        {32, kMultiply, Pixel<rules32::ModeOver<MultiplyPixelOver>>},
        {32, kAdd, Pixel<rules32::ModeOver<AddPixelOver>>},
        {32, kOverlay, Pixel<rules32::ModeOver<OverlayPixelOver>>},
        {32, kScreen, Pixel<rules32::ModeOver<ScreenPixelOver>>},
        {32, kInverse, PixelUnlessClear<rules32::Inverse27>},
        {8, kNormalKeep, Covered<rules32::CoverageNormal6>},
        {8, kAddKeep, Covered<CoverageKeep<AddPixelScaled>>},
        {8, kMultiplyKeep, Covered<CoverageKeep<MultiplyPixelOverOpaque>>},
        {8, kOverlayKeep, Covered<CoverageKeep<OverlayPixelOverOpaque>>},
        {8, kScreenKeep, Covered<CoverageKeep<ScreenPixelOverOpaque>>},
        {8, kNormal, Covered<rules32::CoverageNormal22>},
        {8, kMultiply, Covered<CoverageOver<MultiplyPixelOver>>},
        {8, kAdd, Covered<CoverageOver<AddPixelOver>>},
        {8, kOverlay, Covered<CoverageOver<OverlayPixelOver>>},
        {8, kScreen, Covered<CoverageOver<ScreenPixelOver>>},
        {8, kInverse, Covered<CoverageOver<InversePixelOver>>},
        {1, kNormal,
         [](uint32_t d, uint32_t bit, int op, uint32_t c) {
           return op == 0 || !bit ? d : rules32::InkNormal22(d, c, op);
         }},
        {1, kErase,
         [](uint32_t d, uint32_t bit, int op, uint32_t) {
           return op == 0 || !bit ? d : rules32::InkErase(d, op);
         }},
        {1, kEraseOutside,
         [](uint32_t d, uint32_t bit, int op, uint32_t) {
           return op == 0 || bit ? d : rules32::InkErase(d, op);
         }},
    };
    constexpr int kRow = 96, kCount = 83;
    CrtSrand(31337);
    for (const TFastKind& k : kinds) {
      for (int op : {0, 1, 2, 127, 128, 254, 255, -1}) {
        for (int trial = 0; trial < 24; ++trial) {
          const int o = op >= 0 ? op : CrtRand() & 255;
          const uint32_t colours[] = {0, Random32() | 0xFF000000u, Random32(),
                                      Random32() & 0xFFFFFFu};
          const uint32_t c = colours[trial & 3];
          // Runs of one kind of pixel, so whole blocks of each occur.
          std::vector<uint32_t> src(kRow), dst(kRow);
          std::vector<uint8_t> cover(kRow), bits(kRow / 8 + 1);
          for (int i = 0; i < kRow;) {
            const int run = 1 + CrtRand() % (trial & 1 ? 40 : 9), sc = CrtRand() % 4,
                      dc = CrtRand() % 3;
            for (int j = 0; j < run && i < kRow; ++j, ++i) {
              dst[i] = RandomAlphaRun(dc);
              src[i] =
                  sc == 3 ? (dst[i] & 0xFFFFFFu) | (Random32() & 0xFF000000u) : RandomAlphaRun(sc);
              cover[i] = static_cast<uint8_t>(sc == 0 ? 0 : sc == 1 ? 255 : CrtRand());
              if (sc != 2) bits[i >> 3] |= static_cast<uint8_t>((sc & 1) << (i & 7));
            }
          }
          const int sx = trial % 5, dx = trial / 5 % 4;
          std::vector<uint32_t> got = dst;
          TBltParam32 p;
          p.kind = k.kind;
          p.opacity = static_cast<uint8_t>(o);
          p.color = c;
          if (k.sourceBits == 32) CompositeRow32To32(p, src.data(), sx, got.data(), dx, kCount);
          if (k.sourceBits == 8) CompositeRow8To32(p, cover.data(), sx, got.data(), dx, kCount);
          if (k.sourceBits == 1) CompositeRow1To32(p, bits.data(), sx, got.data(), dx, kCount);
          for (int i = 0; i < kCount; ++i) {
            const uint32_t from = k.sourceBits == 32  ? src[sx + i]
                                  : k.sourceBits == 8 ? cover[sx + i]
                                                      : (bits[(sx + i) >> 3] >> ((sx + i) & 7)) & 1;
            ASSERT_EQ(got[dx + i], k.rule(dst[dx + i], from, o, c))
                << k.sourceBits << "->32 kind " << k.kind << " op " << o << " pixel " << i;
          }
          if (k.sourceBits != 32) continue;
          // Onto itself, shifted right by 1 to 3: each pixel reads the source
          // as the pixels before it left it.
          const int shift = 1 + trial % 3;
          std::vector<uint32_t> self = dst, want = dst;
          CompositeRow32To32(p, self.data(), 0, self.data(), shift, kCount);
          for (int i = 0; i < kCount; ++i) want[shift + i] = k.rule(want[shift + i], want[i], o, c);
          ASSERT_EQ(self, want) << "kind " << k.kind << " onto itself, op " << o;
        }
      }
    }
  });
}

// A colour painted over a row (kind 2, normal over any target) gives each
// pixel the per-pixel rule's result, however its targets run: rows of long
// and short runs of one value (a cleared picture, flat fills), of values
// that repeat apart, and of all different ones, every length to 200, at
// any offset; nothing outside the window changes.
TEST(RowCompositors, ColourOverRunsOfOneTargetFollowsThePerPixelRule) {
  CrtSrand(4711);
  constexpr int kRow = 210;
  for (int trial = 0; trial < 1200; ++trial) {
    const int count = trial % 201, dx = CrtRand() % (kRow - count + 1);
    const uint32_t colours[] = {Random32() | 0xFF000000u, Random32(), Random32() & 0xFFFFFFu};
    const int ops[] = {0, 255, 128, int(CrtRand() & 255)};
    TBltParamColor32 p;
    p.kind = 2;
    p.color = colours[trial % 3];
    p.opacity = static_cast<uint8_t>(ops[trial / 3 % 4]);
    // Neighbouring runs may differ in one bit of one channel.
    const uint32_t opaque = Random32() | 0xFF000000u, any = Random32();
    const uint32_t values[] = {0,
                               opaque,
                               opaque ^ (1u << (CrtRand() % 24)),
                               any,
                               any ^ (1u << (CrtRand() % 32)),
                               any & 0xFFFFFFu};
    std::vector<uint32_t> row(kRow);
    for (int i = 0; i < kRow;) {
      const int run = trial % 7 == 0 ? 1 : 1 + CrtRand() % (trial % 2 ? 60 : 5);
      const uint32_t v = trial % 7 == 0 ? Random32() : values[CrtRand() % 6];
      for (int j = 0; j < run && i < kRow; ++j) row[i++] = v;
    }
    std::vector<uint32_t> want = row;
    for (int i = dx; i < dx + count; ++i) want[i] = BlendPixelNormal(row[i], p.color, p.opacity);
    CompositeColorRow32(p, row.data(), dx, count);
    ASSERT_EQ(row, want) << "trial " << trial << " count " << count << " op " << int(p.opacity);
  }
}

// An ink row's blocks take their targets' alpha apart into clear, opaque and
// the rest; one target of an edge alpha in a block whose other targets are
// clear or opaque must still get the rule's result.
TEST(RowCompositors, InkBlocksWithOneTargetOfAnEdgeAlpha) {
  OnEverySimdLevel([&] {
    constexpr int kCount = 48;
    const std::vector<uint8_t> bits(kCount / 8, 0xFF);
    for (uint32_t alpha : {1u, 2u, 127u, 253u, 254u}) {
      for (int lane : {0, 7, 15, 16, 31, 47}) {
        for (int op : {1, 128, 254, 255}) {
          for (int around = 0; around < 3 * 2; ++around) {
            // The other targets all opaque, all clear or both; two colours.
            const uint32_t c = around < 3 ? 0xFF3080C0u : 0x9040A0E0u;
            std::vector<uint32_t> dst(kCount);
            for (int i = 0; i < kCount; ++i) {
              const bool clear = around % 3 == 0 || (around % 3 == 2 && i % 3 == 0);
              dst[i] = (clear ? 0u : 0xFF000000u) | 0x00A05020u;
            }
            dst[lane] = (alpha << 24) | 0x00204060u;
            std::vector<uint32_t> got = dst;
            TBltParam32 p;
            p.kind = BltKind::kNormal;
            p.opacity = static_cast<uint8_t>(op);
            p.color = c;
            CompositeRow1To32(p, bits.data(), 0, got.data(), 0, kCount);
            for (int i = 0; i < kCount; ++i)
              ASSERT_EQ(got[i], rules32::InkNormal22(dst[i], c, op))
                  << "alpha " << alpha << " in lane " << lane << ", op " << op << ", pixel " << i;
          }
        }
      }
    }
  });
}

// Ink rows against the rule for every opacity and every pair of target and
// colour channel values: the first 256 targets are opaque with each channel
// taking every value and all their bits set, the colour's channels (one
// colour a row) between them every value too, at colour alpha 255; the last
// 256 targets take every alpha under random bits, at several colour alphas.
TEST(RowCompositors, InkRowsFollowTheRuleForEveryChannelAndOpacity) {
  OnEverySimdLevel([&] {
    constexpr int kTargets = 512;
    CrtSrand(977);
    std::vector<uint32_t> dst(kTargets), got(kTargets);
    for (int i = 0; i < 256; ++i) {
      dst[i] = PackBGRA(i, (i + 77) & 255, (i + 160) & 255, 255);
      dst[256 + i] = (Random32() & 0x00FFFFFFu) | static_cast<uint32_t>(i) << 24;
    }
    std::vector<uint8_t> bits(kTargets / 8 + 2);
    for (int ca : {255, 254, 128, 1}) {
      for (int op = 0; op < 256; ++op) {
        for (int base = 0; base < 86; base += ca == 255 ? 1 : 7) {
          const uint32_t c = PackBGRA(base, base + 86, (base + 172) & 255, ca);
          // The row starts at bit sx: the bits of the opaque half all set.
          const int sx = base & 7;
          for (uint8_t& b : bits) b = static_cast<uint8_t>(CrtRand());
          for (int i = sx; i < sx + 256; ++i) bits[i >> 3] |= static_cast<uint8_t>(1 << (i & 7));
          got = dst;
          TBltParam32 p;
          p.kind = BltKind::kNormal;
          p.opacity = static_cast<uint8_t>(op);
          p.color = c;
          CompositeRow1To32(p, bits.data(), sx, got.data(), 0, kTargets);
          for (int i = 0; i < kTargets; ++i) {
            const bool set = (bits[(sx + i) >> 3] >> ((sx + i) & 7)) & 1;
            const uint32_t want = op == 0 || !set ? dst[i] : rules32::InkNormal22(dst[i], c, op);
            ASSERT_EQ(got[i], want) << std::hex << "colour " << c << " over " << dst[i] << std::dec
                                    << ", op " << op << ", pixel " << i;
          }
        }
      }
    }
  });
}

// The erase kinds' coverage rows against their rule for every pair of
// coverage and target alpha (the coverage changing from pixel to pixel),
// then runs of no, full and random coverage over random targets, at the
// opacities that pick different paths; the row goes in pieces of odd
// lengths at every alignment, from a source offset from the target.
// The erase rules written out: the amount erased is the coverage (kind 18:
// what it leaves uncovered, nothing where it is full) at the opacity, rounded
// down; all of the alpha goes at 255, else the alpha drops by it and stops at
// 0. The colour bytes stay.
template <bool kOutside>
uint32_t ErasedByTheRule(uint32_t d, int v, int op) {
  if (kOutside && v == 255) return d;
  const int covered = kOutside ? 255 - v : v;
  const int e = op == 255 ? covered : covered * op / 255;
  const int alpha = static_cast<int>(d >> 24);
  const int left = e == 255 ? 0 : (e < alpha ? alpha - e : 0);
  return (d & 0xFFFFFFu) | static_cast<uint32_t>(left) << 24;
}

TEST(RowCompositors, CoverageEraseFollowsTheRuleForEveryCoverageAndAlpha) {
  using namespace BltKind;
  const struct {
    int kind;
    uint32_t (*rule)(uint32_t d, int v, int op);
  } kinds[] = {
      {kErase, ErasedByTheRule<false>},
      {kEraseOutside, ErasedByTheRule<true>},
  };
  CrtSrand(6151);
  constexpr int kLead = 5;
  std::vector<uint8_t> cover(kLead);
  std::vector<uint32_t> dst;
  for (int i = 0; i < 256 * 256; ++i) {
    cover.push_back(static_cast<uint8_t>(i));
    dst.push_back((Random32() & 0xFFFFFFu) | static_cast<uint32_t>(i >> 8) << 24);
  }
  while (dst.size() < 256 * 256 + 4000) {
    const int run = 1 + CrtRand() % 40, what = CrtRand() % 3;
    for (int j = 0; j < run; ++j) {
      cover.push_back(static_cast<uint8_t>(what == 0 ? 0 : what == 1 ? 255 : CrtRand()));
      dst.push_back(Random32());
    }
  }
  const int total = static_cast<int>(dst.size());
  const int lengths[] = {1, 3, 7, 9, 15, 17, 23, 31, 33, 47, 63, 65, 129, 1001};
  OnEverySimdLevel([&] {
    for (const auto& k : kinds) {
      for (int op : {0, 1, 2, 127, 128, 254, 255, int(CrtRand() & 255)}) {
        TBltParam32 p;
        p.kind = k.kind;
        p.opacity = static_cast<uint8_t>(op);
        std::vector<uint32_t> got = dst, want(total);
        for (int at = 0, piece = 0; at < total; ++piece) {
          const int n = std::min(total - at, lengths[piece % std::size(lengths)]);
          CompositeRow8To32(p, cover.data(), kLead + at, got.data(), at, n);
          at += n;
        }
        for (int i = 0; i < total; ++i) want[i] = k.rule(dst[i], cover[kLead + i], op);
        if (got == want) continue;
        const int i = static_cast<int>(std::mismatch(got.begin(), got.end(), want.begin()).first -
                                       got.begin());
        FAIL() << "kind " << k.kind << " op " << op << std::hex << " over " << dst[i]
               << " coverage " << int(cover[kLead + i]) << ": " << got[i] << ", not " << want[i]
               << std::dec << " (pixel " << i << ")";
      }
    }
  });
}

// Ink, erase, copy and or rows of every length up to a few blocks and every
// bit offset, their bits in a buffer that ends with the row's last byte (the
// sanitizer build sees any read past it): opaque targets with one that is
// not, the last or one anywhere, so an ink row leaves its opaque-target
// blocks at every place.
TEST(RowCompositors, InkRowsOfEveryLengthReadOnlyTheirBits) {
  using namespace BltKind;
  const int kinds[] = {kNormal, kErase, kEraseOutside, kCopy, kOr};
  OnEverySimdLevel([&] {
    CrtSrand(2718);
    for (const int kind : kinds) {
      for (int n = 0; n <= 200; ++n) {
        for (int sx = 0; sx < 8; ++sx) {
          for (const bool store : {false, true}) {
            std::vector<uint8_t> bits(((sx + n - 1) >> 3) + 1);
            for (uint8_t& b : bits) b = static_cast<uint8_t>(n % 3 == 0 ? CrtRand() : 0xFF);
            std::vector<uint32_t> dst(n);
            for (uint32_t& t : dst) t = Random32() | 0xFF000000u;
            const uint32_t alphas[] = {0u, 1u + CrtRand() % 254, 254u};
            const uint32_t odd = (Random32() & 0xFFFFFFu) | alphas[CrtRand() % 3] << 24;
            if (n > 0) dst[sx % 2 == 0 ? n - 1 : CrtRand() % n] = odd;
            // Then at full opacity in an opaque colour, which ink stores.
            const int op = store ? 255 : 1 + CrtRand() % 255;
            const uint32_t c = Random32() | (store || CrtRand() & 1 ? 0xFF000000u : 0u);
            std::vector<uint32_t> got = dst;
            TBltParam32 p;
            p.kind = kind;
            p.opacity = static_cast<uint8_t>(op);
            p.color = c;
            CompositeRow1To32(p, bits.data(), sx, got.data(), 0, n);
            for (int i = 0; i < n; ++i) {
              const bool set = (bits[(sx + i) >> 3] >> ((sx + i) & 7)) & 1;
              ASSERT_EQ(got[i], rowrules::Ink1(p, dst[i], set))
                  << std::hex << "colour " << c << " over " << dst[i] << std::dec << ", kind "
                  << kind << ", op " << op << ", row of " << n << " from bit " << sx << ", pixel "
                  << i;
            }
          }
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------
// 32 -> 8, 1 -> 1, 1 -> 8 and bit spans.

TEST(RowCompositors, ThirtyTwoToEightBits) {
  const uint32_t src[4] = {0xFF000000u, 0xFFFFFFFFu, 0x80000000u, 0x00000000u};
  const struct {
    int kind;
    uint8_t expected[4];
  } cases[] = {
      {BltKind::kCopy, {255, 0, 128, 0}},  // density: dark and opaque is high
      {BltKind::kDensity, {255, 0, 128, 0}},     {BltKind::kAlphaExtract, {255, 255, 128, 0}},
      {BltKind::kNormal, {255, 0, 132, 10}},  // 255 - luma blended by alpha
      {BltKind::kNormalKeep, {255, 0, 132, 10}},
  };
  for (const auto& c : cases) {
    uint8_t dst[4] = {10, 10, 10, 10};
    CompositeRow32To8(c.kind, src, 0, dst, 0, 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(dst[i], c.expected[i]) << "kind " << c.kind << " px " << i;
  }
}

TEST(RowCompositors, OneBitRowsCombineByKind) {
  // Source bits 0b1100 starting at bit 2 onto target bits 0b1010 at bit 3.
  const uint8_t src[1] = {0b110000};
  const struct {
    int kind;
    uint8_t expected;
  } cases[] = {
      {0, 0b1100000},  // replace
      {1, 0b1000000},  // and
      {2, 0b1110000},  // or
      {3, 0b0110000},  // xor
      {4, 0b0010000},  // clear where set
      {5, 0b1010000},  // nothing
  };
  for (const auto& c : cases) {
    uint8_t dst[1] = {0b1010000};
    TBltParam1 p;
    p.kind = c.kind;
    CompositeRow1To1(p, src, 2, dst, 3, 4);
    EXPECT_EQ(dst[0], c.expected) << "kind " << c.kind;
  }
  uint8_t bytes[3] = {7, 7, 7};
  ExpandRow1To8(0, src, 4, bytes, 0, 3);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 255);
  EXPECT_EQ(bytes[2], 0);
}

TEST(RowCompositors, BitSpansByOperation) {
  const struct {
    uint32_t operation;
    uint8_t value;
    uint16_t expected;
  } cases[] = {
      {0, 1, 0x0FF5}, {2, 0, 0x0005}, {3, 0, 0x0005}, {3, 1, 0x0A55},
      {4, 1, 0x0FF5}, {5, 1, 0x05A5}, {1, 1, 0x0A55},
  };
  for (const auto& c : cases) {
    uint8_t row[2] = {0x55, 0x0A};  // 0x0A55
    TBltParam p;
    p.operation = c.operation;
    p.value = c.value;
    WriteBitSpan(p, row, 4, 8);  // bits 4..11
    EXPECT_EQ(row[0] | row[1] << 8, c.expected) << "operation " << c.operation;
  }
  uint8_t row[2] = {};
  TBltParam p;
  p.value = 1;
  WriteBitSpanD(p, row, 5.9, 2.2);  // from bit 2, trunc(3.7 + 1) = 4 bits
  EXPECT_EQ(row[0], 0b111100);
}

// ---------------------------------------------------------------------------
// Spans.

TEST(RowCompositors, BlendSpanWeighsPartlyCoveredEnds) {
  TBltParamColor8 p;
  p.value = 255;
  uint8_t row[6] = {};
  BlendSpan8(p, row, 6, 3.5, 1.25);  // ends in any order
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 255 - 63);  // 255 - trunc(0.25 * 255)
  EXPECT_EQ(row[2], 255);
  EXPECT_EQ(row[3], 127);  // trunc(0.5 * 255)
  EXPECT_EQ(row[4], 0);

  TBltParamColor32 c;
  c.color = 0xFF0000FFu;
  uint32_t px[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  BlendSpan32(c, px, 4, 0.0, 2.0);  // pixel 2 has no cover
  EXPECT_EQ(px[0], 0xFF0000FFu);
  EXPECT_EQ(px[1], 0xFF0000FFu);
  EXPECT_EQ(px[2], 0u);
}

TEST(RowCompositors, BlendSpanClipsToTheRow) {
  TBltParamColor8 p;
  p.value = 200;
  std::vector<uint8_t> buf(12, 0);
  uint8_t* row = buf.data() + 4;  // guards on both sides
  BlendSpan8(p, row, 4, -10.0, 0.5);
  EXPECT_EQ(row[0], (127 * 200) / 255);  // half of the first pixel is covered
  BlendSpan8(p, row, 4, 3.5, 100.0);
  EXPECT_EQ(row[3], (128 * 200) / 255);
  BlendSpan8(p, row, 4, -5.0, -1.0);
  BlendSpan8(p, row, 4, 4.0, 9.0);
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(buf[i], 0) << i;
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// What a clip group's picture relies on: under every kind said to keep a
// transparent target, each compositor leaves a target of alpha 0 at alpha
// 0 whatever the source and opacity; under every kind said to keep the
// target under a transparent source, the 32-bit rows leave the target
// pixels under source alpha 0 as they were. Rows long enough for every
// vector path, at odd offsets and lengths.
TEST(RowCompositors, KindsKeepingTransparentPixelsKeepThem) {
  CrtSrand(6061);
  OnEverySimdLevel([] {
    const int opacities[] = {0, 1, 254, 255, 128};
    for (int kind = 0; kind <= 31; ++kind) {
      const bool keepsClear = BltKindKeepsTransparentTarget(kind);
      const bool keepsUnder = BltKindKeepsTargetUnderTransparent(kind);
      if (!keepsClear && !keepsUnder) continue;
      for (const int op : opacities) {
        for (int round = 0; round < 6; ++round) {
          const int n = 1 + int(Random32() % 90), sx = int(Random32() % 9),
                    dx = int(Random32() % 7);
          TBltParam32 param;
          param.kind = kind;
          param.opacity = uint8_t(op);
          param.color = round % 2 ? Random32() : (Random32() | 0xFF000000u);
          std::vector<uint32_t> src32(size_t(sx + n)), dst(size_t(dx + n));
          std::vector<uint8_t> src8(size_t(sx + n)), src1(size_t((sx + n + 7) / 8 + 8));
          for (auto& p : src32) {
            const uint32_t a = Random32() % 4 == 0 ? Random32() % 256 : (Random32() % 2) * 255;
            p = a << 24 | (Random32() & 0xFFFFFF);
          }
          for (auto& v : src8) v = uint8_t(Random32() % 3 == 0 ? 255 : Random32());
          for (auto& b : src1) b = uint8_t(Random32());
          if (keepsClear) {
            // Targets of alpha 0, some with colour in them.
            const auto clear = [&] {
              for (auto& p : dst) p = round % 3 == 0 ? 0u : Random32() & 0xFFFFFF;
            };
            const auto check = [&](const char* depth) {
              for (int i = 0; i < n; ++i)
                ASSERT_EQ(dst[size_t(dx + i)] >> 24, 0u)
                    << depth << " kind " << kind << " opacity " << op << " at " << i;
            };
            clear();
            CompositeRow32To32(param, src32.data(), sx, dst.data(), dx, n);
            check("32");
            clear();
            CompositeRow8To32(param, src8.data(), sx, dst.data(), dx, n);
            check("8");
            clear();
            CompositeRow1To32(param, src1.data(), sx, dst.data(), dx, n);
            check("1");
          }
          if (keepsUnder) {
            for (auto& p : dst) {
              const uint32_t a = Random32() % 3 == 0 ? Random32() % 256 : (Random32() % 2) * 255;
              p = a << 24 | (Random32() & 0xFFFFFF);
            }
            const std::vector<uint32_t> before = dst;
            CompositeRow32To32(param, src32.data(), sx, dst.data(), dx, n);
            for (int i = 0; i < n; ++i)
              if (src32[size_t(sx + i)] >> 24 == 0) {
                ASSERT_EQ(dst[size_t(dx + i)], before[size_t(dx + i)])
                    << "kind " << kind << " opacity " << op << " at " << i;
              }
          }
        }
      }
    }
  });
}

}  // namespace
}  // namespace gesk
