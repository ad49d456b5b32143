/*
 * Writes tiled images as uncompressed BMP files of 24, 8 or 1 bits per pixel. The public writers
 * differ only in the bit count and in the lambda that turns a stretch of tile pixels into file
 * bytes; WriteBmp does the rest. It works out the row stride, opens the file, writes headers and
 * palette, then lets the band rows call the lambda. All sizes follow from stride and height
 * beforehand, so the headers are final when written.
 */
#include "fileio/BmpWrite.h"

#include "base/FileSeek.h"
#include "fileio/TileRows.h"
#include "image/BitTable.h"
#include "image/Units.h"

namespace gesk {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

// The two headers and the palette of a bottom-up, uncompressed BMP.
void WriteBmpHeaders(CFileSeek& file, int width, int height, int bits, int dpi, int stride) {
  const uint32_t colours = bits == 8 ? 256 : bits == 1 ? 2 : 0;
  // The rows start right after the palette: byte 54 for 24 bits, 1078 for 8 bits (54 + 256 * 4)
  // and 62 for 1 bit.
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + colours * 4;
  const uint32_t imageBytes = uint32_t(stride) * uint32_t(height);
  const uint32_t ppm = uint32_t(DpiToDpm(dpi));
  file.Write("BM", 2);
  file.WriteIntBytes(offset + imageBytes, 4);
  file.WriteIntBytes(0, 4);
  file.WriteIntBytes(offset, 4);
  file.WriteIntBytes(kInfoHeaderBytes, 4);
  file.WriteIntBytes(uint32_t(width), 4);
  // A positive height declares the rows bottom-up, so it must agree with the row order WriteBmp
  // uses.
  file.WriteIntBytes(uint32_t(height), 4);
  file.WriteIntBytes(1, 2);
  file.WriteIntBytes(uint32_t(bits), 2);
  file.WriteIntBytes(0, 4);
  // An image size of 0 is allowed for uncompressed bitmaps; the file size above still counts the
  // rows.
  file.WriteIntBytes(bits == 1 ? 0 : imageBytes, 4);
  file.WriteIntBytes(ppm, 4);
  file.WriteIntBytes(ppm, 4);
  file.WriteIntBytes(colours, 4);
  file.WriteIntBytes(colours, 4);
  if (bits == 8) {
    // Entry 128 becomes 0x00808080: equal blue, green and red, and a zero reserved byte.
    for (uint32_t i = 0; i < 256; ++i) file.WriteIntBytes(i * 0x010101u, 4);
  } else if (bits == 1) {
    file.WriteIntBytes(0, 4);
    file.WriteIntBytes(0xFFFFFF, 4);
  }
}

// Creates the file, writes the headers, then the rows from the bottom one
// up as convert(units, at, count, row) makes them (see CTileBandRows).
template <class TTiles, class Convert>
bool WriteBmp(const TTiles& image, const std::string& path, int bits, int dpi,
              TProgressCallback progress, Convert convert) {
  const int width = image.Width(), height = image.Height();
  // Refused before the file is opened, so an empty image leaves the path alone.
  if (width < 1 || height < 1) return false;
  int stride = 0, padBits = 0;
  // BMP rows are padded to 32 bits: 5 pixels of 24 bits need 15 bytes and take 16.
  DibRowLayout(width * bits, stride, padBits);
  CFileSeek file;
  if (!file.OpenWrite(path)) return false;
  WriteBmpHeaders(file, width, height, bits, dpi, stride);
  auto rows = MakeBandRows(image, stride, true, convert);
  WriteBands(file, rows, progress);
  file.Close();
  // Single writes are not checked on the way; one answer after Close covers them.
  return !file.WriteFailed();
}

}  // namespace

bool WriteBmpTile32(const CImageTile32& image, const std::string& path, int dpi,
                    TProgressCallback progress) {
  return WriteBmp(image, path, 24, dpi, progress,
                  [](const uint32_t* pixels, int at, int n, uint8_t* row) {
                    PackPixelsOverWhite(pixels, n, TPackOrder::kBgr, row + at * 3);
                  });
}

bool WriteBmpTile8(const CImageTile8& image, const std::string& path, int dpi,
                   TProgressCallback progress) {
  return WriteBmp(image, path, 8, dpi, progress,
                  [](const uint8_t* values, int at, int n, uint8_t* row) {
                    // Density 0 becomes index 255, white in the grey ramp, and 255 becomes index
                    // 0, black.
                    for (int i = 0; i < n; ++i) row[at + i] = uint8_t(255 - values[i]);
                  });
}

bool WriteBmpTile1(const CImageTile1& image, const std::string& path, int dpi,
                   TProgressCallback progress) {
  return WriteBmp(image, path, 1, dpi, progress,
                  [](const uint8_t* bits, int at, int n, uint8_t* row) {
                    // Here at and n count bytes of eight pixels. Tiles keep the leftmost pixel in
                    // the lowest bit, BMP in the highest, and palette entry 0 is black, so ink
                    // 0x01 is reversed to 0x80 and stored as 0x7F.
                    for (int i = 0; i < n; ++i) {
                      uint8_t b = bits[i];
                      ReverseBitOrder(b);
                      row[at + i] = uint8_t(~b);
                    }
                  });
}

}  // namespace gesk
