#pragma once

// A plain, slow second reading of the snapshot stream: the bytes a packer
// writes for a rectangle of tiles, the memory it is charged for them, and
// what unpacking such a stream does to an image. Written apart from the
// packer so the two can be compared.

#include <lz4.h>
#include <snappy.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk::packref {

inline int TileBytes(const CImageTile32&) { return 65536; }
inline int TileBytes(const CImageTile8&) { return 16384; }
inline int TileBytes(const CImageTile1&) { return 2048; }

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PadTo4(std::vector<uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// The uniform value of a tile as the stream holds it (4 bytes for 32bpp,
// 1 byte otherwise), or false when the tile has more than one value.
inline bool Uniform(const CImage32& t, std::vector<uint8_t>& value) {
  const uint8_t* b = t.Bits();
  for (int i = 4; i < 65536; ++i)
    if (b[i] != b[i % 4]) return false;
  value.assign(b, b + 4);
  return true;
}
inline bool Uniform(const CImage8& t, std::vector<uint8_t>& value) {
  const uint8_t* b = t.Bits();
  for (int i = 1; i < 16384; ++i)
    if (b[i] != b[0]) return false;
  value.assign(1, b[0]);
  return true;
}
inline bool Uniform(const CImage1& t, std::vector<uint8_t>& value) {
  const uint8_t* b = t.Bits();
  if (b[0] != 0 && b[0] != 0xFF) return false;
  for (int i = 1; i < 2048; ++i)
    if (b[i] != b[0]) return false;
  value.assign(1, b[0] ? 1 : 0);
  return true;
}

// The stream for `rect` of `image`; modes 0 (stored), 2 (LZ4) and 3 (snappy).
template <class TTile>
std::vector<uint8_t> Pack(const TTile& image, NRECT rect, int mode) {
  rect.AlignToGridXY(128, 128);
  rect.DivideBy(128);
  std::vector<uint8_t> out;
  Put32(out, static_cast<uint32_t>(rect.width * rect.height));
  const int bytes = TileBytes(image);
  for (int r = rect.y; r < rect.y + rect.height; ++r) {
    for (int c = rect.x; c < rect.x + rect.width; ++c) {
      Put32(out, static_cast<uint32_t>(c));
      Put32(out, static_cast<uint32_t>(r));
      const bool inGrid = c >= 0 && r >= 0 && c < image.TileCols() && r < image.TileRows();
      const auto* tile = inGrid ? image.GetTile(c, r) : nullptr;
      if (tile == nullptr) {
        Put32(out, 128);
        continue;
      }
      std::vector<uint8_t> value;
      if (Uniform(*tile, value)) {
        Put32(out, 255);
        out.insert(out.end(), value.begin(), value.end());
        PadTo4(out);
        continue;
      }
      Put32(out, static_cast<uint32_t>(mode));
      if (mode == 0) {
        Put32(out, static_cast<uint32_t>(bytes));
        out.insert(out.end(), tile->Bits(), tile->Bits() + bytes);
      } else if (mode == 2) {
        std::vector<char> packed(size_t(LZ4_compressBound(bytes)));
        const int n = LZ4_compress_default(reinterpret_cast<const char*>(tile->Bits()),
                                           packed.data(), bytes, int(packed.size()));
        Put32(out, static_cast<uint32_t>(n));
        out.insert(out.end(), packed.begin(), packed.begin() + n);
      } else {
        std::string packed;
        snappy::Compress(reinterpret_cast<const char*>(tile->Bits()), bytes, &packed);
        Put32(out, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
      }
      PadTo4(out);
    }
  }
  return out;
}

// Memory charged for a stream of `length` bytes: the capacity of a stream
// growing in 1024-byte steps that received it in one write.
inline int64_t Charged(size_t length) {
  if (length < 1024) return 1024;
  return (static_cast<int64_t>(length) / 1024 + 1) * 1024;
}

inline uint32_t Get32(const std::vector<uint8_t>& s, size_t& pos) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(s[pos + i]) << (8 * i);
  pos += 4;
  return v;
}

// The records of a well-formed stream, each as its bytes, by row and column.
inline std::map<std::pair<int, int>, std::vector<uint8_t>> Records(const std::vector<uint8_t>& s) {
  std::map<std::pair<int, int>, std::vector<uint8_t>> records;
  size_t pos = 0;
  const uint32_t n = Get32(s, pos);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t start = pos;
    const int c = static_cast<int32_t>(Get32(s, pos));
    const int r = static_cast<int32_t>(Get32(s, pos));
    const uint32_t code = Get32(s, pos);
    if (code == 255) pos += 4;
    if (code == 0 || code == 2 || code == 3) {
      const uint32_t size = Get32(s, pos);
      pos = (pos + size + 3) / 4 * 4;
    }
    records.emplace(std::pair(r, c),
                    std::vector<uint8_t>(s.begin() + long(start), s.begin() + long(pos)));
  }
  return records;
}

