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

// Points the controller's tool at another record for the lifetime of a
// scope.
class CToolScope {
 public:
  // Keeps a reference to the caller's pointer, so that pointer must outlive the scope.
  CToolScope(TToolState*& slot, TToolState* tool)
      : slot_(slot), saved_(std::exchange(slot, tool)) {}
  // Runs on every way out of the scope, early returns and exceptions included.
  ~CToolScope() { slot_ = saved_; }
  CToolScope(const CToolScope&) = delete;
  CToolScope& operator=(const CToolScope&) = delete;

 private:
  TToolState*& slot_;
  TToolState* saved_;
};

// Layer types without pixel tiles give 0, which CanPaintCurrentLayer passes on as the depth.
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

// Needs both the brush kind and sub-tool 0, so other tools of the same kind do not count as the
// brush.
bool CMangaEvent::IsBrushTool() const {
  return toolState_ && toolState_->kind == TToolState::kBrushKind && toolState_->brushTool == 0;
}

bool CMangaEvent::IsDotTool() const { return toolState_ && toolState_->IsDotTool(); }

// Falls back to 1.0 without a view, which keeps it usable as the divisor in AddStrokePoint.
double CMangaEvent::Zoom() const { return view_ ? view_->GetViewInfo().GetScale() : 1.0; }

int CMangaEvent::GetStrokePointCount() const {
  return control_ ? static_cast<int>(control_->GetStroke().GetPoints().size()) : 0;
}

// Decides whether the mouse path or the pen path feeds the stroke. TabletPacket stops when this is
// true, and AddMousePoint stops when it is false with a pen active, unless forced. This keeps one
// movement from being sampled twice.
bool CMangaEvent::UsesMouseSampling() const {
  if (control_ == nullptr) return true;
  if (control_->GetOptions().tabletMouse) return true;
  const CBrushInfo* brush = control_->GetStroke().GetBrush();
  if (brush == nullptr) return true;
  // A width of exactly 100 still leaves the sampling to the pen.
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
  // The force flag only lets a point past this test. It is not handed on to RenderStrokeLive.
  if (!UsesMouseSampling() && IsPenActive() && !force) return;
  TStrokePoint sample;
  sample.pressure = 1.0;
  sample.altitude = 0.0;
  // The pen may be in use although the mouse path does the sampling, for instance with a wide
  // brush. Its pressure then still counts.
  if (IsPenActive()) {
    sample.pressure = tablet_->GetPressureRatio();
    sample.altitude = tablet_->GetAltitude();
  }
  if (!control_->GetOptions().brushPress) sample.pressure = 1.0;
  // A negative altitude makes ChooseRendererKind pick an eraser, so button 1 erases. It is set
  // after the pen's values so that they cannot replace it.
  if (button == 1) sample.altitude = -1.0;
  view_->ScreenToCanvas(x, y, sample.x, sample.y);
  if (tablet_) {
    sample.azimuth = tablet_->GetAzimuth();
    sample.twist = tablet_->GetTwist();
  }
  sample.time = GetTickMs();
  RenderStrokeLive(wnd, sample, false);
}

// Without an available tablet, handled is not written, so the caller has to initialise it.
TRefreshFlags CMangaEvent::TabletMessage(CWindowSurface* wnd, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam, double x, double y, bool& handled,
                                         const TPenPacket* packet) {
  if (tablet_ == nullptr || !tablet_->IsAvailable()) return 0;
  handled = tablet_->HandleMessage(message, wParam, lParam, packet);
  return handled ? TabletPacket(wnd, x, y) : 0;
}

