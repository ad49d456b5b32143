#include "ops/EditOps.h"

#include "base/CallLog.h"

namespace gesk {

namespace {

void Log(const char* name, std::initializer_list<double> args = {}, const std::string& text = {}) {
  StandInCalls().Add(name, args, text);
}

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

}  // namespace gesk