// A well-formed stream as packed against a base: each record of tile bytes
// that the base holds alike for its cell becomes a 12-byte record of code 1.
inline std::vector<uint8_t> AgainstBase(const std::vector<uint8_t>& s,
                                        const std::vector<uint8_t>& base) {
  const auto inBase = Records(base);
  std::vector<uint8_t> out(s.begin(), s.begin() + 4);
  for (const auto& [cell, record] : Records(s)) {
    size_t at = 8;
    const uint32_t code = Get32(record, at);
    const auto same = inBase.find(cell);
    if (code != 128 && code != 255 && same != inBase.end() && same->second == record) {
      out.insert(out.end(), record.begin(), record.begin() + 8);
      Put32(out, 1);
    } else {
      out.insert(out.end(), record.begin(), record.end());
    }
  }
  return out;
}

// Applies a well-formed stream to `image` record by record.
template <class TTile>
void Unpack(const std::vector<uint8_t>& s, TTile& image) {
  size_t pos = 0;
  const uint32_t n = Get32(s, pos);
  const int bytes = TileBytes(image);
  for (uint32_t i = 0; i < n; ++i) {
    const int c = static_cast<int32_t>(Get32(s, pos));
    const int r = static_cast<int32_t>(Get32(s, pos));
    const uint32_t code = Get32(s, pos);
    const bool inGrid = c >= 0 && r >= 0 && c < image.TileCols() && r < image.TileRows();
    if (code == 128) {
      if (inGrid && image.GetTile(c, r) != nullptr) image.FreeTile(c, r);
      continue;
    }
    if (!inGrid) return;
    auto* tile = image.GetOrCreateTile(c, r);
    uint8_t* dst = tile->Bits();
    if (code == 255) {
      if (bytes == 65536) {
        for (int k = 0; k < 65536; ++k) dst[k] = s[pos + k % 4];
        pos += 4;
      } else if (bytes == 16384) {
        std::memset(dst, s[pos], 16384);
        pos = (pos + 1 + 3) / 4 * 4;
      } else {
        std::memset(dst, s[pos] ? 0xFF : 0x00, 2048);
        pos = (pos + 1 + 3) / 4 * 4;
      }
      continue;
    }
    const uint32_t size = Get32(s, pos);
    if (code == 0) {
      std::memcpy(dst, &s[pos], size);
    } else if (code == 2) {
      LZ4_decompress_safe(reinterpret_cast<const char*>(&s[pos]), reinterpret_cast<char*>(dst),
                          int(size), bytes);
    } else {
      std::string raw;
      snappy::Uncompress(reinterpret_cast<const char*>(&s[pos]), size, &raw);
      std::memcpy(dst, raw.data(), raw.size());
    }
    pos = (pos + size + 3) / 4 * 4;
  }
}

// Same size, same present cells, same bytes in each.
template <class TTile>
bool SameTiles(const TTile& a, const TTile& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const int bytes = TileBytes(a);
  for (int r = 0; r < a.TileRows(); ++r)
    for (int c = 0; c < a.TileCols(); ++c) {
      const auto* ta = a.GetTile(c, r);
      const auto* tb = b.GetTile(c, r);
      if ((ta == nullptr) != (tb == nullptr)) return false;
      if (ta && std::memcmp(ta->Bits(), tb->Bits(), bytes) != 0) return false;
    }
  return true;
}

}  // namespace gesk::packref
