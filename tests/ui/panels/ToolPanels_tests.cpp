// The tool-option panel, the toolbar and the snap panel driven by clicks,
// typing and drags offscreen against a stand-in main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "brush/BrushInfo.h"
#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "input/Shortcuts.h"
#include "support/FakePanelHost.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {
namespace {

// Sends one mouse event straight to the widget. Moves report the left button as held, so the same
// call serves for drags and for the hover tests, which send it without a press before it.
void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF p(x, y);
  QMouseEvent event(
      type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}
// Press and release at one point, as handlers may act on either of them.
void Click(QWidget* w, int x, int y) {
  Mouse(w, QEvent::MouseButtonPress, x, y);
  Mouse(w, QEvent::MouseButtonRelease, x, y);
}
// Empties the edit and types the text key by key.
void Type(QLineEdit* edit, const std::string& text) {
  edit->clear();
  // The panel sees each prefix on its way: "150" arrives as 1, 15 and 150, and the checks look at
  // what is left after the last key.
  for (char ch : text) {
    const QString s(QChar::fromLatin1(ch));
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, s);
    QCoreApplication::sendEvent(edit, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, s);
    QCoreApplication::sendEvent(edit, &up);
  }
}
// The activated signal is sent by hand because Qt emits it only for the user's own choice, not for
// setCurrentIndex. It goes out even if the index was already current.
void Choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// Adds to the fake host a stamp state that tests can set and a count of status refreshes.
class CToolHost : public CFakePanelHost {
 public:
  // Without a document there is no stamp state: the result is false and the caller's state is left
  // as it was.
  bool ActiveStampState(TStampState& state) override {
    if (!doc) return false;
    state = stamp;
    return true;
  }
  void RefreshCanvasStatus() override { ++statusRefreshes; }
  TStampState stamp;
  int statusRefreshes = 0;
};

// Unlike a fixture that registers its host at once, this one leaves that to Start, so a test can
// prepare the options before any form exists.
class ToolPanels : public ::testing::Test {
 protected:
  ToolPanels() {
    host.folder = dir.Path().string() + "/";
    GetToolState().Clear();
    ResetShortcuts();
  }
  // The forms go while the host is still registered and the application is alive. Tool state and
  // language are global and would otherwise carry over into the next test.
  ~ToolPanels() override {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    GetToolState().Clear();
    GetLanguageOption()->languageIndex = 0;
  }
  // The host has to be registered before the forms are created, since they are built against it.
  void Start() {
    SetPanelHost(&host);
    CreatePanelForms();
  }
  // Simulates a new start of the program: the host and its config stay, so the new forms come up
  // with whatever the config holds. It does not call SaveSettings; a test that wants its changes
  // kept does so first.
  void Restart() {
    DestroyPanelForms();
    CreatePanelForms();
  }
  TToolOptions& Options() { return host.control.GetOptions(); }

