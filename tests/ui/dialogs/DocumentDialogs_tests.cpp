// The document dialogs driven as a user would (typing, picking units,
// clicking and dragging) and read back as their callers read them.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "DialogDocHost.h"
#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "docfile/PackedDocument.h"
#include "document/MangaControl.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "filters/Dither.h"
#include "ops/EditHost.h"
#include "platform/Platform.h"
#include "support/QtTestApp.h"
#include "support/ReplaceFileFaults.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/GridSetWin.h"
#include "ui/dialogs/KomaDivWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/MoveItemWin.h"
#include "ui/dialogs/MoveWin.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/dialogs/PixelAmount.h"
#include "ui/dialogs/RasterizeOptionWin.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"
#include "ui/dialogs/SelectBorderWin.h"
#include "ui/dialogs/SelectExtendWin.h"
#include "ui/dialogs/SelectModeWin.h"
#include "ui/dialogs/SelectRangeWin.h"
#include "ui/dialogs/SleepPSDWin.h"
#include "ui/dialogs/SnapNameWin.h"

namespace gesk {
namespace {

// Holds one test's application object, dialogs and document. The dialogs and several hooks are
// globals, so the order of setup and teardown matters: the forms are made once the application
// exists, and the globals are unhooked before the objects they point to are gone.
class DocumentDialogs : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so app already exists here; Qt widgets cannot
  // be built without an application object.
  DocumentDialogs() { CreateDialogForms(); }
  // Runs after the test body, whose local CConfigFile has already gone, so the settings pointer is
  // cleared before the forms are destroyed. The host is unhooked while it is still alive. Clearing
  // the scripts keeps an unused one from answering a dialog in the next test.
  ~DocumentDialogs() override {
    SetFilterHost(nullptr);
    SetDialogSettings(nullptr, "", "");
    DestroyDialogForms();
    ClearModalScripts();
  }
  // A second call in one test frees the earlier document, so a form given the old engine through
  // Prepare must be prepared again.
  void Open(int w, int h, int dpi) {
    host = std::make_unique<CDocHost>(w, h, dpi);
    SetFilterHost(host.get());
  }
  // Selecting first makes the first key replace the old text. The keys arrive one at a time, so a
  // form that recalculates on each change also sees the partial values: "300" passes through "3"
  // and "30".
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
  // sent by hand to reach handlers connected to it.
  static void Pick(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  // Declared before host and therefore destroyed after it.
  CQtTestApp app;
  std::unique_ptr<CDocHost> host;
};

QString Status(const TFormNew& form) { return form.StatusBar->currentMessage(); }

TEST_F(DocumentDialogs, NewPagePresetsUnitsAndResolution) {
  TFormNew& form = *FormNew;
  Pick(form.ComboBoxType, 9);  // A4
  EXPECT_EQ(form.EditWidth->text(), "21.0");
  EXPECT_EQ(form.ComboBoxX->currentIndex(), 1);
  // 21.0 cm / 2.54 * 600 dpi is 4960.6, rounded to 4961; the 29.7 cm height gives 7015.7, rounded
  // to 7016.
  EXPECT_EQ(Status(form), "4961 * 7016 pixel");
  EXPECT_EQ(form.ComboBoxType->currentIndex(), 9);

  // A new resolution halves a centimetre size, and drops the preset.
  Type(form.ComboBoxDpi->lineEdit(), "300");
  // Worked out again from the centimetres, not from the earlier pixels: 21.0 / 2.54 * 300 is
  // 2480.3, and 29.7 cm gives 3507.9.
  EXPECT_EQ(Status(form), "2480 * 3508 pixel");
  EXPECT_EQ(form.ComboBoxType->currentIndex(), -1);

  // A typed pixel size stays when the resolution changes.
  Pick(form.ComboBoxX, 0);
  // Both units go to pixels before the sizes are typed, so that the numbers below are read as
  // pixels on either side.
  Pick(form.ComboBoxY, 0);
  Type(form.EditWidth, "1000");
  Type(form.EditHeight, "1500");
  Type(form.ComboBoxDpi->lineEdit(), "600");
  EXPECT_EQ(Status(form), "1000 * 1500 pixel");
  // Text that is no number is ignored, here and for the resolution.
  Type(form.EditWidth, "abc");
  Type(form.ComboBoxDpi->lineEdit(), "x");
  EXPECT_EQ(Status(form), "1000 * 1500 pixel");
  // Puts a valid resolution back in place of the "x" before the form is accepted.
  Type(form.ComboBoxDpi->lineEdit(), "600");

  // The answer is queued before ShowModal, which then ends with OK without waiting for a person.
  // The pixel sizes are read from the form afterwards, as a caller would.
  ScriptModalOk("FormNew");
  ASSERT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.pixelWidth, 1000);
  EXPECT_EQ(form.pixelHeight, 1500);
}

// Checks the recent list: newest first, no duplicates, at most 32 entries. In the values given to
// Add, unit 1 is shown as cm and unit 0 as pixel.
TEST_F(DocumentDialogs, NewPageRecentStyles) {
  TFormNew& form = *FormNew;
  form.styles.Clear();
  form.styles.Add({25.8, 36.4, 1, 1, 600});
  form.styles.Add({2000, 1000, 0, 0, 350});
  form.styles.Add({25.8, 36.4, 1, 1, 600});
  form.FillStyleList();
  // The third Add equals the first, so it makes no new row but moves that style to the top, ahead
  // of the 2000 * 1000 one.
  ASSERT_EQ(form.ListBoxStyle->count(), 2);
  EXPECT_EQ(form.ListBoxStyle->item(0)->text(), "25.80 cm * 36.40 cm / 600 dpi");
  EXPECT_EQ(form.ListBoxStyle->item(1)->text(), "2000 pixel * 1000 pixel / 350 dpi");
  // The 33rd different style drops the oldest.
  for (int i = 0; i < 31; ++i) form.styles.Add({double(100 + i), 100, 0, 0, 600});
  // The two styles already there and 31 new ones make 33. The 2000 * 1000 style was the oldest and
  // falls out, which leaves 25.8 last at index 31 and the final width, 100 + 30, at index 0.
  ASSERT_EQ(form.styles.GetCount(), 32);
  EXPECT_EQ(form.styles.GetItem(31).width, 25.8);
  EXPECT_EQ(form.styles.GetItem(0).width, 130);

  // A click takes the style; Delete removes it.
  form.styles.Clear();
  form.styles.Add({25.8, 36.4, 1, 1, 300});
  form.FillStyleList();
  form.ListBoxStyle->setCurrentRow(0);
  // setCurrentRow only moves the selection and emits no click, so the click handler is called
  // directly.
  form.ListBoxStyleClick();
  EXPECT_EQ(form.ComboBoxDpi->currentText(), "300");
  // 25.8 / 2.54 * 300 is 3047.2 and 36.4 / 2.54 * 300 is 4299.2, both rounded down.
  EXPECT_EQ(Status(form), "3047 * 4299 pixel");
  EXPECT_TRUE(form.ButtonDelete->isEnabled());
  QTest::keyClick(form.ListBoxStyle, Qt::Key_Delete);
  EXPECT_EQ(form.ListBoxStyle->count(), 0);
  EXPECT_FALSE(form.ButtonDelete->isEnabled());
}

TEST_F(DocumentDialogs, NewPagePreviewDrawsACentimetreGrid) {
  TFormNew& form = *FormNew;
  Pick(form.ComboBoxX, 0);
  Pick(form.ComboBoxY, 0);
  Type(form.EditWidth, "2000");
  Type(form.EditHeight, "2000");
  Type(form.ComboBoxDpi->lineEdit(), "600");
  // The square page is 121 wide, centred from y = 16; grid lines are bluer
  // than the white page around them.
  const CImage32& p = form.preview;
  // The middle row of the 121-pixel page. The scan has to run between two horizontal lines, since
  // on such a line the pixels would count as vertical ones.
  const int y = 16 + 60;
  int vertical = 0;
  for (int x = 0; x < p.Width(); ++x) {
    const uint32_t c = p.Pixels()[y * p.Width() + x];
    // Compares the low byte, blue, with bits 16 to 23, red. White and grey have the two equal and
    // so are not counted.
    if ((c & 255) > ((c >> 16) & 255)) ++vertical;
  }
  int horizontal = 0;
  for (int row = 0; row < p.Height(); ++row) {
    // Column 3 lies close to the left edge, clear of the vertical lines, for the same reason as
    // the row above.
    const uint32_t c = p.Pixels()[row * p.Width() + 3];
    if ((c & 255) > ((c >> 16) & 255)) ++horizontal;
  }
  EXPECT_EQ(vertical, 9);
  EXPECT_EQ(horizontal, 9);
}

TEST_F(DocumentDialogs, NewPageTemplatesAndStyleFileKeptWhenDamaged) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "template");
  {
    // The inner block ends the engine and its system once the template is written, so the form has
    // only the file to read.
    CMangaSystem system;
    CMangaEngine page(nullptr, &system);
    ASSERT_TRUE(page.NewCanvas(300, 200, kLayer32));
    page.GetLayer(0)->GetTile32().SetPixel(0, 0, 0xFF000000);
    ASSERT_TRUE(WritePackedDocument(page, dir / "template/Page.KVP", nullptr));
  }
  // This text file must not show up in the template list, while the broken .kvp after it must,
  // because its contents are unreadable but its name fits. That makes the two rows expected below.
  TempDir::Write(dir / "template/notes.txt", "x");
  TempDir::Write(dir / "template/Broken.kvp", "kvxpack but not really");
  // "1x" is no number, so loading must treat this style file as damaged.
  TempDir::Write(dir / "style.xml", "<Styles><Style width=\"1x\"/></Styles>");
  CConfigFile config;
  SetDialogSettings(&config, dir.Path().string(), (dir.Path() / "template").string());
  TFormNew& form = *FormNew;
  form.LoadSettings();
  // The damaged file stays available under a second name, and SaveSettings at the end of the test
  // can write style.xml anew.
  EXPECT_TRUE(std::filesystem::exists(dir / "style.xml.bak"));

  form.PageControl->setCurrentWidget(form.TabSheetTemplate);
  // The form is never shown in this test, so its activation handler is called by hand.
  form.FormActivate();
  ASSERT_EQ(form.ListBoxTemplate->count(), 2);
  // Finds a row by its text, so the test does not depend on the order of the list; -1 means the
  // name is absent.
  const auto row = [&](const char* name) {
    for (int i = 0; i < form.ListBoxTemplate->count(); ++i)
      if (form.ListBoxTemplate->item(i)->text() == name) return i;
    return -1;
  };
  ASSERT_GE(row("Page.KVP"), 0);
  ASSERT_GE(row("Broken.kvp"), 0);
  // On the template page OK needs a chosen template, and nothing is selected yet.
  EXPECT_FALSE(form.BitBtnOk->isEnabled());
  form.ListBoxTemplate->setCurrentRow(row("Page.KVP"));
  form.ListBoxTemplateClick();
  EXPECT_TRUE(form.BitBtnOk->isEnabled());
  EXPECT_EQ(Status(form), "300 * 200 pixel");
  // The thumbnail lies centred over the grey box.
  EXPECT_EQ(form.preview2.Pixels()[0], 0xFF707070u);
  EXPECT_NE(form.preview2.Pixels()[76 * form.preview2.Width() + 60], 0xFF707070u);
  // A template whose thumbnail cannot be read shows an empty grey box and
  // not the size of the one chosen before.
  form.ListBoxTemplate->setCurrentRow(row("Broken.kvp"));
  form.ListBoxTemplateClick();
  for (int i = 0; i < form.preview2.Width() * form.preview2.Height(); ++i)
    ASSERT_EQ(form.preview2.Pixels()[i], 0xFF707070u) << i;
  EXPECT_NE(Status(form), "300 * 200 pixel");
  form.ListBoxTemplate->setCurrentRow(row("Page.KVP"));
  form.ListBoxTemplateClick();
  EXPECT_EQ(form.GetTemplatePath(), dir / "template/Page.KVP");
  std::filesystem::remove(dir / "template/Page.KVP");
  // The path is checked when it is asked for: the row is still selected, but its file has gone, so
  // the answer is empty.
  EXPECT_EQ(form.GetTemplatePath(), "");

  // The settings come back at the next start.
  form.PageControl->setCurrentWidget(form.TabSheetSize);
  Pick(form.ComboBoxType, 0);
  form.SaveSettings();
  // Starts at a value that is no unit index, so the 1 (centimetres) expected below can only come
  // from the saved settings.
  int32_t unit = -1;
  EXPECT_TRUE(config.GetNum("NewWindow", "UnitX", unit));
  EXPECT_EQ(unit, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "style.xml"));
}

