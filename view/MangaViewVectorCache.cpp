// The vector cache of flat rectangles redrawn from its last picture: kept
// where it is still in view and unchanged, drawn only where it is not; and
// its changes found from the fills instead of a copy of the picture.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/FlatFillCells.h"
#include "document/MangaLayer.h"
#include "image/BlitClip.h"
#include "image/RowCompositors.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The compose draws a band of a flat cache from its fills while at most
// this many meet the band, and blits the cache beyond.
constexpr size_t kMostComposedFills = 16;

// r clipped to clip, empty when they do not meet.
NRECT ClippedTo(const NRECT& r, const NRECT& clip) {
  if (r.width <= 0 || r.height <= 0) return NRECT();
  const int64_t x0 = std::max<int64_t>(r.x, clip.x), y0 = std::max<int64_t>(r.y, clip.y);
  const int64_t x1 = std::min(int64_t(r.x) + r.width, int64_t(clip.x) + clip.width);
  const int64_t y1 = std::min(int64_t(r.y) + r.height, int64_t(clip.y) + clip.height);
  if (x1 <= x0 || y1 <= y0) return NRECT();
  return NRECT(int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0));
}

}  // namespace

bool CMangaView::RedrawFlatVectorCache(CMangaLayer& layer, CReusedImage32& cache, int w, int h,
                                       double s, const std::vector<TFlatFill>& fills) {
  TVectorCopy* copy = FindVectorCopy(layer);
  if (!copy || !copy->flat) return false;
  // At another scale the cache is drawn whole, and its picture changed
  // anywhere.
  const bool rescaled = copy->s != s;
  // The pixels serve only while the cache holds this view's last picture;
  // the fills still tell where that picture changes.
  const bool reuse = !rescaled && copy->mark != 0 && copy->mark == layer.GetViewCacheMark() &&
                     cache.Pixels() && cache.Width() == copy->w && cache.Height() == copy->h;
  const int oldW = copy->w, oldH = copy->h;
  // New cache pixel p shows what old pixel p + k showed when the fills agree.
  const double nx = vectorCacheX_ * s, ny = vectorCacheY_ * s;
  const double ax = copy->x * s, ay = copy->y * s;
  const int64_t kx = int64_t(std::floor(nx)) - int64_t(std::floor(ax));
  const int64_t ky = int64_t(std::floor(ny)) - int64_t(std::floor(ay));
  const bool unmoved = copy->x == vectorCacheX_ && copy->y == vectorCacheY_;
  const bool whole = unmoved || (std::floor(nx) == nx && std::floor(ny) == ny &&
                                 std::floor(ax) == ax && std::floor(ay) == ay);
  const NRECT extent(0, 0, w, h);
  NRECT kept;
  if (std::abs(kx) < oldW && std::abs(ky) < oldH)
    kept = ClippedTo(NRECT(int32_t(-kx), int32_t(-ky), oldW, oldH), extent);

  // Until it is marked again at the end, the cache holds no view's picture:
  // memory running out part way leaves it to be drawn whole.
  layer.SetViewCacheMark(0);
  // A cache that moves is painted whole where its fills paint by cells:
  // each pixel stored once costs less than moving what stays in view.
  const bool moved = kx != 0 || ky != 0 || w != oldW || h != oldH;
  const bool repaint = reuse && moved && CMangaVector::PaintsFlatFillsByCells(fills.size());
  if (!reuse || repaint) {
    if (!cache.Resize(w, h)) return false;
  } else if (moved) {
    // The old picture moves to the copy, and what stays in view comes back.
    layer.PaintViewCacheFills();
    cache.Swap(copy->image);
    if (!cache.Resize(w, h)) {
      cache.Swap(copy->image);
      return false;
    }
    if (!kept.IsEmpty())
      cache.CopyRect(kept.x, kept.y, copy->image, int(kept.x + kx), int(kept.y + ky), kept.width,
                     kept.height);
  }

  std::vector<NRECT>& dirty = flatDirty_;
  std::vector<NRECT>& changed = flatChanged_;
  dirty.clear();
  changed.clear();
  // What the view newly shows, a change too: the bands around the kept part.
  if (kept.IsEmpty()) {
    dirty.push_back(extent);
    changed.push_back(extent);
  } else {
    const int keptRight = kept.x + kept.width, keptBottom = kept.y + kept.height;
    for (const NRECT& band : {NRECT(0, 0, w, kept.y), NRECT(0, keptBottom, w, h - keptBottom),
                              NRECT(0, kept.y, kept.x, kept.height),
                              NRECT(keptRight, kept.y, w - keptRight, kept.height)})
      if (band.width > 0 && band.height > 0) dirty.push_back(band), changed.push_back(band);
  }
  // Inside the kept part a pixel changes only under a fill that differs.
  if (!kept.IsEmpty()) {
    const NRECT oldExtent(0, 0, oldW, oldH);
    const size_t same = std::min(fills.size(), copy->fills.size());
    for (size_t i = 0; i < std::max(fills.size(), copy->fills.size()); ++i) {
      NRECT was, now;
      if (i < copy->fills.size()) {
        NRECT r = ClippedTo(copy->fills[i].rect, oldExtent);
        if (!r.IsEmpty())
          r = ClippedTo(NRECT(int32_t(r.x - kx), int32_t(r.y - ky), r.width, r.height), kept);
        was = r;
      }
      if (i < fills.size()) now = ClippedTo(fills[i].rect, kept);
      const bool differs = i >= same || was != now || fills[i].color != copy->fills[i].color ||
                           fills[i].opacity != copy->fills[i].opacity;
      if (!differs || (was.IsEmpty() && now.IsEmpty())) continue;
      for (const NRECT& r : {was, now})
        if (!r.IsEmpty()) dirty.push_back(r), changed.push_back(r);
    }
  }

  // Many or large pieces: the whole cache at once.
  int64_t area = 0;
  for (const NRECT& d : dirty) area += int64_t(d.width) * d.height;
  if (!reuse || repaint || dirty.size() > 32 || 2 * area > int64_t(w) * h) {
    dirty.clear();
    dirty.push_back(extent);
  }
  if (repaint) ++vectorCacheRepaintCount_;
  const bool all = dirty.size() == 1 && dirty[0] == extent;
  if (!all) ++vectorCacheKeptCount_;
  // The fills are painted when the cache is first read: the compose draws
  // this view's layer from its fills, and a page step never reads it. What
  // is kept must be painted first unless the whole cache is painted anew.
  // (Each piece lies inside the cache, so each is painted by cells when
  // that many fills are.)
  if (!all) layer.PaintViewCacheFills();
  layer.LeaveViewCacheFills(fills, dirty);
  if (CMangaVector::PaintsFlatFillsByCells(fills.size()))
    flatCellPaintCount_ += int64_t(dirty.size());
  // A compose that blits the cache reads it from its threads: painted now.
  if (!fillsStraight_ || fills.size() > kMostComposedFills) layer.PaintViewCacheFills();

  if (!whole || rescaled) {
    vectorChangedAll_ = true;
  } else {
    for (const NRECT& d : changed) NoteVectorChange(d, s);
  }
  copy->seen = true;
  copy->x = vectorCacheX_;
  copy->y = vectorCacheY_;
  copy->s = s;
  copy->w = w;
  copy->h = h;
  copy->fills = fills;
  copy->imageValid = false;
  MarkVectorCache(layer, *copy);
  return true;
}

