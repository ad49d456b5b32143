#pragma once

// The vector-layer exchange file (".rvl"): the objects of one layer as a
// stand-alone XML document, root "VL" with the page's "w" and "h", objects
// in the form without chunks.

#include <cstdint>
#include <string>

#include "base/Progress.h"

class TiXmlDocument;

namespace gesk {

class CFontList;
class CMangaLayer;

// The declaration and "VL" with the layer's objects. Always true.
bool BuildVectorFileXml(int32_t width, int32_t height, CMangaLayer& layer, TiXmlDocument& xml);

// Builds the document and writes it through a temporary beside the path,
// which replaces the file there only when written whole. False when the
// file could not be written (an existing file then stays as it was).
bool SaveVectorFile(int32_t width, int32_t height, CMangaLayer& layer, const std::string& path);

// Appends the objects of the document's "VL" to the layer. False without
// "VL" (the layer unchanged) and when a malformed number stopped the read
// (the objects read before it stay).
bool ReadVectorFileXml(CMangaLayer& layer, const TiXmlDocument& xml, const CFontList* fonts,
                       TProgressCallback progress);

// The same from a file; false also when it cannot be read or parsed.
bool LoadVectorFile(CMangaLayer& layer, const std::string& path, const CFontList* fonts,
                    TProgressCallback progress);

}  // namespace gesk
