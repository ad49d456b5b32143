// The levels, tone-curve, HSV, channel and balance dialogs driven as a user
// would, on a document shown in a view: the dialog road on each of them,
// then the knobs, curves and sliders of each.

#include <gtest/gtest.h>
#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "filters/ColorFilters.h"
#include "filters/TableFilters.h"
#include "support/FakeEditHost.h"
#include "support/FilterDialogHost.h"
#include "support/QtTestApp.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/FilterBalanceWin.h"
#include "ui/dialogs/FilterChannelWin.h"
#include "ui/dialogs/FilterDialogs.h"
#include "ui/dialogs/FilterHSVWin.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/FilterLevelWin.h"
#include "ui/dialogs/FilterTonecurveWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

using testing_ops::LayerPixels;

// Checks five colour dialogs in two ways. The first tests run all of them through the table from
// DialogCases: cancel must restore everything, OK must give the same pixels as the filter called
// directly, and a selection must limit the change. The later tests look at each dialog's own
// controls. In all of them the host is registered and the script queued before the dialog is
// opened, and the forms live for the whole suite, so resets on opening can be checked by opening
// the same form twice.
constexpr int kW = 300, kH = 200;

class FilterColorWins : public ::testing::Test {
 protected:
  // The application object must exist before any Qt widget, so it is made first. The table and the
  // tests use the forms through these globals.
  static void SetUpTestSuite() {
    app_ = new CQtTestApp;
    FormFilterLevel = new TFormFilterLevel;
    FormFilterTonecurve = new TFormFilterTonecurve;
    FormFilterHSV = new TFormFilterHSV;
    FormFilterChannel = new TFormFilterChannel;
    FormFilterBalance = new TFormFilterBalance;
  }
  // Widgets are deleted before the application, and the globals are nulled so that no stale form
  // pointer remains.
  static void TearDownTestSuite() {
    delete FormFilterLevel;
    delete FormFilterTonecurve;
    delete FormFilterHSV;
    delete FormFilterChannel;
    delete FormFilterBalance;
    FormFilterLevel = nullptr;
    FormFilterTonecurve = nullptr;
    FormFilterHSV = nullptr;
    FormFilterChannel = nullptr;
    FormFilterBalance = nullptr;
    delete app_;
    app_ = nullptr;
  }
  // Runs after the test's local host is destroyed, so the registered pointer is cleared, along
  // with any script that was not used.
  void TearDown() override {
    SetFilterHost(nullptr);
    ClearModalScripts();
  }
  static CQtTestApp* app_;
};
CQtTestApp* FilterColorWins::app_ = nullptr;

// A left-button drag on a drawn form: press, moves, release.
void Drag(TFormFilterDrawn& form, std::vector<std::pair<int, int>> path) {
  // The first point is sent both as the press and as a held move. The path must not be empty, as
  // front and back are read unconditionally.
  form.FormMouseDown(path.front().first, path.front().second, 0);
  for (const auto& [x, y] : path) form.FormMouseMove(x, y, true);
  form.FormMouseUp(path.back().first, path.back().second, 0);
}

// One dialog: how it is opened, how a user changes it, and the filter
// that should come out, run directly (null for a depth it does not handle).
struct TDialogCase {
  const char* name;
  std::function<void()> open;
  const char* label;
  std::function<void()> play;
  // Both functions read the form's current settings or repeat the values play has set, so they are
  // to be called inside the script after play. An empty filter8 also tells the OK test that 8-bit
  // layers must stay unchanged.
  std::function<void(const TFilterArea&, CImageTile32&)> filter32;
  std::function<void(const TFilterArea&, CImageTile8&)> filter8;
};

