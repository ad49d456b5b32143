#pragma once

// The objects of a vector layer as XML elements "S", one per object: inside
// a layered document's layer element (bitmaps in named chunks of its binary
// part) and inside the exchange file (images as a base64 file payload, text
// re-rendered from its settings). The chunk encoder or decoder given, or its
// absence, picks the form.

#include <string>

#include "base/Progress.h"
#include "document/ComicTemplate.h"

class TiXmlElement;

namespace gesk {

class CFontList;
class CMangaLayer;
class CPackerDecode;
class CPackerEncode;

// A real with at most three decimals and no more than it needs: 2, 2.5,
// 0.125, 1.235 (from 1.23456), 2 (from 2.00003 and from 0.0004's rounding 0).
std::string FormatCompactNumber(double value);

// Appends one "S" per object of the layer to parent, in list order. With an
// encoder, image and text bitmaps go to chunks named prefix + the object's
// index. False only when a chunk could not be written.
bool WriteVectorObjects(CMangaLayer& layer, TiXmlElement& parent, CPackerEncode* encoder,
                        const std::string& prefix);

// Appends an object to the layer for each "S" child of parent (while the
// layer holds fewer than 1024), reading bitmaps from the decoder's chunks
// (prefix + the element's position among the "S" children) when there is
// one. fonts gives a text's character set (none: 0); progress gets a report
// per object read. A malformed number where the format cannot do without it
// stops the read: the objects read so far stay, the thumbnails are
// refreshed, and the result is false.
bool ReadVectorObjects(CMangaLayer& layer, const TiXmlElement& parent, const CPackerDecode* decoder,
                       const std::string& prefix, const CFontList* fonts,
                       TProgressCallback progress);

// The comic guide's sizes, spread and offset from an "S" element: absent
// sizes and offset 0, absent spread closed. False at a malformed number,
// with the fields before it filled.
bool ReadComicGuideAttributes(const TiXmlElement& element, TComicTemplate& comic);

}  // namespace gesk
