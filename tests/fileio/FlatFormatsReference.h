/*
 * Builds the exact bytes expected of BMP and TIFF files, the samples and libpng output expected of
 * PNG files, and a small TGA codec. For BMP and TIFF a header function starts a growing byte
 * vector and the image function appends the rows, so the offsets in a header must agree with the
 * bytes pushed after it. For TGA, Read fills a Tga through a Cursor, Load turns that into top-down
 * pixels, and Write goes the other way through EncodeRow. Read returns a numeric code, 0 for
 * success, that has to equal the real reader's, so even the order of its checks matters.
 */
#pragma once

// Plain, slow models of the flat files we write and the TGA files we read,
// written out step by step so the fast code can be checked against them.

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/ImageTile.h"

namespace gesk::flatref {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
// Low byte first whatever the machine's own order, as BMP, TIFF marked II and TGA all need.
inline void Put16(Bytes& b, unsigned v) {
  Put8(b, v & 0xFF);
  Put8(b, (v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// BMP states its resolution in pixels per metre, rounded to the nearest: 72 dpi is 2834.65, stored
// as 2835, and 96 dpi is 3779.53, stored as 3780.
inline int Ppm(int dpi) { return static_cast<int>(std::round(dpi * 100 * 0.3937007874015748)); }

// A B, G, R, A pixel composited over opaque white.
inline uint32_t OverWhite(uint32_t s) {
  unsigned a = s >> 24;
  if (a == 0) return 0xFFFFFFFFu;
  if (a == 255) return s;
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    unsigned sv = (s >> (8 * c)) & 0xFF;
    // Adding 1 and then the high byte makes the shift by 8 an exact division by 255, rounded down.
    // Black at alpha 128 gives 255 * 127 + 1 = 32386, then 32386 + 126 = 32512, and 32512 >> 8 =
    // 127.
    unsigned v = sv * a + 255 * (255 - a) + 1;
    out |= ((v + (v >> 8)) >> 8) << (8 * c);
  }
  return out;
}

// The stored byte holding pixels x & ~7 .. x | 7 of a 1-bit tiled image,
// least significant bit first, 0 where no tile exists.
inline uint8_t StoredByte(const CImageTile1& img, int x, int y) {
  const CImage1* t = img.GetTile(x / 128, y / 128);
  if (!t) return 0;
  // The byte is handed over whole. In the last column it can carry bits for pixels beyond the
  // image's width, and Bmp1 and Tiff1 write those bits too.
  return t->GetByteAt((x % 128) / 8, y % 128);
}

// Tiles keep the leftmost pixel in bit 0, BMP and TIFF rows in bit 7, so 0x01 becomes 0x80.
inline uint8_t Reverse(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1 << i)) r |= static_cast<uint8_t>(0x80 >> i);
  return r;
}

// Bits are rounded up to whole bytes and those to a multiple of four: 10 pixels take 30 bytes at
// 24 bits, stored as 32, and 2 bytes at 1 bit, stored as 4.
inline int Stride(int w, int bits) { return ((w * bits + 7) / 8 + 3) / 4 * 4; }

inline Bytes BmpHeader(int w, int h, int bits, int dpi) {
  int stride = Stride(w, bits);
  // The pixels follow 14 + 40 = 54 header bytes and the palette of four bytes a colour: 54 + 256 *
  // 4 = 1078, or 54 + 2 * 4 = 62.
  int offset = bits == 24 ? 54 : bits == 8 ? 1078 : 62;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + h * stride);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, w);
  // A positive height means the bottom row comes first, which is why the BMP functions loop from h
  // - 1 down to 0.
  Put32(b, h);
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, 0);
  // BMP allows 0 as the size of uncompressed pixels. The 1-bit files carry that 0, the others the
  // true size.
  Put32(b, bits == 1 ? 0 : h * stride);
  Put32(b, Ppm(dpi));
  Put32(b, Ppm(dpi));
  unsigned colours = bits == 24 ? 0 : bits == 8 ? 256 : 2;
  Put32(b, colours);
  Put32(b, colours);
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      Put8(b, i);
      Put8(b, i);
      Put8(b, i);
      Put8(b, 0);
    }
  } else if (bits == 1) {
    // Entry 0 is black and entry 1 white, so Bmp1 has to invert its bits.
    Put32(b, 0);
    Put32(b, 0x00FFFFFF);
  }
  return b;
}

