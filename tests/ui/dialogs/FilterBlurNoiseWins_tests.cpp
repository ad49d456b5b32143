// The motion blur, radial blur and noise dialogs driven as a user would:
// their resets, their own previews, the pacing of the motion blur's canvas
// preview, and what OK does to each layer kind.

#include <gtest/gtest.h>
#include <QApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/MangaSelect.h"
#include "filters/CloudSand.h"
#include "filters/MotionBlur.h"
#include "filters/Noise.h"
#include "filters/RadialBlur.h"
#include "platform/Platform.h"
#include "support/FakeEditHost.h"
#include "support/FilterDialogHost.h"
#include "support/QtTestApp.h"
#include "ui/dialogs/FilterDialogs.h"
#include "ui/dialogs/FilterMotionWin.h"
#include "ui/dialogs/FilterNoiseWin.h"
#include "ui/dialogs/FilterRadialWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "view/FilterPiecePreview.h"

namespace gesk {
namespace {

using testing_ops::LayerPixels;

// Runs three long-lived dialog forms through scripted modal sessions. Each test builds a
// CFilterDialogHost, registers it with SetFilterHost, queues a script with ScriptModal or
// ScriptModalOk, and only then calls the dialog's Show function, which runs the script while the
// form is open. Expected pixels come from calling the filter functions directly on tiles taken
// from the same layer. The forms and the headless clock are shared by the tests, so what one test
// leaves in them can be seen by the next. The last test checks little and writes pictures instead.
constexpr int kW = 300, kH = 200;
constexpr double kPi = 3.14159265358979323846;

// Stripes with a transparent band at 32 bits; every depth gets some paint.
void Paint(CMangaLayer& layer) {
  // Stripes are three pixels wide and the clear band covers columns 141 to 169. A kind other than
  // the three tested here is left unpainted.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // v reaches 99 * 40 + 199 = 4159 in the last corner. The 8-bit layer keeps just its low
      // byte, and at 32 bits the product runs over into the alpha byte, which is 0xFF already, so
      // those pixels stay opaque.
      const uint32_t v = uint32_t((x / 3) * 40 + y);
      if (layer.GetType() == kLayer32)
        layer.GetTile32().SetPixel(x, y, x > 140 && x < 170 ? 0 : 0xFF000000 | (v * 0x030507u));
      else if (layer.GetType() == kLayer8)
        layer.GetTile8().SetPixel(x, y, uint8_t(v));
      else if (layer.GetType() == kLayer1)
        layer.GetTile1().SetPixel(x, y, (x / 3) & 1);
    }
}

class FilterBlurNoiseWins : public ::testing::Test {
 protected:
  // Qt widgets need an application object, so app_ comes before the forms. The scripts reach the
  // forms through these globals.
  static void SetUpTestSuite() {
    app_ = new CQtTestApp;
    FormFilterMotion = new TFormFilterMotion;
    FormFilterRadial = new TFormFilterRadial;
    FormFilterNoise = new TFormFilterNoise;
  }
  // The reverse of the set-up: the widgets go first and the application last, and the globals are
  // nulled so that nothing keeps a pointer to a deleted form.
  static void TearDownTestSuite() {
    delete FormFilterMotion;
    delete FormFilterRadial;
    delete FormFilterNoise;
    FormFilterMotion = nullptr;
    FormFilterRadial = nullptr;
    FormFilterNoise = nullptr;
    delete app_;
    app_ = nullptr;
  }
  // The host is a local of the test body and is already gone here, so its registered pointer has
  // to be dropped. Clearing the scripts keeps one that did not run from answering a dialog of the
  // next test.
  void TearDown() override {
    SetFilterHost(nullptr);
    ClearModalScripts();
  }
  // The fixture does not set this clock back between tests, so the tests that depend on time set
  // absolute values.
  CManualTickSource& Clock() { return DefaultHeadlessPlatform().tick; }
  static CQtTestApp* app_;
};
CQtTestApp* FilterBlurNoiseWins::app_ = nullptr;

// The dial's centre is at (32, 32) and y grows downwards, so a point straight below it reads as
// plus a quarter turn. Both openings use the same form object, which is why the second one can
// show that opening resets strength and angle.
TEST_F(FilterBlurNoiseWins, MotionDialReadsTheAngleAndReopeningResetsIt) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  Paint(host.Layer());
  TFormFilterMotion& form = *FormFilterMotion;
  ScriptModal(
      "FormFilterMotion",
      [&](QDialog&) {
        EXPECT_EQ(form.GetStrength(), 4);
        EXPECT_EQ(form.GetAngle(), 0);
        form.PaintBoxDirMouseDown(60, 32, true);  // right of the centre
        EXPECT_DOUBLE_EQ(form.GetAngle(), 0);
        form.PaintBoxDirMouseMove(32, 60, true);  // below it
        EXPECT_DOUBLE_EQ(form.GetAngle(), kPi / 2);
        form.PaintBoxDirMouseMove(5, 5, false);  // not held: nothing
        EXPECT_DOUBLE_EQ(form.GetAngle(), kPi / 2);
        // Leaves a strength of 50 and an angle of a quarter turn behind, so the second opening has
        // something to reset.
        form.TrackBarStrength->setValue(50);
      },
      mrCancel);
  ShowMotionDialog();
  EXPECT_EQ(host.undo.GetCount(), 0);
  ScriptModal(
      "FormFilterMotion",
      [&](QDialog&) {
        EXPECT_EQ(form.GetStrength(), 4);
        EXPECT_EQ(form.GetAngle(), 0);
        EXPECT_EQ(form.LabelStrengthValue->text().toStdString(), "4");
      },
      mrCancel);
  ShowMotionDialog();
}