bool CMangaView::ComposeFlatVectorLayer(CImage32& onto, const TBltParam32& param,
                                        CMangaLayer& layer, int x, int y, const NRECT& clip) {
  if (!fillsStraight_) return false;
  const TVectorCopy* copy = FindVectorCopy(layer);
  const CReusedImage32& cache = layer.GetViewCacheUnpainted();
  if (!copy || !copy->flat || copy->mark == 0 || copy->mark != layer.GetViewCacheMark() ||
      !cache.Pixels() || cache.Width() != copy->w || cache.Height() != copy->h)
    return false;
  // The blit's pixels: clip of the target, from the cache moved by (x, y).
  TBltRect r{clip.x - x, clip.y - y, clip.width, clip.height, clip.x, clip.y};
  if (!ClipBlitRect(cache.Extent(), onto.Extent(), r)) return true;
  const int dx = r.dx - r.sx, dy = r.dy - r.sy;
  // Each run of one colour goes through the blit's row compositor from a
  // short row of that colour: the same pixels as from the cache, without
  // reading it. Past a few fills the cells cost more than the blit.
  constexpr int kRow = 1024;
  std::array<uint32_t, kRow> source;
  const auto draw = [&](int top, int bottom, const TFlatRun* runs, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      const TFlatRun& run = runs[k];
      std::fill_n(source.data(), std::min(kRow, run.width), run.color);
      for (int v = top; v < bottom; ++v) {
        uint32_t* row = onto.RowAddress(v + dy);
        for (int u = 0; u < run.width; u += kRow)
          CompositeRow32To32(param, source.data(), 0, row, run.x + dx + u,
                             std::min(kRow, run.width - u));
      }
    }
  };
  const bool drawn =
      VisitFlatFillCells(copy->fills, NRECT(r.sx, r.sy, r.w, r.h), kMostComposedFills, draw);
  if (drawn) fillComposeCount_.fetch_add(1, std::memory_order_relaxed);
  return drawn;
}

}  // namespace gesk