// The padding is counted from the row's start, not from the start of the file: the 54-byte header
// is no multiple of four, so aligning the total size would pad wrongly. rowStart must be taken
// before the row's first byte.
inline void PadRow(Bytes& b, size_t rowStart, int stride) {
  while (b.size() - rowStart < static_cast<size_t>(stride)) b.push_back(0);
}

inline Bytes Bmp32(const CImageTile32& img, int dpi) {
  int w = img.Width(), h = img.Height();
  Bytes b = BmpHeader(w, h, 24, dpi);
  for (int y = h - 1; y >= 0; --y) {
    size_t start = b.size();
    for (int x = 0; x < w; ++x) {
      // 24-bit pixels have no room for alpha, so transparency is resolved against white first.
      uint32_t p = OverWhite(img.GetPixel(x, y));
      Put8(b, p & 0xFF);
      Put8(b, (p >> 8) & 0xFF);
      Put8(b, (p >> 16) & 0xFF);
    }
    PadRow(b, start, Stride(w, 24));
  }
  return b;
}

inline Bytes Bmp8(const CImageTile8& img, int dpi) {
  int w = img.Width(), h = img.Height();
  Bytes b = BmpHeader(w, h, 8, dpi);
  for (int y = h - 1; y >= 0; --y) {
    size_t start = b.size();
    // Palette index i is grey level i, so the inversion turns a stored 0 into white and 255 into
    // black.
    for (int x = 0; x < w; ++x) Put8(b, 255 - img.GetPixel(x, y));
    PadRow(b, start, Stride(w, 8));
  }
  return b;
}

inline Bytes Bmp1(const CImageTile1& img, int dpi) {
  int w = img.Width(), h = img.Height();
  Bytes b = BmpHeader(w, h, 1, dpi);
  for (int y = h - 1; y >= 0; --y) {
    size_t start = b.size();
    // A missing tile reads as 0 and comes out as 0xFF, eight white pixels.
    for (int x = 0; x < w; x += 8) Put8(b, static_cast<uint8_t>(~Reverse(StoredByte(img, x, y))));
    PadRow(b, start, Stride(w, 1));
  }
  return b;
}

inline void TiffEntry(Bytes& b, unsigned tag, unsigned type, uint32_t count, uint32_t value) {
  Put16(b, tag);
  Put16(b, type);
  Put32(b, count);
  // A 16-bit value sits in the first half of the four-byte value field and zeros fill the rest, so
  // each entry is 12 bytes long.
  if (type == 3) {
    Put16(b, value);
    Put16(b, 0);
  } else {
    Put32(b, value);
  }
}

// kind 32, 8 or 1.
inline Bytes TiffHeader(int w, int h, int kind, int dpi) {
  bool rgb = kind == 32;
  // Everything after the directory has a fixed place: 8 header bytes, 2 for the entry count, 11 *
  // 12 for the entries and 4 for the next-directory link end at 146. Colour puts three 16-bit
  // depths there, so its resolutions start at 152. Two resolutions of 8 bytes each lead to the
  // strip at 168 or 162. Adding an entry moves all of these numbers by 12.
  uint32_t res = rgb ? 152 : 146;
  uint32_t strip = rgb ? 168 : 162;
  uint32_t rowBytes = kind == 32 ? w * 3 : kind == 8 ? w : (w + 7) / 8;
  Bytes b;
  b.push_back('I');
  b.push_back('I');
  Put16(b, 42);
  Put32(b, 8);
  Put16(b, 11);
  // TIFF wants the entries in ascending tag order.
  TiffEntry(b, 256, 4, 1, w);
  TiffEntry(b, 257, 4, 1, h);
  // Three depths do not fit in the value field, so for colour it holds 146, the offset where they
  // are written below. The 16-bit number and its two zero bytes read as the same 32-bit offset.
  TiffEntry(b, 258, 3, rgb ? 3 : 1, rgb ? 146 : kind == 8 ? 8 : 1);
  TiffEntry(b, 259, 3, 1, 1);
  // 0 declares that zero is white, so Tiff8 and Tiff1 store their values without the inversion BMP
  // needs; 2 is RGB.
  TiffEntry(b, 262, 3, 1, rgb ? 2 : 0);
  TiffEntry(b, 273, 4, 1, strip);
  TiffEntry(b, 277, 3, 1, rgb ? 3 : 1);
  // One strip holds all rows, each padded to a whole byte and no further: 10 pixels take 30, 10 or
  // 2 bytes for kind 32, 8 or 1.
  TiffEntry(b, 279, 4, 1, rowBytes * h);
  TiffEntry(b, 282, 5, 1, res);
  TiffEntry(b, 283, 5, 1, res + 8);
  TiffEntry(b, 296, 3, 1, 2);
  Put32(b, 0);
  if (rgb) {
    Put16(b, 8);
    Put16(b, 8);
    Put16(b, 8);
  }
  Put32(b, dpi);
  Put32(b, 1);
  Put32(b, dpi);
  Put32(b, 1);
  return b;
}

