// The last steps of a whole render for a view that shows its work image as
// it is, made band by band: each band of rows is filled around the canvas,
// gets the composite and the grid, and goes on into the picture and the
// back image while it is still in the core's cache.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/Parallel.h"
#include "image/NumericHelpers.h"
#include "view/GridLines.h"
#include "view/MangaView.h"
#include "view/UprightStretch.h"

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
  ParallelFor(0, bands, 1, [&](int first, int last) {
    for (int b = first; b < last; ++b)
      FinishWorkRows(composite, x, y, grid, back, b * rows, std::min(h, (b + 1) * rows));
  });
  return true;
}

void CMangaView::FinishWorkRows(const CImage32& composite, int x, int y, CGridLines& grid,
                                bool back, int first, int end) {
  CImage32& work = workImage_;
  CImageView& picture = viewImage_;
  const int w = work.Width();
  // The colour around the canvas, the composite and the grid.
  PlaceWorkRows(composite, x, y, first, end);
  grid.DrawRows(first, end);
  picture.CopyRect(0, first, work, 0, first, w, end - first);
  if (back) backImage_.CopyRect(0, first, picture, 0, first, w, end - first);
}

CImage32* CMangaView::UpdateCompositeFinishing(const NRECT& I, int level, double s, NRECT& changed,
                                               bool& all, std::vector<NRECT>& pieces, int x,
                                               int y, bool back, bool& finished) {
  finished = false;
  const int w = workImage_.Width(), h = workImage_.Height();
  if (w != viewImage_.Width() || h != viewImage_.Height())
    return UpdateComposite(I, level, s, changed, all, pieces);
  // The composite's size, as UpdateComposite makes it.
  const int cw = std::max(1, TruncToInt32Saturated(I.width * s));
  const int ch = std::max(1, TruncToInt32Saturated(I.height * s));
  CGridLines grid(workImage_, NRECT(x, y, cw, ch), NRECT(0, 0, w, h), GetRenderScale(),
                  GetCanvasOriginX(), GetCanvasOriginY(), GetCanvasWidth(), GetCanvasHeight());
  NoteGrid(grid);
  // Each band of composite rows finishes the work rows it lands on; the
  // first band those above the composite too, the last those below it.
  const TBandDone done = [&](const CImage32& composite, int first, int end) {
    const auto row = [&](int64_t v) { return int(std::clamp<int64_t>(v, 0, h)); };
    const int y0 = first == 0 ? 0 : row(int64_t(first) + y);
    const int y1 = end >= composite.Height() ? h : row(int64_t(end) + y);
    if (y1 > y0) FinishWorkRows(composite, x, y, grid, back, y0, y1);
  };
  return UpdateComposite(I, level, s, changed, all, pieces, &done, &finished);
}

CImage32* CMangaView::UpdateCompositeReducing(const NRECT& I, int level, double s, NRECT& changed,
                                              bool& all, std::vector<NRECT>& pieces, int x, int y,
                                              double l, bool& reduced, bool& upright) {
  reduced = false;
  upright = true;
  CImage32& work = workImage_;
  CImageView& picture = viewImage_;
  const int w = work.Width(), h = work.Height();
  const int tw = picture.Width(), th = picture.Height();
  const double cx = w / 2, cy = h / 2;
  // The composite's size, as UpdateComposite makes it.
  const int cw = std::max(1, TruncToInt32Saturated(I.width * s));
  const int ch = std::max(1, TruncToInt32Saturated(I.height * s));
  CGridLines grid(work, NRECT(x, y, cw, ch), NRECT(0, 0, w, h), GetRenderScale(),
                  GetCanvasOriginX(), GetCanvasOriginY(), GetCanvasWidth(), GetCanvasHeight());
  NoteGrid(grid);
  // The upper of the two work rows each picture row mixes; it grows with
  // the row. A row that reads outside the work image draws nothing.
  const TUprightRows sourceRows = UprightSourceRows(tw, th, l, cx, cy);
  std::vector<int>& upper = bandOfRow_;
  upper.resize(size_t(th));
  for (int row = 0; row < th; ++row)
    upper[size_t(row)] = int(std::clamp<int64_t>(sourceRows.Row(row), -1, h));
  // Picture rows reduced within a band (each row by one band only).
  std::vector<char> drawn(size_t(th), 0);
  std::atomic<bool> straight{true};
  // The picture rows [first, end) that read work rows v, v + 1 with both
  // in [y0, y1).
  const auto rowsReading = [&](int y0, int y1) {
    const auto from = std::partition_point(upper.begin(), upper.end(),
                                           [&](int v) { return v < std::max(y0, 0); });
    const auto to = std::partition_point(from, upper.end(), [&](int v) { return v + 1 < y1; });
    return std::pair<int, int>(int(from - upper.begin()), int(to - upper.begin()));
  };
  // Each band of composite rows makes the work rows it lands on (the first
  // band those above the composite too, the last those below it) and
  // reduces the picture rows that read them alone.
  const TBandDone done = [&](const CImage32& composite, int first, int end) {
    const auto row = [&](int64_t v) { return int(std::clamp<int64_t>(v, 0, h)); };
    const int y0 = first == 0 ? 0 : row(int64_t(first) + y);
    const int y1 = end >= composite.Height() ? h : row(int64_t(end) + y);
    if (y1 <= y0) return;
    PlaceWorkRows(composite, x, y, y0, y1);
    grid.DrawRows(y0, y1);
    if (!straight.load(std::memory_order_relaxed)) return;
    const auto [from, to] = rowsReading(y0, y1);
    if (from >= to) return;
    if (!StretchUprightBilinear(picture, NRECT(0, from, tw, to - from), work, l, cx, cy)) {
      straight = false;
      return;
    }
    std::fill(drawn.begin() + from, drawn.begin() + to, char(1));
  };
  CImage32* composite = UpdateComposite(I, level, s, changed, all, pieces, &done, &reduced);
  if (!composite || !reduced) return composite;
  upright = straight;
  if (!upright) return composite;
  // The rows between two bands, now that both are made.
  const auto [from, to] = rowsReading(0, h);
  for (int r = from; r < to;) {
    if (drawn[size_t(r)]) {
      ++r;
      continue;
    }
    int end = r + 1;
    while (end < to && !drawn[size_t(end)]) ++end;
    StretchUprightBilinear(picture, NRECT(0, r, tw, end - r), work, l, cx, cy);
    r = end;
  }
  return composite;
}

}  // namespace gesk
