#include "document/TilePacker.h"

#include <lz4.h>
#include <snappy.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "base/LittleEndian.h"
#include "base/Parallel.h"
#include "image/AllocationLimit.h"

namespace gesk {

namespace {

// Bytes of a record before its payload: column, row, code.
constexpr int64_t kRecordHead = 12;

// What a packer needs of one tile image class: its one-value test, the
// value's bytes in a record, and a fill with such a value.
template <class TImage>
struct TPackDepth;

template <>
struct TPackDepth<CImage32> {
  static bool Uniform(const CImage32& t, uint32_t& v) { return t.IsUniform(v); }
  static void Fill(CImage32& t, uint32_t v) { t.Fill(v); }
  static bool Valid(uint32_t) { return true; }
  static constexpr int32_t kValueBytes = 4;
};

template <>
struct TPackDepth<CImage8> {
  static bool Uniform(const CImage8& t, uint32_t& v) {
    uint8_t b;
    const bool uniform = t.IsUniform(b);
    v = b;
    return uniform;
  }
  static void Fill(CImage8& t, uint32_t v) { t.Fill(uint8_t(v)); }
  static bool Valid(uint32_t v) { return v <= 0xFF; }
  static constexpr int32_t kValueBytes = 1;
};

template <>
struct TPackDepth<CImage1> {
  static bool Uniform(const CImage1& t, uint32_t& v) {
    int bit;
    const bool uniform = t.IsUniform(bit);
    v = uint32_t(bit);
    return uniform;
  }
  static void Fill(CImage1& t, uint32_t v) { t.Fill(int(v)); }
  static bool Valid(uint32_t v) { return v <= 1; }
  static constexpr int32_t kValueBytes = 1;
};

constexpr int32_t Padded4(int32_t n) { return (n + 3) & ~3; }

// A block written from its start on, as one thread packs: at this size it
// is mapped fresh from the system, and writing it took a page fault per
// 4 KB page (a long stroke's few MB of snapshot cost 20 ms and more in
// faults, some twenty times the packing). It starts on a 2 MB boundary and
// asks for huge pages: a fault per 2 MB. (A hint: without huge pages at
// hand the system maps small ones.) Bands packed at once start all over the
// block and may write little each, so they keep small pages.
constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kHugeBlockBytes = size_t{4} << 20;
void* TakeHugeBlock(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes < kHugeBlockBytes || bytes > SIZE_MAX - kHugePageBytes) return std::malloc(bytes);
  const size_t rounded = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  void* block = std::aligned_alloc(kHugePageBytes, rounded);
  if (block) madvise(block, rounded, MADV_HUGEPAGE);
  return block;
#else
  return std::malloc(bytes);
#endif
}

// The packer's blocks, counted against an allocation limit that takes them
// in: a block taken, given back, and grown (while it moves both are held);
// null when memory cannot be had or the limit refuses it. A sequential
// block is written from its start on (see TakeHugeBlock).
void* TakeBlock(size_t bytes, bool sequential = false) {
  if (PackerAllocationRefused()) return nullptr;
  void* block = sequential ? TakeHugeBlock(bytes) : std::malloc(bytes);
  if (!block) PackerAllocationReleased();
  return block;
}
void GiveBlock(void* block) {
  if (!block) return;
  PackerAllocationReleased();
  std::free(block);
}
void* GrowBlock(void* block, size_t bytes) {
  if (!block) return TakeBlock(bytes);
  if (PackerAllocationRefused()) return nullptr;
  void* grown = std::realloc(block, bytes);
  PackerAllocationReleased();
  return grown;
}
struct TGiveBlock {
  void operator()(char* block) const { GiveBlock(block); }
};

// Worst case of one compressed tile, so a block is written straight into
// the stream.
int32_t CompressBound(int32_t mode, int32_t bytes) {
  if (mode == kPackSnappy) return int32_t(snappy::MaxCompressedLength(size_t(bytes)));
  if (mode == kPackLz4) return LZ4_compressBound(bytes);
  return bytes;
}

}  // namespace

