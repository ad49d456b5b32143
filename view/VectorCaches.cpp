// The vector layers' caches as a view last drew them: where a new draw
// changed them, found from a copy of the picture or, for a cache of flat
// rectangles, from its fills; such a cache redrawn from its last picture,
// kept where it is still in view and unchanged, drawn only where it is not.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/FlatFillCells.h"
#include "document/MangaLayer.h"
#include "image/BlitClip.h"
#include "image/NumericHelpers.h"
#include "image/RowCompositors.h"
#include "view/RectStrips.h"
#include "view/VectorCaches.h"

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

int FloorInt(double v) { return TruncToInt32Saturated(std::floor(v)); }
int CeilInt(double v) { return TruncToInt32Saturated(std::ceil(v)); }

// Where b's pixels differ from a's pixel (kx, ky) further on, or have none
// there: the bounds of those that differ, and apart from them each strip
// of b outside a.
void DifferingPixels(const CImage32& a, const CImage32& b, int kx, int ky,
                     std::vector<NRECT>& out) {
  const int w = b.Width(), h = b.Height();
  NRECT both;
  both.Intersect(NRECT(-kx, -ky, a.Width(), a.Height()), NRECT(0, 0, w, h));
  if (both.width < 1 || both.height < 1) {
    out.push_back(NRECT(0, 0, w, h));
    return;
  }
  for (const NRECT& r : StripsAround(w, h, both))
    if (r.width > 0 && r.height > 0) out.push_back(r);
  NRECT d;
  for (int y = both.y; y < both.y + both.height; ++y) {
    const uint32_t* p = a.RowAddress(y + ky) + kx;
    const uint32_t* q = b.RowAddress(y);
    if (std::memcmp(p + both.x, q + both.x, size_t(both.width) * 4) == 0) continue;
    int x0 = both.x, x1 = both.x + both.width - 1;
    while (p[x0] == q[x0]) ++x0;
    while (p[x1] == q[x1]) --x1;
    d.Union(NRECT(x0, y, x1 - x0 + 1, 1));
  }
  if (!d.IsEmpty()) out.push_back(d);
}

// A number for each view made.
uint64_t NextViewNumber() {
  static std::atomic<uint64_t> lastView{0};
  return ++lastView;
}

// Where a flat cache's last picture (its copy's) lies in the cache drawn
// now, w x h at scale s from canvas origin (originX, originY).
struct TFlatMove {
  // Drawn at another scale: drawn whole, and changed anywhere.
  bool rescaled = false;
  // The cache still holds this view's last picture, whose pixels serve.
  bool reuse = false;
  // Both origins fall on whole mip pixels (or did not move): the changes
  // are found in place.
  bool whole = false;
  bool moved = false;
  // New cache pixel p shows what old pixel p + (kx, ky) showed where the
  // fills agree; `kept` is the part of the new cache the old one covers.
  int64_t kx = 0, ky = 0;
  NRECT kept;
};

TFlatMove FlatMoveOf(const CVectorCaches::TCopy& copy, const CMangaLayer& layer,
                     const CReusedImage32& cache, int originX, int originY, int w, int h,
                     double s) {
  TFlatMove m;
  m.rescaled = copy.s != s;
  // The pixels serve only while the cache holds this view's last picture;
  // the fills still tell where that picture changes.
  m.reuse = !m.rescaled && copy.mark != 0 && copy.mark == layer.GetViewCacheMark() &&
            cache.Pixels() && cache.Width() == copy.w && cache.Height() == copy.h;
  const double nx = originX * s, ny = originY * s;
  const double ax = copy.x * s, ay = copy.y * s;
  m.kx = int64_t(std::floor(nx)) - int64_t(std::floor(ax));
  m.ky = int64_t(std::floor(ny)) - int64_t(std::floor(ay));
  const bool unmoved = copy.x == originX && copy.y == originY;
  m.whole = unmoved || (std::floor(nx) == nx && std::floor(ny) == ny && std::floor(ax) == ax &&
                        std::floor(ay) == ay);
  if (std::abs(m.kx) < copy.w && std::abs(m.ky) < copy.h)
    m.kept = ClippedTo(NRECT(int32_t(-m.kx), int32_t(-m.ky), copy.w, copy.h), NRECT(0, 0, w, h));
  m.moved = m.kx != 0 || m.ky != 0 || w != copy.w || h != copy.h;
  return m;
}

// The cache sized for the new picture; unless it is painted whole, the
// part of the old picture still in view moved into place (the old picture
// left in the copy's image). False when memory ran out.
bool PlaceFlatCache(CMangaLayer& layer, CReusedImage32& cache, CVectorCaches::TCopy& copy,
                    const TFlatMove& m, int w, int h, bool repaint) {
  if (!m.reuse || repaint) return cache.Resize(w, h);
  if (!m.moved) return true;
  layer.PaintViewCacheFills();
  cache.Swap(copy.image);
  if (!cache.Resize(w, h)) {
    cache.Swap(copy.image);
    return false;
  }
  const NRECT& kept = m.kept;
  if (!kept.IsEmpty())
    cache.CopyRect(kept.x, kept.y, copy.image, int(kept.x + m.kx), int(kept.y + m.ky), kept.width,
                   kept.height);
  return true;
}

