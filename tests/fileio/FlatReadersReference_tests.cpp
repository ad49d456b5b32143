// The flat-image readers against the plain models of FlatReadersReference.h
// on seeded random files of every layout the models know, and on truncated
// and damaged copies of them: the same accept or refuse, the same pixels and
// the same resolution.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <random>
#include <utility>
#include <vector>

#include "fileio/BmpRead.h"
#include "fileio/FlatReadersReference.h"
#include "fileio/ImageImport.h"
#include "fileio/JpegRead.h"
#include "fileio/PngRead.h"
#include "fileio/TiffRead.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using readref::Bytes;
using readref::RefImage;

using Rng = std::mt19937;

// Both ends are included, so lo must not exceed hi. Each call draws from the shared generator, so
// adding, removing or reordering a draw changes the files that follow it under the same seed.
int Pick(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
// True for draws below percent: Coin(rng, 30) succeeds on 0 to 29 of the hundred values, 0 never
// succeeds and 100 always does.
bool Coin(Rng& rng, int percent = 50) { return Pick(rng, 0, 99) < percent; }

// Keeps the low eight bits, which lets the wider writers pass a shifted value without masking it.
void Put8(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); }
void Put16(Bytes& b, uint32_t v) {
  // Low byte first, as TIFF "II" files and BMP want it: 42 becomes 2A 00.
  Put8(b, v);
  Put8(b, v >> 8);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
void PutBE32(Bytes& b, uint32_t v) {
  // PNG numbers are stored high byte first, the reverse of Put32: 11811 becomes 00 00 2E 23.
  for (int s = 24; s >= 0; s -= 8) Put8(b, v >> s);
}

// ------------------------------------------------------------ comparison

template <class TTiles>
void ExpectTilesEqual(const RefImage& ref, const TTiles& tiles, const std::string& what) {
  // The sizes are settled before a pixel is read, because RefImage::At does no range check. A
  // failed ASSERT leaves this helper only; the test loops notice it through HasFatalFailure.
  ASSERT_EQ(ref.width, tiles.Width()) << what;
  ASSERT_EQ(ref.height, tiles.Height()) << what;
  // Counts wrong pixels across both loops, so that a broken reader reports three of them per
  // picture and not thousands.
  int bad = 0;
  for (int y = 0; y < ref.height && bad < 3; ++y) {
    for (int x = 0; x < ref.width && bad < 3; ++x) {
      const uint32_t got = tiles.GetPixel(x, y);
      if (got != ref.At(x, y)) {
        // std::hex comes after the coordinates, so x and y print in decimal and the two pixel
        // values in hexadecimal.
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << got << " want "
                      << ref.At(x, y);
        ++bad;
      }
    }
  }
}

void ExpectImageEqual(const RefImage& ref, const CImage32& image, const std::string& what) {
  ASSERT_EQ(ref.width, image.Width()) << what;
  ASSERT_EQ(ref.height, image.Height()) << what;
  int bad = 0;
  for (int y = 0; y < ref.height && bad < 3; ++y) {
    for (int x = 0; x < ref.width && bad < 3; ++x) {
      // The plain image is read as rows that follow each other with no padding, width pixels
      // apart, unlike the tile images, which are asked pixel by pixel.
      const uint32_t got = image.Pixels()[size_t(y) * ref.width + x];
      if (got != ref.At(x, y)) {
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << got << " want "
                      << ref.At(x, y);
        ++bad;
      }
    }
  }
}

// ------------------------------------------------------------ PNG maker

void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  // The length field counts the data alone, while the checksum at the end covers the four type
  // letters as well. That is why type and data are joined in one buffer first.
  PutBE32(out, uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBE32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// The PNG Paeth predictor: of left (a), above (b) and upper left (c), the one nearest to a + b -
// c. With a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c wins.
// Ties go to a, then b; the decoder uses the same order, so another one here would encode
// different pixels.
int PaethOf(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Rows of packed samples, each behind a random filter byte.
void FilterRows(Rng& rng, const std::vector<Bytes>& rows, int bpp, Bytes& raw) {
  // The row above the first one counts as zeros. Each interlace pass calls this function anew, so
  // a pass does not predict from the last row of the pass before it.
  Bytes prev;
  for (const Bytes& row : rows) {
    if (prev.empty()) prev.assign(row.size(), 0);
    const int filter = Pick(rng, 0, 4);
    raw.push_back(uint8_t(filter));
    for (size_t i = 0; i < row.size(); ++i) {
      // a is the byte one whole pixel to the left, b the one above and c the one above a. Left of
      // the row's start a and c are 0.
      const int a = i >= size_t(bpp) ? row[i - bpp] : 0, b = prev[i];
      const int c = i >= size_t(bpp) ? prev[i - bpp] : 0;
      int pred = 0;
      if (filter == 1) pred = a;
      if (filter == 2) pred = b;
      if (filter == 3) pred = (a + b) / 2;
      if (filter == 4) pred = PaethOf(a, b, c);
      // The difference wraps at 256, and the decoder's addition wraps back: value 5 with
      // prediction 250 is stored as 11, and 11 + 250 = 261 gives 5 again.
      raw.push_back(uint8_t(row[i] - pred));
    }
    // Predictions use the unfiltered row, since that is what a decoder has rebuilt by the time it
    // reaches the next one.
    prev = row;
  }
}

// What MakePng needs to know about a file. Depth and colour type must be a pair PNG allows, and a
// palette file needs a paletteSize above 0, because the PLTE chunk is written on that condition
// and not by colour type.
struct PngLayout {
  int width = 1, height = 1, depth = 8, colorType = 0;
  bool interlace = false;
  int paletteSize = 0;
  bool trns = false;
  bool phys = false;
};

// samples[y][x * channels + c], each below 1 << depth.
Bytes MakePng(Rng& rng, const PngLayout& s, const std::vector<std::vector<uint16_t>>& samples) {
  // Samples per pixel by colour type: RGB 3, grey + alpha 2, RGBA 4, grey and palette 1.
  const int channels = s.colorType == 2 ? 3 : s.colorType == 4 ? 2 : s.colorType == 6 ? 4 : 1;
  const int bitsPerPixel = channels * s.depth;
  // Filters work on bytes, so the distance to the pixel on the left is at least one byte: 1-bit
  // grey gives 1 / 8 = 0 and is raised to 1, 16-bit RGB gives 48 / 8 = 6.
  const int bpp = std::max(1, bitsPerPixel / 8);
  // Packs the given columns of row y next to each other. The columns are a parameter so that the
  // same code serves a full row and the sparse rows of an interlace pass.
  auto packRow = [&](int y, const std::vector<int>& xs) {
    // Rounded up to whole bytes: five 2-bit pixels are 10 bits and take 2 bytes. The row starts as
    // zeros because small samples are ORed into it.
    Bytes row((xs.size() * bitsPerPixel + 7) / 8, 0);
    size_t bit = 0;
    for (int x : xs) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t v = samples[y][size_t(x) * channels + c];
        // Sixteen-bit samples go high byte first, and the high byte is the one the reference
        // decoder keeps.
        if (s.depth == 16) {
          row[bit / 8] = uint8_t(v >> 8);
          row[bit / 8 + 1] = uint8_t(v);
        } else if (s.depth == 8) {
          row[bit / 8] = uint8_t(v);
        } else {
          // The first pixel takes the highest bits: at depth 2 and bit position 4 the shift is 8 -
          // 2 - 4 = 2. A sample of 1 << depth or more would spill into its neighbour's bits.
          row[bit / 8] |= uint8_t(v << (8 - s.depth - bit % 8));
        }
        bit += s.depth;
      }
    }
    return row;
  };
  Bytes raw;
  if (!s.interlace) {
    std::vector<Bytes> rows;
    std::vector<int> xs(s.width);
    for (int x = 0; x < s.width; ++x) xs[x] = x;
    for (int y = 0; y < s.height; ++y) rows.push_back(packRow(y, xs));
    FilterRows(rng, rows, bpp, raw);
  } else {
    // Start and step of the seven Adam7 passes. In a picture 3 wide, pass 0 holds column 0 and
    // pass 1 would start at column 4, so it has no pixels.
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
      std::vector<int> xs;
      for (int x = x0[p]; x < s.width; x += dx[p]) xs.push_back(x);
      // A pass without columns must leave no bytes, not even filter bytes, or the decoder would
      // lose its place. A pass without rows needs no test: its list is empty and FilterRows adds
      // nothing.
      if (xs.empty()) continue;
      std::vector<Bytes> rows;
      for (int y = y0[p]; y < s.height; y += dy[p]) rows.push_back(packRow(y, xs));
      FilterRows(rng, rows, bpp, raw);
    }
  }
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBE32(ihdr, s.width);
  PutBE32(ihdr, s.height);
  // After the two sides come depth, colour type, compression method, filter method and interlace
  // flag. The two zeros are the methods PNG defines.
  ihdr.insert(ihdr.end(), {uint8_t(s.depth), uint8_t(s.colorType), 0, 0, uint8_t(s.interlace)});
  PngChunk(out, "IHDR", ihdr);
  if (s.phys) {
    Bytes phys;
    // Pixels per metre, with unit 1 for the metre: 11811 * 0.0254 is about 300 dots per inch.
    // ComparePng still expects 600 from such a file, so this chunk checks that the stated
    // resolution has no effect.
    PutBE32(phys, 11811);
    PutBE32(phys, 11811);
    phys.push_back(1);
    PngChunk(out, "pHYs", phys);
  }
  // The order of the chunks matters: the palette has to stand before tRNS and before the image
  // data.
  if (s.paletteSize > 0) {
    Bytes plte;
    for (int i = 0; i < 3 * s.paletteSize; ++i) plte.push_back(uint8_t(Pick(rng, 0, 255)));
    PngChunk(out, "PLTE", plte);
  }
  if (s.trns) {
    Bytes trns;
    // A palette file has one alpha byte per entry. Grey and RGB name one transparent colour
    // instead, as one or three 16-bit samples whatever the depth.
    if (s.colorType == 3) {
      for (int i = 0; i < s.paletteSize; ++i) trns.push_back(uint8_t(Pick(rng, 0, 255)));
    } else {
      for (int c = 0; c < (s.colorType == 2 ? 3 : 1); ++c) {
        const int v = Pick(rng, 0, (1 << s.depth) - 1);
        trns.push_back(uint8_t(v >> 8));
        trns.push_back(uint8_t(v));
      }
    }
    PngChunk(out, "tRNS", trns);
  }
  // compressBound gives the room needed in the worst case. compress2 then overwrites packedSize
  // with the real length, and the buffer is cut to it so that no spare bytes enter the IDAT chunk.
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Pick(rng, 0, 9));
  packed.resize(packedSize);
  // Sometimes split over two chunks.
  if (packed.size() > 4 && Coin(rng, 30)) {
    // Consecutive IDAT chunks form one zlib stream, so the cut may fall at any byte. A reader that
    // treats each chunk as a stream of its own fails here.
    const size_t cut = packed.size() / 2;
    PngChunk(out, "IDAT", Bytes(packed.begin(), packed.begin() + cut));
    PngChunk(out, "IDAT", Bytes(packed.begin() + cut, packed.end()));
  } else {
    PngChunk(out, "IDAT", packed);
  }
  PngChunk(out, "IEND", {});
  return out;
}

