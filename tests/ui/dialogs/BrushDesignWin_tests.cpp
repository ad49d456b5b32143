// The brush designer driven offscreen: size arrows, the curve graph, styles
// and the script and bitmap files it installs.

#include "ui/dialogs/BrushDesignWin.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>

#include "base/TextConvert.h"
#include "brush/BrushBitmap.h"
#include "platform/MessageBoxHost.h"
#include "platform/Platform.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Runs the form with a headless platform, so message boxes are recorded and answered by the test,
// and with library folders inside a temporary directory.
class BrushDesign : public ::testing::Test {
 protected:
  BrushDesign() {
    // The folder names end in a slash because file names are simply appended to them.
    form.library.scriptFolder = dir / "script/";
    form.library.bitmapFolder = dir / "bitmap/";
    form.library.bitmap = &tip;
    std::filesystem::create_directories(form.library.scriptFolder);
    std::filesystem::create_directories(form.library.bitmapFolder);
  }
  double Width() const { return form.ComboBoxWidth->currentText().toDouble(); }

  // The order matters: the scope is built from the platform and the form needs the application, so
  // the form is built last and destroyed first.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CMangaBrushBitmap tip;
  TFormBrushDesign form;
};

TEST_F(BrushDesign, SizeArrowsAndTheRoundFloor) {
  const struct {
    const char* text;
    int d;
    double expected;
  } cases[] = {{"9.5", 1, 10},  {"10", 1, 11},    {"31", -1, 28},
               {"100", 1, 105}, {"200", -1, 190}, {"500", 1, 500}};
  CBrushInfo pen;
  for (const auto& c : cases) {
    // Loading the pen again gives each case the same starting state.
    form.SetBrush(pen);
    form.ComboBoxWidth->setEditText(c.text);
    form.UpDownSizeClick(c.d);
    EXPECT_DOUBLE_EQ(Width(), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(form.working.width, c.expected) << c.text;
  }
  CBrushInfo round;
  round.SetKindRound();
  form.SetBrush(round);
  form.ComboBoxWidth->setEditText("21");
  // The first click goes from 21 to 20, the second must stay there, as a round brush does not step
  // below 20.
  form.UpDownSizeClick(-1);
  form.UpDownSizeClick(-1);
  EXPECT_DOUBLE_EQ(Width(), 20);
  // Text that is no number changes nothing.
  form.ComboBoxWidth->setEditText("abc");
  form.UpDownSizeClick(1);
  EXPECT_EQ(form.ComboBoxWidth->currentText(), "abc");
  EXPECT_DOUBLE_EQ(form.working.width, 20);
  // A huge typed size steps to the largest one.
  form.ComboBoxWidth->setEditText("1e300");
  form.UpDownSizeClick(-1);
  EXPECT_DOUBLE_EQ(form.working.width, 500);
}

TEST_F(BrushDesign, CurveGraphSetsTheExponent) {
  form.SetBrush(CBrushInfo());
  const struct {
    int x;
    double control;
  } cases[] = {{0, 0.01}, {40, 1.0}, {79, 3.925}};
  // The middle of the graph, x = 40, is the neutral exponent 1. The left edge stops at 0.01 rather
  // than zero, and 79 is the last column inside.
  for (const auto& c : cases) {
    form.FormMouseDown(c.x, 10, 0);
    form.FormMouseUp();
    EXPECT_DOUBLE_EQ(form.working.control, c.control) << c.x;
  }
  // A right click resets it without a new preview.
  form.previewImage.Fill(0xFF123456u);
  form.FormMouseDown(10, 10, 1);
  EXPECT_DOUBLE_EQ(form.working.control, 1.0);
  EXPECT_EQ(form.previewImage.GetPixel(200, 80), 0xFF123456u);
  // Outside the graph: nothing.
  form.FormMouseDown(80, 10, 0);
  // The right click above had no mouse up, so this also shows that it started no drag.
  EXPECT_FALSE(form.curveDrag);
}

TEST_F(BrushDesign, StylesPresetsAndOk) {
  CBrushInfo odd;
  odd.kind = kBrushOffsetCopy;  // a kind without a style opens as pen
  form.SetBrush(odd);
  EXPECT_EQ(form.ComboBoxType->currentIndex(), 0);

  CBrushInfo pen;
  pen.width = 10;
  form.SetBrush(pen);
  form.ComboBoxType->setCurrentIndex(5);  // round
  // The handler is called by hand after the index is set.
  form.ComboBoxTypeSelect();
  // Choosing the style raises the working width to 20 but leaves the "10" in the text field, and
  // GetBrush takes its width from that text.
  EXPECT_DOUBLE_EQ(form.working.width, 20);
  EXPECT_DOUBLE_EQ(form.working.minR, 0.6);
  EXPECT_EQ(form.ComboBoxWidth->currentText(), "10");
  EXPECT_DOUBLE_EQ(form.minSlider.GetValue(0), 0);
  CBrushInfo out;
  form.GetBrush(out);
  EXPECT_EQ(out.kind, kBrushRound);
  EXPECT_DOUBLE_EQ(out.width, 10);  // the text's number
  EXPECT_DOUBLE_EQ(out.R, 10);
}

TEST_F(BrushDesign, ScriptsAreTestedAndCopiedOnlyOnOk) {
  const std::string bad = dir / "bad.bs", good = dir / "good.bs";
  // The script is valid Lua and fails only when main is called, so it has to be run to be refused.
  TempDir::Write(bad, "function main() error('x') end\n");
  TempDir::Write(good, "function main(x, y, p) end\n");
  CBrushInfo b;
  b.SetKindProgram();
  form.SetBrush(b);
  // Stands in for the file dialog and answers with a fixed path.
  form.chooseFile = [&](const QString&) { return bad; };
  form.ButtonClick();
  EXPECT_FALSE(form.BitBtnOk->isEnabled());
  EXPECT_EQ(platform.messageBox.Calls().back().icon, 2);
  EXPECT_TRUE(form.working.scriptFile.empty());
  EXPECT_FALSE(std::filesystem::exists(form.library.scriptFolder + "bad.bs"));
  // The refused script left OK disabled; a key in the name field enables it again.
  form.EditName->setText("x");
  form.EditNameKeyUp();
  EXPECT_TRUE(form.BitBtnOk->isEnabled());

  form.chooseFile = [&](const QString&) { return good; };
  form.ButtonClick();
  EXPECT_EQ(form.EditName->text(), "good");
  EXPECT_FALSE(std::filesystem::exists(form.library.scriptFolder + "good.bs"));
  CBrushInfo out;
  // Copying happens here and not at the choice of the file. The brush then holds the bare file
  // name, relative to the library folder.
  ASSERT_TRUE(form.GetBrush(out));
  EXPECT_EQ(out.scriptFile, "good.bs");
  EXPECT_TRUE(std::filesystem::exists(form.library.scriptFolder + "good.bs"));
  // A missing library file is named when the brush opens again.
  std::filesystem::remove(form.library.scriptFolder + "good.bs");
  form.SetBrush(out);
  EXPECT_TRUE(form.LabelFile->text().startsWith("ファイルが存在しません"));
  EXPECT_TRUE(form.working.scriptFile.empty());
}

TEST_F(BrushDesign, AFailedCopyKeepsTheOldFileName) {
  const std::string image = dir / "dot.png";
  TempDir::Write(image, "x");
  // A directory with the target's name makes the copy fail without depending on file permissions.
  std::filesystem::create_directories(form.library.bitmapFolder + "dot.png");  // in the way
  CBrushInfo b;
  b.SetKindBitmap();
  b.bitmapFile = "old.png";
  form.SetBrush(b);
  // Accepts the file although its content is no picture, so the test gets as far as the copy.
  form.library.loadBitmap = [](const std::string&) { return true; };
  form.chooseFile = [&](const QString&) { return image; };
  // Answers are queued beforehand because the message box cannot wait for the test.
  platform.messageBox.QueueAnswer(kMessageAnswerOk);  // replace "dot.png"
  form.ButtonClick();
  // b is both the brush that was opened and the output, so its old file name must survive the
  // failure.
  EXPECT_FALSE(form.GetBrush(b));
  EXPECT_EQ(b.bitmapFile, "old.png");
  EXPECT_EQ(platform.messageBox.Calls().back().icon, 2);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// With KV_SHEET_DIR set, the designer on a round brush is saved as
// brush-design.png for review by eye.
TEST_F(BrushDesign, SheetForReviewByEye) {
  const char* sheets = std::getenv("KV_SHEET_DIR");
  if (sheets == nullptr) GTEST_SKIP();
  CBrushInfo b;
  b.SetKindRound();
  b.name = "round";
  form.SetBrush(b);
  // A click right of the middle gives the curve an exponent above 1, so it is visibly bent in the
  // picture.
  form.FormMouseDown(60, 10, 0);
  form.FormMouseUp();
  form.FormShow();
  form.show();
  // Lets the pending show and paint events run before the window is grabbed.
  QApplication::processEvents();
  form.grab().save(QString(sheets) + "/brush-design.png");
  form.hide();
}

}  // namespace
}  // namespace gesk