// The pieces of the new cache to paint (`dirty`) and where its picture
// changed (`changed`): what the view newly shows, the bands around the
// kept part, and inside the kept part where a fill differs from the last
// picture's.
void FindFlatChanges(const CVectorCaches::TCopy& copy, const TFlatMove& m,
                     const std::vector<TFlatFill>& fills, int w, int h, std::vector<NRECT>& dirty,
                     std::vector<NRECT>& changed) {
  dirty.clear();
  changed.clear();
  const NRECT& kept = m.kept;
  if (kept.IsEmpty()) {
    dirty.push_back(NRECT(0, 0, w, h));
    changed.push_back(NRECT(0, 0, w, h));
    return;
  }
  const int keptRight = kept.x + kept.width, keptBottom = kept.y + kept.height;
  for (const NRECT& band : {NRECT(0, 0, w, kept.y), NRECT(0, keptBottom, w, h - keptBottom),
                            NRECT(0, kept.y, kept.x, kept.height),
                            NRECT(keptRight, kept.y, w - keptRight, kept.height)})
    if (band.width > 0 && band.height > 0) dirty.push_back(band), changed.push_back(band);
  // Inside the kept part a pixel changes only under a fill that differs.
  const NRECT oldExtent(0, 0, copy.w, copy.h);
  const size_t same = std::min(fills.size(), copy.fills.size());
  for (size_t i = 0; i < std::max(fills.size(), copy.fills.size()); ++i) {
    NRECT was, now;
    if (i < copy.fills.size()) {
      NRECT r = ClippedTo(copy.fills[i].rect, oldExtent);
      if (!r.IsEmpty())
        r = ClippedTo(NRECT(int32_t(r.x - m.kx), int32_t(r.y - m.ky), r.width, r.height), kept);
      was = r;
    }
    if (i < fills.size()) now = ClippedTo(fills[i].rect, kept);
    const bool differs = i >= same || was != now || fills[i].color != copy.fills[i].color ||
                         fills[i].opacity != copy.fills[i].opacity;
    if (!differs || (was.IsEmpty() && now.IsEmpty())) continue;
    for (const NRECT& r : {was, now})
      if (!r.IsEmpty()) dirty.push_back(r), changed.push_back(r);
  }
}

}  // namespace

CVectorCaches::CVectorCaches() : markView_(NextViewNumber() << kMarkViewShift) {}

void CVectorCaches::SetReserve(int w, int h) {
  reserveW_ = w, reserveH_ = h;
  for (auto& copy : copies_) Reserve(copy->image);
}

void CVectorCaches::BeginSweep() {
  for (auto& copy : copies_) copy->seen = false;
}

void CVectorCaches::EndSweep() {
  std::erase_if(copies_, [](const auto& copy) { return !copy->seen; });
}

int64_t CVectorCaches::CapacityBytes() const {
  int64_t bytes = 0;
  for (const auto& copy : copies_) bytes += int64_t(copy->image.CapacityBytes());
  return bytes;
}

bool CVectorCaches::RedrawFlat(CMangaLayer& layer, CReusedImage32& cache, int w, int h, double s,
                               const std::vector<TFlatFill>& fills) {
  TCopy* copy = Find(layer);
  if (!copy || !copy->flat) return false;
  const TFlatMove m = FlatMoveOf(*copy, layer, cache, originX_, originY_, w, h, s);
  // Until it is marked again at the end, the cache holds no view's picture:
  // memory running out part way leaves it to be drawn whole.
  layer.SetViewCacheMark(0);
  // A cache that moves is painted whole where its fills paint by cells:
  // each pixel stored once costs less than moving what stays in view.
  const bool repaint = m.reuse && m.moved && CMangaVector::PaintsFlatFillsByCells(fills.size());
  if (!PlaceFlatCache(layer, cache, *copy, m, w, h, repaint)) return false;
  FindFlatChanges(*copy, m, fills, w, h, flatDirty_, flatChanged_);
  LeaveFlatFills(layer, fills, m.reuse, repaint, w, h);

  if (!m.whole || m.rescaled) {
    changedAll_ = true;
  } else {
    for (const NRECT& d : flatChanged_) NoteChange(d, s);
  }
  copy->seen = true;
  copy->x = originX_;
  copy->y = originY_;
  copy->s = s;
  copy->w = w;
  copy->h = h;
  copy->fills = fills;
  copy->imageValid = false;
  Mark(layer, *copy);
  return true;
}

