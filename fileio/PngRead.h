#pragma once

// Reading PNG files: CPngDecoder checks the signature, reads the header and
// asks libpng for 8-bit samples (16-bit samples cut to their high byte,
// smaller ones one byte each, grey spread to 0..255), and the converters
// bring the pixels into 32- and 8-bit tiled images and into a plain 32-bit
// image. Transparency chunks are not applied and the stored resolution is
// not read: every PNG comes in at 600 dpi.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/Progress.h"
#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

// The largest side a PNG may have (the largest canvas side).
inline constexpr int kPngMaxSide = 32760;

class CPngDecoder {
 public:
  CPngDecoder() = default;
  // Destroys the libpng structures and closes a file the decoder opened.
  ~CPngDecoder();
  CPngDecoder(const CPngDecoder&) = delete;
  CPngDecoder& operator=(const CPngDecoder&) = delete;

  // True when the file starts with the PNG signature and its header was
  // read; false, with nothing held, for a file that cannot be opened, a
  // wrong signature, a side over kPngMaxSide or a broken header.
  bool Open(const std::string& path);
  // The same on a stream positioned at the file's start; the caller keeps it
  // open while the decoder lives and closes it afterwards.
  bool Open(FILE* stream);
  // Takes the size and the colour type and asks for the 8-bit samples;
  // called by Open. False without structures.
  bool ReadHeader();
  // Whether the rest of the file is long enough to hold the image's rows at
  // the best ratio deflate can reach; the converters refuse an image that
  // it cannot hold before they make its target. True when the stream cannot
  // tell its length.
  bool CanHoldImageData() const;

  int GetDpi() const { return dpi_; }
  // 8 for grey and palette images, 24 for RGB, 32 for grey or RGB with
  // alpha; 0 before the header was read.
  int GetBitsPerPixel() const { return bitsPerPixel_; }
  int GetColorType() const { return colorType_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  png_structp GetReadStruct() const { return png_; }
  png_infop GetInfoStruct() const { return info_; }

  // Where a converter wants row y decoded, and what it does with the row once
  // complete. Rows hold width x 4 bytes in the B, G, R, A layout and width x
  // the header's channels in the sample layout. With stable, row(y) stays
  // valid for the whole read (interlaced files are then decoded in place);
  // otherwise interlaced files go through a buffer of the whole image.
  struct TRowTarget {
    uint8_t* (*row)(void* context, int y);
    void (*finished)(void* context, int y, const uint8_t* row);
    void* context;
    bool stable;
  };
  // Decodes every row once: bgra gives B, G, R, A pixels (opaque where the
  // file has no alpha; palette entries the palette lacks opaque black),
  // otherwise the header's samples as they are. False on a libpng error, a
  // second call, missing structures or memory that cannot be had.
  bool DecodeRows(bool bgra, const TRowTarget& target);

 private:
  void Release();

  FILE* stream_ = nullptr;
  bool ownsStream_ = false;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int dpi_ = 0;
  int bitsPerPixel_ = 0;
  int width_ = 0;
  int height_ = 0;
  int colorType_ = 0;
  int interlace_ = 0;
  int fileDepth_ = 0;       // bits per sample in the file
  int64_t bytesLeft_ = -1;  // the stream's bytes after the header, -1 unknown
  bool rowsTaken_ = false;
};

// The decoder's pixels into target (resized to the image): B, G, R, A with
// straight alpha, opaque for images without alpha, palette colours opaque.
// One progress report per row. False when the decoder has no structures,
// the target is null, the file cannot hold the image (CanHoldImageData) or
// the pixel data is broken; the plain image also when it does not fit the
// memory there is (ClaimFitsMemory).
bool ReadPngTile32(CPngDecoder& decoder, CImageTile32* target, TProgressCallback progress);
// A grey image's values v as densities 255 - v. False also when the bits
// per pixel are not 8.
bool ReadPngTile8(CPngDecoder& decoder, CImageTile8* target, TProgressCallback progress);
// The same pixels as ReadPngTile32 into a plain image.
bool CopyPngToImage32(CPngDecoder& decoder, CImage32* target, TProgressCallback progress);

}  // namespace gesk
