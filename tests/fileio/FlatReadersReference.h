#pragma once

// Plain, slow models of the flat-image readers, written step by step from the
// rules we follow, to check the fast readers against: what they accept, the
// pixels they deliver and the resolution they report.

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/PixelValue.h"
#include "image/Units.h"

namespace gesk::readref {

using Bytes = std::vector<uint8_t>;

// A decoded picture. depth 32: 0xAARRGGBB; 8: density (255 full ink);
// 1: 1 where the pixel is ink.
struct RefImage {
  bool ok = false;
  int width = 0;
  int height = 0;
  int depth = 0;
  int dpi = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

inline uint32_t Le16(const Bytes& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8); }
inline uint32_t Le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
inline bool Has(const Bytes& b, uint64_t at, uint64_t n) { return at + n <= b.size(); }

inline uint32_t Opaque(int r, int g, int b) {
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

inline uint8_t ReverseBits(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (v & (1 << i)) r |= uint8_t(0x80 >> i);
  return r;
}

// ---------------------------------------------------------------- PNG

// The header and every row after the decoder's transforms: 16-bit samples cut
// to their high byte, samples below 8 bits one per byte, grey below 8 bits
// stretched to 0..255, interlaced files put together. Samples per pixel:
// grey 1, palette 1, RGB 3, grey + alpha 2, RGBA 4.
struct RefPng {
  bool opened = false;  // signature and header
  bool decoded = false;
  int width = 0;
  int height = 0;
  int colorType = 0;
  int bitsPerPixel = 0;  // 8, 24 or 32
  int samples = 0;
  std::vector<uint8_t> palette;  // R, G, B per entry
  std::vector<uint8_t> rows;     // width * samples bytes per row
};

namespace detail {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t at;
};

inline void PngReadFn(png_structp png, png_bytep out, size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > s->size - s->at) png_error(png, "short");
  std::memcpy(out, s->data + s->at, n);
  s->at += n;
}

inline void PngQuiet(png_structp, png_const_charp) {}
[[noreturn]] inline void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Only C objects between setjmp and the calls that may jump out of it.
inline bool PngRun(png_structp png, png_infop info, RefPng* out, png_bytep* rowTable,
                   uint8_t* pixels, int step) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (step == 0) {
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, ct = 0, il = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &ct, &il, nullptr, nullptr);
    out->width = int(w);
    out->height = int(h);
    out->colorType = ct;
    png_set_strip_16(png);
    png_set_packing(png);
    if (ct == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->bitsPerPixel = (ct == 0 || ct == 3) ? 8 : ct == 2 ? 24 : 32;
    out->samples = ct == 2 ? 3 : ct == 4 ? 2 : ct == 6 ? 4 : 1;
    return true;
  }
  for (int y = 0; y < out->height; ++y)
    rowTable[y] = pixels + size_t(y) * size_t(out->width) * size_t(out->samples);
  png_read_image(png, rowTable);
  if (out->colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp plte = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &plte, &n) && plte) {
      out->palette.resize(size_t(n) * 3);
      for (int i = 0; i < n; ++i) {
        out->palette[3 * i] = plte[i].red;
        out->palette[3 * i + 1] = plte[i].green;
        out->palette[3 * i + 2] = plte[i].blue;
      }
    }
  }
  return true;
}

}  // namespace detail

// Sides above this are refused by the decoder's limits.
inline constexpr int kPngSideLimit = 32760;

