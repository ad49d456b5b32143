// The freehand stroke's own work for the controller: the live render of
// each new piece into the current layer (or the selection mask in
// quick-mask mode), the commit's steps with its undo step, and the stroke
// abandoned when memory runs out.

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/LayerTiles.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/Dab.h"
#include "image/NoisePlane.h"
#include "input/MangaEvent.h"
#include "input/StrokeDrag.h"
#include "input/StrokePoints.h"
#include "ops/BrushOps.h"
#include "ops/EditOps.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Puts the image back to its before-edit copy in every tile cell where the
// two differ; the bounds of those cells. A stroke only adds tiles to the
// image, so this takes no memory.
template <class TTiles>
NRECT RestoreChangedCells(TTiles& image, const TTiles& copy) {
  // Stays empty when nothing differs or when the sizes do not match; the callers then skip their
  // refresh.
  NRECT changed;
  if (copy.Width() != image.Width() || copy.Height() != image.Height()) return changed;
  constexpr int kSide = TTiles::kTileSide;
  constexpr size_t kBytes = size_t(TTiles::kTileRowBytes) * kSide;
  for (int row = 0; row < image.TileRows(); ++row)
    for (int col = 0; col < image.TileCols(); ++col) {
      const auto* tile = image.GetTile(col, row);
      const auto* from = copy.GetTile(col, row);
      // A missing tile on both sides is an equal cell. A tile on one side only counts as a
      // difference, even if its pixels happen to be blank.
      if (tile == nullptr && from == nullptr) continue;
      if (tile && from && std::memcmp(tile->Bits(), from->Bits(), kBytes) == 0) continue;
      // A cell the copy has is overwritten whole, so its old content need not be prepared. A cell
      // the copy lacks was added by the stroke, and its tile is given back.
      if (from)
        std::memcpy(image.GetOrCreateTileForOverwrite(col, row)->Bits(), from->Bits(), kBytes);
      else
        image.FreeTile(col, row);
      changed.Union(NRECT(col * kSide, row * kSide, kSide, kSide));
    }
  // The last column and row of cells may reach past the image, so the bounds are cut to its size
  // before they are used for a refresh.
  changed.Intersect(changed, NRECT(0, 0, image.Width(), image.Height()));
  return changed;
}

bool CtrlDown() { return IsKeyDown(VK_CONTROL); }

}  // namespace

// Runs from SnapSample for each sample, so a changed snap mode or option takes hold at the next
// one. With a snap mode on, both the point buffer and the smoothing of the latest point are off.
// The dot tool keeps no duplicates and has no least time between points.
void CStrokeDrag::SetupStrokeParameters(CMangaEvent& ev) {
  CBrushStroke& stroke = ev.GetControl()->GetStroke();
  const TToolOptions& options = ev.GetControl()->GetOptions();
  const CMangaEngine* engine = ev.GetView()->GetEngine();
  const int mode = engine && engine->GetAlign() ? engine->GetAlign()->GetSnapMode() : 0;
  const bool dot = ev.IsDotTool();
  stroke.keepDuplicates = dot ? 0 : 1;
  stroke.minDistance = 1.0;
  stroke.minTime = dot ? 0 : 25;
  stroke.pointCounter = mode != 0 ? 0 : options.brushBuffer;
  stroke.smoothLatest = mode == 0 ? 1 : 0;
  // Any other bezier value leaves lagOnePoint as it was.
  if (options.bezier == 0 || options.bezier == 1) stroke.lagOnePoint = uint8_t(options.bezier);
}

