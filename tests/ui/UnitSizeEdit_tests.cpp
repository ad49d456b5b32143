/*
 * Checks with fixed examples how a size entry links a text field and a unit box to a size in
 * pixels. Tests change the controls, then call the matching handler themselves, and read back the
 * size, the reference or the text. Percentages count from the reference, which SetUnitsAndSizes
 * sets, so most tests begin with that call.
 */
#include "ui/UnitSizeEdit.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>

#include "support/QtTestApp.h"

namespace gesk {
namespace {

class UnitSizeEditTest : public ::testing::Test {
 protected:
  UnitSizeEditTest() {
    for (QComboBox* box : {&widthUnit, &heightUnit}) box->addItems({"pixel", "cm", "inch", "%"});
    sizes.Bind(&widthEdit, &widthUnit, &heightEdit, &heightUnit);
  }

  std::string WidthText() const { return widthEdit.text().toStdString(); }

  // The application comes first because widgets need it, and the entry last so that it goes before
  // the controls it is bound to.
  CQtTestApp app;
  QLineEdit widthEdit, heightEdit;
  QComboBox widthUnit, heightUnit;
  CUnitSizeEdit sizes;
};

TEST_F(UnitSizeEditTest, ShowsASizeInEachUnit) {
  // Makes 600 pixels the reference, so 1200 pixels are 200 percent below.
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 600, CUnitSizeEdit::kPixel, 600, 600);
  struct Case {
    int unit;
    double pixels;
    const char* text;
  };
  const Case cases[] = {
      {CUnitSizeEdit::kPixel, 1200, "1200"}, {CUnitSizeEdit::kCm, 1200, "5.08"},
      {CUnitSizeEdit::kInch, 1200, "2"},     {CUnitSizeEdit::kPercent, 1200, "200"},
      {CUnitSizeEdit::kPixel, 2.5, "3"},     {CUnitSizeEdit::kInch, 100, "0.17"}};
  for (const Case& c : cases) {
    EXPECT_EQ(sizes.FormatSize(c.pixels, 600, c.unit, true), c.text) << c.unit << " " << c.pixels;
  }
}

TEST_F(UnitSizeEditTest, SetUnitsAndSizesMakesTheSizesTheReference) {
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kCm, 10, CUnitSizeEdit::kPixel, 300, 600);
  EXPECT_NEAR(sizes.Width(), 10 / 2.54 * 600, 1e-9);
  EXPECT_DOUBLE_EQ(sizes.WidthReference(), sizes.Width());
  EXPECT_DOUBLE_EQ(sizes.Height(), 300);
  EXPECT_DOUBLE_EQ(sizes.HeightReference(), 300);
  EXPECT_EQ(widthUnit.currentIndex(), CUnitSizeEdit::kCm);
  EXPECT_EQ(WidthText(), "10");
  EXPECT_EQ(heightEdit.text().toStdString(), "300");
}

TEST_F(UnitSizeEditTest, TypedTextCountsInTheSidesUnit) {
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 512, CUnitSizeEdit::kPixel, 512, 600);
  sizes.SetWidthUnit(CUnitSizeEdit::kPercent, 600);
  EXPECT_EQ(WidthText(), "100");
  struct Case {
    const char* text;
    double width;  // after typing, from 256
  };
  // Of the reference 512, 25.5 percent is 130.56. Spaces around a number and a plus sign are
  // accepted; text that is no finite number leaves the 256.
  const Case cases[] = {{"50", 256}, {" 25.5 ", 130.56}, {"+100", 512}, {"abc", 256},
                        {"", 256},   {"1e400", 256},     {"12,5", 256}, {"nan", 256}};
  for (const Case& c : cases) {
    // Starts each case from 256 again, so a refused text cannot pass on the result of the case
    // before.
    widthEdit.setText("50");
    sizes.OnWidthTextChange(600);
    widthEdit.setText(c.text);
    sizes.OnWidthTextChange(600);
    EXPECT_DOUBLE_EQ(sizes.Width(), c.width) << c.text;
  }
}

TEST_F(UnitSizeEditTest, ChangingTheUnitKeepsThePixels) {
  sizes.SetWidthPixels(1000.7, 600);
  EXPECT_EQ(WidthText(), "1001");
  widthUnit.setCurrentIndex(CUnitSizeEdit::kCm);
  sizes.OnWidthUnitChange(600);
  EXPECT_EQ(WidthText(), "4.24");
  widthUnit.setCurrentIndex(CUnitSizeEdit::kPixel);
  sizes.OnWidthUnitChange(600);
  EXPECT_EQ(WidthText(), "1000");  // the unit handlers drop the fraction
  // The size is not read back from "4.24", which would give about 1001.57 pixels.
  EXPECT_DOUBLE_EQ(sizes.Width(), 1000.7);

  // A percentage of nothing cannot be shown: the box goes back.
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 0, CUnitSizeEdit::kPixel, 0, 600);
  heightUnit.setCurrentIndex(CUnitSizeEdit::kPercent);
  sizes.OnHeightUnitChange(600);
  EXPECT_EQ(sizes.HeightUnit(), CUnitSizeEdit::kPixel);
  EXPECT_EQ(heightUnit.currentIndex(), CUnitSizeEdit::kPixel);
}

TEST_F(UnitSizeEditTest, ANewResolutionKeepsLengthsAndPixels) {
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kCm, 10, CUnitSizeEdit::kPixel, 777, 600);
  sizes.ApplyResolution(300);
  // 10 / 2.54 * 300 = 1181.10, half the pixels for the same length.
  EXPECT_NEAR(sizes.Width(), 1181.1, 0.05);
  EXPECT_EQ(WidthText(), "10");
  EXPECT_DOUBLE_EQ(sizes.Height(), 777);
}

TEST(CUnitSizeEdit, WorksWithoutHeightControls) {
  CQtTestApp app;
  QLineEdit edit;
  QComboBox box;
  box.addItems({"pixel", "cm", "inch"});
  CUnitSizeEdit sizes;
  sizes.Bind(&edit, &box, nullptr, nullptr);
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 15, CUnitSizeEdit::kPixel, 1, 600);
  EXPECT_DOUBLE_EQ(sizes.Width(), 15);
  EXPECT_DOUBLE_EQ(sizes.Height(), 512);  // not bound: untouched
  // Without controls a height set directly is still stored, and the three calls after it must cope
  // with the null pointers and leave it alone.
  sizes.SetHeightPixels(3, 600);
  sizes.OnHeightTextChange(600);
  sizes.OnHeightUnitChange(600);
  sizes.ApplyResolution(300);
  EXPECT_DOUBLE_EQ(sizes.Height(), 3);
  EXPECT_EQ(edit.text().toStdString(), "15");
}

}  // namespace
}  // namespace gesk
