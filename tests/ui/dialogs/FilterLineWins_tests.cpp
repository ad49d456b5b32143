// The line dialogs on a document shown in a view: preview pacing on a manual
// clock, reset and presets, the wave and layer-kind enabling, the angle box
// and the apply.

#include "ui/dialogs/FilterLineWins.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "image/TileBlit.h"
#include "ops/EffectLineApply.h"
#include "platform/Platform.h"
#include "support/DocumentState.h"
#include "support/QtTestApp.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {
namespace {

using testing_doc::StateOf;

// Each test gets a new fixture object, so the document, undo list and control start fresh, while
// app_ is shared by the whole suite. The clock belongs to the platform object and keeps its value
// from one test to the next, so tests that depend on time set it to absolute values before they
// change a control.
class FilterLineWins : public ::testing::Test {
 protected:
  // The dialogs are widgets, which Qt allows only while an application object exists, so it is
  // made before the first test and deleted after the last.
  static void SetUpTestSuite() { app_ = new CQtTestApp; }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  CManualTickSource& Clock() { return DefaultHeadlessPlatform().tick; }
  // The target holds plain pointers to fixture members. Every dialog opened with it in one test
  // therefore records into the same undo list.
  TLineDocument Target() { return {&doc.view, &doc.engine, &undo, &control}; }