// The lambdas look up the global forms when they run, not when the table is built.
std::vector<TDialogCase> DialogCases() {
  return {
      {"FormFilterLevel", [] { ShowLevelsDialog(-1); }, "Filter (Level)",
       [] {
         Drag(*FormFilterLevel, {{44 + 128, 115}, {44 + 90, 115}});   // mid knob: gamma
         Drag(*FormFilterLevel, {{44 + 255, 143}, {44 + 200, 143}});  // output white
       },
       [](const TFilterArea& a, CImageTile32& t) {
         const TLevelParams p = FormFilterLevel->GetParams();
         FilterLevels32(&a, t, p, p, p);
       },
       [](const TFilterArea& a, CImageTile8& t) {
         FilterLevels8(&a, t, FormFilterLevel->GetParams());
       }},
      {"FormFilterTonecurve", [] { ShowTonecurveDialog(); }, "Filter (Tonecurve)",
       [] {
         // The plot starts at (4, 4) with output growing upwards, so y = 4 + 127 is output 255 -
         // 127 = 128, on the straight curve at input 128. The drag lifts it to 255 - 60 = 195.
         Drag(*FormFilterTonecurve, {{4 + 128, 4 + 127}, {4 + 128, 4 + 60}});
       },
       [](const TFilterArea& a, CImageTile32& t) {
         CToneCurve& c = FormFilterTonecurve->Curve();
         // Curves 1 to 3 belong to red, green and blue; curve 0 is the composite, which is the one
         // an 8-bit layer uses.
         FilterToneCurve32(&a, t, c.GetCurve(1).GetTable(), c.GetCurve(2).GetTable(),
                           c.GetCurve(3).GetTable());
       },
       [](const TFilterArea& a, CImageTile8& t) {
         FilterToneCurve8(&a, t, FormFilterTonecurve->Curve().GetCurve(0).GetTable());
       }},
      {"FormFilterHSV", [] { ShowHSVDialog(); }, "Filter (HSV)",
       [] {
         FormFilterHSV->TrackBarH->setValue(120);
         FormFilterHSV->TrackBarS->setValue(150);
         FormFilterHSV->TrackBarV->setValue(80);
       },
       [](const TFilterArea& a, CImageTile32& t) { FilterHSV32(&a, t, 120, 1.5, 0.8); }, nullptr},
      {"FormFilterChannel", [] { ShowChannelDialog(); }, "Filter (Channel)",
       [] {
         FormFilterChannel->TrackBarR->setValue(0);
         FormFilterChannel->TrackBarB->setValue(250);
       },
       [](const TFilterArea& a, CImageTile32& t) { FilterChannel32(&a, t, 0, 100, 250); }, nullptr},
      {"FormFilterBalance", [] { ShowBalanceDialog(); }, "Filter (Balance)",
       [] {
         FormFilterBalance->ComboBoxType->setCurrentIndex(1);
         Drag(*FormFilterBalance, {{64 + 100, 45}, {64 + 30, 45}});
       },
       [](const TFilterArea& a, CImageTile32& t) {
         FilterBalance32(&a, t, FormFilterBalance->GetParams());
       },
       nullptr},
  };
}

TEST_F(FilterColorWins, CancelAfterPreviewsLeavesEverythingAsItWas) {
  for (const TDialogCase& c : DialogCases()) {
    SCOPED_TRACE(c.name);
    CFilterDialogHost host(kW, kH, kLayer32);
    SetFilterHost(&host);
    PaintBusyPicture(host.Layer());
    host.RedrawFilterView();
    const std::vector<uint32_t> layer = LayerPixels(host.Layer()), screen = host.Screen();
    // Shows that the script really ran. Without it the checks after closing would also pass if the
    // dialog had never opened.
    bool played = false;
    ScriptModal(
        c.name,
        [&](QDialog&) {
          c.play();
          EXPECT_NE(host.Screen(), screen);  // the canvas shows the preview
          played = true;
        },
        mrCancel);
    c.open();
    EXPECT_TRUE(played);
    EXPECT_EQ(LayerPixels(host.Layer()), layer);
    EXPECT_EQ(host.undo.GetCount(), 0);
    // The view must have left its preview state, and not merely look right on screen.
    EXPECT_FALSE(host.doc.view.IsPreviewing());
    EXPECT_EQ(host.Screen(), screen);
    EXPECT_TRUE(host.refreshed.empty());
  }
}

