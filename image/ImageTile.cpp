/*
 * Keeps a sparse image as a grid of tiles of kSide x kSide pixels, whose cells sit in blocks
 * behind a table of atomic pointers. Blocks and tiles are made on demand: a missing one reads as
 * zeros, and a pixel write makes a tile just when the value is not zero. Row work shares one
 * buffer, which LoadRow fills and StoreRow writes back. Resize comes before any of this, as it
 * sets the grid that the index tests use.
 */
#include "image/ImageTile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "image/TileBlocks.h"

namespace gesk {

#define KV_TILE_TEMPLATE template <class TImage, int kSide, class TBpp, class TMipBpp>
#define KV_TILE CImageTile<TImage, kSide, TBpp, TMipBpp>

// Visits the cells of the blocks made so far, empty cells included, so f has to test for null. The
// acquire load pairs with the exchange in Cell: a block seen here has its cells constructed.
KV_TILE_TEMPLATE
template <class F>
void KV_TILE::ForEachCell(F f) const {
  const int blocks = blockCols_ * blockRows_;
  for (int b = 0; b < blocks; ++b)
    if (TBlock* block = blocks_[b].load(std::memory_order_acquire))
      for (std::unique_ptr<TImage>& cell : block->cells) f(cell);
}

// Deletes the blocks and with them the tiles their cells own, but keeps the table, so the image
// has the same size and reads as zeros. Tile pointers handed out earlier are dangling afterwards.
KV_TILE_TEMPLATE
void KV_TILE::FreeBlocks() {
  const int blocks = blockCols_ * blockRows_;
  for (int b = 0; b < blocks; ++b) delete blocks_[b].exchange(nullptr);
}

// Gives the cell itself, making its block if needed. The position must lie in the grid, which the
// callers see to beforehand.
KV_TILE_TEMPLATE
std::unique_ptr<TImage>& KV_TILE::Cell(int col, int row) {
  std::atomic<TBlock*>& slot = BlockOf(col, row);
  TBlock* block = slot.load(std::memory_order_acquire);
  if (!block) {
    // Another thread may make the same block at once: one of the two is kept.
    auto made = std::make_unique<TBlock>();
    // When the exchange fails it puts the other thread's block into `block`, and the one made here
    // is deleted with `made`. When it succeeds, `made` must let go, or it would delete the block
    // now in the table.
    if (slot.compare_exchange_strong(block, made.get(), std::memory_order_acq_rel))
      block = made.release();
  }
  return block->cells[CellIndex(col, row)];
}

// Made zeroed at first use and rounded up to whole words: 130 bytes take (130 + 3) / 4 = 33.
// Although const, this changes the image, so two threads must not use the row buffer of one image
// at once.
KV_TILE_TEMPLATE
uint32_t* KV_TILE::Buffer() const {
  if (!rowBuffer_) {
    const int words = (RowBufferSize() + 3) / 4;
    rowBuffer_.reset(new uint32_t[words > 0 ? words : 1]());
  }
  return rowBuffer_.get();
}

// The sizes are cleared last, because FreeBlocks needs them to walk the table.
KV_TILE_TEMPLATE
void KV_TILE::FreeAll() {
  FreeBlocks();
  blocks_.reset();
  rowBuffer_.reset();
  width_ = height_ = cols_ = rows_ = count_ = blockCols_ = blockRows_ = 0;
}

// Drops the tiles in every successful case. The same size keeps the table and the row buffer, so
// it serves as a cheap clear.
KV_TILE_TEMPLATE
bool KV_TILE::Resize(int w, int h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  if (w == width_ && h == height_) {
    FreeAllTiles();
    return true;
  }
  // The new table of blocks first: when memory for it cannot be had
  // (std::bad_alloc), the image keeps its size and its tiles.
  const int cols = (w + kSide - 1) / kSide, rows = (h + kSide - 1) / kSide;
  // Rounded up like the tile counts: with kSide 128 a width of 300 needs (300 + 127) / 128 = 3
  // tile columns, and a partly used block still counts as one.
  const int blockCols = (cols + kBlock - 1) / kBlock, blockRows = (rows + kBlock - 1) / kBlock;
  std::unique_ptr<std::atomic<TBlock*>[]> blocks(
      new std::atomic<TBlock*>[size_t(blockCols) * blockRows > 0 ? size_t(blockCols) * blockRows
                                                                 : 1]);
  for (size_t b = 0; b < size_t(blockCols) * blockRows; ++b) blocks[b].store(nullptr);
  // Must run before the new counts are stored, since it walks the old table by the old ones.
  FreeAllTiles();
  blocks_ = std::move(blocks);
  rowBuffer_.reset();
  width_ = w;
  height_ = h;
  cols_ = cols;
  rows_ = rows;
  count_ = cols_ * rows_;
  blockCols_ = blockCols;
  blockRows_ = blockRows;
  return true;
}

KV_TILE_TEMPLATE
TImage* KV_TILE::GetTile(int col, int row) const {
  return InGrid(col, row) ? TileSlot(col, row) : nullptr;
}

// A stored tile counts even when all its pixels are zero.
KV_TILE_TEMPLATE
bool KV_TILE::HasAnyTile() const {
  bool any = false;
  ForEachCell([&any](const std::unique_ptr<TImage>& t) { any = any || t; });
  return any;
}

KV_TILE_TEMPLATE
int KV_TILE::CountTiles() const {
  int n = 0;
  ForEachCell([&n](const std::unique_ptr<TImage>& t) { n += t ? 1 : 0; });
  return n;
}

// Null means either outside the image or no tile there; callers that must tell the two apart, such
// as TileForWrite, test InImage themselves.
KV_TILE_TEMPLATE
TImage* KV_TILE::TileAtPixel(int x, int y) const {
  return InImage(x, y) ? TileSlot(x / kSide, y / kSide) : nullptr;
}

namespace {

// A new tile whose pixels could not be had is never stored: running out of
// memory is thrown like any other failed allocation, so the operation that
// wanted the tile stops before writing and the cell stays as it was.
template <class TImage>
std::unique_ptr<TImage> WithPixels(std::unique_ptr<TImage> tile) {
  if (!tile->Bits()) throw std::bad_alloc();
  return tile;
}

}  // namespace

KV_TILE_TEMPLATE
TImage* KV_TILE::GetOrCreateTile(int col, int row) {
  return InGrid(col, row) ? GetOrCreateTileAt(col, row) : nullptr;
}

// Cell settles a race over a block, but nothing here guards the cell, so two threads must not
// create or free the same tile at once.
KV_TILE_TEMPLATE
TImage* KV_TILE::GetOrCreateTileAt(int col, int row) {
  std::unique_ptr<TImage>& cell = Cell(col, row);
  if (!cell) cell = WithPixels(Depth::NewTile(kSide));
  return cell.get();
}

// For a missing tile the pixels come from NewTileUnset, so the caller has to write all of them and
// not count on zeros. A present tile comes back with its old content.
KV_TILE_TEMPLATE
TImage* KV_TILE::GetOrCreateTileForOverwrite(int col, int row) {
  if (!InGrid(col, row)) return nullptr;
  std::unique_ptr<TImage>& cell = Cell(col, row);
  if (!cell) cell = WithPixels(Depth::NewTileUnset(kSide));
  return cell.get();
}

KV_TILE_TEMPLATE
int64_t KV_TILE::ResidentBytes() const {
  // A lazy tile (a pyramid level's) counts the pages it holds.
  int64_t tileBytes = 0, blockBytes = 0;
  ForEachCell([&tileBytes](const std::unique_ptr<TImage>& t) {
    if (t) tileBytes += HeldTileBytes(t->Bits(), static_cast<size_t>(t->Stride()) * t->Height());
  });
  for (int b = 0; b < blockCols_ * blockRows_; ++b)
    if (blocks_[b].load(std::memory_order_relaxed)) blockBytes += sizeof(TBlock);
  // The row buffer counts in the whole words that Buffer allocates: 130 bytes count as 33 * 4 =
  // 132.
  return tileBytes + blockBytes +
         static_cast<int64_t>(blockCols_) * blockRows_ * int64_t(sizeof(blocks_[0])) +
         (rowBuffer_ ? (RowBufferSize() + 3) / 4 * 4 : 0);
}

KV_TILE_TEMPLATE
void KV_TILE::FreeTile(int col, int row) {
  if (!InGrid(col, row)) return;
  if (std::unique_ptr<TImage>* cell = CellIfAny(col, row)) cell->reset();
}

// Hands the tile to the caller and leaves the cell empty, as a moved-from unique_ptr is null. No
// block is made just to find nothing in it.
KV_TILE_TEMPLATE
std::unique_ptr<TImage> KV_TILE::TakeTile(int col, int row) {
  if (!InGrid(col, row)) return nullptr;
  std::unique_ptr<TImage>* cell = CellIfAny(col, row);
  return cell ? std::move(*cell) : nullptr;
}

// Takes ownership: a tile already in the cell is deleted, and so is the given one when the
// position lies outside the grid. A null tile empties the cell.
KV_TILE_TEMPLATE
TImage* KV_TILE::PutTile(int col, int row, std::unique_ptr<TImage> tile) {
  if (!InGrid(col, row)) return nullptr;
  if (!tile) {
    FreeTile(col, row);
    return nullptr;
  }
  std::unique_ptr<TImage>& cell = Cell(col, row);
  cell = std::move(tile);
  return cell.get();
}

// True says that the position lies in the grid, not that a tile was there.
KV_TILE_TEMPLATE
bool KV_TILE::ReleaseTile(int col, int row) {
  if (!InGrid(col, row)) return false;
  FreeTile(col, row);
  return true;
}

KV_TILE_TEMPLATE
void KV_TILE::FreeAllTiles() { FreeBlocks(); }

// kSide is a power of two in the instantiations below, so the mask gives the remainder: with 128,
// x = 300 lies in tile column 2 at 300 & 127 = 44.
KV_TILE_TEMPLATE
auto KV_TILE::GetPixel(int x, int y) const -> Pixel {
  const TImage* tile = TileAtPixel(x, y);
  return tile ? Depth::Get(*tile, x & (kSide - 1), y & (kSide - 1)) : Pixel(0);
}

// Zero written where no tile exists changes nothing, so the answer is null and the image stays
// sparse. A present tile is returned for zero too, since its old pixel has to be cleared.
KV_TILE_TEMPLATE
TImage* KV_TILE::TileForWrite(int x, int y, bool nonZero) {
  if (!InImage(x, y)) return nullptr;
  TImage* tile = TileSlot(x / kSide, y / kSide);
  return tile || !nonZero ? tile : GetOrCreateTileAt(x / kSide, y / kSide);
}

KV_TILE_TEMPLATE
void KV_TILE::SetPixel(int x, int y, Pixel v) {
  // Masked before the zero test, so that a value such as 2, whose low bit is 0, makes no tile.
  if constexpr (Depth::kIsBits) v &= 1;
  if (TImage* tile = TileForWrite(x, y, v != 0))
    Depth::Set(*tile, x & (kSide - 1), y & (kSide - 1), v);
}

// x is a pixel position and b covers the 8 pixels of its byte: with kSide 128, x = 141 gives (141
// & 127) >> 3 = 1. Other depths ignore the call.
KV_TILE_TEMPLATE
void KV_TILE::SetByteAt(int x, int y, uint8_t b) {
  if constexpr (Depth::kIsBits) {
    if (TImage* tile = TileForWrite(x, y, b != 0))
      tile->SetByteAt((x & (kSide - 1)) >> 3, y & (kSide - 1), b);
  }
}

KV_TILE_TEMPLATE
void KV_TILE::BlendPixel(int x, int y, Pixel v, uint8_t opacity) {
  if constexpr (!Depth::kIsBits) {
    if (TImage* tile = TileForWrite(x, y, v != 0))
      tile->BlendPixel(x & (kSide - 1), y & (kSide - 1), v, opacity);
  }
}

KV_TILE_TEMPLATE
void KV_TILE::BlendPixelOverOpaque(int x, int y, Pixel colour, uint8_t opacity) {
  if constexpr (Depth::kIsColor) {
    if (TImage* tile = TileForWrite(x, y, colour != 0))
      tile->BlendPixelOverOpaque(x & (kSide - 1), y & (kSide - 1), colour, opacity);
  }
}

// Looks at tiles, not pixels. False means the span reads as zeros; true may also come from a tile
// of zeros or from one just past the span.
KV_TILE_TEMPLATE
bool KV_TILE::RowHasTiles(int x, int y, int w) const {
  if (x == 0 && w == width_) {
    const int r = y / kSide;
    if (static_cast<unsigned>(r) >= static_cast<unsigned>(rows_)) return false;
    for (int c = 0; c < cols_; ++c)
      if (TileSlot(c, r)) return true;
    return false;
  }
  if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) return false;
  const int first = std::max(0, x / kSide);
  const int last = std::min((x + w) / kSide, cols_ - 1);
  for (int c = first; c <= last; ++c)
    if (TileSlot(c, y / kSide)) return true;
  return false;
}

