// The canvas view's picture of the layers: the visible canvas part at one
// mip level, with the background, clip groups, filter-preview tiles, the
// floating pixels of a move or free transform, the selection tint or quick
// mask and the overlays; and the vector layers' caches it draws from.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include "base/Parallel.h"
#include "document/LayerStack.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/OverlayImage.h"
#include "image/BlendKinds.h"
#include "image/BltTable.h"
#include "image/NumericHelpers.h"
#include "image/TileBlit.h"
#include "image/Units.h"
#include "view/BandComposer.h"
#include "view/FloatingTransform.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {

namespace {

constexpr uint32_t kCheckerLight = 0xFFF8F8F8;
constexpr uint32_t kCheckerDark = 0xFFE8E8E8;
constexpr int kCheckerSquare = 16;

int FloorToInt(double v) { return TruncToInt32Saturated(std::floor(v)); }
int RoundHalfUp(double v) { return TruncToInt32Saturated(std::floor(v + 0.5)); }

// Draws level k of a pyramid of any depth onto a flat picture (level 0 is
// the base, 1-bit bits included), its top-left at (x, y), only inside the
// clip rect; whether anything was written (the bounds are then in
// GetBltBounds).
template <class TMip>
bool DrawLevel(CImage32& target, const TBltParam32& param, int x, int y, const TMip& mipmap,
               int level, const NRECT& clip) {
  bool drawn = false;
  mipmap.VisitLevel(level, [&](auto& tiles) {
    drawn = DrawInto32(param, target, clip.x, clip.y, tiles, clip.x - x, clip.y - y, clip.width,
                       clip.height);
  });
  return drawn;
}

// Draws the layers of one band of a composite: each from its mip level (or
// the filter-preview tile for the current layer while a preview runs),
// vector layers from their caches, the floating pixels after the current
// layer; every draw limited to the band.
class CViewComposeSink {
 public:
  CViewComposeSink(CMangaView& view, CVectorCaches& vectorCaches, CImage32& target,
                   CBandGroup& group, const NRECT& rect, int level, double s, const NRECT& band,
                   bool drawFloating, bool skipVectors, bool groupParts)
      : view_(view),
        vectorCaches_(vectorCaches),
        target_(target),
        group_(group),
        rect_(rect),
        band_(band),
        level_(level),
        s_(s),
        drawFloating_(drawFloating),
        skipVectors_(skipVectors),
        current_(view.GetEngine()->GetCurrentLayerIndex()),
        groupParts_(groupParts) {}

  // The group picture covers the band; it is sized and cleared by the
  // first group of the band.
  void BeginGroup() {
    group_.Begin(band_);
    baseNext_ = true;
  }
  void FlushGroup(const TBltParam32& param) {
    if (group_.PartsKnown()) ++flushedInParts_;
    group_.FlushOnto(target_, param);
  }
  // The groups flushed within their bases' parts.
  int FlushedInParts() const { return flushedInParts_; }

  void Draw(const TLayerDraw& d) {
    if (d.intoGroup && !group_.IsReady()) return;
    // The first draw into a group picture just begun is its base.
    const bool base = d.intoGroup && std::exchange(baseNext_, false);
    CImage32& onto = d.intoGroup ? group_.Image() : target_;
    // Target positions, moved into the group picture's pixels.
    const int ox = d.intoGroup ? group_.OriginX() : 0, oy = d.intoGroup ? group_.OriginY() : 0;
    const NRECT clip(band_.x - ox, band_.y - oy, band_.width, band_.height);
    if (base) {
      NoteBaseParts(d, ox, oy, clip);
    } else if (d.intoGroup && group_.PartsKnown()) {
      if (!BltKindKeepsTransparentTarget(d.param.kind)) group_.ForgetParts();
    }
    if (!d.intoGroup || base || !group_.PartsKnown()) {
      DrawWithin(d, onto, ox, oy, clip);
      return;
    }
    // The group picture is transparent outside its base's parts, and these
    // kinds keep it so: the layer is drawn within the parts alone.
    for (int i = 0; i < group_.PartCount(); ++i) {
      NRECT piece;
      piece.Intersect(clip, group_.Part(i));
      if (piece.width > 0 && piece.height > 0) DrawWithin(d, onto, ox, oy, piece);
    }
  }

