// The canvas view's kept composite: each full render keeps the composite of
// the layers it may keep, and the next one composites only what changed
// since: where the journals of the layers and of the selection say their
// pixels changed, and where the layers whose properties, kind or place in
// the stack changed may draw, with their clip groups. After a scroll it
// keeps what stays in view (moved within its own buffer, or copied) and
// composites the canvas scrolled in. The
// layers drawn anew each render go over a copy of it; where the vector
// layers' caches changed is found by comparing them with what the last
// composite used.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "document/LayerStack.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/NumericHelpers.h"
#include "view/MangaView.h"
#include "view/RectStrips.h"

namespace gesk {

namespace {

// Where a vector layer may draw: anywhere in the composite.
constexpr NRECT kEverywhere(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);

int FloorInt(double v) { return TruncToInt32Saturated(std::floor(v)); }
int CeilInt(double v) { return TruncToInt32Saturated(std::ceil(v)); }

// The mip pixel where a layer's pixel (0, 0) lands at scale s, as the
// composite places it.
void LayerPlace(const TLayerStamp& l, double s, int& mx, int& my) {
  const double px = std::trunc(l.prop.ofsx + std::floor(l.moveOffsetX + 0.5));
  const double py = std::trunc(l.prop.ofsy + std::floor(l.moveOffsetY + 0.5));
  mx = FloorInt(s * px);
  my = FloorInt(s * py);
}

// A canvas rect in mip pixels at scale s, grown by one each way.
NRECT MipRectOfCanvas(const NRECT& canvas, double s) {
  const int x0 = FloorInt(canvas.x * s) - 1, y0 = FloorInt(canvas.y * s) - 1;
  const int x1 = CeilInt((double(canvas.x) + canvas.width) * s) + 1;
  const int y1 = CeilInt((double(canvas.y) + canvas.height) * s) + 1;
  return NRECT(x0, y0, x1 - x0, y1 - y0);
}

// A layer's rect (its own pixels) in mip pixels at scale s, grown by one.
NRECT MipRectOfLayerRect(const TLayerStamp& l, const NRECT& r, double s) {
  int mx = 0, my = 0;
  LayerPlace(l, s, mx, my);
  const int x0 = mx + FloorInt(r.x * s) - 1, y0 = my + FloorInt(r.y * s) - 1;
  const int x1 = mx + CeilInt((double(r.x) + r.width) * s) + 1;
  const int y1 = my + CeilInt((double(r.y) + r.height) * s) + 1;
  return NRECT(x0, y0, x1 - x0, y1 - y0);
}

// Where a raster layer may draw at the level: the tiles of every store of
// its pyramids there, at its place.
NRECT RasterBounds(CMangaLayer& layer, const TLayerStamp& l, int level, double s) {
  NRECT b;
  const auto add = [&](const auto& mipmap) {
    mipmap.VisitLevel(level, [&](const auto& tiles) { b.Union(tiles.GetTileBounds()); });
  };
  add(layer.GetMipmap32());
  add(layer.GetMipmap8());
  add(layer.GetMipmap1());
  if (b.IsEmpty()) return b;
  int mx = 0, my = 0;
  LayerPlace(l, s, mx, my);
  return NRECT(b.x + mx - 1, b.y + my - 1, b.width + 2, b.height + 2);
}

bool StartsGroup(const TLayerStamp& l) { return !l.prop.clipping && !l.prop.masking; }

// The clip group of layer i among the layers [first, end) of a stamp.
void GroupOf(const TComposeStamp& stamp, int i, int first, int end, int& from, int& to) {
  from = i;
  while (from > first && !StartsGroup(stamp.layers[size_t(from)])) --from;
  to = i + 1;
  while (to < end && !StartsGroup(stamp.layers[size_t(to)])) ++to;
}

// Where a composite may differ, in mip pixels: the rects found one by one,
// and their union.
struct TDamage {
  NRECT all;
  std::vector<NRECT> parts;
  void Add(const NRECT& r) {
    if (r.width < 1 || r.height < 1) return;
    all.Union(r);
    parts.push_back(r);
  }
  void Add(const TDamage& d) {
    for (const NRECT& r : d.parts) Add(r);
  }
  void Clear() {
    all.Clear();
    parts.clear();
  }
};

// Where the layers [first, wasEnd) of `was` and [first, nowEnd) of `now`
// may composite differently, in mip pixels: a layer that is not the same
// (another layer there, or one whose kind, properties, link group or
// pending move differ) counts where it may draw in either, with every layer
// of its clip group in either stack, until no group adds one; any other
// layer where its journal says its pixels changed (vector layers are
// compared by their caches). False when that may be anywhere.
bool LayerDamage(const TComposeStamp& was, const TComposeStamp& now, int first, int wasEnd,
                 int nowEnd, double s, TDamage& out, std::vector<NRECT>& scratch) {
  const int end = std::max(wasEnd, nowEnd);
  if (end <= first) return true;
  std::vector<char> marked(size_t(end - first), 0);
  const auto mark = [&](int i) { marked[size_t(i - first)] = 1; };
  const auto isMarked = [&](int i) { return marked[size_t(i - first)] != 0; };
  bool any = false;
  for (int i = first; i < end; ++i) {
    if (i >= wasEnd || i >= nowEnd || !was.layers[size_t(i)].SameLayer(now.layers[size_t(i)])) {
      mark(i);
      any = true;
    }
  }
  for (bool grew = any; grew;) {
    grew = false;
    for (int i = first; i < end; ++i) {
      if (!isMarked(i)) continue;
      for (int side = 0; side < 2; ++side) {
        const TComposeStamp& stamp = side ? now : was;
        const int stop = side ? nowEnd : wasEnd;
        if (i >= stop) continue;
        int from = 0, to = 0;
        GroupOf(stamp, i, first, stop, from, to);
        for (int k = from; k < to; ++k) {
          if (isMarked(k)) continue;
          mark(k);
          grew = true;
        }
      }
    }
  }
  for (int i = first; i < end; ++i) {
    const TLayerStamp* a = i < wasEnd ? &was.layers[size_t(i)] : nullptr;
    const TLayerStamp* b = i < nowEnd ? &now.layers[size_t(i)] : nullptr;
    if (!isMarked(i)) {
      if (a->changeCount == b->changeCount || b->type == kLayerVector) continue;
      scratch.clear();
      if (b->layer->GetChanges().SinceEach(a->changeCount, scratch)) {
        for (const NRECT& r : scratch) out.Add(MipRectOfLayerRect(*b, r, s));
        continue;
      }
    }
    if (a) out.Add(a->bounds);
    if (b) out.Add(b->bounds);
  }
  return true;
}

// Where the selection shown over the layers may differ, in mip pixels.
bool SelectionDamage(const TComposeStamp& was, const TComposeStamp& now, double s, TDamage& out) {
  if (!was.selectionShown && !now.selectionShown) return true;
  if (was.selectionShown != now.selectionShown || was.selection != now.selection ||
      was.selectionJournal != now.selectionJournal)
    return false;
  if (was.selectionCount == now.selectionCount) return true;
  NRECT r;
  if (!now.selection->GetChanges().Since(was.selectionCount, r)) return false;
  if (!r.IsEmpty()) out.Add(MipRectOfCanvas(r, s));
  return true;
}

// The layers [end, count) drawn anew each render over the kept composite
// `under`, with what goes over them.
CMangaView::TComposePart FinishedPart(CMangaView::TComposePart part, int end, int count,
                                      const CImage32* under) {
  part.first = end;
  part.end = count;
  part.background = false;
  part.finish = true;
  part.under = under;
  return part;
}

// Whether a composite scrolled to a w x h one with `common` (its pixels)
// still in view is moved within its own buffer rather than copied: most
// of it stays, at the same size.
bool SlidesInPlace(const CReusedImage32& image, int w, int h, const NRECT& common) {
  return common.width > 0 && common.height > 0 && image.Width() == w && image.Height() == h &&
         int64_t(common.width) * common.height * 2 >= int64_t(w) * h;
}

// The composite moved within its buffer so that each pixel of `common`
// shows the one (ox, oy) before it; the rest of it is left undefined.
void SlideInPlace(CReusedImage32& image, int ox, int oy, const NRECT& common) {
  const int64_t w = image.Width();
  const auto index = [w](int64_t x, int64_t y) { return y * w + x; };
  const int64_t first = index(int64_t(common.x) - ox, int64_t(common.y) - oy);
  const int64_t last =
      index(int64_t(common.x) + common.width - ox, int64_t(common.y) + common.height - 1 - oy);
  image.Slide(-index(ox, oy), first, last - first);
}

// A rect moved by (dx, dy).
NRECT Moved(const NRECT& r, int dx, int dy) { return NRECT(r.x + dx, r.y + dy, r.width, r.height); }

// The rects of the composite (w x h from mip pixel (mx, my)) to redraw for
// a damage: each part apart, or their union where the parts would cover
// most of it anyway or are many. Parts inside another are dropped.
void RedrawPieces(const TDamage& d, int mx, int my, int w, int h, std::vector<NRECT>& out) {
  out.clear();
  const NRECT whole(0, 0, w, h);
  const auto local = [&](const NRECT& mip) {
    NRECT r;
    r.Intersect(Moved(mip, -mx, -my), whole);
    return r;
  };
  const NRECT all = local(d.all);
  if (all.width < 1 || all.height < 1) return;
  for (const NRECT& p : d.parts) {
    const NRECT r = local(p);
    if (r.width > 0 && r.height > 0) out.push_back(r);
  }
  int64_t area = 0;
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    bool inside = false;
    for (size_t k = 0; k < out.size() && !inside; ++k)
      inside = k != i && out[k].ContainsRect(out[i]) && (out[k] != out[i] || k < i);
    if (inside) continue;
    area += int64_t(out[i].width) * out[i].height;
    out[kept++] = out[i];
  }
  out.resize(kept);
  constexpr size_t kMostPieces = 64;
  if (out.size() > kMostPieces || area * 4 >= int64_t(all.width) * all.height * 3) {
    out.clear();
    out.push_back(all);
  }
}

}  // namespace

