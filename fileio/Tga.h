#pragma once

// A small TGA codec on C streams: uncompressed and run-length encoded
// colour-mapped, true-colour and grey images (types 1, 2, 3, 9, 10, 11), and
// the two adapters the program reads and writes plain 32-bit images with.
// The codec answers with the result codes below; the adapters with a bool.

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/Image32.h"

namespace gesk {

enum : int {
  kTgaOk = 0,
  kTgaCannotCreate = 1,        // the file could not be created
  kTgaShortRead = 2,           // a read came back short
  kTgaWriteFailed = 3,         // a write failed
  kTgaBadColorMapType = 4,     // colour-map type other than 0 or 1
  kTgaBadImageType = 5,        // image type not 1, 2, 3, 9, 10 or 11
  kTgaNoImageData = 6,         // image type 0
  kTgaMissingColorMap = 7,     // a colour-mapped type without a colour map
  kTgaUnexpectedColorMap = 8,  // a colour map with a type that is not colour-mapped
  kTgaEmptyColorMap = 9,       // a colour map of length 0
  kTgaBadEntrySize = 10,       // colour-map entry size not 16, 24, 32 (8 too when expanding)
  kTgaZeroSize = 11,           // width or height 0
  kTgaBadDepth = 12,           // depth not 8, 16, 24, 32, or a mapped image not 8
  kTgaNoMemory = 13,           // memory could not be had, or a side over kTgaMaxSide
  kTgaNotColorMapped = 14,     // expanding an image without a colour map
  kTgaRunPastEnd = 15,         // run-length data past the end of the image
  kTgaIndexOutside = 16,       // a colour index outside the colour map
};

// The largest side the reader takes (the largest canvas side).
inline constexpr int kTgaMaxSide = 32760;

// An image in memory: the 18 header fields in file order, then the blocks.
// The reader owns the blocks (TgaFree releases them); an image set up for
// writing points at the caller's pixels.
struct TgaImage {
  uint8_t idLength;
  uint8_t colorMapType;
  uint8_t imageType;
  uint16_t colorMapFirst;
  uint16_t colorMapLength;
  uint8_t colorMapEntrySize;
  uint16_t xOrigin;
  uint16_t yOrigin;
  uint16_t width;
  uint16_t height;
  uint8_t pixelDepth;
  uint8_t descriptor;  // bit 4 right-to-left, bit 5 top-to-bottom
  uint8_t* imageId;    // idLength bytes
  uint8_t* colorMap;   // colorMapFirst + colorMapLength entries, stored ones at their index
  uint8_t* pixels;     // width x height x pixelDepth / 8 bytes
};

int TgaReadImage(TgaImage* image, FILE* in);
int TgaWriteImage(FILE* out, const TgaImage* image);
// Writes the image to path through a temporary that replaces a file there
// only when every write succeeded.
int TgaWriteFile(const std::string& path, const TgaImage* image);
// A run-length true-colour file of the rows (top row first, no padding).
int TgaSaveRle32(const std::string& path, const uint8_t* pixels, int width, int height, int depth);

// Every field 0, then the size, depth, descriptor 0x20 and the pixels.
void TgaInitHeader(TgaImage* image, const uint8_t* pixels, int width, int height, int depth);
// Replaces the indices by their colour-map entries: the image becomes type 2
// of the entry size and loses its map.
int TgaExpandColorMap(TgaImage* image);
// The pixel at (x, y) counted from the top left, whatever the file's order.
uint8_t* TgaPixelAddress(const TgaImage* image, int x, int y);
// Any out pointer may be null. 0, or kTgaBadDepth for an unknown depth.
int TgaDecodePixel(const uint8_t* address, int depth, uint8_t* blue, uint8_t* green, uint8_t* red,
                   uint8_t* attribute);
void TgaFree(TgaImage* image);

bool TgaIsColorMapped(const TgaImage* image);
bool TgaIsRle(const TgaImage* image);
bool TgaIsRightToLeft(const TgaImage* image);
bool TgaIsTopToBottom(const TgaImage* image);

// Run-length packets: one header byte (bit 7 a run, count - 1 below), then
// one pixel repeated count times or count pixels.
int TgaDecodeRle(TgaImage* image, FILE* in);
int TgaEncodeRleRow(FILE* out, const TgaImage* image, const uint8_t* row);
bool TgaIsRunStart(const uint8_t* row, int x, int width, int bytesPerPixel);
int TgaPacketLength(const uint8_t* row, int x, int width, int bytesPerPixel, bool run);

// Reads a TGA of any of the types into target (8-, 16- and 24-bit pixels
// opaque, 32-bit ones with their alpha); false on any failure.
bool LoadTgaFile(CImage32& target, const std::string& path);
// The same from an open stream.
bool LoadTgaStream(CImage32& target, FILE* in);
// A 32-bit run-length file of the image's B, G, R, A, top row first; false
// for a null source and on any failure.
bool SaveTgaFile(const CImage32* source, const std::string& path);

}  // namespace gesk