// Page styles that cannot be saved at closing are named; the file there
// stays as it was.
TEST_F(DocumentDialogs, NewPageStylesThatCannotBeSavedAreNamed) {
  CHeadlessPlatform headless;
  // Sends message boxes to the headless recorder for the length of the test. Being declared after
  // headless, the scope ends before the services it refers to.
  CPlatformScope scope(headless.Services());
  TempDir dir;
  const std::string styles = "<Styles><Style width=\"100\" height=\"200\"/></Styles>";
  TempDir::Write(dir / "style.xml", styles);
  CConfigFile config;
  SetDialogSettings(&config, dir.Path().string() + "/", "");
  FormNew->LoadSettings();
  {
    // Makes every rename fail until the closing brace. The new text therefore never takes the
    // place of the old file, whose contents are compared below.
    ScopedReplaceFault full(EReplaceCall::kRename, ScopedReplaceFault::kEvery);
    FormNew->SaveSettings();
  }
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  const std::string told = headless.messageBox.Calls()[0].text;
  // rfind with position 0 can match only at the start, so this tests for a prefix. The message
  // table is Shift-JIS and is converted before the comparison.
  EXPECT_EQ(told.rfind(SjisToUtf8(GetMessageText(12)), 0), 0u) << told;
  EXPECT_NE(told.find(dir / "style.xml"), std::string::npos) << told;
  EXPECT_EQ(TempDir::ReadText(dir / "style.xml"), styles);
  // The fault has ended, so this save goes through and the number of messages stays at one.
  FormNew->SaveSettings();
  EXPECT_EQ(headless.messageBox.Calls().size(), 1u);
}