inline Bytes Tiff32(const CImageTile32& img, int dpi) {
  Bytes b = TiffHeader(img.Width(), img.Height(), 32, dpi);
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      uint32_t p = OverWhite(img.GetPixel(x, y));
      Put8(b, (p >> 16) & 0xFF);
      Put8(b, (p >> 8) & 0xFF);
      Put8(b, p & 0xFF);
    }
  return b;
}

inline Bytes Tiff8(const CImageTile8& img, int dpi) {
  Bytes b = TiffHeader(img.Width(), img.Height(), 8, dpi);
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) Put8(b, img.GetPixel(x, y));
  return b;
}

inline Bytes Tiff1(const CImageTile1& img, int dpi) {
  Bytes b = TiffHeader(img.Width(), img.Height(), 1, dpi);
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); x += 8) Put8(b, Reverse(StoredByte(img, x, y)));
  return b;
}

// The samples each PNG writer stores, row after row.
inline Bytes PngGrey8(const CImageTile8& img) {
  Bytes b;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) Put8(b, 255 - img.GetPixel(x, y));
  return b;
}
inline Bytes PngGrey1(const CImageTile1& img) {
  Bytes b;
  // Each 1-bit pixel becomes a whole 8-bit grey sample, set pixels black, so PlainPng can treat it
  // like PngGrey8's output.
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) Put8(b, img.GetPixel(x, y) ? 0 : 255);
  return b;
}
// Without alpha the colour is stored as it stands, not blended over white as in Bmp32 and Tiff32,
// so a transparent pixel keeps its hidden colour.
inline Bytes PngColour(const CImageTile32& img, bool alpha) {
  Bytes b;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      uint32_t p = img.GetPixel(x, y);
      Put8(b, (p >> 16) & 0xFF);
      Put8(b, (p >> 8) & 0xFF);
      Put8(b, p & 0xFF);
      if (alpha) Put8(b, p >> 24);
    }
  return b;
}

