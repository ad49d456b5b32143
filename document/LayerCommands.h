#pragma once

// The layer panel's commands on the stack and on a layer's pixel kind, as
// the document sees them: each records its one undo step (the old layer
// before the change, a new layer's index right after the insert) and does
// the work. Questions, cursors, progress windows and refreshes are the
// panel's. Also which of the panel's menu items may run.

#include <cstdint>

#include "base/Progress.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;
class CMangaUndo;

// The engine's insert of that kind (0 1bpp .. 3 vector) above the current
// layer; null for another kind or at 256 layers.
CMangaLayer* InsertLayerOfKind(CMangaEngine& doc, int32_t kind, int32_t& index);
// A new empty layer of the kind (0 1bpp, 1 8bpp, 2 32bpp, 3 vector) above
// the current one, recorded as "Layer Add (1bpp)" ... "Layer Add (Vector)"
// and made current; every kind but 1bpp marks the document modified. The
// new index, or -1 (nothing recorded) at 256 layers or for another kind.
int32_t AddLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t kind);
// A copy of the current layer above it, "Layer (Copy)"; -1 at 256 layers.
int32_t DuplicateLayerCommand(CMangaEngine& doc, CMangaUndo& undo);
// The current vector layer's objects drawn into a new 32bpp layer above it,
// "Layer (Rasterize)"; the vector layer stays. -1 for another kind or at 256
// layers.
int32_t RasterizeLayerCommand(CMangaEngine& doc, CMangaUndo& undo);
// Removes the current layer, "Layer (Delete)"; false (nothing done) when the
// document holds one layer or none.
bool DeleteLayerCommand(CMangaEngine& doc, CMangaUndo& undo);
// Combines the current layer into the one below, "Layer (Combine)", by its
// colour when byColour and the engine allows it; false when it may not.
bool CombineLayerCommand(CMangaEngine& doc, CMangaUndo& undo, bool byColour);

enum TLayerConversion : int32_t {
  kConvertTo1bpp,
  kConvertTo8bpp,
  kConvertTo32bpp,
  kConvertFixHalftone,
  kConvertOpaque,
  kConvertToLine,
};
// The undo label of a conversion ("Layer (to 1bpp)" ...).
const char* ConversionLabel(int32_t conversion);
// Records the current layer and converts it. applyColour is the 1bpp to
// 8bpp colour answer; colour is the line colour of kConvertToLine. A
// conversion to the kind the layer has changes nothing but is recorded.
// False (nothing recorded) without a current layer.
bool ConvertLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t conversion, bool applyColour,
                         uint32_t colour, TProgressCallback progress);
// Whether the 8bpp conversion asks about the layer colour: a 1bpp layer
// whose colour is not black.
bool AsksColourQuestion(const CMangaEngine& doc);

// Which items of the panel's layer menu may run (the mask items included).
struct TLayerMenuState {
  bool add = false;  // the four add items, the custom submenu and duplicate
  bool remove = false;
  bool property = false;
  bool rasterize = false;
  bool mask = false;  // both mask items
  bool maskChecked = false;
  bool maskInverseChecked = false;
};
TLayerMenuState GetLayerMenuState(const CMangaEngine* doc, bool transforming);

// The items of the panel's conversion menu.
struct TConvertMenuState {
  bool to1bpp = false, to8bpp = false, to32bpp = false;
  bool fixHalftone = false, opaque = false, toLine = false;
};
TConvertMenuState GetConvertMenuState(const CMangaEngine* doc, bool transforming);

}  // namespace gesk