inline RefPng DecodePng(const Bytes& file) {
  RefPng out;
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) return out;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::PngFail, detail::PngQuiet);
  png_infop info = png_create_info_struct(png);
  png_set_user_limits(png, kPngSideLimit, kPngSideLimit);
  detail::PngSource src{file.data(), file.size(), 0};
  png_set_read_fn(png, &src, detail::PngReadFn);
  if (detail::PngRun(png, info, &out, nullptr, nullptr, 0)) {
    out.opened = true;
    std::vector<png_bytep> table(size_t(out.height));
    out.rows.resize(size_t(out.width) * size_t(out.height) * size_t(out.samples));
    out.decoded = detail::PngRun(png, info, &out, table.data(), out.rows.data(), 1);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

// Into a 32-bit picture: RGB opaque; RGBA as it is; grey + alpha as grey
// with its alpha; palette through a 256-entry table of opaque colours, opaque
// black past the palette's end (transparency chunks never applied); grey as
// opaque grey.
inline RefImage PngTo32(const RefPng& p) {
  RefImage img;
  if (!p.decoded) return img;
  img.ok = true;
  img.width = p.width;
  img.height = p.height;
  img.depth = 32;
  img.dpi = 600;
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    if (p.colorType == PNG_COLOR_TYPE_PALETTE) {
      table[i] = size_t(i) * 3 < p.palette.size()
                     ? Opaque(p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2])
                     : 0xFF000000u;
    } else {
      table[i] = Opaque(i, i, i);
    }
  }
  img.px.resize(size_t(p.width) * size_t(p.height));
  for (size_t i = 0; i < img.px.size(); ++i) {
    const uint8_t* s = &p.rows[i * size_t(p.samples)];
    switch (p.colorType) {
      case PNG_COLOR_TYPE_RGB:
        img.px[i] = Opaque(s[0], s[1], s[2]);
        break;
      case PNG_COLOR_TYPE_RGBA:
        img.px[i] = uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
        break;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        img.px[i] = uint32_t(s[1]) << 24 | uint32_t(s[0]) * 0x010101u;
        break;
      default:
        img.px[i] = table[s[0]];
    }
  }
  return img;
}

// Into an 8-bit density picture (grey PNGs only): value v gives 255 - v.
inline RefImage PngTo8(const RefPng& p) {
  RefImage img;
  if (!p.decoded || p.bitsPerPixel != 8 || p.colorType != PNG_COLOR_TYPE_GRAY) return img;
  img.ok = true;
  img.width = p.width;
  img.height = p.height;
  img.depth = 8;
  img.dpi = 600;
  img.px.resize(p.rows.size());
  for (size_t i = 0; i < p.rows.size(); ++i) img.px[i] = 255u - p.rows[i];
  return img;
}

// ---------------------------------------------------------------- TIFF

inline constexpr int kTiffSideLimit = 32760;

