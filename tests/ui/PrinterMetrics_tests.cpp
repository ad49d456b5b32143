/*
 * Checks the page metrics twice, first from plain numbers with known results, then as read from a
 * real PDF printer. Both end in the same TPageMetrics, whose dots, inches and centimetres must
 * agree.
 */
#include "ui/PrinterMetrics.h"

#include <gtest/gtest.h>
#include <QPageLayout>
#include <QPrinter>

#include "support/QtTestApp.h"

namespace gesk {
namespace {

TEST(FillPageMetrics, ConvertsDotsToInchesAndCentimetres) {
  TPageMetrics m;
  // The two resolutions differ so that a mixed-up axis shows: 4800 dots at 600 are 8 inches, 3000
  // at 300 are 10.
  FillPageMetrics(m, 600, 300, 4800, 3000, 60, 15);
  EXPECT_DOUBLE_EQ(m.physicalWidthInch, 8);
  EXPECT_DOUBLE_EQ(m.physicalHeightInch, 10);
  EXPECT_DOUBLE_EQ(m.physicalWidthCm, 8 * 2.54);
  EXPECT_DOUBLE_EQ(m.offsetXInch, 0.1);
  EXPECT_DOUBLE_EQ(m.offsetYCm, 0.05 * 2.54);
  // The offset comes off both edges: 4800 - 2 * 60 = 4680.
  EXPECT_EQ(m.printableWidth, 4680);
  EXPECT_EQ(m.printableHeight, 2970);
  EXPECT_DOUBLE_EQ(m.printableWidthInch, 7.8);
  EXPECT_DOUBLE_EQ(m.printableHeightCm, 9.9 * 2.54);
}

TEST(GetPrinterPageMetrics, ReadsTheSheetOfAPdfPrinter) {
  CQtTestApp app;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(600);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Landscape);
  TPageMetrics m;
  EXPECT_EQ(GetPrinterPageMetrics(m, printer), 1);
  EXPECT_EQ(m.resolutionX, 600);
  EXPECT_EQ(m.resolutionY, 600);
  // 297 / 25.4 * 600 = 7015.7, rounded up.
  EXPECT_EQ(m.physicalWidth, 7016);   // 297 mm
  EXPECT_EQ(m.physicalHeight, 4961);  // 210 mm
  EXPECT_NEAR(m.physicalHeightCm, 21.0, 0.01);
  EXPECT_EQ(m.offsetX, 0);  // a PDF can be printed to its edges
  EXPECT_EQ(m.printableWidth, m.physicalWidth);
}

}  // namespace
}  // namespace gesk
