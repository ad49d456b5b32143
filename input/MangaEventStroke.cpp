// Freehand strokes: samples from the mouse and the pen, the live render of
// each new piece into the current layer (or the selection mask in quick-mask
// mode), and the commit with its undo step.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "base/KeySequence.h"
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
#include "input/StrokePoints.h"
#include "input/Tablet.h"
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
  NRECT changed;
  if (copy.Width() != image.Width() || copy.Height() != image.Height()) return changed;
  constexpr int kSide = TTiles::kTileSide;
  constexpr size_t kBytes = size_t(TTiles::kTileRowBytes) * kSide;
  for (int row = 0; row < image.TileRows(); ++row)
    for (int col = 0; col < image.TileCols(); ++col) {
      const auto* tile = image.GetTile(col, row);
      const auto* from = copy.GetTile(col, row);
      if (tile == nullptr && from == nullptr) continue;
      if (tile && from && std::memcmp(tile->Bits(), from->Bits(), kBytes) == 0) continue;
      if (from)
        std::memcpy(image.GetOrCreateTileForOverwrite(col, row)->Bits(), from->Bits(), kBytes);
      else
        image.FreeTile(col, row);
      changed.Union(NRECT(col * kSide, row * kSide, kSide, kSide));
    }
  changed.Intersect(changed, NRECT(0, 0, image.Width(), image.Height()));
  return changed;
}

bool CtrlDown() { return IsKeyDown(VK_CONTROL); }

// Points the controller's tool at another record for the lifetime of a
// scope.
class CToolScope {
 public:
  CToolScope(TToolState*& slot, TToolState* tool)
      : slot_(slot), saved_(std::exchange(slot, tool)) {}
  ~CToolScope() { slot_ = saved_; }
  CToolScope(const CToolScope&) = delete;
  CToolScope& operator=(const CToolScope&) = delete;

 private:
  TToolState*& slot_;
  TToolState* saved_;
};