// The corner is where the new canvas begins in the old one's coordinates, negative when the canvas
// grows. Anchors count row by row through a 3 by 3 box: 0 is top left, 4 the centre, 8 bottom
// right. Growing 1000 to 1200 gives -200 / 2 = -100 at the centre and the full -200 at bottom
// right; shrinking 1001 to 500 gives 501 / 2, cut to 250.
TEST_F(DocumentDialogs, CanvasSizeCornerAndAnchorBox) {
  struct TCase {
    int oldW, oldH, newW, newH, anchor, x, y;
  };
  const TCase cases[] = {{1000, 800, 1200, 1000, 4, -100, -100},
                         {1000, 800, 1200, 1000, 8, -200, -200},
                         {1000, 800, 1200, 1000, 0, 0, 0},
                         {1001, 1001, 500, 500, 4, 250, 250}};
  TFormResize2& form = *FormResize2;
  for (const TCase& c : cases) {
    Open(c.oldW, c.oldH, 600);
    form.Prepare(&host->doc.engine, "size");
    form.anchor = c.anchor;
    Type(form.EditWidth, QString::number(c.newW));
    Type(form.EditHeight, QString::number(c.newH));
    // Set to 1 so that the zeros expected for anchor 0 must have been written by GetNewCorner.
    int32_t x = 1, y = 1;
    form.GetNewCorner(x, y);
    EXPECT_EQ(x, c.x) << c.oldW << " anchor " << c.anchor;
    EXPECT_EQ(y, c.y);
  }
  // The right end of the top row is the third cell, index 2.
  QTest::mouseClick(form.PaintBox, Qt::LeftButton, {}, QPoint(59, 0));
  EXPECT_EQ(form.anchor, 2);
  // Units stay apart; the aspect box ties them.
  Open(1000, 500, 600);
  form.Prepare(&host->doc.engine, "size");
  Pick(form.ComboBoxX, 2);
  // With the aspect box clear, choosing inches for the width leaves the height in pixels.
  EXPECT_EQ(form.ComboBoxY->currentIndex(), 0);
  form.CheckBoxAspect->setChecked(true);
  Pick(form.ComboBoxX, 0);
  Type(form.EditWidth, "2000");
  // The document is 1000 by 500, so a width of 2000 asks for 2000 * 500 / 1000.
  EXPECT_EQ(form.EditHeight->text(), "1000");
  ScriptModalOk("FormResize2");
  ASSERT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.PixelWidth(), 2000);
  EXPECT_EQ(form.PixelHeight(), 1000);
}

