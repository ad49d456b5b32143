#pragma once

// Plain restatements of the layer pixel streams and the time hash for the
// differential tests, on tile maps and byte vectors; zlib only for the tile
// payloads, MD5 written out here.
//
// Where the format leaves room, this reads it so:
// - Tile stream reading: a length of 1 to 3 bytes is malformed (false); the
//   tile is looked up (and created) after its record header is complete and
//   its (x, y) lies in the grid; the data block of S bytes must lie inside
//   the buffer, also for a record whose flag is not 0 (it is skipped). The
//   zero padding after the last record's data may be missing. The zlib data
//   must hold one complete stream inflating to at most the raw tile size
//   (bytes after the stream's end inside S are not looked at); a shorter
//   result fills the front of the tile and is accepted. The contents of the tile whose data failed
//   are not compared.
// - Row stream reading: every record needs 4 + R bytes; records whose row is
//   outside the image are skipped; on success tiles with only zeros (at
//   32 bits: only alpha 0) are freed; on failure the rows before stay and nothing is freed.
// - Bytes of a row record past the image width are not compared (nor the
//   spare bits of a 1-bit row's last byte).

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gesk::streamref {

using Bytes = std::vector<uint8_t>;

// A tiled image: cols x rows tiles of 128 x 128, raw tile bytes per depth.
struct Tiles {
  int width = 0, height = 0, bpp = 32;         // bpp 32, 8 or 1
  std::map<std::pair<int, int>, Bytes> tiles;  // key (row, col) so iteration is row-major
  int Cols() const { return (width + 127) / 128; }
  int Rows() const { return (height + 127) / 128; }
  size_t TileBytes() const { return bpp == 32 ? 65536 : bpp == 8 ? 16384 : 2048; }
  // Pixel value: 32-bit BGRA word (little endian), 8-bit byte, bit.
  uint32_t Get(int x, int y) const {
    auto it = tiles.find({y / 128, x / 128});
    if (it == tiles.end()) return 0;
    const Bytes& t = it->second;
    const int tx = x % 128, ty = y % 128;
    if (bpp == 32) {
      const uint8_t* p = &t[(size_t(ty) * 128 + tx) * 4];
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    if (bpp == 8) return t[size_t(ty) * 128 + tx];
    return (t[size_t(ty) * 16 + tx / 8] >> (tx & 7)) & 1;
  }
  void Set(int x, int y, uint32_t v) {
    Bytes& t = tiles[{y / 128, x / 128}];
    if (t.empty()) t.assign(TileBytes(), 0);
    const int tx = x % 128, ty = y % 128;
    if (bpp == 32) {
      uint8_t* p = &t[(size_t(ty) * 128 + tx) * 4];
      for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
    } else if (bpp == 8) {
      t[size_t(ty) * 128 + tx] = uint8_t(v);
    } else {
      uint8_t& b = t[size_t(ty) * 16 + tx / 8];
      b = uint8_t((b & ~(1 << (tx & 7))) | ((v & 1) << (tx & 7)));
    }
  }
};

inline void PutU32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline Bytes Deflate(const Bytes& raw) {
  uLongf n = compressBound(raw.size());
  Bytes out(n);
  compress2(out.data(), &n, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
  out.resize(n);
  return out;
}

inline Bytes WriteTileStream(const Tiles& t) {
  Bytes b;
  PutU32(b, uint32_t(t.tiles.size()));
  if (t.tiles.empty()) return b;
  PutU32(b, 128);
  for (auto& [key, raw] : t.tiles) {
    PutU32(b, uint32_t(key.second));
    PutU32(b, uint32_t(key.first));
    PutU32(b, 0);
    Bytes z = Deflate(raw);
    PutU32(b, uint32_t(z.size()));
    b.insert(b.end(), z.begin(), z.end());
    while (b.size() % 4) b.push_back(0);
  }
  return b;
}

// failedTile: the tile whose data failed (its contents are not compared), or (-1, -1).
inline bool ReadTileStream(Tiles& t, const uint8_t* buf, size_t L,
                           std::pair<int, int>* failedTile = nullptr) {
  if (failedTile) *failedTile = {-1, -1};
  if (L == 0) return true;
  if (L < 4) return false;
  const uint32_t N = GetU32(buf);
  if (N == 0) return true;
  if (L < 8) return false;
  if (GetU32(buf + 4) != 128) return false;
  size_t p = 8;
  for (uint32_t i = 0; i < N; ++i) {
    if (L - p < 16 || p > L) return false;
    const uint32_t x = GetU32(buf + p), y = GetU32(buf + p + 4), flag = GetU32(buf + p + 8),
                   S = GetU32(buf + p + 12);
    if (x >= uint32_t(t.Cols()) || y >= uint32_t(t.Rows())) return false;
    Bytes& tile = t.tiles[{int(y), int(x)}];
    if (tile.empty()) tile.assign(t.TileBytes(), 0);
    if (uint64_t(S) > L - p - 16) {
      if (failedTile) *failedTile = {int(y), int(x)};
      return false;
    }
    if (flag == 0) {
      z_stream z{};
      inflateInit(&z);
      z.next_in = const_cast<uint8_t*>(buf + p + 16);
      z.avail_in = S;
      z.next_out = tile.data();
      z.avail_out = uInt(tile.size());
      const int rc = inflate(&z, Z_FINISH);
      const bool good = rc == Z_STREAM_END;
      inflateEnd(&z);
      if (!good) {
        if (failedTile) *failedTile = {int(y), int(x)};
        return false;
      }
    }
    p += (16 + uint64_t(S) + 3) / 4 * 4;
  }
  return true;
}

inline int W64(int width) { return (width + 63) / 64 * 64; }
inline int RowStreamBytes(int bpp, int width) {
  return bpp == 32 ? 4 * W64(width) : bpp == 8 ? W64(width) : W64(width) / 8;
}

// Row of pixels 0..width-1 as the stream's bytes (the first bytes of R).
inline Bytes RowBytes(const Tiles& t, int y) {
  const int R = RowStreamBytes(t.bpp, t.width);
  Bytes row(R, 0);
  for (int x = 0; x < t.width; ++x) {
    const uint32_t v = t.Get(x, y);
    if (t.bpp == 32) {
      for (int k = 0; k < 4; ++k) row[size_t(x) * 4 + k] = uint8_t(v >> (8 * k));
    } else if (t.bpp == 8) {
      row[x] = uint8_t(v);
    } else if (v) {
      row[x / 8] |= uint8_t(1 << (x & 7));
    }
  }
  return row;
}

// Number of meaningful bytes of a row record (those covering pixels < width).
inline size_t DefinedBytes(int bpp, int width) {
  return bpp == 32 ? size_t(width) * 4 : bpp == 8 ? size_t(width) : size_t(width) / 8;
}

inline bool RowHasTile(const Tiles& t, int y) {
  for (int c = 0; c < t.Cols(); ++c)
    if (t.tiles.count({y / 128, c})) return true;
  return false;
}

inline Bytes WriteRowStream(const Tiles& t) {
  Bytes b;
  for (int y = 0; y < t.height; ++y) {
    if (!RowHasTile(t, y)) continue;
    PutU32(b, uint32_t(y));
    Bytes row = RowBytes(t, y);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

inline bool ReadRowStream(Tiles& t, const uint8_t* buf, size_t L) {
  if (L == 0) return true;
  const size_t R = size_t(RowStreamBytes(t.bpp, t.width));
  size_t p = 0;
  for (;;) {
    if (L - p < R + 4) return false;
    const uint32_t y = GetU32(buf + p);
    const uint8_t* row = buf + p + 4;
    if (y < uint32_t(t.height)) {
      for (int x = 0; x < t.width; ++x) {
        uint32_t v;
        if (t.bpp == 32)
          v = GetU32(row + size_t(x) * 4);
        else if (t.bpp == 8)
          v = row[x];
        else
          v = (row[x / 8] >> (x & 7)) & 1;
        // a pixel is stored when its tile exists or the value is not 0
        if (v || t.tiles.count({int(y) / 128, x / 128})) t.Set(x, int(y), v);
      }
    }
    p += R + 4;
    if (p == L) {
      for (auto it = t.tiles.begin(); it != t.tiles.end();) {
        // a 32-bit tile counts as empty when it is fully transparent, as the
        // tiled images take it everywhere
        bool zero = true;
        for (size_t k = 0; k < it->second.size(); ++k)
          if (t.bpp != 32 || k % 4 == 3) zero = zero && it->second[k] == 0;
        it = zero ? t.tiles.erase(it) : std::next(it);
      }
      return true;
    }
  }
}

// ---- MD5 (RFC 1321), written out --------------------------------------

inline std::string Md5Hex(const std::string& text) {
  static const uint32_t K[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
      0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
      0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
      0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
      0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
      0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
      0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
      0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
      0xeb86d391};
  static const int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  Bytes m(text.begin(), text.end());
  const uint64_t bits = uint64_t(m.size()) * 8;
  m.push_back(0x80);
  while (m.size() % 64 != 56) m.push_back(0);
  for (int k = 0; k < 8; ++k) m.push_back(uint8_t(bits >> (8 * k)));
  uint32_t a0 = 0x67452301, b0 = 0xefcdab89, c0 = 0x98badcfe, d0 = 0x10325476;
  for (size_t off = 0; off < m.size(); off += 64) {
    uint32_t M[16];
    for (int k = 0; k < 16; ++k) M[k] = GetU32(&m[off + 4 * k]);
    uint32_t A = a0, B = b0, C = c0, D = d0;
    for (int i = 0; i < 64; ++i) {
      uint32_t F;
      int g;
      if (i < 16)
        F = (B & C) | (~B & D), g = i;
      else if (i < 32)
        F = (D & B) | (~D & C), g = (5 * i + 1) % 16;
      else if (i < 48)
        F = B ^ C ^ D, g = (3 * i + 5) % 16;
      else
        F = C ^ (B | ~D), g = (7 * i) % 16;
      F = F + A + K[i] + M[g];
      A = D, D = C, C = B;
      B = B + ((F << S[i]) | (F >> (32 - S[i])));
    }
    a0 += A, b0 += B, c0 += C, d0 += D;
  }
  std::string hex;
  char buf[3];
  for (uint32_t w : {a0, b0, c0, d0})
    for (int k = 0; k < 4; ++k) {
      std::snprintf(buf, sizeof buf, "%02x", unsigned((w >> (8 * k)) & 0xFF));
      hex += buf;
    }
  return hex;
}

inline std::string MakeTimeHash(const std::string& time) { return Md5Hex(time + "quartz_lemon"); }
inline bool CheckTimeHash(const std::string& time, const std::string& hash) {
  return MakeTimeHash(time) == hash;
}

}  // namespace gesk::streamref