  void AfterLayer(int32_t index) {
    if (!drawFloating_ || index != current_) return;
    if (view_.IsMoving()) DrawMove();
    if (view_.IsTransforming()) DrawTransform();
  }

 private:
  // The layer's position in the target (or group picture) pixels.
  int LayerX(const CMangaLayer& layer, int ox) const {
    const double px = std::trunc(layer.GetOffsetX() + std::floor(layer.GetMoveOffsetX() + 0.5));
    return FloorToInt(s_ * (px - rect_.x)) - ox;
  }
  int LayerY(const CMangaLayer& layer, int oy) const {
    const double py = std::trunc(layer.GetOffsetY() + std::floor(layer.GetMoveOffsetY() + 0.5));
    return FloorToInt(s_ * (py - rect_.y)) - oy;
  }

  // A group base drawn from its own tiles fills the group picture only under
  // them: the group's parts are then the runs of its present tiles within
  // the clip, when the group's flush leaves the target as it is wherever
  // the picture stays transparent.
  void NoteBaseParts(const TLayerDraw& d, int ox, int oy, const NRECT& clip) {
    CMangaLayer& layer = *d.layer;
    if (!groupParts_ || d.depth == kLayerVector || (view_.IsPreviewing() && d.index == current_) ||
        !BltKindKeepsTargetUnderTransparent(layer.GetBlendOp()))
      return;
    const int x = LayerX(layer, ox), y = LayerY(layer, oy);
    group_.StartParts();
    const auto note = [&](const auto& tiles) { NoteTileParts(tiles, x, y, clip); };
    if (d.depth == kLayer32) {
      layer.GetMipmap32().VisitLevel(level_, note);
    } else if (d.depth == kLayer8) {
      layer.GetMipmap8().VisitLevel(level_, note);
    } else {
      layer.GetMipmap1().VisitLevel(level_, note);
    }
  }

  // The runs of present tiles of a tile image placed at (x, y), within clip.
  template <class TTiles>
  void NoteTileParts(const TTiles& tiles, int x, int y, const NRECT& clip) {
    constexpr int kSide = TTiles::kTileSide;
    const int64_t sx0 = std::max<int64_t>(0, int64_t(clip.x) - x);
    const int64_t sy0 = std::max<int64_t>(0, int64_t(clip.y) - y);
    const int64_t sx1 = std::min<int64_t>(tiles.Width(), int64_t(clip.x) + clip.width - x);
    const int64_t sy1 = std::min<int64_t>(tiles.Height(), int64_t(clip.y) + clip.height - y);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const int c0 = int(sx0 / kSide), c1 = int((sx1 - 1) / kSide);
    for (int r = int(sy0 / kSide); int64_t(r) * kSide < sy1; ++r) {
      const int64_t y0 = std::max<int64_t>(sy0, int64_t(r) * kSide);
      const int64_t y1 = std::min<int64_t>(sy1, int64_t(r + 1) * kSide);
      for (int c = c0; c <= c1;) {
        if (!tiles.TileSlot(c, r)) {
          ++c;
          continue;
        }
        int e = c + 1;
        while (e <= c1 && tiles.TileSlot(e, r)) ++e;
        const int64_t x0 = std::max<int64_t>(sx0, int64_t(c) * kSide);
        const int64_t x1 = std::min<int64_t>(sx1, int64_t(e) * kSide);
        group_.AddPart(NRECT(int(x0 + x), int(y0 + y), int(x1 - x0), int(y1 - y0)));
        c = e;
      }
    }
  }

