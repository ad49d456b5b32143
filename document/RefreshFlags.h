#pragma once

// What an input entry point, a command, a timer or a panel handler asks the
// main window to refresh: a set of bits, one per panel or view refresh. 0
// asks for nothing (and from a command, that it was refused).

#include <cstdint>

namespace gesk {

using TRefreshFlags = uint32_t;

// The bits. Producers in every folder use these names.
inline constexpr TRefreshFlags RF_LAYER_LIST = 0x1;          // layer panel: list and controls
inline constexpr TRefreshFlags RF_OBJECT_LIST = 0x2;         // object panel: list
inline constexpr TRefreshFlags RF_BRUSH_CONTROL = 0x4;       // brush-control panel
inline constexpr TRefreshFlags RF_COLOR = 0x8;               // colour panel: its areas
inline constexpr TRefreshFlags RF_NAVI = 0x10;               // navigator: repaint
inline constexpr TRefreshFlags RF_NAVI_LAYOUT = 0x20;        // navigator: layout
inline constexpr TRefreshFlags RF_SNAP = 0x40;               // snap panel: controls
inline constexpr TRefreshFlags RF_OBJECT_LAYOUT = 0x80;      // object panel: layout
inline constexpr TRefreshFlags RF_CANVAS = 0x100;            // document window: canvas and status
inline constexpr TRefreshFlags RF_CANVAS_LAYOUT = 0x200;     // document window: layout
inline constexpr TRefreshFlags RF_BRUSH_LAYOUT = 0x400;      // brush panel: layout and lists
inline constexpr TRefreshFlags RF_LAYER_LAYOUT = 0x800;      // layer panel: layout and controls
inline constexpr TRefreshFlags RF_COLOR_FROM_TOOL = 0x1000;  // colour panel from the tool state
// 0x2000 and 0x4000 have no effect.
inline constexpr TRefreshFlags RF_DOCUMENT_CHANGED = 0x8000;  // no refresh: the document changed
inline constexpr TRefreshFlags RF_TOOL = 0x10000;             // tool palette and tool options
inline constexpr TRefreshFlags RF_BRUSH_TOOL = 0x20000;       // tool slot and brush/eraser page
inline constexpr TRefreshFlags RF_SELECT_RANGE = 0x40000;     // colour-range selection window
inline constexpr TRefreshFlags RF_TOOL_OPTIONS = 0x80000;     // tool-option panel
inline constexpr TRefreshFlags RF_LAYER_SCROLL = 0x100000;    // layer panel: show the current layer
inline constexpr TRefreshFlags RF_VIEW_SCROLL = 0x200000;     // canvas view: scroll range and place
inline constexpr TRefreshFlags RF_LAYER_PREVIEW = 0x400000;   // canvas view: the previewed layer
inline constexpr TRefreshFlags RF_VIEW_RECACHE = 0x800000;    // canvas view: drop the scroll cache

}  // namespace gesk