// The end is taken from x + w, so a span ending on a tile edge takes in the next tile: x = 0, w =
// 128 with kSide 128 gives columns 0 to 1. LoadRow and StoreRow share this range, and they have to
// agree on it.
KV_TILE_TEMPLATE
void KV_TILE::SpanColumns(int x, int w, int& first, int& last) const {
  first = std::min(std::max(0, x / kSide), cols_ - 1);
  last = std::min(std::max(0, (x + w) / kSide), cols_ - 1);
}

// Copies whole tile segments, with column c at c * kTileRowBytes, so a pixel sits in the buffer at
// its image x, not relative to the span. A negative x shortens the span: x = -10, w = 30 becomes 0
// and 20. The result tells whether a tile was found; a span clipped away leaves the buffer
// untouched.
KV_TILE_TEMPLATE
bool KV_TILE::LoadRow(int x, int y, int w) {
  if (x < 0) {
    w += x;
    if (w < 1) return false;
    x = 0;
  }
  if (x + w >= width_) w = width_ - x;
  if (!InImage(0, y)) return false;
  int first, last;
  SpanColumns(x, w, first, last);
  const int r = y / kSide, ty = y & (kSide - 1);
  uint8_t* const buffer = RowBuffer();
  bool any = false;
  for (int c = first; c <= last; ++c) {
    uint8_t* seg = buffer + c * kTileRowBytes;
    if (const TImage* tile = TileSlot(c, r)) {
      std::memcpy(seg, Depth::Row(*tile, ty), kTileRowBytes);
      any = true;
    } else {
      // The buffer still holds an earlier row, so a missing tile has to be written out as zeros.
      std::memset(seg, 0, kTileRowBytes);
    }
  }
  return any;
}

