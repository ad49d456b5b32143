#pragma once

// Reductions of one pyramid level into the next, half as large: every 2 x 2
// block of the source becomes one target pixel. 32-bit blocks give the
// alpha-weighted mean colour with a quarter of the summed alpha, 8-bit blocks
// their mean, 1-bit blocks an 8-bit coverage of 0, 64, 128, 192 or 255.

#include <cstdint>

#include "image/ImageTile.h"

namespace gesk {

// The 2 x 2 reduction of the block whose top-left pixel is (x, y), read from
// the tile holding (x, y); 0 outside the image or over a missing tile.
uint32_t Average2x2At(const CImageTile32& image, int x, int y);
uint8_t Average2x2At(const CImageTile8& image, int x, int y);
uint8_t Coverage2x2At(const CImageTile1& image, int x, int y);

// Pixel-wise rebuild: empties the target, then reduces every present source
// tile. Uniform tiles become one fill of their block; zero results are not
// stored, so a sparse level stays sparse. The 32-bit form gives that result
// by building each target tile whole from its sources, reusing the tiles
// already there, on as many threads as the engine may use.
//
// Every function here takes a source of 128- or 64-pixel tiles (an image or
// a pyramid level) and a target whose tiles are as large as the source's or
// half as large (CImageTile to CLevelTile); the 1-bit sources reduce into
// 8-bit targets.
template <class TSrc, class TDst>
void ReduceLevel(const TSrc& src, TDst& dst);
// ReduceLevel(src, mid) then ReduceLevel(mid, dst) in one sweep: each tile
// of dst is made as soon as its four tiles of mid are, while they are still
// in the cache (32-bit).
template <class TSrc, class TMid>
void ReduceTwoLevels(const TSrc& src, TMid& mid, TMid& dst);

// Tile-quadrant rebuild: each target tile is made from its source tiles at
// once (missing ones give zero blocks, a target tile without any source tile
// is freed). 8-bit sources narrower or lower than one tile use ReduceLevel;
// the 1-bit form always works by quadrants.
template <class TSrc, class TDst>
void ReduceLevelByTiles(const TSrc& src, TDst& dst);

// Recomputes the target under the rect (source pixels) in place: zero
// results and missing source tiles overwrite what was there. The rect is
// clipped to the pyramid's base size; small rects (w + h < 256) go pixel by
// pixel, larger ones tile by tile over the rect grown to the source's tile
// grid, rows of target tiles on several threads when there are enough of
// them.
template <class TSrc, class TDst>
void RefreshReducedRect(const TSrc& src, TDst& dst, int x, int y, int w, int h, int baseWidth,
                        int baseHeight);

}  // namespace gesk