// The canvas preview is polled: a change notes the time, and TimerTimer renders only if the box is
// ticked, a change is waiting and more than 500 ticks have passed since it.
TEST_F(FilterBlurNoiseWins, MotionPreviewsTheCanvasOnlyWhenTickedOnceTheControlsRest) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  Paint(host.Layer());
  // Draws the canvas without a preview first, to have a picture to compare with after the dialog
  // closes.
  host.RedrawFilterView();
  const std::vector<uint32_t> plain = host.Screen();
  TFormFilterMotion& form = *FormFilterMotion;
  ScriptModal(
      "FormFilterMotion",
      [&](QDialog&) {
        // The counter belongs to the shared form and may already have moved, so the checks below
        // compare with this starting value.
        const int shown = form.PreviewCount();
        Clock().Set(50000);
        form.TrackBarStrength->setValue(20);
        Clock().Set(60000);
        form.TimerTimer();  // unticked: no canvas preview, however long it rests
        EXPECT_EQ(form.PreviewCount(), shown);
        EXPECT_EQ(form.LabelStrengthValue->text().toStdString(), "20");
        form.CheckBoxPreview->setChecked(true);
        Clock().Set(70000);
        form.TrackBarStrength->setValue(30);
        // The last change was at 70000. At 70500 exactly 500 ticks have passed, which is still too
        // soon; at 70501 the preview comes.
        Clock().Set(70500);
        form.TimerTimer();
        EXPECT_EQ(form.PreviewCount(), shown);
        Clock().Set(70501);
        form.TimerTimer();
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        EXPECT_NE(host.Screen(), plain);
        Clock().Set(72000);
        form.TimerTimer();  // nothing changed since
        EXPECT_EQ(form.PreviewCount(), shown + 1);
        // The dial counts as a change too.
        form.PaintBoxDirMouseDown(32, 60, true);
        // The dial was pressed with the clock at 72000, so its own wait ends at 72501.
        Clock().Set(72000 + 501);
        form.TimerTimer();
        EXPECT_EQ(form.PreviewCount(), shown + 2);
        // The form is used by later tests as well, so the box is left unticked.
        form.CheckBoxPreview->setChecked(false);
      },
      mrCancel);
  ShowMotionDialog();
  // With the box unticked and the dialog cancelled, no trace of the preview may stay on the
  // canvas.
  EXPECT_EQ(host.Screen(), plain);
}