namespace {

// A row segment holds data when any of its 32-bit words is non-zero.
template <int kBytes>
bool SegmentHasData(const uint8_t* seg) {
  static_assert(kBytes % 4 == 0);
  uint32_t acc = 0;
  for (int i = 0; i < kBytes; i += 4) {
    uint32_t word;
    std::memcpy(&word, seg + i, 4);
    acc |= word;
  }
  return acc != 0;
}

}  // namespace

// Writes back whole segments, also the pixels beside the span. The buffer must therefore hold this
// row's data for all the columns touched, as after LoadRow with the same arguments.
KV_TILE_TEMPLATE
bool KV_TILE::StoreRow(int x, int y, int w) {
  // Every caller clips first; a row outside the image would address a tile
  // row that does not exist, so it is refused rather than written.
  if (!InImage(0, y)) return false;
  int first, last;
  SpanColumns(x, w, first, last);
  const int r = y / kSide, ty = y & (kSide - 1);
  const uint8_t* const buffer = RowBuffer();
  bool any = false;
  for (int c = first; c <= last; ++c) {
    const uint8_t* seg = buffer + c * kTileRowBytes;
    TImage* tile = TileSlot(c, r);
    if (!tile) {
      // Zeros need no new tile, but over a present tile they are copied, to clear what was there.
      if (!SegmentHasData<kTileRowBytes>(seg)) continue;
      tile = GetOrCreateTileAt(c, r);
    }
    std::memcpy(Depth::Row(*tile, ty), seg, kTileRowBytes);
    any = true;
  }
  return any;
}

