#include "ops/BrushOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/Parallel.h"
#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/Stroke.h"
#include "brush/StrokeFinish.h"
#include "document/LayerTiles.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/TileBlit.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"
#include "ops/KeptCells.h"

namespace gesk {

namespace {

constexpr int32_t kNameStroke = 41;

static_assert(CImageTile8::kTileSide == CImageTile32::kTileSide &&
              CImageTile1::kTileSide == CImageTile32::kTileSide);

// One flag per tile cell of a layer.
class CCellMap {
 public:
  static constexpr int32_t kSide = CImageTile32::kTileSide;
  CCellMap(int32_t width, int32_t height)
      : cols_((std::max(width, 0) + kSide - 1) / kSide),
        rows_((std::max(height, 0) + kSide - 1) / kSide),
        on_(size_t(cols_) * size_t(rows_), 0) {}
  void Mark(int32_t col, int32_t row) { on_[size_t(row) * size_t(cols_) + size_t(col)] = 1; }
  bool Has(int32_t col, int32_t row) const {
    return col >= 0 && row >= 0 && col < cols_ && row < rows_ &&
           on_[size_t(row) * size_t(cols_) + size_t(col)];
  }
  void Add(const CCellMap& other) {
    for (size_t i = 0; i < on_.size(); ++i) on_[i] |= other.on_[i];
  }
  // Runs of marked cells along each tile row, as pixel rects on the grid.
  std::vector<NRECT> Runs() const {
    std::vector<NRECT> runs;
    for (int32_t row = 0; row < rows_; ++row)
      for (int32_t col = 0; col < cols_;) {
        if (!Has(col, row)) {
          ++col;
          continue;
        }
        const int32_t first = col;
        while (col < cols_ && Has(col, row)) ++col;
        runs.emplace_back(first * kSide, row * kSide, (col - first) * kSide, kSide);
      }
    return runs;
  }