  TempDir dir;
  CToolHost host;
  // QApplication refers to argc and argv for its whole life, so they are members placed before it.
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

// ---- Tool-option panel ----

TEST_F(ToolPanels, FirstStartPlacesThePanelAndOneTickCopiesEveryDefault) {
  // Values no default has, so every field shows whether the tick wrote it.
  TToolOptions& o = Options();
  o.brushAA = o.brushPress = o.brushDither = o.eraseDither = 7;
  o.bezier = o.brushBuffer = o.dotSize = o.stampMode = o.stampType = 7;
  o.spoitIgnore = o.spoitDraft = o.fillAA = o.fillCenter = 7;
  o.fillWidth = 7;
  o.fillOddEven = o.fillAspect = o.fillRound = o.bucketAA = o.bucketProtect = 7;
  o.fillRoundRate = o.selectRoundRate = 7;
  o.bucketType = o.bucketExtend = o.gradType = o.gradWrap = o.gradFill = 7;
  o.selectAA = o.selectCenter = o.wandRef = o.wandAA = o.selectOddEven = 7;
  o.selectAspect = o.selectRound = o.selectPenAA = 7;
  o.wandType = o.wandExtend = o.range = 7;
  CImage8 stale;
  // A pointer that is not null, so the check for a null pattern proves that the tick cleared it.
  o.pattern8 = &stale;
  Start();

  EXPECT_TRUE(FormControl->shown && FormControl->isVisible());
  // The panel starts flush left with the snap panel and below it.
  EXPECT_EQ(FormControl->x(), FormAlign->x());
  EXPECT_GE(FormControl->y(), FormAlign->y() + FormAlign->height());
  // The timer is set up for 250 ms but not started, so nothing changes between the steps of a
  // test; the tests call the tick themselves.
  EXPECT_FALSE(FormControl->TimerUpdate->isActive());
  EXPECT_EQ(FormControl->TimerUpdate->interval(), 250);

  // Set directly in the global state, without the toolbar. With the stamp current the tick has to
  // look for a pattern, and as none is chosen all three pattern pointers must end up null.
  GetToolState().kind = TToolState::kBrushKind;
  GetToolState().brushTool = 2;  // the stamp, in pattern mode by default
  FormControl->TimerUpdateTimer();

  // Flags, integers and widths are all held as double, which is exact for values this small, so
  // one loop can compare them and report the name.
  struct TField {
    const char* name;
    double got, want;
  } fields[] = {
      {"BrushAA", double(o.brushAA), 1},
      {"BrushPress", double(o.brushPress), 1},
      {"BrushDither", double(o.brushDither), 0},
      {"EraseDither", double(o.eraseDither), 0},
      {"BrushBezier", double(o.bezier), 1},
      {"BrushBuffer", double(o.brushBuffer), 0},
      {"BrushDot", double(o.dotSize), 1},
      {"BrushStampMode", double(o.stampMode), 1},
      {"BrushStamp", double(o.stampType), 1},
      {"StampPattern32", double(o.pattern32 != nullptr), 0},
      {"StampPattern8", double(o.pattern8 != nullptr), 0},
      {"StampPattern1", double(o.pattern1 != nullptr), 0},
      {"SpoitIgnoreColor", double(o.spoitIgnore), 0},
      {"SpoitIgnoreDraft", double(o.spoitDraft), 1},
      {"FillAA", double(o.fillAA), 1},
      {"FillCenter", double(o.fillCenter), 0},
      {"FillWidth", o.fillWidth, 15.0},
      {"FillAlpha", double(o.fillAlpha), 255},
      {"FillOddEven", double(o.fillOddEven), 0},
      {"FillAspect", double(o.fillAspect), 0},
      {"FillRound", double(o.fillRound), 0},
      {"FillRoundRate", o.fillRoundRate, 1.0},
      {"FillBucketAA", double(o.bucketAA), 0},
      {"FillBucketType", double(o.bucketType), 0},
      {"FillBucketExtend", double(o.bucketExtend), 0},
      {"FillBucketProtect", double(o.bucketProtect), 1},
      {"GradType", double(o.gradType), 0},
      {"GradWrap", double(o.gradWrap), 0},
      {"GradFill", double(o.gradFill), 0},
      {"SelectAA", double(o.selectAA), 1},
      {"SelectCenter", double(o.selectCenter), 0},
      {"SelectWandType", double(o.wandType), 0},
      {"SelectWandExtend", double(o.wandExtend), 0},
      {"SelectWandRef", double(o.wandRef), 1},
      {"SelectWandAA", double(o.wandAA), 0},
      {"SelectOddEven", double(o.selectOddEven), 0},
      {"SelectAspect", double(o.selectAspect), 0},
      {"SelectRound", double(o.selectRound), 0},
      {"SelectRoundRate", o.selectRoundRate, 1.0},
      {"SelectRangeThreshold", double(o.range), 8},
      {"SelectPenAA", double(o.selectPenAA), 1},
  };
  // Makes sure that no row is dropped or added without a look at this number.
  EXPECT_EQ(std::size(fields), 41u);
  for (const TField& f : fields) EXPECT_DOUBLE_EQ(f.got, f.want) << f.name;
  // These two live in the brushes and not in the options: the default stamp type 1 means a soft
  // edge, and the eraser's size follows the pressure.
  EXPECT_EQ(host.control.GetStampBrush()->softEdge, 1);
  EXPECT_EQ(host.control.GetEraserBrush()->pressWidth, 1);
}

TEST_F(ToolPanels, SettingsAreWrittenInOrderAndReadBackHoldingBadValuesOff) {
  Start();
  // Smoothing is on by default, so one click turns it off; the restart further down must find it
  // off.
  FormControl->CheckBoxBrushAA->click();
  Choose(FormControl->ComboBoxGradWrap, 2);
  FormToolbar->SelectTool(7, true);  // the line shows the width
  Choose(FormControl->ComboBoxFillWidth, CUnitSizeEdit::kCm);
  Type(FormControl->EditFillWidth, "1");
  // With no document open 600 dpi applies: 600 / 2.54 = 236.22 pixels for one centimetre.
  EXPECT_NEAR(FormControl->FillWidthPixels(), 236.22, 0.005);
  FormControl->SaveSettings();

  // The order in which the keys must stand in the section. It is compared position by position, so
  // a new setting needs its place here too.
  const char* order[] = {"Left",
                         "Top",
                         "Visible",
                         "BrushAA",
                         "BrushBezier",
                         "BrushDot",
                         "BrushStamp",
                         "BrushStampMode",
                         "BrushBuffer",
                         "ErasePressureSize",
                         "ErasePressureTrans",
                         "EraseSoftEdge",
                         "EraserR",
                         "EraserMinR",
                         "EraserAlpha",
                         "FillAA",
                         "FillWidth",
                         "FillOddEven",
                         "FillBucketExtend",
                         "FillBucketType",
                         "FillBucketAA",
                         "FillBucketProtect",
                         "SelectAA",
                         "SelectOddEven",
                         "SelectWandExtend",
                         "SelectWandType",
                         "SelectRangeThreshold",
                         "SelectPenAA",
                         "SelectWandRef",
                         "SelectWandAA",
                         "GradType",
                         "GradWrap",
                         "GradFill",
                         "SpoitIgnoreColor",
                         "SpoitIgnoreDraft"};
  int section = -1;
  ASSERT_TRUE(host.config.FindSection("ControlWindow", section));
  // A reference into the config, used only until the settings are changed below.
  const CConfigValues& values = host.config.Sections()[size_t(section)];
  // Stops the test on a mismatch, because the loop after it would otherwise read past the end of
  // the expected list.
  ASSERT_EQ(values.size(), std::size(order));
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].key, order[i]) << i;
  int32_t width = 0;
  EXPECT_TRUE(host.config.GetNum("ControlWindow", "FillWidth", width));
  // Stored in whole pixels: 236.22 becomes 236. The unit is not among the keys, so after the
  // restart the edit shows 236 in pixels.
  EXPECT_EQ(width, 236);

  // Values a user may have typed into the file.
  host.config.SetNum("ControlWindow", "BrushBuffer", 25);
  host.config.SetNum("ControlWindow", "FillBucketType", -1);
  host.config.SetNum("ControlWindow", "BrushDot", 9);
  host.config.SetNum("ControlWindow", "SelectRangeThreshold", 0);
  host.config.SetStr("ControlWindow", "GradType", "2");  // mistyped: a string
  // The three eraser values are clamped to the nearer end of their range: 900 to 500, -0.5 to 0
  // and 3 to 1. The integers above them fall back to their defaults instead.
  host.config.SetReal("ControlWindow", "EraserR", 900.0);
  host.config.SetReal("ControlWindow", "EraserMinR", -0.5);
  host.config.SetReal("ControlWindow", "EraserAlpha", 3.0);
  Restart();
  EXPECT_FALSE(FormControl->CheckBoxBrushAA->isChecked());
  EXPECT_EQ(FormControl->ComboBoxGradWrap->currentIndex(), 2);
  EXPECT_EQ(FormControl->EditFillWidth->text(), "236");
  // The centimetres chosen before the restart are gone, and the stored number is read as pixels.
  EXPECT_EQ(FormControl->FillWidthUnit(), CUnitSizeEdit::kPixel);
  EXPECT_DOUBLE_EQ(FormControl->FillWidthPixels(), 236.0);
  EXPECT_EQ(FormControl->ComboBoxBrushBuffer->currentIndex(), 0);
  EXPECT_EQ(FormControl->ComboBoxBucketType->currentIndex(), 0);
  // The 9 stored for the dot is above its limit, so the default of 1 is back, and both the arrows
  // and the edit must show it.
  EXPECT_EQ(FormControl->UpDownDot->Position(), 1);
  EXPECT_EQ(FormControl->EditDot->text(), "1");
  EXPECT_EQ(FormControl->UpDownRange->Position(), 8);
  EXPECT_EQ(FormControl->ComboBoxGradType->currentIndex(), 0);
  const CBrushInfo* eraser = host.control.GetEraserBrush();
  EXPECT_EQ(eraser->width, 500.0);
  EXPECT_EQ(eraser->R, 500.0);
  EXPECT_EQ(eraser->minR, 0.0);
  EXPECT_EQ(eraser->alpha, 1.0);

  // A width beyond any integer is stored as the largest one.
  Type(FormControl->EditFillWidth, "1e12");
  // The panel itself holds the width as a double without a limit; only saving brings it down to
  // the largest 32-bit integer.
  EXPECT_DOUBLE_EQ(FormControl->FillWidthPixels(), 1e12);
  FormControl->SaveSettings();
  EXPECT_TRUE(host.config.GetNum("ControlWindow", "FillWidth", width));
  EXPECT_EQ(width, 2147483647);
}