// Starts from the common defaults and the brush options, then lets the special cases override
// them; the later a rule stands, the stronger it is. The eraser and the stamp come last, so their
// noise setting replaces the brush's in quick-mask mode as well.
TBrushDrawParams CStrokeDrag::MakeDrawParams(const CMangaEvent& ev) const {
  TBrushDrawParams params;
  InitBrushDrawParams(params);
  const TToolOptions& options = ev.GetControl()->GetOptions();
  params.width = ev.GetControl()->GetStrokeWidth(ev.IsDotTool());
  params.colour = ev.GetControl()->GetForeColor();
  params.colour2 = ev.GetControl()->GetBackColor();
  params.antiAlias = options.brushAA;
  params.noise = options.brushDither;
  const CMangaSystem* settings = ev.GetView()->GetEngine()->GetSystem();
  params.wideFirstRect = settings && settings->IsBrushSizeShow() ? 1 : 0;
  if (ev.IsQuickMask()) {
    const bool erase = settings->GetQuickMaskErase() != 0;
    // The mask is painted with opaque black, or with opaque white when the erase option is on or Z
    // alone is held. The user's own colours play no part in it.
    params.colour = erase || ev.GetKeyState()->OnlyZ() ? 0xFFFFFFFFu : 0xFF000000u;
    params.antiAlias = options.selectPenAA;
  }
  if (ev.GetToolState()->IsEraserTool()) params.noise = options.eraseDither;
  // Only stamp type 2 uses noise; the brush's dither option does not apply to the stamp.
  if (ev.GetToolState()->IsStampTool()) params.noise = options.stampType == 2 ? 1 : 0;
  return params;
}

// Points the shared brush renderer at the quick mask or at the current layer, together with the
// before-edit copy and the stroke images it works with. False means there is nothing to paint on,
// and the sample is then not rendered.
bool CStrokeDrag::AimRenderer(CMangaEvent& ev) {
  CMangaEngine* engine = ev.GetView()->GetEngine();
  CMangaSelect* selection = engine->GetCurrentSelection();
  // A selection without a single tile is passed on as no mask at all, so that painting on the
  // layer goes on as if nothing were selected.
  CImageTile8* selectionMask =
      selection && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;
  if (ev.IsQuickMask()) {
    if (selection == nullptr) return false;
    // The mask lies in canvas pixels and has no offset. Both settings are written out because the
    // same brush object is also aimed at layers, whose values could otherwise linger.
    ev.GetBrush().SetLayerOffset(0, 0);
    ev.GetBrush().SetProtectAlpha(false);
    ev.GetBrush().SetTarget8(&selection->GetMask(), &engine->GetBeforeEditMask(),
                             &engine->GetStrokeMask(), &engine->GetStrokeMask2(), nullptr,
                             &engine->GetEffectImage8());
    return true;
  }
  CMangaLayer* layer = engine->GetCurrentLayer();
  return layer != nullptr && AimBrushAtLayer(ev.GetBrush(), *engine, *layer, selectionMask);
}

// Brings caches and view up to date with a rendered rect, given in the target's own pixels. While
// the stroke is live it does as little as it can: the pyramid only when the view is reduced, the
// halftone only for the touched part. With live false the target's full refresh is run instead.
// The rect is a copy, so widening it here does not reach the caller.
void CStrokeDrag::AfterStrokeRect(CMangaEvent& ev, CWindowSurface* wnd, NRECT rect, bool live) {
  CMangaEngine* engine = ev.GetView()->GetEngine();
  const bool quick = ev.IsQuickMask();
  CMangaLayer* layer = quick ? nullptr : engine->GetCurrentLayer();
  CMangaSelect* selection = quick ? engine->GetCurrentSelection() : nullptr;
  const bool halftone = layer && layer->GetType() == kLayer8 && layer->GetHalftoneType() != 0;
  if (live) {
    if (rect.width >= 256 || rect.height >= 256) SetLargeArea(true);
    if (ev.Zoom() < 1.0) {
      if (layer) layer->RefreshMipmapsRect(rect.x, rect.y, rect.width, rect.height);
      if (selection) selection->RefreshRect(rect.x, rect.y, rect.width, rect.height);
      // On a halftone layer the rect is laid on a 128 pixel grid after the pyramid refresh, so
      // both the halftone rebuild and the view use the aligned rect.
      if (halftone) rect.AlignToGrid(128);
    }
  } else {
    if (layer) layer->RefreshRect(rect.x, rect.y, rect.width, rect.height);
    if (selection) selection->RefreshRect(rect.x, rect.y, rect.width, rect.height);
  }
  if (rect.IsEmpty()) return;
  if (live && halftone) layer->RebuildHalftoneRect(rect.x, rect.y, rect.width, rect.height);
  TPaintFlags flags;
  flags.Clear();
  // The view draws in canvas pixels, so the layer's offset is added; the quick mask has none.
  const int ox = layer ? layer->GetOffsetX() : 0, oy = layer ? layer->GetOffsetY() : 0;
  ev.GetView()->Render(wnd, rect.x + ox, rect.y + oy, rect.width, rect.height, flags);
}

