#pragma once

// Photoshop documents written from a whole document: flat (the composite
// only) for one plain layer covering the canvas, otherwise one PSD layer per
// layer and the composite of the page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/FileSeek.h"
#include "base/Progress.h"
#include "document/SaveOptions.h"
#include "image/ImageTile.h"
#include "image/NRect.h"
#include "image/StringMerge.h"

namespace gesk {

class CMangaEngine;

// Encodes a thumbnail as JPEG into a block from malloc that the writer
// frees; EncodeJpegQuality90 is one.
using TPsdJpegEncoder = bool (*)(const CImage32* image, uint8_t*& bytes, size_t& size);

// A file being written, with its position counted in 64 bits so a section
// that grows past what its 32-bit length can hold is noticed.
class CPsdWriteFile {
 public:
  bool Open(const std::string& path) { return file_.OpenWrite(path); }
  bool Write(const void* bytes, size_t n);
  bool WriteU16(uint16_t v);
  bool WriteU32(uint32_t v);
  // Overwrites bytes written before; the position stays at the end.
  bool Patch(uint64_t at, const void* bytes, size_t n);
  bool PatchU32(uint64_t at, uint32_t v);
  uint64_t Position() const { return position_; }
  // Installs the file when every write succeeded; true then.
  bool Close();
  void Discard() { file_.Discard(); }
  bool Failed() const { return file_.WriteFailed(); }

 private:
  CFileSeek file_;
  uint64_t position_ = 0;
};

// True when the file was written whole and put in place of the old one; a
// failure leaves an existing file as it was.
bool WritePsdDocument(const std::string& path, CMangaEngine& document, const TSaveOptions& options,
                      const CImage32* thumbnail, TPsdJpegEncoder encoder,
                      TProgressCallback progress);

// Whether WritePsdDocument writes the document flat: one raster layer, not
// transparent at 32 bits, covering the canvas at offset 0.
bool IsPsdFlat(const CMangaEngine& document);

// One image resource block each, appended to out.
bool AppendPsdResolutionResource(CStringMerge& out, int32_t dpi);
bool AppendPsdTargetLayerResource(CStringMerge& out, int32_t index);
bool AppendPsdThumbnailResource(CStringMerge& out, const CImage32& thumbnail,
                                TPsdJpegEncoder encoder);

// One channel (0 red, 1 green, 2 blue, 3 alpha) of the rect of a layer's
// pixels, without the compression field; the bytes written, row-count table
// included. 8 bits: colour channels are the layer colour, alpha the values,
// or the set bits of screen (a halftone) when it is given. 1 bit: alpha is
// 255 on set bits.
uint64_t WritePsdChannel32(CPsdWriteFile& file, const CImageTile32& image, int channel,
                           bool compress, const NRECT& rect);
uint64_t WritePsdChannel8(CPsdWriteFile& file, const CImageTile8& image, const CImageTile1* screen,
                          uint32_t colour, int channel, bool compress, const NRECT& rect);
uint64_t WritePsdChannel1(CPsdWriteFile& file, const CImageTile1& image, uint32_t colour,
                          int channel, bool compress, const NRECT& rect);

// The Shift_JIS name as a PSD layer's Pascal name: at most 255 bytes, cut
// between characters.
std::string PsdPascalName(const std::string& sjis);

}  // namespace gesk