// Makes every tile of the grid, even for a value of 0, so the image is no longer sparse
// afterwards.
KV_TILE_TEMPLATE
void KV_TILE::FillAll(Pixel v) {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) Depth::Fill(*GetOrCreateTileAt(c, r), v);
}

KV_TILE_TEMPLATE
void KV_TILE::Assign(const CImageTile& other) {
  // Without this test Resize would drop the very tiles to be copied.
  if (&other == this) return;
  Resize(other.width_, other.height_);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) {
      const TImage* src = other.TileSlot(c, r);
      if (!src) continue;
      // A lazy tile (a pyramid level's) gives a lazy copy of the pages it
      // holds: the others read as zeros in both, and reading them would make
      // the source take them.
      const size_t bytes = static_cast<size_t>(src->Stride()) * src->Height();
      // One bit for each page; all ones leads to the plain copy, which is the way of ordinary
      // tiles.
      const uint64_t held =
          IsLazyTileBlock(src->Bits(), bytes) ? HeldTilePages(src->Bits(), bytes) : ~uint64_t{0};
      if (held == ~uint64_t{0}) {
        Depth::Copy(*GetOrCreateTileAt(c, r), *src);
        continue;
      }
      TImage* copy;
      {
        CLazyTileBlocks lazy;
        copy = GetOrCreateTileAt(c, r);  // zeros, lazy or not
      }
      uint8_t* to = copy ? copy->Bits() : nullptr;
      const uint8_t* from = src->Bits();
      // A page offset names the same pixels in both tiles just when their row layouts match.
      if (!to || copy->Stride() != src->Stride() || copy->Height() != src->Height()) continue;
      // The pages are taken before the loop writes to them. Bit 3 of held, for example, stands for
      // the page at 3 * kLazyPageBytes.
      TakeTilePages(to, bytes, held);
      for (size_t page = 0; page * kLazyPageBytes < bytes; ++page)
        if ((held >> page) & 1)
          std::memcpy(to + page * kLazyPageBytes, from + page * kLazyPageBytes, kLazyPageBytes);
    }
}