  TViewDocument doc{300, 200, 300, 200};
  CMangaUndo undo;
  CMangaControl control;
  static CQtTestApp* app_;
};
CQtTestApp* FilterLineWins::app_ = nullptr;

TEST_F(FilterLineWins, SliderPreviewsAtOnceFastOnlyAfterASlowFullPreview) {
  // The boundary is strict: a last full preview of 150 ms still gives a full one, and 151 ms is
  // the first value that gives a fast one.
  struct Case {
    uint32_t lastFull;
    bool fast;
  } cases[] = {{150, false}, {151, true}};
  for (const Case& c : cases) {
    TFormFilterConcent form;
    form.BeginOpening(Target(), 7);
    // The measured time is replaced by a chosen one, so the case does not depend on how fast the
    // machine draws.
    form.SetLastFullPreviewMs(c.lastFull);
    // A slider signals only when its value really changes, so the new position has to differ from
    // the one the dialog opens with. The count of 1 afterwards also shows that BeginOpening() adds
    // no preview of its own.
    form.TrackBarLen->setValue(60);
    EXPECT_EQ(form.PreviewCount(), 1);
    EXPECT_EQ(form.LastPreviewFast(), c.fast) << c.lastFull;
    // A fast-flagged preview keeps the last full time.
    EXPECT_EQ(form.LastFullPreviewMs(), c.lastFull);
    form.EndOpening();
  }
}

// A preview is seen only when the document window is painted again.
TEST_F(FilterLineWins, EveryPreviewRepaintsTheDocumentWindow) {
  // The null view, controller and window are enough here because the dialog gets its document from
  // Target(). The host only has to count the redraws.
  struct CCountingHost : IFilterHost {
    int redraws = 0;
    CMangaView* FilterView() override { return nullptr; }
    CEditHost* FilterController() override { return nullptr; }
    IWindow* FilterWindow() override { return nullptr; }
    void RedrawFilterView() override { ++redraws; }
    void RefreshPanels(uint32_t) override {}
  } host;
  SetFilterHost(&host);
  TFormFilterConcent form;
  Clock().Set(1000);
  form.BeginOpening(Target(), 7);
  form.TrackBarLen->setValue(60);  // at once
  EXPECT_EQ(host.redraws, 1);
  // The slider moved at 1000, so 1801 is 801 ms later, the first moment past the 800 ms rest.
  Clock().Set(1801);
  form.TimerTimer();  // the full one after the rest
  EXPECT_EQ(form.PreviewCount(), 2);
  EXPECT_EQ(host.redraws, 2);
  form.EndOpening();
  // The host is a local of this test, so the global pointer has to be cleared before it goes out
  // of scope.
  SetFilterHost(nullptr);
}

TEST_F(FilterLineWins, TimerRunsOneFullPreviewAfterTheControlsRest) {
  TFormFilterConcent form;
  Clock().Set(1000);
  form.BeginOpening(Target(), 7);
  form.TrackBarWidth->setValue(40);  // change at 1000
  ASSERT_EQ(form.PreviewCount(), 1);
  Clock().Set(1800);
  form.TimerTimer();
  EXPECT_EQ(form.PreviewCount(), 1);  // 800 ms is not more than 800
  Clock().Set(1801);
  form.TimerTimer();
  EXPECT_EQ(form.PreviewCount(), 2);
  EXPECT_FALSE(form.LastPreviewFast());
  Clock().Set(3000);
  form.TimerTimer();
  EXPECT_EQ(form.PreviewCount(), 2);  // the snapshot holds the change
  form.EndOpening();
}

TEST_F(FilterLineWins, ResetPreviewsOnceAndTheWaveControlsFollowTheCount) {
  TFormFilterConcent form;
  form.BeginOpening(Target(), 7);
  form.TrackBarLen->setValue(80);
  form.TrackBarAspect->setValue(30);
  form.UpDownWaveNum->setValue(4);
  // The count is read after the three edits, so the difference below belongs to the reset alone.
  // Reset moves several controls back and still has to end in one preview, not one for each
  // control.
  const int before = form.PreviewCount();
  form.ButtonResetClick();
  EXPECT_EQ(form.PreviewCount(), before + 1);
  EXPECT_EQ(form.TrackBarLen->value(), 50);
  EXPECT_EQ(form.TrackBarAspect->value(), 0);
  EXPECT_FALSE(form.HasChanged());

  // The timer handler is called by hand before each look at the enabled states, first with the
  // count that reset leaves and then with 3.
  form.TimerTimer();
  EXPECT_FALSE(form.TrackBarWavePower->isEnabled());
  EXPECT_FALSE(form.LabelWavePhaseValue->isEnabled());
  form.UpDownWaveNum->setValue(3);
  form.TimerTimer();
  EXPECT_TRUE(form.TrackBarWavePower->isEnabled());
  EXPECT_TRUE(form.LabelWavePhaseValue->isEnabled());
  form.EndOpening();
}

// The wave count's arrows and edit preview nothing themselves; they hold
// the timer's preview back until the count has rested for 800 ms.
TEST_F(FilterLineWins, WaveCountHoldsThePreviewUntilItRests) {
  // The wave count and its handlers are reached through the common base class, so both dialogs run
  // through the same steps on the same clock.
  std::unique_ptr<TFormFilterLines> forms[] = {std::make_unique<TFormFilterConcent>(),
                                               std::make_unique<TFormFilterUni>()};
  for (const auto& form : forms) {
    Clock().Set(1000);
    form->BeginOpening(Target(), 7);
    const int opened = form->PreviewCount();
    Clock().Set(1500);
    form->UpDownWaveNum->setValue(5);
    EXPECT_EQ(form->PreviewCount(), opened) << "no preview of its own";
    // A second touch at 2000 starts the wait again. At 2700 the value changed 1200 ms ago, but the
    // last touch is only 700 ms old, so nothing is drawn. At 2801 it is 801 ms old and the one
    // preview runs.
    Clock().Set(2000);
    form->UpDownWaveNumChanging();
    Clock().Set(2700);
    form->TimerTimer();
    EXPECT_EQ(form->PreviewCount(), opened);
    Clock().Set(2801);
    form->TimerTimer();
    EXPECT_EQ(form->PreviewCount(), opened + 1);
    form->EndOpening();
  }
}

TEST_F(FilterLineWins, ParamsAndLabelsFollowTheControls) {
  TFormFilterConcent form;
  // The resolution is set before the dialog opens because the millimetre part of the width label
  // is worked out from it.
  doc.engine.SetDpi(300);
  form.BeginOpening(Target(), 7);
  form.TrackBarWidth->setValue(10);
  form.TrackBarAspect->setValue(-40);
  CConcentLine line;
  form.ReadParams(line);
  // Slider position 10 x 0.25 gives a half width of 2.5, and the aspect slider is in hundredths,
  // so -40 reads as -0.4. The density slider is not touched, so its 0.25 is the value the dialog
  // opens with.
  EXPECT_DOUBLE_EQ(line.halfWidth, 2.5);
  EXPECT_DOUBLE_EQ(line.aspect, -0.4);
  EXPECT_DOUBLE_EQ(line.density, 0.25);
  // 10 x 0.25 x 2 = 5 px; 5 x 2.54 / 300 x 10 = 0.4233 mm.
  EXPECT_EQ(form.LabelWidthValue->text().toStdString(), "5.00 px / 0.42 mm");
  EXPECT_EQ(form.LabelAspectValue->text().toStdString(), "-40");
  form.EndOpening();
}

TEST_F(FilterLineWins, AngleBoxAndPresets) {
  TFormFilterRyusen form;
  form.BeginOpening(Target(), 7);
  // Setting the text alone does not take the angle over; the select handler reads the box and
  // stores the number in the snapshot.
  form.ComboBoxRad->setEditText("45");
  form.ComboBoxRadSelect();
  EXPECT_EQ(form.SnapshotAngle(), 45);
  // Text that is no number reads as 0 through GetAngle(), but selecting it must not store that 0:
  // the snapshot keeps the last good angle, 45.
  form.ComboBoxRad->setEditText("abc");
  EXPECT_EQ(form.GetAngle(), 0.0);
  form.ComboBoxRadSelect();
  EXPECT_EQ(form.SnapshotAngle(), 45);
  // Typing an angle: each key let go previews in full and turns the arrow.
  form.ComboBoxRad->setEditText("");
  // The pixels are copied out row by row, so the arrow from before the typing can still be
  // compared after the view has been drawn again.
  const auto pixels = [](const CImage32& image) {
    std::vector<uint32_t> all;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) all.push_back(image.GetPixel(x, y));
    return all;
  };
  const std::vector<uint32_t> arrow = pixels(form.ArrowView());
  const int typed = form.PreviewCount();
  QTest::keyClicks(form.ComboBoxRad, "-30");
  EXPECT_EQ(form.ComboBoxRad->currentText().toStdString(), "-30");
  EXPECT_EQ(form.SnapshotAngle(), -30);
  // Three characters mean three key releases and so three previews, counting the lone "-", which
  // is not a number yet.
  EXPECT_EQ(form.PreviewCount(), typed + 3);
  EXPECT_FALSE(form.LastPreviewFast());
  EXPECT_NE(pixels(form.ArrowView()), arrow);