int LayerDepth(const CMangaLayer& layer) {
  switch (layer.GetType()) {
    case kLayer32:
      return 32;
    case kLayer8:
      return 8;
    case kLayer1:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

bool CMangaEvent::IsQuickMask() const {
  // A stroke paints the target it began on to its end.
  if (strokeDrag_.IsActive()) return strokeDrag_.OnQuickMask();
  const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  return engine && engine->GetSystem() && engine->GetSystem()->IsQuickMask();
}

bool CMangaEvent::IsBrushTool() const {
  return toolState_ && toolState_->kind == TToolState::kBrushKind && toolState_->brushTool == 0;
}

bool CMangaEvent::IsDotTool() const { return toolState_ && toolState_->IsDotTool(); }

double CMangaEvent::Zoom() const { return view_ ? view_->GetViewInfo().GetScale() : 1.0; }

int CMangaEvent::GetStrokePointCount() const {
  return control_ ? static_cast<int>(control_->GetStroke().GetPoints().size()) : 0;
}

bool CMangaEvent::UsesMouseSampling() const {
  if (control_ == nullptr) return true;
  if (control_->GetOptions().tabletMouse) return true;
  const CBrushInfo* brush = control_->GetStroke().GetBrush();
  if (brush == nullptr) return true;
  if (control_->GetStrokeWidth(IsDotTool()) > 100.0) return true;
  if (brush->kind == kBrushBlur) return true;
  return strokeDrag_.IsLargeArea() && brush->kind == kBrushProgram;
}

bool CMangaEvent::IsPenActive() const {
  return tablet_ && tablet_->IsAvailable() && tablet_->IsPenRecognised();
}

void CMangaEvent::AddMousePoint(CWindowSurface* wnd, int button, double x, double y, bool force) {
  if (button != 0 && button != 1) return;
  if (view_ == nullptr || control_ == nullptr) return;
  if (!UsesMouseSampling() && IsPenActive() && !force) return;
  TStrokePoint sample;
  sample.pressure = 1.0;
  sample.altitude = 0.0;
  if (IsPenActive()) {
    sample.pressure = tablet_->GetPressureRatio();
    sample.altitude = tablet_->GetAltitude();
  }
  if (!control_->GetOptions().brushPress) sample.pressure = 1.0;
  if (button == 1) sample.altitude = -1.0;
  view_->ScreenToCanvas(x, y, sample.x, sample.y);
  if (tablet_) {
    sample.azimuth = tablet_->GetAzimuth();
    sample.twist = tablet_->GetTwist();
  }
  sample.time = GetTickMs();
  RenderStrokeLive(wnd, sample, false);
}

TRefreshFlags CMangaEvent::TabletMessage(CWindowSurface* wnd, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam, double x, double y, bool& handled,
                                         const TPenPacket* packet) {
  if (tablet_ == nullptr || !tablet_->IsAvailable()) return 0;
  handled = tablet_->HandleMessage(message, wParam, lParam, packet);
  return handled ? TabletPacket(wnd, x, y) : 0;
}

TRefreshFlags CMangaEvent::TabletPacket(CWindowSurface* wnd, double x, double y) {
  if (view_ == nullptr || control_ == nullptr || tablet_ == nullptr) return 0;
  if (UsesMouseSampling() || view_->IsTransforming()) return 0;
  const int32_t raw = tablet_->GetPressure();
  const size_t count = control_->GetStroke().GetPoints().size();
  TStrokePoint sample;
  sample.pressure = tablet_->GetPressureRatio();
  sample.altitude = tablet_->GetAltitude();
  if (count == 0) sample.pressure = 0.0;
  if (!control_->GetOptions().brushPress) sample.pressure = 1.0;
  strokeDrag_.FollowPointer(x, y, false, int(count), Zoom());
  view_->ScreenToCanvas(x, y, sample.x, sample.y);
  sample.azimuth = tablet_->GetAzimuth();
  sample.twist = tablet_->GetTwist();
  sample.time = GetTickMs();
  if (raw == 0 && count > 0) {
    TStrokePoint release = sample;
    release.x = x;
    release.y = y;
    return CommitStroke(wnd, release);
  }
  if (raw > 0) RenderStrokeLive(wnd, sample, false);
  return 0;
}

bool CMangaEvent::AddStrokePoint(double x, double y, double pressure, bool force) {
  std::vector<CStrokePoint>& samples = strokeDrag_.Samples();
  if (!samples.empty()) {
    const CStrokePoint& last = samples.back();
    if (last.x == x && last.y == y && last.pressure == pressure) return false;
    if (std::hypot(x - last.x, y - last.y) < strokeDrag_.MinSampleDistance() / Zoom() && !force)
      return false;
  }
  samples.push_back(CStrokePoint{x, y, pressure});
  return true;
}

bool CMangaEvent::ChooseRendererKind(const TStrokePoint& sample) {
  CBrushInfo* brush = control_ ? control_->GetStroke().GetBrush() : nullptr;
  const TToolOptions& options = control_->GetOptions();
  const bool dot = IsDotTool();
  brush_.SetPattern(nullptr, nullptr, nullptr);
  // The dot pen and the dot eraser stamp squares of the dot size.
  if (dot && brush) brush->pixelOption = options.dotSize;
  bool applied = false;
  if ((toolState_ && toolState_->IsEraserTool()) || sample.altitude < 0) {
    brush_.SetKind(dot ? kBrushDotErase : kBrushErase);
    applied = true;
  } else {
    if (IsBrushTool() && brush) {
      brush_.SetKind(brush->kind);
      applied = true;
    }
    if (toolState_ && toolState_->IsStampTool()) {
      if (options.stampMode == 0) {
        brush_.SetKind(kBrushOffsetCopy);
      } else {
        brush_.SetKind(kBrushPattern);
        brush_.SetPattern(options.pattern32, options.pattern8, options.pattern1);
      }
      applied = true;
    }
    if (dot) {
      brush_.SetKind(kBrushDotPen);
      applied = true;
    }
    if (keyState_->OnlyZ()) {
      brush_.SetKind(dot ? kBrushDotErase : kBrushErase);
      applied = true;
    }
  }
  if (IsQuickMask() && brush) {
    brush_.SetKind(brush->kind);
    applied = true;
  }
  return applied;
}

void CMangaEvent::SetupStrokeParameters(double /*zoom*/, const CMangaLayer* /*layer*/) {
  CBrushStroke& stroke = control_->GetStroke();
  const TToolOptions& options = control_->GetOptions();
  const CMangaEngine* engine = view_->GetEngine();
  const int mode = engine && engine->GetAlign() ? engine->GetAlign()->GetSnapMode() : 0;
  const bool dot = IsDotTool();
  stroke.keepDuplicates = dot ? 0 : 1;
  stroke.minDistance = 1.0;
  stroke.minTime = dot ? 0 : 25;
  stroke.pointCounter = mode != 0 ? 0 : options.brushBuffer;
  stroke.smoothLatest = mode == 0 ? 1 : 0;
  if (options.bezier == 0 || options.bezier == 1) stroke.lagOnePoint = uint8_t(options.bezier);
}

bool CMangaEvent::CanPaintCurrentLayer() const {
  const CBrushInfo* brush = control_ ? control_->GetStroke().GetBrush() : nullptr;
  if (brush == nullptr) return false;
  const bool quick = IsQuickMask();
  if (!IsBrushTool() && !quick) return true;
  if (quick) return CMangaBrush::AllowedOnDepth(brush->kind, 8);
  const CMangaLayer* layer = view_->GetEngine()->GetCurrentLayer();
  return layer && CMangaBrush::AllowedOnDepth(brush->kind, LayerDepth(*layer));
}

TBrushDrawParams CMangaEvent::MakeDrawParams() const {
  TBrushDrawParams params;
  InitBrushDrawParams(params);
  const TToolOptions& options = control_->GetOptions();
  params.width = control_->GetStrokeWidth(IsDotTool());
  params.colour = control_->GetForeColor();
  params.colour2 = control_->GetBackColor();
  params.antiAlias = options.brushAA;
  params.noise = options.brushDither;
  const CMangaSystem* settings = view_->GetEngine()->GetSystem();
  params.wideFirstRect = settings && settings->IsBrushSizeShow() ? 1 : 0;
  if (IsQuickMask()) {
    const bool erase = settings->GetQuickMaskErase() != 0;
    params.colour = erase || keyState_->OnlyZ() ? 0xFFFFFFFFu : 0xFF000000u;
    params.antiAlias = options.selectPenAA;
  }
  if (toolState_->IsEraserTool()) params.noise = options.eraseDither;
  if (toolState_->IsStampTool()) params.noise = options.stampType == 2 ? 1 : 0;
  return params;
}

bool CMangaEvent::AimRenderer() {
  CMangaEngine* engine = view_->GetEngine();
  CMangaSelect* selection = engine->GetCurrentSelection();
  CImageTile8* selectionMask =
      selection && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;
  if (IsQuickMask()) {
    if (selection == nullptr) return false;
    brush_.SetLayerOffset(0, 0);
    brush_.SetProtectAlpha(false);
    brush_.SetTarget8(&selection->GetMask(), &engine->GetBeforeEditMask(), &engine->GetStrokeMask(),
                      &engine->GetStrokeMask2(), nullptr, &engine->GetEffectImage8());
    return true;
  }
  CMangaLayer* layer = engine->GetCurrentLayer();
  return layer != nullptr && AimBrushAtLayer(brush_, *engine, *layer, selectionMask);
}

void CMangaEvent::AfterStrokeRect(CWindowSurface* wnd, NRECT rect, bool live) {
  CMangaEngine* engine = view_->GetEngine();
  const bool quick = IsQuickMask();
  CMangaLayer* layer = quick ? nullptr : engine->GetCurrentLayer();
  CMangaSelect* selection = quick ? engine->GetCurrentSelection() : nullptr;
  const bool halftone = layer && layer->GetType() == kLayer8 && layer->GetHalftoneType() != 0;
  if (live) {
    if (rect.width >= 256 || rect.height >= 256) strokeDrag_.SetLargeArea(true);
    if (Zoom() < 1.0) {
      if (layer) layer->RefreshMipmapsRect(rect.x, rect.y, rect.width, rect.height);
      if (selection) selection->RefreshRect(rect.x, rect.y, rect.width, rect.height);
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
  const int ox = layer ? layer->GetOffsetX() : 0, oy = layer ? layer->GetOffsetY() : 0;
  view_->Render(wnd, rect.x + ox, rect.y + oy, rect.width, rect.height, flags);
}

void CMangaEvent::RenderStrokeLive(CWindowSurface* wnd, TStrokePoint sample, bool force) {
  try {
    DrawStrokeSample(wnd, sample, force);
  } catch (const std::bad_alloc&) {
    AbandonStroke(wnd);
  }
}

void CMangaEvent::AbandonStroke(CWindowSurface* wnd, bool restore) {
  CMangaEngine* engine = view_->GetEngine();
  const bool quick = IsQuickMask();  // the stroke's target, before it ends
  // The stroke's own images first: what they held is room for the restore.
  engine->GetStrokeMask().FreeAllTiles();
  engine->GetStrokeMask2().FreeAllTiles();
  engine->GetStrokeImage32().FreeAllTiles();
  engine->GetEffectImage32().FreeAllTiles();
  engine->GetEffectImage8().FreeAllTiles();
  control_->GetStroke().Clear();
  strokeDrag_.Samples().clear();
  strokeDrag_.End();
  strokeDrag_.SetKeepsMask(false);
  mouseDown_ = false;
  int64_t bytes = 0;
  try {
    CMangaLayer* layer = engine->GetCurrentLayer();
    CMangaSelect* selection = engine->GetCurrentSelection();
    NRECT r;
    if (quick) {
      if (selection) {
        if (restore) r = RestoreChangedCells(selection->GetMask(), engine->GetBeforeEditMask());
        if (!r.IsEmpty()) selection->RefreshRect(r.x, r.y, r.width, r.height);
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
    RepaintView(wnd);
  } catch (const std::bad_alloc&) {
    // The pixels are back; only a cache or the view may show the stroke
    // until they are next refreshed.
  }
  ShowNotEnoughMemory(bytes);
}

void CMangaEvent::DrawStrokeSample(CWindowSurface* wnd, TStrokePoint sample, bool force) {
  if (!force && !mouseDown_) return;
  if (button_ == 2) return;
  if (view_ == nullptr || control_ == nullptr || toolState_ == nullptr) return;
  CMangaEngine* engine = view_->GetEngine();
  if (engine == nullptr) return;
  const bool quick = IsQuickMask();
  if (!quick && toolState_->kind != TToolState::kBrushKind) return;
  if (view_->IsTransforming()) return;
  CMangaAlign* align = engine->GetAlign();
  const int mode = align ? align->GetSnapMode() : 0;
  if (mode == CMangaAlign::kSnapCurve) {
    if (CtrlDown()) return;
    if (GetTickMs() - uint32_t(align->editTick) < 300) return;
    if (!align->nearPath) return;
  }

  std::string held;
  for (int key : {VK_SPACE, VK_MENU, VK_SHIFT, VK_NONCONVERT, int('A')})
    if (IsKeyDown(int16_t(key))) held.append("[").append(KeyName(key)).append("]");
  if (!held.empty()) {
    keyWarningText_ = held + " " + GetMessageText(10);
    return;
  }

  CMangaLayer* layer = engine->GetCurrentLayer();
  if (!quick && (layer == nullptr || !layer->IsVisible() || layer->IsLocked())) return;
  CBrushStroke& stroke = control_->GetStroke();
  CBrushInfo* brush = stroke.GetBrush();
  if (brush == nullptr || !CanPaintCurrentLayer()) return;
  if (brush->kind == kBrushProgram && brush->useBase && CtrlDown()) return;

  const bool first = stroke.GetPoints().empty();
  if (first) {
    // The stroke paints against the before-edit copies and records its
    // step from them: one that memory left empty is taken again, or the
    // press ends with nothing painted.
    if (!engine->EnsureEditCopies()) {
      AbandonStroke(wnd, false);
      return;
    }
    strokeDrag_.Begin(*toolState_, quick);
    snapDrag_.Press(*this, wnd, button_, int32_t(mouseX_), int32_t(mouseY_));
    if (strokeDrag_.KeepsMask() && !CtrlDown()) {
      engine->GetStrokeMask().FreeAllTiles();
      engine->GetStrokeMask2().FreeAllTiles();
    }
    strokeDrag_.SetKeepsMask(brush->kind == kBrushEdge && brush->IsPlainOpaque() && CtrlDown());
    brush_.MarkStrokeStart();
  }

  strokeDrag_.SetEnd(sample.x, sample.y);
  const int ox = (!quick && layer) ? layer->GetOffsetX() : 0;
  const int oy = (!quick && layer) ? layer->GetOffsetY() : 0;
  sample.x -= ox;
  sample.y -= oy;

  snapDrag_.Engage(*this, wnd, stroke, sample, ox, oy, mode);
  const double zoom = Zoom();
  SetupStrokeParameters(zoom, layer);
  snapDrag_.Bend(*this, sample, ox, oy, mode);

  const TBrushDrawParams params = MakeDrawParams();
  if (first) ChooseRendererKind(sample);
  const bool dot = IsDotTool();
  if (dot) force = true;
  if (align) {
    brush_.baseX = align->basePoint.x;
    brush_.baseY = align->basePoint.y;
  }
  brush_.SetCanvasInfo(engine->GetWidth(), engine->GetHeight(), engine->GetDpi(),
                       view_->GetViewInfo().GetAngle());

  if (!stroke.AddPoint(sample, zoom, force, dot)) return;

  if (!quick && layer->GetType() == kLayerVector) {
    if (!AddStrokePoint(sample.x, sample.y, sample.pressure, false)) return;
    // A preview dab straight into the view's picture.
    double d = std::max(3.0, zoom * params.width);
    d = ScaleByRatio(d, brush->minR, sample.pressure);
    double vx = 0, vy = 0;
    view_->CanvasToScreen(sample.x + ox, sample.y + oy, vx, vy);
    TDabParam dab;
    dab.color = params.colour;
    dab.opacity = uint8_t(int(brush->alpha * 255.0));
    DrawDab32(view_->GetCanvasImage(), vx, vy, d / 2.0, dab);
    view_->NoteCanvasImageDrawn();
    if (wnd) {
      const int side = int(2 * d + 2), left = int(vx - d - 1), top = int(vy - d - 1);
      wnd->Present(view_->GetCanvasImage(), NRECT(left, top, side, side), left, top);
    }
    return;
  }

  if (!AimRenderer()) return;
  NRECT rect;
  if (!brush_.RenderLatest(stroke, rect, params, true)) return;
  AfterStrokeRect(wnd, rect, true);
}

TRefreshFlags CMangaEvent::CommitStroke(CWindowSurface* wnd, const TStrokePoint& release) {
  if (view_ == nullptr || control_ == nullptr || toolState_ == nullptr) return 0;
  CMangaEngine* engine = view_->GetEngine();
  if (engine == nullptr) return 0;
  // A stroke begun with the brush is recorded also when a shortcut chose
  // another tool before the release: its pixels are on the layer already.
  // It ends as it would with its own tool, run-out included.
  if (!strokeDrag_.IsActive()) return 0;
  TToolState own = strokeDrag_.Tool();
  const CToolScope tool(toolState_, &own);
  const bool quick = IsQuickMask();
  if (!CanPaintCurrentLayer()) return 0;
  CMangaLayer* layer = engine->GetCurrentLayer();
  if (!quick && (layer == nullptr || !layer->IsVisible() || layer->IsLocked())) return 0;
  CMangaSelect* selection = engine->GetCurrentSelection();
  if (quick && selection == nullptr) return 0;

  std::string label;
  if (quick)
    label = engine->GetSystem()->GetQuickMaskErase() != 0 ? "SelectErase" : "SelectPen";
  else
    label = "Brush (" + layer->GetNameString() + ")";

  CBrushStroke& stroke = control_->GetStroke();
  const int ox = quick ? 0 : layer->GetOffsetX(), oy = quick ? 0 : layer->GetOffsetY();
  if (!RunOutPenStroke(wnd, release, ox, oy)) return 0;

  CMangaAlign* align = engine->GetAlign();
  const int mode = align ? align->GetSnapMode() : 0;
  try {
    snapDrag_.Finish(*this, wnd, mode);
  } catch (const std::bad_alloc&) {
    AbandonStroke(wnd);
    return 0;
  }

  NRECT rect = stroke.bounds;
  rect.Inflate(8, 8);
  // The grown rect stays on the image it records: a stroke along the edge
  // must not record or free tiles beyond it.
  if (quick)
    rect.Intersect(rect, NRECT(0, 0, selection->GetMask().Width(), selection->GetMask().Height()));
  else if (layer->IsRaster())
    rect.Intersect(rect, NRECT(0, 0, layer->GetWidth(), layer->GetHeight()));

  TRefreshFlags result = 0;
  if (!quick && layer->GetType() == kLayerVector) {
    CommitVectorStroke(wnd, mode);
    result = 0x8080;
  } else {
    if (!rect.IsEmpty() && !RecordStrokeStep(wnd, *engine, layer, selection, rect, label)) return 0;
    FinishRasterStroke(*engine, layer, rect, ox, oy);
  }

  WriteBrushDebugText();
  stroke.Clear();
  strokeDrag_.End();
  return result;
}

bool CMangaEvent::RunOutPenStroke(CWindowSurface* wnd, const TStrokePoint& release, int ox,
                                  int oy) {
  CBrushStroke& stroke = control_->GetStroke();
  double rx = 0, ry = 0;
  view_->ScreenToCanvas(release.x, release.y, rx, ry);
  rx -= ox;
  ry -= oy;
  const bool click = !stroke.GetPoints().empty() && stroke.GetPoints().front().x == rx &&
                     stroke.GetPoints().front().y == ry;
  if (click || !IsPenActive() || stroke.GetPoints().size() < 5) return true;
  const int extra = 3 + stroke.GetPointCounter();
  for (int i = 0; i < extra; ++i) {
    TStrokePoint p = stroke.GetPointExtrapolated(int(stroke.GetPoints().size()));
    p.pressure = 0;
    p.x += ox;
    p.y += oy;
    RenderStrokeLive(wnd, p, true);
  }
  return strokeDrag_.IsActive();  // false when memory ran out: the stroke is gone
}

void CMangaEvent::CommitVectorStroke(CWindowSurface* wnd, int mode) {
  std::vector<CStrokePoint>& samples = strokeDrag_.Samples();
  if (samples.empty()) return;
  if (mode == CMangaAlign::kSnapAxis || mode == CMangaAlign::kSnapPerspective) {
    for (CStrokePoint& p : samples) {
      if (mode == CMangaAlign::kSnapAxis)
        SnapAxis(p.x, p.y, p.x, p.y);
      else
        SnapPerspective(p.x, p.y, p.x, p.y);
    }
  }
  SmoothStrokePoints(samples, 1);
  SmoothStrokePoints(samples, 0);
  ThinStrokePoints(samples, 1.0);
  ThinStrokePoints(samples, 2.5);
  ThinStrokePoints(samples, 4.0);
  if (samples.size() < 2) {
    samples.clear();
    RepaintView(wnd);
  } else {
    const CBrushInfo* brush = control_->GetStroke().GetBrush();
    AddBrushVector(this, nullptr, samples, control_->GetForeColor(),
                   uint8_t(int(brush->alpha * 255.0)));
  }
}

bool CMangaEvent::RecordStrokeStep(CWindowSurface* wnd, CMangaEngine& engine, CMangaLayer* layer,
                                   CMangaSelect* selection, const NRECT& rect,
                                   const std::string& label) {
  // The step, then the before-edit copy and the pyramid brought level
  // with the stroke, which may need tiles of their own.
  const bool modifiedBefore = engine.IsModified();
  bool pushed = false;
  try {
    if (IsQuickMask())
      RecordMaskStroke(engine, *selection, rect, label, pushed);
    else
      RecordLayerStroke(engine, *layer, rect, label, pushed);
  } catch (const std::bad_alloc&) {
    // A step recorded takes the stroke back, the copy with it; without
    // one the copy still holds the layer as it was.
    if (pushed) {
      try {
        undo_->RevertNewestStep(engine, nullptr, modifiedBefore);
      } catch (const std::bad_alloc&) {
      }
    }
    AbandonStroke(wnd);
    return false;
  }
  return true;
}

void CMangaEvent::RecordMaskStroke(CMangaEngine& engine, CMangaSelect& selection, const NRECT& rect,
                                   const std::string& label, bool& pushed) {
  CImageTile8& mask = selection.GetMask();
  CImageTile8& before = engine.GetBeforeEditMask();
  if (undo_) {
    undo_->PushSelectionRect(before, rect, engine.GetSelections().GetCurrentIndex(),
                             selection.GetShapeKind(), label);
    pushed = true;
  }
  engine.RefreshMaskCopyRect(rect.x, rect.y, rect.width, rect.height);
  FreeEmptyTiles8InRect(mask, rect);
  FreeEmptyTiles8InRect(before, rect);
  selection.RefreshRect(rect.x, rect.y, rect.width, rect.height);
  selection.SetShapeKind(CMangaSelect::kShapeOther);
}

void CMangaEvent::RecordLayerStroke(CMangaEngine& engine, CMangaLayer& layer, const NRECT& rect,
                                    const std::string& label, bool& pushed) {
  const int32_t layerIndex = engine.GetCurrentLayerIndex();
  VisitLayerTiles(layer, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    auto& before = D::BeforeEdit(engine);
    if (undo_) {
      D::PushRect(*undo_, before, rect, layerIndex, label);
      pushed = true;
    }
    engine.RefreshLayerCopyRect(rect.x, rect.y, rect.width, rect.height);
    D::FreeEmptyTilesInRect(tiles, rect);
    D::FreeEmptyTilesInRect(before, rect);
  });
  layer.RefreshRect(rect.x, rect.y, rect.width, rect.height);
}

void CMangaEvent::FinishRasterStroke(CMangaEngine& engine, CMangaLayer* layer, const NRECT& rect,
                                     int ox, int oy) {
  const bool quick = IsQuickMask();
  if (!rect.IsEmpty()) engine.AddDirtyRect(rect.x + ox, rect.y + oy, rect.width, rect.height);
  if (!(strokeDrag_.KeepsMask() && CtrlDown())) {
    engine.GetStrokeMask().FreeAllTiles();
    engine.GetStrokeMask2().FreeAllTiles();
    strokeDrag_.SetKeepsMask(false);
  }
  engine.GetStrokeImage32().FreeAllTiles();
  engine.SetModified();
  if (layer && !quick) layer->MarkChanged();
  const TToolOptions& options = control_->GetOptions();
  const int kind = control_->GetStroke().GetBrush()->kind;
  const bool regenerate = (IsBrushTool() && options.brushDither) ||
                          (IsBrushTool() && !quick && layer->GetType() == kLayer1 &&
                           (kind == kBrushWatercolorOld || kind == kBrushAirOld ||
                            kind == kBrushWatercolor || kind == kBrushAir)) ||
                          (toolState_->IsStampTool() && options.stampType == 2) ||
                          (toolState_->IsEraserTool() && options.eraseDither);
  if (regenerate) InitNoisePlane();
}

// The brush script's debug text, when it wrote any, to "bs_debug.txt" in
// the program's folder.
void CMangaEvent::WriteBrushDebugText() {
  if (brush_.debugText.GetLength() == 0) return;
  const std::string path = appFolder_ + "bs_debug.txt";
  const TCursorHandle cursor = BeginWaitCursor();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(brush_.debugText.GetData(), 1, brush_.debugText.GetLength(), f);
    std::fclose(f);
  }
  RestoreCursor(cursor);
}

void CMangaEvent::BeginPressForTest(int button, double x, double y) {
  mouseDown_ = true;
  button_ = button;
  downMouseX_ = x;
  downMouseY_ = y;
  view_->ScreenToCanvas(x, y, downCanvasX_, downCanvasY_);
  strokeDrag_.Samples().clear();
  strokeDrag_.SetLargeArea(false);
  CBrushStroke& stroke = control_->GetStroke();
  stroke.Clear();
  if (toolState_->IsEraserTool())
    stroke.SetBrush(control_->GetEraserBrush());
  else if (toolState_->IsStampTool())
    stroke.SetBrush(control_->GetStampBrush());
  else
    stroke.SetBrush(control_->GetCurrentBrush());
  CMangaEngine* engine = view_->GetEngine();
  CMangaLayer* layer = engine->GetCurrentLayer();
  const int32_t kind = layer ? layer->GetType() : kLayerVector;
  // The pyramid bases as the press found them.
  CImageTile32* const base32 = layer ? layer->GetMipmap32().GetBase() : nullptr;
  CImageTile8* const base8 = layer ? layer->GetMipmap8().GetBase() : nullptr;
  CImageTile1* const base1 = layer ? layer->GetMipmap1().GetBase() : nullptr;
  // The copies the press found stay aside until the new ones are whole;
  // when one of them is marked not whole they are taken in place, so that
  // each keeps its mark true.
  const bool setAside = engine->EditCopiesWhole();
  CImageTile32 found32;
  CImageTile8 found8, foundMask;
  CImageTile1 found1;
  const auto swapCopies = [&] {
    if (!setAside) return;
    found32.Swap(engine->GetBeforeEditImage32());
    found8.Swap(engine->GetBeforeEditImage8());
    found1.Swap(engine->GetBeforeEditImage1());
    foundMask.Swap(engine->GetBeforeEditMask());
  };
  swapCopies();
  try {
    // The work tiles for the page. A press leaves the layer's pyramid alone;
    // only one not yet bound to the layer's pixels is bound and built here.
    engine->ResizeWorkTiles();
    const bool bound = (kind == kLayer32 && base32 == &layer->GetTile32()) ||
                       (kind == kLayer8 && base8 == &layer->GetTile8()) ||
                       (kind == kLayer1 && base1 == &layer->GetTile1());
    if (!bound && (kind == kLayer32 || kind == kLayer8 || kind == kLayer1)) {
      engine->ResizeWorkTilesForLayer(*layer);
      layer->RefreshMipmapsRect(0, 0, layer->GetWidth(), layer->GetHeight());
    }
    // A copy that could not be taken is left empty: the press ends as for
    // any allocation refused here.
    if (!engine->TakeLayerCopy() || !engine->TakeMaskCopy()) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    // The copies the press found come back (the half-taken ones go with
    // the locals), and a pyramid bound here is unbound again, its levels
    // emptied. Nothing is painted yet, so nothing else is put back. The
    // press ends and the user is told.
    swapCopies();
    if (layer && layer->GetMipmap32().GetBase() != base32) layer->GetMipmap32().SetSource(base32);
    if (layer && layer->GetMipmap8().GetBase() != base8) layer->GetMipmap8().SetSource(base8);
    if (layer && layer->GetMipmap1().GetBase() != base1) layer->GetMipmap1().SetSource(base1);
    AbandonStroke(nullptr, false);
  }
}

}  // namespace gesk
