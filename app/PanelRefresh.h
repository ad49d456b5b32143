#pragma once

// What one refresh of the panels does for a set of refresh flags: the steps
// in the order the main window runs them. Steps of the document window run
// only while one is active; the colour-range window is shown first when it
// is hidden (and the active document's input reset).

#include <vector>

#include "document/RefreshFlags.h"

namespace gesk {

enum class EPanelStep {
  kBrushLayout,         // brush panel: layout
  kBrushViews,          // brush panel: its lists
  kBrushControlLayout,  // brush-control panel: layout
  kBrushControlStatus,  // brush-control panel: the first status line
  kCanvasRedraw,        // document window: canvas and status
  kCanvasLayout,        // document window: layout
  kViewScroll,          // canvas view: scroll range and place
  kLayerPreview,        // canvas view: the previewed layer
  kLayerScroll,         // layer panel: show the current layer
  kLayerControls,       // layer panel: controls
  kViewRecache,         // canvas view: drop the scroll cache
  kColorPanel,          // colour panel: its areas
  kColorFromTool,       // colour panel: the tool's colour
  kLayerList,           // layer panel: list
  kLayerLayout,         // layer panel: layout
  kObjectList,          // object panel: list
  kObjectLayout,        // object panel: layout
  kNavi,                // navigator: repaint
  kNaviLayout,          // navigator: layout
  kSnap,                // snap panel
  kToolOptions,         // tool-option panel: the stamp preview
  kToolbar,             // tool palette: repaint
  kToolbarTool,         // tool palette: the current tool's slot
  kBrushPage,           // brush panel: brush or eraser page
  kRangeShow,           // colour-range window: shown
  kRangeResetInput,     // the active document's input, reset
  kRangeBuild,          // colour-range window: its preview built
  kRangeDraw,           // colour-range window: its preview drawn
};

std::vector<EPanelStep> PanelRefreshSteps(TRefreshFlags flags, bool document, bool rangeVisible);

}  // namespace gesk