  form.ComboBoxType->setCurrentIndex(1);
  // The baseline is taken after the type has changed, so a preview caused by that change cannot be
  // mistaken for the one from the reset.
  const int before = form.PreviewCount();
  form.ButtonResetClick();
  EXPECT_EQ(form.PreviewCount(), before + 1);
  CRyusenLine line;
  form.ReadParams(line);
  EXPECT_DOUBLE_EQ(line.length, 1.0);
  EXPECT_DOUBLE_EQ(line.halfWidth, 6.25);
  EXPECT_EQ(line.lengthRandom, 0.0);
  EXPECT_EQ(line.spacingRandom, 0.0);
  EXPECT_FALSE(line.taper);
  EXPECT_EQ(line.angle, 0.0);

  // setChecked() sends no mouse event, so the mouse-up handler is called directly. It picks the
  // message by the state of the box: ticked, it explains that halftoning fades the lines out
  // smoothly and suggests 600 dpi or more; unticked, it says that halftoning is off.
  form.CheckBoxHalftone->setChecked(true);
  form.CheckBoxHalftoneMouseUp();
  EXPECT_EQ(form.StatusBar->currentMessage().toStdString(),
            "ハーフトーン処理で線の抜きを滑らかに出します (600dpi 以上推奨)");
  form.CheckBoxHalftone->setChecked(false);
  form.CheckBoxHalftoneMouseUp();
  EXPECT_EQ(form.StatusBar->currentMessage().toStdString(), "ハーフトーン処理OFF");
  form.EndOpening();
}

TEST_F(FilterLineWins, BoxesEnabledByLayerKind) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    // The page lives for one pass of the loop, so each dialog has to be opened and ended within
    // that pass while its view and engine still exist.
    TViewDocument page(100, 80, 100, 80, kind);
    const TLineDocument target{&page.view, &page.engine, &undo, &control};
    TFormFilterRyusen ryusen;
    ryusen.BeginOpening(target, 1);
    // The two boxes exclude each other by layer kind: a 1-bit layer offers halftone and no
    // antialiasing, while 8-bit and 32-bit layers offer antialiasing and no halftone.
    EXPECT_EQ(ryusen.CheckBoxHalftone->isEnabled(), kind == kLayer1);
    EXPECT_EQ(ryusen.CheckBoxAADraw->isEnabled(), kind != kLayer1);
    ryusen.EndOpening();
    TFormFilterConcent concent;
    concent.BeginOpening(target, 1);
    EXPECT_EQ(concent.CheckBoxAADraw->isEnabled(), kind != kLayer1);
    concent.EndOpening();
    TFormFilterUni uni;
    uni.BeginOpening(target, 1);
    EXPECT_EQ(uni.CheckBoxAADraw->isEnabled(), kind != kLayer1);
    uni.EndOpening();
  }
}