  // The layer drawn as described, within clip (of onto's pixels).
  void DrawWithin(const TLayerDraw& d, CImage32& onto, int ox, int oy, const NRECT& clip) {
    CMangaLayer& layer = *d.layer;
    if (d.depth == kLayerVector) {
      if (skipVectors_) return;
      const int x = FloorToInt(s_ * (double(vectorCaches_.OriginX()) - rect_.x)) - ox;
      const int y = FloorToInt(s_ * (double(vectorCaches_.OriginY()) - rect_.y)) - oy;
      if (!vectorCaches_.ComposeFlat(onto, d.param, layer, x, y, clip))
        onto.BlitRect(d.param, clip.x, clip.y, layer.GetViewCache(), clip.x - x, clip.y - y,
                      clip.width, clip.height);
      if (d.intoGroup) group_.AddDirty(clip);
      return;
    }
    const int x = LayerX(layer, ox), y = LayerY(layer, oy);
    bool drawn = false;
    if (view_.IsPreviewing() && d.index == current_) {
      const auto preview = [&](auto& tiles) {
        return DrawInto32(d.param, onto, clip.x, clip.y, tiles, clip.x - x, clip.y - y, clip.width,
                          clip.height);
      };
      if (d.depth == kLayer32) {
        drawn = preview(view_.GetPreviewTile32());
      } else if (d.depth == kLayer8 || (d.depth == kLayer1 && level_ > 0)) {
        drawn = preview(view_.GetPreviewTile8());
      } else if (d.depth == kLayer1) {
        drawn = preview(view_.GetPreviewTile1());
      }
    } else if (d.depth == kLayer32) {
      drawn = DrawLevel(onto, d.param, x, y, layer.GetMipmap32(), level_, clip);
    } else if (d.depth == kLayer8) {
      drawn = DrawLevel(onto, d.param, x, y, layer.GetMipmap8(), level_, clip);
    } else {
      drawn = DrawLevel(onto, d.param, x, y, layer.GetMipmap1(), level_, clip);
    }
    if (d.intoGroup && drawn) group_.AddDirty(GetBltBounds());
  }

  // The lifted pixels at the move offset (Shift-constrained), with the
  // layer's blend.
  void DrawMove() {
    CMangaLayer& layer = *view_.GetEngine()->GetCurrentLayer();
    TBltParam32 param;
    param.kind = layer.GetBlendOp();
    param.opacity = layer.GetAlpha();
    param.color = layer.GetColor();
    const int x = TruncToInt32Saturated(s_ * (double(layer.GetOffsetX()) + view_.GetBoxOriginX() -
                                              rect_.x + std::floor(view_.GetMoveOffsetX() + 0.5)));
    const int y = TruncToInt32Saturated(s_ * (double(layer.GetOffsetY()) + view_.GetBoxOriginY() -
                                              rect_.y + std::floor(view_.GetMoveOffsetY() + 0.5)));
    switch (layer.GetType()) {
      case kLayer32:
        DrawLevel(target_, param, x, y, view_.GetFloatingMipmap32(), level_, band_);
        break;
      case kLayer8:
        DrawLevel(target_, param, x, y, view_.GetFloatingMipmap8(), level_, band_);
        break;
      case kLayer1:
        DrawLevel(target_, param, x, y, view_.GetFloatingMipmap1(), level_, band_);
        break;
      default:
        break;
    }
  }

