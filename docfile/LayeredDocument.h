#pragma once

// The layered document: the page's structure and properties as XML (".kvx")
// and, beside it, its pixels and other bulk data as named chunks
// (".kvxbin"): the stored thumbnail, one tile stream per raster layer and
// the payloads of vector objects.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Progress.h"

namespace gesk {

class CFontList;
class CImage32;
class CMangaEngine;

// What a document reader tells its caller besides the document: status 1
// when a stored time does not match its check value (the document opens all
// the same), the creation time read, and the names (Shift_JIS, in layer
// order; "(32bpp)" and the like for a layer without one) of the raster
// layers whose pixels were missing or damaged: they open with what could be
// read of them.
struct TOpenResult {
  int32_t status = 0;
  int64_t createTime = 0;
  std::vector<std::string> damagedLayers;
  void Clear() { *this = TOpenResult(); }
};

// The words of the blend modes ("normal", "mul", "add", "inverse",
// "overlay", "screen") and of the vector layers' anti-aliasing ("each", "on",
// "off"). Unknown codes write the first word; unknown words read as 0.
std::string LayerModeToString(int32_t mode);
int32_t LayerModeFromString(const std::string& text);
std::string AntiAliasModeToString(int32_t mode);
int32_t AntiAliasModeFromString(const std::string& text);

// The binary part of the document at xmlPath: beside the file the path
// leads to (its links followed).
std::string LayeredBinaryPartOf(const std::string& xmlPath);

// Makes the pair at xmlPath whole again when a save of it was cut off
// between putting its binary part and its XML part in place: the old binary
// part it kept aside goes back. The readers do this themselves; the open
// dispatcher calls it before it looks for the two parts.
void RepairLayeredDocument(const std::string& xmlPath);

// Writes both parts, beside the file xmlPath leads to when it is a link.
// Each goes to a temporary first; the old pair is replaced only when both
// are complete, the binary part first, and is put back when the XML part
// then cannot take its place. The binary part carries a mark of the XML
// part it was written with. Raises the document's revision (also when the
// save fails) and sets its creation time on the first save. Progress gets
// one step report per layer.
bool WriteLayeredDocument(CMangaEngine& document, const std::string& xmlPath,
                          TProgressCallback progress);

// Fills a newly made document from both parts (beside the file xmlPath
// leads to), after repairing a pair whose save was cut off. False (the
// document to be thrown away) when the binary part is missing (after
// telling the user), when either part cannot be loaded or parsed, when the
// XML part is not a document, when the binary part's mark names another XML
// part, when a number that the reader cannot do without is malformed, and
// when a layer's pixels do not fit the memory there is (after the "Not
// enough memory" message). Damaged layers open with what could be read of
// them.
bool ReadLayeredDocument(CMangaEngine& document, const std::string& xmlPath, const CFontList* fonts,
                         TOpenResult& result, TProgressCallback progress);

// The stored thumbnail (at most 256 x 256) and the page size of a layered
// document.
bool ReadLayeredDocumentThumbnail(CImage32& image, const std::string& xmlPath, int32_t& width,
                                  int32_t& height);
// The same for the two parts held in one file: the XML part's text, and the
// binary part as binarySize bytes of `file` from binaryOffset on, of which
// only the chunk headers before the thumbnail's and its own are read.
bool ReadLayeredThumbnailFromParts(CImage32& image, const char* xmlText, size_t xmlSize, FILE* file,
                                   uint64_t binaryOffset, uint64_t binarySize, int32_t& width,
                                   int32_t& height);

}  // namespace gesk