// Named rather than unnamed: the packer's template members capture these
// buffers in lambdas, and g++ reports a type of an unnamed namespace held
// by them (-Wsubobject-linkage) where this file is compiled as part of a
// larger unit.
namespace tilepack {

// A byte buffer that grows by doubling and leaves what it reserves
// uninitialised; the writer makes room before it writes.
class TBuffer {
 public:
  TBuffer() = default;
  ~TBuffer() {
    if (owned_) GiveBlock(data_);
  }
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  // Writes into capacity bytes of someone else's memory, never growing.
  void Borrow(uint8_t* data, size_t capacity) {
    data_ = data;
    capacity_ = capacity;
    owned_ = false;
  }
  // Takes over a block of capacity bytes (TakeBlock), to write into and
  // grow.
  void Adopt(uint8_t* data, size_t capacity) {
    data_ = data;
    capacity_ = capacity;
    owned_ = true;
  }
  // Hands the block over to the caller.
  uint8_t* Release() {
    uint8_t* data = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    owned_ = false;
    return data;
  }
  bool Fits(size_t n) const { return size_ + n <= capacity_; }
  bool Room(size_t n) {
    if (size_ + n <= capacity_) return true;
    if (!owned_) return false;
    const size_t capacity = std::max(capacity_ * 2, size_ + n);
    void* grown = GrowBlock(data_, capacity);
    if (!grown) return false;
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = capacity;
    return true;
  }
  void Word(uint32_t v) {
    StoreLE32(data_ + size_, v);
    size_ += 4;
  }
  uint8_t* End() { return data_ + size_; }
  void Skip(size_t n) { size_ += n; }
  // Back to a size it had, to write over what followed.
  void Rewind(size_t size) { size_ = size; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool owned_ = true;
};

}  // namespace tilepack

namespace {

// Up to this worst case the bands are packed straight into the stream's
// block, each at the place its worst case would start, and then slid
// together; above it each band grows in a buffer of its own.
constexpr int64_t kDirectLimit = int64_t(1) << 30;

// A bounded cursor over the packed bytes: reads past the end fail.
struct TCursor {
  const uint8_t* data;
  int64_t size;
  int64_t at = 0;

