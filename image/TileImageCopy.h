#pragma once

// Plain images copied into tiled images, 8-bit coverage onto plain 32-bit
// images, and an 8-bit tiled image scaled into a plain 8-bit image.

#include <cstdint>
#include <functional>

#include "base/Progress.h"
#include "image/BltParam.h"
#include "image/ImageTile.h"

namespace gesk {

// A rect of a plain image composited into a tiled image through the row
// buffer, so tiles appear only where a written segment holds data. Clears the
// blit bounds, then marks columns dx .. dx + w + 1 of every row written. The
// 1-bit source row is addressed from column 0 with sx as a bit offset.
bool BlitImage32Rect(const TBltParam32& param, CImageTile32& tiles, int dx, int dy,
                     const CImage32& src, int sx, int sy, int w, int h);
bool BlitImage8Rect(const TBltParam8& param, CImageTile8& tiles, int dx, int dy, const CImage8& src,
                    int sx, int sy, int w, int h);
bool BlitImage1Rect(const TBltParam1& param, CImageTile1& tiles, int dx, int dy, const CImage1& src,
                    int sx, int sy, int w, int h);

// What BlitImage32Rect of kind 0 (a plain copy) does, from a source that is
// not held as an image: rows(y, x, count, out) puts pixels x .. x + count - 1
// of source row y (0 <= y < h) into out. The tiles are written straight, a
// tile at a time, every pixel once (tile rows on several threads at once,
// so rows must be safe to call so): no row buffer and no zeroed tile in
// between. A missing tile is made only when a pixel that is not 0 comes to
// it, as the row buffer's store makes it; the blit bounds are marked alike.
bool CopyRowsIntoTiles32(CImageTile32& tiles, int dx, int dy, int w, int h,
                         const std::function<void(int, int, int, uint32_t*)>& rows);

// The whole image composited at (x, y); true when anything overlapped.
bool BlitImage(const TBltParam32& param, CImageTile32& tiles, int x, int y, const CImage32& src);
bool BlitImage(const TBltParam8& param, CImageTile8& tiles, int x, int y, const CImage8& src);
bool BlitImage(const TBltParam1& param, CImageTile1& tiles, int x, int y, const CImage1& src);

// A whole 8-bit coverage image painted at (x, y) onto 32-bit tiles in the
// descriptor's colour and kind (22 normal, 6 keeping alpha, 17 erase), or
// onto 1-bit tiles (kind 2 sets, 4 clears the bits whose coverage is 128 or
// more). Marked like the blits above. The bitmap brush lays its tip down
// with them; onto 8-bit tiles BlitImage with kind 12 does the same.
bool CompositeCoverage32(const TBltParam32& param, CImageTile32& tiles, int x, int y,
                         const CImage8& coverage);
bool CompositeCoverage1(const TBltParam1& param, CImageTile1& tiles, int x, int y,
                        const CImage8& coverage);
// The other way round: a tiled mask read from (x, y) onward composited into
// the whole plain image by the descriptor's kind (5 keeps the image only
// where the mask is set). Image pixels beyond the mask's edges are left as
// they are. Marked in the image's coordinates.
bool ApplyTileMask8(const TBltParam8& param, CImage8& image, int x, int y, CImageTile8& mask);

// The whole image copied (kind 0) to (dx, dy).
bool CopyImage32(CImageTile32& tiles, int dx, int dy, const CImage32& src);
bool CopyImage8(CImageTile8& tiles, int dx, int dy, const CImage8& src);
bool CopyImage1(CImageTile1& tiles, int dx, int dy, const CImage1& src);

// Makes the tiled image equal to the plain one (resized, tiles only where
// rows hold data); returns the number of rows copied.
int SetFromImage(CImageTile32& tiles, const CImage32& src);
int SetFromImage8(CImageTile8& tiles, const CImage8& src);
int SetFromImage1(CImageTile1& tiles, const CImage1& src);

// 8-bit coverage onto a plain 32-bit image through the descriptor's colour
// and kind; false when the clipped rect is empty.
bool BltImage8To32Rect(const TBltParam32& param, CImage32& dst, int dx, int dy, const CImage8& src,
                       int sx, int sy, int w, int h);
bool BltImage8To32(const TBltParam32& param, CImage32& dst, int dx, int dy, const CImage8& src);
bool BltImage8To32View(const TBltParam32& param, CImage32& dst, int dx, int dy, const CImage8& src);

// Fills a rect of the target (clipped to it) with the source scaled to the
// whole target: kind 0 nearest, kind 1 area average, kind 3 the mean of six
// samples; enlarging by two or more always takes the nearest pixel. Other
// kinds write nothing. Positions are absolute, so a rect is a window of the
// whole scaled image. Reports progress after every row; returns true.
bool StretchRectFromTiles(CImage8& dst, const CImageTile8& src, int x, int y, int w, int h,
                          int kind, TProgressCallback progress);
bool StretchFromTiles(CImage8& dst, const CImageTile8& src, int kind, TProgressCallback progress);

}  // namespace gesk
