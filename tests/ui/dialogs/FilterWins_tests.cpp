// The filter dialogs driven as a user would, on a document shown in a
// view: one table of the dialog road run on every dialog, then what each
// dialog adds (the blur's pacing and preview scale, the posterize edit, the
// mosaic's sync and edge box).

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "filters/GaussBlur.h"
#include "filters/Mosaic.h"
#include "filters/TableFilters.h"
#include "image/TileBlit.h"
#include "ops/EditHost.h"
#include "platform/Platform.h"
#include "support/FakeEditHost.h"
#include "support/FilterDialogHost.h"
#include "support/QtTestApp.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/FilterGaussWin.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/FilterMosaicWin.h"
#include "ui/dialogs/FilterPosterWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

using testing_ops::LayerPixels;

// The width also serves the posterize test, which needs at least 256 columns, one for each grey
// value.
constexpr int kW = 300, kH = 200;

// The three dialogs are globals made once and shared by all tests of the suite, so what a test
// leaves in their controls can be seen by the next one. Tests that untick the preview or sync box
// therefore tick it again. The documents are not shared: each test builds its own host and
// registers it before it runs a dialog.
class FilterWins : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The application comes first because no widget can be made without it, and it is deleted
    // last, after the dialogs.
    app_ = new CQtTestApp;
    FormFilterGauss = new TFormFilterGauss;
    FormFilterPoster = new TFormFilterPoster;
    FormFilterMosaic = new TFormFilterMosaic;
  }
  static void TearDownTestSuite() {
    delete FormFilterGauss;
    delete FormFilterPoster;
    delete FormFilterMosaic;
    FormFilterGauss = nullptr;
    FormFilterPoster = nullptr;
    FormFilterMosaic = nullptr;
    delete app_;
    app_ = nullptr;
  }
  void TearDown() override {
    // The hosts are locals of the test bodies, so the global pointer must not carry over to the
    // next test. The scripts are cleared as well, because a test that stops early at a failed
    // assertion may leave one waiting.
    SetFilterHost(nullptr);
    ClearModalScripts();
  }
  CManualTickSource& Clock() { return DefaultHeadlessPlatform().tick; }
  static CQtTestApp* app_;
};
CQtTestApp* FilterWins::app_ = nullptr;

// One dialog of the table: how a user changes its controls so that it
// previews, and the filter it applies (for the whole-layer comparison).
struct TDialogCase {
  // The name does two jobs: it is the key under which the modal script finds the dialog, and it
  // marks the failing case in the test output.
  const char* name;
  std::function<TFormFilter*()> form;
  const char* label;
  // The script has to leave the controls at exactly the settings that filter32 and filter8 use,
  // since the dialog's result is compared with theirs pixel by pixel.
  std::function<void(QDialog&, CManualTickSource&)> play;
  std::function<void(const TFilterArea&, CImageTile32&)> filter32;
  std::function<void(const TFilterArea&, CImageTile8&)> filter8;
};

