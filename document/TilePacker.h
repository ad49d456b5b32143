#pragma once

// In-memory snapshots of the 128 x 128 tiles under a rectangle of a tiled
// image, as the undo history keeps them: one byte stream of tile records,
// missing and one-value tiles in a few bytes, the others stored or
// compressed whole.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

// Picks the tile cells (column, row) a snapshot keeps; empty keeps them all.
// Pack asks it from several threads at once.
using TCellFilter = std::function<bool(int32_t, int32_t)>;

// How a packer keeps the tiles that are neither missing nor of one value.
enum : int32_t { kPackStored = 0, kPackLz4 = 2, kPackSnappy = 3 };

// The blocks a packer allocates count against a test's allocation limit
// made to take them in (image/AllocationLimit.h), as image buffers do, so a
// pack can be made to run out of memory.
//
// The stream: a 32-bit record count, then per cell of the rectangle (tile
// rows from the top, columns from the left) its column, row and code, all
// 32-bit little-endian, each record padded to 4 bytes:
//   128  no tile;
//   255  one value: 4 bytes (32 bits, B G R A) or 1 byte (8 bits, or the bit);
//   0    a size and the raw tile bytes;
//   2, 3 a size and the tile bytes as one LZ4 or snappy block;
//   1    nothing more: the cell as another snapshot, the base, holds it (only
//        in a snapshot packed against a base; see PackAgainst).
template <class TTiles>
class CTilePacker {
 public:
  static constexpr int32_t kCodeStored = 0;
  static constexpr int32_t kCodeSame = 1;
  static constexpr int32_t kCodeLz4 = 2;
  static constexpr int32_t kCodeSnappy = 3;
  static constexpr int32_t kCodeMissing = 128;
  static constexpr int32_t kCodeUniform = 255;
  // Raw bytes of one tile: 65536, 16384 or 2048.
  static constexpr int32_t kTileBytes = TTiles::kTileRowBytes * TTiles::kTileSide;

  explicit CTilePacker(int32_t mode = kPackSnappy) : mode_(mode) {}
  CTilePacker(const CTilePacker&) = delete;
  CTilePacker& operator=(const CTilePacker&) = delete;

  // Replaces the snapshot by the tiles of image that meet rect (grown to the
  // tile grid; cells outside the image count as missing). False, and no
  // snapshot held, when the stream cannot hold it.
  // With a filter only the cells it picks are recorded, and unpacking
  // leaves the others alone.
  bool Pack(const TTiles& image, const NRECT& rect, const TCellFilter& only = {});
  // As Pack over the whole rect, each cell whose tile bytes the base holds
  // for that cell as they would be packed here kept as a reference to the
  // base's record: a redo against its undo keeps only the tiles the step
  // changed. Unpacking it needs the same base, unchanged.
  bool PackAgainst(const TTiles& image, const NRECT& rect, const CTilePacker& base);
  // Writes the snapshot back into image, which already has its size: each
  // cell of the rectangle is rewritten whole, missing cells deleted; tiles
  // outside the rectangle are left alone. A record whose cell lies outside
  // image, or whose sizes do not fit its tile, ends the unpacking (false);
  // the records before it stay applied. Without a snapshot nothing happens.
  bool Unpack(TTiles& image) const;
  // The same, and the cells whose pixels it changed are appended to
  // `changed` as runs along each tile row, in pixels: a tile made or
  // deleted counts, one written back with the pixels it held does not.
  // Every cell counts when the room to compare cannot be had.
  bool Unpack(TTiles& image, std::vector<NRECT>& changed) const;
  // The same for a snapshot packed against base (false, as for a damaged
  // record, where a reference finds no record of its cell in base).
  // `alone` picks cells whose pixels image is known to hold as the snapshot
  // does: their records are passed over unread, as writing them back would
  // change nothing, unless a tile came or went there since (one of nothing
  // left where the snapshot has none, say), when the record is written.
  bool Unpack(TTiles& image, std::vector<NRECT>& changed, const CTilePacker* base,
              const TCellFilter& alone = {}) const;
  // As Unpack with `changed`, each cell it changes first kept as it was in
  // `kept` (a store of image's size): its tile copied or moved there, none
  // for a cell that had none. A cell is noted in `changed` once kept, so
  // that putting the kept cells back undoes what was written. False also
  // when the room to compare or to keep a tile cannot be had; the cells
  // noted until then stay written. `alone` as for Unpack.
  bool UnpackKeeping(TTiles& image, std::vector<NRECT>& changed, TTiles& kept,
                     const TCellFilter& alone = {}) const;
  // Whether the snapshot holds a record of every cell of rect (grown to
  // the tile grid), as one packed over it without a filter does.
  bool CoversRect(const NRECT& rect) const;

  bool IsValid() const { return valid_; }
  int32_t GetMode() const { return mode_; }
  // The bytes charged to the snapshot: the stream's capacity, within 1 KiB
  // of its length.
  int64_t GetSize() const { return charged_; }
  const uint8_t* GetData() const { return stream_.get(); }
  int32_t GetLength() const { return length_; }

 private:
  // Gives a stream's block back (counted as the packer's allocations are).
  struct TFree {
    void operator()(uint8_t* p) const;
  };
  // Where the record of a cell starts in the stream: its code's offset.
  struct TRecordAt {
    int32_t col, row;
    int64_t at;
  };
  void Clear();
  bool PackWith(const TTiles& image, const NRECT& rect, const TCellFilter& only,
                const CTilePacker* base);
  bool UnpackInto(TTiles& image, std::vector<NRECT>* changed, const CTilePacker* base,
                  TTiles* kept = nullptr, const TCellFilter* alone = nullptr) const;
  // Calls f(col, row, at) for the records of the stream in order, at being
  // where the record starts; false when the stream ends inside one.
  template <class F>
  bool ForEachRecord(F f) const;
  // The records of the stream by cell, sorted; false when the stream is
  // damaged or the room for the list cannot be had.
  bool IndexRecords(std::vector<TRecordAt>& records) const;
  // Where the first record of each of the tile rows firstRow.. (rows of
  // them) starts in the stream; false unless every row has one, in order.
  bool HeldRowStarts(int32_t firstRow, int32_t rows, std::vector<int64_t>& at) const;

  bool valid_ = false;
  int32_t mode_;
  // The stream, allocated at its length and never zero-filled: every byte
  // of it is written by Pack.
  std::unique_ptr<uint8_t, TFree> stream_;
  int32_t length_ = 0;
  int64_t charged_ = 0;
};

extern template class CTilePacker<CImageTile32>;
extern template class CTilePacker<CImageTile8>;
extern template class CTilePacker<CImageTile1>;

using CTilePacker32 = CTilePacker<CImageTile32>;
using CTilePacker8 = CTilePacker<CImageTile8>;
using CTilePacker1 = CTilePacker<CImageTile1>;

}  // namespace gesk
