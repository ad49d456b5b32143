#pragma once

// The page of the current printer in dots, inches and centimetres, for the
// print dialog.

#include <cstdint>

class QPrinter;

namespace gesk {

struct TPageMetrics {
  int32_t resolutionX = 0;  // dots per inch
  int32_t resolutionY = 0;
  // The whole sheet.
  int32_t physicalWidth;
  int32_t physicalHeight;
  double physicalWidthInch, physicalHeightInch, physicalWidthCm, physicalHeightCm;
  // The margin the printer cannot print on, at the left and at the top.
  int32_t offsetX;
  int32_t offsetY;
  double offsetXInch, offsetYInch, offsetXCm, offsetYCm;
  // The sheet less that margin on both sides.
  int32_t printableWidth;
  int32_t printableHeight;
  double printableWidthInch, printableHeightInch, printableWidthCm, printableHeightCm;
};

// Fills the record from the device's figures in dots: inches are dots over
// the axis' resolution, centimetres inches x 2.54, the printable size the
// physical one less twice the offset in each unit.
void FillPageMetrics(TPageMetrics& metrics, int resolutionX, int resolutionY, int physicalWidth,
                     int physicalHeight, int offsetX, int offsetY);

// Fills the record from the printer: its resolution, the sheet of its page
// layout in its orientation, and the layout's smallest margins (what the
// device cannot print on) as the offsets. Returns 1.
int GetPrinterPageMetrics(TPageMetrics& metrics, QPrinter& printer);

}  // namespace gesk