std::vector<TDialogCase> DialogCases() {
  return {
      {"FormFilterGauss", [] { return FormFilterGauss; }, "Filter (Gauss)",
       [](QDialog&, CManualTickSource& clock) {
         // Two positions are played and only the last may count. Position 6 means (6 + 1) x 0.2 =
         // 1.4, the radius used in the direct calls below. Had the second preview been built on
         // the first, the result would differ from a single blur. The clock moves 600 ms because
         // the timer previews only after more than 500 ms of rest.
         for (int position : {10, 6}) {
           FormFilterGauss->TrackBarValue->setValue(position);
           clock.Advance(600);
           FormFilterGauss->TimerUpdateTimer();
         }
       },
       [](const TFilterArea& a, CImageTile32& t) { GaussBlurTiles32(&a, t, 7 * 0.2); },
       [](const TFilterArea& a, CImageTile8& t) { GaussBlurTiles8(&a, t, 7 * 0.2); }},
      {"FormFilterPoster", [] { return FormFilterPoster; }, "Filter (Poster)",
       [](QDialog&, CManualTickSource&) {
         // Posterize previews on the change itself, so no clock is needed. The dialog keeps its
         // number between runs, and a spin box signals only a real change; going through 5 makes
         // sure that setting 3 is one, even when 3 was left over from the last run.
         FormFilterPoster->UpDownStep->setValue(5);
         FormFilterPoster->UpDownStep->setValue(3);
       },
       [](const TFilterArea& a, CImageTile32& t) { FilterPosterize32(&a, t, 3); },
       [](const TFilterArea& a, CImageTile8& t) { FilterPosterize8(&a, t, 3); }},
      {"FormFilterMosaic", [] { return FormFilterMosaic; }, "Filter (Mosaic)",
       [](QDialog&, CManualTickSource& clock) {
         FormFilterMosaic->ComboBoxType->setCurrentIndex(0);  // follow the selection's shape
         // Only the X size is set. The sync box carries it over to Y, which is why the direct
         // calls below use 6 by 6.
         for (int size : {9, 6}) {
           FormFilterMosaic->UpDownX->setValue(size);
           clock.Advance(600);
           FormFilterMosaic->TimerUpdateTimer();
         }
       },
       [](const TFilterArea& a, CImageTile32& t) {
         // The mosaic takes its source and its target as separate images, so the untouched pixels
         // are kept in a copy while t is overwritten.
         CImageTile32 copy;
         copy.Assign(t);
         MosaicTiles32(&a, copy, t, 6, 6, 0);
       },
       [](const TFilterArea& a, CImageTile8& t) {
         CImageTile8 copy;
         copy.Assign(t);
         MosaicTiles8(&a, copy, t, 6, 6, 0);
       }},
  };
}

TEST_F(FilterWins, CancelAfterPreviewsLeavesEverythingAsItWas) {
  for (const TDialogCase& c : DialogCases()) {
    SCOPED_TRACE(c.name);
    CFilterDialogHost host(kW, kH, kLayer32);
    SetFilterHost(&host);
    PaintBusyPicture(host.Layer());
    // The window is painted once before the pictures are taken, so that the screen compared at the
    // end already shows the layer.
    host.RedrawFilterView();
    const std::vector<uint32_t> layer = LayerPixels(host.Layer()), screen = host.Screen();
    // The script sets this to 1. If the script never ran, the dialog would still cancel and every
    // comparison below would pass without having tested a preview.
    int previews = -1;
    ScriptModal(
        c.name,
        [&](QDialog& form) {
          const std::vector<uint32_t> before = host.Screen();
          c.play(form, Clock());
          EXPECT_NE(host.Screen(), before);  // the canvas shows the preview
          previews = 1;
        },
        mrCancel);
    EXPECT_EQ(c.form()->RunDialog(), mrCancel);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(LayerPixels(host.Layer()), layer);
    EXPECT_EQ(host.undo.GetCount(), 0);
    EXPECT_FALSE(host.doc.view.IsPreviewing());
    EXPECT_EQ(host.Screen(), screen);
    // A cancelled dialog must not ask for any panel to be refreshed; after OK there is exactly one
    // such request.
    EXPECT_TRUE(host.refreshed.empty());
  }
}

