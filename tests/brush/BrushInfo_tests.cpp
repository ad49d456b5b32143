/*
 * Pins down the brush record: its defaults, what each kind preset writes, the limits on width and
 * ratio, the pressure formulas and the questions asked about a kind. Presets change the record
 * they are called on and leave some earlier values standing, so the result can depend on the kind
 * held before. The tests therefore start from a fresh record wherever that history would matter.
 * Copying is covered last, because one field stays out of it.
 */
#include "brush/BrushInfo.h"

#include <gtest/gtest.h>

#include "base/TextConvert.h"

namespace gesk {
namespace {

TEST(CBrushInfo, DefaultIsAPenWithoutParameters) {
  const CBrushInfo b;
  EXPECT_EQ(b.GetType(), kBrushPen);
  EXPECT_EQ(b.property.count, 0);
  EXPECT_EQ(b.name, "NONAME");
  EXPECT_EQ(b.width, 10.0);
  EXPECT_EQ(b.R, 10.0);
  EXPECT_EQ(b.alpha, 1.0);
  EXPECT_EQ(b.minR, 0.0);
  EXPECT_TRUE(b.pressWidth);
  EXPECT_FALSE(b.pressTrans);
  EXPECT_EQ(b.control, 1.0);
  EXPECT_FALSE(b.softEdge);
  EXPECT_EQ(b.pixelOption, 1);
  EXPECT_EQ(b.GetBitmap(), nullptr);
  // Unused slots hold these placeholders too, so count alone tells which slots mean something.
  for (int i = 0; i < CBrushProperty::kSlots; ++i) {
    EXPECT_EQ(b.property.names[size_t(i)], "name");
    EXPECT_EQ(b.property.hints[size_t(i)], "hint");
    EXPECT_EQ(b.property.values[size_t(i)], 50);
    EXPECT_EQ(b.property.mins[size_t(i)], 0);
    EXPECT_EQ(b.property.maxs[size_t(i)], 100);
  }
}

// One expected parameter slot. The label is UTF-8 and the record holds Shift_JIS, so it is
// converted before comparing.
struct TSlot {
  const char* label;  // UTF-8
  int value, lo, hi;
};

TEST(CBrushInfo, PresetsFromAFreshRecord) {
  const struct {
    void (CBrushInfo::*preset)();
    int kind;
    std::vector<TSlot> slots;
  } cases[] = {
      {&CBrushInfo::SetKindErase, kBrushErase, {}},
      {&CBrushInfo::SetKindAir, kBrushAir, {}},
      {&CBrushInfo::SetKindProgram, kBrushProgram, {}},
      {&CBrushInfo::SetKindWatercolor,
       kBrushWatercolor,
       {{"周辺影響", 55, 0, 100}, {"色補充", 50, 0, 100}}},
      {&CBrushInfo::SetKindEdge, kBrushEdge, {{"ふち幅", 25, 5, 80}}},
      {&CBrushInfo::SetKindBlur, kBrushBlur, {{"ぼかし量", 40, 0, 100}}},
      {&CBrushInfo::SetKindBitmap, kBrushBitmap, {{"描画間隔", 50, 1, 100}, {"回転", 1, 0, 1}}},
      {&CBrushInfo::SetKindRound,
       kBrushRound,
       {{"密度", 60, 5, 100}, {"太さ", 35, 20, 100}, {"濃さ", 20, 0, 100}}},
  };
  for (const auto& c : cases) {
    // A new record for each case, because bounds that a preset does not write would otherwise
    // carry over from the one before.
    CBrushInfo b;
    (b.*c.preset)();
    EXPECT_EQ(b.kind, c.kind);
    ASSERT_EQ(b.property.count, int(c.slots.size())) << c.kind;
    for (size_t i = 0; i < c.slots.size(); ++i) {
      EXPECT_EQ(b.property.names[i], Utf8ToSjis(c.slots[i].label)) << c.kind << " slot " << i;
      EXPECT_EQ(b.property.hints[i], "hint") << c.kind << " slot " << i;
      EXPECT_EQ(b.property.values[i], c.slots[i].value) << c.kind << " slot " << i;
      EXPECT_EQ(b.property.mins[i], c.slots[i].lo) << c.kind << " slot " << i;
      EXPECT_EQ(b.property.maxs[i], c.slots[i].hi) << c.kind << " slot " << i;
    }
    // The first slot past the count must still hold its placeholder, which catches a preset that
    // writes too many.
    EXPECT_EQ(b.property.names[c.slots.size()], "name") << c.kind;  // the rest untouched
  }
}

TEST(CBrushInfo, PresetsKeepWhatTheyDoNotSet) {
  CBrushInfo b;
  b.SetKindEdge();
  b.property.values[0] = 70;
  // The preset does nothing if the kind is already set, so picking the same kind again keeps the
  // user's 70 rather than going back to 25.
  b.SetKindEdge();  // already an edge brush: nothing changes
  EXPECT_EQ(b.property.values[0], 70);
  b.SetKindBlur();  // the edge's bounds stay
  EXPECT_EQ(b.property.values[0], 40);
  // The blur preset writes a value but no bounds. On a fresh record they read 0 to 100, while here
  // the edge brush's 5 to 80 remain.
  EXPECT_EQ(b.property.mins[0], 5);
  EXPECT_EQ(b.property.maxs[0], 80);

  CBrushInfo r;
  r.width = 12;
  r.minR = 0.8;
  r.SetKindRound();
  // Round only raises what lies below its floors: width 12 becomes 20, while minR 0.8 is above 0.6
  // and stays. R does not follow the width.
  EXPECT_EQ(r.width, 20.0);
  EXPECT_EQ(r.R, 10.0);
  EXPECT_EQ(r.minR, 0.8);
  r.SetKindPen();
  EXPECT_EQ(r.property.count, 0);
  // Going back to a pen only sets the count to 0, so the round brush's 60 is still in the slot.
  EXPECT_EQ(r.property.values[0], 60);  // slots are not reset
}

TEST(CBrushInfo, WidthAndRatioLimits) {
  const struct {
    bool round;
    double width, expectedWidth, minR, expectedMinR;
  } cases[] = {
      {false, 0.5, 1.0, -0.5, 0.0}, {true, 0.5, 20.0, 0.2, 0.6}, {false, 800, 500, 1.5, 1.0},
      {true, 800, 500, 0.7, 0.7},   {false, 33, 33, 0.25, 0.25},
  };
  for (const auto& c : cases) {
    CBrushInfo b;
    if (c.round) b.SetKindRound();
    // An odd value on purpose: the check at the end of the loop shows that SetWidth leaves R
    // alone.
    b.R = 7;
    b.SetWidth(c.width);
    b.SetMinR(c.minR);
    EXPECT_EQ(b.width, c.expectedWidth) << c.round << " " << c.width;
    EXPECT_EQ(b.minR, c.expectedMinR) << c.round << " " << c.minR;
    EXPECT_EQ(b.R, 7.0);
  }
  CBrushInfo b;
  // Writes R together with the width and applies no limits, so 900 and 2 go in although the
  // setters would stop at 500 and 1.
  b.SetBasics(900, false, true, 2);  // no clamping
  EXPECT_EQ(b.width, 900.0);
  EXPECT_EQ(b.R, 900.0);
  EXPECT_FALSE(b.pressWidth);
  EXPECT_TRUE(b.pressTrans);
  EXPECT_EQ(b.minR, 2.0);
}

TEST(CBrushInfo, PressureRules) {
  CBrushInfo b;
  b.width = 40;
  b.minR = 0.25;
  EXPECT_EQ(b.WidthAtPressure(0), 10.0);
  EXPECT_EQ(b.WidthAtPressure(1), 40.0);
  // The width runs in a straight line from minR to full: 40 * (0.25 + 0.75 * 0.5) = 25.
  EXPECT_EQ(b.WidthAtPressure(0.5), 25.0);
  b.control = 2;
  // Control is the exponent on the pressure: 0.5 squared is 0.25.
  EXPECT_EQ(b.PressureCurve(0.5), 0.25);
  b.pressWidth = 0;
  // With pressWidth off, pressure is ignored and even 0 gives the full width; ScaleByPressure
  // likewise returns its value unchanged.
  EXPECT_EQ(b.WidthAtPressure(0), 40.0);
  EXPECT_EQ(b.ScaleByPressure(7, 0.1), 7.0);
}

TEST(CBrushInfo, KindPredicates) {
  const struct {
    int kind;
    bool softEdge, hasSoftEdge, soft, penOrEdge, notProgram, blur;
  } cases[] = {
      {0, true, false, false, true, true, false},  {1, false, true, false, false, true, false},
      {1, true, true, true, false, true, false},   {2, true, true, true, false, true, false},
      {3, false, false, true, false, true, false}, {4, true, false, false, true, true, false},
      {5, false, false, true, false, true, true},  {6, false, false, true, false, true, false},
      {8, false, true, false, false, true, false}, {8, true, true, true, false, true, false},
      {9, false, false, true, false, true, false}, {14, true, false, false, false, false, false},
  };
  // Kinds 1 and 8 are soft only with softEdge set. Kinds 3, 5, 6 and 9 are soft without it, and 0,
  // 4 and 14 stay hard even with it.
  for (const auto& c : cases) {
    CBrushInfo b;
    b.kind = c.kind;
    b.softEdge = c.softEdge;
    EXPECT_EQ(b.HasSoftEdge(), c.hasSoftEdge) << c.kind;
    EXPECT_EQ(b.IsSoftKind(), c.soft) << c.kind << " " << c.softEdge;
    EXPECT_EQ(b.IsPenOrEdge(), c.penOrEdge) << c.kind;
    EXPECT_EQ(b.IsNotProgram(), c.notProgram) << c.kind;
    EXPECT_EQ(b.IsBlur(), c.blur) << c.kind;
  }
  CBrushInfo b;
  EXPECT_TRUE(b.IsPlainOpaque());
  // Even a slightly lower alpha ends plain opaque, and so does pressure on the transparency alone.
  b.alpha = 0.999;
  EXPECT_FALSE(b.IsPlainOpaque());
  b.alpha = 1;
  b.pressTrans = 1;
  EXPECT_FALSE(b.IsPlainOpaque());
}

TEST(CBrushProperty, ClampValuesLetsTheMaximumWin) {
  CBrushProperty p;
  p.values = {-5, 150, 50, 20, 50, 50, 50, 50, 50, 50};
  p.mins[3] = 60;
  p.maxs[3] = 40;
  // The minimum is applied first and the maximum after it. In slot 3 the bounds cross: 20 is
  // raised to 60, then cut to 40.
  p.ClampValues();
  EXPECT_EQ(p.values[0], 0);
  EXPECT_EQ(p.values[1], 100);
  EXPECT_EQ(p.values[2], 50);
  EXPECT_EQ(p.values[3], 40);
  p.ResetSlot(3);
  p.ResetSlot(10);  // ignored
  p.ResetSlot(-1);
  EXPECT_EQ(p.mins[3], 0);
}

TEST(CBrushInfo, CopiesLeaveTheCarriedPaint) {
  CBrushInfo a;
  a.SetKindWatercolor();
  a.name = "wc";
  a.scriptFile = "s.bs";
  a.copyOffsetX = 3;
  a.colourMix = {1, 2, 3, 0xFF112233u};
  CBrushInfo b(a);
  EXPECT_EQ(b.kind, kBrushWatercolor);
  EXPECT_EQ(b.name, "wc");
  EXPECT_EQ(b.scriptFile, "s.bs");
  EXPECT_EQ(b.copyOffsetX, 3);
  EXPECT_EQ(b.property.names[1], a.property.names[1]);
  EXPECT_EQ(b.colourMix.red, 0.0);
  EXPECT_EQ(b.colourMix.base, 0u);
  // Non-zero values tell keeping apart from clearing: a new copy starts with an empty mix, while
  // assignment leaves the target's own 9s in place.
  b.colourMix = {9, 9, 9, 9};
  b = a;
  EXPECT_EQ(b.colourMix.red, 9.0);
  EXPECT_EQ(b.colourMix.base, 9u);
}

}  // namespace
}  // namespace gesk
