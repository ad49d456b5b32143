// The progress callback, the refresh dispatcher and the grid and selection
// settings checked against the plain restatement in MainReference.h.

#include <gtest/gtest.h>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <map>
#include <memory>
#include <random>

#include "app/Forms.h"
#include "app/MainReference.h"
#include "app/PanelRefresh.h"
#include "app/PrivateSettings.h"
#include "app/ProgressWin.h"
#include "app/main.h"
#include "base/TextConvert.h"
#include "platform/Platform.h"
#include "ui/dialogs/SelectRangeWin.h"
#include "ui/panels/BrushWin.h"

namespace gesk {
namespace {

// Feeds the same random input to the application code and to the mainref functions and asserts
// that both agree. The Reference fixture supplies a QApplication and a headless platform whose
// clock and keys the tests set by hand. Dispatch builds on it with the global forms, which the
// panel and settings tests need. Expected turns the reference's call names into EPanelStep values
// so that two step lists can be compared directly.
class Reference : public ::testing::Test {
 protected:
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  // QApplication keeps a reference to argc and uses argv for its whole life, so both are members
  // declared ahead of it.
  QApplication app{argc, argv};
  CHeadlessPlatform headless;
  // Declared after headless, so it is destroyed first, while the platform it refers to still
  // exists.
  CPlatformScope scope{headless.Services()};
};

TEST_F(Reference, PercentTextMatchesForRandomClocks) {
  std::mt19937 rng(30);
  for (int i = 0; i < 20000; ++i) {
    double p = (i % 7 == 0) ? double(rng() % 101)
                            : std::uniform_real_distribution<double>(0.0, 100.0)(rng);
    // Makes the zero case, which has an empty text, turn up regularly.
    if (i % 11 == 0) p = 0.0;
    const uint32_t elapsed = rng() % 200000;
    // The second reading is up to 49 ms later, which near 100 percent takes the remaining time
    // below zero and tests the clamp.
    const uint32_t again = elapsed + rng() % 50;
    mainref::Progress s;
    s.start = 1000;
    s.last = p;  // no restart
    mainref::Percent(s, p, 1000 + elapsed, 1000 + again);
    ASSERT_EQ(SjisToUtf8(ProgressPercentText(p, elapsed, again)), s.text)
        << "p=" << p << " elapsed=" << elapsed << " again=" << again;
  }
}

TEST_F(Reference, CallbackFollowsTheReferenceOverRandomOperations) {
  std::mt19937 rng(3030);
  auto form = std::make_unique<TFormProgress>();
  FormProgress = form.get();
  // A failing ASSERT returns from the test at once. Declared after form, this guard runs before
  // the form is deleted, so the global pointer never outlives it.
  struct Forget {
    ~Forget() { FormProgress = nullptr; }
  } forget;
  int compared = 0;
  for (int op = 0; op < 150; ++op) {
    // Forty steps of at most 399 ms add up to 15960, so the next operation's start at a further
    // 100000 never turns the clock back.
    uint32_t now = 100000u * uint32_t(op + 1);
    headless.tick.Set(now);
    const bool cancellable = rng() % 2;
    const bool fast = rng() % 6 == 0;
    headless.keys.SetKeyDown(16, false);
    headless.keys.SetKeyDown(17, false);
    // Both keys were released just above, so fast mode depends on this one key; either of the two
    // must switch it on.
    headless.keys.SetKeyDown(rng() % 2 ? 16 : 17, fast);
    mainref::Progress s;
    s.last = form->lastPercent;  // carried over between operations
    BeginProgress(cancellable);
    mainref::Begin(s, cancellable, fast, now);
    ASSERT_EQ(IsProgressFastMode(), fast);
    ASSERT_EQ(form->isVisible(), s.visible);
    for (int step = 0; step < 40; ++step) {
      now += rng() % 400;
      headless.tick.Set(now);
      TProgressInfo info;
      int want = 1;
      // Four of the six values report a percentage; value 2 may also press Cancel first and then
      // falls through.
      switch (rng() % 6) {
        case 0:
          info.kind = 2;
          info.counter = int(rng() % 1000);
          want = mainref::Busy(s, info.counter, now);
          break;
        case 1:
          info.kind = 1;
          info.current = int(rng() % 30);
          info.count = int(rng() % 31);
          want = mainref::Pair(s, info.current, info.count, now);
          break;
        case 2:
          // Cancel is pressed only when the operation allows it and the window is showing, as a
          // user would have to.
          if (cancellable && form->isVisible() && rng() % 4 == 0) {
            form->BitBtnCancel->click();
            s.cancelled = true;
          }
          [[fallthrough]];
        default:
          info.kind = 0;
          info.percent = rng() % 5 == 0 ? double(rng() % 101)
                                        : std::uniform_real_distribution<double>(0, 100)(rng);
          if (rng() % 9 == 0) info.percent = 0.0;
          // The headless clock stands still during the call, so both readings are the same.
          want = mainref::Percent(s, info.percent, now, now);
          break;
      }
      ASSERT_EQ(ProgressCallback(info), want) << op << "/" << step;
      ASSERT_EQ(form->isVisible(), s.visible) << op << "/" << step;
      // A cancelled report leaves the reference's bar and text at their earlier values, so there
      // is nothing new to compare.
      if (want == 0) continue;
      // Pair can go past the end: 20 of 5 gives 400.
      if (s.bar >= 0 && s.bar <= 100) {  // the bar refuses other values
        ASSERT_EQ(form->ProgressBar->value(), s.bar) << op << "/" << step;
      }
      if (s.visible) {
        ASSERT_EQ(SjisToUtf8(form->statusText), s.text) << op << "/" << step;
        ++compared;
      }
    }
    EndProgress();
    ASSERT_FALSE(form->isVisible());
  }
  // Guards against a run in which the window hardly ever shows and the text comparison is skipped.
  EXPECT_GT(compared, 1000);
  FormProgress = nullptr;
}

// The base class is built first and destroyed last, so the QApplication exists for as long as the
// forms do.
class Dispatch : public Reference {
 protected:
  Dispatch() { CreateForms(); }
  ~Dispatch() override { DestroyForms(); }
  std::string Folder() const { return settings.home.path().toStdString() + "/kelvor+/"; }
  CPrivateSettings settings;
  QTemporaryDir program;
};

// The reference names mapped onto the refresh steps. The navigator redraw
// that the document window's new layout asks for is part of that layout's
// step, and the two scroll calls are one step.
std::vector<EPanelStep> Expected(uint32_t flags, bool doc, bool rangeVisible) {
  using S = EPanelStep;
  // BrushControl.SetWidth and View.UpdateScrollPosition have no entry because they have no step of
  // their own. A name added to Refresh needs an entry here, or it drops out of the expected list.
  static const std::map<std::string, S> steps = {
      {"Brush.FormResize", S::kBrushLayout},
      {"Brush.RedrawLists", S::kBrushViews},
      {"BrushControl.FormResize", S::kBrushControlLayout},
      {"BrushControl.UpdateLabels0", S::kBrushControlStatus},
      {"Child.RedrawView", S::kCanvasRedraw},
      {"Child.FormResize", S::kCanvasLayout},
      {"View.UpdateScrollRange", S::kViewScroll},
      {"View.ShowLayerPreview", S::kLayerPreview},
      {"Child.RefreshScrollCache(force)", S::kViewRecache},
      {"Layer.ScrollToCurrent", S::kLayerScroll},
      {"Layer.RefreshControls", S::kLayerControls},
      {"Layer.RedrawList", S::kLayerList},
      {"Layer.FormResize", S::kLayerLayout},
      {"Color.RedrawColors", S::kColorPanel},
      {"Color.UpdateFromToolState", S::kColorFromTool},
      {"Object.RefreshList", S::kObjectList},
      {"Object.FormResize", S::kObjectLayout},
      {"Navi.Redraw", S::kNavi},
      {"Navi.FormResize", S::kNaviLayout},
      {"Align.RefreshControls", S::kSnap},
      {"Control.RefreshOptions", S::kToolOptions},
      {"Toolbar.Redraw", S::kToolbar},
      {"Toolbar.ReselectCurrentTool", S::kToolbarTool},
      {"Brush.UpdateBrushEraserPage", S::kBrushPage},
      {"SelectRange.Show", S::kRangeShow},
      {"Event.Reset(true)", S::kRangeResetInput},
      {"SelectRange.SetupPreview", S::kRangeBuild},
      {"SelectRange.BuildPreview", S::kRangeDraw},
  };
  std::vector<S> out;
  std::string last;
  for (const std::string& step : mainref::Refresh(flags, doc, rangeVisible)) {
    // Only a redraw directly after the layout is nested. With a document, 0x210 gives
    // Child.FormResize and two Navi.Redraw; the first is dropped, and the second stays because
    // last is by then Navi.Redraw.
    const bool nested = step == "Navi.Redraw" && last == "Child.FormResize";
    last = step;
    auto it = steps.find(step);
    if (it != steps.end() && !nested) out.push_back(it->second);
  }
  return out;
}

TEST_F(Dispatch, RandomFlagSetsRefreshInTheReferenceOrder) {
  TMainForm form(nullptr, program.path().toStdString());
  // The brush panel draws its brush's stroke across its width at every
  // layout; a narrow panel runs the same steps at a fraction of the dabs.
  FormBrush->resize(48, FormBrush->height());
  std::mt19937 rng(303);
  for (int i = 0; i < 4000; ++i) {
    // The first 2000 rounds run with no document and the rest with one, so both branches of the
    // document steps are covered.
    if (i == 2000) form.CreateDocumentWindow("page");
    const bool doc = i >= 2000;
    uint32_t flags = rng() & 0xFFFFFF;
    if (i % 3 == 0) {
      const auto first = rng();
      const auto second = rng();
      // Three random values combined leave each bit set one time in eight, about three of the 24
      // flags.
      flags &= first & second;
    }  // sparse sets too
    if (i % 5 == 0) flags &= ~0x40000u;
    // Read before RefreshPanels, which may show the window and so change which steps are expected.
    const bool rangeVisible = FormSelectRange->isVisible();
    ASSERT_EQ(PanelRefreshSteps(flags, doc, rangeVisible), Expected(flags, doc, rangeVisible))
        << std::hex << flags;
    form.RefreshPanels(flags);
    if (flags & 0x40000) {
      ASSERT_TRUE(FormSelectRange->isVisible());
    }
    // Hides the window now and then, so that the steps for showing it come up again.
    if (rng() % 4 == 0) FormSelectRange->hide();
  }
}

TEST_F(Dispatch, GridAndSelectionSettingsLoadAsTheReferenceSays) {
  TMainForm form(nullptr, program.path().toStdString());
  std::mt19937 rng(30303);
  for (int i = 0; i < 1500; ++i) {
    // A fresh store each round, so a key that is not set below is really missing.
    form.ConfigStore() = CConfigFile();
    CConfigFile& c = form.ConfigStore();
    // Runs from -100 to 1099, past both pixel limits of 5 and 1000; the centimetre values run from
    // -10.0 to 109.9 for the same reason.
    int px = int(rng() % 1200) - 100, py = int(rng() % 1200) - 100, unit = int(rng() % 3);
    double cx = (int(rng() % 1200) - 100) / 10.0, cy = (int(rng() % 1200) - 100) / 10.0;
    mainref::GridKeys k;
    if (rng() % 2) {
      c.SetNum("MainWindow", "GridPixelX", px);
      k.px = &px;
    }
    if (rng() % 2) {
      c.SetNum("MainWindow", "GridPixelY", py);
      k.py = &py;
    }
    if (rng() % 2) {
      c.SetReal("MainWindow", "GridCmX", cx);
      k.cx = &cx;
    }
    if (rng() % 2) {
      c.SetReal("MainWindow", "GridCmY", cy);
      k.cy = &cy;
    }
    if (rng() % 3 == 0) {
      c.SetNum("MainWindow", "GridUnit", unit);
      k.unit = &unit;
    }
    const int antsKey = int(rng() % 3), colorKey = int(rng() % 3);  // 0 missing
    if (antsKey) c.SetBool("MainWindow", "SelectAnts", antsKey == 1);
    if (colorKey) c.SetBool("MainWindow", "SelectColor", colorKey == 1);
    TGridSettings& grid = form.GetSystem()->GetGridSettings();
    // The grid object lives through all rounds, so it is put back to the values a default
    // mainref::Grid starts with.
    grid.SetPixelSpacing(100, 100);
    grid.SetCmSpacing(1.0, 1.0);
    grid.SetUnit(1);
    // Any of the three modes, since the earlier one must survive when both keys are false.
    const int before = 1 + int(rng() % 3);
    form.GetSystem()->SetSelectionDisplay(before);
    form.LoadSettings();
    const mainref::Grid want = mainref::LoadGrid(k);
    ASSERT_EQ(grid.GetPixelX(), want.px) << i;
    ASSERT_EQ(grid.GetPixelY(), want.py) << i;
    ASSERT_DOUBLE_EQ(grid.GetCmX(), want.cx) << i;
    ASSERT_DOUBLE_EQ(grid.GetCmY(), want.cy) << i;
    ASSERT_EQ(grid.GetUnit(), want.unit) << i;
    // A missing key counts as true: only the value 2, stored as false, turns a display off. With
    // both keys missing the mode is 3.
    ASSERT_EQ(form.GetSystem()->GetSelectionDisplay(),
              mainref::SelectMode(before, antsKey != 2, colorKey != 2))
        << i;
  }
}

}  // namespace
}  // namespace gesk