TEST_F(FilterWins, OkRecordsOneStepThatUndoesEveryByte) {
  for (const TDialogCase& c : DialogCases()) {
    for (int kind : {kLayer32, kLayer8}) {
      SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
      CFilterDialogHost host(kW, kH, kind);
      SetFilterHost(&host);
      PaintBusyPicture(host.Layer());
      const std::vector<uint32_t> before = LayerPixels(host.Layer());
      // The filter over the whole layer, run directly, for comparison. A
      // selection mask without a tile counts as none.
      host.doc.engine.GetCurrentSelection()->GetMask().GetOrCreateTile(0, 0);
      host.doc.engine.GetCurrentSelection()->GetMask().FreeAllTiles();
      CImageTile32 want32;
      CImageTile8 want8;
      // Only the rectangle is filled in, so the direct call filters the whole layer without a
      // mask.
      TFilterArea whole;
      whole.rect = NRECT(0, 0, kW, kH);
      // The expected picture is made before the dialog runs, on a copy of the layer, because OK
      // changes the layer itself.
      if (kind == kLayer32) {
        want32.Assign(host.Layer().GetTile32());
        c.filter32(whole, want32);
      } else {
        want8.Assign(host.Layer().GetTile8());
        c.filter8(whole, want8);
      }
      ScriptModalOk(c.name, [&](QDialog& form) { c.play(form, Clock()); });
      EXPECT_EQ(c.form()->RunDialog(), mrOk);
      // This has to be an assertion: the next line reads the top undo step, which must exist.
      ASSERT_EQ(host.undo.GetCount(), 1);
      EXPECT_EQ(host.undo.PeekUndo()->label, c.label);
      EXPECT_EQ(host.refreshed, std::vector<uint32_t>{0x21});
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(kind == kLayer32 ? host.Layer().GetTile32().GetPixel(x, y)
                                     : host.Layer().GetTile8().GetPixel(x, y),
                    kind == kLayer32 ? want32.GetPixel(x, y) : want8.GetPixel(x, y))
              << x << "," << y;
      // The step is taken back on the same engine, and the layer must then match the copy from
      // before the dialog in every pixel.
      host.undo.UndoRedo(0, host.doc.engine, nullptr);
      EXPECT_EQ(LayerPixels(host.Layer()), before);
    }
  }
}

TEST_F(FilterWins, OneBitAndVectorLayersGetNothing) {
  for (const TDialogCase& c : DialogCases()) {
    for (int kind : {kLayer1, kLayerVector}) {
      SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
      // The host starts with a 1-bit layer in both cases; for the vector case such a layer is
      // inserted on top of that setup.
      CFilterDialogHost host(kW, kH, kLayer1);
      if (kind == kLayerVector) {
        int32_t index = -1;
        host.doc.engine.InsertVectorLayer(index);
      }
      SetFilterHost(&host);
      PaintBusyPicture(host.Layer());
      const std::vector<uint32_t> pixels = LayerPixels(host.Layer());
      // The controls are played as on any other layer, so previews are asked for here too. The
      // dialog still answers mrOk, and only the undo count and the pixels show that nothing was
      // applied.
      ScriptModalOk(c.name, [&](QDialog& form) { c.play(form, Clock()); });
      EXPECT_EQ(c.form()->RunDialog(), mrOk);
      EXPECT_EQ(host.undo.GetCount(), 0);
      EXPECT_EQ(LayerPixels(host.Layer()), pixels);
    }
  }
}

TEST_F(FilterWins, ASelectionOnAShiftedLayerChangesExactlyTheSelectedPixels) {
  // One shift is 64 pixels along x alone; the other is uneven and moves both axes in opposite
  // directions, which would show a swapped axis or a wrong sign.
  const struct { int ofsx, ofsy; } offsets[] = {{-64, 0}, {37, -5}};
  for (const TDialogCase& c : DialogCases()) {
    for (const auto& o : offsets) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(o.ofsx));
      CFilterDialogHost host(kW, kH, kLayer32);
      SetFilterHost(&host);
      PaintBusyPicture(host.Layer());
      host.Layer().SetOffset(o.ofsx, o.ofsy);
      // Canvas (70, 30) .. (150, 90).
      CImageTile8& mask = host.doc.engine.GetCurrentSelection()->GetMask();
      FillRect(mask, 70, 30, 80, 60, 255);
      host.doc.engine.GetCurrentSelection()->RefreshRect(70, 30, 80, 60);
      const std::vector<uint32_t> before = LayerPixels(host.Layer());
      ScriptModalOk(c.name, [&](QDialog& form) { c.play(form, Clock()); });
      EXPECT_EQ(c.form()->RunDialog(), mrOk);
      int changed = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          // The mask is in canvas space and the loop in layer space, so the offset is added. With
          // an offset of -64, layer column 134 is canvas column 70, the first selected one.
          const bool selected = mask.GetPixel(x + o.ofsx, y + o.ofsy) != 0;
          const uint32_t was = before[size_t(y * kW + x)];
          const uint32_t now = host.Layer().GetTile32().GetPixel(x, y);
          if (!selected) {
            ASSERT_EQ(now, was) << x << "," << y;
          }
          changed += now != was;
        }
      // Unselected pixels are already proven equal, so the count covers selected ones only. A
      // filter may leave some of them as they were; a quarter of the 4800, that is 1200, is enough
      // to show that it worked there.
      EXPECT_GT(changed, 80 * 60 / 4);
      ASSERT_EQ(host.undo.GetCount(), 1);
      // The mask's two tiles, as 128-pixel cells counted to their far edge,
      // in layer space.
      EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(-o.ofsx, -o.ofsy, 257, 129));
      host.undo.UndoRedo(0, host.doc.engine, nullptr);
      EXPECT_EQ(LayerPixels(host.Layer()), before);
    }
  }
}