TEST_F(DocumentDialogs, ResampleKeepsAspectAndTiesUnits) {
  Open(1000, 500, 600);
  TFormResample& form = *FormResample;
  form.Prepare(&host->doc.engine, 1000, 500, 600, 0, "res");
  Type(form.EditWidth, "500");
  EXPECT_EQ(form.EditHeight->text(), "250");
  // One unit for both sides.
  Pick(form.ComboBoxX, 1);
  EXPECT_EQ(form.ComboBoxY->currentIndex(), 1);
  // A resolution that is no number converts at 600.
  Type(form.EditDpi, "zz");
  EXPECT_EQ(form.GetDpi(), 600);
  // With the ratio released, the new width leaves the height alone. 2.54 cm at the fallback of 600
  // dpi is 600 pixels, and the height is still the 250 worked out above.
  form.CheckBoxAspect->setChecked(false);
  Type(form.EditWidth, "2.54");
  ScriptModalOk("FormResample");
  ASSERT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.PixelWidth(), 600);
  EXPECT_EQ(form.PixelHeight(), 250);
}

// Clockwise turns are stored as negative radians, while the edit box shows plain degrees and the
// check box gives the direction. Clicking that box flips the sign of the angle, and text that is
// no number leaves it unchanged.
TEST_F(DocumentDialogs, RotationByNumberAndByDrag) {
  TFormRot& form = *FormRot;
  Type(form.EditDeg, "90");
  EXPECT_DOUBLE_EQ(form.angle, -std::numbers::pi / 2);
  form.CheckBoxClock->click();
  EXPECT_DOUBLE_EQ(form.angle, std::numbers::pi / 2);
  Type(form.EditDeg, "?");
  EXPECT_DOUBLE_EQ(form.angle, std::numbers::pi / 2);

  // A quarter turn clockwise on the screen, from the right to below.
  form.angle = 0;
  // The first move, with no button held, sets the direction the drag starts from; the second, with
  // it held, turns by the difference. Seen from (150, 150), the two points lie to the right and
  // below.
  form.PaintBoxMouseMove(250, 150, false);
  form.PaintBoxMouseMove(150, 250, true);
  EXPECT_EQ(form.EditDeg->text(), "90.0");
  EXPECT_DOUBLE_EQ(form.angle, -std::numbers::pi / 2);
}