void CVectorCaches::LeaveFlatFills(CMangaLayer& layer, const std::vector<TFlatFill>& fills,
                                   bool reuse, bool repaint, int w, int h) {
  std::vector<NRECT>& dirty = flatDirty_;
  const NRECT extent(0, 0, w, h);
  // Many or large pieces: the whole cache at once.
  int64_t area = 0;
  for (const NRECT& d : dirty) area += int64_t(d.width) * d.height;
  if (!reuse || repaint || dirty.size() > 32 || 2 * area > int64_t(w) * h) {
    dirty.clear();
    dirty.push_back(extent);
  }
  if (repaint) ++repaintCount_;
  const bool all = dirty.size() == 1 && dirty[0] == extent;
  if (!all) ++keptCount_;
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
}

bool CVectorCaches::ComposeFlat(CImage32& onto, const TBltParam32& param, CMangaLayer& layer, int x,
                                int y, const NRECT& clip) {
  if (!fillsStraight_) return false;
  const TCopy* copy = Find(layer);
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

CVectorCaches::TCopy* CVectorCaches::Find(const CMangaLayer& layer) {
  for (auto& c : copies_)
    if (c->layer == &layer && c->journal == layer.GetChanges().Id()) return c.get();
  return nullptr;
}

void CVectorCaches::Mark(CMangaLayer& layer, TCopy& copy) const {
  // Unique over every view, so that a draw by another view is told apart.
  static std::atomic<uint64_t> lastMark{0};
  copy.mark = markView_ | (++lastMark & ((uint64_t(1) << kMarkViewShift) - 1));
  layer.SetViewCacheMark(copy.mark);
}

bool CVectorCaches::IsFromOtherView(const CMangaLayer& layer) const {
  const uint64_t mark = layer.GetViewCacheMark();
  return mark != 0 && mark >> kMarkViewShift != markView_ >> kMarkViewShift;
}

void CVectorCaches::NoteChange(const NRECT& d, double s) {
  if (changedAll_) return;
  // Cache pixels are mip pixels from the cache's canvas origin on.
  const double u = 1 / s;
  changed_.push_back(NRECT(originX_ + FloorInt(d.x * u), originY_ + FloorInt(d.y * u),
                           CeilInt(d.width * u), CeilInt(d.height * u)));
  // Many renders without a composite between them: anywhere.
  if (changed_.size() > 64) {
    changed_.clear();
    changedAll_ = true;
  }
}

void CVectorCaches::Note(CMangaLayer& layer, const CImage32& cache, double s,
                         const std::vector<TFlatFill>* fills) {
  TCopy* copy = Find(layer);
  if (!copy) {
    copies_.push_back(std::make_unique<TCopy>());
    copy = copies_.back().get();
    copy->layer = &layer;
    copy->journal = layer.GetChanges().Id();
    Reserve(copy->image);
    changedAll_ = true;
  }
  copy->seen = true;
  copy->w = cache.Width();
  copy->h = cache.Height();
  copy->flat = fills != nullptr;
  if (fills) copy->fills = *fills;
  // A cache pixel shows the mip pixel its origin's plus its place: after a
  // scroll at the same scale the two caches are compared where they meet.
  const double nx = originX_ * s, ny = originY_ * s;
  const double ax = copy->x * s, ay = copy->y * s;
  // An unmoved cache compares in place at any origin; a moved one only where
  // both origins fall on whole mip pixels.
  const bool unmoved = copy->x == originX_ && copy->y == originY_;
  const bool whole = unmoved || (std::floor(nx) == nx && std::floor(ny) == ny &&
                                 std::floor(ax) == ax && std::floor(ay) == ay);
  // Compared in place, the copy needs only the pixels that differ.
  bool inPlace = false;
  NRECT inside;
  if (copy->s != s || !copy->imageValid || !copy->image.Pixels() || !whole) {
    changedAll_ = true;
  } else if (!changedAll_) {
    const int kx = FloorInt(nx) - FloorInt(ax), ky = FloorInt(ny) - FloorInt(ay);
    std::vector<NRECT>& found = rectScratch_;
    found.clear();
    DifferingPixels(copy->image, cache, kx, ky, found);
    inPlace = kx == 0 && ky == 0 && copy->image.Width() == cache.Width() &&
              copy->image.Height() == cache.Height();
    for (const NRECT& d : found) {
      inside.Union(d);
      NoteChange(d, s);
    }
  }
  copy->x = originX_;
  copy->y = originY_;
  copy->s = s;
  // A cache of flat fills is redrawn from its fills: no copy is kept.
  if (fills) {
    copy->imageValid = false;
    Mark(layer, *copy);
    return;
  }
  Mark(layer, *copy);
  copy->imageValid = true;
  if (inPlace) {
    if (!inside.IsEmpty())
      copy->image.CopyRect(inside.x, inside.y, cache, inside.x, inside.y, inside.width,
                           inside.height);
    return;
  }
  if (!copy->image.Resize(cache.Width(), cache.Height()) || !copy->image.CopyImage(0, 0, cache)) {
    copy->image.Free();
    copy->imageValid = false;
    changedAll_ = true;
  }
}

}  // namespace gesk
