// Normal rows (kind 22, 32-bit onto 32-bit) against a plain loop of the pixel
// rule, written out here as the engine has always defined it. The rows sit in
// page-guarded mappings: a row may end right before an inaccessible page (and
// start right after one), so a vector loop that reads or writes one lane past
// either end of either row faults. Everything else in the mapping is a canary
// that must stay. Every length up to 300 and some long ones, every start
// within a 64-byte line for source and target, opacity 0..255, targets that
// go between opaque and not opaque inside a row, at every vector level.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "image/BlendKinds.h"
#include "image/RowCompositors.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// --- the rule, kept apart from the engine's headers ---
namespace rule {
constexpr int div255(int t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }
constexpr int PixB(uint32_t p) { return static_cast<int>(p & 0xFFu); }
constexpr int PixG(uint32_t p) { return static_cast<int>((p >> 8) & 0xFFu); }
constexpr int PixR(uint32_t p) { return static_cast<int>((p >> 16) & 0xFFu); }
constexpr int PixA(uint32_t p) { return static_cast<int>(p >> 24); }
constexpr uint32_t PackBGRA(int b, int g, int r, int a) {
  return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(a) << 24;
}
constexpr uint32_t WithAlpha(uint32_t p, int a) {
  return (p & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
}
template <class F>
constexpr uint32_t MapRGB(uint32_t d, uint32_t s, int alpha, F f) {
  return PackBGRA(f(PixB(d), PixB(s)), f(PixG(d), PixG(s)), f(PixR(d), PixR(s)), alpha);
}
constexpr uint32_t OntoTransparent(uint32_t s, int op) {
  return op == 255 ? s : WithAlpha(s, div255(PixA(s) * op));
}
constexpr uint32_t Normal22(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 0) return d;
  const int da = PixA(d);
  if (da == 0) return OntoTransparent(s, op);
  if (sa == 255 && op == 255) return s;
  const int t = sa * op;
  const int h = div255(t);
  if (da == 255) {
    return MapRGB(d, s, 255, [h](int dc, int sc) { return div255(dc * (255 - h) + sc * h); });
  }
  const int f = 255 * da + t - h * da;
  if (f == 0) return d;
  const int w = (255 - h) * da;
  return MapRGB(d, s, div255(f),
                [=](int dc, int sc) { return dc == sc ? dc : (dc * w + sc * t) / f; });
}
}  // namespace rule

constexpr uint32_t kCanary = 0xC3A5E11Du;

// The case being run, printed if a row touches a guard page.
char g_case[256];

void OnFault(int) {
  const char msg[] = "fault in a guard page during: ";
  (void)!write(2, msg, sizeof msg - 1);
  (void)!write(2, g_case, strnlen(g_case, sizeof g_case));
  (void)!write(2, "\n", 1);
  _exit(3);
}

// Pixels between two inaccessible pages.
class CGuardedPixels {
 public:
  explicit CGuardedPixels(int pixels) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    body_ = (sizeof(uint32_t) * pixels + page_ - 1) / page_ * page_;
    base_ = static_cast<uint8_t*>(mmap(nullptr, body_ + 2 * page_, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base_ == MAP_FAILED) {
      base_ = nullptr;
      return;
    }
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + page_ + body_, page_, PROT_NONE);
  }
  ~CGuardedPixels() {
    if (base_) munmap(base_, body_ + 2 * page_);
  }
  CGuardedPixels(const CGuardedPixels&) = delete;
  CGuardedPixels& operator=(const CGuardedPixels&) = delete;

  bool Ok() const { return base_ != nullptr; }
  uint32_t* Begin() { return reinterpret_cast<uint32_t*>(base_ + page_); }
  int Size() const { return static_cast<int>(body_ / sizeof(uint32_t)); }

 private:
  size_t page_ = 0, body_ = 0;
  uint8_t* base_ = nullptr;
};

// Where a row of n pixels goes in a mapping: `offset` is its start within a
// 16-pixel (64-byte) line; `atStart` puts it right after the leading guard
// page (offset 0), otherwise it ends 0..15 pixels before the trailing guard
// page, the gap giving the wanted offset.
int RowStart(const CGuardedPixels& map, int n, int offset, bool atStart) {
  if (atStart) return 0;
  const int gap = ((-(n + offset)) % 16 + 16) % 16;
  return map.Size() - n - gap;
}

