#pragma once

// The writers a document save calls, in one table: the program runs the
// real ones, tests put recorders or failing writers in their place.

#include <cstdint>
#include <functional>
#include <string>

#include "base/Progress.h"
#include "document/SaveOptions.h"
#include "fileio/PsdWrite.h"
#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaEngine;
class TMDIChild;

struct TSaveWriters {
  using Tile32 =
      std::function<bool(const CImageTile32&, const std::string&, int dpi, TProgressCallback)>;
  using Tile8 =
      std::function<bool(const CImageTile8&, const std::string&, int dpi, TProgressCallback)>;
  using Tile1 =
      std::function<bool(const CImageTile1&, const std::string&, int dpi, TProgressCallback)>;
  using Png32 = std::function<bool(const CImageTile32&, const std::string&, TProgressCallback)>;
  using Png8 = std::function<bool(const CImageTile8&, const std::string&, TProgressCallback)>;
  using Png1 = std::function<bool(const CImageTile1&, const std::string&, TProgressCallback)>;
  using Document = std::function<bool(CMangaEngine&, const std::string&, TProgressCallback)>;
  using Psd = std::function<bool(const std::string&, CMangaEngine&, const TSaveOptions&,
                                 const CImage32* thumbnail, TPsdJpegEncoder, TProgressCallback)>;
  using Jpeg = std::function<bool(const CImage32*, const std::string&, int quality)>;
  using Tga = std::function<bool(const CImage32*, const std::string&)>;
  using Backup = std::function<bool(TMDIChild*, const std::string&, const std::string& extension)>;
  using SideFile = std::function<bool(TMDIChild*, const std::string&)>;

  // BMP and TIFF take the resolution; the TIFF writers take it before the
  // path, the table takes it after for both.
  Tile32 WriteBmpTile32, WriteTiffTile32;
  Tile8 WriteBmpTile8, WriteTiffTile8;
  Tile1 WriteBmpTile1, WriteTiffTile1;
  Png8 WritePngTile8;
  Png1 WritePngTile1;
  Png32 WritePngTile32Rgba, WritePngTile32Rgb;
  Document WriteLayeredDocument, WritePackedDocument;
  Psd WritePsdDocument;
  Jpeg SaveJpegFile;
  Tga SaveTgaFile;
  Backup MakeBackupCopy;
  SideFile WriteThumbnailSideFile, WriteTextSideFile;
};

// The writers of the program.
TSaveWriters DefaultSaveWriters();
// The table the saves use; a test may assign to it and puts the default
// back with RestoreSaveWriters.
TSaveWriters& SaveWriters();
void RestoreSaveWriters();

}  // namespace gesk
