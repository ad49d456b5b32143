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

constexpr uint32_t kAround = 0xFF707070;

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
  NRECT in;
  in.Intersect(placed, NRECT(0, 0, w, h));
  const bool inside = in.width > 0 && in.height > 0;
  // The grid's lines are noted once, before any band is drawn.
  CGridLines grid(work, placed, NRECT(0, 0, w, h), GetRenderScale(), GetCanvasOriginX(),
                  GetCanvasOriginY(), GetCanvasWidth(), GetCanvasHeight());
  NoteGrid(grid);
  const int rows = FinishBandRows(w);
  const int bands = (h + rows - 1) / rows;
  const auto finishBand = [&](int b) {
    const int y0 = b * rows, y1 = std::min(h, y0 + rows);
    // The colour around the canvas, and the composite.
    const int c0 = inside ? std::clamp(in.y, y0, y1) : y1;
    const int c1 = inside ? std::clamp(in.y + in.height, y0, y1) : y1;
    if (c0 > y0) work.FillRect(0, y0, w, c0 - y0, kAround);
    if (c1 > c0) {
      if (in.x > 0) work.FillRect(0, c0, in.x, c1 - c0, kAround);
      const int right = in.x + in.width;
      if (right < w) work.FillRect(right, c0, w - right, c1 - c0, kAround);
      work.CopyRect(in.x, c0, composite, in.x - x, c0 - y, in.width, c1 - c0);
    }
    if (y1 > c1) work.FillRect(0, c1, w, y1 - c1, kAround);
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