uint32_t Colour(Rng& rng) { return static_cast<uint32_t>(rng.Int(0, 0xFFFFFF)); }

int AnyAlpha(Rng& rng) {
  static const int kPicks[] = {0, 0, 1, 2, 127, 128, 254, 255, 255};
  return rng.Chance(0.5) ? kPicks[rng.Int(0, 8)] : rng.Int(0, 255);
}

// Source content: runs of transparent (with colour left in them), opaque and
// soft pixels, from single pixels to long runs.
void FillSource(Rng& rng, int style, uint32_t* p, int n) {
  switch (style) {
    case 0:  // drawn
      for (int i = 0; i < n;) {
        const int run = std::min(n - i, rng.Chance(0.4) ? rng.Int(1, 5) : rng.Int(6, 80));
        const int what = rng.Int(0, 2);
        const uint32_t ink = Colour(rng);
        for (int k = 0; k < run; ++k, ++i) {
          p[i] = what == 0   ? (rng.Chance(0.5) ? 0 : Colour(rng))
                 : what == 1 ? 0xFF000000u | ink
                             : static_cast<uint32_t>(rng.Int(1, 254)) << 24 | ink;
        }
      }
      break;
    case 1:  // random alpha
      for (int i = 0; i < n; ++i) {
        const uint32_t alpha = static_cast<uint32_t>(AnyAlpha(rng)) << 24;
        p[i] = alpha | Colour(rng);
      }
      break;
    case 2:  // transparent but for one pixel of any alpha
      for (int i = 0; i < n; ++i) p[i] = Colour(rng);
      if (n > 0) p[rng.Int(0, n - 1)] |= static_cast<uint32_t>(rng.Int(1, 255)) << 24;
      break;
    default:  // opaque but for one soft or transparent pixel
      for (int i = 0; i < n; ++i) p[i] = 0xFF000000u | Colour(rng);
      if (n > 0) {
        // The value is worked out before the place it goes.
        const uint32_t alpha = static_cast<uint32_t>(rng.Int(0, 254)) << 24;
        const uint32_t value = alpha | Colour(rng);
        p[rng.Int(0, n - 1)] = value;
      }
      break;
  }
}

// Target content: opaque, with runs that are not (soft, transparent or a mix)
// starting anywhere, so the row goes between opaque and not opaque at any
// pixel; or opaque up to one pixel and anything after it.
void FillTarget(Rng& rng, int style, uint32_t* p, int n) {
  for (int i = 0; i < n; ++i) p[i] = 0xFF000000u | Colour(rng);
  switch (style) {
    case 0:  // opaque
      break;
    case 1: {  // opaque, then not opaque from one pixel on
      const int from = rng.Int(0, n);
      for (int i = from; i < n; ++i) {
        const uint32_t alpha = static_cast<uint32_t>(AnyAlpha(rng)) << 24;
        p[i] = alpha | Colour(rng);
      }
      if (from < n) p[from] &= 0xFEFFFFFFu;  // the first one really is not opaque
      break;
    }
    case 2:  // opaque and not opaque by turns, runs of 1..40
      for (int i = 0; i < n;) {
        const int run = std::min(n - i, rng.Int(1, 40));
        if (rng.Chance(0.5)) {
          const int style2 = rng.Int(0, 2);
          for (int k = i; k < i + run; ++k) {
            const int a = style2 == 0 ? 0 : style2 == 1 ? rng.Int(1, 254) : AnyAlpha(rng);
            p[k] = static_cast<uint32_t>(a == 255 ? 254 : a) << 24 | Colour(rng);
          }
        }
        i += run;
      }
      break;
    default:  // opaque but for one pixel
      if (n > 0) {
        // The value is worked out before the place it goes.
        const uint32_t alpha = static_cast<uint32_t>(rng.Int(0, 254)) << 24;
        const uint32_t value = alpha | Colour(rng);
        p[rng.Int(0, n - 1)] = value;
      }
      break;
  }
}

int AnyOpacity(Rng& rng) {
  static const int kPicks[] = {255, 255, 255, 255, 0, 1, 128, 254};
  return rng.Chance(0.7) ? kPicks[rng.Int(0, 7)] : rng.Int(0, 255);
}