// Order matters here: remember the target, free the stroke's images, end the stroke, then restore
// the pixels and tell the user. With restore false the rect stays empty and no pixel is touched,
// which is what StartStroke needs when the before-edit copies themselves could not be made.
void CStrokeDrag::AbandonStroke(CMangaEvent& ev, CWindowSurface* wnd, bool restore) {
  CMangaEngine* engine = ev.GetView()->GetEngine();
  const bool quick = ev.IsQuickMask();  // the stroke's target, before it ends
  // The stroke's own images first: what they held is room for the restore.
  engine->GetStrokeMask().FreeAllTiles();
  engine->GetStrokeMask2().FreeAllTiles();
  engine->GetStrokeImage32().FreeAllTiles();
  engine->GetEffectImage32().FreeAllTiles();
  engine->GetEffectImage8().FreeAllTiles();
  ev.GetControl()->GetStroke().Clear();
  Samples().clear();
  End();
  SetKeepsMask(false);
  // The button may still be held; counting it as lifted makes DrawsNow refuse the samples that
  // follow in the same press.
  ev.LiftButton();
  int64_t bytes = 0;
  // Refreshing and repainting may need memory again. A second failure is caught here so that the
  // message below still appears.
  try {
    CMangaLayer* layer = engine->GetCurrentLayer();
    CMangaSelect* selection = engine->GetCurrentSelection();
    NRECT r;
    if (quick) {
      if (selection) {
        if (restore) r = RestoreChangedCells(selection->GetMask(), engine->GetBeforeEditMask());
        if (!r.IsEmpty()) selection->RefreshRect(r.x, r.y, r.width, r.height);
        // The size told to the user is one byte per mask pixel and four per layer pixel, whatever
        // the layer's type. A 4000 x 3000 mask gives 12,000,000 bytes and a layer of that size
        // 48,000,000. It stays 0 if a refresh throws first.
        bytes = int64_t(selection->GetMask().Width()) * selection->GetMask().Height();
      }
    } else if (layer) {
      if (restore)
        r = VisitLayerTiles(*layer, [&](auto& tiles) {
          return RestoreChangedCells(tiles, LayerTilesOf<decltype(tiles)>::BeforeEdit(*engine));
        });
      if (!r.IsEmpty()) layer->RefreshRect(r.x, r.y, r.width, r.height);
      bytes = int64_t(layer->GetWidth()) * layer->GetHeight() * 4;
    }
    ev.RepaintView(wnd);
  } catch (const std::bad_alloc&) {
    // The pixels are back; only a cache or the view may show the stroke
    // until they are next refreshed.
  }
  ShowNotEnoughMemory(bytes);
}

// The force flag lifts only the demand that the button is down; button 2, a missing document, a
// tool that does not paint and a running transform still refuse the sample.
bool CStrokeDrag::DrawsNow(CMangaEvent& ev, bool force) const {
  if (!force && !ev.IsMouseDown()) return false;
  if (ev.GetButton() == 2) return false;
  if (ev.GetView() == nullptr || ev.GetControl() == nullptr || ev.GetToolState() == nullptr)
    return false;
  const CMangaEngine* engine = ev.GetView()->GetEngine();
  if (engine == nullptr) return false;
  if (!ev.IsQuickMask() && ev.GetToolState()->kind != TToolState::kBrushKind) return false;
  if (ev.GetView()->IsTransforming()) return false;
  // On a curve guide the stroke waits while Ctrl is held, for a moment
  // after the guide was edited, and until the pointer is near the path.
  const CMangaAlign* align = engine->GetAlign();
  if (align == nullptr || align->GetSnapMode() != CMangaAlign::kSnapCurve) return true;
  // The wait is 300 ms: with the guide edited at tick 1000, the stroke may begin at tick 1300.
  return !CtrlDown() && GetTickMs() - uint32_t(align->editTick) >= 300 && align->nearPath;
}