// The little-endian uncompressed subset: 1 bit, 8-bit grey, 8-8-8 RGB. The
// first directory is where the header says, not inside the header. The
// pixels lie in the strips StripOffsets (SHORT or LONG values, in the entry
// when they fit in its four bytes, else at the offset it holds) gives: one
// strip holds every row; with several, each holds RowsPerStrip rows (the
// last one the rest; without the tag, one strip holds them all) and there
// must be offsets for all of them. No strip starts inside the header. `dpi`
// comes in as the caller's value and stays when the file has no resolution.
// Anything outside the subset, a short read or a strip past the file's end
// refuses the file.
inline RefImage ReadTiff(const Bytes& f, int dpiIn) {
  RefImage img;
  img.dpi = dpiIn;
  if (!Has(f, 0, 8) || f[0] != 'I' || f[1] != 'I' || Le16(f, 2) != 42) return img;
  const uint32_t ifd = Le32(f, 4);
  if (ifd < 8 || !Has(f, ifd, 2)) return img;
  const uint32_t n = Le16(f, ifd);
  if (!Has(f, uint64_t(ifd) + 2, uint64_t(n) * 12)) return img;
  uint32_t width = 0, height = 0, compression = 1, photometric = 0, samples = 0, bits = 0;
  uint32_t fillOrder = 1, planar = 1, rowsPerStrip = 0xFFFFFFFF;
  struct Visit {
    uint32_t offset;
    int kind;  // 0 bits list, 1 X resolution, 2 Y resolution, 3 strips
  };
  std::vector<Visit> visits;
  int stripTags = 0;
  uint32_t stripType = 0, stripCount = 0;
  size_t stripField = 0;
  bool hasPhotometric = false;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t e = size_t(ifd) + 2 + size_t(i) * 12;
    const uint32_t tag = Le16(f, e), type = Le16(f, e + 2), count = Le32(f, e + 4);
    const uint32_t value = Le32(f, e + 8);
    // A SHORT lies in the first two bytes of the value field.
    const uint32_t scalar = type == 3 ? value & 0xFFFF : value;
    switch (tag) {
      case 256:
        width = scalar;
        break;
      case 257:
        height = scalar;
        break;
      case 258:
        if (count == 3)
          visits.push_back({value, 0});
        else
          bits = value & 0xFFFF;
        break;
      case 259:
        compression = value & 0xFFFF;
        break;
      case 262:
        photometric = value & 0xFFFF;
        hasPhotometric = true;
        break;
      case 266:
        fillOrder = value & 0xFFFF;
        break;
      case 273:
        ++stripTags;
        stripType = type;
        stripCount = count;
        stripField = e + 8;
        visits.push_back({0, 3});
        break;
      case 277:
        samples = value & 0xFFFF;
        break;
      case 278:
        rowsPerStrip = scalar;
        break;
      case 282:
        visits.push_back({value, 1});
        break;
      case 283:
        visits.push_back({value, 2});
        break;
      case 284:
        planar = value & 0xFFFF;
        break;
      default:
        break;
    }
  }
  if (compression != 1 || stripTags != 1) return img;
  // Layouts whose bytes would be shown as the wrong pixels: bits in the
  // other order, planes apart, palettes and colour models other than grey
  // and RGB, RGB that says it has another number of samples.
  if (fillOrder != 1 || planar != 1) return img;
  int depth = 0;
  if (samples == 1 && bits == 1) depth = 1;
  if (samples == 1 && bits == 8) depth = 8;
  int dpi = dpiIn;
  bool decoded = false;
  for (const Visit& v : visits) {
    if (v.kind == 0) {
      if (!Has(f, v.offset, 6)) return img;
      if (Le16(f, v.offset) == 8 && Le16(f, v.offset + 2) == 8 && Le16(f, v.offset + 4) == 8)
        depth = 24;
    } else if (v.kind == 1 || v.kind == 2) {
      if (!Has(f, v.offset, 8)) return img;
      const uint32_t num = Le32(f, v.offset), den = Le32(f, v.offset + 4);
      if (den != 0) dpi = int(std::min<uint32_t>(num / den, INT32_MAX));
    } else {
      if (depth != 1 && depth != 8 && depth != 24) return img;
      if (depth == 24 && ((hasPhotometric && photometric != 2) || (samples != 0 && samples != 3)))
        return img;
      if (depth != 24 && photometric > 1) return img;
      if (width == 0 || height == 0 || width > kTiffSideLimit || height > kTiffSideLimit)
        return img;
      const uint64_t rowBytes = depth == 1 ? (width + 7) / 8 : depth == 8 ? width : 3ull * width;
      // Rows per strip and the strips' offsets.
      const uint32_t rows = stripCount == 1 ? height : std::min(rowsPerStrip, height);
      if (rows == 0) return img;
      const uint32_t strips = (height + rows - 1) / rows;
      if (stripType != 3 && stripType != 4) return img;
      const uint64_t size = stripType == 3 ? 2 : 4;
      if (stripCount < strips) return img;
      size_t table = stripField;
      if (uint64_t(stripCount) * size > 4) {
        table = Le32(f, stripField);
        if (!Has(f, table, uint64_t(stripCount) * size)) return img;
      }
      std::vector<uint64_t> offsets;
      for (uint32_t k = 0; k < strips; ++k) {
        const uint64_t at = size == 2 ? Le16(f, table + 2 * k) : Le32(f, table + 4 * k);
        const uint32_t held = std::min(rows, height - k * rows);
        if (at < 8 || !Has(f, at, rowBytes * held)) return img;
        offsets.push_back(at);
      }
      img.width = int(width);
      img.height = int(height);
      img.depth = depth == 24 ? 32 : depth;
      img.px.assign(size_t(width) * height, 0);
      for (uint32_t y = 0; y < height; ++y) {
        const size_t row = offsets[y / rows] + size_t(y % rows) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
          uint32_t out;
          if (depth == 1) {
            uint8_t byte = f[row + x / 8];
            if (photometric == 1) byte = uint8_t(~byte);
            byte = ReverseBits(byte);  // least significant bit first
            out = (byte >> (x % 8)) & 1;
          } else if (depth == 8) {
            uint8_t byte = f[row + x];
            out = photometric == 1 ? uint8_t(~byte) : byte;
          } else {
            const uint8_t* s = &f[row + 3 * size_t(x)];
            out = Opaque(s[0], s[1], s[2]);
          }
          img.px[size_t(y) * width + x] = out;
        }
      }
      decoded = true;
    }
  }
  if (!decoded) return img;
  img.ok = true;
  img.dpi = dpi;
  return img;
}

