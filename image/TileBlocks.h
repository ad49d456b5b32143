#pragma once

// Pixel blocks of the tile sizes, carved from 2 MB aligned slabs that ask the
// kernel for huge pages. A page of tiles then costs one fault per 2 MB rather
// than one per 4 KB, and freed blocks are handed out again while they are
// still mapped. A slab goes back to the system when its last block is freed
// (one empty slab per size is kept, so that a tile made and freed over and
// over does not map and unmap a slab each time). Safe to call from several
// threads at once.
//
// Under AddressSanitizer every block is followed by a poisoned gap and free
// blocks are poisoned, so overflows and use after free are still reported.

#include <cstddef>
#include <cstdint>

namespace gesk {

// Whether blocks of this many bytes come from the slabs: powers of two from
// 2 KB to 256 KB (a 128 x 128 tile of 1, 8 or 32 bits, and the smaller and
// larger squares of the mip levels).
bool IsTileBlockSize(size_t bytes);

// A block of `bytes` (a tile block size), or null when none can be had.
// With `zeroed` every byte is 0; otherwise the contents are undefined.
void* AllocateTileBlock(size_t bytes, bool zeroed);
// Gives back a block from AllocateTileBlock of the same size (null: nothing).
void FreeTileBlock(void* block, size_t bytes);

struct TTileBlockStats {
  int64_t slabs = 0;        // slabs mapped now, over all sizes
  int64_t blocksInUse = 0;  // blocks handed out and not yet freed
  int64_t mappedBytes = 0;  // slabs * 2 MB
};
TTileBlockStats TileBlockStats();

}  // namespace gesk