TEST_F(FilterWins, GaussPreviewsOnceHalfASecondAfterTheLastMove) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  TFormFilterGauss& form = *FormFilterGauss;
  // The script is only stored here; its body runs inside RunDialog() below, while the dialog is
  // open.
  ScriptModal(
      "FormFilterGauss",
      [&](QDialog&) {
        EXPECT_EQ(form.TrackBarValue->value(), 2);
        form.TimerUpdateTimer();
        // The label shows (position + 1) x 0.2, so position 2 reads 0.60 and position 30 further
        // down reads 6.20.
        EXPECT_EQ(form.LabelPixel->text().toStdString(), "0.60");
        // Previews are counted from here, so that any made while opening do not matter.
        const int shown = form.PreviewCount();
        Clock().Set(10000);
        form.TrackBarValue->setValue(30);
        // The slider moved at 10000. Ticks 100 ms and 500 ms later must do nothing, as the rest
        // has to be longer than 500 ms; the tick at 10501 is the first that previews.
        for (uint32_t t : {10100u, 10500u}) {
          Clock().Set(t);
          form.TimerUpdateTimer();
          EXPECT_EQ(form.PreviewCount(), shown) << t;
        }
        Clock().Set(10501);
        form.TimerUpdateTimer();
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        EXPECT_EQ(form.LabelPixel->text().toStdString(), "6.20");
        // Nothing has moved since the last preview, so a later tick must not draw the same picture
        // again.
        Clock().Set(12000);
        form.TimerUpdateTimer();
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        // Unticked, the timer never previews.
        form.CheckBoxPreview->setChecked(false);
        form.TrackBarValue->setValue(40);
        Clock().Set(20000);
        form.TimerUpdateTimer();
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        // The dialog is shared by the suite, so the box is ticked again for the tests that follow.
        form.CheckBoxPreview->setChecked(true);
      },
      mrCancel);
  form.RunDialog();
  // Reopening starts again at position 2.
  ScriptModal(
      "FormFilterGauss",
      [&](QDialog&) {
        EXPECT_EQ(form.TrackBarValue->value(), 2);
        form.TimerUpdateTimer();
        EXPECT_EQ(form.LabelPixel->text().toStdString(), "0.60");
      },
      mrCancel);
  form.RunDialog();
}

