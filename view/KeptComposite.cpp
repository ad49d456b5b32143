// The composites a canvas view keeps between full renders: the next render
// composites only what changed since: where the journals of the layers and
// of the selection say their pixels changed, and where the layers whose
// properties, kind or place in the stack changed may draw, with their clip
// groups. After a scroll it keeps what stays in view (moved within its own
// buffer, or copied) and composites the canvas scrolled in. The layers drawn
// anew each render go over a copy of it; where the vector layers' caches
// changed is told by the view, which compared them with what the last
// composite used.

#include "view/KeptComposite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "document/LayerStack.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "image/NumericHelpers.h"
#include "view/RectStrips.h"

namespace gesk {

namespace {

// Where a vector layer may draw: anywhere in the composite.
constexpr NRECT kEverywhere(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);

int FloorInt(double v) { return TruncToInt32Saturated(std::floor(v)); }
int CeilInt(double v) { return TruncToInt32Saturated(std::ceil(v)); }

bool HasArea(const NRECT& r) { return r.width > 0 && r.height > 0; }

// The mip pixel where a layer's pixel (0, 0) lands at scale s, as the
// composite places it.
void LayerPlace(const TLayerStamp& l, double s, int& mx, int& my) {
  const double px = std::trunc(l.prop.ofsx + std::floor(l.moveOffsetX + 0.5));
  const double py = std::trunc(l.prop.ofsy + std::floor(l.moveOffsetY + 0.5));
  mx = FloorInt(s * px);
  my = FloorInt(s * py);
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

}  // namespace

// In a named namespace: the pass of CKeptComposite holds two.
namespace keptcomposite {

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
};

}  // namespace keptcomposite

namespace {

using keptcomposite::TDamage;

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
  if (!r.IsEmpty()) out.Add(CKeptComposite::MipRectOf(r, s));
  return true;
}

// The layers [end, count) drawn anew each render over the kept composite
// `under`, with what goes over them.
TComposePart FinishedPart(TComposePart part, int end, int count, const CImage32* under) {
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

const std::vector<NRECT> kNoRects;

}  // namespace

// The composite's pixels are mip pixels of the level from (mx, my) on: the
// rect starts on a whole mip pixel.
struct CKeptComposite::TPass {
  TPass(IKeptComposer& c, const TRequest& request, std::vector<NRECT>& p, TResult& res)
      : composer(c),
        r(request),
        now(*request.now),
        vectorChanges(request.vectorChanges ? *request.vectorChanges : kNoRects),
        pieces(p),
        result(res),
        w(std::max(1, TruncToInt32Saturated(request.rect.width * request.s))),
        h(std::max(1, TruncToInt32Saturated(request.rect.height * request.s))),
        mx(TruncToInt32Saturated(request.rect.x * request.s)),
        my(TruncToInt32Saturated(request.rect.y * request.s)),
        whole(0, 0, w, h) {}

  IKeptComposer& composer;
  const TRequest& r;
  const TComposeStamp& now;
  const std::vector<NRECT>& vectorChanges;
  std::vector<NRECT>& pieces;
  TResult& result;
  const int w, h, mx, my;
  const NRECT whole;
  // The layers the step composites: the kept ones, then those drawn anew.
  TComposePart part;
  // Where the kept and the finished composites differ from their records.
  TDamage keptDamage, finishedDamage;
  bool tookHeld = false;
  bool keptMoved = true;
  // The finished composite was made whole in the kept one's pass.
  bool finishedDone = false;
  // After a scroll: the kept composite's rect before it, what stays in
  // view in the new composite's pixels and where it was in the old one (its
  // offset), and the strips scrolled in.
  NRECT keptWas;
  NRECT common;
  int ox = 0, oy = 0;
  std::array<NRECT, 4> strips{};