  // The lifted pixels scaled and turned about the box centre plus the
  // transform offset, unsmoothed, over the whole target (a composite with
  // a free transform is made in one band).
  void DrawTransform() {
    CMangaLayer& layer = *view_.GetEngine()->GetCurrentLayer();
    const NRECT& box = view_.GetFloatingBox();
    const double cx = box.x + box.width / 2.0 + std::floor(view_.GetTransformOffsetX() + 0.5);
    const double cy = box.y + box.height / 2.0 + std::floor(view_.GetTransformOffsetY() + 0.5);
    const int x = TruncToInt32Saturated(s_ * (cx - rect_.x));
    const int y = TruncToInt32Saturated(s_ * (cy - rect_.y));
    const double angle = view_.GetTransformAngle();
    const double sx = view_.GetTransformScaleX(), sy = view_.GetTransformScaleY();
    TQuadPlot plot;
    plot.color = layer.GetColor();
    plot.opacity = layer.GetAlpha();
    const auto draw32 = [&](const auto& t) {
      DrawFloatingTransformed32(target_, x, y, angle, sx, sy, t, plot);
    };
    const auto draw8 = [&](const auto& t) {
      DrawFloatingTransformed8(target_, x, y, angle, sx, sy, t, plot);
    };
    switch (layer.GetType()) {
      case kLayer32:
        view_.GetFloatingMipmap32().VisitLevel(level_, draw32);
        break;
      case kLayer8:
        view_.GetFloatingMipmap8().VisitLevel(level_, draw8);
        break;
      case kLayer1:
        if (level_ == 0) {
          if (const CImageTile1* bits = view_.GetFloatingMipmap1().GetBase())
            DrawFloatingTransformed1(target_, x, y, angle, sx, sy, *bits, plot);
        } else if (const CLevelTile8* coverage = view_.GetFloatingMipmap1().GetLevel8(level_)) {
          draw8(*coverage);
        }
        break;
      default:
        break;
    }
  }

  CMangaView& view_;
  CVectorCaches& vectorCaches_;
  CImage32& target_;
  CBandGroup& group_;
  NRECT rect_;
  NRECT band_;
  int level_;
  double s_;
  bool drawFloating_;
  bool skipVectors_;
  int32_t current_;
  bool groupParts_;
  bool baseNext_ = false;
  int flushedInParts_ = 0;
};

}  // namespace

void CMangaView::ComposeCanvas(CImage32& target, bool drawFloating, const NRECT& rect, int level,
                               double s, bool skipVectors) {
  if (!engine_) return;
  ++composeCount_;
  TComposePart part;
  part.end = engine_->GetLayerCount();
  part.drawFloating = drawFloating;
  part.skipVectors = skipVectors;
  ComposePart(target, part, rect, level, s, NRECT(0, 0, target.Width(), target.Height()));
}

void CMangaView::ComposePart(CImage32& target, const TComposePart& part, const NRECT& rect,
                             int level, double s, const NRECT& clipAsked) {
  ComposeParts(target, part, nullptr, TComposePart(), rect, level, s, clipAsked);
}

