#pragma once

// Printing a document at its resolution: one block of printer dots per
// document pixel, scaled by printer dpi / document dpi, at the page's
// top-left margin or centred in the printable area. The page goes out in
// horizontal bands of 256 printer lines; bands that are all white are not
// sent at all.

#include <cstdint>

#include "base/Progress.h"
#include "image/Image32.h"

namespace gesk {

class CMangaEngine;

// What the band loop needs of the printer's page, in printer dots.
struct TPrintPage {
  int32_t dpiX = 0;
  int32_t offsetX = 0;  // the margin the printer cannot print on
  int32_t offsetY = 0;
  int32_t printableWidth = 0;  // the sheet less that margin on both sides
  int32_t printableHeight = 0;
};

// Where the picture lands: scale (printer dots per document pixel, exactly
// 1.0 when the resolutions agree), its printed size and its origin.
struct TPrintPlacement {
  double scale = 1.0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Position 0 puts the picture at the margin, 1 centres it in the printable
// area with integer halves (printable 4961 and picture 1000 give 1980).
TPrintPlacement PlacePrint(int32_t documentWidth, int32_t documentHeight, int32_t documentDpi,
                           const TPrintPage& page, int32_t position);

// The printer as the band loop sees it.
class IPrintTarget {
 public:
  virtual ~IPrintTarget() = default;
  virtual bool BeginDoc() = 0;
  // An opaque band whose top-left corner goes to the printer dot (x, y).
  virtual void DrawBand(int32_t x, int32_t y, const CImage32& band) = 0;
  virtual void EndDoc() = 0;
};

// Renders the document and sends its non-white bands; BeginDoc and EndDoc
// run even when every band is white (a blank page). The progress listener
// gets an activity record (kind 2) per band sent. False when the printer
// would not start a document or another long operation holds the document.
bool PrintDocument(IPrintTarget& printer, CMangaEngine& engine, const TPrintPage& page,
                   int32_t position, TProgressCallback progress);

// Whether every pixel of the image is opaque white.
bool IsAllWhite(const CImage32& image);

}  // namespace gesk