NRECT CMangaView::MipRectOf(const NRECT& canvas, double s) { return MipRectOfCanvas(canvas, s); }

void CMangaView::ForgetKeptComposite() {
  kept_.valid = finished_.valid = lower_.valid = held_.valid = false;
  kept_.stamp.clear();
  held_.stamp.clear();
  lower_.stamp.clear();
  finished_.stamp.clear();
  vectorCaches_.MarkAllChanged();
}

int CMangaView::KeptLayerEnd() const {
  const int n = engine_ ? engine_->GetLayerCount() : 0;
  int first = n;
  for (int i = 0; i < n; ++i) {
    const CMangaLayer* layer = engine_->GetLayer(i);
    if (!layer || layer->GetType() == kLayerVector) {
      first = i;
      break;
    }
  }
  // The current layer shows preview tiles, or floating pixels go over it.
  const int current = engine_ ? engine_->GetCurrentLayerIndex() : -1;
  if ((previewing_ || moving_ || transforming_) && current >= 0) first = std::min(first, current);
  while (first > 0 && first < n && !IsGroupBreak(*engine_->GetLayer(first))) --first;
  return first;
}

void CMangaView::MakeComposeStamp(TComposeStamp& out, int level, double s) const {
  std::vector<uint64_t>& words = out.words;
  words.clear();
  out.top.clear();
  const auto put = [&words](uint64_t v) { words.push_back(v); };
  const auto putDouble = [&out](double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    out.top.push_back(bits);
  };
  const auto putPointer = [&put](const void* p) { put(uint64_t(reinterpret_cast<uintptr_t>(p))); };
  putPointer(engine_);
  out.selection = nullptr;
  out.selectionShown = false;
  if (!engine_) {
    out.layers.clear();
    return;
  }
  put(uint64_t(uint32_t(GetCanvasWidth())) << 32 | uint32_t(GetCanvasHeight()));
  const CMangaSystem* system = engine_->GetSystem();
  putPointer(system);
  if (system) {
    put(uint64_t(system->IsCheckerBackground()) | uint64_t(system->IsQuickMask()) << 1 |
        uint64_t(uint32_t(system->GetSelectionDisplay())) << 32);
    put(uint64_t(system->GetQuickMaskColor()) << 8 | system->GetQuickMaskAlpha());
    put(uint64_t(system->GetSelectColorValue()) << 8 | system->GetSelectColorAlpha());
  }
  // The preview's and the free transform's plain halftones read all
  // layers; the floating pixels and the current layer only the top.
  put(uint64_t(previewing_) | uint64_t(transforming_) << 16);
  // With no layer drawn anew, the kept composite is finished (the checker,
  // the selection and the overlays over it): a layer coming or going above
  // it changes that.
  const int end = KeptLayerEnd();
  put(uint64_t(uint32_t(engine_->GetOverlayCount())) << 32 | uint32_t(end));
  put(end == engine_->GetLayerCount());
  // Which layer is current matters only to the preview and the floating
  // pixels.
  const bool floating = previewing_ || moving_ || transforming_;
  out.top.push_back(uint64_t(moving_) | uint64_t(cut_) << 8 |
                    uint64_t(uint32_t(floating ? engine_->GetCurrentLayerIndex() : -1)) << 32);
  if (moving_ || transforming_) {
    putDouble(moveX_), putDouble(moveY_), putDouble(GetMoveOffsetX()), putDouble(GetMoveOffsetY());
    putDouble(transformX_), putDouble(transformY_), putDouble(transformAngle_);
    putDouble(transformScaleX_), putDouble(transformScaleY_);
    out.top.push_back(uint64_t(uint32_t(box_.x)) << 32 | uint32_t(box_.y));
    out.top.push_back(uint64_t(uint32_t(box_.width)) << 32 | uint32_t(box_.height));
    out.top.push_back(uint64_t(uint32_t(boxOriginX_)) << 32 | uint32_t(boxOriginY_));
  }
  const CMangaSelect* selection = engine_->GetCurrentSelection();
  putPointer(selection);
  out.selection = selection;
  if (selection) {
    out.selectionJournal = selection->GetChanges().Id();
    out.selectionCount = selection->GetChanges().Count();
    out.selectionShown = system && !transforming_ && selection->GetMask().HasAnyTile() &&
                         (system->IsQuickMask() || (system->GetSelectionDisplay() & 2) != 0);
  }
  // Each layer overwrites the entry it had last time: the kept name's
  // storage takes the new name without allocating.
  out.layers.resize(size_t(std::max(0, engine_->GetLayerCount())));
  for (size_t i = 0; i < out.layers.size(); ++i) {
    TLayerStamp& stamp = out.layers[i];
    CMangaLayer* layer = engine_->GetLayer(int32_t(i));
    stamp.layer = layer;
    stamp.bounds.Clear();
    if (!layer) continue;
    stamp.journal = layer->GetChanges().Id();
    stamp.changeCount = layer->GetChangeCount();
    stamp.type = layer->GetType(), stamp.id = layer->GetId(), stamp.group = layer->GetGroup();
    stamp.moveOffsetX = layer->GetMoveOffsetX(), stamp.moveOffsetY = layer->GetMoveOffsetY();
    stamp.prop = layer->GetProperties();
    if (level < 0) continue;
    stamp.bounds = stamp.type == kLayerVector ? kEverywhere : RasterBounds(*layer, stamp, level, s);
  }
}

