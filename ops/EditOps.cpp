#include "ops/EditOps.h"

#include "base/CallLog.h"

namespace gesk {

namespace {

void Log(const char* name, std::initializer_list<double> args = {}, const std::string& text = {}) {
  StandInCalls().Add(name, args, text);
}

double Count(const TPointList& points) { return double(points.size()); }

}  // namespace

bool FindPanelAt(CMangaEvent*, int32_t x, int32_t y, int32_t& index) {
  Log("FindPanelAt", {double(x), double(y)});
  index = -1;
  return false;
}

void SplitFrameAtPoint(CMangaEvent*, IWindow*, int32_t x, int32_t y, uint8_t horizontal) {
  Log("SplitFrameAtPoint", {double(x), double(y), double(horizontal)});
}

void DivideFrameGrid(CMangaEvent*, IWindow*, int32_t x, int32_t y, int32_t rows, int32_t columns,
                     int32_t marginX, int32_t marginY, int32_t unit) {
  Log("DivideFrameGrid", {double(x), double(y), double(rows), double(columns), double(marginX),
                          double(marginY), double(unit)});
}

void DivideFrameByDrag(CMangaEvent*, IWindow*, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       uint8_t noGap) {
  Log("DivideFrameByDrag", {double(x1), double(y1), double(x2), double(y2), double(noGap)});
}

void SelectObjectsInRect(CMangaEvent*, IWindow*, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t mode) {
  Log("SelectObjectsInRect", {double(x), double(y), double(w), double(h), double(mode)});
}

void SelectClear(CMangaEvent*, IWindow*) { Log("SelectClear"); }

void SelectAll(CMangaEvent*, IWindow*) { Log("SelectAll"); }

void SelectInverse(CMangaEvent*, IWindow*) { Log("SelectInverse"); }

void SelectExtend(CMangaEvent*, IWindow*, int32_t pixels, TProgressCallback) {
  Log("SelectExtend", {double(pixels)});
}

void SelectShrink(CMangaEvent*, IWindow*, int32_t pixels, TProgressCallback) {
  Log("SelectShrink", {double(pixels)});
}

void SelectGauss(CMangaEvent*, IWindow*, int32_t pixels, TProgressCallback) {
  Log("SelectGauss", {double(pixels)});
}

void SelectToRect(CMangaEvent*, IWindow*) { Log("SelectToRect"); }

void SelectLayerPixels(CMangaEvent*, IWindow*, int32_t layerIndex, uint8_t add, TProgressCallback) {
  Log("SelectLayerPixels", {double(layerIndex), double(add)});
}

TRefreshFlags TrimToSelection(CMangaEvent*, IWindow*, TProgressCallback) {
  Log("TrimToSelection");
  return 0;
}

void SelectRect(CMangaEvent*, IWindow*, double x, double y, double w, double h, double sw,
                double sh, int32_t mode) {
  Log("SelectRect", {x, y, w, h, sw, sh, double(mode)});
}

void SelectEllipse(CMangaEvent*, IWindow*, double x, double y, double w, double h, double sw,
                   double sh, int32_t mode) {
  Log("SelectEllipse", {x, y, w, h, sw, sh, double(mode)});
}

void SelectPolygon(CMangaEvent*, IWindow*, TPointList& points, int32_t mode) {
  Log("SelectPolygon", {Count(points), double(mode)});
}

void SelectAuto(CMangaEvent*, IWindow*, int32_t x, int32_t y, int32_t mode, int32_t extension,
                TProgressCallback) {
  Log("SelectAuto", {double(x), double(y), double(mode), double(extension)});
}

void MoveSelection(CMangaEvent*, IWindow*, int32_t dx, int32_t dy) {
  Log("MoveSelection", {double(dx), double(dy)});
}

void PickColorRange(CMangaEvent*, IWindow*, int32_t x, int32_t y, TProgressCallback) {
  Log("PickColorRange", {double(x), double(y)});
}

TRefreshFlags FillSelected(CMangaEvent*, IWindow*, uint32_t color) {
  Log("FillSelected", {double(color)});
  return 0;
}

TRefreshFlags FillBorder(CMangaEvent*, IWindow*, uint32_t color, int32_t position, int32_t width,
                         TProgressCallback) {
  Log("FillBorder", {double(color), double(position), double(width)});
  return 0;
}

TRefreshFlags ClearSelected(CMangaEvent*, IWindow*) {
  Log("ClearSelected");
  return 0;
}

void CopyToClipboard(CMangaEvent*, IWindow*) { Log("CopyToClipboard"); }

void CopyMergedToClipboard(CMangaEvent*) { Log("CopyMergedToClipboard"); }

TRefreshFlags CutToClipboard(CMangaEvent*, IWindow*) {
  Log("CutToClipboard");
  return 0;
}

TRefreshFlags PasteFromClipboard(CMangaEvent*, IWindow*) {
  Log("PasteFromClipboard");
  return 0;
}

TRefreshFlags CommitLayerMove(CMangaEvent*, IWindow*, uint8_t snap) {
  Log("CommitLayerMove", {double(snap)});
  return 0;
}

TRefreshFlags MoveSelectedPixels(CMangaEvent*, IWindow*) {
  Log("MoveSelectedPixels");
  return 0;
}

TRefreshFlags RotateLayer(CMangaEvent*, IWindow*, double centreX, double centreY) {
  Log("RotateLayer", {centreX, centreY});
  return 0;
}

TRefreshFlags TransformLayer(CMangaEvent*, IWindow*, uint8_t interpolate) {
  Log("TransformLayer", {double(interpolate)});
  return 0;
}

NRECT GetTransformSourceRect(const CMangaView*) {
  Log("GetTransformSourceRect");
  return NRECT();
}

void RecordLayerUndo(CMangaEvent*, IWindow*, const std::string& label) {
  Log("RecordLayerUndo", {}, label);
}

void NotifyLayerEdited(CMangaEvent*) { Log("NotifyLayerEdited"); }

}  // namespace gesk
