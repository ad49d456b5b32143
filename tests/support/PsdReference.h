#pragma once

// Plain restatements of the PackBits packets and of the PSD byte layout for
// the differential tests: an encoder, a decoder, the uniform row, a strict
// parser of a written file, a small builder of files for the readers and
// what the layered reader should make of a file.
//
// Where the format leaves room, this reads it so:
// - Encoder: a literal ends at a byte equal to its predecessor, and that byte
//   starts the next packet (so "a b b" is the literal "a b", then the literal
//   "b"); packets hold at most 125 bytes; an empty row gives no packets.
// - Decoder: header -128 is skipped; a packet that would pass the count, or a
//   stream that ends before the count, gives false; true only when the output
//   ends exactly at the count. The bytes before a failure are not compared.
// - Uniform row: n / 120 packets (137, v), then (1 - r, v) for r = n % 120;
//   r = 1 gives the header 0, a one-byte literal.
// - Written file, with the two additions other programs need: a layered
//   file's layer count is written negative (its merged image has alpha), and
//   each record's extra data holds, after the name block, a "8BIM" "luni"
//   block: 32-bit length, then a 32-bit character count and UTF-16BE
//   characters (the parser walks any blocks by their stated length and
//   requires them to end exactly at the extra data's end).
// - Layer info length = from the count to the byte before the global mask
//   word (pad byte included); section length = that + 8.
// - Channel length in the record = 2 (compression word) + the bytes after it.
// - A name of 256 bytes or more is cut to 255 bytes at a character boundary.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace gesk::psdref {

using Bytes = std::vector<uint8_t>;

inline Bytes PackBitsEncode(const uint8_t* row, int n) {
  Bytes out;
  int i = 0;
  while (i < n) {
    const uint8_t b = row[i];
    const bool run = i + 1 < n && row[i + 1] == b;
    int L = 1;
    if (run) {
      while (i + L < n && L < 125 && row[i + L] == row[i + L - 1]) ++L;
      out.push_back(uint8_t(int8_t(1 - L)));
      out.push_back(b);
    } else {
      while (i + L < n && L < 125 && row[i + L] != row[i + L - 1]) ++L;
      out.push_back(uint8_t(L - 1));
      for (int k = 0; k < L; ++k) out.push_back(row[i + k]);
    }
    i += L;
  }
  return out;
}

inline Bytes PackBitsUniformRow(int n, uint8_t v) {
  Bytes out;
  for (int k = 0; k < n / 120; ++k) out.push_back(137), out.push_back(v);
  const int r = n % 120;
  if (r) out.push_back(uint8_t(int8_t(1 - r))), out.push_back(v);
  return out;
}

// Decodes from in[pos..end) until count bytes; pos advances past what was read.
inline bool PackBitsDecode(const uint8_t* in, size_t end, size_t& pos, Bytes& out, size_t count) {
  out.clear();
  while (out.size() < count) {
    if (pos >= end) return false;
    const int h = int8_t(in[pos++]);
    if (h == -128) continue;
    if (h < 0) {
      if (pos >= end) return false;
      const uint8_t b = in[pos++];
      if (out.size() + size_t(1 - h) > count) return false;
      out.insert(out.end(), size_t(1 - h), b);
    } else {
      if (out.size() + size_t(h + 1) > count) return false;
      if (pos + size_t(h + 1) > end) return false;
      out.insert(out.end(), in + pos, in + pos + h + 1);
      pos += h + 1;
    }
  }
  return true;
}

// ---- reading helpers -----------------------------------------------------

struct Reader {
  const Bytes& b;
  size_t p = 0;
  bool ok = true;
  explicit Reader(const Bytes& bytes) : b(bytes) {}
  bool Need(size_t n) {
    if (!ok || p + n > b.size()) ok = false;
    return ok;
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v =
        (uint32_t(b[p]) << 24) | (uint32_t(b[p + 1]) << 16) | (uint32_t(b[p + 2]) << 8) | b[p + 3];
    p += 4;
    return v;
  }
  int32_t I32() { return int32_t(U32()); }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t((b[p] << 8) | b[p + 1]);
    p += 2;
    return v;
  }
  int16_t I16() { return int16_t(U16()); }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return b[p++];
  }
  std::string Str(size_t n) {
    if (!Need(n)) return {};
    std::string s(b.begin() + p, b.begin() + p + n);
    p += n;
    return s;
  }
};

