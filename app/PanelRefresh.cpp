/*
 * Turns refresh flags into an ordered list of steps without touching a panel itself, so the order
 * of the add calls is the order in which the work is done.
 */
#include "app/PanelRefresh.h"

#include <initializer_list>

namespace gesk {

std::vector<EPanelStep> PanelRefreshSteps(TRefreshFlags flags, bool document, bool rangeVisible) {
  using S = EPanelStep;
  std::vector<S> steps;
  // Steps are appended without removing repeats: RF_LAYER_LIST with RF_LAYER_LAYOUT lists
  // kLayerControls twice.
  const auto add = [&](TRefreshFlags flag, std::initializer_list<S> some) {
    if (flags & flag) steps.insert(steps.end(), some);
  };
  add(RF_BRUSH_LAYOUT, {S::kBrushLayout, S::kBrushViews});
  add(RF_BRUSH_CONTROL, {S::kBrushControlLayout, S::kBrushControlStatus});
  if (document) {
    add(RF_CANVAS, {S::kCanvasRedraw});
    add(RF_CANVAS_LAYOUT, {S::kCanvasLayout});
    add(RF_VIEW_SCROLL, {S::kViewScroll});
    add(RF_LAYER_PREVIEW, {S::kLayerPreview});
    add(RF_LAYER_SCROLL, {S::kLayerScroll, S::kLayerControls});
    add(RF_VIEW_RECACHE, {S::kViewRecache});
  }
  add(RF_COLOR, {S::kColorPanel});
  add(RF_COLOR_FROM_TOOL, {S::kColorFromTool});
  add(RF_LAYER_LIST, {S::kLayerList, S::kLayerControls});
  add(RF_LAYER_LAYOUT, {S::kLayerLayout, S::kLayerControls});
  add(RF_OBJECT_LIST, {S::kObjectList});
  add(RF_OBJECT_LAYOUT, {S::kObjectLayout});
  add(RF_NAVI, {S::kNavi});
  add(RF_NAVI_LAYOUT, {S::kNaviLayout});
  add(RF_SNAP, {S::kSnap});
  add(RF_TOOL_OPTIONS, {S::kToolOptions});
  add(RF_TOOL, {S::kToolbar, S::kToolOptions});
  add(RF_BRUSH_TOOL, {S::kToolbarTool, S::kBrushPage});
  // For RF_SELECT_RANGE with the window hidden and a document open, the result is show, reset
  // input, build, draw; with the window visible, only build and draw.
  if (!rangeVisible) {
    add(RF_SELECT_RANGE, {S::kRangeShow});
    if (document) add(RF_SELECT_RANGE, {S::kRangeResetInput});
  }
  add(RF_SELECT_RANGE, {S::kRangeBuild, S::kRangeDraw});
  return steps;
}

}  // namespace gesk