inline void AppendToBytes(png_structp png, png_bytep data, size_t n) {
  // The pointer is the vector PlainPng registers with png_set_write_fn.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
inline void NoFlush(png_structp) {}

// The file plain libpng makes of 8-bit samples with its default settings and
// the significant bits of every channel; channels 1, 3 or 4.
inline Bytes PlainPng(int w, int h, int channels, const Bytes& samples) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so this has to be set up before the writing
  // calls. A failure returns an empty vector, which matches no complete PNG.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToBytes, NoFlush);
  int type = channels == 1   ? PNG_COLOR_TYPE_GRAY
             : channels == 3 ? PNG_COLOR_TYPE_RGB
                             : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The fields run red, green, blue, grey, alpha. They must be set before png_write_info, which
  // writes the chunks that precede the pixels.
  png_color_8 sig{8, 8, 8, 0, png_byte(channels == 4 ? 8 : 0)};
  if (channels == 1) sig = png_color_8{0, 0, 0, 8, 0};
  png_set_sBIT(png, info, &sig);
  png_write_info(png, info);
  // samples must hold w * h * channels bytes with no padding between rows.
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(&samples[size_t(y) * w * channels]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- TGA ----

struct Tga {
  unsigned idLength = 0, colorMapType = 0, imageType = 0;
  unsigned colorMapFirst = 0, colorMapLength = 0, colorMapEntrySize = 0;
  unsigned xOrigin = 0, yOrigin = 0, width = 0, height = 0;
  unsigned pixelDepth = 0, descriptor = 0;
  // pixels stays in the file's row and column order; Load applies the descriptor. map is indexed
  // from entry 0, even when the file stores only entries from colorMapFirst on.
  Bytes id, map, pixels;
};

// Reads from a byte string the way a C stream does: a read asking for more
// than is left comes back short.
struct Cursor {
  const Bytes& data;
  size_t pos = 0;
  bool Read(uint8_t* out, size_t n) {
    // pos never passes the end, so the subtraction cannot wrap. A short read uses up what is left
    // and leaves out untouched.
    if (data.size() - pos < n) {
      pos = data.size();
      return false;
    }
    std::memcpy(out, data.data() + pos, n);
    pos += n;
    return true;
  }
  bool Read8(unsigned& v) {
    uint8_t b;
    if (!Read(&b, 1)) return false;
    v = b;
    return true;
  }
  bool Read16(unsigned& v) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    v = b[0] | b[1] << 8;
    return true;
  }
};

inline bool ColorMapped(unsigned type) { return type == 1 || type == 9; }
inline bool Rle(unsigned type) { return type == 9 || type == 10 || type == 11; }

// Needs pixels already sized for the whole image. Packets may cross row ends, since only the total
// is tracked.
inline int DecodeRle(Tga& t, Cursor& in) {
  size_t bpp = t.pixelDepth / 8;
  size_t total = size_t(t.width) * t.height;
  size_t done = 0;
  // A stream that ends before the image is complete is a short read.
  while (done < total) {
    unsigned head;
    if (!in.Read8(head)) return 2;
    size_t count = (head & 127) + 1;
    // Checked before the packet's pixels are read, so a packet that is both too long and cut off
    // gives 15, not 2. The low seven bits hold the count less one: 0xFF is a run of 128.
    if (done + count > total) return 15;
    if (head & 128) {
      uint8_t px[4];
      if (!in.Read(px, bpp)) return 2;
      for (size_t i = 0; i < count; ++i) std::memcpy(&t.pixels[(done + i) * bpp], px, bpp);
    } else {
      if (!in.Read(&t.pixels[done * bpp], count * bpp)) return 2;
    }
    done += count;
  }
  return 0;
}

// Each field is checked as soon as it can be, between the reads, and the first failure decides the
// code. A file of just the bytes 0 and 2 gives 4 for its colour map type, not 2 for being short.
inline int Read(Tga& t, const Bytes& file) {
  t = Tga{};
  Cursor in{file};
  if (!in.Read8(t.idLength)) return 2;
  if (!in.Read8(t.colorMapType)) return 2;
  if (t.colorMapType > 1) return 4;
  if (!in.Read8(t.imageType)) return 2;
  unsigned type = t.imageType;
  if (type == 0) return 6;
  if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) return 5;
  if (ColorMapped(type) && t.colorMapType == 0) return 7;
  if (!ColorMapped(type) && t.colorMapType == 1) return 8;
  if (!in.Read16(t.colorMapFirst)) return 2;
  if (!in.Read16(t.colorMapLength)) return 2;
  if (t.colorMapType == 1 && t.colorMapLength == 0) return 9;
  if (!in.Read8(t.colorMapEntrySize)) return 2;
  if (t.colorMapType == 1) {
    unsigned e = t.colorMapEntrySize;
    if (e != 16 && e != 24 && e != 32) return 10;
  }
  if (!in.Read16(t.xOrigin)) return 2;
  if (!in.Read16(t.yOrigin)) return 2;
  if (!in.Read16(t.width)) return 2;
  if (!in.Read16(t.height)) return 2;
  if (t.width == 0 || t.height == 0) return 11;
  if (t.width > 32760 || t.height > 32760) return 13;
  if (!in.Read8(t.pixelDepth)) return 2;
  unsigned d = t.pixelDepth;
  if (d != 8 && d != 16 && d != 24 && d != 32) return 12;
  if (ColorMapped(type) && d != 8) return 12;
  if (!in.Read8(t.descriptor)) return 2;
  if (t.idLength) {
    t.id.resize(t.idLength);
    if (!in.Read(t.id.data(), t.idLength)) return 2;
  }
  if (t.colorMapType == 1) {
    size_t eb = t.colorMapEntrySize / 8;
    // Zeros stand in for the entries below colorMapFirst, so pixel values index the map directly.
    // With first 5, length 10 and 24-bit entries the map has 45 bytes and the file's 30 go in at
    // offset 15.
    t.map.assign((size_t(t.colorMapFirst) + t.colorMapLength) * eb, 0);
    if (!in.Read(&t.map[t.colorMapFirst * eb], t.colorMapLength * eb)) return 2;
  }
  // The pixels need their bytes, or for run-length data at least one
  // packet (a header and a pixel) for every 128 pixels.
  size_t total = size_t(t.width) * t.height, bpp = d / 8;
  // Runs of 128 are the densest packing: 256 x 3 pixels need (768 + 127) / 128 = 6 packets, at 32
  // bits 6 * 5 = 30 bytes.
  size_t least = Rle(type) ? (total + 127) / 128 * (1 + bpp) : total * bpp;
  if (file.size() - in.pos < least) return 2;
  t.pixels.assign(total * bpp, 0);
  if (Rle(type)) return DecodeRle(t, in);
  if (!in.Read(t.pixels.data(), t.pixels.size())) return 2;
  return 0;
}