  int64_t Left() const { return size - at; }
  bool Word(uint32_t& v) {
    if (Left() < 4) return false;
    v = LoadLE32(data + at);
    at += 4;
    return true;
  }
  // n bytes plus the padding after them.
  const uint8_t* Block(int64_t n) {
    const int64_t padded = (n + 3) & ~int64_t(3);
    if (n < 0 || Left() < padded) return nullptr;
    const uint8_t* p = data + at;
    at += padded;
    return p;
  }
};

// The record of the cell in a list sorted by row and column, or null.
template <class TRecord>
const TRecord* FindRecord(const std::vector<TRecord>& records, int32_t col, int32_t row) {
  const auto at = std::lower_bound(records.begin(), records.end(), std::pair(row, col),
                                   [](const TRecord& r, const std::pair<int32_t, int32_t>& cell) {
                                     return std::pair(r.row, r.col) < cell;
                                   });
  return at != records.end() && at->row == row && at->col == col ? &*at : nullptr;
}

}  // namespace

template <class TTiles>
void CTilePacker<TTiles>::TFree::operator()(uint8_t* p) const {
  GiveBlock(p);
}

template <class TTiles>
void CTilePacker<TTiles>::Clear() {
  valid_ = false;
  stream_.reset();
  length_ = 0;
  charged_ = 0;
}

template <class TTiles>
template <class F>
bool CTilePacker<TTiles>::ForEachRecord(F f) const {
  TCursor in{stream_.get(), length_};
  uint32_t count;
  if (!in.Word(count)) return false;
  for (uint32_t k = 0; k < count; ++k) {
    const int64_t start = in.at;
    uint32_t c, r, code;
    if (!in.Word(c) || !in.Word(r) || !in.Word(code)) return false;
    f(int32_t(c), int32_t(r), start);
    uint32_t size = 4;
    if (code == kCodeUniform ||
        ((code == kCodeStored || code == kCodeLz4 || code == kCodeSnappy) && in.Word(size)))
      if (!in.Block(size)) return false;
  }
  return true;
}

template <class TTiles>
bool CTilePacker<TTiles>::IndexRecords(std::vector<TRecordAt>& records) const {
  records.clear();
  if (!valid_) return true;
  if (length_ < 4) return false;
  try {
    records.reserve(std::min<size_t>(LoadLE32(stream_.get()), size_t(length_ / kRecordHead)));
    // Each record known by where its code is.
    if (!ForEachRecord([&](int32_t c, int32_t r, int64_t start) {
          records.push_back({c, r, start + 8});
        }))
      return false;
    std::stable_sort(records.begin(), records.end(), [](const TRecordAt& a, const TRecordAt& b) {
      return std::pair(a.row, a.col) < std::pair(b.row, b.col);
    });
  } catch (const std::bad_alloc&) {
    records.clear();
    return false;
  }
  return true;
}

template <class TTiles>
bool CTilePacker<TTiles>::HeldRowStarts(int32_t firstRow, int32_t rows,
                                        std::vector<int64_t>& at) const {
  at.assign(size_t(std::max(rows, 0)), -1);
  if (!valid_ || !ForEachRecord([&](int32_t, int32_t r, int64_t start) {
        const int64_t row = int64_t(r) - firstRow;
        if (row >= 0 && row < rows && at[size_t(row)] < 0) at[size_t(row)] = start;
      }))
    return false;
  for (size_t r = 0; r < at.size(); ++r)
    if (at[r] < 4 || (r > 0 && at[r] <= at[r - 1])) return false;
  return true;
}

template <class TTiles>
bool CTilePacker<TTiles>::Pack(const TTiles& image, const NRECT& rect, const TCellFilter& only) {
  return PackWith(image, rect, only, nullptr);
}

template <class TTiles>
bool CTilePacker<TTiles>::PackAgainst(const TTiles& image, const NRECT& rect,
                                      const CTilePacker& base) {
  return PackWith(image, rect, {}, &base);
}

template <class TTiles>
bool CTilePacker<TTiles>::PackWith(const TTiles& image, const NRECT& rect, const TCellFilter& only,
                                   const CTilePacker* base) {
  using TImage = typename TTiles::Image;
  using Depth = TPackDepth<TImage>;
  NRECT cells = rect;
  cells.AlignToGridXY(TTiles::kTileSide, TTiles::kTileSide);
  cells.DivideBy(TTiles::kTileSide);
  const int64_t count = int64_t(cells.width) * cells.height;
  const int32_t bound = CompressBound(mode_, kTileBytes);
  const int64_t record = kRecordHead + 4 + Padded4(bound);
  const int32_t height = std::max(cells.height, 0);
  const int64_t rowBytes = int64_t(std::max(cells.width, 0)) * record;
  const int64_t worst = 4 + rowBytes * height;
  const int32_t threads = ThreadCount();
  // The base's records by cell (none for a base that is this packer, whose
  // stream is about to be replaced, or one that cannot be read: the cells
  // are then packed in full).
  std::vector<TRecordAt> baseRecords;
  if (base == this || (base && !base->IndexRecords(baseRecords))) baseRecords.clear();
  // Whether the base's record of the cell holds the block just made.
  const auto inBase = [&](int32_t c, int32_t r, const char* block, int32_t n) {
    const TRecordAt* record = FindRecord(baseRecords, c, r);
    if (!record) return false;
    TCursor from{base->stream_.get(), base->length_, record->at};
    uint32_t code, size;
    if (!from.Word(code) || code != uint32_t(mode_) || !from.Word(size) || size != uint32_t(n))
      return false;
    const uint8_t* bytes = from.Block(n);
    return bytes && std::memcmp(bytes, block, size_t(n)) == 0;
  };
  // The records of each band of tile rows gather in a buffer of their own,
  // compressed blocks written straight into it; bands are packed in
  // parallel and enter the stream in order, so the bytes do not depend on
  // the thread count. A few bands per thread, at most 256: each band's first
  // write into the block takes a fresh page from the system, so a band per
  // tile row would cost a page fault per row where a filtered pack writes a
  // few records. One thread packs one band: it starts where the stream
  // does, so nothing slides afterwards.
  const int32_t bandCount = std::min({height, 256, threads > 1 ? 4 * threads : 1});
  const auto firstRow = [&](int32_t b) { return int32_t(int64_t(height) * b / bandCount); };
  // A whole pack goes into the stream held so far when that is at least a
  // quarter of the worst case (it grows at most twice), or when it was
  // packed against a base as this one is, and so is likely of this one's
  // size: its pages are in use already, where a fresh block takes a page
  // fault per page written. One band grows it as it goes. Several bands
  // each take the part of it that held their rows before (a snapshot taken
  // again, as a redo is at every undo, is mostly as long row by row), and
  // the pack starts afresh when one of them outgrows its part.
  std::unique_ptr<uint8_t, TFree> reused;
  const size_t reusedBytes = size_t(length_);
  std::vector<int64_t> held;  // where each tile row's records start in the stream held
  if (valid_ && !only && height > 0 && (int64_t(length_) * 4 >= worst || !baseRecords.empty()) &&
      worst <= kDirectLimit && (bandCount == 1 || HeldRowStarts(cells.y, height, held)))
    reused = std::move(stream_);
  Clear();
  // Every record takes at least 12 bytes of a stream that holds at most
  // 2 GiB.
  if (count < 0 || count > std::numeric_limits<int32_t>::max() / kRecordHead) return false;

  const bool growing = reused && bandCount == 1;
  const bool inParts = reused && bandCount > 1;
  std::vector<tilepack::TBuffer> bands(static_cast<size_t>(bandCount));
  if (growing) {
    bands[0].Adopt(reused.release(), reusedBytes);
    bands[0].Skip(4);  // the record count
  }
  uint8_t* direct = nullptr;
  if (inParts) {
    direct = reused.release();
    stream_.reset(direct);
    for (int32_t b = 0; b < bandCount; ++b) {
      const int64_t from = b == 0 ? 4 : held[size_t(firstRow(b))];
      const int64_t to = b + 1 == bandCount ? int64_t(reusedBytes) : held[size_t(firstRow(b + 1))];
      bands[size_t(b)].Borrow(direct + from, size_t(to - from));
    }
  } else if (!growing && worst <= kDirectLimit) {
    direct = static_cast<uint8_t*>(TakeBlock(size_t(worst), bandCount == 1));
    stream_.reset(direct);
    if (direct)
      for (int32_t b = 0; b < bandCount; ++b)
        bands[size_t(b)].Borrow(direct + 4 + rowBytes * firstRow(b),
                                size_t(rowBytes * (firstRow(b + 1) - firstRow(b))));
  }
  std::vector<int64_t> bandRecords(static_cast<size_t>(bandCount), 0);
  std::atomic<bool> failed{false};
  const auto packRow = [&](int32_t r, tilepack::TBuffer& out, int64_t& records) {
    // A whole row's worst case up front: reserving leaves the pages
    // untouched, and the row is then never moved while it is packed.
    // (A reused stream takes only what each record needs.)
    if (!only && !growing && !inParts &&
        !out.Room(size_t(std::max(cells.width, 0)) * size_t(record)))
      return false;
    // Where the room left is short of a block's worst case, the block is
    // made here and then copied in.
    std::unique_ptr<char, TGiveBlock> scratch;
    for (int32_t c = cells.x; c < cells.x + cells.width; ++c) {
      if (only && !only(c, r)) continue;
      ++records;
      // Room for each part as it comes: a record fills a part of the stream
      // held to its last byte.
      if (!out.Room(size_t(kRecordHead))) return false;
      const size_t start = out.Size();
      out.Word(uint32_t(c));
      out.Word(uint32_t(r));
      const TImage* tile = image.GetTile(c, r);
      uint32_t value;
      if (!tile) {
        out.Word(kCodeMissing);
        continue;
      }
      if (Depth::Uniform(*tile, value)) {
        out.Word(kCodeUniform);
        if (!out.Room(4)) return false;
        out.Word(value);  // a 1-byte value leaves three zeros behind it
        continue;
      }
      const char* raw = reinterpret_cast<const char*>(tile->Bits());
      out.Word(uint32_t(mode_));
      const bool fits = out.Fits(size_t(4 + Padded4(bound)));
      if (!fits && !scratch) {
        scratch.reset(static_cast<char*>(TakeBlock(size_t(bound))));
        if (!scratch) return false;
      }
      char* block = fits ? reinterpret_cast<char*>(out.End() + 4) : scratch.get();
      int32_t n = kTileBytes;
      if (mode_ == kPackSnappy) {
        size_t length = 0;
        snappy::RawCompress(raw, size_t(kTileBytes), block, &length);
        n = int32_t(length);
      } else if (mode_ == kPackLz4) {
        n = LZ4_compress_default(raw, block, kTileBytes, bound);
        if (n <= 0) return false;
      } else {
        std::memcpy(block, raw, size_t(kTileBytes));
      }
      if (!baseRecords.empty() && inBase(c, r, block, n)) {
        out.Rewind(start);
        out.Word(uint32_t(c));
        out.Word(uint32_t(r));
        out.Word(kCodeSame);
        continue;
      }
      if (!fits) {
        if (!out.Room(size_t(4 + Padded4(n)))) return false;
        std::memcpy(out.End() + 4, block, size_t(n));
        block = reinterpret_cast<char*>(out.End() + 4);
      }
      StoreLE32(out.End(), uint32_t(n));
      std::memset(block + n, 0, size_t(Padded4(n) - n));
      out.Skip(size_t(4 + Padded4(n)));
    }
    return true;
  };
  ParallelFor(0, bandCount, 1, [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      const int32_t r1 = firstRow(b + 1);
      for (int32_t r = firstRow(b); r < r1 && !failed.load(std::memory_order_relaxed); ++r)
        if (!packRow(cells.y + r, bands[size_t(b)], bandRecords[size_t(b)])) failed = true;
    }
  });
  if (failed) {
    Clear();
    // A band that outgrew its part of the stream held stops as one out of
    // room does: the pack starts again in a block of its own.
    return inParts && PackWith(image, rect, only, base);
  }

