#pragma once

// The object panel's numeric adds and the property dialogs' steps that do
// not need a window: where a box of a given size lands, the 3D scene and
// comic guide adds, the comic guide's fields read from their texts, and the
// recorded commit of a property edit. Each add records its own undo step.

#include <cstdint>
#include <functional>
#include <string>

#include "document/ComicTemplate.h"
#include "image/NRect.h"

namespace gesk {

class CMangaEngine;
class CMangaUndo;
class CMangaVector;
struct TMangaVectorProp;

// Where the add dialog puts a box: as entered, about the view's centre or
// about the canvas centre (the items of its position box).
enum EAddPlacement : int32_t { kAddAtPosition = 0, kAddAtViewCentre = 1, kAddAtCanvasCentre = 2 };

// The box of the add dialog in whole pixels: x, y, w and h truncated toward
// zero, then placed. The view centre is in canvas pixels.
NRECT PlaceAddedBox(int32_t placement, double x, double y, double w, double h, double viewCentreX,
                    double viewCentreY, int32_t canvasWidth, int32_t canvasHeight);

// A canvas point truncated and held to 0..width and 0..height (a point
// that is no number counts as 0).
void ClampCentreToCanvas(double x, double y, int32_t width, int32_t height, int32_t& cx,
                         int32_t& cy);

// The place of a new 3D scene: the content bounds of the current selection
// when it holds any, else 640 x 480 about the canvas point (cx, cy), which
// may reach past the canvas.
NRECT Placement3D(const CMangaEngine& document, int32_t cx, int32_t cy);

// A new 3D scene object (kind 31, named message 46) at the current vector
// layer's insert place, "Vector (3D)", placed at the rectangle; store then
// fills its scene and camera. Thumbnails redrawn and the document marked
// modified. -1 (nothing recorded) when the layer is not a vector layer or
// is full, else the new index.
int32_t Add3DSceneObject(CMangaEngine& document, CMangaUndo* undo, const NRECT& placement,
                         const std::function<void(CMangaVector&)>& store);

// A new comic guide (kind 30) named name (Shift_JIS) at the current vector
// layer's insert place, "Vector (Add Template)", its measurements taken
// from guide. -1 when it cannot be added, else the new index.
int32_t AddComicGuideObject(CMangaEngine& document, CMangaUndo* undo, const std::string& name,
                            const TComicTemplate& guide);

// The comic dialog's fields as typed: four sizes in cm, the spread and the
// bleed and offset in tenths of a centimetre (millimetres). Read in order;
// the first size that is not a number stops the reading, and what comes
// after it (the other sizes, the spread, bleed and offset) keeps its old
// value. False when a size stopped it.
struct TComicFields {
  std::string innerWidth, innerHeight, outerWidth, outerHeight;
  bool open = false;
  int32_t cutMm = 3;
  int32_t openMm = 0;
};
bool ReadComicFields(const TComicFields& fields, TComicTemplate& guide);
// The four preset templates (0..3), as the comic dialog offers them: the
// name, the measurements with a 3 mm bleed and no offset, and the spread
// for 2 and 3. False for another index.
bool ComicPreset(int32_t index, std::string& name, TComicTemplate& guide);

// The OK of a property dialog whose edits went to the object live: the
// object is given back its saved record for the step, which records the
// record, or with wholeObject a copy of the whole object as it was, under
// the label; then the edited record and the new name (Shift_JIS) are put
// on it. The document is marked modified. False when there is no object.
bool CommitObjectEdit(CMangaEngine& document, CMangaUndo* undo, int32_t layerIndex,
                      int32_t objectIndex, const TMangaVectorProp& saved, const std::string& name,
                      const std::string& label, bool wholeObject);

// Cancel of a property dialog: the saved record back on the object at the
// index. False when it is gone.
bool RestoreVectorProp(CMangaEngine& document, int32_t layerIndex, int32_t objectIndex,
                       const TMangaVectorProp& saved);

// Whole per cents of an opacity 0..255: rounded half away from zero, or
// truncated.
int32_t AlphaPercentRounded(double alpha);
int32_t AlphaPercentTruncated(double alpha);

}  // namespace gesk