// Draws a layout PNG allows: grey at 1 to 16 bits, palette at 1 to 8, the other types at 8 or 16.
// The layout is handed back for failure messages; the pointer may be null.
Bytes RandomPng(Rng& rng, PngLayout* layoutOut = nullptr) {
  static const int types[] = {0, 2, 3, 4, 6};
  PngLayout s;
  s.colorType = types[Pick(rng, 0, 4)];
  if (s.colorType == 0)
    s.depth = 1 << Pick(rng, 0, 4);
  else if (s.colorType == 3)
    s.depth = 1 << Pick(rng, 0, 3);
  else
    s.depth = Coin(rng) ? 8 : 16;
  // One file in five may be up to 300 wide; the rest stay at 40 or less, which keeps hundreds of
  // files quick while narrow pictures with empty interlace passes stay common.
  s.width = Pick(rng, 1, Coin(rng, 20) ? 300 : 40);
  s.height = Pick(rng, 1, Coin(rng, 20) ? 140 : 40);
  s.interlace = Coin(rng, 35);
  s.phys = Coin(rng, 30);
  // No more entries than the depth can index, but often fewer, so that an index may point past the
  // palette's end, where PngTo32 gives opaque black.
  if (s.colorType == 3) s.paletteSize = Pick(rng, 1, 1 << s.depth);
  // Types with an alpha channel of their own may not carry a tRNS chunk, so they are left out.
  s.trns = (s.colorType == 0 || s.colorType == 2 || s.colorType == 3) && Coin(rng, 30);
  const int channels = s.colorType == 2 ? 3 : s.colorType == 4 ? 2 : s.colorType == 6 ? 4 : 1;
  std::vector<std::vector<uint16_t>> samples(s.height);
  for (auto& row : samples) {
    row.resize(size_t(s.width) * channels);
    for (auto& v : row) {
      // Mostly indices inside the palette; a few past its end.
      const int top = s.colorType == 3 && Coin(rng, 97) ? s.paletteSize - 1 : (1 << s.depth) - 1;
      v = uint16_t(Pick(rng, 0, top));
    }
  }
  if (layoutOut) *layoutOut = s;
  return MakePng(rng, s, samples);
}

// ------------------------------------------------------------ PNG wiring

struct PngResult {
  // False when no stream could be made or Open refused; the other fields then keep their defaults
  // and convert is not run.
  bool opened = false;
  bool read = false;
  int bitsPerPixel = 0;
  int colorType = 0;
  int dpi = 0;
};

// decoder.Open on the bytes; convert(decoder) then runs while they stay open.
template <class Convert>
PngResult WithPngDecoder(const Bytes& file, Convert convert) {
  PngResult r;
  // The cast only satisfies fmemopen's signature: the stream is opened for reading and does not
  // write to the caller's bytes. They must stay alive until fclose.
  FILE* stream = fmemopen(const_cast<uint8_t*>(file.data()), file.size(), "rb");
  if (stream == nullptr) return r;
  {
    // The inner block ends the decoder's life before fclose, so the stream it was opened on is
    // still valid while its destructor runs.
    CPngDecoder decoder;
    r.opened = decoder.Open(stream);
    if (r.opened) {
      r.bitsPerPixel = decoder.GetBitsPerPixel();
      r.colorType = decoder.GetColorType();
      r.dpi = decoder.GetDpi();
      r.read = convert(decoder);
    }
  }
  fclose(stream);
  return r;
}

// Checks in the order a reader works: header accepted, header facts, rows decoded, pixels. If both
// sides refuse at a stage, the comparison ends there as a success.
void ComparePng(const Bytes& file, const std::string& what) {
  const readref::RefPng ref = readref::DecodePng(file);
  CImageTile32 tiles32;
  PngResult r =
      WithPngDecoder(file, [&](CPngDecoder& d) { return ReadPngTile32(d, &tiles32, nullptr); });
  ASSERT_EQ(ref.opened, r.opened) << what;
  if (!ref.opened) return;
  EXPECT_EQ(ref.bitsPerPixel, r.bitsPerPixel) << what;
  EXPECT_EQ(ref.colorType, r.colorType) << what;
  EXPECT_EQ(600, r.dpi) << what;
  ASSERT_EQ(ref.decoded, r.read) << what;
  if (!ref.decoded) return;
  ExpectTilesEqual(readref::PngTo32(ref), tiles32, what + " tile32");

  CImage32 plain;
  // Each conversion gets a new decoder on a new stream, because the one before has already
  // consumed its rows. The file decoded once, so a refusal here is an error.
  r = WithPngDecoder(file, [&](CPngDecoder& d) { return CopyPngToImage32(d, &plain, nullptr); });
  ASSERT_TRUE(r.read) << what;
  ExpectImageEqual(readref::PngTo32(ref), plain, what + " plain");

  // Grey without alpha is the one colour type PngTo8 models, at any depth, since the smaller and
  // larger samples have become 8 bits by then.
  if (ref.colorType == PNG_COLOR_TYPE_GRAY) {
    CImageTile8 tiles8;
    r = WithPngDecoder(file, [&](CPngDecoder& d) { return ReadPngTile8(d, &tiles8, nullptr); });
    ASSERT_TRUE(r.read) << what;
    ExpectTilesEqual(readref::PngTo8(ref), tiles8, what + " tile8");
  }
}