// ---------------------------------------------------------------- BMP

inline constexpr int kBmpSideLimit = 32760;

// Bytes of a stored row, padded to whole 32-bit words.
inline uint64_t BmpStride(int64_t width, uint32_t bits) {
  return (uint64_t(width) * bits + 31) / 32 * 4;
}

// A bitmap's header as every BMP reader takes it: the file header, then an
// info header of 12 (the old core header: 16-bit sides, no compression, 3-byte
// palette entries), 40, 52, 56, 108 or 124 bytes; the palette right after the
// header (after the three colour masks that follow a 40-byte header of a
// bit-field bitmap); the rows from bfOffBits, which must lie past the palette.
struct BmpHeader {
  bool ok = false;
  uint32_t offBits = 0, headerSize = 0;
  int64_t width = 0, height = 0;
  bool topDown = false;
  uint32_t bits = 0, compression = 0;
  int32_t xppm = 0;
  bool is565 = false;
  int entryBytes = 4;
  uint64_t colors = 0;  // palette entries in the file
  uint64_t tableAt = 0;
  uint32_t table[256];  // B, G, R; entries the file lacks: a grey ramp
};

inline BmpHeader ParseBmp(const Bytes& f, bool runsAllowed) {
  BmpHeader h;
  if (!Has(f, 0, 18) || f[0] != 'B' || f[1] != 'M') return h;
  h.offBits = Le32(f, 10);
  h.headerSize = Le32(f, 14);
  const uint32_t hs = h.headerSize;
  if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) return h;
  if (!Has(f, 14, hs)) return h;
  uint32_t colorsUsed = 0;
  if (hs == 12) {
    h.width = Le16(f, 18);
    h.height = Le16(f, 20);
    h.bits = Le16(f, 24);
    h.entryBytes = 3;
    if (h.bits == 16 || h.bits == 32) return h;
  } else {
    h.width = int32_t(Le32(f, 18));
    h.height = int32_t(Le32(f, 22));
    h.bits = Le16(f, 28);
    h.compression = Le32(f, 30);
    h.xppm = int32_t(Le32(f, 38));
    colorsUsed = Le32(f, 46);
  }
  const uint32_t b = h.bits;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return h;
  if (h.width <= 0 || h.height == 0) return h;
  h.topDown = h.height < 0;
  if (h.topDown) h.height = -h.height;
  h.tableAt = 14 + uint64_t(hs);
  if (h.compression == 3 && (b == 16 || b == 32)) {
    if (!Has(f, 54, 12)) return h;
    const uint32_t r = Le32(f, 54), g = Le32(f, 58), bl = Le32(f, 62);
    if (b == 32) {
      if (r != 0xFF0000u || g != 0xFF00u || bl != 0xFFu) return h;
    } else if (r == 0xF800u && g == 0x07E0u && bl == 0x1Fu) {
      h.is565 = true;
    } else if (!(r == 0x7C00u && g == 0x03E0u && bl == 0x1Fu)) {
      return h;
    }
    if (hs == 40) h.tableAt += 12;
  } else if (h.compression == 1 || h.compression == 2) {
    if (!runsAllowed || b != (h.compression == 1 ? 8u : 4u)) return h;
  } else if (h.compression != 0) {
    return h;
  }
  h.colors = colorsUsed;
  if (h.colors == 0 && b <= 8) h.colors = 1u << b;
  if (!Has(f, h.tableAt, h.colors * h.entryBytes)) return h;
  for (uint32_t i = 0; i < 256; ++i) h.table[i] = i * 0x010101u;
  for (uint64_t i = 0; i < std::min<uint64_t>(h.colors, 256); ++i) {
    const size_t e = size_t(h.tableAt + i * h.entryBytes);
    h.table[i] = uint32_t(f[e]) | uint32_t(f[e + 1]) << 8 | uint32_t(f[e + 2]) << 16;
  }
  const uint64_t tableEnd = h.tableAt + h.colors * h.entryBytes;
  if (h.offBits <= 14 || h.offBits < tableEnd || h.offBits > f.size()) return h;
  if (h.width > kBmpSideLimit || h.height > kBmpSideLimit) return h;
  const bool runs = h.compression == 1 || h.compression == 2;
  if (!runs && !Has(f, h.offBits, BmpStride(h.width, b) * uint64_t(h.height))) return h;
  h.ok = true;
  return h;
}

