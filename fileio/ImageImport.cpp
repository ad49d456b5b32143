/*
 * Picks a reader by file extension and lets it fill the caller's 32-bit target, so the caller need
 * not know the format. A TIFF may instead arrive in a separate grey or 1-bit image, which is then
 * expanded pixel by pixel into the target. The resolution is set before a reader is chosen, and
 * the TIFF path alone can change it.
 */
#include "fileio/ImageImport.h"

#include <cstdint>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "fileio/BmpRead.h"
#include "fileio/ImportTarget.h"
#include "fileio/JpegRead.h"
#include "fileio/PngRead.h"
#include "fileio/PsdComposite.h"
#include "fileio/Tga.h"
#include "fileio/TiffRead.h"
#include "image/Image1.h"
#include "image/Image8.h"
#include "platform/MessageBoxHost.h"

namespace gesk {

namespace {

constexpr int kImportDpi = 600;
constexpr int kOpenFailedText = 88;

// A grey or 1-bit TIFF as opaque pixels: density d as grey 255 - d, ink as
// black on white.
void GreyIntoImage(const CImage8& grey, CImage32& target) {
  for (int y = 0; y < grey.Height(); ++y) {
    const uint8_t* src = grey.RowAddress(y);
    uint32_t* dst = target.RowAddress(y);
    // Multiplying by 0x010101 copies the byte into blue, green and red without a carry: density 55
    // gives 200 (0xC8), so the pixel is 0xFFC8C8C8.
    for (int x = 0; x < grey.Width(); ++x) dst[x] = 0xFF000000u | (255u - src[x]) * 0x010101u;
  }
}

void BitsIntoImage(const CImage1& bits, CImage32& target) {
  for (int y = 0; y < bits.Height(); ++y) {
    const uint8_t* src = bits.RowAddress(y);
    uint32_t* dst = target.RowAddress(y);
    for (int x = 0; x < bits.Width(); ++x) {
      // The lowest bit of a byte is its leftmost pixel: x = 10 reads bit 2 of byte 1.
      dst[x] = (src[x >> 3] >> (x & 7)) & 1 ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
}

bool LoadTiffImage(CImage32& target, const std::string& path, int& dpi) {
  CImage8 grey;
  CImage1 bits;
  int kind = 0;
  // The kind tells where the pixels are: 8 in grey, 1 in bits; for any other value the target is
  // taken as already filled.
  if (!ReadTiffImage(&target, &grey, &bits, dpi, kind, path, nullptr)) return false;
  if (kind == 8) {
    if (!target.Resize(grey.Width(), grey.Height())) return false;
    GreyIntoImage(grey, target);
  } else if (kind == 1) {
    if (!target.Resize(bits.Width(), bits.Height())) return false;
    BitsIntoImage(bits, target);
  }
  return true;
}

bool LoadPngImage(CImage32& target, const std::string& path) {
  CPngDecoder decoder;
  // The order matters: && stops at the first failure, so the size is asked for only after the open
  // and the check succeeded, and rows go only into a target sized for them.
  return decoder.Open(path) && decoder.CanHoldImageData() &&
         SizeImportTarget(target, decoder.GetWidth(), decoder.GetHeight()) &&
         CopyPngToImage32(decoder, &target, nullptr);
}

}  // namespace

bool LoadImageFile(CImage32& target, const std::string& path, const std::string& extension,
                   int& dpi) {
  // Set before the dispatch, so dpi has a value even when no extension matches.
  dpi = kImportDpi;
  if (extension == ".bmp") return LoadBmpFile(target, path);
  if (extension == ".jpg" || extension == ".jpeg") return LoadJpegFile(target, path);
  if (extension == ".png") return LoadPngImage(target, path);
  if (extension == ".psd") return ReadPsdComposite(path, target);
  if (extension == ".tga") return LoadTgaFile(target, path);
  if (extension == ".tif" || extension == ".tiff") return LoadTiffImage(target, path, dpi);
  return false;
}

std::string OpenFailedMessage(const std::string& path) {
  return GetMessageText(kOpenFailedText) + "\n\n" + Utf8ToSjis(path);
}

}  // namespace gesk
