#pragma once

// Layer pixels to and from the clipboard as a device-independent bitmap.
// A layer copy also leaves the private marker block (base/ClipboardExchange.h)
// so that a paste can tell the bitmap came from this program.

#include <cstdint>
#include <vector>

#include "image/ImageTile.h"

namespace gesk {

// The bitmap of a tiled image, empty when it cannot be made (its size would
// pass 4 GiB, or memory ran out). Missing tiles read as 0.
//  32 bits: each pixel's bytes B, G, R, A (alpha kept); no palette. No image
//           gives a 0 x 0 bitmap.
//   8 bits: the values as they are, under a reversed grey palette (entry i is
//           255 - i), so 0 shows white and 255 black.
//   1 bit:  each byte's bit order reversed and inverted under the palette
//           black, white: set pixels become 0, black.
std::vector<uint8_t> BuildDib32FromTiles(CImageTile32* image);
std::vector<uint8_t> BuildDib8FromTiles(CImageTile8* image);
std::vector<uint8_t> BuildDib1FromTiles(CImageTile1* image);

// Empty the clipboard, put the bitmap and then the marker block. False when
// the clipboard cannot be opened or the bitmap cannot be made.
bool CopyTiledImage32ToClipboard(CImageTile32& image);
bool CopyTiledImage8ToClipboard(CImageTile8& image);
bool CopyTiledImage1ToClipboard(CImageTile1& image);

// Reads the clipboard's bitmap by its bit count: 1 into image1 (depth 1), 8
// into image8 (depth 8), 16, 24 or 32 into image32 (depth 32; 16 and 24 bits
// come out opaque). The image of that depth is sized to the bitmap and
// filled; a null one still reports the depth, so callers can ask for it
// alone. False when there is no bitmap, it is refused (image/Dib.h), its
// depth is another, or the image cannot be sized.
bool PasteDibFromClipboard(CImage32* image32, CImage8* image8, CImage1* image1, int& depth);
// The clipboard's bitmap block as it is, for a caller that reads it through
// CDIB itself; false when there is none.
bool ReadDibFromClipboard(std::vector<uint8_t>& block);

}  // namespace gesk