TEST_F(FilterWins, GaussPreviewsAtTheViewLevelAndAppliesUnscaled) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  host.Layer().RefreshAll();
  host.doc.Info().SetZoom(0.25);
  CImageTile32 original;
  // The layer is copied before the dialog opens, because OK blurs it and the copy is needed for
  // the comparison at the end.
  original.Assign(host.Layer().GetTile32());
  TFormFilterGauss& form = *FormFilterGauss;
  ScriptModalOk("FormFilterGauss", [&](QDialog&) {
    Clock().Set(50000);
    // Position 19 gives (19 + 1) x 0.2 = 4.0 in layer pixels. The preview is a quarter of the
    // size, so its radius must be 4.0 x 0.25 = 1.
    form.TrackBarValue->setValue(19);  // radius 4
    Clock().Set(50600);
    form.TimerUpdateTimer();
    CMangaView& view = host.doc.view;
    ASSERT_EQ(view.GetPreviewScale(), 0.25);
    CImageTile32 shown;
    // The dialog's preview is copied first, because starting the preview again below replaces the
    // tiles it is in.
    shown.Assign(view.GetPreviewTile32());
    // The same blur, run by hand on a fresh copy of level 2 at radius 1.
    view.BeginPreview();
    TFilterArea area;
    area.rect = view.GetPreviewSelectionRect();
    GaussBlurTiles32(&area, view.GetPreviewTile32(), 4.0 * 0.25);
    int compared = 0;
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x, ++compared)
        ASSERT_EQ(shown.GetPixel(x, y), view.GetPreviewTile32().GetPixel(x, y)) << x << "," << y;
    // These two checks guard the loop above: the preview must really be smaller than the layer,
    // and at least one pixel must have been compared.
    EXPECT_LT(shown.Width(), kW / 2);
    EXPECT_GT(compared, 0);
  });
  form.RunDialog();
  TFilterArea whole;
  whole.rect = NRECT(0, 0, kW, kH);
  // On OK the blur has to run on the full layer at the full radius, whatever the zoom and whatever
  // the script left in the preview tiles.
  GaussBlurTiles32(&whole, original, 4.0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(host.Layer().GetTile32().GetPixel(x, y), original.GetPixel(x, y));
}

// Typing into the level edit: the key coming up previews it.
void TypeInto(QSpinBox* box, const char* text) {
  // A spin box keeps its text in a child line edit. Setting the text there sends no key event, so
  // the release is sent by hand afterwards. The key code is the same for every text, so the dialog
  // has to go by the text and not by the key.
  QLineEdit* edit = box->findChild<QLineEdit*>();
  edit->setText(text);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_4, Qt::NoModifier, text);
  // sendEvent() delivers at once, so the effects can be checked as soon as this function returns,
  // and the event may live on the stack.
  QApplication::sendEvent(box, &release);
}

TEST_F(FilterWins, PosterizePreviewsTypedLevelsAtOnceAndSelectsItsText) {
  CFilterDialogHost host(kW, kH, kLayer8);
  SetFilterHost(&host);
  // Each column gets its own number as grey value, starting again at 0 from column 256, so the
  // first 256 columns of a row hold every grey once.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) host.Layer().GetTile8().SetPixel(x, y, uint8_t(x));
  host.Layer().RefreshAll();
  TFormFilterPoster& form = *FormFilterPoster;
  // The number is set before the dialog opens: it must still be there on opening, with its text
  // selected so that typing replaces it.
  form.UpDownStep->setValue(2);
  ScriptModal(
      "FormFilterPoster",
      [&](QDialog&) {
        EXPECT_EQ(form.UpDownStep->findChild<QLineEdit*>()->selectedText().toStdString(), "2");
        const int shown = form.PreviewCount();
        TypeInto(form.UpDownStep, "4");
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        // One row is enough to collect the grey values left in the preview. Four levels are spread
        // evenly from 0 to 255, so the step is 255 / 3 = 85.
        std::vector<int> seen(256);
        for (int x = 0; x < 256; ++x) seen[host.doc.view.GetPreviewTile8().GetPixel(x, 10)] = 1;
        std::vector<int> levels;
        for (int v = 0; v < 256; ++v)
          if (seen[size_t(v)]) levels.push_back(v);
        EXPECT_EQ(levels, (std::vector<int>{0, 85, 170, 255}));
        // Text that is no number changes nothing.
        TypeInto(form.UpDownStep, "x");
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        // Unticked, changes do not preview.
        form.CheckBoxPreview->setChecked(false);
        form.UpDownStep->setValue(7);
        TypeInto(form.UpDownStep, "9");
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        form.CheckBoxPreview->setChecked(true);
      },
      mrCancel);
  form.RunDialog();
}