// No tile is copied: tile pointers stay valid but belong to the other image. All the counts must
// travel with the table, since the block loops are bounded by them.
KV_TILE_TEMPLATE
void KV_TILE::Swap(CImageTile& other) {
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  rowBuffer_.swap(other.rowBuffer_);
  blocks_.swap(other.blocks_);
  std::swap(blockCols_, other.blockCols_);
  std::swap(blockRows_, other.blockRows_);
  std::swap(cols_, other.cols_);
  std::swap(rows_, other.rows_);
  std::swap(count_, other.count_);
}

KV_TILE_TEMPLATE
NRECT KV_TILE::GetTileBounds() const {
  // The first and last tile column and row, block by block: blocks never
  // made hold no tile, and the bounds follow from the four alone.
  int c0 = cols_, c1 = -1, r0 = rows_, r1 = -1;
  for (int br = 0; br < blockRows_; ++br)
    for (int bc = 0; bc < blockCols_; ++bc) {
      const TBlock* block = blocks_[br * blockCols_ + bc].load(std::memory_order_acquire);
      if (!block) continue;
      for (int i = 0; i < kBlock * kBlock; ++i) {
        if (!block->cells[i]) continue;
        // The low bits of i are the column inside the block, the higher bits the row. If
        // kBlockShift were 3, i = 10 in block column 1 would be tile column 8 + 2 = 10, in row 1
        // of its block.
        const int c = (bc << kBlockShift) + (i & (kBlock - 1));
        const int r = (br << kBlockShift) + (i >> kBlockShift);
        if (c >= cols_ || r >= rows_) continue;
        c0 = std::min(c0, c), c1 = std::max(c1, c);
        r0 = std::min(r0, r), r1 = std::max(r1, r);
      }
    }
  NRECT bounds;
  if (c1 < 0) return bounds;
  // Whole tiles are covered, so the bounds can reach past the image: with kSide 128 a tile in
  // column 2 of an image 300 wide ends at 384.
  bounds.UnionPoint(c0 * kSide, r0 * kSide);
  bounds.UnionPoint(c1 * kSide + kSide, r1 * kSide + kSide);
  return bounds;
}

// Narrows the tile bounds to the non-zero pixels by scanning in from each side. The top comes
// first, because finding none there settles that the image is empty, and the later scans for left
// and right need look only between top and bottom.
KV_TILE_TEMPLATE
NRECT KV_TILE::GetContentBounds() const {
  const NRECT tb = GetTileBounds();
  if (tb.IsEmpty()) return tb;
  const int x0 = tb.x, y0 = tb.y, x1 = tb.x + tb.width, y1 = tb.y + tb.height;
  auto hit = [&](int x, int y) { return GetPixel(x, y) != 0; };
  int top = -1;
  for (int y = y0; y < y1 && top < 0; ++y)
    for (int x = x0; x < x1; ++x)
      if (hit(x, y)) {
        top = y;
        break;
      }
  if (top < 0) return NRECT();
  int bottom = top;
  // Stops at top at the latest, as that row is known to have a hit.
  for (int y = y1 - 1; y >= top; --y) {
    bool found = false;
    for (int x = x0; x < x1 && !found; ++x) found = hit(x, y);
    if (found) {
      bottom = y;
      break;
    }
  }
  int left = x0;
  for (int x = x0; x < x1; ++x) {
    bool found = false;
    for (int y = top; y <= bottom && !found; ++y) found = hit(x, y);
    if (found) {
      left = x;
      break;
    }
  }
  int right = left;
  for (int x = x1 - 1; x >= left; --x) {
    bool found = false;
    for (int y = top; y <= bottom && !found; ++y) found = hit(x, y);
    if (found) {
      right = x;
      break;
    }
  }
  // Both ends are inclusive, hence the + 1: left 5 and right 9 make a width of 5.
  return NRECT(left, top, right - left + 1, bottom - top + 1);
}

