#pragma once

// Helpers of the PSD tests: a file's bytes, and where its parts lie (header
// fields, resources, layer records, composite), found with a plain walk of
// the format that the tests can patch files by.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gesk::psd_test {

using Bytes = std::vector<uint8_t>;

inline Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t Be16(const Bytes& b, size_t at) { return uint32_t(b.at(at) << 8 | b.at(at + 1)); }
inline uint32_t Be32(const Bytes& b, size_t at) {
  return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
         b.at(at + 3);
}
inline void PutBe16(Bytes& b, size_t at, uint32_t v) {
  b.at(at) = uint8_t(v >> 8);
  b.at(at + 1) = uint8_t(v);
}
inline void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = uint8_t(v >> (24 - 8 * i));
}

struct TRecord {
  size_t at = 0;  // offset of top
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<int16_t> ids;
  std::vector<uint32_t> lengths;
  std::string key;
  uint8_t opacity = 0, clipping = 0, flags = 0;
  uint32_t extra = 0;
  size_t nameAt = 0;       // the Pascal name's length byte
  uint32_t nameBlock = 0;  // length byte, name and padding
};

struct TLayout {
  uint32_t channels = 0, height = 0, width = 0, depth = 0, mode = 0;
  size_t resourcesAt = 0;  // the first block
  uint32_t resourcesLength = 0;
  size_t sectionAt = 0;  // the layer and mask section's length field
  uint32_t sectionLength = 0, infoLength = 0;
  int32_t count = 0;  // as stored (negative for merged transparency)
  std::vector<TRecord> records;
  size_t channelDataAt = 0;
  size_t imageAt = 0;
};

inline TLayout Layout(const Bytes& b) {
  TLayout l;
  l.channels = Be16(b, 12);
  l.height = Be32(b, 14);
  l.width = Be32(b, 18);
  l.depth = Be16(b, 22);
  l.mode = Be16(b, 24);
  size_t at = 26;
  at += 4 + Be32(b, at);
  l.resourcesLength = Be32(b, at);
  l.resourcesAt = at + 4;
  at += 4 + l.resourcesLength;
  l.sectionAt = at;
  l.sectionLength = Be32(b, at);
  l.imageAt = at + 4 + l.sectionLength;
  if (l.sectionLength == 0) return l;
  l.infoLength = Be32(b, at + 4);
  l.count = int16_t(Be16(b, at + 8));
  at += 10;
  for (int32_t i = 0; i < (l.count < 0 ? -l.count : l.count); ++i) {
    TRecord r;
    r.at = at;
    r.top = int32_t(Be32(b, at));
    r.left = int32_t(Be32(b, at + 4));
    r.bottom = int32_t(Be32(b, at + 8));
    r.right = int32_t(Be32(b, at + 12));
    const uint32_t n = Be16(b, at + 16);
    at += 18;
    for (uint32_t c = 0; c < n; ++c, at += 6) {
      r.ids.push_back(int16_t(Be16(b, at)));
      r.lengths.push_back(Be32(b, at + 2));
    }
    r.key.assign(b.begin() + long(at + 4), b.begin() + long(at + 8));
    r.opacity = b[at + 8];
    r.clipping = b[at + 9];
    r.flags = b[at + 10];
    r.extra = Be32(b, at + 12);
    const size_t extraAt = at + 16;
    size_t p = extraAt;
    p += 4 + Be32(b, p);
    p += 4 + Be32(b, p);
    r.nameAt = p;
    r.nameBlock = (1 + b[p] + 3) / 4 * 4;
    at = extraAt + r.extra;
    l.records.push_back(r);
  }
  l.channelDataAt = at;
  return l;
}

}  // namespace gesk::psd_test