TEST_F(FilterColorWins, OkRecordsOneStepOnTheKindsTheFilterHandles) {
  for (const TDialogCase& c : DialogCases()) {
    for (int kind : {kLayer32, kLayer8, kLayer1, kLayerVector}) {
      SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
      CFilterDialogHost host(kW, kH, kind);
      SetFilterHost(&host);
      PaintBusyPicture(host.Layer());
      const std::vector<uint32_t> before = LayerPixels(host.Layer());
      CImageTile32 want32;
      CImageTile8 want8;
      TFilterArea whole;
      whole.rect = NRECT(0, 0, kW, kH);
      ScriptModalOk(c.name, [&](QDialog&) {
        c.play();
        if (kind == kLayer32) {
          // Taken from the layer while a preview is showing. That works because previews leave the
          // layer's own pixels alone, as the cancel test checks.
          want32.Assign(host.Layer().GetTile32());
          c.filter32(whole, want32);
        } else if (kind == kLayer8 && c.filter8) {
          want8.Assign(host.Layer().GetTile8());
          c.filter8(whole, want8);
        }
      });
      c.open();
      // 32 bits is handled by every dialog, 8 bits only where the table has a filter for it, and
      // 1-bit and vector layers by none.
      const bool handled = kind == kLayer32 || (kind == kLayer8 && c.filter8);
      if (!handled) {
        EXPECT_EQ(host.undo.GetCount(), 0);
        EXPECT_EQ(LayerPixels(host.Layer()), before);
        continue;
      }
      ASSERT_EQ(host.undo.GetCount(), 1);
      EXPECT_EQ(host.undo.PeekUndo()->label, c.label);
      EXPECT_EQ(host.refreshed, std::vector<uint32_t>{0x21});
      // Without this, a filter that did nothing would still agree with an unchanged expected
      // image.
      EXPECT_NE(LayerPixels(host.Layer()), before);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(kind == kLayer32 ? host.Layer().GetTile32().GetPixel(x, y)
                                     : host.Layer().GetTile8().GetPixel(x, y),
                    kind == kLayer32 ? want32.GetPixel(x, y) : want8.GetPixel(x, y))
              << x << "," << y;
      // Undoing the single step must bring back every pixel exactly.
      host.undo.UndoRedo(0, host.doc.engine, nullptr);
      EXPECT_EQ(LayerPixels(host.Layer()), before);
    }
  }
}

// Layer pixel (x, y) lies at canvas (x + 37, y - 5). The selected canvas block, columns 70 to 149
// and rows 30 to 89, is thus columns 33 to 112 and rows 35 to 94 of the layer; mixing up the two
// systems would change pixels outside it.
TEST_F(FilterColorWins, ASelectionOnAShiftedLayerChangesOnlyTheSelectedPixels) {
  for (const TDialogCase& c : DialogCases()) {
    SCOPED_TRACE(c.name);
    CFilterDialogHost host(kW, kH, kLayer32);
    SetFilterHost(&host);
    PaintBusyPicture(host.Layer());
    host.Layer().SetOffset(37, -5);
    CImageTile8& mask = host.doc.engine.GetCurrentSelection()->GetMask();
    for (int y = 30; y < 90; ++y)
      for (int x = 70; x < 150; ++x) mask.SetPixel(x, y, 255);
    // The mask pixels were written directly, so the selection is told which area changed, as x, y,
    // width and height.
    host.doc.engine.GetCurrentSelection()->RefreshRect(70, 30, 80, 60);
    const std::vector<uint32_t> before = LayerPixels(host.Layer());
    ScriptModalOk(c.name, [&](QDialog&) { c.play(); });
    c.open();
    int changed = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t was = before[size_t(y * kW + x)];
        const uint32_t now = host.Layer().GetTile32().GetPixel(x, y);
        if (mask.GetPixel(x + 37, y - 5) == 0) {
          ASSERT_EQ(now, was) << x << "," << y;
        }
        changed += now != was;
      }
    // The block holds 80 * 60 = 4800 pixels and more than 1200 must change. Not all are required,
    // since a filter can map some colours to themselves.
    EXPECT_GT(changed, 80 * 60 / 4);
  }
}

