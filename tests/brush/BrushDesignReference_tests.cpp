// A plain second reading of the brush designer's size arrows and curve
// exponent and of the brush commands' names and selections, run against the
// library on seeded random inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "brush/BrushCommands.h"
#include "brush/BrushDesign.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// The band is chosen by the value before the step, and integer division then drops the result to a
// multiple of the band's step. From 31 down: 31 - 2 = 29, and 29 / 2 * 2 = 28. From 102 down: 97
// becomes 95.
double ReferenceStep(double v, int d, double minWidth) {
  if (v < 10)
    v = v + 0.5 * d;
  else if (v < 30)
    v = std::trunc(v + d);
  else if (v < 100)
    v = double(int(std::trunc(v + 2 * d)) / 2 * 2);
  else if (v < 200)
    v = double(int(std::trunc(v + 5 * d)) / 5 * 5);
  else
    v = double(int(std::trunc(v + 10 * d)) / 10 * 10);
  // The upper limit is applied last, so 500 would win even over a larger minimum.
  return std::min(std::max(v, minWidth), 500.0);
}

// The left half of the graph maps to exponents from 0 to 1 and the right half to 1 and up. At
// width 80, x = 20 gives 20 / 40 = 0.5 and x = 79 gives 39 / 40 * 3 + 1 = 3.925. The width must be
// at least 2, or half becomes 0 and the division fails.
double ReferenceControl(int x, int w) {
  const int half = w / 2;
  if (x < half) {
    const double c = double(x) / half;
    // An exponent of 0 would turn the curve into a constant, so the left edge gets 0.01.
    return c <= 0 ? 0.01 : c;
  }
  return double(x - half) / half * 3 + 1;
}

TEST(BrushDesignReferenceTest, SizeArrowsAndCurveFollowTheReference) {
  Rng rng(6411);
  for (int c = 0; c < refrandom::Cases(2000); ++c) {
    double v = rng.Chance(0.5) ? rng.Int(0, 1100) * 0.5 : rng.Real(0, 600);
    // Random values seldom hit a band's edge, so some cases take one on purpose.
    if (rng.Chance(0.1))
      v = std::vector<double>{9.5, 10, 29.5, 30, 99, 100, 199.5, 200, 500}[rng.Int(0, 8)];
    const int d = rng.Chance(0.5) ? 1 : -1;
    const double minWidth = rng.Chance(0.5) ? 1 : rng.Int(1, 30);
    ASSERT_DOUBLE_EQ(StepBrushSize(v, d, minWidth), ReferenceStep(v, d, minWidth))
        << v << " " << d << " " << minWidth;
  }
  // Typed sizes far past the largest one end at it.
  for (const double v : {1e10, 1e300, HUGE_VAL})
    for (const int d : {1, -1}) EXPECT_DOUBLE_EQ(StepBrushSize(v, d, 1), 500) << v;
  // Odd widths leave a spare column on the right: at 81, x = 80 reaches the full exponent 4.
  for (int w : {80, 81, 2, 3, 200})
    for (int x = 0; x < w; ++x)
      ASSERT_DOUBLE_EQ(CurveControlAt(x, w), ReferenceControl(x, w)) << x << "/" << w;
}

// Shift_JIS "のコピー".
const std::string kCopyMark = "\x82\xcc\x83\x52\x83\x73\x81\x5b";

TEST(BrushDesignReferenceTest, CopyDeleteAndMoveFollowTheReference) {
  GetLanguageOption()->languageIndex = 0;
  Rng rng(6412);
  for (int c = 0; c < refrandom::Cases(400); ++c) {
    std::vector<CBrushInfo> a(rng.Int(0, 6)), b(rng.Int(0, 3));
    for (size_t i = 0; i < a.size(); ++i)
      a[i].name = "a" + std::to_string(i) + (rng.Chance(0.3) ? kCopyMark : "");
    for (size_t i = 0; i < b.size(); ++i) b[i].name = "b" + std::to_string(i);
    // Runs from one before the list to one past it, so both kinds of bad index occur; with an
    // empty list every pick is bad.
    const int s = rng.Int(-1, int(a.size()));
    const bool valid = s >= 0 && s < int(a.size());
    // The names are saved before the command runs, because it changes the vector in place and the
    // model needs the old order.
    std::vector<std::string> names;
    for (auto& x : a) names.push_back(x.name);
    switch (rng.Int(0, 2)) {
      case 0: {
        const int sel = CopyBrushInGroup(a, s);
        if (!valid) {
          EXPECT_EQ(sel, -1);
          EXPECT_EQ(a.size(), names.size());
          break;
        }
        ASSERT_EQ(a.size(), names.size() + 1);
        EXPECT_EQ(sel, int(names.size()));
        const std::string& n = names[s];
        // The model looks for the mark anywhere in the name, not just at the end.
        EXPECT_EQ(a.back().name, n.find(kCopyMark) != std::string::npos ? n : n + kCopyMark);
        break;
      }
      case 1: {
        const int sel = DeleteBrushInGroup(a, s);
        if (!valid) {
          EXPECT_EQ(sel, -1);
          EXPECT_EQ(a.size(), names.size());
          break;
        }
        names.erase(names.begin() + s);
        ASSERT_EQ(a.size(), names.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].name, names[i]);
        // The brush that followed slides into index s. Only deleting the last one steps back: of
        // three, s = 2 leaves two and selects 1.
        EXPECT_EQ(sel, names.empty() ? -1 : std::min(s, int(names.size()) - 1));
        break;
      }
      default: {
        const size_t bn = b.size();
        const int sel = MoveBrushToList(a, s, b);
        if (!valid) {
          EXPECT_EQ(a.size(), names.size());
          EXPECT_EQ(b.size(), bn);
          break;
        }
        ASSERT_EQ(b.size(), bn + 1);
        EXPECT_EQ(b.back().name, names[s]);
        names.erase(names.begin() + s);
        ASSERT_EQ(a.size(), names.size());
        // Unlike a delete, a move selects the brush before: s = 2 gives 1, and s = 0 stays at 0.
        EXPECT_EQ(sel, names.empty() ? -1 : std::max(s - 1, 0));
      }
    }
  }
}

}  // namespace
}  // namespace gesk