// The piece offset is what must be added to a layer position to get its place in the box. The
// middle of the box, 75, is put on 192, the middle of tile (1, 1), and not on the painted pixel
// itself: 75 - 192 = -117, so the pixel at (200, 150) shows at (83, 33).
TEST_F(FilterBlurNoiseWins, MotionPieceCentresOnThePaintAndDragsWithoutBlur) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  host.Layer().GetTile32().SetPixel(200, 150, 0xFF0000FF);  // first tile (1, 1)
  TFormFilterMotion& form = *FormFilterMotion;
  ScriptModal(
      "FormFilterMotion",
      [&](QDialog&) {
        EXPECT_EQ(form.PieceX(), 75 - 192);
        EXPECT_EQ(form.PieceY(), 75 - 192);
        // The painted pixel, blurred sideways at strength 4 in the box.
        const CImage32& view = form.PaintBox->View();
        const int x = 200 + form.PieceX(), y = 150 + form.PieceY();
        // A sideways blur leaves a trail three pixels to the right on the same row, while three
        // rows higher there is only background. The two differ only if the piece was blurred along
        // the dial's angle of 0.
        EXPECT_NE(view.GetPixel(x + 3, y), view.GetPixel(x + 3, y - 3));
        // A move without the button only notes the position. The held move to (15, 12) is then
        // measured from (10, 10) and shifts the piece by (5, 2).
        form.PaintBoxMouseMove(10, 10, false);
        form.PaintBoxMouseMove(15, 12, true);
        EXPECT_EQ(form.PieceX(), 75 - 192 + 5);
        EXPECT_EQ(form.PieceY(), 75 - 192 + 2);
        EXPECT_EQ(view.GetPixel(x + 5, y + 2) & 0xFFFFFF, 0x0000FFu);  // unblurred
        // The same comparison as before the drag, moved along with the piece, now finds no trail:
        // the piece is drawn plain while it is being dragged.
        EXPECT_EQ(view.GetPixel(x + 5 + 3, y + 2), view.GetPixel(x + 5 + 3, y + 2 - 3));
      },
      mrCancel);
  ShowMotionDialog();
}

TEST_F(FilterBlurNoiseWins, OkAppliesEachFilterAsItsEngineDoesWithOneStep) {
  // One row for each dialog. The name must be the one the dialog is scripted under, play runs
  // inside that script, and kinds lists the layer types on which OK has to change something.
  struct TCase {
    const char* name;
    std::function<void()> show;
    std::function<void()> play;
    const char* label;
    std::vector<int> kinds;
  };
  const std::vector<TCase> cases = {
      {"FormFilterMotion",
       ShowMotionDialog,
       [] {
         FormFilterMotion->TrackBarStrength->setValue(9);
         // An equal distance right of and below the centre, so the angle is slanting and the blur
         // has to work on both axes.
         FormFilterMotion->PaintBoxDirMouseDown(60, 60, true);
       },
       "Filter (MotionBlur)",
       {kLayer32, kLayer8}},
      {"FormFilterRadial",
       ShowRadialDialog,
       [] {
         FormFilterRadial->TrackBarStrength->setValue(40);
         FormFilterRadial->PaintBoxMouseDown(20, 140);  // below the thumbnail
       },
       "Filter (RadialBlur)",
       {kLayer32, kLayer8}},
      {"FormFilterNoise",
       ShowNoiseDialog,
       [] {
         FormFilterNoise->TrackBar->setValue(90);
         FormFilterNoise->ComboBox->setCurrentIndex(1);
       },
       "Filter (Noise)",
       {kLayer32, kLayer8, kLayer1}},
  };
  for (const TCase& c : cases) {
    for (int kind : {kLayer32, kLayer8, kLayer1}) {
      SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
      // A fresh host on each pass makes the undo count start at zero, and registering it replaces
      // the pointer to the host of the pass before.
      CFilterDialogHost host(kW, kH, kind);
      SetFilterHost(&host);
      Paint(host.Layer());
      const std::vector<uint32_t> before = LayerPixels(host.Layer());
      CImageTile32 want32;
      CImageTile8 want8;
      CImageTile1 want1;
      want32.Assign(host.Layer().GetTile32());
      want8.Assign(host.Layer().GetTile8());
      want1.Assign(host.Layer().GetTile1());
      // The expected result is worked out while the dialog is open because it needs the form's
      // angle or centre. Noise also takes its seed from the clock at opening, so computing it
      // earlier would use another seed than the dialog does.
      ScriptModalOk(c.name, [&](QDialog&) {
        c.play();
        TFilterArea whole;
        whole.rect = NRECT(0, 0, kW, kH);
        if (c.name == std::string("FormFilterMotion")) {
          MotionBlurTiles32(&whole, want32, 9, FormFilterMotion->GetAngle());
          MotionBlurTiles8(&whole, want8, 9, FormFilterMotion->GetAngle());
        } else if (c.name == std::string("FormFilterRadial")) {
          // The thumbnail is half size and starts 25 rows down, so the click at (20, 140) means x
          // = 20 * 2 = 40 and y = (140 - 25) * 2 = 230, past the layer's 200 rows. Centres outside
          // the layer are allowed.
          const int cx = FormFilterRadial->CentreX(), cy = FormFilterRadial->CentreY();
          EXPECT_GT(cy, kH);  // outside the layer
          RadialBlurTiles32(&whole, want32, 40, cx, cy);
          RadialBlurTiles8(&whole, want8, 40, cx, cy);
        } else {
          // 32 bits: only the present tiles' cells.
          TFilterArea cells;
          cells.rect = want32.GetTileBounds();
          NoiseTiles32(&cells, want32, 90, 1);
          NoiseTiles8(&whole, want8, 90);
          NoiseTiles1(&whole, want1, 90);
        }
      });
      c.show();
      const bool handled = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
      // OK was pressed here too, yet a kind the filter does not handle must get neither an undo
      // step nor a changed pixel.
      if (!handled) {
        EXPECT_EQ(host.undo.GetCount(), 0);
        EXPECT_EQ(LayerPixels(host.Layer()), before);
        continue;
      }
      ASSERT_EQ(host.undo.GetCount(), 1);
      EXPECT_EQ(host.undo.PeekUndo()->label, c.label);
      EXPECT_EQ(host.refreshed, std::vector<uint32_t>{0x21});
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const uint32_t got = kind == kLayer32  ? host.Layer().GetTile32().GetPixel(x, y)
                               : kind == kLayer8 ? host.Layer().GetTile8().GetPixel(x, y)
                                                 : host.Layer().GetTile1().GetPixel(x, y);
          const uint32_t want = kind == kLayer32  ? want32.GetPixel(x, y)
                                : kind == kLayer8 ? want8.GetPixel(x, y)
                                                  : want1.GetPixel(x, y);
          // ASSERT stops at the first wrong pixel; EXPECT could print up to 60000 failures.
          ASSERT_EQ(got, want) << x << "," << y;
        }
      // Guards against a filter that does nothing, since an unchanged layer would also match an
      // unchanged expected image.
      EXPECT_NE(LayerPixels(host.Layer()), before);
      host.undo.UndoRedo(0, host.doc.engine, nullptr);
      EXPECT_EQ(LayerPixels(host.Layer()), before);
    }
  }
}

