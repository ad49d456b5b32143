// The last steps of a whole render for a view that shows its work image as
// it is, made band by band: each band of rows is filled around the canvas,
// gets the composite and the grid, and goes on into the picture and the
// back image while it is still in the core's cache.

#include <algorithm>

#include "base/Parallel.h"
#include "view/GridLines.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Rows per band: about 128 KiB of each image, so that a band of the work
// image, the picture and the back image stay in the core's cache together.
int FinishBandRows(int width) { return std::max(8, (1 << 15) / std::max(1, width)); }

}  // namespace

bool CMangaView::FinishWholeInBands(const CImage32& composite, int x, int y, bool back) {
  CImage32& work = workImage_;
  CImageView& picture = viewImage_;
  const int w = work.Width(), h = work.Height();
  if (w != picture.Width() || h != picture.Height()) return false;
  const NRECT placed(x, y, composite.Width(), composite.Height());
  // The grid's lines are noted once, before any band is drawn.
  CGridLines grid(work, placed, NRECT(0, 0, w, h), GetRenderScale(), GetCanvasOriginX(),
                  GetCanvasOriginY(), GetCanvasWidth(), GetCanvasHeight());
  NoteGrid(grid);
  const int rows = FinishBandRows(w);
  const int bands = (h + rows - 1) / rows;
  const auto finishBand = [&](int b) {
    const int y0 = b * rows, y1 = std::min(h, y0 + rows);
    // The colour around the canvas, the composite and the grid.
    PlaceWorkRows(composite, x, y, y0, y1);
    grid.DrawRows(y0, y1);
    picture.CopyRect(0, y0, work, 0, y0, w, y1 - y0);
    if (back) backImage_.CopyRect(0, y0, picture, 0, y0, w, y1 - y0);
  };
  ParallelFor(0, bands, 1, [&](int first, int last) {
    for (int b = first; b < last; ++b) finishBand(b);
  });
  return true;
}

}  // namespace gesk
