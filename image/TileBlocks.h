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

// 1 in a build under AddressSanitizer: g++ says so with __SANITIZE_ADDRESS__,
// clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KV_TILE_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TILE_BLOCKS_ASAN 1
#endif
#endif
#ifndef KV_TILE_BLOCKS_ASAN
#define KV_TILE_BLOCKS_ASAN 0
#endif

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

// Lazy blocks: their memory is taken a 4 KB page at a time where it is
// written (never huge pages), so a block of which little is drawn costs
// little. A lazy block reads as zeros when handed out, without being
// cleared: its pages were never touched, or were given back to the system
// after the block was freed (a few freed blocks keep their pages until they
// are handed out again or their slab empties, so that freeing many costs few
// calls into the kernel). Sizes: the tile block sizes of 4 KB and more
// (none where the system's pages are not 4 KB). Under AddressSanitizer they
// are fenced like the others.
inline constexpr size_t kLazyPageBytes = 4096;
bool IsLazyTileBlockSize(size_t bytes);
void* AllocateLazyTileBlock(size_t bytes);  // null: none to be had
void FreeLazyTileBlock(void* block, size_t bytes);
// Whether a buffer of `bytes` is a lazy block in use (any pointer may be
// asked).
bool IsLazyTileBlock(const void* buffer, size_t bytes);
// The 4 KB pages of a buffer that may hold something else than zeros, bit i
// for page i: every bit (all ones) for a buffer that is not a lazy block, and
// for a lazy block the pages holding memory: written (or read, where the
// system has no shared zero page) and not given back, also when swapped out.
// A page of a lazy block whose bit is clear reads as zeros. All ones when the
// system cannot tell. Safe from several threads for different buffers.
uint64_t HeldTilePages(const void* buffer, size_t bytes);
// The pages of a buffer whose rows lie rowBytes apart that rows y0 through
// y1 touch, bit i for page i as HeldTilePages gives them: a row across a
// page edge counts on both pages. 0 when y1 < y0; pages past the 64th are
// left out.
constexpr uint64_t TileRowPages(size_t rowBytes, int y0, int y1) {
  if (y1 < y0 || y0 < 0 || rowBytes == 0) return 0;
  const size_t first = size_t(y0) * rowBytes / kLazyPageBytes;
  const size_t last = ((size_t(y1) + 1) * rowBytes - 1) / kLazyPageBytes;
  if (first >= 64) return 0;
  const uint64_t upTo = last >= 63 ? ~uint64_t{0} : (uint64_t{2} << last) - 1;
  return upTo & ~((uint64_t{1} << first) - 1);
}
// Bytes of memory a buffer takes: all of it, or a lazy block's held pages.
int64_t HeldTileBytes(const void* buffer, size_t bytes);
// Takes memory at once for the pages of a lazy block in `pages` (bit i for
// page i) that a writer is about to fill, a run of neighbouring pages in one
// call, instead of one fault per page as they are first written. What the
// pages read does not change. Nothing for a buffer that is not a lazy block,
// or where the system does not do it. Safe from several threads for
// different buffers.
void TakeTilePages(void* buffer, size_t bytes, uint64_t pages);
// Tests: every later call to take pages fails with this errno, as a system
// short of memory or without the call would (0: calls go to the system
// again, also after an EINVAL).
void RefuseTakingTilePagesForTests(int error);

// While one of these lives on a thread, the tile-sized buffers that thread
// allocates for images (see CImageBase) are lazy blocks, or (lazy = false)
// ordinary ones again, until it ends: the pyramid levels are made this way.
class CLazyTileBlocks {
 public:
  explicit CLazyTileBlocks(bool lazy = true);
  ~CLazyTileBlocks();
  CLazyTileBlocks(const CLazyTileBlocks&) = delete;
  CLazyTileBlocks& operator=(const CLazyTileBlocks&) = delete;

 private:
  bool outer_;
};
bool LazyTileBlocksWanted();

struct TTileBlockStats {
  int64_t slabs = 0;        // huge-page slabs mapped now, over all sizes
  int64_t blocksInUse = 0;  // their blocks handed out and not yet freed
  int64_t mappedBytes = 0;  // slabs * 2 MB
  int64_t lazySlabs = 0;    // the same for the lazy blocks' slabs
  int64_t lazyBlocksInUse = 0;
};
TTileBlockStats TileBlockStats();

}  // namespace gesk