// Collects the names of all held keys in brackets, in the order of the list, and puts message 10
// after them. It is asked for each sample, so a key pressed in mid-stroke holds the stroke back
// while it is down. Ctrl is not in the list because it has uses of its own here, such as keeping
// the edge brush's mask.
bool CStrokeDrag::WarnsOfHeldKeys(CMangaEvent& ev) const {
  std::string held;
  for (int key : {VK_SPACE, VK_MENU, VK_SHIFT, VK_NONCONVERT, int('A')})
    if (IsKeyDown(int16_t(key))) held.append("[").append(KeyName(key)).append("]");
  if (held.empty()) return false;
  ev.SetKeyWarningText(held + " " + GetMessageText(10));
  return true;
}

bool CStrokeDrag::TargetTakesPaint(CMangaEvent& ev) const {
  const CMangaLayer* layer = ev.GetView()->GetEngine()->GetCurrentLayer();
  // The quick mask does not depend on the layer, so a hidden or locked layer stops only strokes on
  // the layer itself.
  if (!ev.IsQuickMask() && (layer == nullptr || !layer->IsVisible() || layer->IsLocked()))
    return false;
  // StartStroke, DrawVectorDab and others use the brush without a null check and rely on this test
  // having passed.
  const CBrushInfo* brush = ev.GetControl()->GetStroke().GetBrush();
  if (brush == nullptr || !ev.CanPaintCurrentLayer()) return false;
  return !(brush->kind == kBrushProgram && brush->useBase && CtrlDown());
}

// Runs once the checks of DrawStrokeSample have passed and while the stroke has no point yet. The
// copies come before Begin, so a failure there never leaves a stroke marked as running.
bool CStrokeDrag::StartStroke(CMangaEvent& ev, CWindowSurface* wnd) {
  CMangaEngine* engine = ev.GetView()->GetEngine();
  // The stroke paints against the before-edit copies and records its
  // step from them: one that memory left empty is taken again, or the
  // press ends with nothing painted.
  if (!engine->EnsureEditCopies()) {
    AbandonStroke(ev, wnd, false);
    return false;
  }
  const CMangaLayer* target = engine->GetCurrentLayer();
  Begin(*ev.GetToolState(), ev.IsQuickMask(), target ? target->GetId() : -1);
  ev.GetSnapDrag().Press(ev, wnd, ev.GetButton(), int32_t(ev.Pointer().viewX),
                         int32_t(ev.Pointer().viewY));
  // A mask kept from the previous stroke is used on only if Ctrl is still held now; otherwise this
  // stroke starts with empty stroke masks.
  if (KeepsMask() && !CtrlDown()) {
    engine->GetStrokeMask().FreeAllTiles();
    engine->GetStrokeMask2().FreeAllTiles();
  }
  const CBrushInfo* brush = ev.GetControl()->GetStroke().GetBrush();
  // Decides for the stroke now starting; FinishRasterStroke reads the mark and asks for Ctrl once
  // more before it keeps the masks.
  SetKeepsMask(brush->kind == kBrushEdge && brush->IsPlainOpaque() && CtrlDown());
  ev.GetBrush().MarkStrokeStart();
  return true;
}

// Works on the sample in the target's pixels and changes it in place; the offsets go along for the
// way back to canvas pixels. The stroke parameters are set between engaging the guide and bending
// the sample, so they are in place when DrawStrokeSample adds the point.
void CStrokeDrag::SnapSample(CMangaEvent& ev, CWindowSurface* wnd, TStrokePoint& sample, int ox,
                             int oy, int mode) {
  ev.GetSnapDrag().Engage(ev, wnd, ev.GetControl()->GetStroke(), sample, ox, oy, mode);
  SetupStrokeParameters(ev);
  ev.GetSnapDrag().Bend(ev, sample, ox, oy, mode);
}