  // The bands' places in the stream, after the 4-byte record count (which
  // a growing stream's one band holds already).
  std::vector<size_t> at(bands.size() + 1, growing ? 0 : 4);
  for (size_t b = 0; b < bands.size(); ++b) at[b + 1] = at[b] + bands[b].Size();
  const size_t total = at.back();
  if (total > size_t(std::numeric_limits<int32_t>::max())) {
    Clear();
    return false;
  }
  if (growing) {
    uint8_t* data = bands[0].Release();
    if (uint8_t* shrunk = static_cast<uint8_t*>(std::realloc(data, total))) data = shrunk;
    stream_.reset(data);
  } else if (direct) {
    // Each band moves down onto the end of the one before it, in order (a
    // band in a part of the stream held starts no earlier than its place:
    // the bands before it fit in theirs).
    for (size_t b = 0; b < bands.size(); ++b)
      if (bands[b].Size() && bands[b].Data() != direct + at[b])
        std::memmove(direct + at[b], bands[b].Data(), bands[b].Size());
    if (uint8_t* shrunk = static_cast<uint8_t*>(std::realloc(direct, total))) {
      stream_.release();
      stream_.reset(shrunk);
    }
  } else {
    stream_.reset(static_cast<uint8_t*>(TakeBlock(total)));
    if (!stream_) return false;
    ParallelFor(0, bandCount, 1, [&](int first, int last) {
      for (int b = first; b < last; ++b)
        if (bands[size_t(b)].Size())
          std::memcpy(stream_.get() + at[size_t(b)], bands[size_t(b)].Data(),
                      bands[size_t(b)].Size());
    });
  }
  int64_t recorded = 0;
  for (const int64_t n : bandRecords) recorded += n;
  uint8_t* out = stream_.get();
  StoreLE32(out, uint32_t(only ? recorded : count));
  length_ = int32_t(total);
  // Charged as a buffer grown in whole KiB past its length.
  charged_ = (int64_t(total) / 1024 + 1) * 1024;
  valid_ = true;
  return true;
}