TEST_F(DocumentDialogs, AmountLabelsAndMove) {
  Open(100, 100, 600);
  TFormSelectExtend& form = *FormSelectExtend;
  form.UpDownPixel->setValue(10);
  // 10 pixels / 600 dpi * 25.4 is 0.423 mm; at 350 dpi, further down, it is 0.726 mm.
  EXPECT_EQ(form.LabelMm->text(), "( 0.42 mm )");
  host->doc.engine.SetDpi(350);
  // The form is told to read the resolution again, since the change was made on the engine and not
  // through the dialog.
  form.UpdateMmLabel();
  EXPECT_EQ(form.LabelMm->text(), "( 0.73 mm )");
  form.UpDownPixel->setValue(500);
  // The control limits the amount to its maximum, so 500 becomes 100.
  EXPECT_EQ(form.UpDownPixel->value(), 100);

  TFormMove& move = *FormMove;
  move.Prepare(600);
  // Unit 2 is inches, so 1 at the prepared 600 dpi is a move of 600 pixels. Going back to pixels
  // converts the text as well as the unit.
  Pick(move.ComboBoxX, 2);
  Type(move.EditX, "1");
  EXPECT_DOUBLE_EQ(move.MoveX(), 600);
  Pick(move.ComboBoxX, 0);
  EXPECT_EQ(move.EditX->text(), "600");
}