void CStrokeDrag::AimBrushAtCanvas(CMangaEvent& ev) const {
  const CMangaEngine* engine = ev.GetView()->GetEngine();
  // Without a guide object the brush keeps the base point it had. The canvas size, the resolution
  // and the view's angle are handed over in either case, for each sample.
  if (const CMangaAlign* align = engine->GetAlign()) {
    ev.GetBrush().baseX = align->basePoint.x;
    ev.GetBrush().baseY = align->basePoint.y;
  }
  ev.GetBrush().SetCanvasInfo(engine->GetWidth(), engine->GetHeight(), engine->GetDpi(),
                              ev.GetView()->GetViewInfo().GetAngle());
}

void CStrokeDrag::DrawVectorDab(CMangaEvent& ev, CWindowSurface* wnd, const TStrokePoint& sample,
                                int ox, int oy, const TBrushDrawParams& params) const {
  const CBrushInfo* brush = ev.GetControl()->GetStroke().GetBrush();
  // The diameter follows the zoom but is at least 3 view pixels before pressure scales it: a width
  // of 20 at zoom 0.1 would be 2 and becomes 3.
  double d = std::max(3.0, ev.Zoom() * params.width);
  d = ScaleByRatio(d, brush->minR, sample.pressure);
  double vx = 0, vy = 0;
  ev.GetView()->CanvasToScreen(sample.x + ox, sample.y + oy, vx, vy);
  TDabParam dab;
  dab.color = params.colour;
  dab.opacity = uint8_t(int(brush->alpha * 255.0));
  DrawDab32(ev.GetView()->GetCanvasImage(), vx, vy, d / 2.0, dab);
  ev.GetView()->NoteCanvasImageDrawn();
  if (wnd) {
    // The presented square is about twice as wide as the dab, which leaves room for its soft edge
    // and for rounding. With d = 10 and vx = 100 the dab spans 95..105 and the square starts at 89
    // and is 22 wide.
    const int side = int(2 * d + 2), left = int(vx - d - 1), top = int(vy - d - 1);
    wnd->Present(ev.GetView()->GetCanvasImage(), NRECT(left, top, side, side), left, top);
  }
}

void CStrokeDrag::DrawStrokeSample(CMangaEvent& ev, CWindowSurface* wnd, TStrokePoint sample,
                                   bool force) {
  // The order keeps the key warning quiet unless the tool would draw: a held Space says nothing
  // while no stroke is possible.
  if (!DrawsNow(ev, force) || WarnsOfHeldKeys(ev) || !TargetTakesPaint(ev)) return;
  CMangaEngine* engine = ev.GetView()->GetEngine();
  const bool quick = ev.IsQuickMask();
  const int mode = engine->GetAlign() ? engine->GetAlign()->GetSnapMode() : 0;
  CMangaLayer* layer = engine->GetCurrentLayer();
  CBrushStroke& stroke = ev.GetControl()->GetStroke();
  const bool first = stroke.GetPoints().empty();
  if (first && !StartStroke(ev, wnd)) return;

  // Stored before the offset is taken off and before snapping, because the next straight line
  // starts from a canvas position.
  SetEnd(sample.x, sample.y);
  const int ox = (!quick && layer) ? layer->GetOffsetX() : 0;
  const int oy = (!quick && layer) ? layer->GetOffsetY() : 0;
  sample.x -= ox;
  sample.y -= oy;
  SnapSample(ev, wnd, sample, ox, oy, mode);
  const TBrushDrawParams params = MakeDrawParams(ev);
  // Chosen once, from the first sample after snapping, and kept for the rest of the stroke.
  if (first) ev.ChooseRendererKind(sample);
  const bool dot = ev.IsDotTool();
  AimBrushAtCanvas(ev);
  // A point the stroke does not accept adds nothing to render. Forced samples and the dot tool
  // pass the flag that asks for the point to be taken.
  if (!stroke.AddPoint(sample, ev.Zoom(), force || dot, dot)) return;

  // The layer is not null here: TargetTakesPaint has refused a missing one outside quick-mask
  // mode. A vector layer is not painted during the stroke; its samples are collected, and
  // CommitVectorStroke turns them into an object.
  if (!quick && layer->GetType() == kLayerVector) {
    // A preview dab straight into the view's picture.
    if (ev.AddStrokePoint(sample.x, sample.y, sample.pressure, false))
      DrawVectorDab(ev, wnd, sample, ox, oy, params);
    return;
  }
  if (!AimRenderer(ev)) return;
  NRECT rect;
  if (!ev.GetBrush().RenderLatest(stroke, rect, params, true)) return;
  AfterStrokeRect(ev, wnd, rect, true);
}

