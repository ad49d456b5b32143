#include "document/TilePacker.h"

#include <lz4.h>
#include <snappy.h>

#include <cstring>
#include <limits>

#include "base/LittleEndian.h"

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

// Worst case of one compressed tile, so a block is written straight into
// the stream.
int32_t CompressBound(int32_t mode, int32_t bytes) {
  if (mode == kPackSnappy) return int32_t(snappy::MaxCompressedLength(size_t(bytes)));
  if (mode == kPackLz4) return LZ4_compressBound(bytes);
  return bytes;
}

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

}  // namespace

template <class TTiles>
bool CTilePacker<TTiles>::Pack(const TTiles& image, const NRECT& rect) {
  using TImage = typename TTiles::Image;
  using Depth = TPackDepth<TImage>;
  valid_ = false;
  stream_.Clear();

  NRECT cells = rect;
  cells.AlignToGridXY(TTiles::kTileSide, TTiles::kTileSide);
  cells.DivideBy(TTiles::kTileSide);
  const int64_t count = int64_t(cells.width) * cells.height;
  // Every record takes at least 12 bytes of a stream that holds at most
  // 2 GiB.
  if (count < 0 || count > std::numeric_limits<int32_t>::max() / kRecordHead) return false;

  CBitStream temp(0x100000);
  bool ok = temp.WriteInt32(int32_t(count));
  const int32_t bound = CompressBound(mode_, kTileBytes);
  for (int32_t r = cells.y; ok && r < cells.y + cells.height; ++r) {
    for (int32_t c = cells.x; ok && c < cells.x + cells.width; ++c) {
      ok = temp.WriteInt32(c) && temp.WriteInt32(r);
      const TImage* tile = image.GetTile(c, r);
      uint32_t value;
      if (!tile) {
        ok = ok && temp.WriteInt32(kCodeMissing);
      } else if (Depth::Uniform(*tile, value)) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        StoreLE32(bytes, value);  // a 1-byte value leaves three zeros behind it
        ok = ok && temp.WriteInt32(kCodeUniform) && temp.WriteBytes(bytes, 4);
      } else {
        const uint8_t* raw = tile->Bits();
        ok = ok && temp.WriteInt32(mode_) && temp.Reserve(4 + Padded4(bound));
        if (!ok) break;
        // The block goes straight behind its size word.
        uint8_t* sizeWord = temp.GetData() + temp.GetSize();
        char* block = reinterpret_cast<char*>(sizeWord + 4);
        int32_t n = kTileBytes;
        if (mode_ == kPackSnappy) {
          size_t length = 0;
          snappy::RawCompress(reinterpret_cast<const char*>(raw), size_t(kTileBytes), block,
                              &length);
          n = int32_t(length);
        } else if (mode_ == kPackLz4) {
          n = LZ4_compress_default(reinterpret_cast<const char*>(raw), block, kTileBytes, bound);
          ok = n > 0;
        } else {
          std::memcpy(block, raw, size_t(kTileBytes));
        }
        StoreLE32(sizeWord, uint32_t(n));
        std::memset(block + n, 0, size_t(Padded4(n) - n));
        ok = ok && temp.SeekBytes(4 + Padded4(n));
      }
    }
  }
  // One write, so the capacity charged stays within 1 KiB of the length.
  ok = ok && stream_.WriteBytes(temp.GetData(), temp.GetSize());
  if (!ok) {
    stream_.Clear();
    return false;
  }
  valid_ = true;
  return true;
}

template <class TTiles>
bool CTilePacker<TTiles>::Unpack(TTiles& image) const {
  using TImage = typename TTiles::Image;
  using Depth = TPackDepth<TImage>;
  if (!valid_) return true;
  TCursor in{stream_.GetData(), stream_.GetSize()};
  uint32_t count;
  if (!in.Word(count)) return false;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t c, r, code;
    if (!in.Word(c) || !in.Word(r) || !in.Word(code)) return false;
    const int32_t col = int32_t(c), row = int32_t(r);
    if (code == kCodeMissing) {
      image.FreeTile(col, row);
      continue;
    }
    TImage* tile = image.GetOrCreateTile(col, row);
    if (!tile) return false;
    char* pixels = reinterpret_cast<char*>(tile->Bits());
    if (code == kCodeUniform) {
      const uint8_t* value = in.Block(4);
      if (!value) return false;
      const uint32_t v = Depth::kValueBytes == 4 ? LoadLE32(value) : value[0];
      if (!Depth::Valid(v)) return false;
      Depth::Fill(*tile, v);
      continue;
    }
    if (code != kCodeStored && code != kCodeLz4 && code != kCodeSnappy) continue;
    uint32_t size;
    if (!in.Word(size)) return false;
    const char* block = reinterpret_cast<const char*>(in.Block(size));
    if (!block) return false;
    if (code == kCodeStored) {
      if (size != uint32_t(kTileBytes)) return false;
      std::memcpy(pixels, block, size_t(kTileBytes));
    } else if (code == kCodeLz4) {
      if (LZ4_decompress_safe(block, pixels, int(size), kTileBytes) != kTileBytes) return false;
    } else {
      size_t length = 0;
      if (!snappy::GetUncompressedLength(block, size, &length) || length != size_t(kTileBytes) ||
          !snappy::RawUncompress(block, size, pixels))
        return false;
    }
  }
  return true;
}

template class CTilePacker<CImageTile32>;
template class CTilePacker<CImageTile8>;
template class CTilePacker<CImageTile1>;

}  // namespace gesk