struct RefBmpProbe {
  bool ok = false;
  int bits = 0;
  bool compressed = false;
  bool coloured = false;
};

inline RefBmpProbe ProbeBmp(const Bytes& f) {
  RefBmpProbe p;
  const BmpHeader h = ParseBmp(f, true);
  if (!h.ok) return p;
  p.bits = int(h.bits);
  p.compressed = h.compression != 0;
  if ((h.bits != 1 && h.bits != 8 && h.bits != 24) || p.compressed) return p;
  if (h.bits == 8) {
    for (uint64_t i = 0; i < std::min<uint64_t>(h.colors, 256); ++i) {
      const uint32_t e = h.table[i];
      if ((e & 255) != (e >> 8 & 255) || (e >> 8 & 255) != (e >> 16 & 255)) p.coloured = true;
    }
  }
  p.ok = true;
  return p;
}

// The open path's uncompressed readers. `reader` is 24 (24 bits into 32),
// 832 (8 bits into 32), 88 (8 bits into 8) or 11 (1 bit into 1). dpi: the X
// pixels per metre as dots per inch (none, or a negative count, gives 0).
inline RefImage ReadBmpOpenPath(const Bytes& f, int reader) {
  RefImage img;
  const BmpHeader h = ParseBmp(f, false);
  const uint32_t wantBits = reader == 24 ? 24 : reader == 11 ? 1 : 8;
  if (!h.ok || h.bits != wantBits) return img;
  const int64_t width = h.width, height = h.height;
  const uint64_t stride = BmpStride(width, h.bits);
  img.ok = true;
  img.width = int(width);
  img.height = int(height);
  img.depth = reader == 88 ? 8 : reader == 11 ? 1 : 32;
  img.dpi = h.xppm > 0 ? DpmToDpi(h.xppm) : 0;
  img.px.resize(size_t(width) * size_t(height));
  auto luma = [](uint32_t e) {
    return LumaOfBGR(int(e & 255), int(e >> 8 & 255), int(e >> 16 & 255));
  };
  const bool invert = luma(h.table[0]) < luma(h.table[1]);
  for (int64_t i = 0; i < height; ++i) {
    const size_t row = size_t(h.offBits + stride * uint64_t(i));
    const int64_t y = h.topDown ? i : height - 1 - i;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t out = 0;
      if (reader == 24) {
        const uint8_t* s = &f[row + 3 * size_t(x)];
        out = Opaque(s[2], s[1], s[0]);
      } else if (reader == 832) {
        out = 0xFF000000u | h.table[f[row + size_t(x)]];
      } else if (reader == 88) {
        const uint32_t e = h.table[f[row + size_t(x)]];
        out = 255 - ((e & 255) + (e >> 8 & 255) + (e >> 16 & 255)) / 3;
      } else {
        uint8_t byte = ReverseBits(f[row + size_t(x / 8)]);
        if (invert) byte = uint8_t(~byte);
        out = (byte >> (x % 8)) & 1;
      }
      img.px[size_t(y) * size_t(width) + size_t(x)] = out;
    }
  }
  return img;
}

