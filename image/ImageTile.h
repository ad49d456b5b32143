#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/NRect.h"
#include "image/TileDepth.h"

namespace gesk {

// A sparse image cut into square tiles of kSide x kSide pixels. A tile that
// never received a non-zero value does not exist and reads as zeros. The
// table of tiles is held in blocks of 8 x 8 cells, each made when a tile is
// first put into it, and the row buffer is made when first used: an image of
// any size that holds few tiles (a page's work images above all) costs only
// what those tiles and a pointer per block take. Every row operation goes
// through the one full-width row buffer: LoadRow gathers a row from the
// tiles, the caller works on it, and StoreRow scatters it back, creating
// tiles only for segments holding data.
//
// Tiles are always whole kSide x kSide images, also at the right and bottom
// edges; the pixel accessors never read beyond width and height, but row
// transfers move whole tile rows.
template <class TImage, int kSide, class TBpp, class TMipBpp>
class CImageTile {
 public:
  using Image = TImage;
  using Depth = TileDepth<TImage>;
  using Pixel = typename Depth::Pixel;
  static constexpr int kTileSide = kSide;
  // Bytes of one tile row inside the row buffer.
  static constexpr int kTileRowBytes = static_cast<int>(kSide * TBpp::kBytesPerPixel);

  CImageTile() = default;
  ~CImageTile() { FreeBlocks(); }
  CImageTile(const CImageTile&) = delete;
  CImageTile& operator=(const CImageTile&) = delete;

  // Deletes every tile, the table and the row buffer; the image is 0 x 0.
  void FreeAll();
  // Empties the image and, when the size changes, rebuilds the grid and the
  // zeroed row buffer. Also the same size leaves no tile.
  bool Resize(int w, int h);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int TileCols() const { return cols_; }
  int TileRows() const { return rows_; }
  int TileCount() const { return count_; }
  // The row buffer, zeroed when first asked for; std::bad_alloc when it
  // cannot be had.
  uint8_t* RowBuffer() { return reinterpret_cast<uint8_t*>(Buffer()); }
  const uint8_t* RowBuffer() const { return reinterpret_cast<const uint8_t*>(Buffer()); }
  // The row buffer as 32-bit pixels (CImageTile32 rows).
  uint32_t* RowBuffer32() { return Buffer(); }
  int RowBufferSize() const { return static_cast<int>(cols_ * kSide * TBpp::kBytesPerPixel); }

  // The tile, or null outside the grid (negatives included) or when missing.
  TImage* GetTile(int col, int row) const;
  // The table entry without a range check: col and row must be in the grid.
  TImage* TileSlot(int col, int row) const {
    const TBlock* block = BlockOf(col, row).load(std::memory_order_acquire);
    return block ? block->cells[CellIndex(col, row)].get() : nullptr;
  }
  bool HasTile(int col, int row) const { return GetTile(col, row) != nullptr; }
  bool HasAnyTile() const;
  int CountTiles() const;
  // The tile under a pixel; null outside the image or where it is missing.
  TImage* TileAtPixel(int x, int y) const;
  // The tile, created zero-filled when missing; null outside the grid. When
  // memory for a new tile cannot be had, std::bad_alloc is thrown and the
  // cell stays empty (also for the forms below and every writer that creates
  // tiles).
  TImage* GetOrCreateTile(int col, int row);
  // Unchecked form for callers that already tested the pixel.
  TImage* GetOrCreateTileAt(int col, int row);
  // The tile, created with its pixels unset when missing, for a writer that
  // sets every pixel of it next; null outside the grid. Different cells may
  // be created from different threads at once.
  TImage* GetOrCreateTileForOverwrite(int col, int row);
  void FreeTile(int col, int row);
  // Moving tiles between images without copying them: TakeTile removes a
  // tile from the grid and hands it over (null when missing or outside);
  // PutTile puts one in, replacing what was there (ignored outside the
  // grid). A tile put in must be a kSide x kSide image of this depth.
  std::unique_ptr<TImage> TakeTile(int col, int row);
  TImage* PutTile(int col, int row, std::unique_ptr<TImage> tile);
  // FreeTile that also says whether the cell lies inside the grid.
  bool ReleaseTile(int col, int row);
  void FreeAllTiles();