// The raw pressure decides what a packet does. Above zero it extends the stroke, at zero with
// points present it ends it, and at zero without points the pen is only hovering and nothing is
// drawn.
TRefreshFlags CMangaEvent::TabletPacket(CWindowSurface* wnd, double x, double y) {
  if (view_ == nullptr || control_ == nullptr || tablet_ == nullptr) return 0;
  if (UsesMouseSampling() || view_->IsTransforming()) return 0;
  const int32_t raw = tablet_->GetPressure();
  const size_t count = control_->GetStroke().GetPoints().size();
  TStrokePoint sample;
  sample.pressure = tablet_->GetPressureRatio();
  sample.altitude = tablet_->GetAltitude();
  // The first sample starts the stroke at zero pressure. The option test follows, so with brush
  // pressure switched off even this sample gets 1.0.
  if (count == 0) sample.pressure = 0.0;
  if (!control_->GetOptions().brushPress) sample.pressure = 1.0;
  strokeDrag_.FollowPointer(x, y, false, int(count), Zoom());
  view_->ScreenToCanvas(x, y, sample.x, sample.y);
  sample.azimuth = tablet_->GetAzimuth();
  sample.twist = tablet_->GetTwist();
  sample.time = GetTickMs();
  if (raw == 0 && count > 0) {
    TStrokePoint release = sample;
    // The release carries the position as it came in, while live samples hold the canvas position.
    // CommitStroke hands it to RunOutPenStroke in that form.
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
    // An exact repeat is dropped even when forced; force only bypasses the distance test below.
    if (last.x == x && last.y == y && last.pressure == pressure) return false;
    // Dividing by the zoom keeps the spacing constant on screen: a minimum of 2 at zoom 4 means
    // half a canvas pixel.
    if (std::hypot(x - last.x, y - last.y) < strokeDrag_.MinSampleDistance() / Zoom() && !force)
      return false;
  }
  samples.push_back(CStrokePoint{x, y, pressure});
  return true;
}

// The choices are made in rising priority, each replacing the one before. The result is false when
// none applied, and the renderer then keeps its former kind.
bool CMangaEvent::ChooseRendererKind(const TStrokePoint& sample) {
  CBrushInfo* brush = control_ ? control_->GetStroke().GetBrush() : nullptr;
  const TToolOptions& options = control_->GetOptions();
  const bool dot = IsDotTool();
  // Drops the pattern of an earlier stamp stroke; only the pattern stamp below sets one again.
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
    // Holding Z alone turns whichever tool was chosen above into its eraser, the dot tools into
    // the dot eraser.
    if (keyState_->OnlyZ()) {
      brush_.SetKind(dot ? kBrushDotErase : kBrushErase);
      applied = true;
    }
  }
  // Comes last and overrides even the erasers, because the mask is painted with the brush's own
  // kind.
  if (IsQuickMask() && brush) {
    brush_.SetKind(brush->kind);
    applied = true;
  }
  return applied;
}

// Only the brush tool is held to the layer's depth; other tools pass as long as the stroke has a
// brush. The quick mask is judged as an 8-bit target, whatever the current layer is.
bool CMangaEvent::CanPaintCurrentLayer() const {
  const CBrushInfo* brush = control_ ? control_->GetStroke().GetBrush() : nullptr;
  if (brush == nullptr) return false;
  const bool quick = IsQuickMask();
  if (!IsBrushTool() && !quick) return true;
  if (quick) return CMangaBrush::AllowedOnDepth(brush->kind, 8);
  const CMangaLayer* layer = view_->GetEngine()->GetCurrentLayer();
  return layer && CMangaBrush::AllowedOnDepth(brush->kind, LayerDepth(*layer));
}

// Running out of memory at any point of the drawing abandons the whole stroke instead of letting
// the exception reach the input handling.
void CMangaEvent::RenderStrokeLive(CWindowSurface* wnd, TStrokePoint sample, bool force) {
  try {
    strokeDrag_.DrawStrokeSample(*this, wnd, sample, force);
  } catch (const std::bad_alloc&) {
    strokeDrag_.AbandonStroke(*this, wnd);
  }
}