TEST_F(DocumentDialogs, SelectModeSlidersAndColourRangePreview) {
  TFormSelectMode& mode = *FormSelectMode;
  // sliderValue carries the value in before ShowModal and the result out after it.
  mode.sliderValue[0] = 100;
  // The callback runs while the dialog is open, then the dialog closes with OK.
  ScriptModalOk("FormSelectMode", [](QDialog&) {
    // Dragging the first knob to the far left.
    FormSelectMode->sliders[0].MouseDown(140, 10);
    // The x lies left of the slider, so the value must stop at 0 and not turn negative.
    FormSelectMode->sliders[0].MouseMove(-50, 10);
    FormSelectMode->sliders[0].MouseUp();
  });
  ASSERT_EQ(mode.ShowModal(), mrOk);
  EXPECT_EQ(mode.sliderValue[0], 0);
  // The sliders look like the program's other opacity sliders: tinted up
  // to the value, a 2-pixel red line at it.
  mode.sliders[1].SetValue(0, 100);
  mode.Redraw();
  const CImage32& bar = mode.sliderImages[1];
  // The values 0 to 255 spread over 145 pixels: 100 * 145 / 255 is 56.9, cut to 56. Columns 56 and
  // 57 are then the red line, and 58 is white again.
  const int at = int(100 * 145 / 255.0);
  EXPECT_EQ(bar.GetPixel(at, 10), 0xFFFF0000u);
  EXPECT_EQ(bar.GetPixel(at + 1, 10), 0xFFFF0000u);
  EXPECT_EQ(bar.GetPixel(at + 2, 10), 0xFFFFFFFFu);
  EXPECT_NE(bar.GetPixel(at / 2, 10), 0xFFFFFFFFu);
  // Red stays at 255 in the filled part while the colour is not white, so the tint comes from
  // lowering the other channels.
  EXPECT_EQ(bar.GetPixel(at / 2, 10) & 0xFF0000u, 0xFF0000u);
  EXPECT_EQ(mode.LabelAlpha[1]->text(), "100");

  Open(1000, 2000, 600);
  TFormSelectRange& range = *FormSelectRange;
  range.BuildPreview();
  range.DrawPreview();
  // The 1000 by 2000 page is scaled by 0.12 to fit a height of 240. The 120-pixel width then
  // leaves 60 free on each side of a 240-pixel box, which is offsetX.
  EXPECT_EQ(range.mask.Width(), 120);
  EXPECT_EQ(range.mask.Height(), 240);
  EXPECT_EQ(range.offsetX, 60);
  EXPECT_EQ(range.offsetY, 0);
  const QPoint box = range.PaintBox->mapTo(&range, QPoint(0, 0));
  int32_t x = 0, y = 0;
  // ToCanvas takes form coordinates, hence the paint box origin. Past the offset of 60, the point
  // is 60 / 0.12 = 500 across and 120 / 0.12 = 1000 down.
  range.ToCanvas(box.x() + 60 + 60, box.y() + 120, x, y);
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 1000);
  range.UpdateCursor(box.x() + 100, box.y() + 100, true, true);
  EXPECT_EQ(range.cursor, TFormSelectRange::kCursorMinus);
  range.UpdateCursor(box.x() + 100, box.y() + 100, true, false);
  EXPECT_EQ(range.cursor, TFormSelectRange::kCursorPlus);
  // x = 10 lies in the empty strip left of the picture, which begins at 60, so the plain cursor
  // returns.
  range.UpdateCursor(box.x() + 10, box.y() + 100, false, false);
  EXPECT_EQ(range.cursor, TFormSelectRange::kCursorDefault);
  // Keys over the two buttons are the form's: held with Shift there, the
  // cursor over the picture turns into the adding one, and Space presses
  // neither button.
  range.show();
  // Key events carry no pointer position, so the form must remember this one to choose a cursor
  // when a key changes.
  range.FormMouseMove(box.x() + 100, box.y() + 100, false, false);
  for (QPushButton* button : {range.BitBtnOk, range.BitBtnCancel}) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    QCoreApplication::sendEvent(button, &down);
    EXPECT_EQ(range.cursor, TFormSelectRange::kCursorPlus);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &up);
    EXPECT_EQ(range.cursor, TFormSelectRange::kCursorRange);
    // A focused QPushButton is normally pressed by Space, which here would close the form; that it
    // is still visible shows the key was kept from the button.
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(range.isVisible()) << button->objectName().toStdString();
  }
  range.hide();

  // A click picks the colour under it into the picture: the top half is red.
  CImageTile32& page = host->doc.engine.GetLayer(0)->GetTile32();
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x) page.SetPixel(x, y, 0xFFFF0000);
  // The pixels were written straight into the tile, so the layer is refreshed before the click
  // reads from the picture.
  host->doc.engine.GetLayer(0)->RefreshAll();
  // 40 pixels into the picture and 20 down is about (333, 166) on the page, inside the red half.
  QTest::mouseClick(&range, Qt::LeftButton, {}, QPoint(box.x() + 100, box.y() + 20));
  // Mask row 10 is page row 83, which is red, and row 200 is page row 1666, still unpainted.
  // Column 60 is the middle of the page.
  EXPECT_EQ(range.mask.RowAddress(10)[60], 255);
  EXPECT_EQ(range.mask.RowAddress(200)[60], 0);
}