template <class TTiles>
bool CTilePacker<TTiles>::Unpack(TTiles& image) const {
  return UnpackInto(image, nullptr, nullptr);
}

template <class TTiles>
bool CTilePacker<TTiles>::Unpack(TTiles& image, std::vector<NRECT>& changed) const {
  return UnpackInto(image, &changed, nullptr);
}

template <class TTiles>
bool CTilePacker<TTiles>::Unpack(TTiles& image, std::vector<NRECT>& changed,
                                 const CTilePacker* base, const TCellFilter& alone) const {
  return UnpackInto(image, &changed, base, nullptr, alone ? &alone : nullptr);
}

template <class TTiles>
bool CTilePacker<TTiles>::UnpackKeeping(TTiles& image, std::vector<NRECT>& changed, TTiles& kept,
                                        const TCellFilter& alone) const {
  return UnpackInto(image, &changed, nullptr, &kept, alone ? &alone : nullptr);
}

template <class TTiles>
bool CTilePacker<TTiles>::CoversRect(const NRECT& rect) const {
  NRECT cells = rect;
  cells.AlignToGridXY(TTiles::kTileSide, TTiles::kTileSide);
  cells.DivideBy(TTiles::kTileSide);
  return valid_ && length_ >= 4 &&
         int64_t(LoadLE32(stream_.get())) == int64_t(cells.width) * cells.height;
}