namespace {

// The name of a stroke's undo step: the quick mask's pen or eraser, or the
// brush on the layer.
std::string StrokeStepLabel(const CMangaEngine& engine, const CMangaLayer* layer, bool quick) {
  // Returns before the layer is used, so the layer may be null in quick-mask mode but not
  // otherwise.
  if (quick) return engine.GetSystem()->GetQuickMaskErase() != 0 ? "SelectErase" : "SelectPen";
  return "Brush (" + layer->GetNameString() + ")";
}

// The snap guide's last resnap before the commit; false when memory ran
// out (the stroke is abandoned).
bool FinishSnap(CMangaEvent& ev, CWindowSurface* wnd, int mode) {
  try {
    ev.GetSnapDrag().Finish(ev, wnd, mode);
  } catch (const std::bad_alloc&) {
    ev.GetStrokeDrag().AbandonStroke(ev, wnd);
    return false;
  }
  return true;
}

// The rect a stroke's step records: its bounds grown by 8 pixels, kept on
// the image it records (a stroke along the edge must not record or free
// tiles beyond it).
NRECT StrokeStepRect(const CBrushStroke& stroke, const CMangaLayer* layer,
                     const CMangaSelect* selection, bool quick) {
  NRECT rect = stroke.bounds;
  // With bounds from 2 to 50 on a layer 100 wide, the growth gives -6 to 58 and the clipping 0 to
  // 58. A vector layer has no pixel area to clip to, so its rect stays as grown.
  rect.Inflate(8, 8);
  if (quick)
    rect.Intersect(rect, NRECT(0, 0, selection->GetMask().Width(), selection->GetMask().Height()));
  else if (layer->IsRaster())
    rect.Intersect(rect, NRECT(0, 0, layer->GetWidth(), layer->GetHeight()));
  return rect;
}

}  // namespace

// Ends the stroke in a fixed order: run-out, last resnap, undo step, finishing work, then
// clearing. Each of the first three can stop the commit, and the function then returns 0 without
// reaching the clearing at the end.
TRefreshFlags CMangaEvent::CommitStroke(CWindowSurface* wnd, const TStrokePoint& release) {
  if (view_ == nullptr || control_ == nullptr || toolState_ == nullptr) return 0;
  CMangaEngine* engine = view_->GetEngine();
  if (engine == nullptr) return 0;
  // A stroke begun with the brush is recorded also when a shortcut chose
  // another tool before the release: its pixels are on the layer already.
  // It ends as it would with its own tool, run-out included.
  if (!strokeDrag_.IsActive()) return 0;
  TToolState own = strokeDrag_.Tool();
  // Declared after the copy it points to, so it is destroyed first and the controller's pointer
  // never outlives that copy.
  const CToolScope tool(toolState_, &own);
  // The drag is still active here, so this is the target the stroke began on, even if the mode has
  // changed since.
  const bool quick = IsQuickMask();
  CMangaLayer* layer = engine->GetCurrentLayer();
  CMangaSelect* selection = engine->GetCurrentSelection();
  // Must come before the code below, which uses the layer, or the selection in quick-mask mode,
  // without a null test.
  if (strokeDrag_.EndsWithoutStep(*this, layer, selection)) return 0;

  const std::string label = StrokeStepLabel(*engine, layer, quick);

  CBrushStroke& stroke = control_->GetStroke();
  // The quick mask takes no layer offset, so its offsets are zero.
  const int ox = quick ? 0 : layer->GetOffsetX(), oy = quick ? 0 : layer->GetOffsetY();
  if (!strokeDrag_.RunOutPenStroke(*this, wnd, release, ox, oy)) return 0;

  CMangaAlign* align = engine->GetAlign();
  const int mode = align ? align->GetSnapMode() : 0;
  if (!FinishSnap(*this, wnd, mode)) return 0;
  // Taken only after the run-out and the resnap, so that it reflects the stroke's final bounds.
  const NRECT rect = StrokeStepRect(stroke, layer, selection, quick);

  TRefreshFlags result = 0;
  if (!quick && layer->GetType() == kLayerVector) {
    strokeDrag_.CommitVectorStroke(*this, wnd, mode);
    result = 0x8080;
  } else {
    // An empty rect means there is nothing to record, but the finishing below still runs. A failed
    // record returns before it.
    if (!rect.IsEmpty() &&
        !strokeDrag_.RecordStrokeStep(*this, wnd, *engine, layer, selection, rect, label))
      return 0;
    strokeDrag_.FinishRasterStroke(*this, *engine, layer, rect, ox, oy);
  }

  // Has to come before the stroke is cleared and the drag ended, while their state is still there
  // to report.
  strokeDrag_.WriteBrushDebugText(*this);
  stroke.Clear();
  // Ended last, because IsQuickMask and the steps above depend on the drag being active.
  strokeDrag_.End();
  return result;
}

}  // namespace gesk