struct Resource {
  uint16_t id;
  std::string name;
  Bytes data;
};

struct Channel {
  int16_t id;
  uint32_t length;  // as recorded
  uint16_t compression;
  Bytes data;  // decoded, w*h bytes
  std::vector<uint16_t> rowCounts;
};

struct Layer {
  int32_t top, left, bottom, right;
  std::vector<Channel> channels;
  std::string key;
  uint8_t opacity, clipping, flags, filler;
  uint32_t extraLength;
  std::string name;            // Pascal bytes
  std::u16string unicodeName;  // from "luni", when present
  bool hasLuni = false;
};

struct File {
  uint16_t version, channels, depth, mode;
  uint32_t height, width;
  std::vector<Resource> resources;
  uint32_t resourcesLength;
  uint32_t layerSectionLength = 0, layerInfoLength = 0;
  int16_t rawLayerCount = 0;
  std::vector<Layer> layers;
  uint16_t compositeCompression;
  std::vector<Bytes> composite;  // decoded channels, rows of rowBytes
  std::vector<uint16_t> compositeRowCounts;
  size_t compositeRowBytes = 0;
};

// Strict parse of a file as the writer lays it out; error names the first
// departure. Every length and count must match exactly.
inline std::optional<File> Parse(const Bytes& bytes, std::string& error) {
  Reader r(bytes);
  File f{};
  auto fail = [&](const std::string& e) {
    error = e;
    return std::optional<File>();
  };
  if (r.Str(4) != "8BPS") return fail("signature");
  f.version = r.U16();
  for (int i = 0; i < 6; ++i)
    if (r.U8() != 0) return fail("reserved");
  f.channels = r.U16();
  f.height = r.U32();
  f.width = r.U32();
  f.depth = r.U16();
  f.mode = r.U16();
  if (r.U32() != 0) return fail("colour mode data");
  f.resourcesLength = r.U32();
  const size_t resEnd = r.p + f.resourcesLength;
  while (r.ok && r.p < resEnd) {
    if (r.Str(4) != "8BIM") return fail("resource signature");
    Resource res;
    res.id = r.U16();
    const uint8_t nl = r.U8();
    res.name = r.Str(nl);
    if (((1 + nl) & 1) && r.U8() != 0) return fail("resource name pad");
    const uint32_t size = r.U32();
    if (!r.Need(size)) return fail("resource data");
    res.data.assign(bytes.begin() + r.p, bytes.begin() + r.p + size);
    r.p += size;
    if ((size & 1) && r.U8() != 0) return fail("resource data pad");
    f.resources.push_back(res);
  }
  if (!r.ok || r.p != resEnd) return fail("resource section length");
  const size_t S = r.p;
  f.layerSectionLength = r.U32();
  if (f.layerSectionLength != 0) {
    f.layerInfoLength = r.U32();
    const size_t infoStart = r.p;
    f.rawLayerCount = r.I16();
    const int count = f.rawLayerCount < 0 ? -f.rawLayerCount : f.rawLayerCount;
    for (int i = 0; i < count; ++i) {
      Layer L{};
      L.top = r.I32(), L.left = r.I32(), L.bottom = r.I32(), L.right = r.I32();
      const int nc = r.U16();
      for (int c = 0; c < nc; ++c) {
        Channel ch{};
        ch.id = r.I16();
        ch.length = r.U32();
        L.channels.push_back(ch);
      }
      if (r.Str(4) != "8BIM") return fail("blend signature");
      L.key = r.Str(4);
      L.opacity = r.U8(), L.clipping = r.U8(), L.flags = r.U8(), L.filler = r.U8();
      L.extraLength = r.U32();
      const size_t extraEnd = r.p + L.extraLength;
      if (r.U32() != 0) return fail("layer mask");
      if (r.U32() != 0) return fail("blending ranges");
      const size_t nameStart = r.p;
      const uint8_t nl = r.U8();
      L.name = r.Str(nl);
      while ((r.p - nameStart) % 4) {
        if (r.U8() != 0) return fail("name pad");
      }
      while (r.ok && r.p < extraEnd) {
        if (r.Str(4) != "8BIM") return fail("extra block signature");
        const std::string key = r.Str(4);
        const uint32_t len = r.U32();
        const size_t blockEnd = r.p + len;
        if (key == "luni") {
          L.hasLuni = true;
          const uint32_t chars = r.U32();
          for (uint32_t k = 0; k < chars; ++k) L.unicodeName.push_back(char16_t(r.U16()));
          if (r.p > blockEnd) return fail("luni length");
        }
        r.p = blockEnd;
      }
      if (!r.ok || r.p != extraEnd) return fail("extra length");
      f.layers.push_back(L);
    }
    for (auto& L : f.layers) {
      const int64_t w = int64_t(L.right) - L.left, h = int64_t(L.bottom) - L.top;
      for (auto& ch : L.channels) {
        const size_t start = r.p;
        ch.compression = r.U16();
        if (ch.compression == 0) {
          if (!r.Need(size_t(w * h))) return fail("raw channel");
          ch.data.assign(bytes.begin() + r.p, bytes.begin() + r.p + w * h);
          r.p += w * h;
        } else if (ch.compression == 1) {
          size_t sum = 0;
          for (int64_t y = 0; y < h; ++y)
            ch.rowCounts.push_back(r.U16()), sum += ch.rowCounts.back();
          for (int64_t y = 0; y < h; ++y) {
            Bytes row;
            size_t p = r.p;
            if (!PackBitsDecode(bytes.data(), std::min(bytes.size(), r.p + ch.rowCounts[y]), p, row,
                                size_t(w)))
              return fail("packbits row");
            if (p != r.p + ch.rowCounts[y]) return fail("row count");
            r.p = p;
            ch.data.insert(ch.data.end(), row.begin(), row.end());
          }
          (void)sum;
        } else {
          return fail("channel compression");
        }
        if (!r.ok || r.p - start != ch.length) return fail("channel length");
      }
    }
    if (r.p & 1) {
      if (r.U8() != 0) return fail("section pad");
    }
    if (r.U32() != 0) return fail("global mask");
    const size_t E = r.p;
    if (!r.ok || f.layerSectionLength != E - S - 4) return fail("section length");
    if (f.layerInfoLength != E - S - 12) return fail("layer info length");
    (void)infoStart;
  }
  f.compositeCompression = r.U16();
  const int nch = f.channels;
  f.compositeRowBytes = f.depth == 1 ? (f.width + 7) / 8 : f.width;
  if (f.compositeCompression == 1) {
    for (size_t k = 0; k < size_t(nch) * f.height; ++k) f.compositeRowCounts.push_back(r.U16());
  }
  size_t k = 0;
  for (int c = 0; c < nch; ++c) {
    Bytes ch;
    for (uint32_t y = 0; y < f.height; ++y, ++k) {
      if (f.compositeCompression == 1) {
        Bytes row;
        size_t p = r.p;
        if (!PackBitsDecode(bytes.data(), std::min(bytes.size(), r.p + f.compositeRowCounts[k]), p,
                            row, f.compositeRowBytes))
          return fail("composite packbits");
        if (p != r.p + f.compositeRowCounts[k]) return fail("composite row count");
        r.p = p;
        ch.insert(ch.end(), row.begin(), row.end());
      } else {
        if (!r.Need(f.compositeRowBytes)) return fail("composite raw");
        ch.insert(ch.end(), bytes.begin() + r.p, bytes.begin() + r.p + f.compositeRowBytes);
        r.p += f.compositeRowBytes;
      }
    }
    f.composite.push_back(ch);
  }
  if (!r.ok) return fail("truncated");
  if (r.p != bytes.size()) return fail("trailing bytes");
  return f;
}