TEST_F(FilterWins, MosaicSyncsTheSizesAndOffersTheEdgeBoxOnlyWithASelection) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  TFormFilterMosaic& form = *FormFilterMosaic;
  // A newly made dialog is used for the default type, because the shared one may still hold the
  // type that another test chose.
  EXPECT_EQ(TFormFilterMosaic().ComboBoxType->currentIndex(), 1);
  ScriptModal(
      "FormFilterMosaic",
      [&](QDialog&) {
        EXPECT_FALSE(form.ComboBoxType->isEnabled());
        EXPECT_FALSE(form.LabelMask->isEnabled());
        Clock().Set(70000);
        // Typing into X must carry the 7 over to Y at once, while the preview waits: nothing at
        // 500 ms, one preview at 501 ms, and none for a second tick at the same time.
        TypeInto(form.UpDownX, "7");
        EXPECT_EQ(form.UpDownX->value(), 7);
        EXPECT_EQ(form.UpDownY->value(), 7);
        const int shown = form.PreviewCount();
        Clock().Set(70500);
        form.TimerUpdateTimer();
        EXPECT_EQ(form.PreviewCount(), shown);
        Clock().Set(70501);
        form.TimerUpdateTimer();
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        form.TimerUpdateTimer();
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        // Without sync the other size stays.
        form.CheckBoxSync->setChecked(false);
        form.UpDownY->setValue(3);
        EXPECT_EQ(form.UpDownX->value(), 7);
        // Sync is switched on again because the table's mosaic case sets X alone and counts on Y
        // following it.
        form.CheckBoxSync->setChecked(true);
      },
      mrCancel);
  form.RunDialog();
  // The dialog is opened a second time with a selection in place, since the first run was made
  // without one.
  FillRect(host.doc.engine.GetCurrentSelection()->GetMask(), 10, 10, 5, 5, 255);
  ScriptModal(
      "FormFilterMosaic", [&](QDialog&) { EXPECT_TRUE(form.ComboBoxType->isEnabled()); }, mrCancel);
  form.RunDialog();
}

TEST_F(FilterWins, MosaicPreviewCellsFollowTheViewScale) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  PaintBusyPicture(host.Layer());
  host.Layer().RefreshAll();
  host.doc.Info().SetZoom(0.25);
  TFormFilterMosaic& form = *FormFilterMosaic;
  ScriptModal(
      "FormFilterMosaic",
      [&](QDialog&) {
        form.UpDownX->setValue(16);
        Clock().Advance(600);
        form.TimerUpdateTimer();
        // 16 x 0.25: cells of 4 preview pixels.
        const CImageTile32& shown = host.doc.view.GetPreviewTile32();
        // The two ends of a cell's diagonal must be equal, (4, 4) with (7, 7) and (0, 0) with (3,
        // 3), while the neighbours (3, 3) and (4, 4) lie in different cells and must differ.
        EXPECT_EQ(shown.GetPixel(4, 4), shown.GetPixel(7, 7));
        EXPECT_EQ(shown.GetPixel(0, 0), shown.GetPixel(3, 3));
        EXPECT_NE(shown.GetPixel(3, 3), shown.GetPixel(4, 4));
      },
      mrCancel);
  form.RunDialog();
}