KV_TILE_TEMPLATE
bool KV_TILE::HasNonOpaquePixel() const {
  if constexpr (!Depth::kIsColor) return false;
  // A missing tile is transparent; a present one is read only inside the image.
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) {
      const TImage* tile = TileSlot(c, r);
      if (!tile) return true;
      // Cuts the last column and row to the image: with kSide 128 a width of 300 leaves 300 - 256
      // = 44 columns in the third tile. A pixel is below 0xFF000000 exactly when its top byte is
      // not 255.
      const int w = std::min(kSide, width_ - c * kSide), h = std::min(kSide, height_ - r * kSide);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (Depth::Get(*tile, x, y) < 0xFF000000u) return true;
    }
  return false;
}

// Frees tiles but not their blocks, which stay in the table for later tiles.
KV_TILE_TEMPLATE
bool KV_TILE::FreeEmptyTiles() {
  bool freed = false;
  ForEachCell([&freed](std::unique_ptr<TImage>& t) {
    if (t && Depth::IsEmpty(*t)) {
      t.reset();
      freed = true;
    }
  });
  return freed;
}

KV_TILE_TEMPLATE
bool KV_TILE::FreeEmptyTilesInRect(const NRECT& rect) {
  NRECT grid = rect;
  grid.AlignToGrid(kSide);
  const int c0 = grid.x / kSide, r0 = grid.y / kSide;
  const int nc = grid.width / kSide, nr = grid.height / kSide;
  bool freed = false;
  // The ends are inclusive, so the row and column just past the grown rect are tested too: x from
  // 100 to 200 with kSide 128 grows to 0 to 256 and visits columns 0, 1 and 2. Freeing an empty
  // tile there changes no pixel.
  for (int r = r0; r <= r0 + nr; ++r)
    for (int c = c0; c <= c0 + nc; ++c) {
      if (!InGrid(c, r)) continue;
      std::unique_ptr<TImage>* cell = CellIfAny(c, r);
      if (cell && *cell && Depth::IsEmpty(**cell)) {
        cell->reset();
        freed = true;
      }
    }
  return freed;
}

// The members are defined in this source, so a combination used elsewhere has to be listed here to
// link. kSide must be a power of two for the masks to work.
template class CImageTile<CImage32, 128, TBpp32, TBpp32>;
template class CImageTile<CImage8, 128, TBpp8, TBpp8>;
template class CImageTile<CImage1, 128, TBpp1, TBpp8>;
template class CImageTile<CImage32, 64, TBpp32, TBpp32>;
template class CImageTile<CImage8, 64, TBpp8, TBpp8>;

bool FreeTransparentTiles32(CImageTile32& image) { return image.FreeEmptyTiles(); }
bool FreeClearTiles1(CImageTile1& image) { return image.FreeEmptyTiles(); }
namespace {

// Frees the tiles of the cells that meet rect grown outward to the tile
// grid and that hold only zeros; true when one was freed.
template <class TTiles>
bool FreeZeroTilesMeeting(TTiles& image, const NRECT& rect) {
  constexpr int kSide = TTiles::kTileSide;
  NRECT grid = rect;
  grid.AlignToGrid(kSide);
  bool freed = false;
  // Stops before the far edge, unlike FreeEmptyTilesInRect. Cells outside the grid drop out
  // because GetTile gives null for them.
  for (int r = grid.y / kSide; r < (grid.y + grid.height) / kSide; ++r)
    for (int c = grid.x / kSide; c < (grid.x + grid.width) / kSide; ++c) {
      const auto* tile = image.GetTile(c, r);
      if (tile && tile->IsAllZero()) {
        image.FreeTile(c, r);
        freed = true;
      }
    }
  return freed;
}

}  // namespace

bool FreeClearTiles1InRect(CImageTile1& image, const NRECT& rect) {
  return FreeZeroTilesMeeting(image, rect);
}

bool FreeEmptyTiles8InRect(CImageTile8& image, const NRECT& rect) {
  return FreeZeroTilesMeeting(image, rect);
}

#undef KV_TILE
#undef KV_TILE_TEMPLATE

}  // namespace gesk