TEST_F(FilterLineWins, TaperCentreOnlyWithBothTapers) {
  TFormFilterUni form;
  form.BeginOpening(Target(), 7);
  // The inside box is cleared but the handler of the outside box is called, so that handler has to
  // look at both boxes to decide whether the centre slider applies.
  form.CheckBoxInside->setChecked(false);
  form.CheckBoxOutsideClick();
  EXPECT_FALSE(form.TrackBarCenter->isEnabled());
  form.ButtonResetClick();
  // Reset ticks the inside box again and must also bring the centre slider back without a further
  // click.
  EXPECT_TRUE(form.CheckBoxInside->isChecked());
  EXPECT_TRUE(form.TrackBarCenter->isEnabled());
  form.EndOpening();
}

TEST_F(FilterLineWins, ApplyRecordsOneStepWithItsLabel) {
  control.SetForeColor(0xFF000000);
  TFormFilterConcent concent;
  concent.BeginOpening(Target(), 9);
  double cx, cy;
  // The document gives the centre through the two reference arguments, and the same point is then
  // handed to both dialogs.
  EffectLineCentre(doc.engine, cx, cy);
  concent.SetCentre(cx, cy);
  EXPECT_EQ(concent.Apply(), EEffectApply::kPainted);
  concent.EndOpening();
  TFormFilterUni uni;
  uni.BeginOpening(Target(), 9);
  uni.SetCentre(cx, cy);
  EXPECT_EQ(uni.Apply(), EEffectApply::kPainted);
  uni.EndOpening();
  // Both dialogs record into the fixture's undo list, one step for each apply, and the top of the
  // list is the later one. The count is asserted first because the next line dereferences the top
  // step.
  ASSERT_EQ(undo.GetCount(), 2);
  EXPECT_EQ(undo.PeekUndo()->label, "Filter (Uni)");
}

TEST_F(FilterLineWins, ThumbnailMarkerAndDraggedCentre) {
  TFormFilterConcent form;
  form.BeginOpening(Target(), 7);
  form.SetCentre(150, 100);
  form.PrepareThumbnail();
  form.DrawThumbnail();
  // 300 x 200 fits as 200 x 133 at (0, 80); the centre lands at (100, 146).
  const CImage32& v = form.ThumbnailView();
  // The marker is checked at two points: the centre pixel itself is white, and the pixel three to
  // the left and three up is red.
  EXPECT_EQ(v.GetPixel(100, 146), 0xFFFFFFFF);
  EXPECT_EQ(v.GetPixel(97, 143), 0xFFFF0000);
  // The page starts at row 80 of the thumbnail, so row 0 shows the checkerboard behind it.
  EXPECT_EQ(v.GetPixel(0, 0), 0xFFFFFFFF);  // checkerboard, white first
  EXPECT_EQ(v.GetPixel(4, 0), 0xFFE8E8E8);
  EXPECT_EQ(v.GetPixel(50, 100), 0xFFFFFFFF);  // the empty white page
  const int before = form.PreviewCount();
  form.PaintBoxMouseMove(50, 100, true);
  // The fit is undone here: one thumbnail pixel is 1.5 canvas pixels, so x is 50 x 1.5 = 75 and y
  // is (100 - 80) x 1.5 = 30.
  EXPECT_DOUBLE_EQ(form.CentreX(), 75);
  EXPECT_DOUBLE_EQ(form.CentreY(), 30);
  EXPECT_EQ(form.PreviewCount(), before + 1);
  form.PaintBoxMouseUp();
  // After a drag the dialog still reports a change, unlike after ButtonResetClick(), which leaves
  // HasChanged() false.
  EXPECT_TRUE(form.HasChanged());
  form.EndOpening();
}