CImage32* CMangaView::UpdateComposite(const NRECT& I, int level, double s, NRECT& changed,
                                      bool& all, std::vector<NRECT>& pieces, const TBandDone* done,
                                      bool* bandsDone) {
  changed.Clear();
  if (bandsDone) *bandsDone = false;
  pieces.clear();
  all = true;
  const int count = engine_->GetLayerCount();
  const int end = KeptLayerEnd();
  TComposeStamp& now = stampScratch_;
  MakeComposeStamp(now, level, s);
  // The composite's pixels are mip pixels of the level from (mx, my) on:
  // the rect starts on a whole mip pixel.
  const int w = std::max(1, TruncToInt32Saturated(I.width * s));
  const int h = std::max(1, TruncToInt32Saturated(I.height * s));
  const int mx = TruncToInt32Saturated(I.x * s), my = TruncToInt32Saturated(I.y * s);
  const NRECT whole(0, 0, w, h);
  const auto local = [&](const NRECT& mip) {
    NRECT r;
    r.Intersect(Moved(mip, -mx, -my), whole);
    return r;
  };
  // A composite made whole in one pass, its bands handed on as they are made.
  const auto composeWhole = [&](CImage32& target, const TComposePart& p, CImage32* next,
                                const TComposePart& nextPart) {
    ComposeParts(target, p, next, nextPart, I, level, s, whole, done);
    ++wholeComposeCount_;
    if (bandsDone) *bandsDone = done != nullptr;
  };

  // The layers below the first drawn anew (all of them, with what goes over
  // them, when none is).
  TComposePart part;
  part.end = end;
  part.finish = end == count;
  TDamage keptDamage;  // mip pixels
  std::vector<NRECT>& scratch = journalScratch_;
  // A composite taken from the held one differs from the last render's
  // anywhere.
  const bool tookHeld = TakeHeldComposite(now, I, level, part.finish);
  bool keptKnown = kept_.valid && kept_.level == level && kept_.stamp.words == now.words &&
                   LayerDamage(kept_.stamp, now, 0, end, end, s, keptDamage, scratch);
  if (keptKnown && part.finish)
    keptKnown = kept_.stamp.top == now.top && SelectionDamage(kept_.stamp, now, s, keptDamage);
  const NRECT& keptChanged = keptDamage.all;
  bool keptMoved = true;
  // After a scroll: what stays in view, in the new composite's pixels, and
  // where it was in the old one (its offset), and the strips scrolled in.
  const NRECT keptWas = kept_.rect;
  NRECT common;
  int ox = 0, oy = 0;
  std::array<NRECT, 4> strips{};
  bool finishedDone = false, keptSlid = false;
  if (keptKnown && kept_.rect == I) {
    // Each part of what changed apart: a stroke's undo across the view
    // changes a band of tiles, not all of its bounds.
    RedrawPieces(keptDamage, mx, my, w, h, pieces);
    if (!ComposeKeptOverLower(kept_.stamp, now, end, I, level, s, pieces))
      for (const NRECT& clip : pieces) ComposePart(kept_.image, part, I, level, s, clip);
    keptMoved = false;
    ++composeCount_;
  } else {
    lower_.valid = false;  // its picture is the spare one
    if (keptKnown)
      common.Intersect(local(Moved(NRECT(0, 0, kept_.image.Width(), kept_.image.Height()),
                                   TruncToInt32Saturated(kept_.rect.x * s),
                                   TruncToInt32Saturated(kept_.rect.y * s))),
                       whole);
    // Little still in view (a page scrolled on): made whole instead, its
    // bands handed on as they are made.
    if (done && int64_t(common.width) * common.height * 4 < int64_t(w) * h) common = NRECT();
    if (common.width > 0 && common.height > 0) {
      ox = TruncToInt32Saturated(kept_.rect.x * s) - mx;
      oy = TruncToInt32Saturated(kept_.rect.y * s) - my;
      strips = StripsAround(w, h, common);
    }
    // The canvas scrolled in and what changed under what stays in view,
    // composited.
    const auto composeAround = [&](CImage32& target) {
      for (const NRECT& r : strips)
        if (r.width > 0 && r.height > 0) ComposePart(target, part, I, level, s, r);
      NRECT under;
      under.Intersect(local(keptChanged), common);
      if (under.width > 0 && under.height > 0) ComposePart(target, part, I, level, s, under);
    };
    if (SlidesInPlace(kept_.image, w, h, common)) {
      // Most of it stays in view: moved within its own buffer. The held
      // composite stays as it is, for a step back further than this one.
      kept_.valid = false;  // until its record is the new one
      SlideInPlace(kept_.image, ox, oy, common);
      ++slidCompositeCount_;
      composeAround(kept_.image);
      keptSlid = true;
    } else if (!spare_.Resize(w, h)) {
      return nullptr;
    } else if (common.width > 0 && common.height > 0) {
      // What stays in view, copied.
      spare_.CopyRect(common.x, common.y, kept_.image, common.x - ox, common.y - oy, common.width,
                      common.height);
      composeAround(spare_);
    } else if (end == count) {
      // Made whole from its buffer's start, laid out as a fresh one is.
      spare_.StartAtBuffer();
      composeWhole(spare_, part, nullptr, TComposePart());
    } else {
      // Nothing kept: the finished composite is made whole too (it is known
      // only where the kept one is), each band of it right after the kept
      // one's.
      finished_.valid = false;  // until it is whole again
      if (!finished_.image.Resize(w, h)) return nullptr;
      spare_.StartAtBuffer();
      finished_.image.StartAtBuffer();
      composeWhole(spare_, part, &finished_.image, FinishedPart(part, end, count, &spare_));
      finishedDone = true;
    }
    ++composeCount_;
    if (!keptSlid) {
      kept_.image.Swap(spare_);
      HoldReplacedComposite(now);
    }
  }
  // The record first: a copy refused part way must not leave a composite
  // known with half its record.
  kept_.valid = false;
  kept_.stamp = now;
  kept_.valid = true;
  kept_.level = level;
  kept_.rect = I;

  if (end == count) {
    finished_.valid = false;
    all = keptMoved || tookHeld;
    if (!all)
      changed = local(keptChanged);
    else
      pieces.clear();
    return &kept_.image;
  }

  // The layers drawn anew each render over a copy of the kept ones, with
  // what goes over them. Preview tiles change in place, and a free
  // transform is drawn over the whole picture: both composite all of it.
  part = FinishedPart(part, end, count, &kept_.image);
  TDamage finishedDamage = keptDamage;
  const NRECT& finishedChanged = finishedDamage.all;
  // After a scroll the finished composite is kept like the kept one: only
  // where the kept one was kept too.
  const bool scrolled =
      keptMoved && common.width > 0 && common.height > 0 && finished_.rect == keptWas;
  bool finishedKnown = (!keptMoved || scrolled) && finished_.valid && finished_.level == level &&
                       (scrolled || finished_.rect == I) && finished_.stamp.words == now.words &&
                       finished_.stamp.top == now.top && !previewing_ && !transforming_ &&
                       !vectorCaches_.ChangedAll() &&
                       LayerDamage(finished_.stamp, now, end, int(finished_.stamp.layers.size()),
                                   count, s, finishedDamage, scratch) &&
                       SelectionDamage(finished_.stamp, now, s, finishedDamage);
  // Each rect where the vector caches changed counts alone after a scroll:
  // the strips scrolled in lie apart from what changed under the copy.
  if (finishedKnown && !scrolled)
    for (const NRECT& r : vectorCaches_.Changed()) finishedDamage.Add(MipRectOf(r, s));
  if (finishedKnown && scrolled) {
    // What stays in view kept from the last finished composite, moved in
    // its own buffer or copied (the old kept pixels may be spare now); the
    // strips scrolled in and what changed under it, from the kept
    // composite with the layers over it.
    const bool slid = SlidesInPlace(finished_.image, w, h, common);
    if (slid) {
      finished_.valid = false;  // until its record is the new one
      SlideInPlace(finished_.image, ox, oy, common);
      ++slidCompositeCount_;
    } else {
      if (!spare_.Resize(w, h)) return nullptr;
      spare_.CopyRect(common.x, common.y, finished_.image, common.x - ox, common.y - oy,
                      common.width, common.height);
    }
    CImage32& target = slid ? finished_.image : spare_;
    const auto redo = [&](const NRECT& r) {
      if (r.width < 1 || r.height < 1) return;
      ComposePart(target, part, I, level, s, r);
    };
    for (const NRECT& r : strips) redo(r);
    NRECT under;
    under.Intersect(local(finishedChanged), common);
    redo(under);
    for (const NRECT& r : vectorCaches_.Changed()) {
      under.Intersect(local(MipRectOf(r, s)), common);
      redo(under);
    }
    if (!slid) finished_.image.Swap(spare_);
  } else if (finishedKnown) {
    RedrawPieces(finishedDamage, mx, my, w, h, pieces);
    for (const NRECT& clip : pieces) ComposePart(finished_.image, part, I, level, s, clip);
    changed = local(finishedChanged);
    all = false;
  } else if (!finishedDone) {
    if (!finished_.image.Resize(w, h)) return nullptr;
    finished_.image.StartAtBuffer();
    composeWhole(finished_.image, part, nullptr, TComposePart());
  }
  vectorCaches_.ForgetChanges();
  finished_.valid = false;
  finished_.stamp = now;
  finished_.valid = true;
  finished_.level = level;
  finished_.rect = I;
  return &finished_.image;
}