void CMangaView::ComposeParts(CImage32& target, const TComposePart& part, CImage32* next,
                              const TComposePart& nextPart, const NRECT& rect, int level, double s,
                              const NRECT& clipAsked, const TBandDone* done) {
  if (!engine_) return;
  NRECT clip;
  clip.Intersect(clipAsked, NRECT(0, 0, target.Width(), target.Height()));
  if (clip.width < 1 || clip.height < 1) return;
  // A free transform draws its pixels over the whole picture at once.
  const int current = engine_->GetCurrentLayerIndex();
  const auto turns = [&](const TComposePart& p) {
    return p.drawFloating && transforming_ && current >= p.first && current < p.end;
  };
  const bool turning = turns(part);
  // The second part band by band after the first only where both take the
  // same bands; otherwise one after the other.
  if (next && (turning || turns(nextPart) || next->Width() != target.Width() ||
               next->Height() != target.Height())) {
    ComposeParts(target, part, nullptr, TComposePart(), rect, level, s, clipAsked);
    ComposeParts(*next, nextPart, nullptr, TComposePart(), rect, level, s, clipAsked, done);
    return;
  }
  if (turning) clip = NRECT(0, 0, target.Width(), target.Height());
  const int rows = turning ? clip.height : CBandComposer::BandRows(clip.width);
  const int bands = (clip.height + rows - 1) / rows;

  const CMangaSystem* system = engine_->GetSystem();
  const bool checker = system && system->IsCheckerBackground();
  // Every layer shows, drafts too; halftone layers show their screens
  // except while a filter preview or a free transform needs their plain
  // values.
  TComposeOptions options;
  options.includeDraft = 1;
  options.plainGray = previewing_ || transforming_;
  // The selection: its outside tinted, or in quick-mask mode its inside
  // painted; neither while a free transform runs.
  CMangaSelect* selection = engine_->GetCurrentSelection();
  TBltParam32 tint;
  bool tintShown = false;
  if (system && selection && !transforming_ && selection->GetMask().HasAnyTile()) {
    const bool quickMask = system->IsQuickMask();
    tintShown = quickMask || (system->GetSelectionDisplay() & 2) != 0;
    tint.kind = quickMask ? BltKind::kNormalKeep : BltKind::kInvertedCoverage;
    tint.color = quickMask ? system->GetQuickMaskColor() : system->GetSelectColorValue();
    tint.opacity = quickMask ? system->GetQuickMaskAlpha() : system->GetSelectColorAlpha();
  }

  // Each band is a whole composite of its rows, made on any thread: the
  // background or the picture under the layers, the layers, then what goes
  // over them, while the band's rows stay in the core's cache.
  const auto composeBand = [&](CImage32& onto, const TComposePart& p, int b, CBandGroup& group) {
    const NRECT band(clip.x, clip.y + b * rows, clip.width, std::min(rows, clip.height - b * rows));
    if (p.background) {
      // Either background repeats one byte: its rows are set a byte at a
      // time, which the library does with its fastest stores.
      const uint8_t background = checker ? 0x00 : 0xFF;
      for (int y = band.y; y < band.y + band.height; ++y)
        std::memset(onto.RowAddress(y) + band.x, background, size_t(band.width) * sizeof(uint32_t));
    } else if (p.under) {
      for (int y = band.y; y < band.y + band.height; ++y)
        std::copy_n(p.under->RowAddress(y) + band.x, band.width, onto.RowAddress(y) + band.x);
    }
    CViewComposeSink sink(*this, vectorCaches_, onto, group, rect, level, s, band, p.drawFloating,
                          p.skipVectors, bands_.WithinBase());
    WalkLayerRange(*engine_, options, sink, p.first, p.end);
    bands_.CountWithinBase(sink.FlushedInParts());
    if (!p.finish) return;
    if (checker) {
      const int ox = TruncToInt32Saturated(-s * rect.x), oy = TruncToInt32Saturated(-s * rect.y);
      onto.FlattenRectOntoChecker(band.x, band.y, band.width, band.height, kCheckerLight,
                                  kCheckerDark, 2 * kCheckerSquare, ox, oy);
    }
    if (tintShown)
      DrawLevel(onto, tint, FloorToInt(-s * rect.x), FloorToInt(-s * rect.y),
                selection->GetMipmap(), level, band);
    for (int32_t i = 0; i < engine_->GetOverlayCount(); ++i) {
      COverlayImage* overlay = engine_->GetOverlay(i);
      if (!overlay) continue;
      TBltParam32 param;
      param.kind = BltKind::kNormal;
      DrawLevel(onto, param, FloorToInt(s * (double(overlay->x) - rect.x)),
                FloorToInt(s * (double(overlay->y) - rect.y)), overlay->mipmap, level, band);
    }
  };
  // Threads take the bands in order as they come free, each with one group
  // picture, reused band after band: a band's group picture stays in that
  // core's cache, and only what a band drew in it is cleared for the next.
  bands_.ForEachBand(bands, [&](int b, CBandGroup& group) {
    composeBand(target, part, b, group);
    if (next) composeBand(*next, nextPart, b, group);
    if (done) {
      const int first = clip.y + b * rows;
      (*done)(next ? *next : target, first, std::min(clip.y + clip.height, first + rows));
    }
  });
}

