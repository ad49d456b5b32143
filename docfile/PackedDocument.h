#pragma once

// The packed document (".kvp"): a layered document in one file, a 20-byte
// header ("kvxpack", a zero byte, the word 0, the XML part's size X and the
// binary part's size B, little-endian) followed by the XML part and the
// binary part as they are. Both parts pass through a pair of temporary files
// in a folder of their own under the temporary folder, so the layered
// document's writer and readers serve unchanged and several packed
// operations can run at once.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Progress.h"
#include "docfile/LayeredDocument.h"

namespace gesk {

class CFontList;
class CImage32;
class CMangaEngine;

inline constexpr uint32_t kPackedHeaderSize = 20;

// The part sizes of a packed header; false unless the magic and the zero
// word are there and the file (of fileSize bytes) holds both parts.
bool ParsePackedHeader(const uint8_t* header, size_t length, uint64_t fileSize, uint32_t& xmlSize,
                       uint32_t& binarySize);

// Writes the document as a packed file; the target is replaced only by a
// complete one. False for parts too large for the header's words.
bool WritePackedDocument(CMangaEngine& document, const std::string& path,
                         TProgressCallback progress);

// Writes the two parts of a packed file to a new private folder and gives
// their paths; RemoveUnpackedDocument takes them (and the folder) away
// again, also after a failure.
bool UnpackPackedDocument(const std::string& path, std::string& xmlPath, std::string& binaryPath);
void RemoveUnpackedDocument(const std::string& xmlPath, const std::string& binaryPath);

// As ReadLayeredDocument and ReadLayeredDocumentThumbnail, for a packed file.
bool ReadPackedDocument(CMangaEngine& document, const std::string& path, const CFontList* fonts,
                        TOpenResult& result, TProgressCallback progress);
bool ReadPackedDocumentThumbnail(CImage32& image, const std::string& path, int32_t& width,
                                 int32_t& height);

}  // namespace gesk