bool CStrokeDrag::EndsWithoutStep(CMangaEvent& ev, const CMangaLayer* layer,
                                  const CMangaSelect* selection) {
  // A target that can no longer take the stroke (hidden, locked, or the
  // brush refused on it) took nothing more since, but what the stroke
  // painted before is on it and is recorded as the stroke's step. A vector
  // layer holds nothing of the stroke yet, a target that is gone keeps
  // nothing, and another layer made current holds none of it: these end
  // here with no step.
  const bool quick = ev.IsQuickMask();
  const bool gone = quick ? selection == nullptr : layer == nullptr;
  const bool refused =
      gone || !ev.CanPaintCurrentLayer() || (!quick && (!layer->IsVisible() || layer->IsLocked()));
  CBrushStroke& stroke = ev.GetControl()->GetStroke();
  // A missing target is tested first, so the layer is not touched when it is null. Example: a
  // raster layer locked after some paint landed has non-empty bounds and the same id, so the
  // stroke goes on to be recorded; one locked before any paint landed ends here.
  if (!refused || !(gone || stroke.bounds.IsEmpty() ||
                    (!quick && (layer->GetType() == kLayerVector || layer->GetId() != layerId_))))
    return false;
  stroke.Clear();
  samples_.clear();
  End();
  return true;
}

bool CStrokeDrag::RunOutPenStroke(CMangaEvent& ev, CWindowSurface* wnd, const TStrokePoint& release,
                                  int ox, int oy) {
  CBrushStroke& stroke = ev.GetControl()->GetStroke();
  double rx = 0, ry = 0;
  // The release is in view pixels and the stroke's points are in the target's, so it is converted
  // before the comparison. Only an exact match with the first point counts as a click.
  ev.GetView()->ScreenToCanvas(release.x, release.y, rx, ry);
  rx -= ox;
  ry -= oy;
  const bool click = !stroke.GetPoints().empty() && stroke.GetPoints().front().x == rx &&
                     stroke.GetPoints().front().y == ry;
  // A stroke of fewer than 5 points, a click or a mouse stroke is left as it is and reported as a
  // success.
  if (click || !ev.IsPenActive() || stroke.GetPoints().size() < 5) return true;
  // Three points, plus one for each the stroke holds back in its buffer: with a buffer of 4, 7
  // points are added.
  const int extra = 3 + stroke.GetPointCounter();
  for (int i = 0; i < extra; ++i) {
    // The size is read anew each time, so every point is extrapolated from the stroke as it stands
    // after the one before. Zero pressure lets the line run out thin.
    TStrokePoint p = stroke.GetPointExtrapolated(int(stroke.GetPoints().size()));
    p.pressure = 0;
    // The offset goes back on because the live render takes canvas pixels and subtracts it itself.
    p.x += ox;
    p.y += oy;
    ev.RenderStrokeLive(wnd, p, true);
  }
  return IsActive();  // false when memory ran out: the stroke is gone
}