std::vector<TSimdLevel> Levels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= static_cast<int>(MachineSimdLevel()); ++l)
    levels.push_back(static_cast<TSimdLevel>(l));
  return levels;
}

// The level rows take now, without asking for it (which would fix it before
// the first row).
const char* LevelName() {
  const int level = cpulevel::g_level.load();
  return level < 0 ? "unknown level" : SimdLevelName(static_cast<TSimdLevel>(level));
}

struct TLevelCap {
  ~TLevelCap() { ClearSimdCap(); }
};

// Two guarded mappings, one for each row, and the checks around one row.
class NormalRowPages : public ::testing::Test {
 protected:
  static constexpr int kPixels = 6144;

  void SetUp() override {
    ASSERT_TRUE(src_.Ok() && dst_.Ok());
    old_ = std::signal(SIGSEGV, OnFault);
  }
  void TearDown() override { std::signal(SIGSEGV, old_); }

  // One row; false (with the reason in why) where it differs from the rule
  // or touched a pixel outside the row.
  bool Run(Rng& rng, int n, int so, int dof, bool srcAtStart, bool dstAtStart, int op, int sstyle,
           int dstyle, std::string* why) {
    uint32_t* sm = src_.Begin();
    uint32_t* dm = dst_.Begin();
    const int size = src_.Size();
    const int s0 = RowStart(src_, n, so, srcAtStart);
    const int d0 = RowStart(dst_, n, dof, dstAtStart);
    // Canaries 64 pixels (four lines) either side of each row.
    const int sLo = std::max(0, s0 - 64), sHi = std::min(size, s0 + n + 64);
    const int dLo = std::max(0, d0 - 64), dHi = std::min(size, d0 + n + 64);
    std::fill(sm + sLo, sm + sHi, kCanary);
    std::fill(dm + dLo, dm + dHi, kCanary);
    FillSource(rng, sstyle, sm + s0, n);
    FillTarget(rng, dstyle, dm + d0, n);
    const std::vector<uint32_t> source(sm + sLo, sm + sHi);
    std::vector<uint32_t> want(dm + dLo, dm + dHi);
    for (int i = 0; i < n; ++i)
      want[d0 - dLo + i] = rule::Normal22(want[d0 - dLo + i], sm[s0 + i], op);

    std::snprintf(g_case, sizeof g_case, "%s n %d offsets %d/%d ends %d/%d op %d styles %d/%d",
                  LevelName(), n, so, dof, srcAtStart, dstAtStart, op, sstyle, dstyle);
    TBltParam32 param;
    param.kind = BltKind::kNormal;
    param.opacity = static_cast<uint8_t>(op);
    // The source pointer at the mapping's start with a positive index, and
    // the target the other way round, as the blitters pass them.
    CompositeRow32To32(param, sm, s0, dm + d0, 0, n);

    for (int i = sLo; i < sHi; ++i) {
      if (sm[i] != source[i - sLo]) {
        *why = std::string(g_case) + ": source pixel " + std::to_string(i - s0) + " changed";
        return false;
      }
    }
    for (int i = dLo; i < dHi; ++i) {
      if (dm[i] != want[i - dLo]) {
        char buf[96];
        std::snprintf(buf, sizeof buf, ": target pixel %d is %08x, want %08x (was source %08x)",
                      i - d0, dm[i], want[i - dLo], i >= d0 && i < d0 + n ? sm[s0 + i - d0] : 0u);
        *why = std::string(g_case) + buf;
        return false;
      }
    }
    return true;
  }

  CGuardedPixels src_{kPixels};
  CGuardedPixels dst_{kPixels};
  void (*old_)(int) = SIG_DFL;
};

