// The tool-option panel, the toolbar's hit test and the snap panel against
// plain restatements of their rules, on seeded random settings, typed
// values, tool choices and clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "base/ConfigFile.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/ToolState.h"
#include "input/Shortcuts.h"
#include "support/FakePanelHost.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {
namespace {

// Sends one left-button event at widget coordinates. Qt separates the button that caused an event
// from the buttons held during it: a move has no cause but keeps the left button held, so it acts
// as a drag, while a release names the left button and holds none.
void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF p(x, y);
  QMouseEvent event(
      type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  // sendEvent runs the handler before it returns and does not take ownership, so the event may
  // live on the stack and the caller can check results at once.
  QCoreApplication::sendEvent(w, &event);
}
// Types Latin-1 text one character at a time. Handlers run per key, so a longer text passes
// through its prefixes: "12" is seen as "1" first. Enter avoids this.
void Type(QLineEdit* edit, const std::string& text) {
  edit->clear();
  for (char ch : text) {
    const QString s(QChar::fromLatin1(ch));
    // Key code 0 leaves only the text to act on; the edit inserts it on the press, and the release
    // follows with the text already in place.
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, s);
    QCoreApplication::sendEvent(edit, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, s);
    QCoreApplication::sendEvent(edit, &up);
  }
}
// setCurrentIndex does not emit activated, which Qt keeps for choices made by the user. Emitting
// it by hand makes the panel react, even when the index stays the same.
void Choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}
// Whether the control itself is enabled, whatever its page is.
bool On(QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }
// Puts the whole text into the edit and lets go of one key.
void Enter(QLineEdit* edit, const std::string& text) {
  // setText sends no key event, so the panel's key handling sees just the final text on the
  // release. A value such as -300 is thus judged whole, without its prefixes "-" and "-3".
  edit->setText(QString::fromStdString(text));
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &up);
}
// Halves move away from zero: 25.5 gives 26 and -25.5 gives -26. The opacity test uses it to turn
// a percentage into an alpha.
int RoundHalfAway(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// Members are built in the order of declaration and destroyed in reverse. The application comes
// last, so it exists when the constructor body runs and still exists while the destructor body
// takes the forms down.
class ToolOptionsReference : public ::testing::Test {
 protected:
  // Tool state and shortcuts are global and outlive a test, so both are reset before the host is
  // registered. The forms are left to each test, because settings must be in the config before
  // they are created.
  ToolOptionsReference() {
    host.folder = dir.Path().string() + "/";
    GetToolState().Clear();
    ResetShortcuts();
    SetPanelHost(&host);
  }
  // The forms go first, while their host is still registered and the application is alive; only
  // then is the host pointer dropped, as the host dies with this fixture.
  ~ToolOptionsReference() override {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    GetToolState().Clear();
  }
  TToolOptions& Options() { return host.control.GetOptions(); }

  TempDir dir;
  CFakePanelHost host;
  // QApplication keeps a reference to argc and uses argv for its whole life, so both are members
  // declared ahead of it and not temporaries.
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

// The numeric keys with the range of their control and the default.
struct TNumKey {
  // Both ends of the range are allowed values. The default is expected when the key is absent, has
  // the wrong type or lies outside the range.
  const char* key;
  int lo, hi, def;
};
// Each key here needs a line in OptionOf; without one the lookup gives -999 and the comparison
// fails.
const TNumKey kNumKeys[] = {
    {"FillBucketExtend", 0, 32, 0},
    {"FillBucketType", 0, 1, 0},
    {"SelectWandType", 0, 1, 0},
    {"SelectWandExtend", 0, 32, 0},
    {"SelectRangeThreshold", 1, 255, 8},
    {"GradType", 0, 2, 0},
    {"GradWrap", 0, 2, 0},
    {"GradFill", 0, 1, 0},
    {"BrushDot", 1, 3, 1},
    {"BrushStamp", 0, 2, 1},
    {"BrushStampMode", 0, 1, 1},
    {"BrushBuffer", 0, 20, 0},
};
struct TBoolKey {
  const char* key;
  bool def;
};
// The three keys starting with "Erase" have no line in OptionOf, since they end up in the eraser
// brush and are checked there.
const TBoolKey kBoolKeys[] = {
    {"FillAA", true},
    {"FillBucketAA", false},
    {"FillBucketProtect", true},
    {"FillOddEven", false},
    {"SelectAA", true},
    {"SelectOddEven", false},
    {"SelectWandRef", true},
    {"SelectWandAA", false},
    {"SelectPenAA", true},
    {"BrushAA", true},
    {"BrushBezier", true},
    {"ErasePressureSize", true},
    {"ErasePressureTrans", false},
    {"EraseSoftEdge", false},
    {"SpoitIgnoreColor", false},
    {"SpoitIgnoreDraft", true},
};

// Maps a config key to the option it feeds, with flags widened to int so that numeric and boolean
// keys share one comparison.
int OptionOf(const TToolOptions& o, const std::string& key) {
  if (key == "FillBucketExtend") return o.bucketExtend;
  if (key == "FillBucketType") return o.bucketType;
  if (key == "SelectWandType") return o.wandType;
  if (key == "SelectWandExtend") return o.wandExtend;
  if (key == "SelectRangeThreshold") return o.range;
  if (key == "GradType") return o.gradType;
  if (key == "GradWrap") return o.gradWrap;
  if (key == "GradFill") return o.gradFill;
  if (key == "BrushDot") return o.dotSize;
  if (key == "BrushStamp") return o.stampType;
  if (key == "BrushStampMode") return o.stampMode;
  if (key == "BrushBuffer") return o.brushBuffer;
  if (key == "FillAA") return o.fillAA;
  if (key == "FillBucketAA") return o.bucketAA;
  if (key == "FillBucketProtect") return o.bucketProtect;
  if (key == "FillOddEven") return o.fillOddEven;
  if (key == "SelectAA") return o.selectAA;
  if (key == "SelectOddEven") return o.selectOddEven;
  if (key == "SelectWandRef") return o.wandRef;
  if (key == "SelectWandAA") return o.wandAA;
  if (key == "SelectPenAA") return o.selectPenAA;
  if (key == "BrushAA") return o.brushAA;
  if (key == "BrushBezier") return o.bezier;
  if (key == "SpoitIgnoreColor") return o.spoitIgnore;
  if (key == "SpoitIgnoreDraft") return o.spoitDraft;
  // Outside the range of each key, so a key without a mapping fails its comparison instead of
  // matching by chance.
  return -999;
}

// Random stored settings, some out of range or of the wrong type: after one
// tick the tool state holds the stored value where the control can show it,
// else the default; saving writes back what the controls show.
TEST_F(ToolOptionsReference, StoredSettingsReachTheToolStateOrKeepDefaults) {
  refrandom::Rng rng(3701);
  const int cases = refrandom::Cases(12);
  for (int c = 0; c < cases; ++c) {
    // The forms take their settings when they are created, so each case tears them down, starts
    // from an empty config and builds them again. Keys left from the case before would otherwise
    // pass for absent ones.
    DestroyPanelForms();
    host.config = CConfigFile();
    std::map<std::string, int> wantNum, wantBool;
    for (const TNumKey& k : kNumKeys) {
      // The default stands unless a value within the range is stored further down; the absent and
      // wrong-type cases leave the loop body with it.
      wantNum[k.key] = k.def;
      const int pick = rng.Int(0, 4);
      if (pick == 0) continue;  // absent
      if (pick == 1) {
        host.config.SetStr("ControlWindow", k.key, "1");  // wrong type
        continue;
      }
      // Out of range: often just past either end.
      const int edge = rng.Int(0, 2);
      // Pick 3 stays within the range; picks 2 and 4 take an edge or a wide draw. For GradType, 0
      // to 2, the edges give -1 and 3.
      const int v = pick == 3   ? rng.Int(k.lo, k.hi)
                    : edge == 0 ? k.lo - 1
                    : edge == 1 ? k.hi + 1
                                : rng.Int(-40, 300);
      host.config.SetNum("ControlWindow", k.key, v);
      // Tests the value and not the pick, because the wide draw from -40 to 300 can also land
      // within the range and must then be kept.
      if (v >= k.lo && v <= k.hi) wantNum[k.key] = v;
    }
    for (const TBoolKey& k : kBoolKeys) {
      wantBool[k.key] = k.def;
      const int pick = rng.Int(0, 3);
      if (pick == 0) continue;
      if (pick == 1) {
        // A number under a boolean key must not count as true. This shows for keys whose default
        // is false, such as FillBucketAA, which has to stay false.
        host.config.SetNum("ControlWindow", k.key, 1);  // wrong type
        continue;
      }
      const bool v = rng.Chance(0.5);
      host.config.SetBool("ControlWindow", k.key, v);
      wantBool[k.key] = v;
    }
    // The draws pass both ends of what the eraser accepts: 1 to 500 for the radius, 0 to 1 for the
    // other two. Unlike the integer keys, these are clamped and do not fall back to a default.
    const double r = rng.Real(-100, 900), minR = rng.Real(-1, 2), alpha = rng.Real(-1, 2);
    host.config.SetReal("ControlWindow", "EraserR", r);
    host.config.SetReal("ControlWindow", "EraserMinR", minR);
    host.config.SetReal("ControlWindow", "EraserAlpha", alpha);
    const int width = rng.Int(1, 5000);
    host.config.SetNum("ControlWindow", "FillWidth", width);

    // Creation loads the config into the controls; the tick then copies the controls into the tool
    // options. The tick is called directly, so the test does not wait for the timer.
    CreatePanelForms();
    FormControl->TimerUpdateTimer();
    const TToolOptions& o = Options();
    for (const auto& [key, want] : wantNum)
      EXPECT_EQ(OptionOf(o, key), want) << key << " case " << c;
    // rfind with position 0 is a prefix test, and it skips the eraser keys that OptionOf does not
    // know.
    for (const auto& [key, want] : wantBool)
      if (key.rfind("Erase", 0) != 0) {
        EXPECT_EQ(OptionOf(o, key), want) << key << " case " << c;
      }
    const CBrushInfo* eraser = host.control.GetEraserBrush();
    // One stored radius sets both the width and R of the eraser: -20 becomes 1 in both, and 700
    // becomes 500.
    EXPECT_DOUBLE_EQ(eraser->width, std::clamp(r, 1.0, 500.0));
    EXPECT_DOUBLE_EQ(eraser->R, std::clamp(r, 1.0, 500.0));
    EXPECT_DOUBLE_EQ(eraser->minR, std::clamp(minR, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(eraser->alpha, std::clamp(alpha, 0.0, 1.0));
    EXPECT_EQ(host.control.GetEraserBrush()->pressWidth, wantBool["ErasePressureSize"]);
    EXPECT_EQ(host.control.GetEraserBrush()->pressTrans, wantBool["ErasePressureTrans"]);
    EXPECT_EQ(host.control.GetEraserBrush()->softEdge, wantBool["EraseSoftEdge"]);
    // The stamp's soft edge is derived from BrushStamp: type 0 is hard, 1 and 2 are soft, so the
    // default of 1 gives a soft stamp.
    EXPECT_EQ(host.control.GetStampBrush()->softEdge, wantNum["BrushStamp"] != 0);
    EXPECT_DOUBLE_EQ(o.fillWidth, width);

    FormControl->SaveSettings();
    // Saving writes each key in its proper type, also those that were absent or unusable before. A
    // GradType stored as the string "1" reads back as the number 0.
    for (const auto& [key, want] : wantNum) {
      // Lies below the range of each key, so a failed read cannot look like a match.
      int32_t got = -1;
      EXPECT_TRUE(host.config.GetNum("ControlWindow", key, got)) << key;
      EXPECT_EQ(got, want) << key;
    }
    for (const auto& [key, want] : wantBool) {
      bool got = false;
      EXPECT_TRUE(host.config.GetBool("ControlWindow", key, got)) << key;
      EXPECT_EQ(got, bool(want)) << key;
    }
    int32_t storedWidth = 0;
    EXPECT_TRUE(host.config.GetNum("ControlWindow", "FillWidth", storedWidth));
    EXPECT_EQ(storedWidth, width);
  }
}

// Typed opacities, the spin's arrows and the knob released anywhere.
TEST_F(ToolOptionsReference, OpacityBoxSpinAndKnobMapPercentToAlpha) {
  CreatePanelForms();
  // Slot 4 is the rectangle fill, which brings up the page that holds the opacity controls.
  FormToolbar->SelectTool(4, true);
  refrandom::Rng rng(3702);
  // A model of the panel carried from case to case. It starts at the panel's defaults, and each
  // step changes it the way the panel should change.
  int spin = 100, alpha = 255;
  const int cases = refrandom::Cases(300);
  for (int c = 0; c < cases; ++c) {
    const int what = rng.Int(0, 3);
    if (what == 0) {
      const int typed = rng.Int(-300, 300);
      Enter(FormControl->EditFillAlpha, std::to_string(typed));
      // Typed values are held to 1 to 100 before the alpha is taken: 0 becomes 1, then 2.55, then
      // alpha 3.
      spin = std::clamp(typed, 1, 100);
      alpha = RoundHalfAway(spin * 255.0 / 100);
      EXPECT_DOUBLE_EQ(FormControl->FillAlphaSlider().GetValue(0), spin) << typed;
    } else if (what == 1) {
      const bool up = rng.Chance(0.5);
      FormControl->UpDownFillAlpha->Click(up);
      // The arrows step from the percentage shown and stop at the ends: up from 100 stays 100,
      // down from 1 stays 1.
      spin = std::clamp(spin + (up ? 1 : -1), 1, 100);
      alpha = RoundHalfAway(spin * 255.0 / 100);
      EXPECT_DOUBLE_EQ(FormControl->FillAlphaSlider().GetValue(0), spin);
    } else if (what == 2) {
      // Quarter steps reach the halves of the rounding.
      const double v = rng.Int(0, 400) / 4.0;
      Mouse(FormControl->PaintBoxFillAlpha, QEvent::MouseButtonPress, 36, 9);
      // The value is set between press and release at one unchanged position, so the checks below
      // show what the release carries over to the box and the option.
      FormControl->FillAlphaSlider().SetValue(0, v);
      Mouse(FormControl->PaintBoxFillAlpha, QEvent::MouseButtonRelease, 36, 9);
      // The box shows the whole part, at least 1, but the alpha comes from the unrounded knob. At
      // 0.25 the box says 1 and the alpha is 0.6375 rounded to 1; at 0 the box still says 1 and
      // the alpha is 0.
      spin = std::clamp(int(v), 1, 100);
      alpha = RoundHalfAway(v * 255 / 100);
    } else {
      Type(FormControl->EditFillAlpha, "x");  // ignored
      // Type has emptied the box, so the number is put back for the check below. setText sends no
      // key event, so the unchanged alpha shows that the letter had no effect.
      FormControl->EditFillAlpha->setText(QString::number(spin));
    }
    EXPECT_EQ(FormControl->EditFillAlpha->text().toInt(), spin) << "case " << c;
    EXPECT_EQ(Options().fillAlpha, alpha) << "case " << c;
    // Stops at the first bad case; the model carries over, so later cases would fail only as a
    // consequence.
    ASSERT_FALSE(HasFailure());
  }
}

// Width text in a unit at a document's resolution, and the pixel arrows.
TEST_F(ToolOptionsReference, LineWidthConvertsByUnitAndResolution) {
  CreatePanelForms();
  // Slot 7 is the line tool, one of those for which the width edit is enabled.
  FormToolbar->SelectTool(7, true);
  refrandom::Rng rng(3703);
  // Inches in one unit, indexed by the unit: a centimetre is 1/2.54 inch. The pixel entry goes
  // unused because the factor below is 1 for pixels.
  const double perUnit[] = {1.0, 0.3937007874015748, 1.0};
  const int cases = refrandom::Cases(200);
  double pixels = FormControl->FillWidthPixels();
  for (int c = 0; c < cases; ++c) {
    // The resolution the panel is expected to use when no document is open.
    int dpi = 600;
    if (rng.Chance(0.7)) {
      dpi = rng.Int(1, 2400);
      if (!host.doc) host.doc = std::make_unique<TViewDocument>(16, 16, 40, 40);
      host.doc->engine.SetDpi(dpi);
    } else {
      host.doc.reset();
    }
    const int unit = rng.Int(0, 2);
    Choose(FormControl->ComboBoxFillWidth, unit);
    EXPECT_EQ(On(FormControl->UpDownFillWidth), unit == CUnitSizeEdit::kPixel);
    // Pixels per unit: at 300 dpi a centimetre is 300 x 0.3937 = 118.11 pixels and an inch is 300.
    // Each branch below enters or recomputes the width, so the new unit and resolution are in
    // force when it is compared.
    const double factor = unit == CUnitSizeEdit::kPixel ? 1.0 : dpi * perUnit[unit];
    if (rng.Chance(0.4) && unit == CUnitSizeEdit::kPixel) {
      const int n = rng.Int(-3, 40);
      FormControl->EditFillWidth->setText(QString::number(n));
      const bool up = rng.Chance(0.5);
      FormControl->UpDownFillWidthClick(up);
      // The arrow works on the number in the edit and never goes below 1: from -3 up gives 1, from
      // 1 down stays 1, from 40 up gives 41.
      const int want = std::max(1, n + (up ? 1 : -1));
      EXPECT_EQ(FormControl->EditFillWidth->text().toInt(), want) << n;
      pixels = want;
    } else if (rng.Chance(0.2)) {
      const QString before = FormControl->EditFillWidth->text();
      Type(FormControl->EditFillWidth, "w");
      FormControl->UpDownFillWidthClick(true);  // neither a number nor pixels
      EXPECT_EQ(FormControl->EditFillWidth->text(), "w");
      FormControl->EditFillWidth->setText(before);
      // setText alone does not tell the panel, so the restored text has to be measured again, now
      // with this round's unit and resolution.
      FormControl->UpdateFillWidth();
      pixels = before.toDouble() * factor;
    } else {
      // Eighths have at most three decimals and are exact in binary, so the six decimals of
      // to_string carry the value without loss.
      const double value = rng.Int(1, 4000) / 8.0;
      Type(FormControl->EditFillWidth, std::to_string(value));
      pixels = value * factor;
    }
    // The tolerance grows with the width and is at least 1e-9, since the panel may multiply in
    // another order than the test.
    EXPECT_NEAR(FormControl->FillWidthPixels(), pixels, 1e-9 * std::max(1.0, pixels))
        << "unit " << unit << " dpi " << dpi;
    FormControl->TimerUpdateTimer();
    EXPECT_DOUBLE_EQ(Options().fillWidth, FormControl->FillWidthPixels());
    ASSERT_FALSE(HasFailure());
  }
}

// Which option boxes each tool may use, for random tools, rounding and wand
// reference.
TEST_F(ToolOptionsReference, EnablingRulesFollowTheTool) {
  CreatePanelForms();
  refrandom::Rng rng(3704);
  const int cases = refrandom::Cases(300);
  for (int c = 0; c < cases; ++c) {
    const int slot = rng.Int(0, kToolSlotCount - 1);
    // These setters emit neither clicked nor activated, so they come before SelectTool, whose pass
    // over the rules has to pick them up.
    FormControl->CheckBoxFillRound->setChecked(rng.Chance(0.5));
    FormControl->CheckBoxSelectRound->setChecked(rng.Chance(0.5));
    FormControl->ComboBoxWandType->setCurrentIndex(rng.Int(0, 1));
    // Earlier choices must not leak: every rule sets its value both ways.
    FormToolbar->SelectTool(slot, true);
    const TToolState& t = GetToolState();
    const bool fillRound = FormControl->CheckBoxFillRound->isChecked();
    const bool selectRound = FormControl->CheckBoxSelectRound->isChecked();
    if (t.IsFillTool()) {
      // Only shapes drawn as a stroke use the width. Rounding goes with the polygon and the filled
      // rectangle, and aspect and centre with shapes spanned by a box, so a rectangle frame has
      // both width and aspect.
      const bool line = t.IsFillLine() || t.IsFillFrame() || t.IsFillRectFrame();
      const bool round = t.IsFillPolygon() || t.IsFillRect();
      const bool box = t.IsFillRect() || t.IsFillEllipse() || t.IsFillRectFrame();
      EXPECT_EQ(On(FormControl->EditFillWidth), line) << slot;
      EXPECT_EQ(On(FormControl->ComboBoxFillWidth), line) << slot;
      EXPECT_EQ(On(FormControl->CheckBoxFillRound), round) << slot;
      EXPECT_EQ(On(FormControl->ComboBoxFillRound), round) << slot;
      EXPECT_EQ(On(FormControl->CheckBoxFillAspect), box) << slot;
      EXPECT_EQ(On(FormControl->CheckBoxFillCenter), box) << slot;
      // Smoothing is blocked in one case, a filled rectangle with square corners; ticking the
      // rounding box frees it.
      EXPECT_EQ(On(FormControl->CheckBoxFillAA), !(t.IsFillRect() && !fillRound)) << slot;
      EXPECT_EQ(On(FormControl->CheckBoxFillOddEven), t.IsFillPolygon()) << slot;
    }
    if (t.IsSelectTool()) {
      const bool round = t.IsSelectPolygon() || t.IsSelectRect();
      const bool box = t.IsSelectRect() || t.IsSelectEllipse();
      EXPECT_EQ(On(FormControl->CheckBoxSelectOddEven), t.IsSelectPolygon() || t.IsSelectRope())
          << slot;
      EXPECT_EQ(On(FormControl->CheckBoxSelectAspect), box) << slot;
      EXPECT_EQ(On(FormControl->CheckBoxSelectCenter), box) << slot;
      EXPECT_EQ(On(FormControl->CheckBoxSelectRound), round) << slot;
      EXPECT_EQ(On(FormControl->ComboBoxSelectRound), round) << slot;
      EXPECT_EQ(On(FormControl->CheckBoxSelectAA), !(t.IsSelectRect() && !selectRound)) << slot;
      // Depends on the wand type alone, so it is checked for each selection tool and not just for
      // the wand.
      EXPECT_EQ(On(FormControl->CheckBoxWandRef),
                FormControl->ComboBoxWandType->currentIndex() == 0)
          << slot;
    }
    // No tick ran in this test, so SelectTool itself must have copied the rounding flags to the
    // options.
    EXPECT_EQ(Options().fillRound, fillRound);
    EXPECT_EQ(Options().selectRound, selectRound);
    ASSERT_FALSE(HasFailure());
  }
}

// The toolbar's grid: two columns of 24 x 22, 30 slots.
TEST_F(ToolOptionsReference, ToolbarHitTestFindsTheGridCell) {
  CreatePanelForms();
  refrandom::Rng rng(3705);
  const int cases = refrandom::Cases(2000);
  for (int c = 0; c < cases; ++c) {
    // The grid covers 48 x 330 pixels, so the draws also fall to its right and below it.
    const int x = rng.Int(0, 120), y = rng.Int(0, 400);
    const int column = x / 24;
    int want = -1;
    if (column < 2) {
      // Slots run left to right, then down: (30, 50) is column 1, row 2, so slot 5. At y = 330 the
      // row is 15 and the slot 30, one past the last, which counts as a miss.
      const int slot = column + (y / 22) * 2;
      if (slot < kToolSlotCount) want = slot;
    }
    EXPECT_EQ(FormToolbar->HitTest(x, y), want) << x << "," << y;
  }
}

// The snap panel's icon rows, set button and caption for random clicks,
// documents, edits and curves.
TEST_F(ToolOptionsReference, SnapPanelFollowsItsRules) {
  CreatePanelForms();
  CMangaAlign& align = FormAlign->GetAlign();
  refrandom::Rng rng(3706);
  // Captions indexed by mode, with 0 for off; a cell of the icon row therefore selects its own
  // index plus one.
  const char* guide[] = {"off", "平行線", "縦横", "3Dパース", "放射状", "同心円", "曲線"};
  const char* grid[] = {"off", "グリッド", "ルーラー(cm)", "ルーラー(mm)"};
  const int cases = refrandom::Cases(300);
  for (int c = 0; c < cases; ++c) {
    const int face = rng.Int(0, 1);
    // The brush in slot 0 brings up the guide face, the rectangle selection in slot 16 the grid
    // face.
    FormToolbar->SelectTool(face == 0 ? 0 : 16, true);
    ASSERT_EQ(FormAlign->Face(), face);
    if (rng.Chance(0.5)) {
      if (!host.doc) host.doc = std::make_unique<TViewDocument>(16, 16, 40, 40);
    } else {
      host.doc.reset();
    }
    const int points = rng.Int(0, 3);
    align.curvePoints.assign(size_t(points), CVector2<double>{1.0, 2.0});
    // Both modes persist between rounds. A click may change only the mode of the face on show, so
    // the other is expected to keep the value read here.
    const int snapBefore = align.GetSnapMode(), gridBefore = align.GetGridMode();
    int snap = snapBefore, gridMode = gridBefore;
    if (rng.Chance(0.2)) {
      Mouse(FormAlign->PaintBoxBrushOff, QEvent::MouseButtonPress, 5, 5);
      (face == 0 ? snap : gridMode) = 0;
    } else {
      const int x = rng.Int(0, 107);
      // Set at random before the press, so that a press which fails to clear it is noticed.
      align.editing = uint8_t(rng.Int(0, 1));
      Mouse(FormAlign->PaintBoxBrush, QEvent::MouseButtonPress, x, 5);
      // Six cells of 18 pixels: x = 60 is cell 3 and selects guide mode 4. The grid face uses only
      // the first three cells, and a click on the others leaves its mode alone.
      const int i = x / 18;
      if (face == 0) snap = i + 1;
      if (face == 1 && i <= 2) gridMode = i + 1;
    }
    Mouse(FormAlign->PaintBoxBrush, QEvent::MouseButtonRelease, 0, 5);
    EXPECT_EQ(align.GetSnapMode(), snap);
    EXPECT_EQ(align.GetGridMode(), gridMode);
    // The press cleared the edit; a curve of fewer than 2 points starts one.
    const bool placing = snap == 6 && points < 2;
    EXPECT_EQ(align.editing, placing ? 1 : 0) << "snap " << snap << " points " << points;
    // Mode 2, vertical and horizontal, has nothing to place, and off has no guide. The others can
    // be set only with a document open and while the curve is not being placed.
    const bool settable = (snap == 1 || snap >= 3) && host.doc && !placing;
    EXPECT_EQ(FormAlign->SpeedButtonBrush->isEnabled(), settable) << snap;
    const std::string caption =
        std::string("スナップ: ") + (face == 0 ? guide[snap] : grid[gridMode]);
    EXPECT_EQ(FormAlign->windowTitle().toStdString(), caption);
    // Only the current choice is undimmed: white stays white there.
    const int current = face == 0 ? snap : gridMode;
    // With the mode off, current is 0 and matches no cell, so each of them must be dimmed.
    for (int cell = 0; cell < (face == 0 ? 6 : 3); ++cell) {
      // A corner pixel of the cell, where every icon is white.
      const uint32_t px = FormAlign->RowImage().GetPixel(cell * 18 + 1, 1);
      EXPECT_EQ(px == 0xFFFFFFFFu, cell + 1 == current) << "cell " << cell << " mode " << current;
    }
    ASSERT_FALSE(HasFailure());
  }
}

}  // namespace
}  // namespace gesk
