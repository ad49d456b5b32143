/*
 * Writes a tiled image as a one-strip TIFF: the header and directory first, then the pixel rows
 * from the top. The three public writers differ in sample layout and in the lambda that converts a
 * run of pixels; WriteTiff does the rest for them, and MakeBandRows feeds that lambda tile by
 * tile. Offsets are worked out before anything is written, so the header's layout and the order of
 * its writes must change together.
 */
#include "fileio/TiffWrite.h"

#include <cstring>

#include "fileio/TileRows.h"
#include "image/BitTable.h"

namespace gesk {

namespace {

constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;
// The directory follows the 8-byte file header directly. With 11 entries the values after it start
// at 8 + 2 + 132 + 4 = 146.
constexpr uint32_t kDirectoryAt = 8;
constexpr uint32_t kEntries = 11;
// Header, entry count, entries and the link to the next directory.
constexpr uint32_t kDataAt = kDirectoryAt + 2 + kEntries * 12 + 4;

// Header, the one directory and the values it points at. rgb files carry the
// three BitsPerSample values in front of the resolutions.
void WriteTiffHeader(CFileSeek& file, uint32_t width, uint32_t height, bool rgb, uint32_t bits,
                     uint32_t stripBytes, uint32_t dpi) {
  // For rgb the offsets are 146 for the bit counts, 152 and 160 for the resolutions and 168 for
  // the strip; otherwise 146, 154 and 162.
  const uint32_t bitsAt = kDataAt;
  const uint32_t xResAt = rgb ? bitsAt + 6 : bitsAt;
  const uint32_t yResAt = xResAt + 8;
  const uint32_t stripAt = yResAt + 8;
  file.Write("II", 2);
  file.WriteIntBytes(42, 2);
  file.WriteIntBytes(kDirectoryAt, 4);
  file.WriteIntBytes(kEntries, 2);
  // TIFF wants the entries in ascending tag order, and their number must equal kEntries.
  WriteTiffEntry(file, 256, kLong, 1, width);
  WriteTiffEntry(file, 257, kLong, 1, height);
  // Three SHORT values do not fit the 4-byte value field, so rgb stores their offset; a single
  // value lies in the field itself.
  WriteTiffEntry(file, 258, kShort, rgb ? 3 : 1, rgb ? bitsAt : bits);
  WriteTiffEntry(file, 259, kShort, 1, 1);            // no compression
  WriteTiffEntry(file, 262, kShort, 1, rgb ? 2 : 0);  // RGB or WhiteIsZero
  WriteTiffEntry(file, 273, kLong, 1, stripAt);
  WriteTiffEntry(file, 277, kShort, 1, rgb ? 3 : 1);
  WriteTiffEntry(file, 279, kLong, 1, stripBytes);
  WriteTiffEntry(file, 282, kRational, 1, xResAt);
  WriteTiffEntry(file, 283, kRational, 1, yResAt);
  WriteTiffEntry(file, 296, kShort, 1, 2);  // inch
  file.WriteIntBytes(0, 4);
  if (rgb) {
    for (int i = 0; i < 3; ++i) file.WriteIntBytes(8, 2);
  }
  // Each resolution is a fraction, dpi over 1.
  for (int i = 0; i < 2; ++i) {
    file.WriteIntBytes(dpi, 4);
    file.WriteIntBytes(1, 4);
  }
}

// Creates the file and writes the header, then the rows from the top, each
// of rowBytes bytes as convert(units, at, count, row) makes them (see
// CTileBandRows).
template <class TTiles, class Convert>
bool WriteTiff(const TTiles& image, const std::string& path, bool rgb, int bits, int rowBytes,
               int dpi, TProgressCallback progress, Convert convert) {
  const int width = image.Width(), height = image.Height();
  if (width < 1 || height < 1) return false;
  CFileSeek file;
  if (!file.OpenWrite(path)) return false;
  WriteTiffHeader(file, uint32_t(width), uint32_t(height), rgb, uint32_t(bits),
                  uint32_t(rowBytes) * uint32_t(height), uint32_t(dpi));
  auto rows = MakeBandRows(image, rowBytes, false, convert);
  // Results of single writes are not looked at; WriteFailed answers for them all at the end.
  WriteBands(file, rows, progress);
  file.Close();
  return !file.WriteFailed();
}

}  // namespace

bool WriteTiffEntry(CFileSeek& file, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  const bool tagOk = file.WriteIntBytes(tag, 2);
  const bool typeOk = file.WriteIntBytes(type, 2);
  const bool countOk = file.WriteIntBytes(count, 4);
  // The value is written before the flags are tested, so all four fields are attempted even when
  // an earlier one fails.
  return file.WriteIntBytes(value, 4) && tagOk && typeOk && countOk;
}

bool WriteTiffTile32(const CImageTile32& image, int dpi, const std::string& path,
                     TProgressCallback progress) {
  return WriteTiff(image, path, true, 8, image.Width() * 3, dpi, progress,
                   [](const uint32_t* pixels, int at, int n, uint8_t* row) {
                     PackPixelsOverWhite(pixels, n, TPackOrder::kRgb, row + at * 3);
                   });
}

bool WriteTiffTile8(const CImageTile8& image, int dpi, const std::string& path,
                    TProgressCallback progress) {
  return WriteTiff(image, path, false, 8, image.Width(), dpi, progress,
                   [](const uint8_t* values, int at, int n, uint8_t* row) {
                     std::memcpy(row + at, values, size_t(n));
                   });
}

bool WriteTiffTile1(const CImageTile1& image, int dpi, const std::string& path,
                    TProgressCallback progress) {
  return WriteTiff(image, path, false, 1, PackedRowBytes(image.Width()), dpi, progress,
                   [](const uint8_t* bits, int at, int n, uint8_t* row) {
                     // Tiles keep the leftmost pixel in the lowest bit, the file in the highest:
                     // 0x01 becomes 0x80.
                     for (int i = 0; i < n; ++i) {
                       row[at + i] = bits[i];
                       ReverseBitOrder(row[at + i]);
                     }
                   });
}

}  // namespace gesk