// A 300 x 200 layer shrinks to 150 x 100 and is centred in the box's height, (150 - 100) / 2 = 25.
// A click at (30, 40) therefore maps to x = 30 * 2 = 60 and y = (40 - 25) * 2 = 30.
TEST_F(FilterBlurNoiseWins, RadialThumbnailShowsTheMarkerWhereTheCentreIs) {
  CFilterDialogHost host(kW, kH, kLayer32);
  SetFilterHost(&host);
  Paint(host.Layer());
  TFormFilterRadial& form = *FormFilterRadial;
  ScriptModal(
      "FormFilterRadial",
      [&](QDialog&) {
        EXPECT_EQ(form.CentreX(), kW / 2);
        EXPECT_EQ(form.CentreY(), kH / 2);
        const TRadialThumb& thumb = form.Thumb();
        EXPECT_EQ(thumb.thumb32.Width(), 150);
        EXPECT_EQ(thumb.thumb32.Height(), 100);
        EXPECT_EQ(thumb.oy, 25);
        form.PaintBoxMouseDown(30, 40);
        EXPECT_EQ(form.CentreX(), 60);
        EXPECT_EQ(form.CentreY(), 30);
        const CImage32& view = form.PaintBox->View();
        EXPECT_EQ(view.GetPixel(30, 40), 0xFF000000u);      // the dot
        EXPECT_EQ(view.GetPixel(30 + 6, 40), 0xFFFFFFFFu);  // the ring
        form.PaintBoxMouseMove(0, 0, false);
        EXPECT_EQ(form.CentreX(), 60);
        form.TrackBarStrength->setValue(70);
        EXPECT_EQ(form.LabelStrengthValue->text().toStdString(), "70");
      },
      mrCancel);
  ShowRadialDialog();
  EXPECT_EQ(host.undo.GetCount(), 0);
}

