#pragma once

// The object panel's exchange of a vector layer with a ".rvl" file: the
// current layer's objects written out, or replaced by a file's.

#include <string>

#include "document/RefreshFlags.h"

namespace gesk {

class CFontList;
class CMangaEngine;
class CMangaUndo;

// Writes the canvas size and every object of the current vector layer
// through a temporary that replaces the file only when written whole. False
// (an existing file left as it was) when there is no current vector layer
// or the file could not be written.
bool ExportVectorLayer(CMangaEngine& document, const std::string& path);

// Reads the file into a scratch layer first; only after a good read does it
// record "Vector (Import)" with the whole current layer and replace the
// layer's objects with the file's. False, the layer and history untouched,
// when there is no current vector layer or the file cannot be read whole.
bool ImportVectorLayer(CMangaEngine& document, CMangaUndo* undo, const std::string& path,
                       const CFontList* fonts);

}  // namespace gesk
