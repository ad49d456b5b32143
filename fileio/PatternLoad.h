#pragma once

// Loading a pattern for pasting: the depth that suits the file (ink bits,
// density or colour), the two BMP readers that keep 1- and 8-bit files at
// their depth, and the repetition of small patterns into a tiled image.

#include <cstdint>
#include <span>
#include <string>

#include "base/Progress.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"

namespace gesk {

// A bottom-up, uncompressed BMP of 1 bit into ink bits: a set bit is always
// the darker of the first two palette entries. dpi is 96 unless the header
// gives pixels per metre. False for any other bitmap, and for a damaged or
// short file, so that the colour reader can take it.
bool ReadBmpBits(CImage1& image, const std::string& path, int& dpi, TProgressCallback progress);
bool ReadBmpBitsBytes(CImage1& image, std::span<const uint8_t> file, int& dpi,
                      TProgressCallback progress);
// The same for 8 bits into density: 255 - (R + G + B) / 3 of each pixel's
// palette entry.
bool ReadBmpDensity(CImage8& image, const std::string& path, int& dpi, TProgressCallback progress);
bool ReadBmpDensityBytes(CImage8& image, std::span<const uint8_t> file, int& dpi,
                         TProgressCallback progress);

// The depth a pattern file is pasted at: 1 (read into image1) for a 1-bit
// BMP or one-channel Bitmap PSD, 8 (read into image8) for an 8-bit BMP with
// a grey palette or a one-channel Grayscale PSD; 32 for everything else and
// whenever such a read fails: the caller then reads the file as colour.
int LoadPatternImage(const std::string& path, CImage1& image1, CImage8& image8);

// How many times a w x h pattern is repeated along each side in its tiled
// image: 1 when both sides are at least 128, else 4, 8 when both are below
// 64, 16 when both are below 32.
int PatternRepeatCount(int w, int h);

// The pattern copied, or repeated PatternRepeatCount times each way, into
// the tiled image. False when the memory cannot be had.
bool PreparePatternTiles(const CImage32& image, CImageTile32& tiles);
bool PreparePatternTiles(const CImage8& image, CImageTile8& tiles);
bool PreparePatternTiles(const CImage1& image, CImageTile1& tiles);

}  // namespace gesk