// Replaces indices by the map's colours and turns the image into a plain type 2. The run-length
// type 9 ends there too, because Read has already unpacked it. On an error t is left as it was.
inline int ExpandColorMap(Tga& t) {
  if (!ColorMapped(t.imageType)) return 14;
  if (t.pixelDepth != 8) return 12;
  unsigned e = t.colorMapEntrySize;
  if (e != 8 && e != 16 && e != 24 && e != 32) return 10;
  size_t eb = e / 8;
  size_t n = size_t(t.width) * t.height;
  Bytes grown(n * eb, 0);
  for (size_t p = n; p-- > 0;) {
    unsigned i = t.pixels[p];
    // Only the upper end is refused; an index below colorMapFirst picks one of the zero entries.
    if (i >= t.colorMapFirst + t.colorMapLength) return 16;
    std::memcpy(&grown[p * eb], &t.map[i * eb], eb);
  }
  t.pixels = grown;
  t.imageType = 2;
  t.pixelDepth = e;
  t.map.clear();
  t.colorMapType = t.colorMapFirst = t.colorMapLength = t.colorMapEntrySize = 0;
  return 0;
}

inline uint32_t DecodePixel(const uint8_t* p, unsigned depth) {
  unsigned b = 0, g = 0, r = 0, a = 0;
  if (depth == 8) {
    b = g = r = p[0];
  } else if (depth == 16) {
    unsigned w = p[0] | p[1] << 8;
    // Five bits are scaled by 8 without filling the low bits, so full intensity is 31 * 8 = 248,
    // not 255.
    b = (w & 31) * 8;
    g = ((w >> 5) & 31) * 8;
    r = ((w >> 10) & 31) * 8;
    a = w >> 15;
  } else if (depth == 24) {
    b = p[0], g = p[1], r = p[2];
  } else {
    b = p[0], g = p[1], r = p[2], a = p[3];
  }
  // Only 32-bit pixels keep a stored alpha; the other depths come out opaque.
  if (depth != 32) a = 255;
  return b | g << 8 | r << 16 | uint32_t(a) << 24;
}

// The pixels of a TGA file as a top-down B, G, R, A image; false when it
// cannot be read.
inline bool Load(const Bytes& file, std::vector<uint32_t>& out, int& w, int& h) {
  Tga t;
  if (Read(t, file) != 0) return false;
  if (ColorMapped(t.imageType) && ExpandColorMap(t) != 0) return false;
  w = t.width;
  h = t.height;
  out.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Bit 0x20 marks rows stored from the top and bit 0x10 columns stored from the right. With
      // neither set, output row 0 is the file's last row.
      int sy = (t.descriptor & 0x20) ? y : h - 1 - y;
      int sx = (t.descriptor & 0x10) ? w - 1 - x : x;
      out[size_t(y) * w + x] =
          DecodePixel(&t.pixels[(size_t(sx) + size_t(sy) * w) * t.pixelDepth / 8], t.pixelDepth);
    }
  return true;
}