TEST_F(ToolPanels, ShapePagesEnableTheirOptionsAndTheTextToolHasNone) {
  Start();
  FormToolbar->SelectTool(4, true);  // rectangle fill
  EXPECT_EQ(FormControl->Page(), TFormControl::kPageFill);
  // A rectangle with square corners has no use for smoothing, so its box stays disabled until
  // rounding is ticked below.
  EXPECT_FALSE(FormControl->CheckBoxFillAA->isEnabled());
  EXPECT_FALSE(FormControl->EditFillWidth->isEnabled());
  EXPECT_TRUE(FormControl->CheckBoxFillAspect->isEnabled());
  FormControl->CheckBoxFillRound->click();
  EXPECT_TRUE(FormControl->CheckBoxFillAA->isEnabled());
  // The click reaches the options at once, without a tick.
  EXPECT_EQ(Options().fillRound, 1);

  FormToolbar->SelectTool(7, true);  // line
  EXPECT_TRUE(FormControl->EditFillWidth->isEnabled());
  EXPECT_FALSE(FormControl->CheckBoxFillRound->isEnabled());
  EXPECT_FALSE(FormControl->CheckBoxFillAspect->isEnabled());

  // Choosing a curvature ticks the rounding box of the selection page.
  FormToolbar->SelectTool(16, true);
  EXPECT_EQ(FormControl->Page(), TFormControl::kPageSelect);
  EXPECT_FALSE(FormControl->CheckBoxSelectAA->isEnabled());
  Choose(FormControl->ComboBoxSelectRound, 2);
  EXPECT_TRUE(FormControl->CheckBoxSelectRound->isChecked());
  EXPECT_TRUE(FormControl->CheckBoxSelectAA->isEnabled());
  // The third entry of the list stands for a rate of 0.6; the default rate is 1.
  EXPECT_DOUBLE_EQ(Options().selectRoundRate, 0.6);

  FormToolbar->SelectTool(10, true);  // text
  EXPECT_EQ(FormControl->Page(), TFormControl::kPageNone);
  // The empty page shrinks the window, and the pages not in use are disabled along with it.
  EXPECT_EQ(FormControl->size(), QSize(185, 65));
  EXPECT_FALSE(FormControl->PanelFill->isEnabled());
  EXPECT_TRUE(FormControl->PanelNone->isEnabled());

  // Pairs each toolbar slot with the page it must open. Slot 26, the hand, shares the empty page
  // with the text tool.
  struct {
    int slot, page;
  } pages[] = {{0, TFormControl::kPageBrush},   {1, TFormControl::kPageErase},
               {2, TFormControl::kPageDot},     {3, TFormControl::kPageStamp},
               {12, TFormControl::kPageBucket}, {13, TFormControl::kPageGrad},
               {11, TFormControl::kPagePath},   {20, TFormControl::kPageWand},
               {21, TFormControl::kPageRange},  {23, TFormControl::kPageSelectPen},
               {24, TFormControl::kPageSpoit},  {26, TFormControl::kPageNone}};
  for (const auto& p : pages) {
    FormToolbar->SelectTool(p.slot, true);
    EXPECT_EQ(FormControl->Page(), p.page) << p.slot;
  }
}

