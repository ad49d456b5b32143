#pragma once

// A filter for the preview road of the view tests.

#include <algorithm>
#include <cstdint>

#include "image/NRect.h"
#include "image/TileBlit.h"
#include "view/FilterPreview.h"

namespace gesk {

// A filter whose preview makes the layer's canvas rect r one colour (its
// alpha on an 8-bit layer), at whatever scale the preview runs.
inline TPreviewFilter OneColourPreview(const NRECT& r, uint32_t colour) {
  const auto scaled = [r](double s) {
    return NRECT(int(r.x * s), int(r.y * s), std::max(1, int(r.width * s)),
                 std::max(1, int(r.height * s)));
  };
  TPreviewFilter preview;
  preview.run32 = [=](const TFilterArea&, CImageTile32& tiles, double s) {
    const NRECT q = scaled(s);
    FillRect(tiles, q.x, q.y, q.width, q.height, colour);
  };
  preview.run8 = [=](const TFilterArea&, CImageTile8& tiles, double s) {
    const NRECT q = scaled(s);
    FillRect(tiles, q.x, q.y, q.width, q.height, uint8_t(colour >> 24));
  };
  return preview;
}

}  // namespace gesk