bool CMangaView::TakeHeldComposite(const TComposeStamp& now, const NRECT& I, int level,
                                   bool finish) {
  // How much of I a composite holds that can be brought up to date: all of
  // it when it lies at I; -1 when it cannot be used.
  const auto covered = [&](const TKeptComposite& c) -> int64_t {
    if (!c.valid || c.level != level || c.stamp.words != now.words ||
        (finish && c.stamp.top != now.top))
      return -1;
    if (c.rect == I) return INT64_MAX;
    NRECT r;
    r.Intersect(c.rect, I);
    return r.width > 0 && r.height > 0 ? int64_t(r.width) * r.height : 0;
  };
  const int64_t held = covered(held_);
  const int64_t kept = covered(kept_);
  if (held <= 0 || held <= kept) return false;
  // A scroll that keeps most of the view builds on the kept composite:
  // taking the held one there would hold the kept one in its place, to be
  // taken again at the next step, each time made up to date from the held
  // one's older record and with the layers drawn anew over the whole view.
  if (kept >= 0 && kept * 2 >= int64_t(I.width) * I.height) return false;
  kept_.image.Swap(held_.image);
  std::swap(kept_.valid, held_.valid);
  std::swap(kept_.level, held_.level);
  std::swap(kept_.rect, held_.rect);
  std::swap(kept_.stamp, held_.stamp);
  // The lower and finished composites belong with the one now held.
  lower_.valid = finished_.valid = false;
  ++heldUseCount_;
  return true;
}