 private:
  int32_t cols_, rows_;
  std::vector<uint8_t> on_;
};

// Whether the cell holds the same pixels in both (a missing tile only
// matches a missing one).
template <class TTiles>
bool SameCell(const TTiles& a, const TTiles& b, int32_t col, int32_t row) {
  const auto* p = a.GetTile(col, row);
  const auto* q = b.GetTile(col, row);
  if (!p || !q) return p == q;
  constexpr size_t kBytes = size_t(TTiles::kTileRowBytes) * TTiles::kTileSide;
  return std::memcmp(p->Bits(), q->Bits(), kBytes) == 0;
}

// The cells of rect (clipped to the image) as tile columns and rows.
template <class TTiles>
bool CellSpan(const TTiles& image, const NRECT& rect, NRECT& clipped, int32_t& c0, int32_t& r0,
              int32_t& c1, int32_t& r1) {
  clipped.Intersect(rect, NRECT(0, 0, image.Width(), image.Height()));
  if (clipped.IsEmpty() || clipped.width <= 0 || clipped.height <= 0) return false;
  constexpr int kSide = TTiles::kTileSide;
  c0 = clipped.x / kSide;
  r0 = clipped.y / kSide;
  c1 = (clipped.x + clipped.width - 1) / kSide;
  r1 = (clipped.y + clipped.height - 1) / kSide;
  return true;
}

// Copies src over dst in rect, a tile cell at a time, only in the cells
// where the two differ, marking those in `copied`. A long thin stroke
// costs its tiles, not its box.
template <class TTiles, class TParam>
void CopyCells(TTiles& dst, TTiles& src, const NRECT& rect, CCellMap& copied) {
  NRECT r;
  int32_t c0, r0, c1, r1;
  if (!CellSpan(dst, rect, r, c0, r0, c1, r1)) return;
  constexpr int kSide = TTiles::kTileSide;
  CCellMap differ(dst.Width(), dst.Height());
  ParallelFor(r0, r1 + 1, 1, [&](int first, int last) {
    for (int32_t row = first; row < last; ++row)
      for (int32_t col = c0; col <= c1; ++col)
        if (!SameCell(dst, src, col, row)) differ.Mark(col, row);
  });
  for (int32_t row = r0; row <= r1; ++row)
    for (int32_t col = c0; col <= c1; ++col) {
      if (!differ.Has(col, row)) continue;
      NRECT cell;
      cell.Intersect(r, NRECT(col * kSide, row * kSide, kSide, kSide));
      BlitRect(dst, TParam(), cell.x, cell.y, src, cell.x, cell.y, cell.width, cell.height);
      copied.Mark(col, row);
    }
}

// Which cells of the layer may hold pixels that differ from the copy after
// the stroke. Only the cells `Compare` names need their pixels compared;
// in the others the layer's pixels are known to equal the copy's, so only
// whether each has a tile can differ.
struct TStrokeReach {
  const CCellMap* reach = nullptr;  // null: compare every cell
  NRECT level;                      // the cells wholly inside it were levelled with the copy
  bool Compare(int32_t col, int32_t row, int32_t width, int32_t height) const {
    if (!reach || reach->Has(col, row)) return true;
    constexpr int32_t kSide = CCellMap::kSide;
    const int32_t x = col * kSide, y = row * kSide;
    const int32_t right = std::min(x + kSide, width), bottom = std::min(y + kSide, height);
    return x < level.x || y < level.y || int64_t(right) > int64_t(level.x) + level.width ||
           int64_t(bottom) > int64_t(level.y) + level.height;
  }
};

// Marks the cells of rect where the layer and the copy differ.
template <class TTiles>
void DiffCells(const TTiles& layer, const TTiles& copy, const NRECT& rect,
               const TStrokeReach& reach, CCellMap& changed) {
  NRECT r;
  int32_t c0, r0, c1, r1;
  if (!CellSpan(layer, rect, r, c0, r0, c1, r1)) return;
  const int32_t width = layer.Width(), height = layer.Height();
  ParallelFor(r0, r1 + 1, 1, [&](int first, int last) {
    for (int32_t row = first; row < last; ++row)
      for (int32_t col = c0; col <= c1; ++col) {
        const bool same =
            reach.Compare(col, row, width, height)
                ? SameCell(layer, copy, col, row)
                : (layer.GetTile(col, row) == nullptr) == (copy.GetTile(col, row) == nullptr);
        if (!same) changed.Mark(col, row);
      }
  });
}

// Brings the copy level with the layer in the marked cells of rect. A cell
// the rect covers whole takes the layer's tile as it is (missing stays
// missing), without clearing a new tile first; the others are blitted.
template <class TTiles, class TParam>
void RefreshCopyCells(TTiles& copy, TTiles& pixels, const NRECT& rect, const CCellMap& changed) {
  NRECT r;
  int32_t c0, r0, c1, r1;
  if (!CellSpan(copy, rect, r, c0, r0, c1, r1)) return;
  constexpr int kSide = TTiles::kTileSide;
  constexpr size_t kBytes = size_t(TTiles::kTileRowBytes) * kSide;
  const auto whole = [&](int32_t col, int32_t row) {
    const NRECT cell(col * kSide, row * kSide, kSide, kSide);
    return cell.x >= r.x && cell.y >= r.y && cell.x + kSide <= r.x + r.width &&
           cell.y + kSide <= r.y + r.height;
  };
  ParallelFor(r0, r1 + 1, 1, [&](int first, int last) {
    for (int32_t row = first; row < last; ++row)
      for (int32_t col = c0; col <= c1; ++col) {
        if (!changed.Has(col, row) || !whole(col, row)) continue;
        if (const auto* from = pixels.GetTile(col, row))
          std::memcpy(copy.GetOrCreateTileForOverwrite(col, row)->Bits(), from->Bits(), kBytes);
      }
  });
  for (int32_t row = r0; row <= r1; ++row)
    for (int32_t col = c0; col <= c1; ++col) {
      if (!changed.Has(col, row)) continue;
      if (whole(col, row)) {
        if (!pixels.GetTile(col, row)) copy.FreeTile(col, row);
        continue;
      }
      NRECT cell;
      cell.Intersect(r, NRECT(col * kSide, row * kSide, kSide, kSide));
      BlitRect(copy, TParam(), cell.x, cell.y, pixels, cell.x, cell.y, cell.width, cell.height);
    }
}

// Copies the before-edit copy over the layer in rect (layer pixels), in
// the cells where they differ, marking those.
void RestoreFromCopy(CMangaEngine& doc, CMangaLayer& layer, const NRECT& r, CCellMap& restored) {
  VisitLayerTiles(layer, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    CopyCells<typename D::Tiles, typename D::BltParam>(tiles, D::BeforeEdit(doc), r, restored);
  });
}

// Frees the tiles of a rect that nothing shows of.
void FreeEmptyIn(CImageTile32& image, const NRECT& c) { image.FreeEmptyTilesInRect(c); }
void FreeEmptyIn(CImageTile8& image, const NRECT& c) { FreeEmptyTiles8InRect(image, c); }
void FreeEmptyIn(CImageTile1& image, const NRECT& c) { FreeClearTiles1InRect(image, c); }

// Frees the tiles left empty in the marked cells of both images.
template <class TFree>
void FreeInCells(const std::vector<NRECT>& runs, const NRECT& within, TFree free) {
  for (const NRECT& run : runs) {
    NRECT r;
    r.Intersect(run, within);
    if (!r.IsEmpty() && r.width > 0 && r.height > 0) free(r);
  }
}

// Puts the layer back as the copy holds it after a stroke ran out of memory
// part way. The stroke only adds tiles, so this needs none.
template <class TTiles>
void LevelWithCopy(TTiles& pixels, const TTiles& copy) {
  constexpr size_t kBytes = size_t(TTiles::kTileRowBytes) * TTiles::kTileSide;
  for (int32_t row = 0; row < pixels.TileRows(); ++row)
    for (int32_t col = 0; col < pixels.TileCols(); ++col) {
      if (SameCell(pixels, copy, col, row)) continue;
      if (const auto* from = copy.GetTile(col, row))
        std::memcpy(pixels.GetOrCreateTileForOverwrite(col, row)->Bits(), from->Bits(), kBytes);
      else
        pixels.FreeTile(col, row);
    }
}

// The cells of r where the layer differs from the copy go to `changed`; the
// copy is brought level with the layer there, the tiles left empty are freed
// in both, `refresh` brings the caches along and the undo step is recorded
// from the copy's tiles as they were. All or nothing: every tile that can be
// put back is copied aside before anything changes, so when memory runs out
// the layer and the copy get theirs back by moving tiles, no step is left,
// and the caches are brought back with them.
template <class TTiles, class TParam, class TPush, class TFree, class TRefresh>
void RecordCells(TTiles& pixels, TTiles& copy, const NRECT& r, const TStrokeReach& reach,
                 CCellMap& changed, TPush push, TFree freeEmpty, TRefresh refresh) {
  DiffCells(pixels, copy, r, reach, changed);
  const auto marked = [&changed](int32_t col, int32_t row) { return changed.Has(col, row); };
  TTiles keptCopy, keptPixels;
  try {
    KeepCells(copy, keptCopy, marked);
    KeepCells(copy, keptPixels, marked);
  } catch (const std::bad_alloc&) {
    LevelWithCopy(pixels, copy);
    throw;
  }
  bool cachesTouched = false;
  try {
    RefreshCopyCells<TTiles, TParam>(copy, pixels, r, changed);
    FreeInCells(changed.Runs(), r, [&](const NRECT& c) {
      freeEmpty(pixels, c);
      freeEmpty(copy, c);
    });
    cachesTouched = true;
    refresh();
    push(keptCopy, marked);
  } catch (const std::bad_alloc&) {
    PutBackCells(keptCopy, copy, marked);
    PutBackCells(keptPixels, pixels, marked);
    // The tiles the change held have gone, which makes room for the caches
    // of the pixels put back.
    if (cachesTouched) refresh();
    throw;
  }
}

// RecordCells on the layer's pixels of its depth. Returns the changed cells.
template <class TRefresh>
CCellMap RecordFromCopy(const TEditTarget& t, const NRECT& r, const TStrokeReach& reach,
                        const char* label, TRefresh refresh) {
  CMangaEngine& doc = *t.document;
  CMangaLayer& layer = *t.layer;
  CMangaUndo& undo = *t.undo;
  const int32_t index = t.layerIndex;
  CCellMap changed(layer.GetWidth(), layer.GetHeight());
  VisitLayerTiles(layer, [&](auto& pixels) {
    using D = LayerTilesOf<decltype(pixels)>;
    RecordCells<typename D::Tiles, typename D::BltParam>(
        pixels, D::BeforeEdit(doc), r, reach, changed,
        [&](const auto& copy, const TCellFilter& only) {
          D::PushRect(undo, copy, r, index, label, only);
        },
        [](auto& image, const NRECT& c) { FreeEmptyIn(image, c); }, [&] { refresh(changed); });
  });
  return changed;
}

// The stroke's masks and image, emptied.
void FreeStrokeImages(CMangaEngine& doc) {
  doc.GetStrokeMask().FreeAllTiles();
  doc.GetStrokeMask2().FreeAllTiles();
  doc.GetStrokeImage32().FreeAllTiles();
}

// Puts the layer back as its before-edit copy holds it.
void LevelLayerWithCopy(CMangaEngine& doc, CMangaLayer& layer) {
  VisitLayerTiles(layer, [&](auto& pixels) {
    LevelWithCopy(pixels, LayerTilesOf<decltype(pixels)>::BeforeEdit(doc));
  });
}

// Marks the layer cells that a tile of a canvas-sized image meets, the
// layer lying at (ox, oy) on the canvas.
template <class TTiles>
void MarkCanvasTiles(const TTiles& image, int32_t ox, int32_t oy, int32_t layerW, int32_t layerH,
                     CCellMap& reach) {
  constexpr int64_t kSide = CCellMap::kSide;
  const int64_t cols = (int64_t(std::max(layerW, 0)) + kSide - 1) / kSide;
  const int64_t rows = (int64_t(std::max(layerH, 0)) + kSide - 1) / kSide;
  const auto cellOf = [](int64_t v) { return v >= 0 ? v / kSide : -((-v + kSide - 1) / kSide); };
  for (int32_t row = 0; row < image.TileRows(); ++row)
    for (int32_t col = 0; col < image.TileCols(); ++col) {
      if (!image.GetTile(col, row)) continue;
      const int64_t x = col * kSide - ox, y = row * kSide - oy;
      const int64_t cx0 = std::max<int64_t>(cellOf(x), 0);
      const int64_t cx1 = std::min<int64_t>(cellOf(x + kSide - 1), cols - 1);
      const int64_t cy0 = std::max<int64_t>(cellOf(y), 0);
      const int64_t cy1 = std::min<int64_t>(cellOf(y + kSide - 1), rows - 1);
      for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) reach.Mark(int32_t(cx), int32_t(cy));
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

bool AimBrushAtLayer(CMangaBrush& brush, CMangaEngine& doc, CMangaLayer& layer,
                     CImageTile8* selection) {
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

void DrawStraightBrush(CEditHost* host, IWindow*, double x0, double y0, double x1, double y1) {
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
  const TToolState* tool = host->EditToolState();
  const double width = control->GetStrokeWidth(tool && tool->IsDotTool());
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
  if (tool && tool->IsEraserTool()) params.noise = o.eraseDither;
  if (tool && tool->IsStampTool()) params.noise = o.stampType == 2 ? 1 : 0;

  TEditTarget t;
  if (!ResolveEditTarget(host, t) || !layer->IsRaster()) return;
  // The line starts from the before-edit copy and records its step from it.
  if (!doc->EnsureEditCopies()) {
    ShowNotEnoughMemory(int64_t(layer->GetWidth()) * layer->GetHeight() * 4);
    return;
  }
  CCellMap restored(layer->GetWidth(), layer->GetHeight());
  RestoreFromCopy(*doc, *layer, restoreRect, restored);
  AimBrushAtLayer(*renderer, *doc, *layer, mask);
  renderer->MarkStrokeStart();
  NRECT touched;
  try {
    if (host->SetupBrushForTool(first.x, first.y))
      renderer->RenderSegment(stroke, touched, params, 0, 1);
  } catch (const std::bad_alloc&) {
    LevelLayerWithCopy(*doc, *layer);
    FreeStrokeImages(*doc);
    throw;
  }
  // The rect holds all the stroke drew, the dot kinds' whole squares too;
  // never beyond the layer: the step and the tile sweeps stay on it.
  touched.Intersect(touched, NRECT(0, 0, layer->GetWidth(), layer->GetHeight()));
  // Where the stroke went only through the masks, a cell none of their
  // tiles meets holds the copy's pixels once the restore levelled it whole.
  CCellMap reachMap(layer->GetWidth(), layer->GetHeight());
  TStrokeReach reach;
  if (!restoreRect.IsEmpty() && PaintsThroughMasks(renderer->GetKind(), renderer->depth)) {
    MarkCanvasTiles(doc->GetStrokeMask(), ox, oy, layer->GetWidth(), layer->GetHeight(), reachMap);
    MarkCanvasTiles(doc->GetStrokeMask2(), ox, oy, layer->GetWidth(), layer->GetHeight(), reachMap);
    MarkCanvasTiles(doc->GetStrokeImage32(), ox, oy, layer->GetWidth(), layer->GetHeight(),
                    reachMap);
    reach.reach = &reachMap;
    reach.level = restoreRect;
  }
  // The caches follow the cells that changed: the stroke's, and any the
  // restore put back.
  const auto refreshCaches = [&](const CCellMap& stroke) {
    CCellMap cells = stroke;
    cells.Add(restored);
    const std::vector<NRECT> runs = cells.Runs();
    NRECT bounds = touched;
    for (const NRECT& run : runs) bounds.Union(run);
    bounds.Intersect(bounds, NRECT(0, 0, layer->GetWidth(), layer->GetHeight()));
    doc->OnLayerCellsChanged(layer, runs, bounds);
  };
  const bool modifiedBefore = doc->IsModified();
  try {
    RecordFromCopy(t, touched, reach, "Brush (Straight)", refreshCaches);
  } catch (const std::bad_alloc&) {
    FreeStrokeImages(*doc);
    // The caches' refresh marks the page modified; a refusal leaves the
    // mark as it was.
    if (modifiedBefore)
      doc->SetModified();
    else
      doc->ClearModified();
    throw;
  }
  if (!touched.IsEmpty())
    doc->AddDirtyRect(touched.x + ox, touched.y + oy, touched.width, touched.height);
  FreeStrokeImages(*doc);
  doc->SetModified();
}

void AddBrushVector(CEditHost* host, IWindow* window, std::vector<CStrokePoint>& points,
                    uint32_t color, uint8_t alpha) {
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