// Every length to 300 at every start offset of the source (with the target
// at a random one) and of the target (the other way round); at one offset
// per length the row ends against a guard page, so over the lengths every
// offset meets the page.
TEST_F(NormalRowPages, EveryLengthAndOffsetAtEveryLevel) {
  TLevelCap restore;
  Rng rng(65221);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int n = 0; n <= 300; ++n) {
      for (int k = 0; k < 32; ++k) {
        const int so = k < 16 ? k : rng.Int(0, 15), dof = k < 16 ? rng.Int(0, 15) : k - 16;
        const bool srcAtStart = k == 0 && (n & 1), dstAtStart = k == 16 && (n & 2);
        std::string why;
        const int op = AnyOpacity(rng);
        const auto [sstyle, dstyle] = rng.IntTwo(0, 3, 0, 3);
        ASSERT_TRUE(Run(rng, n, so, dof, srcAtStart, dstAtStart, op, sstyle, dstyle, &why)) << why;
      }
    }
    for (int c = 0; c < refrandom::Cases(300); ++c) {
      const int n = rng.Int(301, 6000);
      std::string why;
      const auto [so, dof] = rng.IntTwo(0, 15, 0, 15);
      const bool srcAtStart = rng.Chance(0.2);
      const bool dstAtStart = rng.Chance(0.2);
      const int op = AnyOpacity(rng);
      const auto [sstyle, dstyle] = rng.IntTwo(0, 3, 0, 3);
      ASSERT_TRUE(Run(rng, n, so, dof, srcAtStart, dstAtStart, op, sstyle, dstyle, &why)) << why;
    }
  }
}

// Every opacity on rows that go between opaque and not opaque targets.
TEST_F(NormalRowPages, EveryOpacityOverTargetsThatChangeInsideTheRow) {
  TLevelCap restore;
  Rng rng(65222);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int op = 0; op <= 255; ++op) {
      for (int c = 0; c < refrandom::Cases(24); ++c) {
        const int n = c < 16 ? rng.Int(1, 80) : rng.Int(81, 700);
        std::string why;
        const auto [so, dof] = rng.IntTwo(0, 15, 0, 15);
        const int sstyle = rng.Int(0, 3);
        ASSERT_TRUE(Run(rng, n, so, dof, false, false, op, sstyle, 1 + c % 3, &why)) << why;
      }
    }
  }
}

// The first rows a process draws come before the level is known: each row
// here finds it unknown, as a fresh process does, and must follow the rule.
TEST_F(NormalRowPages, RowsBeforeTheLevelIsKnown) {
  TLevelCap restore;
  Rng rng(65224);
  for (int n = 0; n <= 300; ++n) {
    for (int op : {255, 128}) {
      cpulevel::g_level.store(-1);
      std::string why;
      const auto [so, dof] = rng.IntTwo(0, 15, 0, 15);
      const auto [sstyle, dstyle] = rng.IntTwo(0, 3, 0, 3);
      ASSERT_TRUE(Run(rng, n, so, dof, false, false, op, sstyle, dstyle, &why)) << why;
      // A row long enough for vectors finds the level, or the vector paths
      // would never be taken.
      if (n >= 8) {
        ASSERT_GE(cpulevel::g_level.load(), 0) << "n " << n << " op " << op;
      }
    }
  }
}

// A row onto itself or onto a shifted part of its own pixels reads what the
// plain loop has written before it, whatever the shift and start.
TEST(NormalRowOverlap, ReadsAsThePlainLoop) {
  TLevelCap restore;
  Rng rng(65223);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int shift = -40; shift <= 40; ++shift) {
      for (int offset = 0; offset < 16; ++offset) {
        const int n = rng.Chance(0.3) ? rng.Int(0, 40) : rng.Int(41, 300);
        const int op = AnyOpacity(rng);
        const int base = 64 + offset;
        std::vector<uint32_t> buf(base + n + 128);
        FillTarget(rng, rng.Int(0, 3), buf.data(), static_cast<int>(buf.size()));
        FillSource(rng, rng.Int(0, 3), buf.data() + base, n);
        std::vector<uint32_t> want = buf;
        for (int i = 0; i < n; ++i)
          want[base + shift + i] = rule::Normal22(want[base + shift + i], want[base + i], op);
        TBltParam32 param;
        param.kind = BltKind::kNormal;
        param.opacity = static_cast<uint8_t>(op);
        CompositeRow32To32(param, buf.data(), base, buf.data(), base + shift, n);
        ASSERT_EQ(buf, want) << SimdLevelName(level) << " shift " << shift << " offset " << offset
                             << " n " << n << " op " << op;
      }
    }
  }
}

}  // namespace
}  // namespace gesk
