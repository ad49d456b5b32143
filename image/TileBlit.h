#pragma once

// Transfers between tiled images, and from tiled images onto flat 32-bit
// images, one row at a time through the images' row buffers and one row
// compositor. The blit rect is clipped against both images first; a target
// row is left alone when its source span has no tile and the kind lets an
// empty source be skipped; target tiles appear only where a written segment
// holds data. Each returns false when the clipped rect is empty.
//
// The marked forms (and everything drawn onto a flat image) clear the blit
// bounds (GetBltBounds) first and grow them by columns dx .. dx + w + 1 of
// every row they write.
//
// A source may be its own target: its row is then copied aside before the
// target row is loaded, and rows are walked bottom-up when the target lies
// below the source, so overlapping blits read only unchanged pixels.

#include "image/BltParam.h"
#include "image/ImageTile.h"

namespace gesk {

bool BlitRect(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile32& src,
              int sx, int sy, int w, int h);
bool BlitRect(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src, int sx,
              int sy, int w, int h);
bool BlitRect(CImageTile1& dst, const TBltParam1& param, int dx, int dy, CImageTile1& src, int sx,
              int sy, int w, int h);
bool BlitRectMarked(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src,
                    int sx, int sy, int w, int h);
// 8-bit coverage painted in the descriptor colour onto 32-bit tiles (marked).
bool BlendTile8Rect(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile8& src,
                    int sx, int sy, int w, int h);
// 1-bit ink painted in the descriptor colour onto 32-bit tiles (marked).
bool BlendTile1IntoTilesRect(CImageTile32& dst, const TBltParam32& param, int dx, int dy,
                             CImageTile1& src, int sx, int sy, int w, int h);
// 32-bit tiles turned into 8-bit values by the kind of CompositeRow32To8
// (15: ink density, alpha x (255 - luminance) / 255) (marked).
bool ConvertTiles32To8Rect(CImageTile8& dst, int kind, int dx, int dy, CImageTile32& src, int sx,
                           int sy, int w, int h);
// 8-bit coverage onto 1-bit tiles (marked): kind 2 sets and kind 4 clears
// the bits whose coverage is 128 or more, kind 5 clears those whose coverage
// is below 128 (rows without coverage tiles count as 0 for it).
bool PaintCoverageRect(CImageTile1& dst, const TBltParam1& param, int dx, int dy, CImageTile8& src,
                       int sx, int sy, int w, int h);
// The same for the whole coverage image at (x, y).
bool PaintCoverage(const TBltParam1& param, CImageTile1& dst, int x, int y, CImageTile8& coverage);

// The same over the whole source.
bool BlitFrom(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile32& src);
bool BlitFrom(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src);
bool BlitFrom(CImageTile1& dst, const TBltParam1& param, int dx, int dy, CImageTile1& src);
bool BlitFromMarked(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src);
bool BlendTile8(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile8& src);
bool BlendTile1IntoTiles(CImageTile32& dst, const TBltParam32& param, int dx, int dy,
                         CImageTile1& src);
bool ConvertTiles32To8(CImageTile8& dst, int kind, int dx, int dy, CImageTile32& src);

// Raw copy (kind 0) of every source row over the target.
bool CopyFrom(CImageTile32& dst, int dx, int dy, CImageTile32& src);
bool CopyFrom(CImageTile8& dst, int dx, int dy, CImageTile8& src);
bool CopyFrom(CImageTile1& dst, int dx, int dy, CImageTile1& src);
// Raw copy of the rect of src onto the same place of dst: what BlitRect of
// kind 0 leaves, pixels, padding and which tiles are there. Between images
// of one size the cells the rect holds whole are copied tile by tile (a
// cell without source tile is zeroed, a source tile of zeros makes none),
// the rest row by row.
bool CopyRectInPlace(CImageTile32& dst, CImageTile32& src, int x, int y, int w, int h);
bool CopyRectInPlace(CImageTile8& dst, CImageTile8& src, int x, int y, int w, int h);
bool CopyRectInPlace(CImageTile1& dst, CImageTile1& src, int x, int y, int w, int h);

// Tiled images onto a flat 32-bit image, always marked.
bool CompositeTileRect32(const TBltParam32& param, CImage32& image, int dx, int dy,
                         CImageTile32& src, int sx, int sy, int w, int h);
bool CompositeTileImage32(const TBltParam32& param, CImage32& image, int dx, int dy,
                          CImageTile32& src);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile32& src);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile32& src,
                int sx, int sy, int w, int h);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile8& src);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile8& src, int sx,
                int sy, int w, int h);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile1& src);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile1& src, int sx,
                int sy, int w, int h);
// Pyramid levels.
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile32& src);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile32& src,
                int sx, int sy, int w, int h);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile8& src);
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile8& src, int sx,
                int sy, int w, int h);

// Constant colour or value over a rect of a tiled image, clipped to it.
bool ApplyRowOperation(CImageTile32& dst, const TBltParamColor32& param, int x, int y, int w,
                       int h);
bool FillRect(CImageTile32& dst, int x, int y, int w, int h, uint32_t colour);
bool BlendColorRect(CImageTile8& dst, const TBltParamColor8& param, int x, int y, int w, int h);
bool FillRect(CImageTile8& dst, int x, int y, int w, int h, uint8_t value);
bool FillRect(CLevelTile32& dst, int x, int y, int w, int h, uint32_t colour);
bool FillRect(CLevelTile8& dst, int x, int y, int w, int h, uint8_t value);
// The descriptor's bit (value & 1) into every row span of the rect: kinds 0
// and 2 store it, 3 ANDs, 4 ORs, 5 xors. FillRectValue stores the bit.
bool ApplyRowOperation(CImageTile1& dst, const TBltParam1& param, int x, int y, int w, int h);
bool FillRectValue(CImageTile1& dst, int x, int y, int w, int h, int bit);

}  // namespace gesk