TEST_F(ToolPanels, OpacityBoxSpinAndKnobAgree) {
  Start();
  FormToolbar->SelectTool(4, true);
  // The rows build on each other. 150 is cut to 100; 0 is raised to 1, whose 2.55 rounds to 3; 40
  // gives 102. The "x" stays in the box, but the alpha remains 102 from the row before.
  struct {
    const char* typed;
    const char* shown;
    int alpha;
  } cases[] = {{"150", "100", 255}, {"0", "1", 3}, {"40", "40", 102}, {"x", "x", 102}};
  for (const auto& c : cases) {
    Type(FormControl->EditFillAlpha, c.typed);
    EXPECT_EQ(FormControl->EditFillAlpha->text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(Options().fillAlpha, c.alpha) << c.typed;
  }
  // The letter did not move the knob either: it stays where the 40 put it.
  EXPECT_DOUBLE_EQ(FormControl->FillAlphaSlider().GetValue(0), 40.0);

  // The knob dragged to the right end and released.
  CPanelSurface* box = FormControl->PaintBoxFillAlpha;
  Mouse(box, QEvent::MouseButtonPress, 10, 9);
  // The pointer ends at the right end or beyond it, which must count as 100 percent.
  Mouse(box, QEvent::MouseMove, 200, 9);
  Mouse(box, QEvent::MouseButtonRelease, 200, 9);
  EXPECT_EQ(FormControl->EditFillAlpha->text(), "100");
  EXPECT_EQ(Options().fillAlpha, 255);

  // A knob released at 50.4.
  Mouse(box, QEvent::MouseButtonPress, 36, 9);
  FormControl->FillAlphaSlider().SetValue(0, 50.4);
  Mouse(box, QEvent::MouseButtonRelease, 36, 9);
  EXPECT_EQ(FormControl->EditFillAlpha->text(), "50");
  // The alpha comes from the knob's exact value: 50.4 x 2.55 = 128.52, so 129. Taken from the 50
  // in the box it would be 127.5 and round to 128.
  EXPECT_EQ(Options().fillAlpha, 129);

  // The arrow steps from the whole number in the box, 50 to 51, and sets the knob to exactly 51.
  // The alpha follows from that: 130.05 rounds to 130.
  FormControl->UpDownFillAlpha->Click(true);
  EXPECT_EQ(FormControl->EditFillAlpha->text(), "51");
  EXPECT_DOUBLE_EQ(FormControl->FillAlphaSlider().GetValue(0), 51.0);
  EXPECT_EQ(Options().fillAlpha, 130);
}

TEST_F(ToolPanels, LineWidthFollowsUnitAndTheActiveDocumentsResolution) {
  Start();
  FormToolbar->SelectTool(7, true);
  Type(FormControl->EditFillWidth, "1");
  // Stepping down from 1 has no effect, as one pixel is the smallest width the arrows give.
  FormControl->UpDownFillWidth->Click(false);
  EXPECT_EQ(FormControl->EditFillWidth->text(), "1");
  FormControl->UpDownFillWidth->Click(true);
  EXPECT_EQ(FormControl->EditFillWidth->text(), "2");
  EXPECT_DOUBLE_EQ(FormControl->FillWidthPixels(), 2.0);

  host.doc = std::make_unique<TViewDocument>(64, 64, 100, 100);
  host.doc->engine.SetDpi(350);
  Choose(FormControl->ComboBoxFillWidth, CUnitSizeEdit::kInch);
  // The arrows step in whole pixels, so they are disabled for the other units.
  EXPECT_FALSE(FormControl->UpDownFillWidth->isEnabled());
  Type(FormControl->EditFillWidth, "2");
  // Two inches at 350 dpi are 700 pixels; at 600 dpi, once the width is updated, they are 1200.
  EXPECT_DOUBLE_EQ(FormControl->FillWidthPixels(), 700.0);
  host.doc->engine.SetDpi(600);
  // A change of resolution does not reach the panel by itself, so the width has to be recomputed
  // by this call.
  FormControl->UpdateFillWidth();  // the main window on activation
  EXPECT_DOUBLE_EQ(FormControl->FillWidthPixels(), 1200.0);
  FormControl->TimerUpdateTimer();
  EXPECT_DOUBLE_EQ(Options().fillWidth, 1200.0);

  Choose(FormControl->ComboBoxFillWidth, CUnitSizeEdit::kCm);
  const QString shown = FormControl->EditFillWidth->text();
  // Calls the handler directly, as the disabled arrows would not: it must leave the text alone for
  // a unit other than pixels.
  FormControl->UpDownFillWidthClick(true);
  EXPECT_EQ(FormControl->EditFillWidth->text(), shown);
  Type(FormControl->EditFillWidth, "abc");
  // Neither the change of unit nor text that is not a number alters the width in pixels, so the
  // last valid one is kept.
  EXPECT_DOUBLE_EQ(FormControl->FillWidthPixels(), 1200.0);
}

TEST_F(ToolPanels, ProgramBrushDisablesDither) {
  Start();
  CBrushInfo program, pen;
  // The other brush keeps its default kind, so the two differ in the one property that decides
  // about dither.
  program.kind = kBrushProgram;
  host.control.SetCurrentBrush(&program);
  FormToolbar->SelectTool(0, true);
  EXPECT_FALSE(FormControl->CheckBoxBrushDither->isEnabled());
  host.control.SetCurrentBrush(&pen);
  // Changing the current brush does not update the page; this call applies the rule again, as
  // SelectTool did for the first brush.
  FormControl->UpdateOptions();
  EXPECT_TRUE(FormControl->CheckBoxBrushDither->isEnabled());
}

TEST_F(ToolPanels, StampPreviewsShowTheSourceInTheLayerColour) {
  Start();
  FormToolbar->SelectTool(3, true);
  Choose(FormControl->ComboBoxStampMode, 0);
  // The mode is chosen in the control, and the tick takes it over into the options.
  FormControl->TimerUpdateTimer();
  EXPECT_EQ(Options().stampMode, 0);

  // A one-bit layer in red, with a block of set pixels at x 20 to 23 and y 10 to 13. Set pixels
  // must appear in the layer's colour.
  host.doc = std::make_unique<TViewDocument>(64, 64, 100, 100, kLayer1);
  CMangaLayer& layer = AddCanvasLayer(host.doc->engine, kLayer1);
  layer.SetColor(0xFFFF0000);
  for (int y = 10; y < 14; ++y)
    for (int x = 20; x < 24; ++x) layer.GetTile1().SetPixel(x, y, 1);

  // The background of an empty preview, against which both pictures are compared.
  CImage32 checker(50, 50);
  checker.FillChecker(0xFFFFFFFF, 0xFFD0D0D0, 8);
  // Compares the 50 x 50 pixels of a preview one by one and stops at the first difference.
  auto same = [](const CImage32& a, const CImage32& b) {
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
  };
  FormControl->DrawStampPreview();  // no source picked yet
  EXPECT_TRUE(same(FormControl->StampPreview(0), checker));
  EXPECT_TRUE(same(FormControl->StampPreview(1), checker));

  // The source point (21, 11) is shown at (25, 25), so the block covers 24 to 27 in both
  // directions. The pixel at x = 29 lies beyond it and keeps the background.
  host.stamp.sourceSet = true;
  host.stamp.sourceX = 21;
  host.stamp.sourceY = 11;
  FormControl->DrawStampPreview();
  EXPECT_EQ(FormControl->StampPreview(0).GetPixel(25, 25), 0xFFFF0000u);
  EXPECT_EQ(FormControl->StampPreview(0).GetPixel(24, 24), 0xFFFF0000u);
  EXPECT_EQ(FormControl->StampPreview(0).GetPixel(29, 25), checker.GetPixel(29, 25));
  EXPECT_TRUE(same(FormControl->StampPreview(1), checker));  // waiting for the first click

  // Stamping 5 pixels to the right of the first click takes from 5 further.
  host.stamp.awaitingStart = false;
  host.stamp.startX = 30;
  host.stamp.startY = 30;
  host.stamp.canvasX = 35.7;
  host.stamp.canvasY = 30.2;
  FormControl->DrawStampPreview();
  EXPECT_EQ(FormControl->StampPreview(1).GetPixel(20, 25), 0xFFFF0000u);
  EXPECT_EQ(FormControl->StampPreview(1).GetPixel(25, 25), checker.GetPixel(25, 25));
}

TEST_F(ToolPanels, PatternModeShowsTheHiddenBrushPanel) {
  Start();
  FormToolbar->SelectTool(3, true);
  Choose(FormControl->ComboBoxStampMode, 0);
  // Closing must clear both the window's visibility and the panel's own flag, as the two are kept
  // apart.
  FormBrush->close();
  EXPECT_FALSE(FormBrush->isVisible() || FormBrush->shown);
  Choose(FormControl->ComboBoxStampMode, 1);
  EXPECT_TRUE(FormBrush->isVisible() && FormBrush->shown);
  const QPoint at = FormBrush->pos();
  // Choosing the same mode again sends the signal once more; a panel that is already open must
  // stay and not move.
  Choose(FormControl->ComboBoxStampMode, 1);
  EXPECT_TRUE(FormBrush->isVisible());
  EXPECT_EQ(FormBrush->pos(), at);
}

TEST_F(ToolPanels, PathRadiosSetTheObjectSubTool) {
  Start();
  FormToolbar->SelectTool(11, true);
  FormControl->RadioButtonPick->click();
  EXPECT_EQ(GetToolState().pathTool, 3);
  // Picking a sub-tool asks the main window for exactly one refresh of its status.
  EXPECT_EQ(host.statusRefreshes, 1);
  // A detour over the brush must not reset the sub-tool: coming back to the path tool finds the
  // one chosen before.
  FormToolbar->SelectTool(0, true);
  FormToolbar->SelectTool(11, true);
  EXPECT_TRUE(GetToolState().IsPathPick());
}

// ---- Toolbar ----

TEST_F(ToolPanels, ToolbarClicksOutsideTheGridSelectNothing) {
  Start();
  FormToolbar->SelectTool(5, true);
  QWidget* client = FormToolbar->Client;
  // Two points to the right of the 48 pixel wide grid and two just below its 15 rows. Slot 5 has
  // to stay selected after each click.
  for (QPoint p : {QPoint(48, 5), QPoint(60, 30), QPoint(5, 15 * 22), QPoint(30, 15 * 22 + 3)}) {
    Click(client, p.x(), p.y());
    EXPECT_EQ(ToolSlotFromState(GetToolState()), 5) << p.x() << "," << p.y();
  }
  // The last pixel of slot 1: 47 / 24 is column 1 and 21 / 22 is row 0. The next click takes the
  // bottom left cell, row 14, which is slot 28.
  Click(client, 47, 21);
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 1);
  Click(client, 0, 14 * 22 + 21);
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 28);
  // Needs a check of its own: integer division turns -1 / 24 into 0, which would pass for the
  // first column.
  EXPECT_EQ(FormToolbar->HitTest(-1, 0), -1);
}

