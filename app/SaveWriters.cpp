// The table of the save's writers (SaveWriters.h).

#include "app/SaveWriters.h"

#include "app/SideFiles.h"
#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "fileio/BmpWrite.h"
#include "fileio/JpegWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/Tga.h"
#include "fileio/TiffWrite.h"

namespace gesk {

// Fills each slot of the table. A new slot needs its line here too, because calling an empty
// std::function throws, and SaveFile would turn that into a failed save.
TSaveWriters DefaultSaveWriters() {
  TSaveWriters w;
  w.WriteBmpTile32 = WriteBmpTile32;
  w.WriteBmpTile8 = WriteBmpTile8;
  w.WriteBmpTile1 = WriteBmpTile1;
  // The lambda swaps path and resolution; the writer cannot be assigned directly, as a string and
  // an int do not convert into each other.
  w.WriteTiffTile32 = [](const CImageTile32& image, const std::string& path, int dpi,
                         TProgressCallback progress) {
    return WriteTiffTile32(image, dpi, path, progress);
  };
  w.WriteTiffTile8 = [](const CImageTile8& image, const std::string& path, int dpi,
                        TProgressCallback progress) {
    return WriteTiffTile8(image, dpi, path, progress);
  };
  w.WriteTiffTile1 = [](const CImageTile1& image, const std::string& path, int dpi,
                        TProgressCallback progress) {
    return WriteTiffTile1(image, dpi, path, progress);
  };
  w.WritePngTile8 = WritePngTile8;
  w.WritePngTile1 = WritePngTile1;
  w.WritePngTile32Rgba = WritePngTile32Rgba;
  w.WritePngTile32Rgb = WritePngTile32Rgb;
  w.WriteLayeredDocument = WriteLayeredDocument;
  w.WritePackedDocument = WritePackedDocument;
  w.WritePsdDocument = WritePsdDocument;
  w.SaveJpegFile = SaveJpegFile;
  w.SaveTgaFile = SaveTgaFile;
  w.MakeBackupCopy = MakeBackupCopy;
  w.WriteThumbnailSideFile = WriteThumbnailSideFile;
  w.WriteTextSideFile = WriteTextSideFile;
  return w;
}

// Built on the first call and returned by reference, so a replaced slot takes effect for the saves
// that follow.
TSaveWriters& SaveWriters() {
  static TSaveWriters writers = DefaultSaveWriters();
  return writers;
}

// Assigns into the same table, so references already taken stay valid and see the defaults again.
void RestoreSaveWriters() { SaveWriters() = DefaultSaveWriters(); }

}  // namespace gesk