template <class TTiles>
bool CTilePacker<TTiles>::UnpackInto(TTiles& image, std::vector<NRECT>* changed,
                                     const CTilePacker* base, TTiles* kept,
                                     const TCellFilter* alone) const {
  using TImage = typename TTiles::Image;
  using Depth = TPackDepth<TImage>;
  if (!valid_) return true;
  std::vector<TRecordAt> baseRecords;
  if (base && base != this && !base->IndexRecords(baseRecords)) return false;
  // A tile's new pixels are made aside and compared with the old ones.
  std::unique_ptr<char[]> aside;
  if (changed) aside.reset(new (std::nothrow) char[size_t(kTileBytes)]);
  if (kept && !aside) return false;
  // Keeps a tile's old pixels (held aside) before the cell counts as
  // changed; false when no tile can be had for them.
  const auto keep = [&](int32_t col, int32_t row, const char* pixels) {
    if (!kept) return true;
    try {
      TImage* tile = kept->GetOrCreateTileForOverwrite(col, row);
      if (!tile) return false;
      std::memcpy(tile->Bits(), pixels, size_t(kTileBytes));
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  const auto note = [&](int32_t col, int32_t row) {
    if (!changed) return;
    constexpr int32_t side = TTiles::kTileSide;
    if (!changed->empty()) {
      NRECT& last = changed->back();
      if (last.y == row * side && last.x + last.width == col * side) {
        last.width += side;
        return;
      }
    }
    changed->emplace_back(col * side, row * side, side, side);
  };
  TCursor in{stream_.get(), length_};
  uint32_t count;
  if (!in.Word(count)) return false;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t c, r, code;
    if (!in.Word(c) || !in.Word(r) || !in.Word(code)) return false;
    const int32_t col = int32_t(c), row = int32_t(r);
    // A cell image holds as the record does: the record is passed over.
    // One where a tile came or went since (a change that records no step
    // may leave a tile of nothing behind) is written as any other.
    if (alone && (*alone)(col, row) && image.HasTile(col, row) == (code != kCodeMissing)) {
      if (code == kCodeUniform) {
        if (!in.Block(4)) return false;
      } else if (code == kCodeStored || code == kCodeLz4 || code == kCodeSnappy) {
        uint32_t size;
        if (!in.Word(size) || !in.Block(size)) return false;
      }
      continue;
    }
    // A cell kept by reference reads the base's record of it.
    TCursor* from = &in;
    TCursor other{nullptr, 0};
    if (code == kCodeSame) {
      const TRecordAt* record = FindRecord(baseRecords, col, row);
      if (!record) return false;
      other = TCursor{base->stream_.get(), base->length_, record->at};
      if (!other.Word(code) || code == kCodeSame) return false;
      from = &other;
    }
    if (code == kCodeMissing) {
      if (image.HasTile(col, row)) {
        // A kept tile moves over whole, into a cell made first (making it
        // may run out).
        if (kept) {
          if (!kept->GetOrCreateTileForOverwrite(col, row)) return false;
          kept->PutTile(col, row, image.TakeTile(col, row));
        }
        note(col, row);
      }
      image.FreeTile(col, row);
      continue;
    }
    TImage* old = aside ? image.GetTile(col, row) : nullptr;
    TImage* tile = old ? old : image.GetOrCreateTile(col, row);
    if (!tile) return false;
    // A tile made here counts as changed at once (its cell had none).
    if (!old && kept) note(col, row);
    char* pixels = reinterpret_cast<char*>(tile->Bits());
    // Where the new pixels go first: the tile itself, or aside when they
    // are to be compared with the ones it holds.
    char* into = old ? aside.get() : pixels;
    if (code == kCodeUniform) {
      const uint8_t* value = from->Block(4);
      if (!value) return false;
      const uint32_t v = Depth::kValueBytes == 4 ? LoadLE32(value) : value[0];
      if (!Depth::Valid(v)) return false;
      if (old) std::memcpy(aside.get(), pixels, size_t(kTileBytes));
      Depth::Fill(*tile, v);
      if (!old) {
        if (!kept) note(col, row);
        continue;
      }
      if (std::memcmp(aside.get(), pixels, size_t(kTileBytes)) == 0) continue;
      if (!keep(col, row, aside.get())) {
        std::memcpy(pixels, aside.get(), size_t(kTileBytes));
        return false;
      }
      note(col, row);
      continue;
    }
    if (code != kCodeStored && code != kCodeLz4 && code != kCodeSnappy) continue;
    uint32_t size;
    if (!from->Word(size)) return false;
    const char* block = reinterpret_cast<const char*>(from->Block(size));
    if (!block) return false;
    if (code == kCodeStored) {
      if (size != uint32_t(kTileBytes)) return false;
      std::memcpy(into, block, size_t(kTileBytes));
    } else if (code == kCodeLz4) {
      if (LZ4_decompress_safe(block, into, int(size), kTileBytes) != kTileBytes) return false;
    } else {
      size_t length = 0;
      if (!snappy::GetUncompressedLength(block, size, &length) || length != size_t(kTileBytes) ||
          !snappy::RawUncompress(block, size, into))
        return false;
    }
    if (!old) {
      if (!kept) note(col, row);
    } else if (std::memcmp(into, pixels, size_t(kTileBytes)) != 0) {
      if (!keep(col, row, pixels)) return false;
      std::memcpy(pixels, into, size_t(kTileBytes));
      note(col, row);
    }
  }
  return true;
}

template class CTilePacker<CImageTile32>;
template class CTilePacker<CImageTile8>;
template class CTilePacker<CImageTile1>;

}  // namespace gesk