TEST_F(ToolPanels, EachIconTellsItsToolInATooltipAndTheRestTellsNothing) {
  Start();
  QWidget* client = FormToolbar->Client;
  // Asks for the tooltip at a point and returns its text, or an empty string if none is shown. The
  // old tooltip must be gone first, or its text would be taken for the new one.
  const auto tip = [&](int x, int y) {
    // A tooltip fades out: wait until the last one is gone.
    QToolTip::hideText();
    // Bounds the wait to two seconds, so a tooltip that stays open cannot hang the test.
    QElapsedTimer fade;
    fade.start();
    while (QToolTip::isVisible() && fade.elapsed() < 2000) QCoreApplication::processEvents();
    QHelpEvent help(QEvent::ToolTip, QPoint(x, y), client->mapToGlobal(QPoint(x, y)));
    QCoreApplication::sendEvent(client, &help);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  const struct {
    int slot;
    const char* text;
  } cases[] = {{0, "ブラシ (Br)"},    {1, "消しゴム (Er)"},  {10, "テキストの追加 (T)"},
               {21, "色域選択 (sG)"}, {28, "拡大表示 (Z+)"}, {29, "縮小表示 (Z-)"}};
  // Points at the middle of each cell: slot 21 is column 1, row 10, so (36, 231).
  for (const auto& c : cases)
    EXPECT_EQ(tip(c.slot % 2 * 24 + 12, c.slot / 2 * 22 + 11), c.text) << c.slot;
  // A set drops duplicates, so its size equals the number of slots only if all the texts differ.
  std::set<std::string> tips;
  for (int slot = 0; slot < kToolSlotCount; ++slot) tips.insert(ToolSlotTip(slot).toStdString());
  EXPECT_EQ(tips.size(), size_t(kToolSlotCount));  // no two tools alike
  EXPECT_EQ(tip(60, 30), "");
  EXPECT_EQ(tip(5, 15 * 22 + 3), "");
  // Slot 30 is one past the last and has no text.
  EXPECT_TRUE(ToolSlotTip(30).isEmpty());
}

TEST_F(ToolPanels, SelectionPenSwitchesQuickMaskAndRectSelectRebuildsTheOutline) {
  Start();
  host.doc = std::make_unique<TViewDocument>(64, 64, 100, 100);
  CMangaSelect* select = host.doc->engine.GetCurrentSelection();
  ASSERT_NE(select, nullptr);
  // The mask is filled directly, which builds no outline by itself; the outline is also cleared,
  // so a later one can only come from the clicks.
  for (int y = 8; y < 20; ++y)
    for (int x = 8; x < 20; ++x) select->GetMask().SetPixel(x, y, 255);
  select->GetAnts().Clear();

  // Row 11, left column, is slot 22. The pen turns the quick mask on in drawing mode and leaves
  // the outline empty.
  Click(FormToolbar->Client, 5, 11 * 22 + 5);  // selection pen
  EXPECT_TRUE(host.system.IsQuickMask());
  EXPECT_EQ(host.system.GetQuickMaskErase(), 0);
  EXPECT_EQ(select->GetAnts().GetCount(), 0);
  // Row 8, left column, is slot 16. Leaving the quick mask this way must build the outline from
  // the mask again.
  Click(FormToolbar->Client, 5, 8 * 22 + 5);  // rectangle selection
  EXPECT_FALSE(host.system.IsQuickMask());
  EXPECT_GT(select->GetAnts().GetCount(), 0);
}

TEST_F(ToolPanels, PenTailEraserLeavesTheUsersToolAndStatus) {
  Start();
  FormToolbar->SelectTool(0, true);
  EXPECT_EQ(FormToolbar->Status(), "B");
  EXPECT_EQ(FormControl->LabelTool->text(), QString::fromUtf8("ブラシ"));

  // The tablet handling sets the eraser and asks for it temporarily.
  GetToolState().kind = TToolState::kBrushKind;
  // Sub-tool 3 of the brush kind is the eraser, slot 1 of the toolbar.
  GetToolState().SetSubTool(3);
  FormToolbar->SelectCurrentToolTemporarily();
  // The temporary switch changes the option page and the icons, while the user's own tool and the
  // status letter stay with the brush.
  EXPECT_EQ(FormToolbar->userTool.brushTool, 0);
  EXPECT_EQ(FormToolbar->Status(), "B");
  EXPECT_EQ(FormControl->Page(), TFormControl::kPageErase);

  // With the eraser current its icon is the one without a veil.
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 1);
  // Refers to the toolbar's own image and not to a copy, so it shows the state after the latest
  // repaint.
  const CImageView& bar = *FormToolbar->ToolbarImage();
  int differ0 = 0, differ1 = 0;
  // Starts at 1 to leave out the first row and column of each cell. The eraser's cell must equal
  // its plain icon, and the brush's cell must differ from it.
  for (int y = 1; y < 22; ++y)
    for (int x = 1; x < 24; ++x) {
      differ1 += bar.GetPixel(24 + x, y) != FormToolbar->icons[1].GetPixel(x, y);
      differ0 += bar.GetPixel(x, y) != FormToolbar->icons[0].GetPixel(x, y);
    }
  EXPECT_EQ(differ1, 0);
  EXPECT_GT(differ0, 0);

  // Back at the tip: the tool chosen before.
  GetToolState().CopyFrom(FormToolbar->userTool);
  FormToolbar->SelectCurrentTool();
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 0);
  EXPECT_EQ(FormControl->Page(), TFormControl::kPageBrush);
}