TEST_F(FilterLineWins, ArrowFollowsTheAngle) {
  TFormFilterRyusen form;
  form.BeginOpening(Target(), 7);
  // The middle is (100, 146), so this point lies 100 pixels below it. It must read as 90, which
  // means that angles grow clockwise on the screen.
  form.PaintBoxMouseMove(100, 246, true);  // straight below the middle
  EXPECT_EQ(form.ComboBoxRad->currentText().toStdString(), "90");
  // A pixel counts as arrow when its green and blue bytes, taken as one 16-bit number, are below
  // 0x8080. Pure red gives 0 and is counted; white gives 0xFFFF and is not.
  int above = 0, below = 0;
  // The reference is read again after the angle has changed to 0, so it has to refer to the live
  // view and not to a copy of the first arrow.
  const CImage32& v = form.ArrowView();
  for (int y = 0; y < v.Height(); ++y)
    for (int x = 0; x < v.Width(); ++x)
      if ((v.GetPixel(x, y) & 0xFFFF) < 0x8080) (y < 146 ? above : below)++;
  // Mostly below the middle: the tip at +50 and the base at -50 alike reach
  // 5 pixels across, so red lies on both sides; the lines run downward.
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  form.ComboBoxRad->setEditText("0");
  form.ComboBoxRadSelect();
  int left = 0, right = 0;
  for (int y = 0; y < v.Height(); ++y)
    for (int x = 0; x < v.Width(); ++x)
      if ((v.GetPixel(x, y) & 0xFFFF) < 0x8080) (x < 100 ? left : right)++;
  // Without this lower bound an empty view would pass the check for stray red pixels below.
  EXPECT_GT(left + right, 100);
  // Horizontal now: nothing red far above or below the middle row.
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < v.Width(); ++x)
      ASSERT_GE(v.GetPixel(x, y) & 0xFFFF, 0x8080u) << x << "," << y;
  form.EndOpening();
}

TEST_F(FilterLineWins, OpeningAppliesOnOkAndRecordsNothingOnCancel) {
  control.SetForeColor(0xFF000000);
  TFormFilterUni uni;
  const std::string before = StateOf(doc.engine);
  // No script is set for this run, and the dialog then ends with cancel. The undo count, the
  // document state and the preview flag must all be as they were.
  EXPECT_EQ(uni.RunOpening(Target()), mrCancel);
  EXPECT_EQ(undo.GetCount(), 0);
  EXPECT_EQ(StateOf(doc.engine), before);
  EXPECT_FALSE(doc.view.IsPreviewing());
  EXPECT_EQ(uni.PreviewCount(), 1);  // the show's full preview

  // The script finds its dialog by name and has to be in place before RunOpening(). The same form
  // object is used again after its cancelled run.
  ScriptModalOk("FormFilterUni");
  EXPECT_EQ(uni.RunOpening(Target()), mrOk);
  ASSERT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(undo.PeekUndo()->label, "Filter (Uni)");
  EXPECT_FALSE(doc.view.IsPreviewing());

  // A vector layer: OK records nothing.
  int32_t index = -1;
  doc.engine.InsertVectorLayer(index);
  TFormFilterConcent concent;
  ScriptModalOk("FormFilterConcent");
  // The result is still mrOk, so a caller cannot tell from it that nothing was drawn; the undo
  // count stays at the one step recorded above.
  EXPECT_EQ(concent.RunOpening(Target()), mrOk);
  EXPECT_EQ(undo.GetCount(), 1);
}

// The centre: the canvas centre, or the centre of the selection's content.
TEST_F(FilterLineWins, CentreOfTheSelection) {
  double cx, cy;
  EffectLineCentre(doc.engine, cx, cy);
  EXPECT_EQ(cx, 150);
  EXPECT_EQ(cy, 100);
  // The filled block is 51 x 31 from (11, 20), so it covers columns 11 to 61 and rows 20 to 50,
  // with its middle at (36, 35). Before the fill the mask is empty and the canvas centre is used.
  FillRect(doc.engine.GetCurrentSelection()->GetMask(), 11, 20, 51, 31, 255);
  EffectLineCentre(doc.engine, cx, cy);
  EXPECT_EQ(cx, 11 + 25);
  EXPECT_EQ(cy, 20 + 15);
}

