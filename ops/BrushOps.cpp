#include "ops/BrushOps.h"

#include <cmath>

#include "base/CallLog.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/Stroke.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/TileBlit.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"

namespace gesk {

namespace {

constexpr int32_t kNameStroke = 41;

// Aims the renderer at the layer's images of its depth; false for a layer
// without pixels.
bool AimAtLayer(CMangaBrush& brush, CMangaEngine& doc, CMangaLayer& layer, CImageTile8* selection) {
  brush.SetLayerOffset(layer.GetOffsetX(), layer.GetOffsetY());
  brush.SetProtectAlpha(layer.IsProtectAlpha());
  switch (layer.GetType()) {
    case kLayer32:
      brush.SetTarget32(&layer.GetTile32(), &doc.GetBeforeEditImage32(), &doc.GetStrokeMask(),
                        &doc.GetStrokeMask2(), &doc.GetStrokeImage32(), selection,
                        &doc.GetEffectImage32());
      return true;
    case kLayer8:
      brush.SetTarget8(&layer.GetTile8(), &doc.GetBeforeEditImage8(), &doc.GetStrokeMask(),
                       &doc.GetStrokeMask2(), selection, &doc.GetEffectImage8());
      return true;
    case kLayer1:
      brush.SetTarget1(&layer.GetTile1(), &doc.GetBeforeEditImage1(), &doc.GetStrokeMask(),
                       &doc.GetStrokeMask2(), selection);
      return true;
    default:
      return false;
  }
}

// Copies src over dst in rect, a tile cell at a time; cells empty in both
// are passed over, so a long thin stroke costs its tiles, not its box.
template <class TTiles, class TParam>
void CopyCells(TTiles& dst, TTiles& src, const NRECT& rect) {
  NRECT r;
  r.Intersect(rect, NRECT(0, 0, dst.Width(), dst.Height()));
  if (r.IsEmpty()) return;
  constexpr int kSide = TTiles::kTileSide;
  for (int row = r.y / kSide; row <= (r.y + r.height - 1) / kSide; ++row)
    for (int col = r.x / kSide; col <= (r.x + r.width - 1) / kSide; ++col) {
      if (!dst.GetTile(col, row) && !src.GetTile(col, row)) continue;
      NRECT cell;
      cell.Intersect(r, NRECT(col * kSide, row * kSide, kSide, kSide));
      BlitRect(dst, TParam(), cell.x, cell.y, src, cell.x, cell.y, cell.width, cell.height);
    }
}

// Copies the before-edit copy over the layer in rect (layer pixels).
void RestoreFromCopy(CMangaEngine& doc, CMangaLayer& layer, const NRECT& r) {
  switch (layer.GetType()) {
    case kLayer32:
      CopyCells<CImageTile32, TBltParam32>(layer.GetTile32(), doc.GetBeforeEditImage32(), r);
      break;
    case kLayer8:
      CopyCells<CImageTile8, TBltParam8>(layer.GetTile8(), doc.GetBeforeEditImage8(), r);
      break;
    default:
      CopyCells<CImageTile1, TBltParam1>(layer.GetTile1(), doc.GetBeforeEditImage1(), r);
      break;
  }
}

// The undo step from the before-edit copy, the copy brought level with the
// layer, and the tiles left empty freed in both.
void RecordFromCopy(const TEditTarget& t, const NRECT& r, const char* label) {
  CMangaEngine& doc = *t.document;
  CMangaLayer& layer = *t.layer;
  switch (layer.GetType()) {
    case kLayer32:
      t.undo->PushRect32(doc.GetBeforeEditImage32(), r, t.layerIndex, label);
      CopyCells<CImageTile32, TBltParam32>(doc.GetBeforeEditImage32(), layer.GetTile32(), r);
      layer.GetTile32().FreeEmptyTilesInRect(r);
      doc.GetBeforeEditImage32().FreeEmptyTilesInRect(r);
      break;
    case kLayer8:
      t.undo->PushRect8(doc.GetBeforeEditImage8(), r, t.layerIndex, label);
      CopyCells<CImageTile8, TBltParam8>(doc.GetBeforeEditImage8(), layer.GetTile8(), r);
      FreeEmptyTiles8InRect(layer.GetTile8(), r);
      FreeEmptyTiles8InRect(doc.GetBeforeEditImage8(), r);
      break;
    default:
      t.undo->PushRect1(doc.GetBeforeEditImage1(), r, t.layerIndex, label);
      CopyCells<CImageTile1, TBltParam1>(doc.GetBeforeEditImage1(), layer.GetTile1(), r);
      FreeClearTiles1InRect(layer.GetTile1(), r);
      FreeClearTiles1InRect(doc.GetBeforeEditImage1(), r);
      break;
  }
}

// Puts the stroke back as the live stroke path expects it, on every exit.
struct TStrokeRestore {
  CBrushStroke& stroke;
  int32_t correction;
  ~TStrokeRestore() {
    stroke.Clear();
    stroke.SetCorrection(correction);
  }
};

}  // namespace

void DrawStraightBrush(CEditHost* host, IWindow*, double x0, double y0, double x1, double y1) {
  // Both note their calls in the call log, where the canvas's tests read
  // what a stroke asked for.
  StandInCalls().Add("DrawStraightBrush", {x0, y0, x1, y1});
  if (GetBusyFlag() || !host) return;
  for (double v : {x0, y0, x1, y1})
    if (!IsUsableCoordinate(v)) return;
  CMangaEngine* doc = host->EditDocument();
  CMangaControl* control = host->EditControl();
  CMangaBrush* renderer = host->EditBrush();
  if (!doc || !control || !renderer || !host->EditUndo()) return;
  CMangaLayer* layer = doc->GetCurrentLayer();
  if (!layer) return;
  CMangaSelect* selection = doc->GetCurrentSelection();
  CImageTile8* mask =
      selection && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;

  CBrushStroke& stroke = control->GetStroke();
  const TStrokeRestore restore{stroke, stroke.GetPointCounter()};
  stroke.SetCorrection(0);
  renderer->SetCanvasInfo(doc->GetWidth(), doc->GetHeight(), doc->GetDpi(), host->EditViewAngle());
  stroke.Clear();
  const int32_t ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
  TStrokePoint first, second;
  first.x = x0 - ox;
  first.y = y0 - oy;
  second.x = x1 - ox;
  second.y = y1 - oy;
  first.pressure = second.pressure = 1.0;
  stroke.AddPoint(first, 1.0, true, false);
  stroke.AddPoint(second, 1.0, true, false);
  stroke.SetCurveInterpolation(false);

  const CBrushInfo* brush = stroke.GetBrush();
  if (!brush) return;
  const double width = brush->WidthAtPressure(1.0);
  // The rect the stroke may cover, in layer pixels so that it meets the
  // same pixels as the stroke on a layer with an offset.
  NRECT restoreRect;
  if (std::isfinite(width) && std::fabs(width) < 1e8) {
    restoreRect = NRECT(int32_t(x0), int32_t(y0), 1, 1);
    restoreRect.UnionPoint(int32_t(x1), int32_t(y1));
    const int32_t grow = int32_t(width + 4);
    restoreRect.Inflate(grow, grow);
    restoreRect.x -= ox;
    restoreRect.y -= oy;
  }

  TBrushDrawParams params;
  InitBrushDrawParams(params);
  const TToolOptions& o = control->GetOptions();
  params.width = width;
  params.colour = control->GetForeColor();
  params.colour2 = control->GetBackColor();
  params.antiAlias = o.brushAA;
  params.noise = o.brushDither;
  const TToolState* tool = host->EditToolState();
  if (tool && tool->IsEraserTool()) params.noise = o.eraseDither;
  if (tool && tool->IsStampTool()) params.noise = o.stampType == 2 ? 1 : 0;

  TEditTarget t;
  if (!ResolveEditTarget(host, t) || !layer->IsRaster()) return;
  RestoreFromCopy(*doc, *layer, restoreRect);
  AimAtLayer(*renderer, *doc, *layer, mask);
  renderer->MarkStrokeStart();
  NRECT touched;
  if (host->SetupBrushForTool(first.x, first.y))
    renderer->RenderSegment(stroke, touched, params, 0, 1);
  // Never beyond the layer: the step and the tile sweeps stay on it.
  touched.Intersect(touched, NRECT(0, 0, layer->GetWidth(), layer->GetHeight()));
  RecordFromCopy(t, touched, "Brush (Straight)");
  doc->OnLayerRectChanged(layer, touched.x, touched.y, touched.width, touched.height);
  if (!touched.IsEmpty())
    doc->AddDirtyRect(touched.x + ox, touched.y + oy, touched.width, touched.height);
  doc->GetStrokeMask().FreeAllTiles();
  doc->GetStrokeMask2().FreeAllTiles();
  doc->GetStrokeImage32().FreeAllTiles();
  doc->SetModified();
}

void AddBrushVector(CEditHost* host, IWindow* window, std::vector<CStrokePoint>& points,
                    uint32_t color, uint8_t alpha) {
  StandInCalls().Add("AddBrushVector", {double(points.size()), double(color), double(alpha)});
  if (GetBusyFlag()) return;
  TEditTarget t;
  if (ResolveEditTarget(host, t) && t.layer->GetType() == kLayerVector) {
    const CBrushInfo* brush = t.control->GetCurrentBrush();
    if (!brush) brush = t.control->GetStroke().GetBrush();
    if (brush) {
      if (CMangaVector* object = AddVectorObject(t, "Add (Brush)", kNameStroke)) {
        object->SetStroke(points, brush->WidthAtPressure(1.0), brush->minR, brush->pressWidth != 0);
        object->SetColor(color);
        object->SetAlpha(alpha);
        object->SetAntiAlias(t.control->GetOptions().brushAA);
        t.document->NotifyVectorEdit(host, t.layer, object);
      }
    }
  }
  points.clear();
  if (host) host->RedrawEditView(window);
}

}  // namespace gesk
