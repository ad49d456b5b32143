/*
 * Reads TGA pictures into a CImage32 and writes a CImage32 out as a run-length coded 32-bit TGA.
 * Loading runs TgaReadImage, which checks the header field by field and allocates the blocks, then
 * TgaExpandColorMap for indexed pictures, then copies pixel by pixel through TgaPixelAddress and
 * TgaDecodePixel. Saving fills a header with TgaInitHeader and encodes each row into packets
 * behind a replacement file. A TgaImage that was read owns its malloc blocks; one made by
 * TgaInitHeader borrows the caller's pixels and must not go to TgaFree.
 */
#include "fileio/Tga.h"

#include <cstdlib>
#include <cstring>

#include "base/FileRead.h"
#include "base/MemoryBudget.h"
#include "base/ReplaceFile.h"
#include "base/SysHelpers.h"
#include "fileio/ImportTarget.h"

namespace gesk {

namespace {

bool ReadByte(FILE* in, uint8_t& value) { return std::fread(&value, 1, 1, in) == 1; }

// Put together from bytes, low byte first, so the host's byte order does not matter: 0x34 0x12
// reads as 0x1234.
bool ReadWord(FILE* in, uint16_t& value) {
  uint8_t b[2];
  if (std::fread(b, 1, 2, in) != 2) return false;
  value = uint16_t(b[0] | b[1] << 8);
  return true;
}

bool ReadBlock(FILE* in, void* block, size_t bytes) {
  return bytes == 0 || std::fread(block, 1, bytes, in) == bytes;
}

bool WriteByte(FILE* out, uint8_t value) { return std::fwrite(&value, 1, 1, out) == 1; }

bool WriteWord(FILE* out, uint16_t value) {
  const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  return std::fwrite(b, 1, 2, out) == 2;
}

// Writes the block, or zeros in its place when there is none.
bool WriteBlock(FILE* out, const void* block, size_t bytes) {
  if (bytes == 0) return true;
  if (block != nullptr) return std::fwrite(block, 1, bytes, out) == bytes;
  for (size_t i = 0; i < bytes; ++i) {
    if (std::fputc(0, out) == EOF) return false;
  }
  return true;
}

// The bytes left in a stream that can seek; SIZE_MAX when it cannot tell, so
// that a block the file cannot hold is refused before it is allocated.
size_t BytesLeft(FILE* in) {
  const long at = std::ftell(in);
  if (at < 0 || std::fseek(in, 0, SEEK_END) != 0) return SIZE_MAX;
  const long end = std::ftell(in);
  std::fseek(in, at, SEEK_SET);
  return end >= at ? size_t(end - at) : SIZE_MAX;
}

bool IsKnownType(int type) {
  return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
}

bool IsPixelDepth(int depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

bool IsEntrySize(int bits) { return bits == 16 || bits == 24 || bits == 32; }

// Needs a depth that passed CheckDepth, so the division leaves no remainder; the size_t cast keeps
// the product out of int.
size_t PixelBytes(const TgaImage* image) {
  return size_t(image->width) * image->height * (image->pixelDepth / 8);
}

size_t EntryBytes(const TgaImage* image) { return size_t(image->colorMapEntrySize) / 8; }

// The pointers are cleared but the header fields stay, which lets LoadTgaStream work out the size
// for its memory message after a failed read.
int Fail(TgaImage* image, int code) {
  TgaFree(image);
  return code;
}

// The checks of the colour map's fields against the image type, shared by
// the reader and the writer; 0 when they agree.
int CheckColorMapPresence(const TgaImage* image) {
  if (TgaIsColorMapped(image) && image->colorMapType == 0) return kTgaMissingColorMap;
  if (image->colorMapType == 1 && !TgaIsColorMapped(image)) return kTgaUnexpectedColorMap;
  return kTgaOk;
}

int CheckDepth(const TgaImage* image) {
  if (!IsPixelDepth(image->pixelDepth)) return kTgaBadDepth;
  if (TgaIsColorMapped(image) && image->pixelDepth != 8) return kTgaBadDepth;
  return kTgaOk;
}

// Compares whole pixels byte for byte, so two that differ only in alpha do not form a run.
bool SamePixel(const uint8_t* row, int a, int b, int bytesPerPixel) {
  return std::memcmp(row + size_t(a) * bytesPerPixel, row + size_t(b) * bytesPerPixel,
                     size_t(bytesPerPixel)) == 0;
}

}  // namespace

bool TgaIsColorMapped(const TgaImage* image) {
  return image->imageType == 1 || image->imageType == 9;
}

bool TgaIsRle(const TgaImage* image) {
  return image->imageType == 9 || image->imageType == 10 || image->imageType == 11;
}

bool TgaIsRightToLeft(const TgaImage* image) { return (image->descriptor & 0x10) != 0; }

bool TgaIsTopToBottom(const TgaImage* image) { return (image->descriptor & 0x20) != 0; }

void TgaFree(TgaImage* image) {
  std::free(image->imageId);
  std::free(image->colorMap);
  std::free(image->pixels);
  image->imageId = nullptr;
  image->colorMap = nullptr;
  image->pixels = nullptr;
}

// Blocks are held only after kTgaOk: the header checks return before anything is allocated, and
// later failures release through Fail. The fields are read in file order, with each check right
// after the fields it needs.
int TgaReadImage(TgaImage* image, FILE* in) {
  std::memset(image, 0, sizeof(*image));
  if (!ReadByte(in, image->idLength)) return kTgaShortRead;
  if (!ReadByte(in, image->colorMapType)) return kTgaShortRead;
  if (image->colorMapType > 1) return kTgaBadColorMapType;
  if (!ReadByte(in, image->imageType)) return kTgaShortRead;
  if (image->imageType == 0) return kTgaNoImageData;
  if (!IsKnownType(image->imageType)) return kTgaBadImageType;
  if (const int code = CheckColorMapPresence(image)) return code;
  if (!ReadWord(in, image->colorMapFirst) || !ReadWord(in, image->colorMapLength)) {
    return kTgaShortRead;
  }
  if (image->colorMapType == 1 && image->colorMapLength == 0) return kTgaEmptyColorMap;
  if (!ReadByte(in, image->colorMapEntrySize)) return kTgaShortRead;
  if (image->colorMapType == 1 && !IsEntrySize(image->colorMapEntrySize)) {
    return kTgaBadEntrySize;
  }
  if (!ReadWord(in, image->xOrigin) || !ReadWord(in, image->yOrigin) ||
      !ReadWord(in, image->width) || !ReadWord(in, image->height)) {
    return kTgaShortRead;
  }
  if (image->width == 0 || image->height == 0) return kTgaZeroSize;
  // An oversized side shares the code kTgaNoMemory; LoadTgaStream tells the two apart by testing
  // the sides again.
  if (image->width > kTgaMaxSide || image->height > kTgaMaxSide) return kTgaNoMemory;
  if (!ReadByte(in, image->pixelDepth)) return kTgaShortRead;
  if (const int code = CheckDepth(image)) return code;
  if (!ReadByte(in, image->descriptor)) return kTgaShortRead;

  if (image->idLength != 0) {
    image->imageId = static_cast<uint8_t*>(std::malloc(image->idLength));
    if (image->imageId == nullptr) return kTgaNoMemory;
    if (!ReadBlock(in, image->imageId, image->idLength)) return Fail(image, kTgaShortRead);
  }
  if (image->colorMapType == 1) {
    const size_t entry = EntryBytes(image);
    const size_t stored = size_t(image->colorMapLength) * entry;
    if (stored > BytesLeft(in)) return Fail(image, kTgaShortRead);
    // Zeroed, so indices below the first stored entry read black.
    image->colorMap = static_cast<uint8_t*>(
        std::calloc(size_t(image->colorMapFirst) + image->colorMapLength, entry));
    if (image->colorMap == nullptr) return Fail(image, kTgaNoMemory);
    // The stored entries go in at colorMapFirst, so a pixel's index is used directly: first 16 and
    // length 16 make a table of 32 with 0 to 15 zero.
    if (!ReadBlock(in, image->colorMap + size_t(image->colorMapFirst) * entry, stored)) {
      return Fail(image, kTgaShortRead);
    }
  }
  // A file too short for its pixels is refused before they are allocated:
  // run-length data needs at least one packet header and pixel for every
  // 128 pixels.
  const size_t b = image->pixelDepth / 8, bytes = PixelBytes(image);
  // 300 pixels of 24 bits need 3 packets of at least 1 + 3 bytes, so 12 bytes; uncompressed they
  // need all 900.
  const size_t least = TgaIsRle(image) ? (bytes / b + 127) / 128 * (1 + b) : bytes;
  if (least > BytesLeft(in)) return Fail(image, kTgaShortRead);
  if (!ClaimFitsMemory(int64_t(bytes))) return Fail(image, kTgaNoMemory);
  // Zeroed, so what a run-length stream that ends early leaves reads as 0.
  image->pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (image->pixels == nullptr) return Fail(image, kTgaNoMemory);
  if (TgaIsRle(image)) {
    if (const int code = TgaDecodeRle(image, in)) return Fail(image, code);
  } else if (!ReadBlock(in, image->pixels, bytes)) {
    return Fail(image, kTgaShortRead);
  }
  return kTgaOk;
}

// Counts pixels over the whole image, not by row, so a packet may cross a row end. Needs pixels
// already allocated for width times height at the image's depth.
int TgaDecodeRle(TgaImage* image, FILE* in) {
  const size_t b = image->pixelDepth / 8;
  const size_t total = size_t(image->width) * image->height;
  size_t done = 0;
  while (done < total && !std::feof(in)) {
    uint8_t header;
    if (!ReadByte(in, header)) return kTgaShortRead;
    // The low 7 bits hold the count less one: 0x82 is a run of 3 pixels, 0x02 three pixels stored
    // one by one.
    const size_t count = (header & 0x7F) + 1u;
    // Tested before any pixel is written; a packet longer than the room left would run over the
    // end of the block.
    if (count > total - done) return kTgaRunPastEnd;
    uint8_t* at = image->pixels + done * b;
    if (header & 0x80) {
      if (!ReadBlock(in, at, b)) return kTgaShortRead;
      for (size_t i = 1; i < count; ++i) std::memcpy(at + i * b, at, b);
    } else if (!ReadBlock(in, at, count * b)) {
      return kTgaShortRead;
    }
    done += count;
  }
  return kTgaOk;
}

// Checks and writes alternate, so an error can leave part of a header in the stream; TgaWriteFile
// commits only on kTgaOk. A missing imageId or colorMap is written as zeros of the stated length,
// while missing pixels are an error.
int TgaWriteImage(FILE* out, const TgaImage* image) {
  if (!WriteByte(out, image->idLength)) return kTgaWriteFailed;
  if (image->colorMapType > 1) return kTgaBadColorMapType;
  if (!WriteByte(out, image->colorMapType)) return kTgaWriteFailed;
  if (image->imageType == 0) return kTgaNoImageData;
  if (!IsKnownType(image->imageType)) return kTgaBadImageType;
  if (!WriteByte(out, image->imageType)) return kTgaWriteFailed;
  if (const int code = CheckColorMapPresence(image)) return code;
  if (image->colorMapType == 1) {
    if (image->colorMapLength == 0) return kTgaEmptyColorMap;
    if (!IsEntrySize(image->colorMapEntrySize)) return kTgaBadEntrySize;
  }
  if (!WriteWord(out, image->colorMapFirst) || !WriteWord(out, image->colorMapLength) ||
      !WriteByte(out, image->colorMapEntrySize) || !WriteWord(out, image->xOrigin) ||
      !WriteWord(out, image->yOrigin)) {
    return kTgaWriteFailed;
  }
  if (image->width == 0 || image->height == 0) return kTgaZeroSize;
  if (!WriteWord(out, image->width) || !WriteWord(out, image->height)) return kTgaWriteFailed;
  if (const int code = CheckDepth(image)) return code;
  if (!WriteByte(out, image->pixelDepth) || !WriteByte(out, image->descriptor)) {
    return kTgaWriteFailed;
  }
  if (!WriteBlock(out, image->imageId, image->idLength)) return kTgaWriteFailed;
  if (image->colorMapType == 1) {
    const size_t entry = EntryBytes(image);
    const uint8_t* stored =
        image->colorMap ? image->colorMap + size_t(image->colorMapFirst) * entry : nullptr;
    if (!WriteBlock(out, stored, size_t(image->colorMapLength) * entry)) return kTgaWriteFailed;
  }
  if (image->pixels == nullptr) return kTgaWriteFailed;
  if (TgaIsRle(image)) {
    const size_t rowBytes = size_t(image->width) * (image->pixelDepth / 8);
    for (int y = 0; y < image->height; ++y) {
      if (const int code = TgaEncodeRleRow(out, image, image->pixels + y * rowBytes)) return code;
    }
  } else if (!WriteBlock(out, image->pixels, PixelBytes(image))) {
    return kTgaWriteFailed;
  }
  // Eight zero bytes stand for no extension and no developer area; the 17 characters after them
  // and the literal's closing zero fill the 26 bytes of the footer.
  static const char kFooter[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
  if (!WriteBlock(out, kFooter, sizeof(kFooter))) return kTgaWriteFailed;
  return kTgaOk;
}

int TgaWriteFile(const std::string& path, const TgaImage* image) {
  CReplaceFile file;
  if (!file.Open(path)) return kTgaCannotCreate;
  if (const int code = TgaWriteImage(file.Stream(), image)) return code;
  return file.Commit() ? kTgaOk : kTgaWriteFailed;
}

int TgaSaveRle32(const std::string& path, const uint8_t* pixels, int width, int height, int depth) {
  TgaImage image;
  TgaInitHeader(&image, pixels, width, height, depth);
  image.imageType = 10;
  return TgaWriteFile(path, &image);
}

// The sides are cut to 16 bits without a test, so callers must keep them at 65535 or below, as
// SaveTgaFile does. The type is left 0, which TgaWriteImage refuses until the caller sets one.
void TgaInitHeader(TgaImage* image, const uint8_t* pixels, int width, int height, int depth) {
  std::memset(image, 0, sizeof(*image));
  image->width = uint16_t(width);
  image->height = uint16_t(height);
  image->pixelDepth = uint8_t(depth);
  // Bit 0x20 marks the first row in memory as the top one.
  image->descriptor = 0x20;
  // Writing never changes the pixels it is given.
  image->pixels = const_cast<uint8_t*>(pixels);
}

// Packs a row as packets of a header byte and pixels. The 8-bit row A B B B B becomes 01 A B 82 B:
// two pixels as they are, then a run of three.
int TgaEncodeRleRow(FILE* out, const TgaImage* image, const uint8_t* row) {
  const int b = image->pixelDepth / 8;
  const int width = image->width;
  for (int x = 0; x < width;) {
    const bool run = TgaIsRunStart(row, x, width, b);
    const int n = TgaPacketLength(row, x, width, b, run);
    if (!WriteByte(out, uint8_t((n - 1) | (run ? 0x80 : 0)))) return kTgaWriteFailed;
    if (!WriteBlock(out, row + size_t(x) * b, size_t(run ? 1 : n) * b)) return kTgaWriteFailed;
    x += n;
  }
  return kTgaOk;
}

// Two equal one-byte pixels cost two bytes as a run, as many as they take raw, so they are not
// worth a packet of their own. The bounds are tested before the pixels, so x may be the last one.
bool TgaIsRunStart(const uint8_t* row, int x, int width, int bytesPerPixel) {
  if (x >= width - 1 || !SamePixel(row, x, x + 1, bytesPerPixel)) return false;
  // One-byte pixels make a run only from three equal ones.
  return bytesPerPixel > 1 || (x < width - 2 && SamePixel(row, x + 1, x + 2, bytesPerPixel));
}

// The run argument must be what TgaIsRunStart gave for x. The count starts at 2 since a run
// already has its second pixel matched, and a raw packet takes its second untested; from there a
// run goes on while pixels equal the first, a raw packet until a new run starts.
int TgaPacketLength(const uint8_t* row, int x, int width, int bytesPerPixel, bool run) {
  if (x == width - 1) return 1;
  if (x == width - 2) return 2;
  int n = 2;
  while (x + n < width && n < 128) {
    if (run ? !SamePixel(row, x, x + n, bytesPerPixel)
            : TgaIsRunStart(row, x + n, width, bytesPerPixel)) {
      break;
    }
    ++n;
  }
  return n;
}

// Turns 8-bit indices into the colours they name, in place, and drops the map, leaving an
// uncompressed type 2 image. After an error the blocks still belong to the image, and the caller
// frees them.
int TgaExpandColorMap(TgaImage* image) {
  if (!TgaIsColorMapped(image)) return kTgaNotColorMapped;
  if (image->pixelDepth != 8) return kTgaBadDepth;
  if (image->colorMapEntrySize != 8 && !IsEntrySize(image->colorMapEntrySize)) {
    return kTgaBadEntrySize;
  }
  const size_t entry = EntryBytes(image);
  const size_t count = size_t(image->width) * image->height;
  if (!ClaimFitsMemory(int64_t(count * entry))) return kTgaNoMemory;
  auto* grown = static_cast<uint8_t*>(std::realloc(image->pixels, count * entry));
  if (grown == nullptr) return kTgaNoMemory;
  image->pixels = grown;
  const size_t entries = size_t(image->colorMapFirst) + image->colorMapLength;
  // From the last pixel back, so no index is overwritten before it is read.
  for (size_t p = count; p-- > 0;) {
    const size_t index = grown[p];
    // The table holds first + length entries, so with 0 + 16 an index of 16 is refused before the
    // map is read.
    if (index >= entries) return kTgaIndexOutside;
    std::memcpy(grown + p * entry, image->colorMap + index * entry, entry);
  }
  image->imageType = 2;
  image->pixelDepth = image->colorMapEntrySize;
  std::free(image->colorMap);
  image->colorMap = nullptr;
  image->colorMapType = 0;
  image->colorMapFirst = 0;
  image->colorMapLength = 0;
  image->colorMapEntrySize = 0;
  return kTgaOk;
}

// x and y count from the top left and must lie inside the image. In a 4 by 3 image stored bottom
// up, (0, 0) becomes row 2 and so pixel 8.
uint8_t* TgaPixelAddress(const TgaImage* image, int x, int y) {
  if (!TgaIsTopToBottom(image)) y = image->height - 1 - y;
  if (TgaIsRightToLeft(image)) x = image->width - 1 - x;
  return image->pixels + (size_t(x) + size_t(y) * image->width) * (image->pixelDepth / 8);
}

int TgaDecodePixel(const uint8_t* address, int depth, uint8_t* blue, uint8_t* green, uint8_t* red,
                   uint8_t* attribute) {
  uint8_t b, g, r, a = 0;
  switch (depth) {
    case 8:
      b = g = r = address[0];
      break;
    case 16: {
      // Five bits a channel, blue lowest, scaled by 8: 0x7C00 gives red 248 and the others 0. Bit
      // 15 comes out as 0 or 1.
      const unsigned w = address[0] | address[1] << 8;
      b = uint8_t((w & 31) * 8);
      g = uint8_t(((w >> 5) & 31) * 8);
      r = uint8_t(((w >> 10) & 31) * 8);
      a = uint8_t(w >> 15);
      break;
    }
    case 24:
    case 32:
      b = address[0];
      g = address[1];
      r = address[2];
      if (depth == 32) a = address[3];
      break;
    default:
      return kTgaBadDepth;
  }
  if (blue) *blue = b;
  if (green) *green = g;
  if (red) *red = r;
  if (attribute) *attribute = a;
  return kTgaOk;
}

bool LoadTgaStream(CImage32& target, FILE* in) {
  TgaImage image;
  const int read = TgaReadImage(&image, in);
  if (read == kTgaNoMemory && image.width <= kTgaMaxSide && image.height <= kTgaMaxSide) {
    // The byte count is 4 for each page pixel plus the file's own: 1000 by 1000 at 24 bits reports
    // 7000000.
    ShowNotEnoughMemory(int64_t(image.width) * image.height * (4 + image.pixelDepth / 8));
    return false;
  }
  if (read != kTgaOk) return false;
  // The colours looked up from the map, and the page with the pixels read
  // alongside it, must fit the memory there is.
  if (TgaIsColorMapped(&image)) {
    const int expanded = TgaExpandColorMap(&image);
    if (expanded == kTgaNoMemory)
      ShowNotEnoughMemory(int64_t(image.width) * image.height * (image.colorMapEntrySize / 8));
    if (expanded != kTgaOk) {
      TgaFree(&image);
      return false;
    }
  }
  if (!SizeImportTarget(target, image.width, image.height, int64_t(PixelBytes(&image)))) {
    TgaFree(&image);
    return false;
  }
  // Taken after the expansion, which changes pixelDepth from 8 to the entry size.
  const int depth = image.pixelDepth;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t b = 0, g = 0, r = 0, a = 0;
      TgaDecodePixel(TgaPixelAddress(&image, x, y), depth, &b, &g, &r, &a);
      // Only 32-bit pixels carry an alpha of their own; the 16-bit attribute bit is dropped.
      if (depth != 32) a = 255;
      target.SetPixel(x, y, uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24);
    }
  }
  TgaFree(&image);
  return true;
}

bool LoadTgaFile(CImage32& target, const std::string& path) {
  FILE* in = OpenRegularFile(path);
  if (in == nullptr) return false;
  const bool ok = LoadTgaStream(target, in);
  std::fclose(in);
  return ok;
}

bool SaveTgaFile(const CImage32* source, const std::string& path) {
  if (source == nullptr) return false;
  const TSize extent = source->Extent();
  // The header keeps each side in 16 bits, so larger ones are refused before TgaInitHeader would
  // cut them.
  if (extent.width < 1 || extent.height < 1 || extent.width > 0xFFFF || extent.height > 0xFFFF) {
    return false;
  }
  return TgaSaveRle32(path, source->Bits(), extent.width, extent.height, 32) == kTgaOk;
}

}  // namespace gesk