// Expected resource blocks.
inline Bytes ResolutionBlock(int dpi) {
  Bytes b = {'8', 'B', 'I', 'M', 0x03, 0xED, 10};
  for (char c : std::string("Resolution")) b.push_back(uint8_t(c));
  b.push_back(0);
  auto u32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  };
  u32(16);
  u32(uint32_t(dpi) << 16), u16(1), u16(2), u32(uint32_t(dpi) << 16), u16(1), u16(2);
  return b;
}

inline Bytes TargetLayerBlock(int index) {
  Bytes b = {'8', 'B', 'I', 'M', 0x04, 0x00, 11};
  for (char c : std::string("TargetLayer")) b.push_back(uint8_t(c));
  b.insert(b.end(), {0, 0, 0, 2, uint8_t(index >> 8), uint8_t(index)});
  return b;
}

// ---- a builder of files for the readers ---------------------------------

struct BuildLayer {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<int16_t> ids = {0, 1, 2, -1};
  std::vector<Bytes> data;  // one per id, w*h bytes
  std::string key = "norm";
  uint8_t opacity = 255, clipping = 0, flags = 8;
  std::string name;
  bool packbits = true;
};

struct Builder {
  static void U32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  }
  static void U16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
  }
  static void Put(Bytes& b, const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); }

  static Bytes Channel(const Bytes& data, int w, int h, bool packbits) {
    Bytes out;
    if (!packbits) {
      U16(out, 0);
      Put(out, data);
      return out;
    }
    U16(out, 1);
    std::vector<Bytes> rows;
    for (int y = 0; y < h; ++y) rows.push_back(PackBitsEncode(data.data() + size_t(y) * w, w));
    for (auto& row : rows) U16(out, uint16_t(row.size()));
    for (auto& row : rows) Put(out, row);
    return out;
  }

  // mode 3 with 3 or 4 channels, 1 with 1 channel, 0 with 1 channel (depth 1).
  static Bytes Build(int width, int height, int mode, int channels,
                     const std::vector<Bytes>& composite, const std::vector<BuildLayer>& layers,
                     const Bytes& resources, bool negativeCount, const Bytes& palette = {}) {
    Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    U16(b, uint16_t(channels));
    U32(b, uint32_t(height));
    U32(b, uint32_t(width));
    U16(b, mode == 0 ? 1 : 8);
    U16(b, uint16_t(mode));
    U32(b, uint32_t(palette.size()));
    Put(b, palette);
    U32(b, uint32_t(resources.size()));
    Put(b, resources);
    if (layers.empty()) {
      U32(b, 0);
    } else {
      Bytes info;
      U16(info, uint16_t(int16_t(negativeCount ? -int(layers.size()) : int(layers.size()))));
      std::vector<std::vector<Bytes>> chans;
      for (auto& L : layers) {
        const int w = L.right - L.left, h = L.bottom - L.top;
        std::vector<Bytes> cs;
        for (size_t c = 0; c < L.ids.size(); ++c) {
          Bytes data = w * h > 0 ? Channel(L.data[c], w, h, L.packbits) : Bytes{0, 0};
          cs.push_back(data);
        }
        chans.push_back(cs);
        U32(info, uint32_t(L.top)), U32(info, uint32_t(L.left)), U32(info, uint32_t(L.bottom)),
            U32(info, uint32_t(L.right));
        U16(info, uint16_t(L.ids.size()));
        for (size_t c = 0; c < L.ids.size(); ++c)
          U16(info, uint16_t(L.ids[c])), U32(info, uint32_t(cs[c].size()));
        info.insert(info.end(), {'8', 'B', 'I', 'M'});
        for (char c : L.key) info.push_back(uint8_t(c));
        info.insert(info.end(), {L.opacity, L.clipping, L.flags, 0});
        Bytes name = {uint8_t(L.name.size())};
        for (char c : L.name) name.push_back(uint8_t(c));
        while (name.size() % 4) name.push_back(0);
        U32(info, uint32_t(8 + name.size()));
        U32(info, 0), U32(info, 0);
        Put(info, name);
      }
      for (auto& cs : chans)
        for (auto& c : cs) Put(info, c);
      if (info.size() & 1) info.push_back(0);
      U32(b, uint32_t(info.size() + 8));
      U32(b, uint32_t(info.size()));
      Put(b, info);
      U32(b, 0);
    }
    // composite, PackBits
    const int rowBytes = mode == 0 ? (width + 7) / 8 : width;
    U16(b, 1);
    std::vector<Bytes> rows;
    for (int c = 0; c < channels; ++c)
      for (int y = 0; y < height; ++y)
        rows.push_back(PackBitsEncode(composite[c].data() + size_t(y) * rowBytes, rowBytes));
    for (auto& row : rows) U16(b, uint16_t(row.size()));
    for (auto& row : rows) Put(b, row);
    return b;
  }
};

}  // namespace gesk::psdref