TEST_F(ToolPanels, HoverLightensAndAnUnknownToolShowsTheBrushWithoutName) {
  Start();
  FormToolbar->SelectTool(2, true);
  const CImageView& bar = *FormToolbar->ToolbarImage();
  // Slot 3 is neither current nor hovered here, so its icon is dimmed and has room to become
  // lighter.
  const uint32_t plain = bar.GetPixel(24 + 2, 22 + 2);  // slot 3, not hovered
  // The point (30, 30) is column 1, row 1, so slot 3.
  Mouse(FormToolbar->Client, QEvent::MouseMove, 30, 30);
  EXPECT_EQ(FormToolbar->hoverSlot, 3);
  const uint32_t hovered = bar.GetPixel(24 + 2, 22 + 2);
  // The lowest byte, one colour channel, is enough to show that the cell got lighter.
  EXPECT_GT(hovered & 0xFF, plain & 0xFF);

  // A kind without a slot. It is set behind the toolbar's back, so the picture and the name are
  // updated by hand; the slot falls back to 0, and the name is left empty.
  GetToolState().kind = 10;
  FormToolbar->Repaint();
  FormToolbar->UpdateToolName();
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 0);
  EXPECT_EQ(bar.GetPixel(5, 5), FormToolbar->icons[0].GetPixel(5, 5));
  EXPECT_TRUE(FormControl->LabelTool->text().isEmpty());
}