  // 0 outside the image or over a missing tile. CImageTile1 answers 0 or 1.
  Pixel GetPixel(int x, int y) const;
  // Ignored outside; creates a tile only for a non-zero value (CImageTile1:
  // only for a set bit).
  void SetPixel(int x, int y, Pixel v);
  // The members below serve only the depths their comments name and do
  // nothing on the others (every depth instantiates them).
  // 1-bit: the whole byte holding bit (x, y); a tile is created only for
  // non-zero.
  void SetByteAt(int x, int y, uint8_t b);
  // 8- and 32-bit: blends through the tile's own pixel blend; only a
  // non-zero colour or value creates a tile, a zero one is still blended into
  // a present tile.
  void BlendPixel(int x, int y, Pixel v, uint8_t opacity);
  // 32-bit: normal blend that keeps the target's alpha.
  void BlendPixelOverOpaque(int x, int y, Pixel colour, uint8_t opacity);

  // Whether a tile lies under the span [x, x + w) of row y.
  bool RowHasTiles(int x, int y, int w) const;
  // Copies the tile rows under the clipped span into the row buffer (zeros
  // for missing tiles); false when the row is outside or no tile was there.
  bool LoadRow(int x, int y, int w);
  // Writes the row buffer's segments under [x, x + w) back into row y. A
  // segment goes to its tile when the tile exists or the segment holds
  // anything, so zeros over a missing tile create nothing. A row outside the
  // image is refused (false, nothing written).
  bool StoreRow(int x, int y, int w);

  // Every cell gets a tile filled with v, also for 0.
  void FillAll(Pixel v);
  // The bit operation on every whole tile (0 AND, 1 OR, 2 XOR with the
  // value, 3 NOT); missing tiles are created first, holding 0, and stay even
  // when they come out all 0.
  // (A member template, so instantiating the class leaves it out for the
  // other depths.)
  template <class T = TImage>
  requires std::is_same_v<T, CImage8>
  void BitOpAll(int op, uint8_t value) {
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) GetOrCreateTileAt(c, r)->BitOpAll(op, value);
  }
  // Becomes a copy of other: same size, the same tiles present.
  void Assign(const CImageTile& other);
  // Exchanges everything (size, grid, tiles, row buffer) with other, without
  // copying a pixel.
  void Swap(CImageTile& other);
  // Cells of the present tiles, each counted from (kSide c, kSide r) through
  // (kSide (c + 1), kSide (r + 1)) inclusive: one 128-pixel tile gives a
  // 129 x 129 rect.
  NRECT GetTileBounds() const;
  // Tight bounds of the non-zero pixels; the empty rect when there is none.
  NRECT GetContentBounds() const;
  NRECT GetContentRect() const { return GetContentBounds(); }
  // Bytes the image holds: its present tiles, the tile table's blocks and
  // the row buffer.
  int64_t ResidentBytes() const;
  // 32-bit: some pixel of the image has alpha below 255 (missing tiles
  // count); false on the other depths.
  bool HasNonOpaquePixel() const;
  // Deletes the present tiles that hold nothing (32-bit: every alpha 0;
  // 8-bit: every byte 0; 1-bit: every bit 0); true when one was deleted.
  bool FreeEmptyTiles();
  // The same for the rect grown outward to the grid plus one tile row and
  // column beyond it.
  bool FreeEmptyTilesInRect(const NRECT& rect);
  bool FreeEmptyTilesInRect(int x, int y, int w, int h) {
    return FreeEmptyTilesInRect(NRECT(x, y, w, h));
  }