  // A mip rect in the composite's pixels, held on it.
  NRECT Local(const NRECT& mip) const {
    NRECT out;
    out.Intersect(Moved(mip, -mx, -my), whole);
    return out;
  }
  void Compose(CImage32& target, const TComposePart& what, const NRECT& clip) {
    composer.ComposePart(target, what, r.rect, r.level, r.s, clip);
  }
  // The canvas scrolled in and what changed under what stays in view.
  void ComposeAround(CImage32& target) {
    for (const NRECT& strip : strips)
      if (HasArea(strip)) Compose(target, part, strip);
    NRECT under;
    under.Intersect(Local(keptDamage.all), common);
    if (HasArea(under)) Compose(target, part, under);
  }
};

NRECT CKeptComposite::MipRectOf(const NRECT& canvas, double s) {
  const int x0 = FloorInt(canvas.x * s) - 1, y0 = FloorInt(canvas.y * s) - 1;
  const int x1 = CeilInt((double(canvas.x) + canvas.width) * s) + 1;
  const int y1 = CeilInt((double(canvas.y) + canvas.height) * s) + 1;
  return NRECT(x0, y0, x1 - x0, y1 - y0);
}

NRECT CKeptComposite::LayerBounds(CMangaLayer& layer, const TLayerStamp& stamp, int level,
                                  double s) {
  return stamp.type == kLayerVector ? kEverywhere : RasterBounds(layer, stamp, level, s);
}

void CKeptComposite::Forget() {
  kept_.valid = finished_.valid = lower_.valid = held_.valid = false;
  kept_.stamp.clear();
  held_.stamp.clear();
  lower_.stamp.clear();
  finished_.stamp.clear();
}

void CKeptComposite::Reserve(int w, int h) {
  for (CReusedImage32* image : {&kept_.image, &finished_.image, &held_.image, &spare_})
    image->Reserve(w, h);
}

int64_t CKeptComposite::CapacityBytes() const {
  int64_t bytes = 0;
  for (const CReusedImage32* image : {&kept_.image, &finished_.image, &held_.image, &spare_})
    bytes += int64_t(image->CapacityBytes());
  return bytes;
}

void CKeptComposite::Record(TKept& c, const TComposeStamp& now, int level, const NRECT& rect) {
  c.valid = false;
  c.stamp = now;
  c.valid = true;
  c.level = level;
  c.rect = rect;
}

CImage32* CKeptComposite::Update(IKeptComposer& composer, const TRequest& request,
                                 std::vector<NRECT>& pieces, TResult& result) {
  result = TResult();
  pieces.clear();
  TPass p(composer, request, pieces, result);
  // The layers below the first drawn anew (all of them, with what goes over
  // them, when none is).
  p.part.end = request.end;
  p.part.finish = request.end == request.count;
  // A composite taken from the held one differs from the last render's
  // anywhere.
  p.tookHeld = TakeHeld(p.now, request.rect, request.level, p.part.finish);
  const bool known = KnowsKept(p);
  p.keptWas = kept_.rect;
  if (known && kept_.rect == request.rect)
    RedrawKeptInPlace(p);
  else if (!RemakeKept(p, known))
    return nullptr;
  result.composed = true;
  // The record first: a copy refused part way must not leave a composite
  // known with half its record.
  Record(kept_, p.now, request.level, request.rect);
  if (request.end != request.count) return UpdateFinished(p);
  finished_.valid = false;
  result.all = p.keptMoved || p.tookHeld;
  if (!result.all)
    result.changed = p.Local(p.keptDamage.all);
  else
    pieces.clear();
  return &kept_.image;
}

bool CKeptComposite::KnowsKept(TPass& p) {
  const TRequest& r = p.r;
  bool known = kept_.valid && kept_.level == r.level && kept_.stamp.words == p.now.words &&
               LayerDamage(kept_.stamp, p.now, 0, r.end, r.end, r.s, p.keptDamage,
                           journalScratch_);
  if (known && p.part.finish)
    known = kept_.stamp.top == p.now.top && SelectionDamage(kept_.stamp, p.now, r.s, p.keptDamage);
  return known;
}

void CKeptComposite::RedrawKeptInPlace(TPass& p) {
  std::vector<NRECT>& pieces = p.pieces;
  // Each part of what changed apart: a stroke's undo across the view
  // changes a band of tiles, not all of its bounds.
  RedrawPieces(p.keptDamage, p.mx, p.my, p.w, p.h, pieces);
  if (!ComposeOverLower(p, kept_.stamp, pieces))
    for (const NRECT& clip : pieces) p.Compose(kept_.image, p.part, clip);
  p.keptMoved = false;
}

bool CKeptComposite::RemakeKept(TPass& p, bool known) {
  const TRequest& r = p.r;
  const int w = p.w, h = p.h;
  lower_.valid = false;  // its picture is the spare one
  if (known)
    p.common.Intersect(p.Local(Moved(NRECT(0, 0, kept_.image.Width(), kept_.image.Height()),
                                     TruncToInt32Saturated(kept_.rect.x * r.s),
                                     TruncToInt32Saturated(kept_.rect.y * r.s))),
                       p.whole);
  // Little still in view (a page scrolled on): made whole instead, its
  // bands handed on as they are made.
  if (r.done && int64_t(p.common.width) * p.common.height * 4 < int64_t(w) * h) p.common = NRECT();
  if (HasArea(p.common)) {
    p.ox = TruncToInt32Saturated(kept_.rect.x * r.s) - p.mx;
    p.oy = TruncToInt32Saturated(kept_.rect.y * r.s) - p.my;
    p.strips = StripsAround(w, h, p.common);
  }
  if (SlidesInPlace(kept_.image, w, h, p.common)) {
    // Most of it stays in view: moved within its own buffer. The held
    // composite stays as it is, for a step back further than this one.
    kept_.valid = false;  // until its record is the new one
    SlideInPlace(kept_.image, p.ox, p.oy, p.common);
    ++slidCount_;
    p.ComposeAround(kept_.image);
    return true;
  }
  if (!spare_.Resize(w, h)) return false;
  if (HasArea(p.common)) {
    // What stays in view, copied.
    spare_.CopyRect(p.common.x, p.common.y, kept_.image, p.common.x - p.ox, p.common.y - p.oy,
                    p.common.width, p.common.height);
    p.ComposeAround(spare_);
  } else if (r.end == r.count) {
    // Made whole from its buffer's start, laid out as a fresh one is.
    spare_.StartAtBuffer();
    ComposeWhole(p, spare_, p.part, nullptr, TComposePart());
  } else {
    // Nothing kept: the finished composite is made whole too (it is known
    // only where the kept one is), each band of it right after the kept
    // one's.
    finished_.valid = false;  // until it is whole again
    if (!finished_.image.Resize(w, h)) return false;
    spare_.StartAtBuffer();
    finished_.image.StartAtBuffer();
    ComposeWhole(p, spare_, p.part, &finished_.image, FinishedPart(p.part, r.end, r.count, &spare_));
    p.finishedDone = true;
  }
  kept_.image.Swap(spare_);
  HoldReplaced(p.now);
  return true;
}

void CKeptComposite::ComposeWhole(TPass& p, CImage32& target, const TComposePart& part,
                                  CImage32* next, const TComposePart& nextPart) {
  p.composer.ComposeParts(target, part, next, nextPart, p.r.rect, p.r.level, p.r.s, p.whole,
                          p.r.done);
  ++wholeCount_;
  p.result.bandsDone = p.r.done != nullptr;
}

CImage32* CKeptComposite::UpdateFinished(TPass& p) {
  const TRequest& r = p.r;
  std::vector<NRECT>& pieces = p.pieces;
  TResult& result = p.result;
  // The layers drawn anew each render over a copy of the kept ones, with
  // what goes over them.
  p.part = FinishedPart(p.part, r.end, r.count, &kept_.image);
  p.finishedDamage = p.keptDamage;
  // After a scroll the finished composite is kept like the kept one: only
  // where the kept one was kept too.
  const bool scrolled = p.keptMoved && HasArea(p.common) && finished_.rect == p.keptWas;
  const bool known = KnowsFinished(p, scrolled);
  if (known && scrolled) {
    if (!ScrollFinished(p)) return nullptr;
  } else if (known) {
    RedrawPieces(p.finishedDamage, p.mx, p.my, p.w, p.h, pieces);
    for (const NRECT& clip : pieces) p.Compose(finished_.image, p.part, clip);
    result.changed = p.Local(p.finishedDamage.all);
    result.all = false;
  } else if (!p.finishedDone) {
    if (!finished_.image.Resize(p.w, p.h)) return nullptr;
    finished_.image.StartAtBuffer();
    ComposeWhole(p, finished_.image, p.part, nullptr, TComposePart());
  }
  Record(finished_, p.now, r.level, r.rect);
  return &finished_.image;
}

bool CKeptComposite::KnowsFinished(TPass& p, bool scrolled) {
  const TRequest& r = p.r;
  // Preview tiles change in place, and a free transform is drawn over the
  // whole picture: both composite all of it.
  const bool known =
      (!p.keptMoved || scrolled) && finished_.valid && finished_.level == r.level &&
      (scrolled || finished_.rect == r.rect) && finished_.stamp.words == p.now.words &&
      finished_.stamp.top == p.now.top && !r.topChangedAll &&
      LayerDamage(finished_.stamp, p.now, r.end, int(finished_.stamp.layers.size()), r.count, r.s,
                  p.finishedDamage, journalScratch_) &&
      SelectionDamage(finished_.stamp, p.now, r.s, p.finishedDamage);
  // Each rect where the vector caches changed counts alone after a scroll:
  // the strips scrolled in lie apart from what changed under the copy.
  if (known && !scrolled)
    for (const NRECT& c : p.vectorChanges) p.finishedDamage.Add(MipRectOf(c, r.s));
  return known;
}

bool CKeptComposite::ScrollFinished(TPass& p) {
  // What stays in view kept from the last finished composite, moved in its
  // own buffer or copied (the old kept pixels may be spare now); the strips
  // scrolled in and what changed under it, from the kept composite with the
  // layers over it.
  const NRECT& common = p.common;
  const bool slid = SlidesInPlace(finished_.image, p.w, p.h, common);
  if (slid) {
    finished_.valid = false;  // until its record is the new one
    SlideInPlace(finished_.image, p.ox, p.oy, common);
    ++slidCount_;
  } else {
    if (!spare_.Resize(p.w, p.h)) return false;
    spare_.CopyRect(common.x, common.y, finished_.image, common.x - p.ox, common.y - p.oy,
                    common.width, common.height);
  }
  CImage32& target = slid ? finished_.image : spare_;
  const auto redo = [&](const NRECT& r) {
    if (r.width < 1 || r.height < 1) return;
    p.Compose(target, p.part, r);
  };
  for (const NRECT& r : p.strips) redo(r);
  NRECT under;
  under.Intersect(p.Local(p.finishedDamage.all), common);
  redo(under);
  for (const NRECT& r : p.vectorChanges) {
    under.Intersect(p.Local(MipRectOf(r, p.r.s)), common);
    redo(under);
  }
  if (!slid) finished_.image.Swap(spare_);
  return true;
}

bool CKeptComposite::TakeHeld(const TComposeStamp& now, const NRECT& I, int level, bool finish) {
  // How much of I a composite holds that can be brought up to date: all of
  // it when it lies at I; -1 when it cannot be used.
  const auto covered = [&](const TKept& c) -> int64_t {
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

void CKeptComposite::HoldReplaced(const TComposeStamp& now) {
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

bool CKeptComposite::ComposeOverLower(const TPass& p, const TComposeStamp& was,
                                      const std::vector<NRECT>& pieces) {
  const TRequest& r = p.r;
  const TComposeStamp& now = p.now;
  const int end = r.end, w = p.w, h = p.h;
  // The lower composite follows the kept one render by render, from the
  // layers' journals and records, while the kept one stays in place.
  bool usable = lower_.valid && lower_.level == r.level && lower_.rect == r.rect &&
                lower_.end > 0 && lower_.end < end && spare_.Width() == w &&
                spare_.Height() == h && lower_.stamp.words == now.words &&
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
  for (const NRECT& piece : pieces) area += int64_t(piece.width) * piece.height;
  const bool wide = area * 2 >= int64_t(w) * h;
  TComposePart low;
  low.finish = false;
  TComposePart up;
  up.background = false;
  up.under = &spare_;
  up.end = end;
  up.finish = end == r.count;
  if (split > 0 && split < end && wide && (!usable || split < lower_.end)) {
    // Both made whole in one pass: each band of the lower composite, then
    // the same band of the kept one over a copy of it.
    if (!spare_.Resize(w, h)) return false;
    low.end = up.first = split;
    p.composer.ComposeParts(spare_, low, &kept_.image, up, r.rect, r.level, r.s, p.whole, nullptr);
    ++wholeCount_;
    lower_.end = split;
  } else if (usable) {
    TDamage damage;
    if (!LayerDamage(lower_.stamp, now, 0, lower_.end, lower_.end, r.s, damage, journalScratch_))
      return false;
    RedrawPieces(damage, p.mx, p.my, w, h, lowerPieces_);
    low.end = up.first = lower_.end;
    for (const NRECT& clip : lowerPieces_)
      p.composer.ComposePart(spare_, low, r.rect, r.level, r.s, clip);
    for (const NRECT& clip : pieces)
      p.composer.ComposePart(kept_.image, up, r.rect, r.level, r.s, clip);
  } else {
    return false;
  }
  lower_.stamp = now;
  lower_.valid = true;
  lower_.level = r.level;
  lower_.rect = r.rect;
  return true;
}

}  // namespace gesk
