/*
 * Turns a printer's page layout into one record of sheet, margin and printable area in dots,
 * inches and centimetres. GetPrinterPageMetrics reads the layout in millimetres and converts it to
 * dots on each axis; FillPageMetrics derives the rest from those dots. The inch and centimetre
 * figures therefore follow the rounded dots, not the exact paper size.
 */
#include "ui/PrinterMetrics.h"

#include <QPageLayout>
#include <QPrinter>

#include <cmath>

namespace gesk {

namespace {

// A resolution of 0 gives 0 inches instead of a division by zero.
double Inches(int dots, int resolution) { return resolution ? double(dots) / resolution : 0.0; }

// Rounds to the nearest dot: 210 mm at 600 dpi is 4960.63, so 4961.
int MillimetresToDots(double mm, int resolution) {
  return static_cast<int>(std::lround(mm / 25.4 * resolution));
}

}  // namespace

void FillPageMetrics(TPageMetrics& m, int resolutionX, int resolutionY, int physicalWidth,
                     int physicalHeight, int offsetX, int offsetY) {
  m.resolutionX = resolutionX;
  m.resolutionY = resolutionY;
  m.physicalWidth = physicalWidth;
  m.physicalHeight = physicalHeight;
  m.physicalWidthInch = Inches(physicalWidth, resolutionX);
  m.physicalHeightInch = Inches(physicalHeight, resolutionY);
  m.physicalWidthCm = m.physicalWidthInch * 2.54;
  m.physicalHeightCm = m.physicalHeightInch * 2.54;
  m.offsetX = offsetX;
  m.offsetY = offsetY;
  m.offsetXInch = Inches(offsetX, resolutionX);
  m.offsetYInch = Inches(offsetY, resolutionY);
  m.offsetXCm = m.offsetXInch * 2.54;
  m.offsetYCm = m.offsetYInch * 2.54;
  m.printableWidth = physicalWidth - 2 * offsetX;
  m.printableHeight = physicalHeight - 2 * offsetY;
  m.printableWidthInch = m.physicalWidthInch - 2 * m.offsetXInch;
  m.printableHeightInch = m.physicalHeightInch - 2 * m.offsetYInch;
  m.printableWidthCm = m.physicalWidthCm - 2 * m.offsetXCm;
  m.printableHeightCm = m.physicalHeightCm - 2 * m.offsetYCm;
}

int GetPrinterPageMetrics(TPageMetrics& metrics, QPrinter& printer) {
  const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
  // A copy, so changing its units below leaves the printer's own layout alone.
  QPageLayout layout = printer.pageLayout();
  // Paper sizes are defined in millimetres; points would round them.
  layout.setUnits(QPageLayout::Millimeter);
  const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
  // Returned in the layout's current units, which is why setUnits has to come first.
  const QMarginsF margins = layout.minimumMargins();
  FillPageMetrics(metrics, dpiX, dpiY, MillimetresToDots(sheet.width(), dpiX),
                  MillimetresToDots(sheet.height(), dpiY), MillimetresToDots(margins.left(), dpiX),
                  MillimetresToDots(margins.top(), dpiY));
  return 1;
}

}  // namespace gesk