// The selection is in canvas coordinates and the centre in layer coordinates. The selected block
// has its middle at (130, 70); taking away the layer offset (10, 20) gives (120, 50).
TEST_F(FilterBlurNoiseWins, RadialCentreFollowsTheSelection) {
  CFilterDialogHost host(kW, kH, kLayer8);
  SetFilterHost(&host);
  host.Layer().SetOffset(10, 20);
  CImageTile8& mask = host.doc.engine.GetCurrentSelection()->GetMask();
  for (int y = 50; y < 90; ++y)
    for (int x = 100; x < 160; ++x) mask.SetPixel(x, y, 255);
  ScriptModal(
      "FormFilterRadial",
      [&](QDialog&) {
        EXPECT_EQ(FormFilterRadial->CentreX(), 100 + 30 - 10);
        EXPECT_EQ(FormFilterRadial->CentreY(), 50 + 20 - 20);
      },
      mrCancel);
  ShowRadialDialog();
}

TEST_F(FilterBlurNoiseWins, NoiseModeBoxOnlyOn32BitsAndTheCanvasStaysPlain) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    SCOPED_TRACE(kind);
    CFilterDialogHost host(kW, kH, kind);
    SetFilterHost(&host);
    Paint(host.Layer());
    host.RedrawFilterView();
    const std::vector<uint32_t> plain = host.Screen();
    // Each kind gets its own time, so a seed left from the previous pass would not match.
    Clock().Set(123456 + uint32_t(kind));
    ScriptModal(
        "FormFilterNoise",
        [&](QDialog&) {
          TFormFilterNoise& form = *FormFilterNoise;
          EXPECT_EQ(form.ComboBox->isEnabled(), kind == kLayer32);
          EXPECT_EQ(GetNoiseSeed(), int32_t(123456 + kind));
          // This has to be a copy, because the box redraws its picture when the slider moves.
          const CImage32 before(form.PaintBox->View());
          // (The dialog keeps its strength between openings; 1 bit caps at 128.)
          form.TrackBar->setValue(form.TrackBar->value() == 60 ? 100 : 60);
          EXPECT_EQ(form.LabelValue->text().toStdString(), std::to_string(form.TrackBar->value()));
          int differ = 0;
          for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x)
              differ += before.GetPixel(x, y) != form.PaintBox->View().GetPixel(x, y);
          EXPECT_GT(differ, 100);
          EXPECT_EQ(host.Screen(), plain);
        },
        mrCancel);
    ShowNoiseDialog();
    EXPECT_EQ(host.undo.GetCount(), 0);
  }
}

// The grey square lies inside one tile of a layer that spans several. The tile count must still be
// 1 afterwards: noise may not create tiles where nothing was painted.
TEST_F(FilterBlurNoiseWins, NoiseLeavesTransparentTilesEmpty) {
  CFilterDialogHost host(600, 400, kLayer32);
  SetFilterHost(&host);
  for (int y = 0; y < 40; ++y)
    for (int x = 300; x < 340; ++x) host.Layer().GetTile32().SetPixel(x, y, 0xFF808080);
  ScriptModalOk("FormFilterNoise", [](QDialog&) { FormFilterNoise->TrackBar->setValue(100); });
  ShowNoiseDialog();
  ASSERT_EQ(host.undo.GetCount(), 1);
  EXPECT_EQ(host.Layer().GetTile32().CountTiles(), 1);
  int changed = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 300; x < 340; ++x)
      changed += host.Layer().GetTile32().GetPixel(x, y) != 0xFF808080;
  // The square has 1600 pixels and more than 800 must change. Some may draw a noise value that
  // leaves them as they were.
  EXPECT_GT(changed, 40 * 40 / 2);
}