// Each value label sits on its slider's row, right of it, and every dialog
// stays well inside a 1600 x 1000 screen.
TEST_F(FilterLineWins, ValueLabelsBesideTheirSlidersAndTheDialogsStayLow) {
  // The keys are parts of object names: "Len" stands for the slider TrackBarLen and the label
  // LabelLenValue. Renaming a widget makes the lookup below fail.
  const std::vector<const char*> common = {"Len",       "Width",       "Density",
                                           "LenRandom", "WidthRandom", "DensityRandom"};
  TFormFilterConcent concent;
  TFormFilterRyusen ryusen;
  TFormFilterUni uni;
  struct Case {
    TFormFilterLines* form;
    std::vector<const char*> extra;
  } cases[] = {{&concent, {"WavePower", "WavePhase", "Aspect"}},
               {&ryusen, {}},
               {&uni, {"OffsetRandom", "WavePower", "WavePhase"}}};
  for (const Case& c : cases) {
    TFormFilterLines& form = *c.form;
    form.BeginOpening(Target(), 5);
    form.UpdatePreview(false);
    form.show();
    // The pending events are handled first, so that the layout has placed the widgets before their
    // positions are measured.
    QApplication::processEvents();
    const std::string name = form.objectName().toStdString();
    std::vector<const char*> keys = common;
    keys.insert(keys.end(), c.extra.begin(), c.extra.end());
    for (const char* key : keys) {
      const auto* bar = form.findChild<QSlider*>(QString("TrackBar") + key);
      const auto* label = form.findChild<QLabel*>(QString("Label") + key + "Value");
      ASSERT_TRUE(bar && label) << name << " " << key;
      // A widget's own position is relative to its parent. Both rectangles are mapped into the
      // dialog, so they can be compared even if the slider and label have different parents.
      const QRect b(bar->mapTo(&form, QPoint(0, 0)), bar->size());
      const QRect l(label->mapTo(&form, QPoint(0, 0)), label->size());
      // QRect::right() is left + width - 1, the slider's last column, so a label that starts right
      // after the slider passes.
      EXPECT_GE(l.left(), b.right()) << name << " " << key;
      EXPECT_TRUE(l.center().y() >= b.top() && l.center().y() <= b.bottom())
          << name << " " << key << ": label at y " << l.center().y() << ", slider " << b.top()
          << ".." << b.bottom();
      EXPECT_FALSE(label->text().isEmpty()) << name << " " << key;
    }
    // The concentration dialog was 1040 pixels tall in one column.
    EXPECT_LE(form.height(), 700) << name;
    EXPECT_LE(form.width(), 1200) << name;
    form.hide();
    form.EndOpening();
  }
}

// Pictures for review by eye, written to $KV_SHEET_DIR when that is set:
// each dialog as shown beside the canvas preview it drew on a 32-bit page.
TEST_F(FilterLineWins, SheetOfTheDialogsWithTheirPreviews) {
  const char* dir = std::getenv("KV_SHEET_DIR");
  if (!dir) GTEST_SKIP() << "KV_SHEET_DIR is not set";
  std::filesystem::create_directories(dir);
  control.SetForeColor(0xFF000000);
  TFormFilterConcent concent;
  TFormFilterRyusen ryusen;
  TFormFilterUni uni;
  TFormFilterLines* forms[] = {&concent, &ryusen, &uni};
  const char* names[] = {"concent", "ryusen", "uni"};
  for (int i = 0; i < 3; ++i) {
    TFormFilterLines& form = *forms[i];
    // This test starts and ends the preview itself, and the preview tiles are read between the two
    // calls.
    doc.view.BeginPreview();
    form.BeginOpening(Target(), 31);
    // Each dialog needs a different step before its picture is complete, so the form is told apart
    // by its address.
    if (&form == &concent) {
      concent.SetCentre(120, 90);
      concent.PrepareThumbnail();
      concent.DrawThumbnail();
    } else if (&form == &ryusen) {
      ryusen.DrawArrow();
    } else {
      uni.SetCentre(150, 100);
    }
    form.UpdatePreview(false);
    form.show();
    QApplication::processEvents();
    const QImage dialog = form.grab().toImage();
    const CImageTile32& tiles = doc.view.GetPreviewTile32();
    QImage sheet(dialog.width() + 20 + 300, std::max(dialog.height(), 200), QImage::Format_ARGB32);
    sheet.fill(0xFF808080);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, dialog);
    QImage canvas(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        // Only the alpha of the preview is used, which works because the drawing colour was set to
        // black. Alpha 255 gives 0, black; alpha 0 gives 255, white; alpha 64 gives 191, a light
        // grey.
        const uint32_t c = tiles.GetPixel(x, y), a = c >> 24;
        const uint32_t v = 255 - a;  // black lines over white
        canvas.setPixel(x, y, 0xFF000000 | v << 16 | v << 8 | v);
      }
    painter.drawImage(dialog.width() + 20, 0, canvas);
    // The painter is closed before the sheet is saved, so that all drawing has reached the image.
    painter.end();
    EXPECT_TRUE(sheet.save(QString::fromUtf8(dir) + "/line_dialog_" + names[i] + ".png"));
    form.hide();
    form.EndOpening();
    doc.view.EndPreview();
  }
}

}  // namespace
}  // namespace gesk
