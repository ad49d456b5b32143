#pragma once

// The object panel's commands on the current vector layer of a document:
// the menu enabling, the selection commands, delete, duplicate and scale,
// and the halftone lines of 1-bit layers. Each records its own undo step
// and returns what the main window should refresh.

#include <cstdint>
#include <string>

#include "document/RefreshFlags.h"

namespace gesk {

class CDither;
class CEditHost;
class CMangaEngine;
class CMangaUndo;
class IWindow;

// Which items of the panel's "Object" and "Select" menus are enabled.
struct TObjectMenuState {
  bool add = false, addComic = false, copy = false, remove = false, importFile = false,
       exportFile = false, transform = false, properties = false, convert = false;
  bool toLine = false, toStroke = false, toPolygon = false, toFrame = false, toFrameRect = false,
       copyImage = false;
  // Move, centre, mirror, upside-down and both scale items.
  bool placeItems = false;
  bool selectAll = false, selectInverse = false;
};
TObjectMenuState GetObjectMenuState(const CMangaEngine* document);

// No undo step; false without a current vector layer.
bool SelectAllObjects(CMangaEngine& document);
// Flips every selection flag, then repairs the selection.
bool InvertObjectSelection(CMangaEngine& document);

// One selected object: "Vector (Delete)" and the current object goes;
// several: "Vector (Deletes)" with the whole layer, every selected one
// goes. 0x8080, or 0 when nothing was deleted.
TRefreshFlags DeleteSelectedObjects(CMangaEngine& document, CMangaUndo* undo);
// A copy of the current object just above it, current and only selected
// ("Vector (Copy)"). False when the layer is full or has no current object.
bool DuplicateCurrentObject(CMangaEngine& document, CMangaUndo* undo);
// The scale dialog's two texts as percentages: "Transform Vector" with the
// whole layer, then the selected objects scaled, about their own place
// when fixed. A text that is not a number, or a scale of 0 % or less,
// changes and records nothing: 0, else 0x80A1.
TRefreshFlags ScaleSelectedObjects(CMangaEngine& document, CMangaUndo* undo,
                                   const std::string& percentX, const std::string& percentY,
                                   bool fixed);

// Mirror (left to right) or upside down: the whole current vector layer
// recorded as "Vector Mirror" or "Vector UpsideDown", then the selected
// objects turned over across the canvas by the layer command. 0x121; 0 with
// no step when the current layer holds no objects (a raster layer) or a
// free-form selection makes the layer command refuse.
TRefreshFlags MirrorSelectedObjects(CEditHost* host, IWindow* window, bool upsideDown);

// Whether the halftone popup opens: a 1-bit current layer while the
// binarisation is in screen-tone mode.
bool HalftonePopupApplies(const CMangaEngine* document, const CDither& dither);
// Stores the lines at the document's resolution (600 without one) and
// rebuilds the screen.
void SetHalftoneLines(CDither& dither, const CMangaEngine* document, int32_t lines);

}  // namespace gesk