TEST_F(DocumentDialogs, SettingDialogs) {
  TFormExport& exp = *FormExport;
  // 79 and 80 are the two sides of the limit: below 80 the value is shown in red.
  exp.TrackBarJpeg->setValue(79);
  EXPECT_EQ(exp.LabelJpegValue->text(), "79%");
  EXPECT_EQ(exp.LabelJpegValue->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  exp.TrackBarJpeg->setValue(80);
  EXPECT_NE(exp.LabelJpegValue->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  TFormKomaDiv& koma = *FormKomaDiv;
  koma.UpDownRow->setValue(1);
  koma.UpDownColumn->setValue(1);
  // One row by one column divides nothing, so OK is held back until either count exceeds one.
  EXPECT_FALSE(koma.BitBtnOk->isEnabled());
  koma.UpDownRow->setValue(2);
  EXPECT_TRUE(koma.BitBtnOk->isEnabled());
  koma.UpDownRow->setValue(1);
  koma.UpDownColumn->setValue(3);
  int lines = 0;
  // Three columns need two dividing lines. The outermost pixels are skipped so that the frame's
  // own sides are not counted.
  for (int x = 1; x < koma.preview.Width() - 1; ++x)
    if (koma.preview.Pixels()[40 * koma.preview.Width() + x] == 0xFF000000u) ++lines;
  EXPECT_EQ(lines, 2);
  // Each margin parses on its own.
  koma.EditFrameMarginX->setText("x");
  koma.EditFrameMarginY->setText("7");
  int32_t mx = -1, my = -1;
  koma.ReadMargins(mx, my);
  // The unreadable margin becomes 0 and does not stop the other from being read. Both start at -1,
  // so each result must have been written.
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(my, 7);

  TFormGridSet& grid = *FormGridSet;
  grid.EditWidthCm->setText("3");
  grid.ButtonResetCmClick();
  EXPECT_EQ(grid.EditWidthCm->text(), "1.0");

  TFormMoveItem& item = *FormMoveItem;
  item.ComboBox->addItems({"a", "b", "c"});
  // Set before the selection, because OK depends on comparing the two: moving an item to the group
  // it is already in is not offered.
  item.currentGroup = 1;
  item.ComboBox->setCurrentIndex(1);
  EXPECT_FALSE(item.BitBtnOk->isEnabled());
  item.ComboBox->setCurrentIndex(2);
  EXPECT_TRUE(item.BitBtnOk->isEnabled());
}

TEST_F(DocumentDialogs, DitherRebuildsOnlyForAnotherResolution) {
  Open(100, 100, 600);
  TFormDither& form = *FormDither;
  CDither& dither = host->doc.system.GetDither();
  // Puts a 60-line screen at 600 dpi in place, so that the next expectations show what applying
  // the form changes.
  dither.SetScreen(60, 600);
  dither.SetMode(0);
  form.ApplyToDocument(&host->doc.engine, false);
  EXPECT_EQ(dither.GetDpi(), 600);
  host->doc.engine.SetDpi(350);
  form.ApplyToDocument(&host->doc.engine, false);
  EXPECT_EQ(dither.GetDpi(), 350);
  // Only the resolution followed the document; the number of lines is kept.
  EXPECT_EQ(dither.GetLines(), 60);
  form.ComboBoxStyle->setCurrentIndex(2);
  // The line count has no use in this style, so its box is disabled, and applying passes the style
  // index on as the dither mode.
  EXPECT_FALSE(form.ComboBoxHalftoneLine->isEnabled());
  form.ApplyToDocument(&host->doc.engine, false);
  EXPECT_EQ(dither.GetMode(), 2);
}

TEST_F(DocumentDialogs, BatchWindowQueueAndCancelledExport) {
  TFormSleepPSD& form = *FormSleepPSD;
  form.AddDroppedFiles({"/a/x.kvp", "/a/x.kvp", "/a/X.kvp", "/a/y.kvxbin", "/a/z.kvx"});
  // The second "/a/x.kvp" adds no row; five dropped names leave three.
  ASSERT_EQ(form.ListBox->count(), 3);
  EXPECT_TRUE(form.BitBtnExport->isEnabled());
  EXPECT_TRUE(form.ButtonClear->isEnabled());

  int exports = 0;
  // The export asks for its hooks when it really starts, so the counter shows whether a cancelled
  // run got that far.
  form.exportHooks = [&exports] {
    ++exports;
    return TBatchPsdHooks();
  };
  // An empty string stands for a cancelled folder choice. The second attempt picks a folder and
  // cancels at the options dialog; neither may start an export or empty the queue.
  form.chooseFolder = [] { return std::string(); };
  form.BitBtnExport->click();
  form.chooseFolder = [] { return std::string("/tmp/"); };
  ScriptModal("FormPSDOption", {}, mrCancel);
  form.BitBtnExport->click();
  EXPECT_EQ(exports, 0);
  EXPECT_EQ(form.ListBox->count(), 3);
  EXPECT_TRUE(form.BitBtnExport->isEnabled());

  form.ButtonClearClick();
  EXPECT_EQ(form.ListBox->count(), 0);
  EXPECT_FALSE(form.BitBtnExport->isEnabled());
}

// Exports a .kvx that has no binary file beside it. The file is skipped, the user is told of it,
// and it leaves the queue.
TEST_F(DocumentDialogs, BatchWindowWarnsOnceOfAMissingBinaryPart) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  TempDir dir;
  const std::string lone = (dir.Path() / "lone.kvx").string();
  TempDir::Write(lone, "<xml/>");
  std::filesystem::create_directory(dir.Path() / "out");
  TFormSleepPSD& form = *FormSleepPSD;
  form.AddDroppedFiles({lone});
  // The hook holds a reference to dir, so it must not be called after this test body ends. The
  // path is handed over with a closing slash.
  form.chooseFolder = [&dir] { return (dir.Path() / "out").string() + "/"; };
  ScriptModalOk("FormPSDOption");
  form.BitBtnExport->click();
  int warnings = 0, lists = 0;
  // One pass counts two things: boxes with the warning text, and boxes that name the file whatever
  // else they say.
  for (const CHeadlessMessageBox::TCall& box : headless.messageBox.Calls()) {
    if (box.text.find("BINARY part not found!") != std::string::npos) ++warnings;
    if (box.text.find(lone) != std::string::npos) ++lists;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(lists, 2);  // the warning and the list of skipped files
  EXPECT_EQ(form.ListBox->count(), 0);
}

// With KV_SHEET_DIR set, every dialog is shown and saved as a picture for
// review by eye (run under xvfb, also with QT_SCALE_FACTOR=2).
TEST_F(DocumentDialogs, SheetOfEveryDialog) {
  const char* sheet = std::getenv("KV_SHEET_DIR");
  // Without the variable the test is skipped and not failed, so ordinary runs write no pictures.
  if (!sheet) GTEST_SKIP() << "KV_SHEET_DIR not set";
  Open(1000, 800, 600);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1000; ++x)
      if ((x / 50 + y / 50) % 2)
        host->doc.engine.GetLayer(0)->GetTile32().SetPixel(x, y, 0xFF3060A0);
  host->doc.engine.GetLayer(0)->RefreshAll();
  const auto save = [sheet](QWidget* form, const char* name) {
    form->show();
    // Showing a form queues layout and paint events, and handling those can queue more, so the
    // queue is run several times before the grab. The target folder must already exist, as saving
    // a picture does not create it.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    form->grab().save(QString(sheet) + "/" + name + ".png");
    form->hide();
  };
  Pick(FormNew->ComboBoxType, 9);
  save(FormNew, "new-size");
  FormNew->PageControl->setCurrentWidget(FormNew->TabSheetTemplate);
  save(FormNew, "new-template");
  FormResize2->Prepare(&host->doc.engine, "画像サイズの変更");
  Type(FormResize2->EditWidth, "1200");
  Type(FormResize2->EditHeight, "1000");
  save(FormResize2, "canvas-size");
  FormResample->Prepare(&host->doc.engine, 1000, 800, 600, 0, "画像解像度の変更");
  save(FormResample, "resample");
  FormRot->preview.FillChecker(0xFF3060A0, 0xFFFFFFFF, 32);
  FormRot->PaintBoxMouseMove(250, 150, false);
  // The drag is left unfinished on purpose, so the picture shows the form in the middle of a turn.
  FormRot->PaintBoxMouseMove(220, 230, true);
  save(FormRot, "rotation-mid-drag");
  for (int y = 100; y < 500; ++y)
    for (int x = 200; x < 700; ++x) host->doc.engine.GetMaskWorkTile().SetPixel(x, y, 255);
  // Built after the mask has been filled, so that the preview has a selection to show.
  FormSelectRange->BuildPreview();
  FormSelectRange->DrawPreview();
  save(FormSelectRange, "colour-range");
  // Only the names matter for this picture; nothing is exported, so the files need not exist.
  FormSleepPSD->AddDroppedFiles({"/home/user/comic/page01.kvp", "/home/user/comic/page02.kvx"});
  save(FormSleepPSD, "batch");
  FormSelectExtend->setWindowTitle("Extend Selected Region");
  FormSelectExtend->UpdateMmLabel();
  save(FormSelectExtend, "select-extend");
  save(FormSelectBorder, "select-border");
  FormSelectMode->sliders[0].SetValue(0, 128);
  FormSelectMode->Redraw();
  save(FormSelectMode, "select-mode");
  save(FormPSDOption, "psd-option");
  save(FormRasterizeOption, "rasterize-option");
  save(FormDither, "dither");
  FormExport->TrackBarJpeg->setValue(70);
  save(FormExport, "export");
  save(FormGridSet, "grid");
  FormKomaDiv->UpDownColumn->setValue(3);
  save(FormKomaDiv, "koma-div");
  save(FormMove, "move");
  save(FormMoveItem, "move-item");
  save(FormSnapName, "snap-name");
}

}  // namespace
}  // namespace gesk