// Pictures for review by eye (KV_SHEET_DIR): each dialog as shown, and the
// cloud and sand patterns on both depths.
TEST_F(FilterBlurNoiseWins, SheetOfTheDialogsAndPatterns) {
  const char* dir = std::getenv("KV_SHEET_DIR");
  if (!dir) GTEST_SKIP() << "KV_SHEET_DIR is not set";
  std::filesystem::create_directories(dir);
  const auto save = [&](const QImage& image, const char* file) {
    EXPECT_TRUE(image.save(QString::fromUtf8(dir) + "/" + file + ".png"));
  };
  struct TSheet {
    const char* file;
    const char* form;
    int kind;
    std::function<void()> play;
    std::function<void()> show;
  } sheets[] = {
      {"filter_dialog_motion", "FormFilterMotion", kLayer32,
       [] {
         FormFilterMotion->TrackBarStrength->setValue(12);
         FormFilterMotion->PaintBoxDirMouseDown(54, 50, true);
         FormFilterMotion->PaintBoxDirMouseUp();
       },
       ShowMotionDialog},
      {"filter_dialog_radial", "FormFilterRadial", kLayer32,
       [] {
         FormFilterRadial->TrackBarStrength->setValue(120);
         FormFilterRadial->PaintBoxMouseDown(95, 70);
       },
       ShowRadialDialog},
      {"filter_dialog_noise_rgb", "FormFilterNoise", kLayer32,
       [] {
         FormFilterNoise->ComboBox->setCurrentIndex(0);
         FormFilterNoise->TrackBar->setValue(120);
       },
       ShowNoiseDialog},
      {"filter_dialog_noise_grey", "FormFilterNoise", kLayer32,
       [] {
         FormFilterNoise->ComboBox->setCurrentIndex(1);
         FormFilterNoise->TrackBar->setValue(121);
       },
       ShowNoiseDialog},
      {"filter_dialog_noise_1bit", "FormFilterNoise", kLayer1,
       [] { FormFilterNoise->TrackBar->setValue(40); }, ShowNoiseDialog},
  };
  for (const TSheet& sheet : sheets) {
    CFilterDialogHost host(kW, kH, sheet.kind);
    SetFilterHost(&host);
    // A disc of radius 50 in the middle, over stripes on 1 bit or a diagonal pattern of 20-pixel
    // squares at 32 bits. The remaining 32-bit squares stay transparent, so the sheets show how
    // the dialogs draw clear areas.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool disc = (x - 150) * (x - 150) + (y - 100) * (y - 100) < 50 * 50;
        if (sheet.kind == kLayer1)
          host.Layer().GetTile1().SetPixel(x, y, disc || (x / 10) % 3 == 0);
        else if (disc || (x / 20 + y / 20) % 3 == 0)
          host.Layer().GetTile32().SetPixel(
              x, y, disc ? 0xFFE03020u : 0xFF000000u | uint32_t(x * 255 / kW) << 16 | 0x8040u);
      }
    ScriptModal(
        sheet.form,
        [&](QDialog& form) {
          sheet.play();
          // Lets Qt deliver the events still waiting after the controls moved, before the form is
          // grabbed.
          QApplication::processEvents();
          save(form.grab().toImage(), sheet.file);
        },
        mrCancel);
    sheet.show();
  }
  // Cloud and sand, 32 bits between two colours and 8 bits between two
  // densities (drawn as black ink), side by side.
  constexpr int kSide = 256;
  // Four squares of 256 with three gaps of 10 between them.
  QImage patterns(4 * kSide + 30, kSide, QImage::Format_ARGB32);
  patterns.fill(0xFF808080);
  for (int i = 0; i < 4; ++i) {
    // Seeding again on each pass gives all four patterns the same start and makes the pictures
    // repeatable.
    SetPatternSeed(2024);
    TFilterArea area;
    area.rect = NRECT(0, 0, kSide, kSide);
    CImage32 out(kSide, kSide);
    out.Fill(0xFFFFFFFF);
    if (i < 2) {
      CImageTile32 tiles;
      tiles.Resize(kSide, kSide);
      ASSERT_TRUE(i == 0 ? CloudPattern32(&area, tiles, 0xFF203080, 0xFFF0F0FF)
                         : SandPattern32(&area, tiles, 0xFF806020, 0xFFFFF0C0));
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) out.SetPixel(x, y, tiles.GetPixel(x, y));
    } else {
      CImageTile8 tiles;
      tiles.Resize(kSide, kSide);
      ASSERT_TRUE(i == 2 ? CloudPattern8(&area, tiles, 255, 0)
                         : SandPattern8(&area, tiles, 255, 0));
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          // Density 255 is full ink, so it is turned round to 0, black, for the picture.
          const uint32_t v = 255 - tiles.GetPixel(x, y);
          out.SetPixel(x, y, 0xFF000000u | v * 0x010101u);
        }
    }
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        patterns.setPixel(i * (kSide + 10) + x, y, out.GetPixel(x, y));
  }
  save(patterns, "filter_patterns_cloud_sand");
}

}  // namespace
}  // namespace gesk