// The general BMP loader: every depth the system loader took, run-length
// 8 and 4 bits, bit fields, top-down rows; every pixel opaque, 1-bit
// palettes kept as their colours. Pixels that run-length data skips take
// palette entry 0; a run past the row's end is cut off; the data may end
// without its end code once the last row is complete. 16 bits: 5-5-5 (or
// 5-6-5 by its masks), each field shifted up to the top of its byte.
inline RefImage LoadBmp(const Bytes& f) {
  RefImage img;
  const BmpHeader h = ParseBmp(f, true);
  if (!h.ok) return img;
  const int64_t width = h.width, height = h.height;
  const uint32_t bits = h.bits;
  img.width = int(width);
  img.height = int(height);
  img.depth = 32;
  img.dpi = 600;
  img.px.assign(size_t(width) * size_t(height), 0xFF000000u | h.table[0]);
  auto put = [&](int64_t fileRow, int64_t x, uint32_t v) {
    const int64_t y = h.topDown ? fileRow : height - 1 - fileRow;
    img.px[size_t(y) * size_t(width) + size_t(x)] = v;
  };
  if (h.compression == 1 || h.compression == 2) {
    const bool four = h.compression == 2;
    size_t at = h.offBits;
    int64_t x = 0, row = 0;
    auto pixel = [&](uint32_t index) {
      if (x < width && row < height) put(row, x, 0xFF000000u | h.table[index & 255]);
      ++x;
    };
    while (row < height) {
      if (!Has(f, at, 2)) {
        // Out of data: complete only when the last row is.
        if (row == height - 1 && x >= width) break;
        return RefImage();
      }
      const uint8_t a = f[at], b = f[at + 1];
      at += 2;
      if (a > 0) {
        for (int k = 0; k < a; ++k) pixel(four ? (k % 2 == 0 ? b >> 4 : b & 15) : b);
      } else if (b == 0) {
        x = 0;
        ++row;
      } else if (b == 1) {
        break;
      } else if (b == 2) {
        if (!Has(f, at, 2)) return RefImage();
        x += f[at];
        row += f[at + 1];
        at += 2;
      } else {
        const size_t bytes = four ? (b + 1) / 2 : b;
        if (!Has(f, at, bytes)) return RefImage();
        for (int k = 0; k < b; ++k)
          pixel(four ? (k % 2 == 0 ? f[at + k / 2] >> 4 : f[at + k / 2] & 15) : f[at + k]);
        at += (bytes + 1) / 2 * 2;
      }
    }
    img.ok = true;
    return img;
  }
  const uint64_t stride = BmpStride(width, bits);
  for (int64_t r = 0; r < height; ++r) {
    const size_t row = size_t(h.offBits + stride * uint64_t(r));
    for (int64_t x = 0; x < width; ++x) {
      uint32_t v;
      if (bits <= 8) {
        const uint64_t bit = uint64_t(x) * bits;
        const uint8_t byte = f[row + size_t(bit / 8)];
        const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        v = 0xFF000000u | h.table[index];
      } else if (bits == 16) {
        const uint32_t p = Le16(f, row + 2 * size_t(x));
        if (h.is565)
          v = Opaque((p >> 11 & 31) << 3, (p >> 5 & 63) << 2, (p & 31) << 3);
        else
          v = Opaque((p >> 10 & 31) << 3, (p >> 5 & 31) << 3, (p & 31) << 3);
      } else {
        const size_t s = row + size_t(x) * (bits / 8);
        v = Opaque(f[s + 2], f[s + 1], f[s]);
      }
      put(r, x, v);
    }
  }
  img.ok = true;
  return img;
}

// ---------------------------------------------------------------- import

// A 1- or 8-bit TIFF carried into a 32-bit picture: ink opaque black on
// opaque white, density d as grey 255 - d.
inline RefImage CarryTo32(const RefImage& in) {
  RefImage out = in;
  if (!in.ok || in.depth == 32) return out;
  out.depth = 32;
  for (uint32_t& p : out.px) {
    if (in.depth == 1)
      p = p ? 0xFF000000u : 0xFFFFFFFFu;
    else
      p = Opaque(255 - int(p), 255 - int(p), 255 - int(p));
  }
  return out;
}

}  // namespace gesk::readref