void CMangaView::CompositeLayers(CImage32& target, bool drawFloating, const NRECT& rect, int level,
                                 double s, bool skipVectors) {
  if (!engine_) return;
  TComposePart part;
  part.end = engine_->GetLayerCount();
  part.background = part.finish = false;
  part.drawFloating = drawFloating;
  part.skipVectors = skipVectors;
  ComposePart(target, part, rect, level, s, NRECT(0, 0, target.Width(), target.Height()));
}

NRECT CMangaView::GetFullRenderCanvasRect() const {
  const int cw = GetCanvasWidth(), ch = GetCanvasHeight();
  const double z = info_->GetScale();
  const TRenderScales t = RenderScalesFor(z);
  const double ws = workImage_.Width() / t.g, hs = workImage_.Height() / t.g;
  const double left = std::floor(cw / 2.0 - ws / 2 - (info_->GetScrollX() / t.l) / t.g);
  const double top = std::floor(ch / 2.0 - hs / 2 - (info_->GetScrollY() / t.l) / t.g);
  const double right = std::trunc(left + ws + 2), bottom = std::trunc(top + hs + 2);
  // Held on the canvas in doubles first, so a view scrolled far away
  // cannot overflow.
  const int x0 = int(std::clamp(left, 0.0, double(cw))), y0 = int(std::clamp(top, 0.0, double(ch)));
  const int x1 = int(std::clamp(right, 0.0, double(cw)));
  const int y1 = int(std::clamp(bottom, 0.0, double(ch)));
  if (x1 <= x0 || y1 <= y0) return NRECT();
  NRECT r(x0, y0, x1 - x0, y1 - y0);
  if (z < 1) r.AlignToGrid(std::max(1, int(1 / t.s)));
  return r;
}

void CMangaView::UpdateVectorLayers(bool rerender, bool aaOff, int index) {
  if (rerender) RenderVectorLayers(aaOff, index);
}

void CMangaView::RenderVectorLayers(bool aaOff, int index) {
  if (!engine_) return;
  if (index >= 0) {
    RenderVectorLayer(index, aaOff);
    return;
  }
  for (int32_t i = 0; i < engine_->GetLayerCount(); ++i) RenderVectorLayer(i, aaOff);
}