// ---- Snap panel ----

TEST_F(ToolPanels, SnapFacesFollowTheToolAndClicksPickModes) {
  Start();
  CMangaAlign& align = FormAlign->GetAlign();
  FormToolbar->SelectTool(0, true);
  EXPECT_EQ(FormAlign->Face(), 0);
  FormToolbar->SelectTool(16, true);
  EXPECT_EQ(FormAlign->Face(), 1);
  // isVisibleTo asks whether the button itself is hidden, whatever the state of the panel around
  // it.
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isVisibleTo(FormAlign));
  EXPECT_EQ(FormAlign->windowTitle(), QString::fromUtf8("スナップ: off"));
  FormToolbar->SelectTool(26, true);  // the hand keeps the face
  EXPECT_EQ(FormAlign->Face(), 1);

  // 107 / 18 is cell 5, but the grid face has only three, so neither mode may change.
  Click(FormAlign->PaintBoxBrush, 107, 5);  // an empty cell of the grid face
  EXPECT_EQ(align.GetGridMode(), 0);
  EXPECT_EQ(align.GetSnapMode(), 0);
  // 20 / 18 is cell 1, which selects mode 2, the centimetre ruler.
  Click(FormAlign->PaintBoxBrush, 20, 5);
  EXPECT_EQ(align.GetGridMode(), 2);
  EXPECT_EQ(FormAlign->windowTitle(), QString::fromUtf8("スナップ: ルーラー(cm)"));

  FormToolbar->SelectTool(0, true);
  EXPECT_EQ(FormAlign->Face(), 0);
  EXPECT_TRUE(FormAlign->SpeedButtonBrush->isVisibleTo(FormAlign));
  // On the guide face the same point is valid: cell 5 selects mode 6, the curve. With no points
  // stored, placing starts at once and the set button is blocked meanwhile.
  Click(FormAlign->PaintBoxBrush, 107, 5);
  EXPECT_EQ(align.GetSnapMode(), CMangaAlign::kSnapCurve);
  EXPECT_EQ(align.editing, 1);  // no curve yet: placing it
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isEnabled());
  EXPECT_EQ(FormAlign->windowTitle(), QString::fromUtf8("スナップ: 曲線"));
  // The current mode's cell is shown at full strength, the others dimmed.
  EXPECT_EQ(FormAlign->RowImage().GetPixel(5 * 18 + 1, 1), 0xFFFFFFFFu);
  EXPECT_NE(FormAlign->RowImage().GetPixel(1, 1), 0xFFFFFFFFu);

  // Switching off also ends the placing that the curve had started.
  Click(FormAlign->PaintBoxBrushOff, 5, 5);
  EXPECT_EQ(align.GetSnapMode(), 0);
  EXPECT_EQ(align.editing, 0);
}