TEST(FlatReadersReference, RandomPngsOfEveryTypeAndDepth) {
  // Each test has its own seed, so it makes the same files when it is run alone or in another
  // order.
  Rng rng(5101);
  for (int i = 0; i < 600; ++i) {
    PngLayout s;
    const Bytes file = RandomPng(rng, &s);
    ComparePng(file, "png " + std::to_string(i) + " ct" + std::to_string(s.colorType) + " d" +
                         std::to_string(s.depth) + (s.interlace ? " il" : ""));
    // An ASSERT in ComparePng returns from that function only. Without this line the loop would go
    // on and bury the first failure.
    if (HasFatalFailure()) return;
  }
}

// A byte of one chunk's data changed and the chunk's CRC made right again,
// so that the damage reaches the decoder behind the checksum.
void DamageChunkKeepingCrc(Rng& rng, Bytes& file) {
  // The file must be whole and well formed: the walk trusts each length field, and the CRC is
  // written behind the data without a further check against the file's end.
  std::vector<size_t> chunks;  // offsets of the length fields
  // Starts behind the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the data and 4 of
  // CRC, hence the step of 12 + length.
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                          size_t(file[at + 2]) << 8 | file[at + 3];
    // Chunks without data, such as IEND, are passed over: there is no byte to change, and a range
    // of 0 to -1 would be invalid for Pick.
    if (length > 0) chunks.push_back(at);
    at += 12 + length;
  }
  if (chunks.empty()) return;
  const size_t at = chunks[size_t(Pick(rng, 0, int(chunks.size()) - 1))];
  const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                        size_t(file[at + 2]) << 8 | file[at + 3];
  const size_t k = at + 8 + size_t(Pick(rng, 0, int(length) - 1));
  // Either a random byte, which may happen to equal the old one, or one flipped bit, which is a
  // certain and small change.
  file[k] = Coin(rng) ? uint8_t(Pick(rng, 0, 255)) : uint8_t(file[k] ^ (1 << Pick(rng, 0, 7)));
  // Covers type and data, as PngChunk does, so it starts at the type field and runs length + 4
  // bytes.
  const uint32_t crc = uint32_t(crc32(0, file.data() + at + 4, uInt(length + 4)));
  for (int i = 0; i < 4; ++i) file[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
}