namespace gesk::psdref {

// ---- what the layered reader should make of a file -----------------------
//
// Refused (nullopt) for a colour mode of 4 or more, a version
// other than 1, a depth other than 8 (1 for Bitmap), a side of 0 or over
// 32760, more than 256 layers, a layer rectangle of negative extent or of a
// side over 32760, a channel compression other than 0 and 1, a broken
// PackBits stream in a layer channel, and any read past the end of the
// file; a file with layers also needs its composite whole (raw or PackBits,
// the bytes its row counts name). A palette longer than 768 bytes is read for its first 768 and the
// rest skipped. The resource walk ends at the section's end or at a block
// that is not "8BIM" or does not fit; reading goes on at the section's end.

struct ReadLayer {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint32_t> argb;  // width*height, 0xAARRGGBB, placed at (left, top) in the canvas
  int mode = 0, opacity = 255;
  bool clipping = false, protect = false, visible = true;
  std::string name;
};

struct ReadDoc {
  int width = 0, height = 0, mode = 0, channels = 0;
  int dpi = -1, target = -1;
  std::vector<ReadLayer> layers;  // bottom first; empty when the composite makes the layer
  std::vector<Bytes> composite;   // decoded composite channels (layerless files)
};

inline std::optional<ReadDoc> Read(const Bytes& bytes) {
  Reader r(bytes);
  ReadDoc d;
  r.Str(4);
  const uint16_t version = r.U16();
  r.Str(6);
  d.channels = r.U16();
  d.height = int(r.U32());
  d.width = int(r.U32());
  const uint16_t depth = r.U16();
  d.mode = r.U16();
  if (!r.ok || d.mode >= 4 || version != 1) return std::nullopt;
  if (depth != (d.mode == 0 ? 1 : 8)) return std::nullopt;
  if (d.width <= 0 || d.height <= 0 || d.width > 32760 || d.height > 32760) return std::nullopt;
  const uint32_t cmLen = r.U32();
  if (!r.Need(cmLen)) return std::nullopt;
  Bytes palette(bytes.begin() + r.p, bytes.begin() + r.p + std::min<uint32_t>(cmLen, 768));
  r.p += cmLen;
  const uint32_t resLen = r.U32();
  if (!r.Need(resLen)) return std::nullopt;
  const size_t resEnd = r.p + resLen;
  while (r.p < resEnd) {
    if (resEnd - r.p < 4 || r.Str(4) != "8BIM") break;
    if (resEnd - r.p < 3) break;
    const uint16_t id = r.U16();
    const uint8_t nl = r.U8();
    size_t skip = nl + ((1 + nl) & 1);
    if (resEnd - r.p < skip + 4) break;
    r.p += skip;
    const uint32_t size = r.U32();
    if (resEnd - r.p < size) break;
    Reader data(bytes);
    data.p = r.p;
    if (id == 1005 && size >= 12) {
      const uint32_t h = data.U32();
      data.U32();
      const uint32_t v = data.U32();
      d.dpi = int((double(h) + double(v)) / 2 / 65536.0);  // integer part of the mean
    }
    if (id == 1024 && size == 2) d.target = data.U16();
    r.p += size + (size & 1);
    if (r.p > resEnd) break;
  }
  r.p = resEnd;
  const uint32_t L1 = r.U32();
  if (!r.ok || !r.Need(L1)) return std::nullopt;
  const size_t layerEnd = r.p + L1;
  if (L1) {
    const uint32_t L2 = r.U32();
    if (L2) {
      int count = r.I16();
      if (count < 0) count = -count;
      if (count > 256) return std::nullopt;
      struct Rec {
        ReadLayer layer;
        std::vector<int16_t> ids;
      };
      std::vector<Rec> recs;
      for (int i = 0; i < count; ++i) {
        Rec rec;
        const int32_t top = r.I32(), left = r.I32(), bottom = r.I32(), right = r.I32();
        const int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
        if (!r.ok || w < 0 || h < 0 || w > 32760 || h > 32760) return std::nullopt;
        rec.layer.left = left, rec.layer.top = top, rec.layer.width = int(w),
        rec.layer.height = int(h);
        const int nc = r.U16();
        for (int c = 0; c < nc; ++c) rec.ids.push_back(r.I16()), r.U32();
        if (r.Str(4) != "8BIM") break;
        const std::string key = r.Str(4);
        rec.layer.mode = key == "mul " ? 1 : key == "over" ? 4 : key == "scrn" ? 5 : 0;
        rec.layer.opacity = r.U8();
        rec.layer.clipping = r.U8() == 1;
        const uint8_t flags = r.U8();
        r.U8();
        rec.layer.protect = flags & 1;
        rec.layer.visible = !(flags & 2);
        const uint32_t extra = r.U32();
        if (!r.Need(extra)) return std::nullopt;
        const size_t extraEnd = r.p + extra;
        if (extra) {
          r.p += r.U32();
          r.p += r.U32();
          if (r.p >= extraEnd) return std::nullopt;
          const uint8_t nl = r.U8();
          rec.layer.name = r.Str(nl);
        }
        if (!r.ok || r.p > extraEnd) return std::nullopt;
        r.p = extraEnd;
        recs.push_back(rec);
      }
      if (!r.ok) return std::nullopt;
      for (auto& rec : recs) {
        ReadLayer& L = rec.layer;
        const size_t area = size_t(L.width) * L.height;
        L.argb.assign(area, 0);
        const size_t nc = rec.ids.size();
        for (size_t c = 0; c < nc; ++c) {
          const uint16_t comp = r.U16();
          if (!r.ok) return std::nullopt;
          if (area == 0) continue;
          Bytes data;
          if (comp == 0) {
            if (!r.Need(area)) return std::nullopt;
            data.assign(bytes.begin() + r.p, bytes.begin() + r.p + area);
            r.p += area;
          } else if (comp == 1) {
            if (!r.Need(2 * size_t(L.height))) return std::nullopt;
            r.p += 2 * size_t(L.height);
            if (!PackBitsDecode(bytes.data(), bytes.size(), r.p, data, area)) return std::nullopt;
          } else {
            return std::nullopt;
          }
          const int id = rec.ids[c];
          for (size_t k = 0; k < area; ++k) {
            uint32_t& px = L.argb[k];
            const uint32_t v = data[k];
            if (nc >= 3) {
              if (id == 0)
                px = (px & 0xFF00FFFF) | v << 16;
              else if (id == 1)
                px = (px & 0xFFFF00FF) | v << 8;
              else if (id == 2)
                px = (px & 0xFFFFFF00) | v;
              else if (id == -1)
                px = (px & 0x00FFFFFF) | v << 24;
            } else if (nc == 2) {
              if (id == 0)
                px = (px & 0xFF000000) | v << 16 | v << 8 | v;
              else if (id == -1)
                px = (px & 0x00FFFFFF) | v << 24;
            } else {
              px = 0xFF000000 | v << 16 | v << 8 | v;
            }
          }
        }
        if (nc == 3)
          for (auto& px : L.argb) px |= 0xFF000000;
        d.layers.push_back(L);
      }
    }
  }
  r.p = layerEnd;
  if (!d.layers.empty()) {
    // the composite must still be there whole: raw or PackBits, its row
    // counts present and the bytes they name
    const uint16_t comp = r.U16();
    if (!r.ok || comp > 1) return std::nullopt;
    const size_t rows = size_t(d.channels) * d.height;
    const size_t rowBytes = d.mode == 0 ? size_t(d.width + 7) / 8 : size_t(d.width);
    uint64_t total = 0;
    if (comp == 0) {
      total = uint64_t(rowBytes) * rows;
    } else {
      for (size_t k = 0; k < rows; ++k) total += r.U16();
    }
    if (!r.ok || total > bytes.size() - r.p) return std::nullopt;
  }
  if (d.layers.empty()) {
    const uint16_t comp = r.U16();
    if (!r.ok) return std::nullopt;
    const size_t rowBytes = d.mode == 0 ? size_t(d.width + 7) / 8 : size_t(d.width);
    const size_t chBytes = rowBytes * d.height;
    if (comp == 1) {
      if (!r.Need(2 * size_t(d.channels) * d.height)) return std::nullopt;
      r.p += 2 * size_t(d.channels) * d.height;
    }
    for (int c = 0; c < d.channels; ++c) {
      Bytes data;
      if (comp == 1) {
        if (!PackBitsDecode(bytes.data(), bytes.size(), r.p, data, chBytes)) break;
      } else {
        if (!r.Need(chBytes)) return std::nullopt;
        data.assign(bytes.begin() + r.p, bytes.begin() + r.p + chBytes);
        r.p += chBytes;
      }
      d.composite.push_back(data);
    }
    (void)palette;
  }
  return d;
}

}  // namespace gesk::psdref