void CMangaView::HoldReplacedComposite(const TComposeStamp& now) {
  // The kept composite's record still tells what the pixels in spare_ are.
  if (!kept_.valid) return;
  if (held_.valid && held_.stamp.words == now.words &&
      (held_.level < kept_.level ||
       (held_.level == kept_.level && held_.rect.ContainsRect(kept_.rect))))
    return;
  held_.image.Swap(spare_);
  held_.valid = true;
  held_.level = kept_.level;
  held_.rect = kept_.rect;
  std::swap(held_.stamp, kept_.stamp);
}

bool CMangaView::ComposeKeptOverLower(const TComposeStamp& was, const TComposeStamp& now, int end,
                                      const NRECT& I, int level, double s,
                                      const std::vector<NRECT>& pieces) {
  const int w = std::max(1, TruncToInt32Saturated(I.width * s));
  const int h = std::max(1, TruncToInt32Saturated(I.height * s));
  const int mx = TruncToInt32Saturated(I.x * s), my = TruncToInt32Saturated(I.y * s);
  const NRECT whole(0, 0, w, h);
  // The lower composite follows the kept one render by render, from the
  // layers' journals and records, while the kept one stays in place.
  bool usable = lower_.valid && lower_.level == level && lower_.rect == I && lower_.end > 0 &&
                lower_.end < end && spare_.Width() == w && spare_.Height() == h &&
                lower_.stamp.words == now.words &&
                size_t(lower_.end) <= lower_.stamp.layers.size() &&
                StartsGroup(now.layers[size_t(lower_.end)]);
  lower_.valid = false;
  // The lowest layer whose record changed, down to where its clip group
  // starts in either stack (a group break in both: the layers under it are
  // the same).
  int split = end;
  for (int i = 0; i < end; ++i) {
    if (was.layers[size_t(i)].SameLayer(now.layers[size_t(i)])) continue;
    int from = 0, to = 0, wasFrom = 0;
    GroupOf(now, i, 0, end, from, to);
    GroupOf(was, i, 0, end, wasFrom, to);
    split = std::min(from, wasFrom);
    break;
  }
  int64_t area = 0;
  for (const NRECT& r : pieces) area += int64_t(r.width) * r.height;
  const bool wide = area * 2 >= int64_t(w) * h;
  TComposePart low;
  low.finish = false;
  TComposePart up;
  up.background = false;
  up.under = &spare_;
  up.end = end;
  up.finish = end == engine_->GetLayerCount();
  if (split > 0 && split < end && wide && (!usable || split < lower_.end)) {
    // Both made whole in one pass: each band of the lower composite, then
    // the same band of the kept one over a copy of it.
    if (!spare_.Resize(w, h)) return false;
    low.end = up.first = split;
    ComposeParts(spare_, low, &kept_.image, up, I, level, s, whole);
    ++wholeComposeCount_;
    lower_.end = split;
  } else if (usable) {
    TDamage damage;
    if (!LayerDamage(lower_.stamp, now, 0, lower_.end, lower_.end, s, damage, journalScratch_))
      return false;
    std::vector<NRECT>& lowerPieces = lowerPieces_;
    RedrawPieces(damage, mx, my, w, h, lowerPieces);
    low.end = up.first = lower_.end;
    for (const NRECT& clip : lowerPieces) ComposePart(spare_, low, I, level, s, clip);
    for (const NRECT& clip : pieces) ComposePart(kept_.image, up, I, level, s, clip);
  } else {
    return false;
  }
  lower_.stamp = now;
  lower_.valid = true;
  lower_.level = level;
  lower_.rect = I;
  return true;
}

}  // namespace gesk