void CStrokeDrag::CommitVectorStroke(CMangaEvent& ev, CWindowSurface* wnd, int mode) {
  std::vector<CStrokePoint>& samples = Samples();
  if (samples.empty()) return;
  // The guide is applied to the collected samples here for these two modes only, in place, before
  // any smoothing.
  if (mode == CMangaAlign::kSnapAxis || mode == CMangaAlign::kSnapPerspective) {
    for (CStrokePoint& p : samples) {
      if (mode == CMangaAlign::kSnapAxis)
        ev.GetSnapDrag().SnapAxis(ev, p.x, p.y, p.x, p.y);
      else
        ev.GetSnapDrag().SnapPerspective(ev, p.x, p.y, p.x, p.y);
    }
  }
  // Smoothing comes first, while the samples are still dense; the thinning then runs in three
  // passes with a growing limit, so that points drop out step by step.
  SmoothStrokePoints(samples, 1);
  SmoothStrokePoints(samples, 0);
  ThinStrokePoints(samples, 1.0);
  ThinStrokePoints(samples, 2.5);
  ThinStrokePoints(samples, 4.0);
  if (samples.size() < 2) {
    // One point makes no line. The preview dabs were drawn straight into the view's picture, so a
    // repaint is needed to remove them.
    samples.clear();
    ev.RepaintView(wnd);
  } else {
    const CBrushInfo* brush = ev.GetControl()->GetStroke().GetBrush();
    // The opacity is computed just as in DrawVectorDab, cut to a whole number (alpha 0.5 gives
    // 127), so the object matches its preview.
    AddBrushVector(&ev, nullptr, samples, ev.GetControl()->GetForeColor(),
                   uint8_t(int(brush->alpha * 255.0)));
  }
}

// Expects a target that exists: the selection in quick-mask mode, otherwise the layer.
// EndsWithoutStep must have let the stroke through first.
bool CStrokeDrag::RecordStrokeStep(CMangaEvent& ev, CWindowSurface* wnd, CMangaEngine& engine,
                                   CMangaLayer* layer, CMangaSelect* selection, const NRECT& rect,
                                   const std::string& label) {
  // The step, then the before-edit copy and the pyramid brought level
  // with the stroke, which may need tiles of their own.
  const bool modifiedBefore = engine.IsModified();
  bool pushed = false;
  try {
    if (ev.IsQuickMask())
      RecordMaskStroke(ev, engine, *selection, rect, label, pushed);
    else
      RecordLayerStroke(ev, engine, *layer, rect, label, pushed);
  } catch (const std::bad_alloc&) {
    // A step recorded takes the stroke back, the copy with it; without
    // one the copy still holds the layer as it was.
    if (pushed) {
      // Taking the step back may itself run out of memory. That is swallowed, because
      // AbandonStroke has to run in any case to end the stroke.
      try {
        ev.GetUndo()->RevertNewestStep(engine, nullptr, modifiedBefore);
      } catch (const std::bad_alloc&) {
      }
    }
    AbandonStroke(ev, wnd);
    return false;
  }
  return true;
}

void CStrokeDrag::RecordMaskStroke(CMangaEvent& ev, CMangaEngine& engine, CMangaSelect& selection,
                                   const NRECT& rect, const std::string& label, bool& pushed) {
  CImageTile8& mask = selection.GetMask();
  CImageTile8& before = engine.GetBeforeEditMask();
  if (ev.GetUndo()) {
    // The step takes the old pixels from the before-edit copy, so it must be pushed before the
    // copy is refreshed below. The shape kind is likewise recorded before it is changed at the
    // end.
    ev.GetUndo()->PushSelectionRect(before, rect, engine.GetSelections().GetCurrentIndex(),
                                    selection.GetShapeKind(), label);
    // Set right after the push: if a later line throws, the caller knows there is a step to take
    // back.
    pushed = true;
  }
  engine.RefreshMaskCopyRect(rect.x, rect.y, rect.width, rect.height);
  // Tiles the stroke left empty are freed in both images, after the copy has been refreshed, so
  // that the two stay alike.
  FreeEmptyTiles8InRect(mask, rect);
  FreeEmptyTiles8InRect(before, rect);
  selection.RefreshRect(rect.x, rect.y, rect.width, rect.height);
  selection.SetShapeKind(CMangaSelect::kShapeOther);
}

