#pragma once

// The frame every editing operation runs in: the document, layer and undo
// history it works on, the guards, the coverage painter of the layer's
// depth with its notification, and the object route of vector layers.

#include <cstdint>
#include <string>

#include "image/ImageTile.h"

namespace gesk {

class CEditHost;
class CMangaControl;
class CMangaEngine;
class CMangaLayer;
class CMangaUndo;
class CMangaVector;

struct TEditTarget {
  CMangaEngine* document = nullptr;
  CMangaLayer* layer = nullptr;
  int32_t layerIndex = -1;
  CMangaUndo* undo = nullptr;
  CMangaControl* control = nullptr;
};

// Fills target; false when there is nothing to edit: no host, document,
// layer, undo history or tool state, or the current layer is hidden or
// locked.
bool ResolveEditTarget(CEditHost* host, TEditTarget& target);

// A coverage mask of the canvas size, empty.
void MakeCoverageMask(const TEditTarget& target, CImageTile8& mask);

// Paints the colour through the coverage into the current layer by its
// depth (one undo step under the label) and reports the changed rect.
void PaintCoverage(const TEditTarget& target, CImageTile8& mask, uint32_t colour,
                   const std::string& label);

// A new object above the current one, its undo step pushed under the label
// and its name made of the layer's next object number and the message; null
// when the list is full.
CMangaVector* AddVectorObject(const TEditTarget& target, const std::string& label,
                              int32_t nameMessage);
// Colour, alpha and anti-aliasing of a new object, then the notification.
void FinishVectorObject(CEditHost* host, const TEditTarget& target, CMangaVector* object,
                        uint32_t colour, uint8_t alpha);

// Coordinates the shape tools accept: finite and well inside the integers,
// so that no conversion overflows.
bool IsUsableCoordinate(double v);

}  // namespace gesk