void CMangaView::RenderVectorLayer(int index, bool aaOff) {
  CMangaLayer* layer = engine_ ? engine_->GetLayer(index) : nullptr;
  if (!layer || layer->GetType() != kLayerVector) return;
  CVectorList& objects = layer->GetVectorList();
  for (int32_t k = 0; k < objects.GetCount(); ++k) objects.GetItem(k)->ClearHandles();
  if (!layer->IsVisible()) return;
  ++vectorRenderCount_;

  const TRenderScales t = RenderScalesFor(info_->GetScale());
  const double s = t.s;
  const NRECT r = GetFullRenderCanvasRect();
  vectorCaches_.SetOrigin(r.x, r.y);
  CReusedImage32& cache = layer->GetViewCacheUnpainted();
  vectorCaches_.Reserve(cache);
  const int w = std::max(1, TruncToInt32Saturated(r.width * s));
  const int h = std::max(1, TruncToInt32Saturated(r.height * s));

  const CMangaLayer* current = engine_->GetCurrentLayer();
  const bool linked =
      current && layer->GetGroup() != -1 && layer->GetGroup() == current->GetGroup();
  const CMangaSystem* system = engine_->GetSystem();
  TVectorDrawParam param;
  param.offsetX = -r.x * s;
  param.offsetY = -r.y * s;
  param.scaleX = param.scaleY = s;
  param.aaMode = aaOff ? 2 : layer->GetAntiAliasMode();
  param.withHandles = 1;
  if (editedHandle_ && system) {
    // Panel-guide margins in cache pixels: given in pixels, or in
    // millimetres at the document's resolution.
    const auto margin = [&](int32_t m) {
      if (system->GetFrameMarginUnit() == 1) return TruncToInt32Saturated(m * s);
      return TruncToInt32Saturated(CmToPixel(m / 10.0, engine_->GetDpi()) * s) + 1;
    };
    param.marginX = margin(system->GetFrameMarginX());
    param.marginY = margin(system->GetFrameMarginY());
  }
  const auto objectParam = [&](int32_t k) {
    TVectorDrawParam p = param;
    if (objects.IsFlagged(k) || linked) {
      p.originX = RoundHalfUp(layer->GetMoveOffsetX());
      p.originY = RoundHalfUp(layer->GetMoveOffsetY());
    }
    if (editedHandle_ && layer == current && k == objects.GetCurrentIndex()) {
      p.panelGuides = 1;
      p.markedVertex = editedIndex_;
    }
    return p;
  };

  // When every shown object is a flat rectangle the cache is told by its
  // fills, and redrawn only where they or the view changed.
  std::vector<TFlatFill>& fills = vectorCaches_.FillScratch();
  fills.clear();
  bool flat = true;
  for (int32_t k = 0; k < objects.GetCount() && flat; ++k) {
    const CMangaVector& object = *objects.GetItem(k);
    if (!object.IsVisible()) continue;
    TFlatFill fill;
    flat = object.GetFlatFill(objectParam(k), fill);
    fills.push_back(fill);
  }
  // Memory running out part way leaves every vector cache to the next
  // composite whole.
  struct TAllOnThrow {
    CVectorCaches& caches;
    int uncaught = std::uncaught_exceptions();
    ~TAllOnThrow() {
      if (std::uncaught_exceptions() > uncaught) caches.MarkAllChanged();
    }
  } allOnThrow{vectorCaches_};
  if (flat && vectorCaches_.RedrawFlat(*layer, cache, w, h, s, fills)) {
    // The handles as a whole render leaves them.
    for (int32_t k = 0; k < objects.GetCount(); ++k) {
      const CMangaVector& object = *objects.GetItem(k);
      if (object.IsVisible()) object.BuildOutline(cache, objectParam(k));
    }
    return;
  }

  // Until the caches' Note marks it, the cache holds no view's picture.
  layer->SetViewCacheMark(0);
  layer->DropViewCacheFills();
  cache.Resize(w, h);
  cache.Fill(0);
  for (int32_t k = 0; k < objects.GetCount(); ++k) {
    CMangaVector& object = *objects.GetItem(k);
    if (!object.IsVisible()) continue;
    object.Render(cache, objectParam(k));
    if (object.GetType() == 31) {
      // The render left the scene's lines in cache pixels: back to canvas.
      const CVector2<double> from = object.GetCacheOrigin(), to = object.GetCanvasOrigin();
      const auto toCanvas = [&](CVector2<double>& q) {
        q.x = (q.x - from.x) / s + to.x;
        q.y = (q.y - from.y) / s + to.y;
      };
      for (auto& edge : object.GetEdges3D()) {
        toCanvas(edge.first);
        toCanvas(edge.second);
      }
      for (auto& vertex : object.GetVertices3D()) toCanvas(vertex);
    }
  }
  vectorCaches_.Note(*layer, cache, s, flat ? &fills : nullptr);
}

void CMangaView::TakeBackVectorCaches() {
  if (!engine_) return;
  for (int32_t i = 0; i < engine_->GetLayerCount(); ++i) {
    const CMangaLayer* layer = engine_->GetLayer(i);
    if (layer && layer->GetType() == kLayerVector && vectorCaches_.IsFromOtherView(*layer))
      RenderVectorLayer(i, false);
  }
}

}  // namespace gesk
