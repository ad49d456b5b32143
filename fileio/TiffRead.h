#pragma once

// Reading the uncompressed TIFFs that the program's own writer, simple
// scanners and libtiff-based programs produce: little-endian ("II"), the
// first directory where the header says, the pixels in one strip or in
// several of RowsPerStrip rows each, 1-bit or 8-bit grey (WhiteIsZero, or
// BlackIsZero inverted) or 8-8-8 RGB, sides of at most 32760. Everything
// else (other byte order, compression, tiles, 16-bit samples, palettes,
// alpha, separate planes, a strip past the file's end or inside its header)
// is refused rather than shown with wrong pixels. The resolution is the
// later of the X and Y resolutions taken as dots per inch.

#include <cstdint>
#include <span>
#include <string>

#include "base/Progress.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"

namespace gesk {

inline constexpr int kTiffMaxSide = 32760;

// The pixels go into the image of the depth found (24: B, G, R opaque; 8:
// densities, 0 white; 1: set bits are ink), resized to the file's size; any
// image may be null, and a file whose image is null is refused. depth out
// 24, 8 or 1; dpi is left as given when the file has no resolution. Nothing
// is changed on failure. One progress report per row.
bool ReadTiffTiles(CImageTile32* image32, CImageTile8* image8, CImageTile1* image1, int& dpi,
                   int& depth, const std::string& path, TProgressCallback progress);
bool ReadTiffTiles(CImageTile32* image32, CImageTile8* image8, CImageTile1* image1, int& dpi,
                   int& depth, std::span<const uint8_t> file, TProgressCallback progress);

// The same into plain images; kind out 24, 8 or 1.
bool ReadTiffImage(CImage32* image32, CImage8* image8, CImage1* image1, int& dpi, int& kind,
                   const std::string& path, TProgressCallback progress);
bool ReadTiffImage(CImage32* image32, CImage8* image8, CImage1* image1, int& dpi, int& kind,
                   std::span<const uint8_t> file, TProgressCallback progress);

}  // namespace gesk