// Pictures for review by eye, written to $KV_SHEET_DIR when that is set:
// each dialog as shown beside the canvas it previews on (the blur at 5
// over a soft selection, posterize at 4, the mosaic at 16 in both modes
// over a selection).
TEST_F(FilterWins, SheetOfTheDialogsWithTheirPreviews) {
  const char* dir = std::getenv("KV_SHEET_DIR");
  if (!dir) GTEST_SKIP() << "KV_SHEET_DIR is not set";
  std::filesystem::create_directories(dir);
  struct TSheet {
    const char* file;
    const char* form;
    bool softSelection, boxSelection;
    std::function<void()> play;
  } sheets[] = {
      {"filter_dialog_gauss", "FormFilterGauss", true, false,
       [this] {
         FormFilterGauss->TrackBarValue->setValue(24);  // radius 5
         Clock().Advance(600);
         FormFilterGauss->TimerUpdateTimer();
       }},
      {"filter_dialog_poster", "FormFilterPoster", false, false,
       [] { FormFilterPoster->UpDownStep->setValue(4); }},
      {"filter_dialog_mosaic_shape", "FormFilterMosaic", false, true,
       [] {
         // The mosaic scripts call UpdatePreview() themselves, so they need no clock to get past
         // the timer's rest.
         FormFilterMosaic->ComboBoxType->setCurrentIndex(0);
         FormFilterMosaic->UpDownX->setValue(16);
         FormFilterMosaic->UpdatePreview();
       }},
      {"filter_dialog_mosaic_cells", "FormFilterMosaic", false, true,
       [] {
         FormFilterMosaic->ComboBoxType->setCurrentIndex(1);
         FormFilterMosaic->UpDownX->setValue(16);
         FormFilterMosaic->UpdatePreview();
       }},
  };
  for (const TSheet& sheet : sheets) {
    CFilterDialogHost host(kW, kH, kLayer32);
    SetFilterHost(&host);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The test picture is a red disc of radius 60 on a ground where red grows with x, green
        // grows with y and blue alternates in squares of 20 pixels, so both smoothing and cell
        // borders are easy to see.
        const bool disc = (x - 150) * (x - 150) + (y - 100) * (y - 100) < 60 * 60;
        host.Layer().GetTile32().SetPixel(x, y,
                                          disc ? 0xFFE03020u
                                               : 0xFF000000u | uint32_t(x * 255 / kW) << 16 |
                                                     uint32_t(y * 255 / kH) << 8 |
                                                     uint32_t((x / 20 + y / 20) % 2 ? 0xF0 : 0x40));
      }
    CImageTile8& mask = host.doc.engine.GetCurrentSelection()->GetMask();
    // The soft mask rises by 3 per column from x = 60 and reaches the full 255 at x = 145, so the
    // left part shows the filter fading in.
    if (sheet.softSelection)
      for (int y = 20; y < 180; ++y)
        for (int x = 60; x < 240; ++x) mask.SetPixel(x, y, uint8_t(std::min(255, (x - 60) * 3)));
    if (sheet.boxSelection) FillRect(mask, 95, 45, 110, 110, 255);
    host.doc.engine.GetCurrentSelection()->RefreshRect(0, 0, kW, kH);
    // The image is declared outside the script because it is filled while the dialog is open and
    // saved after it has closed. If the script did not run, it stays null and the save fails the
    // test.
    QImage sheetImage;
    ScriptModal(
        sheet.form,
        [&](QDialog& form) {
          sheet.play();
          QApplication::processEvents();
          const QImage dialog = form.grab().toImage();
          sheetImage = QImage(dialog.width() + 20 + kW, std::max(dialog.height(), kH),
                              QImage::Format_ARGB32);
          sheetImage.fill(0xFF808080);
          QPainter painter(&sheetImage);
          painter.drawImage(0, 0, dialog);
          QImage canvas(kW, kH, QImage::Format_ARGB32);
          // The pixels come from the painted window and not from the preview tiles, so the sheet
          // shows what a user would see on the canvas.
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) canvas.setPixel(x, y, host.window.PixelAt(x, y));
          painter.drawImage(dialog.width() + 20, 0, canvas);
        },
        mrCancel);
    TFormFilter* form = std::string(sheet.form) == "FormFilterGauss" ? (TFormFilter*)FormFilterGauss
                        : std::string(sheet.form) == "FormFilterPoster"
                            ? (TFormFilter*)FormFilterPoster
                            : (TFormFilter*)FormFilterMosaic;
    form->RunDialog();
    EXPECT_TRUE(sheetImage.save(QString::fromUtf8(dir) + "/" + sheet.file + ".png"));
  }
}

}  // namespace
}  // namespace gesk