// ---- levels

TEST_F(FilterColorWins, LevelsKnobsGammaAndTexts) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  // Two pixels of the same colour, the first opaque and the second fully transparent. The opaque
  // one adds one count each at 10, 20 and 30, so the sum is 3; counting the other would make it 6.
  host.Layer().GetTile32().SetPixel(3, 3, 0xFF0A141Eu);
  host.Layer().GetTile32().SetPixel(4, 3, 0x000A141Eu);
  TFormFilterLevel& form = *FormFilterLevel;
  ScriptModal(
      "FormFilterLevel",
      [&](QDialog&) {
        const TLayerHistograms& h = form.Histograms();
        EXPECT_EQ(h.combined[10] + h.combined[20] + h.combined[30], 3u);
        EXPECT_EQ(h.combined[0], 0u);  // only the one opaque pixel counts
        EXPECT_EQ(form.EditMid->text().toStdString(), "128");
        EXPECT_TRUE(form.LabelGamma->text().endsWith(": 1.00"));
        // The mid knob to a quarter of the way: gamma 0.50.
        Drag(form, {{44 + 128, 115}, {44 + 64, 115}});
        EXPECT_TRUE(form.LabelGamma->text().endsWith(": 0.50"))
            << form.LabelGamma->text().toStdString();
        EXPECT_EQ(form.EditMid->text().toStdString(), "63");
        // The white point dragged left: the mid knob follows to the middle.
        Drag(form, {{44 + 255, 115}, {44 + 200, 115}});
        EXPECT_EQ(form.EditHigh->text().toStdString(), "199");
        // Moving an end knob puts the middle knob halfway between black and white again, so the
        // gamma of 0.50 set before goes back to 1.00.
        EXPECT_EQ(form.EditMid->text().toStdString(), "99");
        EXPECT_TRUE(form.LabelGamma->text().endsWith(": 1.00"));
        // The input knobs never meet.
        Drag(form, {{44, 115}, {44 + 250, 115}});
        Drag(form, {{44 + 200, 115}, {0, 115}});
        // Black was pulled past white and then white past black, yet neighbouring knobs must stay
        // at least one level apart. That keeps the input range from becoming empty.
        const CMultiTrackBar& in = form.InputBar();
        EXPECT_GE(in.GetValue(1) - in.GetValue(0), 1.0);
        EXPECT_GE(in.GetValue(2) - in.GetValue(1), 1.0);
        // The output knobs cross: the preview is inverted.
        Drag(form, {{44 + 255, 143}, {40, 143}});
        Drag(form, {{44, 143}, {44 + 256, 143}});
        const TLevelParams p = form.GetParams();
        EXPECT_EQ(p.outLow, 255);
        EXPECT_EQ(p.outHigh, 0);
        TLookupTable table;
        BuildLevelsTable(p, table);
        // The preview pixel is compared with a table built from the same settings, looked up at
        // the pixel's own channels 10, 20 and 30.
        const uint32_t shown = host.doc.view.GetPreviewTile32().GetPixel(3, 3);
        EXPECT_EQ(shown,
                  0xFF000000u | uint32_t(table[10]) << 16 | uint32_t(table[20]) << 8 | table[30]);
        // A falling table is what inversion means here: a dark input comes out lighter than a
        // bright one.
        EXPECT_GT(table[10], table[200]);
      },
      mrCancel);
  ShowLevelsDialog(-1);
  // Reopening resets the knobs.
  ScriptModal(
      "FormFilterLevel",
      [&](QDialog&) {
        EXPECT_EQ(form.InputBar().GetValue(1), 128);
        EXPECT_EQ(form.OutputBar().GetValue(0), 0);
      },
      mrCancel);
  ShowLevelsDialog(-1);
}

