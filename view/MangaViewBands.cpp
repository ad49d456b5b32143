// The last steps of a whole render for a view that shows its work image as
// it is, made band by band: each band of rows is filled around the canvas,
// gets the composite and the grid, and goes on into the picture and the
// back image while it is still in the core's cache.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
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
                                              double l, bool& reduced, bool& upright, bool back,
                                              bool& backed) {
  reduced = false;
  upright = true;
  backed = false;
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
  // The picture's columns, found once for every band.
  TUprightColumns columns;
  FindUprightColumns(columns, tw, th, 0, tw, l, cx, cy, w, 0);
  std::vector<int>& upper = workBands_.RowScratch();
  upper.resize(size_t(th));
  for (int row = 0; row < th; ++row)
    upper[size_t(row)] = int(std::clamp<int64_t>(sourceRows.Row(row), -1, h));
  // Picture rows reduced within a band (each row by one band only), and
  // with them into the back image where it is the picture's size.
  std::vector<char> drawn(size_t(th), 0);
  back = back && backImage_.Width() == tw && backImage_.Height() == th;
  const auto intoBack = [&](int from, int to) {
    if (back) backImage_.CopyRect(0, from, picture, 0, from, tw, to - from);
  };
  std::atomic<bool> straight{true}, refused{false};
  // The picture rows [first, end) that read work rows v, v + 1 with both
  // in [y0, y1).
  const auto rowsReading = [&](int y0, int y1) {
    const auto from = std::partition_point(upper.begin(), upper.end(),
                                           [&](int v) { return v < std::max(y0, 0); });
    const auto to = std::partition_point(from, upper.end(), [&](int v) { return v + 1 < y1; });
    return std::pair<int, int>(int(from - upper.begin()), int(to - upper.begin()));
  };
  // Each band of composite rows stands for the work rows it lands on (the
  // first band those above the composite too, the last those below it):
  // they are made apart and the picture rows that read them alone reduced.
  workBands_.Provide(ThreadCount());
  const int piece = workBands_.Rows(w);
  const TBandDone done = [&](const CImage32& composite, int first, int end) {
    const auto row = [&](int64_t v) { return int(std::clamp<int64_t>(v, 0, h)); };
    const int y0 = first == 0 ? 0 : row(int64_t(first) + y);
    const int y1 = end >= composite.Height() ? h : row(int64_t(end) + y);
    // A few hundred kilobytes at a time: the first and last bands reach the
    // edges of the work image, however far those lie.
    for (int c0 = y0; c0 < y1 && straight.load(std::memory_order_relaxed); c0 += piece) {
      const int c1 = std::min(y1, c0 + piece);
      const auto [from, to] = rowsReading(c0, c1);
      if (from >= to) continue;
      switch (ReduceWorkRowsApart(picture, composite, x, y, grid, columns, c0, c1, from, to)) {
        case TBandReduce::kDone:
          intoBack(from, to);
          std::fill(drawn.begin() + from, drawn.begin() + to, char(1));
          break;
        case TBandReduce::kNotUpright:
          straight = false;
          break;
        case TBandReduce::kRefused:
          refused = true;
          break;
      }
    }
  };
  CImage32* composite = UpdateComposite(I, level, s, changed, all, pieces, &done, &reduced);
  if (!composite || !reduced) return composite;
  upright = straight;
  // The rows left: those between two bands, now that both are made, each
  // run made apart too; from the work image, made whole, where no band
  // scratch could be had or the reduction is not an upright one.
  bool whole = !upright || refused;
  if (whole) {
    PlaceWorkRows(*composite, x, y, 0, h);
    grid.DrawRows(0, h);
  }
  if (!upright) return composite;
  const auto [from, to] = rowsReading(0, h);
  for (int r = from; r < to;) {
    if (drawn[size_t(r)]) {
      ++r;
      continue;
    }
    int end = r + 1;
    while (end < to && !drawn[size_t(end)]) ++end;
    if (whole || ReduceWorkRowsApart(picture, *composite, x, y, grid, columns, upper[size_t(r)],
                                     upper[size_t(end - 1)] + 2, r, end) != TBandReduce::kDone) {
      if (!whole) {
        whole = true;
        PlaceWorkRows(*composite, x, y, 0, h);
        grid.DrawRows(0, h);
      }
      StretchUprightRows(picture, r, end - r, work, 0, columns);
    }
    intoBack(r, end);
    r = end;
  }
  // The rows that read outside the work image, as they are.
  if (back) {
    intoBack(0, from);
    intoBack(to, th);
    backed = true;
  }
  if (!whole) {
    ++reducedFromBandsCount_;
    LeaveWorkUnmade(*composite, x, y, std::move(grid));
  }
  return composite;
}

CMangaView::TBandReduce CMangaView::ReduceWorkRowsApart(CImage32& target, const CImage32& composite,
                                                        int Q, int R, CGridLines& grid,
                                                        const TUprightColumns& columns, int top,
                                                        int bottom, int from, int to) {
  if (!columns.upright) return TBandReduce::kNotUpright;
  CWorkBands::THeld scratch = workBands_.Take();
  if (!scratch) return TBandReduce::kRefused;
  CImage32& rows = scratch.Image();
  if (!rows.Resize(workImage_.Width(), bottom - top)) return TBandReduce::kRefused;
  PlaceWorkRowsInto(rows, top, composite, Q, R, top, bottom);
  grid.DrawRows(top, bottom, rows, top);
  StretchUprightRows(target, from, to - from, rows, top, columns);
  return TBandReduce::kDone;
}

}  // namespace gesk