TEST(FlatReadersReference, DamagedPngs) {
  Rng rng(5102);
  for (int i = 0; i < 1500; ++i) {
    Bytes file = RandomPng(rng);
    // Three kinds of damage: a cut file, changed data behind a correct checksum, and changed bytes
    // anywhere, most of which the checksums can catch.
    const int how = Pick(rng, 0, 2);
    if (how == 0) {
      // The new size is below the old one, so at least one byte is lost; size 0 is among the
      // cases.
      file.resize(size_t(Pick(rng, 0, int(file.size()) - 1)));
    } else if (how == 1) {
      DamageChunkKeepingCrc(rng, file);
    } else {
      // XOR with a value from 1 to 255 changes the byte on each hit, though two hits on the same
      // byte can cancel out.
      for (int k = Pick(rng, 1, 4); k > 0; --k)
        file[Pick(rng, 0, int(file.size()) - 1)] ^= uint8_t(Pick(rng, 1, 255));
    }
    ComparePng(file, "damaged png " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// ------------------------------------------------------------ TIFF maker

struct TiffLayout {
  int width = 1, height = 1;
  int depth = 8;  // 1, 8, 24 or 16 (refused)
  // When false, tag 277 is left out. ReadTiff then refuses 1-bit and 8-bit files, which need a
  // sample count of 1, but still takes 24-bit ones.
  bool samplesTag = true;
  int photometric = -1;  // -1 absent
  bool xres = false, yres = false;
  // A denominator of 0 makes ReadTiff pass over that resolution and keep the value it has so far.
  uint32_t xnum = 300, xden = 1, ynum = 600, yden = 1;
  int compression = 1;
  int rowsPerStrip = 0;  // 0: one strip of every row
  int countDelta = 0;    // StripOffsets says this many more strips than there are
  bool shortOffsets = false;
  bool directoryLast = false;  // after the pixels, as libtiff writes it
  bool shuffleTags = false;
};

Bytes MakeTiff(Rng& rng, const TiffLayout& s) {
  // Exactly the number of entries written when the optional ones are all present. The directory is
  // padded to this size, so the offsets behind it can be worked out before the entries exist. A
  // new tag below means raising this number.
  const int entriesMax = 12;
  const uint32_t ifdSize = 2 + 12 * entriesMax + 4;
  const uint64_t rowBytes = s.depth == 1    ? (s.width + 7) / 8
                            : s.depth == 8  ? s.width
                            : s.depth == 24 ? 3ull * s.width
                                            : 2ull * s.width;
  const int rows = s.rowsPerStrip == 0 ? s.height : s.rowsPerStrip;
  // Rounded up: 10 rows in strips of 4 make 3 strips, the last with 2 rows.
  const int strips = (s.height + rows - 1) / rows;
  // One offset too few is normally a refusal, since ReadTiff wants one for each strip. Two strips
  // cut to a count of 1 are different: a single strip is taken to hold every row, and as the
  // strips lie back to back the file still reads.
  const uint32_t count = uint32_t(std::max(0, strips + s.countDelta));
  const uint32_t size = s.shortOffsets ? 2 : 4;
  // Header, directory unless it comes last, bits list, two rationals, the
  // offsets when they do not fit in the entry, the strips in order.
  const uint32_t extra = 8 + (s.directoryLast ? 0 : ifdSize);
  // These offsets must match the order and sizes written further down: 8 bytes for the bits list
  // with its padding, then 8 for each rational. With the directory first, extra is 8 + 150 = 158
  // and the offset table would start at 182.
  const uint32_t bitsAt = extra, xAt = extra + 8, yAt = extra + 16, tableAt = extra + 24;
  // Values that fit in four bytes belong in the entry itself: two SHORT offsets do, two LONG ones
  // take 8 bytes and go into a table.
  const uint32_t tableBytes = count * size > 4 ? count * size : 0;
  const uint32_t pixelsAt = tableAt + tableBytes;
  const uint64_t pixelBytes = rowBytes * s.height;
  std::vector<uint32_t> offsets;
  // An offset beyond the real strips repeats that of the last strip, so a surplus entry still
  // points at pixels inside the file.
  for (uint32_t k = 0; k < count; ++k)
    offsets.push_back(
        uint32_t(pixelsAt + std::min<uint64_t>(k, uint32_t(strips - 1)) * rows * rowBytes));
  uint32_t stripValue = tableAt;
  if (tableBytes == 0) {
    stripValue = 0;
    // Two SHORT offsets share the value field, the first in the low half. With LONG offsets there
    // is at most one here, so the shift is 0.
    for (uint32_t k = 0; k < count; ++k)
      stripValue |= (offsets[k] & (size == 2 ? 0xFFFFu : ~0u)) << (16 * k);
  }
  struct Entry {
    uint32_t tag, type, count, value;
  };
  std::vector<Entry> entries;
  // Both sides may be SHORT or LONG. The value field holds the same four bytes either way, so this
  // checks that a reader takes both types.
  entries.push_back({256, Coin(rng) ? 3u : 4u, 1, uint32_t(s.width)});
  entries.push_back({257, Coin(rng) ? 3u : 4u, 1, uint32_t(s.height)});
  // Three SHORT bit counts do not fit in the entry, so it points at the list; a single count is
  // stored in place.
  if (s.depth == 24)
    entries.push_back({258, 3, 3, bitsAt});
  else
    entries.push_back({258, 3, 1, uint32_t(s.depth)});
  entries.push_back({259, 3, 1, uint32_t(s.compression)});
  if (s.photometric >= 0) entries.push_back({262, 3, 1, uint32_t(s.photometric)});
  entries.push_back({273, s.shortOffsets ? 3u : 4u, count, stripValue});
  if (s.samplesTag) entries.push_back({277, 3, 1, s.depth == 24 ? 3u : 1u});
  entries.push_back({278, 4, 1, uint32_t(rows)});
  // A full strip's size, given once even when there are several strips or the last is shorter. The
  // model does not read this tag.
  entries.push_back({279, 4, 1, uint32_t(rowBytes * rows)});
  if (s.xres) entries.push_back({282, 5, 1, xAt});
  if (s.yres) entries.push_back({283, 5, 1, yAt});
  entries.push_back({296, 3, 1, 2});
  // Breaks the ascending order of tags, which ReadTiff is sensitive to: a 24-bit file whose strips
  // come before its bits list is refused, and of two usable resolutions the later entry wins.
  if (s.shuffleTags) std::shuffle(entries.begin(), entries.end(), rng);
  // Writes the directory at either place. The zeros after the last entry also serve as the offset
  // of the next directory, which says that there is none.
  const auto directory = [&](Bytes& out) {
    Put16(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
      Put16(out, e.tag);
      Put16(out, e.type);
      Put32(out, e.count);
      Put32(out, e.value);
    }
    for (size_t i = entries.size(); i < size_t(entriesMax); ++i) {
      for (int k = 0; k < 12; ++k) Put8(out, 0);
    }
    Put32(out, 0);
  };
  Bytes out = {'I', 'I'};
  Put16(out, 42);
  // With the directory last, this must equal the number of bytes written before it, so a change to
  // what lies between header and pixels has to be made in the offsets above too.
  Put32(out, s.directoryLast ? uint32_t(pixelsAt + pixelBytes) : 8u);
  if (!s.directoryLast) directory(out);
  Put16(out, 8);
  Put16(out, 8);
  Put16(out, 8);
  Put16(out, 0);
  Put32(out, s.xnum);
  Put32(out, s.xden);
  Put32(out, s.ynum);
  Put32(out, s.yden);
  if (tableBytes != 0) {
    // A SHORT table keeps the low 16 bits of each offset. In a large picture strips past 65535
    // therefore point elsewhere in the file, and both readers have to follow the stored value.
    for (uint32_t v : offsets) {
      if (size == 2)
        Put16(out, v & 0xFFFF);
      else
        Put32(out, v);
    }
  }
  for (uint64_t i = 0; i < pixelBytes; ++i) Put8(out, uint32_t(Pick(rng, 0, 255)));
  if (s.directoryLast) directory(out);
  return out;
}

TiffLayout RandomTiffLayout(Rng& rng) {
  static const int depths[] = {1, 8, 24, 16};
  TiffLayout s;
  // The 16-bit layout is the last index and is reachable in a tenth of the draws, so about one
  // file in forty has it.
  s.depth = depths[Pick(rng, 0, Coin(rng, 90) ? 2 : 3)];
  s.width = Pick(rng, 1, Coin(rng, 20) ? 300 : 40);
  s.height = Pick(rng, 1, Coin(rng, 20) ? 140 : 40);
  s.samplesTag = Coin(rng, 80);
  static const int photometrics[] = {-1, 0, 1, 2, 3, 6};
  // The first four values are the usual picks; 3 and 6, which ReadTiff refuses, come up only
  // through the wider range of the remaining tenth.
  s.photometric = photometrics[Pick(rng, 0, Coin(rng, 90) ? 3 : 5)];
  s.xres = Coin(rng, 60);
  s.yres = Coin(rng, 60);
  s.xnum = uint32_t(Pick(rng, 0, 1200));
  s.xden = uint32_t(Pick(rng, 0, 3));
  s.ynum = uint32_t(Pick(rng, 0, 1200));
  s.yden = uint32_t(Pick(rng, 0, 3));
  s.compression = Coin(rng, 92) ? 1 : 5;
  // The strip height is at most the picture's height, so both one-strip files and files with a
  // short last strip occur.
  s.rowsPerStrip = Coin(rng, 50) ? 0 : Pick(rng, 1, s.height);
  s.countDelta = Coin(rng, 92) ? 0 : Coin(rng) ? -1 : 1;
  s.shortOffsets = Coin(rng, 20);
  s.directoryLast = Coin(rng, 50);
  s.shuffleTags = Coin(rng, 15);
  return s;
}

void CompareTiff(const Bytes& file, const std::string& what) {
  // The 600 is the caller's resolution and has to equal the starting dpi given to the reader
  // below; it is what both report when the file has no usable one.
  const RefImage ref = readref::ReadTiff(file, 600);
  CImageTile32 t32;
  CImageTile8 t8;
  CImageTile1 t1;
  int dpi = 600, depth = 0;
  const bool ok = ReadTiffTiles(&t32, &t8, &t1, dpi, depth, file, nullptr);
  ASSERT_EQ(ref.ok, ok) << what;
  if (!ok) return;
  EXPECT_EQ(ref.dpi, dpi) << what;
  // The model names its output depth and the reader the file's: 24-bit RGB is 32 in RefImage and
  // 24 here.
  EXPECT_EQ(ref.depth == 32 ? 24 : ref.depth, depth) << what;
  if (ref.depth == 32) ExpectTilesEqual(ref, t32, what);
  if (ref.depth == 8) ExpectTilesEqual(ref, t8, what);
  if (ref.depth == 1) ExpectTilesEqual(ref, t1, what);
  // Without an image of the depth found the file is refused, and the
  // resolution and depth stay as they were.
  int keptDpi = 1, keptDepth = 2;
  // Repeats the read with a null pointer for just the image the file needs. The values 1 and 2
  // differ from what a successful read would report as depth, so a write to either variable is
  // likely to show.
  EXPECT_FALSE(ReadTiffTiles(depth == 24 ? nullptr : &t32, depth == 8 ? nullptr : &t8,
                             depth == 1 ? nullptr : &t1, keptDpi, keptDepth, file, nullptr))
      << what;
  EXPECT_EQ(1, keptDpi) << what;
  EXPECT_EQ(2, keptDepth) << what;

  CImage32 i32;
  CImage8 i8;
  CImage1 i1;
  int dpi2 = 600, kind = 0;
  // The file was accepted above, so the plain-image reader must accept it too and find the same
  // depth and resolution.
  ASSERT_TRUE(ReadTiffImage(&i32, &i8, &i1, dpi2, kind, file, nullptr)) << what;
  EXPECT_EQ(ref.dpi, dpi2) << what;
  EXPECT_EQ(depth, kind) << what;
  if (kind == 24) ExpectImageEqual(ref, i32, what + " plain");
  // These loops stop at the first wrong pixel, because ASSERT_EQ leaves the function.
  if (kind == 8) {
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x)
        ASSERT_EQ(ref.At(x, y), i8.GetPixel(x, y)) << what << " plain8 " << x << "," << y;
  }
  if (kind == 1) {
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x)
        ASSERT_EQ(ref.At(x, y), uint32_t(i1.GetBit(x, y))) << what << " plain1 " << x << "," << y;
  }
}

TEST(FlatReadersReference, RandomTiffs) {
  Rng rng(5103);
  for (int i = 0; i < 1500; ++i) {
    const TiffLayout s = RandomTiffLayout(rng);
    CompareTiff(MakeTiff(rng, s), "tiff " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

TEST(FlatReadersReference, DamagedTiffs) {
  Rng rng(5104);
  for (int i = 0; i < 3000; ++i) {
    Bytes file = MakeTiff(rng, RandomTiffLayout(rng));
    // Two files in five are cut short; the others keep their length and have one to three bytes
    // changed.
    if (Coin(rng, 40)) {
      file.resize(size_t(Pick(rng, 0, int(file.size()) - 1)));
    } else {
      // Damage mostly the header and the directory.
      for (int k = Pick(rng, 1, 3); k > 0; --k) {
        // A directory placed first ends at byte 158, so the first 201 bytes cover it. When it
        // comes last they cover the bits list, the resolutions, the offsets and the first pixels
        // instead. The minimum keeps the index inside a small file.
        const int at = Coin(rng, 80) ? Pick(rng, 0, std::min<int>(200, int(file.size()) - 1))
                                     : Pick(rng, 0, int(file.size()) - 1);
        file[at] =
            Coin(rng) ? uint8_t(Pick(rng, 0, 255)) : uint8_t(file[at] ^ (1 << Pick(rng, 0, 7)));
      }
    }
    CompareTiff(file, "damaged tiff " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// ------------------------------------------------------------ BMP maker

struct BmpLayout {
  int width = 1, height = 1;
  int bits = 8;
  int headerSize = 40;
  int compression = 0;  // 0, 1 RLE8, 2 RLE4, 3 bit fields
  bool topDown = false;
  bool is565 = false;
  // 0 stands for the full 1 << bits entries in a file of 8 bits or less, so paletteEntries has to
  // agree with it or the rows would start inside the palette.
  int colorsUsed = 0;
  int paletteEntries = 0;  // written
  // Moves the rows away from the palette's end, so that a reader has to use the stored offset and
  // not work one out.
  int gap = 0;             // bytes between the palette and the rows
  int32_t xppm = 0;
};

// Run-length data that never runs past a row's end.
Bytes MakeRle(Rng& rng, const BmpLayout& s, int indexTop) {
  // Writes rows in file order as a random mix of repeated runs, literal runs and jumps. indexTop
  // must be below 16 for 4-bit data, because two indices share a byte.
  const bool four = s.compression == 2;
  // A byte of pixels: two indices at four bits, the first drawn the high one.
  const auto pixels = [&] {
    if (!four) return uint8_t(Pick(rng, 0, indexTop));
    const int high = Pick(rng, 0, indexTop);
    return uint8_t(high << 4 | Pick(rng, 0, indexTop));
  };
  Bytes out;
  int row = 0;
  while (row < s.height) {
    int x = 0;
    bool rowDone = false;
    while (!rowDone) {
      const int left = s.width - x;
      const int choice = Pick(rng, 0, 9);
      // A full row has to be closed. One time in ten a row is closed early, and the pixels left
      // out take palette entry 0 in LoadBmp.
      if (left == 0 || choice == 0) {
        out.insert(out.end(), {0, 0});
        rowDone = true;
      } else if (choice == 1 && Coin(rng, 20)) {
        // The jump goes at most to the row's end, and down only when another row follows, so the
        // position stays inside the picture.
        const int ddx = Pick(rng, 0, left), ddy = row + 1 < s.height && Coin(rng, 30) ? 1 : 0;
        out.insert(out.end(), {0, 2, uint8_t(ddx), uint8_t(ddy)});
        x += ddx;
        // A jump keeps its column, so x is not reset when the row moves down.
        if (ddy) {
          ++row;
        }
      } else if (choice <= 4 && left >= 3) {
        // A literal run has at least 3 pixels, because after a zero byte the counts 0, 1 and 2
        // mean end of row, end of data and jump.
        const int n = Pick(rng, 3, std::min(left, 255));
        out.insert(out.end(), {0, uint8_t(n)});
        // Five 4-bit pixels take 3 bytes and one byte of padding, since literal runs fill whole
        // 16-bit words. LoadBmp skips the same padding.
        const int bytes = four ? (n + 1) / 2 : n;
        for (int k = 0; k < bytes; ++k) {
          out.push_back(pixels());
        }
        if (bytes % 2) out.push_back(0);
        x += n;
      } else {
        // A count and one byte: at 8 bits the index repeats, at 4 bits the byte's two halves
        // alternate, high half first.
        const int n = Pick(rng, 1, std::min(left, 255));
        out.push_back(uint8_t(n));
        out.push_back(pixels());
        x += n;
      }
    }
    ++row;
    // Now and then the data ends before the last row; the rows not written then show palette entry
    // 0.
    if (row < s.height && Coin(rng, 3)) {
      out.insert(out.end(), {0, 1});
      return out;
    }
  }
  out.insert(out.end(), {0, 1});
  return out;
}

Bytes MakeBmp(Rng& rng, const BmpLayout& s) {
  const int entry = s.headerSize == 12 ? 3 : 4;
  Bytes header;
  Put32(header, s.headerSize);
  if (s.headerSize == 12) {
    Put16(header, s.width);
    Put16(header, s.height);
    Put16(header, 1);
    Put16(header, s.bits);
  } else {
    Put32(header, s.width);
    // A negative height marks a bitmap whose first stored row is the top one.
    Put32(header, uint32_t(s.topDown ? -s.height : s.height));
    Put16(header, 1);
    Put16(header, s.bits);
    Put32(header, s.compression);
    // The image size field, left at 0; the model does not read it.
    Put32(header, 0);
    Put32(header, uint32_t(s.xppm));
    Put32(header, uint32_t(s.xppm));
    Put32(header, s.colorsUsed);
    Put32(header, 0);
    // Red, green and blue masks, 5-5-5 unless changed. ParseBmp compares them exactly and refuses
    // other sets.
    uint32_t r = 0x7C00, g = 0x03E0, b = 0x1F;
    if (s.bits == 32) r = 0xFF0000, g = 0xFF00, b = 0xFF;
    if (s.is565) r = 0xF800, g = 0x07E0, b = 0x1F;
    const bool masks = s.compression == 3;
    // The masks lie right behind the first 40 bytes, either as part of a longer header or as 12
    // extra bytes after a 40-byte one. The loop below counts those 12 as well.
    if (s.headerSize > 40 || masks) {
      Put32(header, masks ? r : 0);
      Put32(header, masks ? g : 0);
      Put32(header, masks ? b : 0);
    }
    if (s.headerSize > 52) Put32(header, s.bits == 32 ? 0xFF000000u : 0);
    while (header.size() < size_t(s.headerSize) + (masks && s.headerSize == 40 ? 12 : 0))
      Put8(header, 0);
  }
  Bytes palette;
  for (int i = 0; i < s.paletteEntries; ++i) {
    for (int k = 0; k < 3; ++k) Put8(palette, uint32_t(Pick(rng, 0, 255)));
    if (entry == 4) Put8(palette, 0);
  }
  // 14 is the size of the file header. A 40-byte header with 256 entries and no gap gives 14 + 40
  // + 1024 = 1078.
  const uint32_t offBits = uint32_t(14 + header.size() + palette.size() + s.gap);
  Bytes pixels;
  // In nine files of ten the target is the last palette entry written. The rest use the depth's
  // whole range, so a short palette is overrun and the grey ramp in ParseBmp's table comes into
  // play.
  const int indexTop = s.bits <= 8 ? (Coin(rng, 90) && s.paletteEntries > 0
                                          ? std::min(s.paletteEntries, 1 << s.bits) - 1
                                          : (1 << s.bits) - 1)
                                   : 0;
  if (s.compression == 1 || s.compression == 2) {
    pixels = MakeRle(rng, s, indexTop);
  } else {
    const uint64_t rowBytes = (uint64_t(s.width) * s.bits + 7) / 8;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 15 bytes and take 16. The padding is
    // random too, so a reader that used it would show it.
    const uint64_t stride = (rowBytes + 3) / 4 * 4;
    for (int y = 0; y < s.height; ++y) {
      for (uint64_t i = 0; i < stride; ++i) {
        uint32_t v = uint32_t(Pick(rng, 0, 255));
        // One-bit files need no such care unless the palette has a single entry, and they stay
        // random. Otherwise the byte is built from 8 / bits indices: two at 4 bits, one at 8.
        if (s.bits <= 8 && s.bits > 1 && Coin(rng, 90)) {
          // Keep most indices inside the palette.
          uint32_t packed = 0;
          for (int k = 0; k < 8 / s.bits; ++k)
            packed = packed << s.bits | uint32_t(Pick(rng, 0, indexTop));
          v = packed;
        }
        Put8(pixels, v);
      }
    }
  }
  Bytes out = {'B', 'M'};
  Put32(out, uint32_t(offBits + pixels.size()));
  Put32(out, 0);
  Put32(out, offBits);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), palette.begin(), palette.end());
  for (int i = 0; i < s.gap; ++i) Put8(out, 0xEE);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

BmpLayout RandomBmpLayout(Rng& rng, bool openPathOnly) {
  BmpLayout s;
  static const int allBits[] = {1, 4, 8, 16, 24, 32};
  static const int openBits[] = {1, 8, 24};
  s.bits = openPathOnly ? openBits[Pick(rng, 0, 2)] : allBits[Pick(rng, 0, 5)];
  static const int headers[] = {40, 40, 40, 108, 124, 12, 52, 56};
  // The open path draws from the first five entries, which are 40, 108 and 124; the sizes 12, 52
  // and 56 are left to the general loader's tests.
  s.headerSize = headers[Pick(rng, 0, openPathOnly ? 4 : 7)];
  // ParseBmp refuses 16 and 32 bits under the 12-byte header, so the pair is replaced by a layout
  // that can be read.
  if (s.headerSize == 12 && (s.bits == 16 || s.bits == 32)) s.headerSize = 40;
  s.width = Pick(rng, 1, Coin(rng, 20) ? 300 : 40);
  s.height = Pick(rng, 1, Coin(rng, 20) ? 140 : 40);
  // The 12-byte header has unsigned 16-bit sides and no fields for compression or resolution, so
  // these choices exist only for the longer ones.
  if (s.headerSize != 12) {
    s.topDown = Coin(rng, 25);
    if (!openPathOnly) {
      if (s.bits == 8 && Coin(rng, 40)) s.compression = 1;
      if (s.bits == 4 && Coin(rng, 40)) s.compression = 2;
      if ((s.bits == 16 || s.bits == 32) && Coin(rng, 40)) {
        s.compression = 3;
        s.is565 = s.bits == 16 && Coin(rng);
      }
      // Run-length bitmaps are stored bottom row first by the format's rules.
      if (s.compression == 1 || s.compression == 2) s.topDown = false;
    }
    static const int32_t ppms[] = {0, 2835, 3780, 11811, 23622, 1};
    s.xppm = ppms[Pick(rng, 0, 5)];
  }
  if (s.bits <= 8) {
    const int full = 1 << s.bits;
    if (s.headerSize != 12 && Coin(rng, 40)) {
      s.colorsUsed = Pick(rng, 1, full);
      s.paletteEntries = s.colorsUsed;
    } else {
      s.paletteEntries = full;
    }
    if (s.bits == 8 && Coin(rng, 30)) {
      // A grey palette, as a grey scan has.
      s.colorsUsed = 0;
      // This fixes just the size at 256 entries. The colours are still random until a test calls
      // MakePaletteGrey.
      s.paletteEntries = 256;
    }
  } else if (s.headerSize != 12 && Coin(rng, 10)) {
    // A palette in a true-colour file colours no pixels, but ParseBmp counts its entries and wants
    // the rows to start behind them.
    s.colorsUsed = Pick(rng, 1, 20);
    s.paletteEntries = s.colorsUsed;
  }
  s.gap = Coin(rng, 20) ? Pick(rng, 1, 40) : 0;
  return s;
}

// A grey palette written over the random one, entry i = (i, i, i).
void MakePaletteGrey(Bytes& file, const BmpLayout& s) {
  // The same place ParseBmp looks for the palette, including the 12 bytes of masks after a 40-byte
  // header. The layout must be the one the file was made from.
  const size_t at = 14 + size_t(s.headerSize) + (s.compression == 3 && s.headerSize == 40 ? 12 : 0);
  const int entry = s.headerSize == 12 ? 3 : 4;
  for (int i = 0; i < s.paletteEntries; ++i) {
    for (int k = 0; k < 3; ++k) file[at + size_t(i) * entry + k] = uint8_t(i);
  }
}

void CompareBmpOpenPath(const Bytes& file, const std::string& what) {
  // Follows the order of the open path: probe the bytes, choose a reader by bit count and colour,
  // then read. Files the probe refuses are not given to the readers.
  const readref::RefBmpProbe ref = readref::ProbeBmp(file);
  int bits = -1;
  bool compressed = false, coloured = false;
  const bool ok = ProbeBmpBytes(file, bits, compressed, coloured);
  ASSERT_EQ(ref.ok, ok) << what;
  if (!ok) return;
  EXPECT_EQ(ref.bits, bits) << what;
  EXPECT_EQ(ref.compressed, compressed) << what;
  EXPECT_EQ(ref.coloured, coloured) << what;
  // Starts at a value the readers should replace: the model gives 0 when the header names no
  // resolution, so a leftover 96 fails the comparison below.
  int dpi = 96;
  bool read = false;
  CImageTile32 t32;
  CImageTile8 t8;
  CImageTile1 t1;
  RefImage want;
  // Grey 8-bit files become density, coloured ones 32-bit pixels; the reference reader number is
  // chosen in step with the real reader.
  if (bits == 24) {
    want = readref::ReadBmpOpenPath(file, 24);
    read = ReadBmp24Tile32(&t32, file, dpi, nullptr);
  } else if (bits == 8 && coloured) {
    want = readref::ReadBmpOpenPath(file, 832);
    read = ReadBmp8Tile32(&t32, file, dpi, nullptr);
  } else if (bits == 8) {
    want = readref::ReadBmpOpenPath(file, 88);
    read = ReadBmp8Tile8(&t8, file, dpi, nullptr);
  } else {
    want = readref::ReadBmpOpenPath(file, 11);
    read = ReadBmp1Tile1(&t1, file, dpi, nullptr);
  }
  ASSERT_EQ(want.ok, read) << what;
  if (!read) return;
  EXPECT_EQ(want.dpi, dpi) << what;
  if (want.depth == 32) ExpectTilesEqual(want, t32, what);
  if (want.depth == 8) ExpectTilesEqual(want, t8, what);
  if (want.depth == 1) ExpectTilesEqual(want, t1, what);
  // Only the readers of its own bit count take the file.
  CImageTile32 other32;
  CImageTile8 other8;
  CImageTile1 other1;
  EXPECT_EQ(bits == 24, ReadBmp24Tile32(&other32, file, dpi, nullptr)) << what;
  // Both 8-bit readers are expected to take any 8-bit file, grey or not: choosing between them is
  // left to the caller.
  EXPECT_EQ(bits == 8, ReadBmp8Tile32(&other32, file, dpi, nullptr)) << what;
  EXPECT_EQ(bits == 8, ReadBmp8Tile8(&other8, file, dpi, nullptr)) << what;
  EXPECT_EQ(bits == 1, ReadBmp1Tile1(&other1, file, dpi, nullptr)) << what;
}

void CompareLoadBmp(const Bytes& file, const std::string& what) {
  const RefImage want = readref::LoadBmp(file);
  CImage32 image;
  const bool ok = LoadBmpBytes(image, file);
  ASSERT_EQ(want.ok, ok) << what;
  if (ok) ExpectImageEqual(want, image, what);
}

TEST(FlatReadersReference, RandomBmpsOnTheOpenPath) {
  Rng rng(5105);
  for (int i = 0; i < 1500; ++i) {
    const BmpLayout s = RandomBmpLayout(rng, true);
    Bytes file = MakeBmp(rng, s);
    // Random palettes are almost sure to hold a colour, so without this step the 8-bit density
    // reader would hardly be reached.
    if (s.bits == 8 && Coin(rng, 40)) MakePaletteGrey(file, s);
    CompareBmpOpenPath(file, "bmp " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

TEST(FlatReadersReference, RandomBmpsOfEveryLayout) {
  Rng rng(5106);
  for (int i = 0; i < 1500; ++i) {
    const BmpLayout s = RandomBmpLayout(rng, false);
    const Bytes file = MakeBmp(rng, s);
    CompareLoadBmp(file, "bmp " + std::to_string(i) + " bits " + std::to_string(s.bits) + " hs " +
                             std::to_string(s.headerSize) + " c " + std::to_string(s.compression));
    if (HasFatalFailure()) return;
  }
}

TEST(FlatReadersReference, DamagedBmps) {
  Rng rng(5107);
  for (int i = 0; i < 3000; ++i) {
    // Half the layouts suit the open path, so that damage there often falls on a file that would
    // otherwise have been read.
    const BmpLayout s = RandomBmpLayout(rng, Coin(rng));
    Bytes file = MakeBmp(rng, s);
    if (Coin(rng, 40)) {
      file.resize(size_t(Pick(rng, 0, int(file.size()) - 1)));
    } else {
      for (int k = Pick(rng, 1, 3); k > 0; --k) {
        // The first 71 bytes hold the 14-byte file header, a 40-byte info header, the masks when
        // present and the first bytes behind them.
        const int at = Coin(rng, 80) ? Pick(rng, 0, std::min<int>(70, int(file.size()) - 1))
                                     : Pick(rng, 0, int(file.size()) - 1);
        file[at] =
            Coin(rng) ? uint8_t(Pick(rng, 0, 255)) : uint8_t(file[at] ^ (1 << Pick(rng, 0, 7)));
      }
    }
    // The same damaged bytes go through both paths, which differ in what they accept: the open
    // path takes uncompressed 1, 8 and 24 bits, the loader the other depths and run-length data
    // too.
    CompareBmpOpenPath(file, "damaged bmp " + std::to_string(i));
    CompareLoadBmp(file, "damaged bmp " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// ------------------------------------------------------------ JPEG

struct JpegLayout {
  int width = 1, height = 1;
  J_COLOR_SPACE in = JCS_RGB;  // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
  // The colour space inside the file; libjpeg converts to it from `in`, so the two must be a pair
  // it can convert.
  J_COLOR_SPACE store = JCS_YCbCr;
  bool progressive = false;
  bool scanPerComponent = false;  // sequential, one scan after another
  int restart = 0;
  int quality = 80;
};

// The manager has to stay the first member: libjpeg hands back a pointer to it, and JpegJumpBack
// casts that to the whole struct to reach the jump buffer.
struct JpegJump {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg's error_exit must not return to its caller, so it jumps. The jump buffer has to have
// been filled by a setjmp whose function is still running.
[[noreturn]] void JpegJumpBack(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<JpegJump*>(cinfo->err)->jump, 1);
}
void JpegSilent(j_common_ptr) {}

Bytes MakeJpeg(Rng& rng, const JpegLayout& s) {
  const int channels = s.in == JCS_RGB ? 3 : s.in == JCS_CMYK ? 4 : 1;
  Bytes samples(size_t(s.width) * s.height * channels);
  // Smooth gradients with a little noise, as photographs have.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < channels; ++c)
        samples[(size_t(y) * s.width + x) * channels + c] =
            uint8_t((x * (c + 3) + y * (5 - c) * 2 + Pick(rng, 0, 20)) & 255);
  jpeg_compress_struct cinfo;
  JpegJump error;
  // The error manager is set before jpeg_create_compress, since creation can already report errors
  // through it.
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegJumpBack;
  error.manager.output_message = JpegSilent;
  // A null buffer of size 0 tells jpeg_mem_dest to allocate and grow the memory itself; the caller
  // then owns it, hence the free below.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(s.width);
  cinfo.image_height = JDIMENSION(s.height);
  cinfo.input_components = channels;
  cinfo.in_color_space = s.in;
  // The defaults depend on in_color_space and overwrite other settings, so this call comes after
  // the input description and before the colour space, quality, restarts and scans.
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, s.store);
  jpeg_set_quality(&cinfo, s.quality, TRUE);
  cinfo.restart_interval = JDIMENSION(s.restart);
  if (s.progressive) jpeg_simple_progression(&cinfo);
  // libjpeg keeps a pointer to this array, so it has to live until compression is finished.
  jpeg_scan_info scans[4] = {};
  if (s.scanPerComponent) {
    for (int c = 0; c < channels; ++c) {
      scans[c].comps_in_scan = 1;
      scans[c].component_index[0] = c;
      // The start coefficient and both approximation bits stay 0 from the initializer, so each
      // scan carries coefficients 0 to 63 of one component in full.
      scans[c].Se = 63;
    }
    cinfo.scan_info = scans;
    cinfo.num_scans = channels;
  }
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < s.height; ++y) {
    JSAMPROW row = samples.data() + size_t(y) * s.width * channels;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Buffer and size are final once compression has finished, and destroying the compressor does
  // not free them.
  Bytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

JpegLayout RandomJpegLayout(Rng& rng) {
  JpegLayout s;
  s.width = Pick(rng, 1, Coin(rng, 20) ? 200 : 40);
  s.height = Pick(rng, 1, Coin(rng, 20) ? 120 : 40);
  // Half the files are colour, three in ten grey and two in ten CMYK.
  const int kind = Pick(rng, 0, 9);
  if (kind < 5) {
    s.in = JCS_RGB;
    s.store = Coin(rng, 90) ? JCS_YCbCr : JCS_RGB;
  } else if (kind < 8) {
    s.in = JCS_GRAYSCALE;
    s.store = JCS_GRAYSCALE;
  } else {
    s.in = JCS_CMYK;
    s.store = Coin(rng) ? JCS_CMYK : JCS_YCCK;
  }
  s.progressive = Coin(rng, 30);
  // Separate scans are a sequential layout and need several components, so progressive and grey
  // files are left out.
  s.scanPerComponent = !s.progressive && s.in != JCS_GRAYSCALE && Coin(rng, 25);
  s.restart = Coin(rng, 20) ? Pick(rng, 1, 4) : 0;
  s.quality = Pick(rng, 5, 100);
  return s;
}

// Input that ended early is whole when no scan is missing, read from the
// frame and scan headers in the bytes: in a sequential file every component
// of the frame is in some scan; in a progressive one every coefficient of
// every component is in some scan that brings it down to its last bit
// (successive approximation low bit 0). The data of a scan that began is
// whole, or the decoder would have hit the end inside it.
bool ScansCoverTheImage(const Bytes& f) {
  bool progressive = false;
  std::vector<int> ids;
  std::vector<std::pair<int, int>> carried;  // component id, coefficient
  // Skips the two bytes of the start marker, which has no length field.
  size_t at = 2;
  while (at + 4 <= f.size()) {
    if (f[at] != 0xFF) {
      ++at;  // entropy-coded data
      continue;
    }
    const int marker = f[at + 1];
    // Repeated FF bytes are fill in front of a marker, so one is dropped and the next is looked
    // at.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // FF 00 is a data byte of FF inside a scan, and D0 to D7 are restart markers. Neither is
    // followed by a length, so reading one would throw the walk off.
    if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9) break;
    const size_t length = size_t(f[at + 2]) << 8 | f[at + 3];
    // The length counts its own two bytes but not the marker. A segment that is cut off ends the
    // walk, and what was gathered so far decides.
    if (length < 2 || at + 2 + length > f.size()) break;
    const uint8_t* seg = &f[at + 4];
    // The range C0 to CF holds the frame headers apart from C4, C8 and CC, which are other kinds
    // of segment.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && length >= 8) {
      progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      ids.clear();
      // seg[5] is the number of components, each described by 3 bytes that start with its id. The
      // second condition stops at the segment's end if that number is too large.
      for (int i = 0; i < seg[5] && 8 + 3 * size_t(i) + 1 <= length; ++i)
        ids.push_back(seg[6 + 3 * i]);
    }
    if (marker == 0xDA && length >= 3) {
      const int n = seg[0];
      if (size_t(6 + 2 * n) <= length) {
        // Behind the count and n pairs of bytes stand the first coefficient, the last one and a
        // byte whose low half is the successive approximation low bit.
        const int ss = seg[1 + 2 * n], se = seg[2 + 2 * n], al = seg[3 + 2 * n] & 15;
        for (int i = 0; i < n; ++i) {
          // A progressive scan with low bit 2 over coefficients 1 to 63 adds nothing here; the
          // later scan that refines them down to bit 0 adds them.
          if (al != 0) continue;
          for (int k = progressive ? ss : 0; k <= (progressive ? se : 63); ++k)
            carried.push_back({seg[1 + 2 * i], k});
        }
      }
    }
    // Passes over the segment only. After a scan header the walk goes on byte by byte through the
    // entropy-coded data until the next marker.
    at += 2 + length;
  }
  for (int id : ids)
    for (int k = 0; k < 64; ++k)
      if (std::find(carried.begin(), carried.end(), std::make_pair(id, k)) == carried.end())
        return false;
  // Without a frame header there are no components to miss, so the loop above passes; such input
  // still does not count as whole.
  return !ids.empty();
}

// Keeps the decoder's state outside RunJpegRef, so it is still intact and can be destroyed after a
// jump has ended that function.
struct JpegRefJob {
  jpeg_decompress_struct cinfo;
  JpegJump error;
  const Bytes* file;
  RefImage* out;
  bool missingData = false;
};

// A note from JpegNoteWarning to RunJpegRef that the input ran out. DecodeJpegRef clears it before
// each file; otherwise one short file would mark the ones after it.
bool g_jpegEnded = false;

void JpegNoteWarning(j_common_ptr cinfo, int level) {
  // Negative levels are warnings, the rest is trace output. As this replaces libjpeg's own
  // handler, which does the counting, num_warnings is free to serve as a flag with the value 1000.
  if (level >= 0) return;
  // The entropy decoder found its data cut short and stuffs zeros.
  if (cinfo->err->msg_code == JWRN_HIT_MARKER) cinfo->err->num_warnings = 1000;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) g_jpegEnded = true;
}

// Only C objects between setjmp and libjpeg's calls.
bool RunJpegRef(JpegRefJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  // An error in any libjpeg call below lands here a second time and refuses the file.
  if (setjmp(job.error.jump)) return false;
  jpeg_mem_src(&cinfo, job.file->data(), (unsigned long)job.file->size());
  jpeg_read_header(&cinfo, TRUE);
  // Also keeps each scanline inside the row buffer below, which has room for 32760 pixels of 4
  // samples.
  if (cinfo.image_width > 32760 || cinfo.image_height > 32760) return false;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK and grey or YCbCr into RGB, so the loop below has two pixel
  // layouts to deal with.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  RefImage& img = *job.out;
  img.width = int(cinfo.output_width);
  img.height = int(cinfo.output_height);
  img.depth = 32;
  img.px.resize(size_t(img.width) * img.height);
  unsigned char row[32760 * 4];
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines moves output_scanline on.
    const int y = int(cinfo.output_scanline);
    JSAMPROW r = row;
    jpeg_read_scanlines(&cinfo, &r, 1);
    for (int x = 0; x < img.width; ++x) {
      const unsigned char* p = row + size_t(x) * (cmyk ? 4 : 3);
      if (cmyk) {
        // Adobe stores the samples inverted: red = (255 - C) (255 - K) with
        // C and K the real inks, which are 255 - stored.
        auto ink = [&](int v) { return cinfo.saw_Adobe_marker ? v : 255 - v; };
        // Product of two 0 to 255 values scaled back to that range and rounded: 100 and 200 give
        // 20000 / 255 = 78.4, so 78.
        auto mix = [](int a, int b) { return int(std::lround(a * b / 255.0)); };
        const int k = ink(p[3]);
        img.px[size_t(y) * img.width + x] =
            readref::Opaque(mix(ink(p[0]), k), mix(ink(p[1]), k), mix(ink(p[2]), k));
      } else {
        img.px[size_t(y) * img.width + x] = readref::Opaque(p[0], p[1], p[2]);
      }
    }
  }
  // The entropy decoder ran into a marker too early, so part of the picture is filler, even though
  // libjpeg delivered every row.
  if (cinfo.err->num_warnings >= 1000) return false;
  if (!g_jpegEnded) return true;
  // An arithmetic-coded file that ended early is refused without looking at its scans.
  if (cinfo.arith_code) return false;
  return ScansCoverTheImage(*job.file);
}

// libjpeg's own decoding; a file whose scan data runs out before the image
// does is refused.
RefImage DecodeJpegRef(const Bytes& file) {
  RefImage img;
  JpegRefJob job;
  g_jpegEnded = false;
  job.file = &file;
  job.out = &img;
  job.cinfo.err = jpeg_std_error(&job.error.manager);
  job.error.manager.error_exit = JpegJumpBack;
  job.error.manager.output_message = JpegSilent;
  job.error.manager.emit_message = JpegNoteWarning;
  jpeg_create_decompress(&job.cinfo);
  // An empty file is refused before libjpeg sees it. The destroy call below runs on every outcome,
  // including after a jump.
  img.ok = !file.empty() && RunJpegRef(job);
  jpeg_destroy_decompress(&job.cinfo);
  // Drops the size and the rows that were stored before the failure.
  if (!img.ok) img = RefImage();
  return img;
}

void CompareJpeg(const Bytes& file, const std::string& what) {
  const RefImage want = DecodeJpegRef(file);
  CImage32 image;
  const bool ok = DecodeJpegFromMemory(image, file.data(), file.size());
  ASSERT_EQ(want.ok, ok) << what;
  if (ok) ExpectImageEqual(want, image, what);
}

TEST(FlatReadersReference, RandomJpegs) {
  Rng rng(5109);
  for (int i = 0; i < 300; ++i) {
    const JpegLayout s = RandomJpegLayout(rng);
    const Bytes file = MakeJpeg(rng, s);
    const std::string what = "jpeg " + std::to_string(i) + " in " + std::to_string(s.in) +
                             " store " + std::to_string(s.store) +
                             (s.progressive ? " progressive" : "");
    CompareJpeg(file, what);
    // Without the closing marker, every pixel is still there.
    CompareJpeg(Bytes(file.begin(), file.end() - 2), what + " without EOI");
    // Checked once for the pair, so a failure in the whole file does not keep the copy without its
    // end marker from being tried.
    if (HasFatalFailure()) return;
  }
}

TEST(FlatReadersReference, DamagedJpegs) {
  Rng rng(5110);
  for (int i = 0; i < 600; ++i) {
    Bytes file = MakeJpeg(rng, RandomJpegLayout(rng));
    if (Coin(rng, 40)) {
      file.resize(size_t(Pick(rng, 0, int(file.size()) - 1)));
    } else {
      // Bytes anywhere may change, headers and scan data alike. The new value can equal the old
      // one, so a few files stay intact.
      for (int k = Pick(rng, 1, 3); k > 0; --k)
        file[Pick(rng, 0, int(file.size()) - 1)] = uint8_t(Pick(rng, 0, 255));
    }
    CompareJpeg(file, "damaged jpeg " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// ------------------------------------------------------------ import

TEST(FlatReadersReference, ImportByExtension) {
  Rng rng(5108);
  TempDir dir;
  for (int i = 0; i < 160; ++i) {
    // The four formats take turns, which gives 40 files of each.
    const int kind = i % 4;
    Bytes file;
    RefImage want;
    std::string ext;
    if (kind == 0) {
      file = MakeTiff(rng, RandomTiffLayout(rng));
      // The expected picture is built from two models: the TIFF in its own depth, then carried to
      // 32 bits, as an import delivers 32-bit pixels.
      want = readref::CarryTo32(readref::ReadTiff(file, 600));
      if (!want.ok) want.dpi = 600;
      ext = Coin(rng) ? ".tif" : ".tiff";
    } else if (kind == 1) {
      file = MakeBmp(rng, RandomBmpLayout(rng, false));
      want = readref::LoadBmp(file);
      ext = ".bmp";
    } else if (kind == 2) {
      file = RandomPng(rng);
      want = readref::PngTo32(readref::DecodePng(file));
      ext = ".png";
    } else {
      // Read from the file rather than from memory; now and then cut short.
      file = MakeJpeg(rng, RandomJpegLayout(rng));
      if (Coin(rng, 25)) file.resize(size_t(Pick(rng, 0, int(file.size()) - 1)));
      want = DecodeJpegRef(file);
      ext = Coin(rng) ? ".jpg" : ".jpeg";
    }
    const std::string path = dir / ("f" + std::to_string(i) + ext);
    TempDir::Write(path, std::string(file.begin(), file.end()));
    CImage32 image;
    // No accepted file should report -1, so a loader that leaves the resolution unset is noticed.
    int dpi = -1;
    const bool ok = LoadImageFile(image, path, ext, dpi);
    ASSERT_EQ(want.ok, ok) << path;
    if (!ok) continue;
    // A TIFF brings its own resolution when it has a usable one; the other formats are expected to
    // report 600.
    EXPECT_EQ(kind == 0 ? want.dpi : 600, dpi) << path;
    ExpectImageEqual(want, image, path);
    // Capitals find no reader.
    std::string upper = ext;
    // The dot is not a letter and stays: ".tif" becomes ".TIF". The path keeps its small letters,
    // so the extension argument alone causes the refusal.
    for (char& c : upper) c = char(std::toupper(c));
    int dpi2 = 0;
    EXPECT_FALSE(LoadImageFile(image, path, upper, dpi2)) << path;
  }
}

}  // namespace
}  // namespace gesk