// The mode passed in picks the histogram shown. On an 8-bit layer 1 is taken as it is, and the
// values outside the list, -1 and 5, also end on entry 1.
TEST_F(FilterColorWins, LevelsHistogramModeAndOtherLayerKinds) {
  TFormFilterLevel& form = *FormFilterLevel;
  {
    CFilterDialogHost host(kW, kH, kLayer8);
    SetFilterHost(&host);
    PaintBusyPicture(host.Layer());
    ScriptModal(
        "FormFilterLevel",
        [&](QDialog&) {
          EXPECT_EQ(form.ComboBoxHist->currentIndex(), 1);
          // "RGB" on an 8-bit layer: the dark ground and the shading only.
          Drag(form, {{44, 115}, {44 + 100, 115}});
          const CImage32& image = form.HistogramImage();
          for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
              const uint32_t p = image.GetPixel(x, y);
              // With the black knob at about 100, a pixel may be shaded only left of column 99,
              // and the shading has equal red and blue. Anything else must be the plain ground, so
              // no histogram bars are drawn.
              ASSERT_TRUE(p == 0xFF404040u ||
                          (x < 99 && p != 0xFF404040u && (p & 0xFF) == (p >> 16 & 0xFF)))
                  << x << "," << y;
            }
          EXPECT_NE(image.GetPixel(10, 50), 0xFF404040u);
          EXPECT_EQ(image.GetPixel(200, 50), 0xFF404040u);
        },
        mrCancel);
    ShowLevelsDialog(1);
  }
  for (int mode : {-1, 5}) {
    CFilterDialogHost host(kW, kH, kLayer8);
    SetFilterHost(&host);
    ScriptModal(
        "FormFilterLevel", [&](QDialog&) { EXPECT_EQ(form.ComboBoxHist->currentIndex(), 1); },
        mrCancel);
    ShowLevelsDialog(mode);
  }
  // These kinds have no levels to count or change: the histogram stays empty, and OK after moving
  // a knob records nothing.
  for (int kind : {kLayer1, kLayerVector}) {
    CFilterDialogHost host(kW, kH, kind);
    SetFilterHost(&host);
    PaintBusyPicture(host.Layer());
    const std::vector<uint32_t> before = LayerPixels(host.Layer());
    ScriptModalOk("FormFilterLevel", [&](QDialog&) {
      EXPECT_EQ(form.ComboBoxHist->currentIndex(), 0);
      for (uint32_t count : form.Histograms().combined) ASSERT_EQ(count, 0u);
      Drag(form, {{44, 115}, {44 + 100, 115}});
    });
    ShowLevelsDialog(0);
    EXPECT_EQ(host.undo.GetCount(), 0);
    EXPECT_EQ(LayerPixels(host.Layer()), before);
  }
}

// ---- tone curve