void CStrokeDrag::RecordLayerStroke(CMangaEvent& ev, CMangaEngine& engine, CMangaLayer& layer,
                                    const NRECT& rect, const std::string& label, bool& pushed) {
  const int32_t layerIndex = engine.GetCurrentLayerIndex();
  // The visitor picks the tiles of the layer's type and with them the matching before-edit copy.
  // The order is that of RecordMaskStroke: push the step from the copy, refresh the copy, then
  // free the empty tiles in both.
  VisitLayerTiles(layer, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    auto& before = D::BeforeEdit(engine);
    if (ev.GetUndo()) {
      D::PushRect(*ev.GetUndo(), before, rect, layerIndex, label, {}, &tiles);
      pushed = true;
    }
    engine.RefreshLayerCopyRect(rect.x, rect.y, rect.width, rect.height);
    D::FreeEmptyTilesInRect(tiles, rect);
    D::FreeEmptyTilesInRect(before, rect);
  });
  layer.RefreshRect(rect.x, rect.y, rect.width, rect.height);
}

void CStrokeDrag::FinishRasterStroke(CMangaEvent& ev, CMangaEngine& engine, CMangaLayer* layer,
                                     const NRECT& rect, int ox, int oy) {
  const bool quick = ev.IsQuickMask();
  // The document's dirty area is in canvas pixels, hence the offset. An empty rect marks no area,
  // but the document still counts as modified below.
  if (!rect.IsEmpty()) engine.AddDirtyRect(rect.x + ox, rect.y + oy, rect.width, rect.height);
  // The stroke masks survive only if the stroke began with the keep mark and Ctrl is still down;
  // letting Ctrl go before the release drops them and the mark.
  if (!(KeepsMask() && CtrlDown())) {
    engine.GetStrokeMask().FreeAllTiles();
    engine.GetStrokeMask2().FreeAllTiles();
    SetKeepsMask(false);
  }
  engine.GetStrokeImage32().FreeAllTiles();
  engine.SetModified();
  if (layer && !quick) layer->MarkChanged();
  const TToolOptions& options = ev.GetControl()->GetOptions();
  const int kind = ev.GetControl()->GetStroke().GetBrush()->kind;
  // The noise plane is made anew after strokes that drew on it: a dithered brush or eraser, stamp
  // type 2, and the four watercolour and air brush kinds on a kLayer1 layer. The quick-mask test
  // stands before the layer's type, so the layer is not read for a mask stroke.
  const bool regenerate = (ev.IsBrushTool() && options.brushDither) ||
                          (ev.IsBrushTool() && !quick && layer->GetType() == kLayer1 &&
                           (kind == kBrushWatercolorOld || kind == kBrushAirOld ||
                            kind == kBrushWatercolor || kind == kBrushAir)) ||
                          (ev.GetToolState()->IsStampTool() && options.stampType == 2) ||
                          (ev.GetToolState()->IsEraserTool() && options.eraseDither);
  if (regenerate) InitNoisePlane();
}

// The brush script's debug text, when it wrote any, to "bs_debug.txt" in
// the program's folder.
void CStrokeDrag::WriteBrushDebugText(CMangaEvent& ev) {
  if (ev.GetBrush().debugText.GetLength() == 0) return;
  // The file name is appended directly, so the folder has to end with its separator.
  const std::string path = DebugFolder() + "bs_debug.txt";
  const TCursorHandle cursor = BeginWaitCursor();
  // The file is rewritten by each stroke that has text, so it holds the latest one only. If it
  // cannot be opened the text is dropped without a message, and the cursor is restored either way.
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(ev.GetBrush().debugText.GetData(), 1, ev.GetBrush().debugText.GetLength(), f);
    std::fclose(f);
  }
  RestoreCursor(cursor);
}

}  // namespace gesk
