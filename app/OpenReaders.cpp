// The real readers of File > Open (OpenReaders.h).

#include "app/OpenReaders.h"

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "fileio/BmpRead.h"
#include "fileio/ImageImport.h"
#include "fileio/PngRead.h"
#include "fileio/PsdRead.h"
#include "fileio/TiffRead.h"
#include "ui/panels/BrushWin.h"
#include "vector/VectorFile.h"

namespace gesk {

// Works on its own copy of the extension, so the path keeps its case: "Page.BMP" gives ".bmp".
std::string LowerFileExtension(const std::string& path) {
  std::string extension = GetFileExtension(path);
  ToLowerInPlace(extension);
  return extension;
}

// Fills each entry of the table. Calling an empty std::function throws std::bad_function_call, so
// an entry added to TOpenReaders needs its reader set here too.
TOpenReaders DefaultOpenReaders() {
  TOpenReaders r;
  // The brush panel is looked up when the script is opened, not when the table is built, so the
  // table may exist first. Without the panel the call does nothing.
  r.installScript = [](const std::string& path) {
    if (FormBrush) FormBrush->InstallScriptBrush(path);
  };
  r.readPacked = ReadPackedDocument;
  r.readLayered = ReadLayeredDocument;
  r.loadVectorFile = LoadVectorFile;
  r.isPsdGray = IsPsdGray;
  r.readPsd = ReadPsdDocument;
  r.readTiff = [](CImageTile32* i32, CImageTile8* i8, CImageTile1* i1, int& dpi, int& depth,
                  const std::string& path, TProgressCallback progress) {
    return ReadTiffTiles(i32, i8, i1, dpi, depth, path, progress);
  };
  r.openPng = [](CPngDecoder& decoder, const std::string& path) { return decoder.Open(path); };
  r.readPng32 = ReadPngTile32;
  r.readPng8 = ReadPngTile8;
  r.probeBmp = [](const std::string& path, int& bits, bool& compressed, bool& coloured) {
    return ProbeBmpFile(path, bits, compressed, coloured);
  };
  r.readBmp24 = [](CImageTile32* t, const std::string& path, int& dpi, TProgressCallback p) {
    return ReadBmp24Tile32(t, path, dpi, p);
  };
  // An 8-bit BMP has two entries: this one fills a 32-bit tile, the grey one below an 8-bit tile.
  r.readBmp8Colour = [](CImageTile32* t, const std::string& path, int& dpi, TProgressCallback p) {
    return ReadBmp8Tile32(t, path, dpi, p);
  };
  r.readBmp8Grey = [](CImageTile8* t, const std::string& path, int& dpi, TProgressCallback p) {
    return ReadBmp8Tile8(t, path, dpi, p);
  };
  r.readBmp1 = [](CImageTile1* t, const std::string& path, int& dpi, TProgressCallback p) {
    return ReadBmp1Tile1(t, path, dpi, p);
  };
  r.loadImageFile = LoadImageFile;
  return r;
}

// Built on the first call and handed out by reference, so a replaced entry stays in force for
// later callers.
TOpenReaders& OpenReaders() {
  static TOpenReaders readers = DefaultOpenReaders();
  return readers;
}

}  // namespace gesk