 private:
  static constexpr int kBlockShift = 3;
  static constexpr int kBlock = 1 << kBlockShift;
  struct TBlock {
    std::unique_ptr<TImage> cells[kBlock * kBlock];
  };
  std::atomic<TBlock*>& BlockOf(int col, int row) const {
    return blocks_[(row >> kBlockShift) * blockCols_ + (col >> kBlockShift)];
  }
  static int CellIndex(int col, int row) {
    return (row & (kBlock - 1)) * kBlock + (col & (kBlock - 1));
  }
  // The cell, its block made when missing (std::bad_alloc when it cannot
  // be); the cell in the grid or null where no block holds it.
  std::unique_ptr<TImage>& Cell(int col, int row);
  std::unique_ptr<TImage>* CellIfAny(int col, int row) {
    TBlock* block = BlockOf(col, row).load(std::memory_order_acquire);
    return block ? &block->cells[CellIndex(col, row)] : nullptr;
  }
  // Calls f(cell) for every cell of every block made (filled or not).
  template <class F>
  void ForEachCell(F f) const;
  void FreeBlocks();
  uint32_t* Buffer() const;
  bool InGrid(int col, int row) const {
    return static_cast<unsigned>(col) < static_cast<unsigned>(cols_) &&
           static_cast<unsigned>(row) < static_cast<unsigned>(rows_);
  }
  bool InImage(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height_);
  }
  // The tile a pixel writer stores into: null outside the image, and null
  // over a missing tile unless the value written is non-zero.
  TImage* TileForWrite(int x, int y, bool nonZero);
  // Tile columns a row span touches, as LoadRow and StoreRow see them.
  void SpanColumns(int x, int w, int& first, int& last) const;

  int width_ = 0;
  int height_ = 0;
  // Held as words, so 32-bit rows are aligned; made by Buffer().
  mutable std::unique_ptr<uint32_t[]> rowBuffer_;
  // blockCols_ x blockRows_ blocks of cells, row-major; null where no tile
  // was ever put into the block since the table was last cleared.
  std::unique_ptr<std::atomic<TBlock*>[]> blocks_;
  int blockCols_ = 0;
  int blockRows_ = 0;
  int cols_ = 0;
  int rows_ = 0;
  int count_ = 0;
};

using CImageTile32 = CImageTile<CImage32, 128, TBpp32, TBpp32>;
using CImageTile8 = CImageTile<CImage8, 128, TBpp8, TBpp8>;
using CImageTile1 = CImageTile<CImage1, 128, TBpp1, TBpp8>;

extern template class CImageTile<CImage32, 128, TBpp32, TBpp32>;
extern template class CImageTile<CImage8, 128, TBpp8, TBpp8>;
extern template class CImageTile<CImage1, 128, TBpp1, TBpp8>;

// The reduced levels of the image pyramids: a 128-pixel tile of the base
// reduces to exactly one 64-pixel tile of level 1, so a level holds only
// pages of what was drawn below it.
using CLevelTile32 = CImageTile<CImage32, 64, TBpp32, TBpp32>;
using CLevelTile8 = CImageTile<CImage8, 64, TBpp8, TBpp8>;

extern template class CImageTile<CImage32, 64, TBpp32, TBpp32>;
extern template class CImageTile<CImage8, 64, TBpp8, TBpp8>;

// Whole-image sweeps that free tiles holding nothing, tile rows from the top,
// columns from the left; true when a tile was freed.
bool FreeTransparentTiles32(CImageTile32& image);  // every alpha 0
bool FreeClearTiles1(CImageTile1& image);          // every bit 0
// The same for the tiles that a rect grown outward to the tile grid covers.
bool FreeClearTiles1InRect(CImageTile1& image, const NRECT& rect);
// Frees the all-zero tiles of the cells that meet rect grown to the grid
// (and no cell beyond it, unlike FreeEmptyTilesInRect).
bool FreeEmptyTiles8InRect(CImageTile8& image, const NRECT& rect);

}  // namespace gesk