TEST_F(ToolPanels, SetButtonNeedsADocumentAndAPlaceableGuide) {
  Start();
  CMangaAlign& align = FormAlign->GetAlign();
  FormToolbar->SelectTool(0, true);
  // 60 / 18 is cell 3, so mode 4, which can be placed but needs a document.
  Click(FormAlign->PaintBoxBrush, 60, 5);                  // radial
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isEnabled());  // no document
  // Without a document the call must do nothing, even when it does not come from the button.
  FormAlign->BeginGuideEdit();
  EXPECT_EQ(align.editing, 0);

  host.doc = std::make_unique<TViewDocument>(64, 64, 100, 100);
  // The panel does not notice a new document by itself; the refresh applies the rule for the
  // button again.
  FormAlign->RefreshPanel();
  EXPECT_TRUE(FormAlign->SpeedButtonBrush->isEnabled());
  // Leftovers of an earlier edit, which starting a new one has to reset to 0.
  align.vanishCount = 3;
  align.keepSize = 1;
  FormAlign->SpeedButtonBrush->click();
  EXPECT_EQ(align.editing, 1);
  EXPECT_EQ(align.vanishCount, 0);
  EXPECT_EQ(align.keepSize, 0);
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isEnabled());  // editing

  // Curve: placing until it has two points.
  Click(FormAlign->PaintBoxBrush, 107, 5);
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isEnabled());
  // Puts a finished curve in place directly and ends the edit. Two points are enough for the
  // button to be offered again.
  align.curvePoints = {{1, 1}, {9, 9}};
  align.editing = 0;
  FormAlign->RefreshPanel();
  EXPECT_TRUE(FormAlign->SpeedButtonBrush->isEnabled());

  Click(FormAlign->PaintBoxBrush, 20, 5);  // vertical/horizontal
  // This guide has nothing to place, so the button stays disabled even with a document.
  EXPECT_FALSE(FormAlign->SpeedButtonBrush->isEnabled());
  Click(FormAlign->PaintBoxBrush, 0, 5);  // parallel: the pivot goes to the view's middle
  FormAlign->BeginGuideEdit();
  EXPECT_EQ(align.editing, 1);
  EXPECT_EQ(align.GetSnapMode(), CMangaAlign::kSnapParallel);
  double cx = 0, cy = 0;
  host.doc->view.GetViewCenter(cx, cy);
  // The view's centre is a double, and the pivot takes it with the fraction cut off.
  EXPECT_EQ(align.parallelCentreX, int(cx));
  EXPECT_EQ(align.parallelCentreY, int(cy));
}

// Pictures for review by eye, written only when KV_SHEET_DIR names a folder:
// the 14 option pages side by side, the toolbar with a current and a hovered
// tool, and both snap faces.
TEST_F(ToolPanels, SheetsForReview) {
  const char* folder = std::getenv("KV_SHEET_DIR");
  if (folder == nullptr) GTEST_SKIP() << "KV_SHEET_DIR not set";
  const std::string out = std::string(folder) + "/";
  Start();
  // One slot for each option page. The array has the size of the page count, and entries missing
  // from it would silently become slot 0.
  const int toolSlots[TFormControl::kPageCount] = {0,  1,  2,  3,  4,  12, 13,
                                                   11, 16, 20, 21, 22, 24, 26};
  std::vector<QPixmap> pages;
  for (int slot : toolSlots) {
    FormToolbar->SelectTool(slot, true);
    FormControl->show();
    // Pending layout and paint events must run before the grab, or the picture could show the page
    // before.
    QCoreApplication::processEvents();
    pages.push_back(FormControl->grab());
  }
  // Grabbed pictures are in device pixels, so the cells of the sheet, 190 x 170 for each page, are
  // scaled by the same ratio.
  const qreal dpr = pages[0].devicePixelRatio();
  QImage sheet(int(7 * 190 * dpr), int(2 * 170 * dpr), QImage::Format_ARGB32);
  sheet.fill(Qt::darkGray);
  QPainter painter(&sheet);
  // Seven pages to a row: page 9 is column 2, row 1, drawn at (380, 170) when the ratio is 1.
  for (size_t i = 0; i < pages.size(); ++i)
    painter.drawPixmap(int(i % 7 * 190 * dpr), int(i / 7 * 170 * dpr), pages[i]);
  // Painting has to be finished before the image is saved.
  painter.end();
  EXPECT_TRUE(sheet.save(QString::fromStdString(out + "control_pages.png")));

  FormToolbar->SelectTool(16, true);
  // Column 1, row 5 gives slot 11, while slot 16 stays the current tool, so both looks are in one
  // picture.
  Mouse(FormToolbar->Client, QEvent::MouseMove, 30, 5 * 22 + 5);  // hover slot 11
  QCoreApplication::processEvents();
  EXPECT_TRUE(FormToolbar->grab().save(QString::fromStdString(out + "toolbar.png")));
  Click(FormAlign->PaintBoxBrush, 20, 5);  // 1 cm ruler
  QCoreApplication::processEvents();
  EXPECT_TRUE(FormAlign->grab().save(QString::fromStdString(out + "snap_grid.png")));
  FormToolbar->SelectTool(0, true);
  Click(FormAlign->PaintBoxBrush, 60, 5);  // radial
  QCoreApplication::processEvents();
  EXPECT_TRUE(FormAlign->grab().save(QString::fromStdString(out + "snap_guide.png")));
}

}  // namespace
}  // namespace gesk