TEST_F(FilterColorWins, TonecurveChannelsCursorsAndPreviewOnRelease) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  TFormFilterTonecurve& form = *FormFilterTonecurve;
  ScriptModal(
      "FormFilterTonecurve",
      [&](QDialog&) {
        EXPECT_TRUE(form.ComboBoxCh->isEnabled());
        CToneCurve& curve = form.Curve();
        // Over the curve: the cross; over an end point: the size cursor.
        form.FormMouseMove(4 + 100, 4 + 255 - 102, false);
        EXPECT_EQ(form.cursor().shape(), Qt::CrossCursor);
        form.FormMouseMove(4 + 1, 4 + 255 - 1, false);
        EXPECT_EQ(form.cursor().shape(), Qt::SizeAllCursor);
        form.FormMouseMove(4 + 200, 4 + 255 - 20, false);
        EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
        // Editing "RGB": the preview waits for the release.
        const int previews = form.PreviewCount();
        form.FormMouseDown(4 + 128, 4 + 127, 0);
        form.FormMouseMove(4 + 128, 4 + 80, true);
        // While the button is held the curve changes but no preview is made; the release makes
        // exactly one.
        EXPECT_EQ(form.PreviewCount(), previews);
        form.FormMouseUp(4 + 128, 4 + 80, 0);
        EXPECT_EQ(form.PreviewCount(), previews + 1);
        // An edit on "RGB" is copied to the red, green and blue curves, so all four tables agree.
        for (int c = 1; c < 4; ++c)
          EXPECT_EQ(curve.GetCurve(c).GetTable(), curve.GetCurve(0).GetTable()) << c;
        // Then "R": red starts as that copy; green and blue keep it.
        form.ComboBoxCh->setCurrentIndex(1);
        EXPECT_EQ(curve.GetChannel(), 1);
        // The press starts at the height red's table gives for input 60, so that it lands on the
        // curve whatever its present shape. It is pulled down to output 255 - 250 = 5.
        Drag(form, {{4 + 60, 4 + 255 - int(curve.GetCurve(1).GetTable()[60])}, {4 + 60, 4 + 250}});
        // Two end points, the point copied from the "RGB" edit and the one just added.
        EXPECT_EQ(curve.GetCurve(1).Points().size(), 4u);
        EXPECT_NE(curve.GetCurve(1).GetTable(), curve.GetCurve(0).GetTable());
        EXPECT_EQ(curve.GetCurve(2).GetTable(), curve.GetCurve(0).GetTable());
        EXPECT_EQ(curve.GetCurve(3).GetTable(), curve.GetCurve(0).GetTable());
        // The editor shows the active curve in red.
        const int y = 255 - int(curve.GetCurve(1).GetTable()[30]);
        EXPECT_EQ(form.Picture().GetPixel(4 + 30, 4 + y), 0xFFFF0000u);
      },
      mrCancel);
  ShowTonecurveDialog();
  // Every opening starts from straight curves on "RGB".
  ScriptModal(
      "FormFilterTonecurve",
      [&](QDialog&) {
        EXPECT_EQ(form.ComboBoxCh->currentIndex(), 0);
        // Only the two end points are left, so the points added in the first session are gone.
        EXPECT_EQ(form.Curve().GetCurve(1).Points().size(), 2u);
      },
      mrCancel);
  ShowTonecurveDialog();
}

TEST_F(FilterColorWins, TonecurveOnAn8BitLayerAppliesTheComposite) {
  CFilterDialogHost host(kW, kH, kLayer8);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  TFormFilterTonecurve& form = *FormFilterTonecurve;
  CImageTile8 want;
  ScriptModalOk("FormFilterTonecurve", [&](QDialog&) {
    EXPECT_FALSE(form.ComboBoxCh->isEnabled());
    EXPECT_FALSE(form.LabelEdit->isEnabled());
    // Starts on the straight curve at input 40, output 255 - 215 = 40, and pulls it down to 0.
    Drag(form, {{4 + 40, 4 + 215}, {4 + 40, 4 + 255}});
    want.Assign(host.Layer().GetTile8());
    TFilterArea whole;
    whole.rect = NRECT(0, 0, kW, kH);
    FilterToneCurve8(&whole, want, form.Curve().GetCurve(0).GetTable());
  });
  ShowTonecurveDialog();
  ASSERT_EQ(host.undo.GetCount(), 1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(host.Layer().GetTile8().GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
}

// ---- HSV, channel, balance

TEST_F(FilterColorWins, HsvAndChannelLabelsAndResets) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  // The first session moves the sliders and is cancelled; the second opens the same form and must
  // find them at 100 again.
  ScriptModal(
      "FormFilterHSV",
      [&](QDialog&) {
        EXPECT_EQ(FormFilterHSV->Label2->text().toStdString(), "100 %");
        FormFilterHSV->TrackBarV->setValue(150);
        FormFilterHSV->TrackBarH->setValue(30);
        EXPECT_EQ(FormFilterHSV->Label3->text().toStdString(), "150 %");
        EXPECT_EQ(FormFilterHSV->Label1->text().toStdString(), "30");
      },
      mrCancel);
  ShowHSVDialog();
  ScriptModal(
      "FormFilterHSV",
      [&](QDialog&) {
        EXPECT_EQ(FormFilterHSV->TrackBarV->value(), 100);
        EXPECT_EQ(FormFilterHSV->Label3->text().toStdString(), "100 %");
      },
      mrCancel);
  ShowHSVDialog();
  TFormFilterChannel& ch = *FormFilterChannel;
  ScriptModalOk("FormFilterChannel", [&](QDialog&) {
    EXPECT_EQ(ch.LabelG->text().toStdString(), "100 %");
    ch.TrackBarG->setValue(0);
    ch.TrackBarR->setValue(0);
    EXPECT_EQ(ch.LabelR->text().toStdString(), "0 %");
    const int previews = ch.PreviewCount();
    // The button puts only its own slider back, and that counts as a single change with a single
    // preview.
    ch.ButtonG->click();
    EXPECT_EQ(ch.TrackBarG->value(), 100);
    EXPECT_EQ(ch.LabelG->text().toStdString(), "100 %");
    EXPECT_EQ(ch.PreviewCount(), previews + 1);
  });
  // Read before the dialog is shown; the script queued above does not run until ShowChannelDialog.
  const std::vector<uint32_t> before = LayerPixels(host.Layer());
  ShowChannelDialog();
  // R 0: red cleared everywhere, alpha and the rest kept.
  const std::vector<uint32_t> after = LayerPixels(host.Layer());
  // Green was set to 0 and then reset to 100, so only red may differ. The mask clears the red byte
  // and keeps the others.
  for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], before[i] & 0xFF00FFFFu) << i;
}