inline bool SamePixel(const uint8_t* row, int a, int b, int bpp) {
  return std::memcmp(row + a * bpp, row + b * bpp, bpp) == 0;
}

// With one-byte pixels a run of two takes as many bytes as two raw pixels, so three equal ones are
// needed. With wider pixels two are enough. The last pixel never starts a run.
inline bool RunStart(const uint8_t* row, int x, int w, int bpp) {
  if (x == w - 1) return false;
  if (!SamePixel(row, x, x + 1, bpp)) return false;
  if (bpp > 1) return true;
  return x < w - 2 && SamePixel(row, x + 1, x + 2, bpp);
}

// Counts from 2 without asking whether a run starts at x + 1. In the wide-pixel row A B B B the
// raw packet is A B and a run of two B follows. The limit of 128 is what seven bits can hold.
inline int PacketLength(const uint8_t* row, int x, int w, int bpp, bool run) {
  if (x == w - 1) return 1;
  if (x == w - 2) return 2;
  int n = 2;
  while (x + n < w && n < 128) {
    if (run ? !SamePixel(row, x + n, x, bpp) : RunStart(row, x + n, w, bpp)) break;
    ++n;
  }
  return n;
}

inline void EncodeRow(Bytes& b, const uint8_t* row, int w, int bpp) {
  for (int x = 0; x < w;) {
    bool run = RunStart(row, x, w, bpp);
    int n = PacketLength(row, x, w, bpp, run);
    // A run stores its pixel once, a raw packet all n. Three equal one-byte pixels become 0x82 and
    // the value.
    Put8(b, (n - 1) | (run ? 0x80 : 0));
    b.insert(b.end(), row + x * bpp, row + (run ? x + 1 : x + n) * bpp);
    x += n;
  }
}

// Two zero offsets and 18 signature bytes make 26, the length FreeRleFile cuts off in the tests.
inline void Footer(Bytes& b) {
  Put32(b, 0);
  Put32(b, 0);
  const char* sig = "TRUEVISION-XFILE.";
  b.insert(b.end(), sig, sig + 18);  // with its terminating zero
}

// The whole file for an image: header, ID, stored map entries, pixels (rows
// packed one by one for the run-length types), footer.
inline Bytes Write(const Tga& t) {
  Bytes b;
  Put8(b, t.idLength);
  Put8(b, t.colorMapType);
  Put8(b, t.imageType);
  Put16(b, t.colorMapFirst);
  Put16(b, t.colorMapLength);
  Put8(b, t.colorMapEntrySize);
  Put16(b, t.xOrigin);
  Put16(b, t.yOrigin);
  Put16(b, t.width);
  Put16(b, t.height);
  Put8(b, t.pixelDepth);
  Put8(b, t.descriptor);
  b.insert(b.end(), t.id.begin(), t.id.end());
  if (t.colorMapType == 1) {
    size_t eb = t.colorMapEntrySize / 8;
    // Entries below colorMapFirst stay out of the file, the reverse of how Read places them.
    b.insert(b.end(), t.map.begin() + t.colorMapFirst * eb,
             t.map.begin() + (t.colorMapFirst + t.colorMapLength) * eb);
  }
  int bpp = t.pixelDepth / 8;
  if (Rle(t.imageType)) {
    for (unsigned y = 0; y < t.height; ++y)
      EncodeRow(b, &t.pixels[size_t(y) * t.width * bpp], t.width, bpp);
  } else {
    b.insert(b.end(), t.pixels.begin(), t.pixels.end());
  }
  Footer(b);
  return b;
}

// What SaveTgaFile writes for w x h B, G, R, A pixels, top row first.
inline Bytes SaveRle32(const uint32_t* pixels, int w, int h) {
  Tga t;
  t.imageType = 10;
  t.width = w;
  t.height = h;
  t.pixelDepth = 32;
  t.descriptor = 0x20;
  t.pixels.resize(size_t(w) * h * 4);
  // The copy yields B, G, R, A bytes only where integers are stored low byte first.
  std::memcpy(t.pixels.data(), pixels, t.pixels.size());
  return Write(t);
}

}  // namespace gesk::flatref
