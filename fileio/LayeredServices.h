#pragma once

// What the layered document file needs from the folders above it: the
// objects of vector layers as XML and chunks, and the picture of the whole
// document for its stored thumbnail. Those folders install their functions
// here; a slot left empty saves vector layers without objects, reads none,
// and stores a blank thumbnail.

#include <string>

#include "base/Progress.h"

class TiXmlElement;

namespace gesk {

class CFontList;
class CImage32;
class CMangaEngine;
class CMangaLayer;
class CPackerDecode;
class CPackerEncode;

struct TLayeredDocumentServices {
  // Appends the layer's objects to its element; their payloads go to chunks
  // whose names begin with prefix. False when a chunk could not be written.
  bool (*writeVectorObjects)(CMangaLayer& layer, TiXmlElement& element, CPackerEncode& chunks,
                             const std::string& prefix) = nullptr;
  // Reads the objects of the element into the layer (chunks under prefix).
  // False when a malformed number stopped the read: the document does not
  // open.
  bool (*readVectorObjects)(CMangaLayer& layer, const TiXmlElement& element,
                            const CPackerDecode& chunks, const std::string& prefix,
                            const CFontList* fonts, TProgressCallback progress) = nullptr;
  // Draws the whole document into the whole target.
  void (*renderDocumentImage)(CMangaEngine& document, CImage32& target) = nullptr;
};

TLayeredDocumentServices& LayeredDocumentServices();

}  // namespace gesk