TEST_F(FilterColorWins, BalanceMovesOneAxisAtATimeUnlessTicked) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  TFormFilterBalance& form = *FormFilterBalance;
  ScriptModal(
      "FormFilterBalance",
      [&](QDialog&) {
        // Unticked, dragging the green slider sets the other two axes to 0; ticked, they keep
        // their values. Both are given new values in each pass, so the first pass cannot affect
        // the second.
        for (bool ticked : {false, true}) {
          form.CheckBox->setChecked(ticked);
          // Fractions are cut off, so 50.7 is reported as 50. The third slider has its sign turned
          // for yellow: -70.2 gives 70.
          form.Slider(0).SetValue(0, 50.7);
          form.Slider(2).SetValue(0, -70.2);
          const int previews = form.PreviewCount();
          form.FormMouseDown(64 + 100, 45, 0);
          form.FormMouseMove(64 + 150, 45, true);
          EXPECT_EQ(form.PreviewCount(), previews);
          form.FormMouseUp(64 + 150, 45, 0);
          EXPECT_EQ(form.PreviewCount(), previews + 1);
          // The knob ends 50 pixels right of the slider's middle, which reads 125, or 2.5 for each
          // pixel.
          EXPECT_EQ(form.Edit2->text().toStdString(), "125");
          const TBalanceParams p = form.GetParams();
          EXPECT_EQ(p.green, 125);
          EXPECT_EQ(p.red, ticked ? 50 : 0) << ticked;
          EXPECT_EQ(p.yellow, ticked ? 70 : 0) << ticked;
          EXPECT_EQ(form.Edit1->text().toStdString(), ticked ? "50" : "0");
        }
        form.ComboBoxType->setCurrentIndex(2);
        // Reset covers the type box as well as the sliders and their texts.
        form.ButtonReset->click();
        EXPECT_EQ(form.ComboBoxType->currentIndex(), 0);
        EXPECT_EQ(form.Slider(1).GetValue(0), 0);
        EXPECT_EQ(form.Edit2->text().toStdString(), "0");
        // The form outlives this test, so the box is left unticked for whoever opens it next.
        form.CheckBox->setChecked(false);
      },
      mrCancel);
  ShowBalanceDialog();
}

}  // namespace
}  // namespace gesk
