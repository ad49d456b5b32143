#pragma once

// One entry of the undo history: the step's type and label and what the
// step needs to put the document back, of which each type uses a few
// fields. Pixels are kept packed, except for the unpacked rect copies of a
// moved or copied selection.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/MangaEnginePacked.h"
#include "document/MangaLayerPacked.h"
#include "document/MangaLayerProp.h"
#include "document/MangaVector.h"
#include "document/TilePacker.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

// Step types.
enum : int32_t {
  kUndoRect32 = 0,           // packed rect of a 32-bit layer
  kUndoRect8 = 1,            // of an 8-bit layer
  kUndoRect1 = 2,            // of a 1-bit layer
  kUndoSelection = 3,        // packed rect of a selection mask, and its shape
  kUndoLayer = 4,            // a whole layer
  kUndoLayerAdd = 5,         // a layer was added at the index
  kUndoLayerDelete = 6,      // the deleted layer, whole
  kUndoLayerMove = 7,        // a layer moved in the stack
  kUndoLayerProperty = 8,    // a layer's property record
  kUndoLayerCombine = 9,     // a layer combined into the one below
  kUndoMoveLayer = 10,       // a layer shifted
  kUndoMoveSelected = 11,    // a rect copy of a layer and the selection
  kUndoCopySelected = 12,    // a rect copy of a layer
  kUndoMoveLayers = 13,      // several layers shifted
  kUndoVectorCutPaste = 14,  // two layers, whole
  kUndoLayerLinks = 15,      // every layer's link group
  kUndoVectorObject = 16,    // a copy of one object
  kUndoVectorAdd = 17,       // an object was added at the index
  kUndoVectorDelete = 18,    // the deleted object
  kUndoVectorProperty = 19,  // an object's property record
  kUndoVectorReorder = 20,   // an object moved in its list
  kUndoVectorMove = 21,      // objects moved
  kUndoRotateLayer = 22,     // objects turned
  kUndoCanvasTurn = 23,      // the whole canvas turned or mirrored
  kUndoDocument = 24,        // the whole document
  kUndoResolution = 25,      // the resolution alone
  kUndoTypeCount = 26,
};

struct TUndoData {
  TUndoData();
  ~TUndoData();
  TUndoData(const TUndoData&) = delete;
  TUndoData& operator=(const TUndoData&) = delete;
  TUndoData(TUndoData&&) noexcept;
  TUndoData& operator=(TUndoData&&) noexcept;

  // The bytes charged to the entry: present tiles of the rect copies, and
  // the packers' and packed layers' and document's sizes.
  int64_t GetSize() const;

  int32_t type = 0;
  std::string label;
  std::unique_ptr<CImageTile32> layerCopy32;
  std::unique_ptr<CImageTile8> layerCopy8;
  std::unique_ptr<CImageTile8> maskCopy;
  std::unique_ptr<CImageTile1> layerCopy1;
  NRECT rect;
  std::unique_ptr<CTilePacker32> packer32;
  std::unique_ptr<CTilePacker8> packer8;
  std::unique_ptr<CTilePacker1> packer1;
  std::unique_ptr<CMangaEnginePacked> packedDocument;
  std::unique_ptr<CMangaLayerPacked> packedLayer;
  std::unique_ptr<CMangaLayerPacked> packedLayer2;
  std::unique_ptr<CMangaVector> object;
  TMangaLayerProp layerProp;
  TMangaVectorProp objectProp;
  std::vector<int32_t> list;  // layer or object indexes, or link groups
  // Types 10 and 13: where each moved raster layer's store lay (offset and
  // store size) before the move, in the undo entry, and after it, in the
  // redo entry. A shift lays the store out anew; putting it back where it
  // lay keeps the pixels that the neighbouring steps name where they were.
  std::vector<NRECT> places;
  int32_t index = 0;  // a layer or selection index (type 25: a resolution)
  int32_t index2 = 0;
  int32_t value3 = 0;
  double a = 0.0, b = 0.0, c = 0.0;  // offsets, angle and centre of object steps
  int32_t shapeKind = 0;
  int32_t subCode = 0;  // the turn of type 23
  // A redo of types 0 to 2 not packed yet (kept): the cells its undo
  // changed, as runs along tile rows, with the tiles they held in the layer
  // copy of the step's depth (none for a cell that had none).
  bool kept = false;
  std::vector<NRECT> keptCells;
  // Types 0 to 2, when the change was known as it was recorded: per tile
  // cell of the rect (rows from the top, columns from the left), whether
  // the change left it as the packer holds it (no tile either side, or the
  // same bytes in a tile the change kept), so an undo from the state the
  // step left passes it over. Empty when not known.
  std::vector<bool> leftAlone;
};

}  // namespace gesk
