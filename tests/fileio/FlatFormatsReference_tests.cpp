// The flat writers and the TGA codec against the plain models of
// FlatFormatsReference.h, on seeded random images and streams.

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "FlatFormatsReference.h"
#include "fileio/BmpWrite.h"
#include "fileio/JpegWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/Tga.h"
#include "fileio/TiffWrite.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using flatref::Bytes;

// Seeded cases per run, kept small enough for the sanitizer build.
constexpr int kBmpTiffCases = 20, kPngCases = 12, kJpegCases = 6, kTgaReadCases = 1000,
              kTgaWriteCases = 100;

// The sides fall on and around 8, where 1-bit pixels fill a byte, and around 128 and 256, where
// tiles end.
const int kSides[] = {1, 2, 3, 7, 8, 9, 10, 13, 31, 127, 128, 129, 130, 255, 257, 300};

int RandomSide(std::mt19937& rng) { return kSides[rng() % std::size(kSides)]; }

// Three draws in four come from the list, 0 dpi included; the others reach up to 19999.
int RandomDpi(std::mt19937& rng) {
  const int dpis[] = {72, 96, 350, 600, 1, 0, 1200};
  return rng() % 4 ? dpis[rng() % std::size(dpis)] : int(rng() % 20000);
}

// Two draws in three take an alpha from the list, so the fully clear and opaque cases OverWhite
// handles apart come up often.
uint32_t RandomPixel(std::mt19937& rng) {
  const uint32_t alphas[] = {0, 255, 128, 1, 254};
  uint32_t a = rng() % 3 ? alphas[rng() % std::size(alphas)] : rng() & 0xFF;
  return (a << 24) | (rng() & 0xFFFFFF);
}

// Sparse images: missing tiles, empty tiles, full and scattered ones,
// repeated rows, and values in the tile area beyond the image's edges.
void RandomTiles(std::mt19937& rng, CImageTile32& img, int w, int h) {
  img.Resize(w, h);
  for (int r = 0; r < img.TileRows(); ++r)
    for (int c = 0; c < img.TileCols(); ++c) {
      // 0 leaves the tile missing, 1 creates it without writing pixels, 2 fills it, and 3 sets
      // about one pixel in eight.
      int kind = rng() % 4;
      if (kind == 0) continue;
      CImage32* t = img.GetOrCreateTile(c, r);
      if (kind == 1) continue;
      uint32_t row[128];
      for (int y = 0; y < 128; ++y) {
        // Row 0 has to be drawn because row is not initialised. Later rows keep the one above in
        // about a third of the cases.
        if (y == 0 || rng() % 3) {
          for (uint32_t& p : row) p = kind == 2 || rng() % 8 == 0 ? RandomPixel(rng) : 0;
        }
        for (int x = 0; x < 128; ++x) t->SetPixel(x, y, row[x]);
      }
    }
}

void RandomTiles(std::mt19937& rng, CImageTile8& img, int w, int h) {
  img.Resize(w, h);
  for (int r = 0; r < img.TileRows(); ++r)
    for (int c = 0; c < img.TileCols(); ++c) {
      int kind = rng() % 4;
      if (kind == 0) continue;
      CImage8* t = img.GetOrCreateTile(c, r);
      if (kind == 1) continue;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          t->SetPixel(x, y, kind == 2 || rng() % 8 == 0 ? uint8_t(rng()) : 0);
    }
}

// Draws whole bytes, 16 to a tile row of 128 pixels; scattered tiles get bytes of 0xFF, eight set
// pixels at once.
void RandomTiles(std::mt19937& rng, CImageTile1& img, int w, int h) {
  img.Resize(w, h);
  for (int r = 0; r < img.TileRows(); ++r)
    for (int c = 0; c < img.TileCols(); ++c) {
      int kind = rng() % 4;
      if (kind == 0) continue;
      CImage1* t = img.GetOrCreateTile(c, r);
      if (kind == 1) continue;
      for (int y = 0; y < 128; ++y)
        for (int bx = 0; bx < 16; ++bx)
          t->SetByteAt(bx, y, kind == 2 ? uint8_t(rng()) : rng() % 8 == 0 ? 0xFF : 0);
    }
}

// ---- BMP and TIFF: every byte ----

TEST(FlatFormatsReference, BmpAndTiffBytesMatchTheModel) {
  TempDir dir;
  // The standard fixes mt19937's sequence and the helpers reduce it with %, not with library
  // distributions, whose results may differ. A seed therefore repeats its cases, and the trace
  // below names the one that failed. Adding or removing a draw changes all cases after it.
  std::mt19937 rng(50);
  // All six writers use this one path, so each must replace the longer or shorter file left by the
  // one before.
  const std::string path = dir / "out";
  for (int i = 0; i < kBmpTiffCases; ++i) {
    int w = RandomSide(rng), h = RandomSide(rng), dpi = RandomDpi(rng);
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << w << " x " << h << " at " << dpi);
    CImageTile32 img32;
    RandomTiles(rng, img32, w, h);
    ASSERT_TRUE(WriteBmpTile32(img32, path, dpi, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::Bmp32(img32, dpi));
    ASSERT_TRUE(WriteTiffTile32(img32, dpi, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::Tiff32(img32, dpi));
    CImageTile8 img8;
    RandomTiles(rng, img8, w, h);
    ASSERT_TRUE(WriteBmpTile8(img8, path, dpi, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::Bmp8(img8, dpi));
    ASSERT_TRUE(WriteTiffTile8(img8, dpi, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::Tiff8(img8, dpi));
    CImageTile1 img1;
    RandomTiles(rng, img1, w, h);
    ASSERT_TRUE(WriteBmpTile1(img1, path, dpi, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::Bmp1(img1, dpi));
    ASSERT_TRUE(WriteTiffTile1(img1, dpi, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::Tiff1(img1, dpi));
  }
}

// ---- PNG: the file plain libpng makes of the same samples ----

// Images whose rows often repeat the one above, also all-zero rows and
// rows of one value, which is where filter choices differ.
void RepetitiveTiles(std::mt19937& rng, CImageTile32& img, int w, int h) {
  img.Resize(w, h);
  uint32_t last = 0;
  std::vector<uint32_t> row(w);
  for (int y = 0; y < h; ++y) {
    int kind = rng() % 5;
    if (kind == 0) std::fill(row.begin(), row.end(), 0);
    if (kind == 1) std::fill(row.begin(), row.end(), last = RandomPixel(rng));
    if (kind == 2)
      for (uint32_t& p : row) p = RandomPixel(rng);
    if (kind == 3) row[rng() % w] = RandomPixel(rng);
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, row[x]);
  }
}

TEST(FlatFormatsReference, PngFilesAreWhatPlainLibpngWrites) {
  TempDir dir;
  std::mt19937 rng(51);
  const std::string path = dir / "out.png";
  for (int i = 0; i < kPngCases; ++i) {
    int w = RandomSide(rng), h = RandomSide(rng);
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << w << " x " << h);
    CImageTile32 img32;
    if (i % 2)
      RandomTiles(rng, img32, w, h);
    else
      RepetitiveTiles(rng, img32, w, h);
    ASSERT_TRUE(WritePngTile32Rgba(img32, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path),
              flatref::PlainPng(w, h, 4, flatref::PngColour(img32, true)));
    ASSERT_TRUE(WritePngTile32Rgb(img32, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path),
              flatref::PlainPng(w, h, 3, flatref::PngColour(img32, false)));
    // The untiled writer must give the same file as the tiled one for the same pixels, alpha
    // dropped without blending.
    CImage32 flat(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) flat.SetPixel(x, y, img32.GetPixel(x, y));
    ASSERT_TRUE(WritePngRgbImage(flat, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path),
              flatref::PlainPng(w, h, 3, flatref::PngColour(img32, false)));
    CImageTile8 img8;
    RandomTiles(rng, img8, w, h);
    ASSERT_TRUE(WritePngTile8(img8, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::PlainPng(w, h, 1, flatref::PngGrey8(img8)));
    CImageTile1 img1;
    RandomTiles(rng, img1, w, h);
    ASSERT_TRUE(WritePngTile1(img1, path, nullptr));
    ASSERT_EQ(TempDir::ReadBytes(path), flatref::PlainPng(w, h, 1, flatref::PngGrey1(img1)));
  }
}

// ---- JPEG: the bytes plain libjpeg makes with the accurate integer DCT ----

Bytes PlainJpeg(const CImage32& img, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Starting from null and 0 makes libjpeg allocate the buffer itself. It belongs to the caller,
  // hence the free below, after the bytes are copied.
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = img.Width();
  c.image_height = img.Height();
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also overwrite
  // quality and DCT method, so those come after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(img.Width() * 3);
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      uint32_t p = img.GetPixel(x, y);
      // Storing into a byte keeps the low eight bits, which drops alpha and the channels above.
      row[x * 3] = p >> 16;
      row[x * 3 + 1] = p >> 8;
      row[x * 3 + 2] = p;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(mem, mem + size);
  free(mem);
  return out;
}

TEST(FlatFormatsReference, JpegBytesAreWhatPlainLibjpegWrites) {
  TempDir dir;
  std::mt19937 rng(52);
  for (int i = 0; i < kJpegCases; ++i) {
    // Quality runs from 5 to 95.
    int w = RandomSide(rng), h = RandomSide(rng), q = 5 + rng() % 91;
    CImage32 img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.SetPixel(x, y, RandomPixel(rng));
    Bytes want = PlainJpeg(img, q);
    ASSERT_TRUE(SaveJpegFile(&img, dir / "a.jpg", q));
    EXPECT_EQ(TempDir::ReadBytes(dir / "a.jpg"), want) << i;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(EncodeJpegToMemory(&img, q, bytes, size));
    EXPECT_EQ(Bytes(bytes, bytes + size), want) << i;
    // The encoder's buffer is the caller's to release, with free.
    free(bytes);
  }
}

// ---- TGA ----

FILE* StreamOf(const Bytes& b) {
  FILE* f = tmpfile();
  if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
  rewind(f);
  return f;
}

// Draws alphabet pixels of bpp bytes first and then picks among them, so a small alphabet gives
// many equal neighbours and 1 gives a single value throughout.
Bytes RandomPixels(std::mt19937& rng, size_t count, int bpp, int alphabet) {
  Bytes out(count * bpp);
  std::vector<Bytes> pool(alphabet, Bytes(bpp));
  for (Bytes& p : pool)
    for (uint8_t& v : p) v = rng();
  for (size_t i = 0; i < count; ++i) {
    const Bytes& p = pool[rng() % alphabet];
    std::copy(p.begin(), p.end(), out.begin() + i * bpp);
  }
  return out;
}

// A valid image of any type, pixels drawn from a small alphabet so runs
// occur, or a raw run-length stream that ignores row ends.
flatref::Tga RandomTga(std::mt19937& rng) {
  flatref::Tga t;
  const unsigned types[] = {1, 2, 3, 9, 10, 11};
  t.imageType = types[rng() % 6];
  // One width in four is 100 to 399, enough for packets to meet the limit of 128 pixels.
  t.width = rng() % 4 ? 1 + rng() % 40 : 100 + rng() % 300;
  t.height = 1 + rng() % 12;
  // These are the two orientation bits, 0x10 and 0x20. The two draws need separate statements: C++
  // does not fix the order in which the operands of | are evaluated, so in one expression a seed
  // could give different files.
  const unsigned long first = (rng() % 4) << 4;
  const unsigned long second = (rng() % 16);
  t.descriptor = first | second;
  t.xOrigin = rng() % 3;
  t.yOrigin = rng() % 3;
  if (rng() % 4 == 0) {
    t.idLength = 1 + rng() % 30;
    t.id = RandomPixels(rng, t.idLength, 1, 200);
  }
  int alphabet = 1 + rng() % 6;
  if (flatref::ColorMapped(t.imageType)) {
    t.colorMapType = 1;
    const unsigned sizes[] = {16, 24, 32};
    t.colorMapEntrySize = sizes[rng() % 3];
    t.colorMapFirst = rng() % 3 ? 0 : rng() % 20;
    t.colorMapLength = 1 + rng() % 40;
    t.map = RandomPixels(rng, t.colorMapFirst + t.colorMapLength, t.colorMapEntrySize / 8, 255);
    // A file does not store these entries and Read puts zeros there, so the map matches what
    // reading it back gives.
    std::fill(t.map.begin(), t.map.begin() + t.colorMapFirst * t.colorMapEntrySize / 8, 0);
    t.pixelDepth = 8;
    t.pixels.resize(size_t(t.width) * t.height);
    std::vector<uint8_t> pool(alphabet);
    // One pool value in sixteen may be any byte and so lie past the map's end. Read still accepts
    // such a file; it is ExpandColorMap that refuses it, which makes Load fail.
    for (uint8_t& v : pool) v = rng() % 16 ? rng() % (t.colorMapFirst + t.colorMapLength) : rng();
    for (uint8_t& v : t.pixels) v = pool[rng() % alphabet];
  } else {
    const unsigned depths[] = {8, 16, 24, 32};
    // Types 3 and 11 are the two that leave 3 here, the grey ones, and they have 8 bits only.
    t.pixelDepth = t.imageType % 8 == 3 ? 8 : depths[rng() % 4];
    t.pixels = RandomPixels(rng, size_t(t.width) * t.height, t.pixelDepth / 8, alphabet);
  }
  return t;
}

// Packets written without regard to rows: runs and raw packets of any
// length, sometimes ending early.
Bytes FreeRleFile(std::mt19937& rng, flatref::Tga t) {
  Bytes file = flatref::Write(t);
  size_t bpp = t.pixelDepth / 8;
  size_t total = size_t(t.width) * t.height;
  Bytes head(file.begin(), file.end() - 26);
  // Cut back to the header, ID and map.
  size_t mapBytes = t.colorMapType ? t.colorMapLength * t.colorMapEntrySize / 8 : 0;
  // The fixed header is 18 bytes, and only entries from colorMapFirst on are in the file.
  head.resize(18 + t.idLength + mapBytes);
  size_t done = 0;
  while (done < total) {
    if (rng() % 50 == 0) break;
    // Limited to the pixels still missing, so no packet runs past the image unless Mutate changes
    // it.
    size_t n = std::min<size_t>(1 + rng() % 128, total - done);
    if (rng() % 2) {
      // The run repeats the pixel at done without asking whether its neighbours are equal, so the
      // file need not decode to t.pixels. Only agreement between the two readers counts.
      head.push_back(uint8_t(0x80 | (n - 1)));
      head.insert(head.end(), t.pixels.begin() + done * bpp, t.pixels.begin() + (done + 1) * bpp);
    } else {
      head.push_back(uint8_t(n - 1));
      head.insert(head.end(), t.pixels.begin() + done * bpp, t.pixels.begin() + (done + n) * bpp);
    }
    done += n;
  }
  return head;
}

// Kind 0 cuts the file short, 1 overwrites one to three bytes anywhere, 2 does so in the header, 3
// flips a top bit after it and 4 sets a header field. Files too small for the chosen kind come
// back unchanged.
Bytes Mutate(std::mt19937& rng, Bytes b) {
  int kind = rng() % 5;
  if (kind == 4 && b.size() >= 18) {
    // One header field set to a value the checks look at.
    const uint8_t depths[] = {0, 8, 15, 16, 24, 32};
    // Byte 1 is the colour map type, 2 the image type, 5 and 6 the map length, 7 the entry size,
    // 12 to 15 width and height, and 16 the pixel depth.
    switch (rng() % 6) {
      case 0:
        b[2] = rng() % 2 ? 0 : rng();
        break;
      case 1:
        b[5] = b[6] = 0;
        break;
      case 2:
        b[12 + 2 * (rng() % 2)] = 0, b[13 + 2 * (rng() % 2)] = 0;
        break;
      case 3:
        b[16] = depths[rng() % 6];
        break;
      case 4:
        b[1] = rng() % 3;
        break;
      case 5:
        b[7] = depths[rng() % 6];
        break;
    }
  }
  if (kind == 0 && !b.empty()) b.resize(rng() % b.size());
  if (kind == 1 && !b.empty())
    for (int i = 1 + rng() % 3; i > 0; --i) b[rng() % b.size()] = rng();
  if (kind == 2 && b.size() > 18)
    for (int i = 1 + rng() % 3; i > 0; --i) b[rng() % 18] = rng();
  // Flipping the top bit of a packet header turns a run into a raw packet or the reverse, which
  // shifts the meaning of all that follows.
  if (kind == 3 && b.size() > 18) b[18 + rng() % (b.size() - 18)] ^= 0x80;
  return b;
}

// Compares two layers: TgaReadImage with its code and fields, then LoadTgaStream with its finished
// pixels. Each gets a new stream, because the first read moves the position.
void ExpectSameRead(const Bytes& file) {
  flatref::Tga want;
  int wantCode = flatref::Read(want, file);
  TgaImage got{};
  FILE* f = StreamOf(file);
  int code = TgaReadImage(&got, f);
  fclose(f);
  ASSERT_EQ(code, wantCode);
  if (code == 0) {
    EXPECT_EQ(got.idLength, want.idLength);
    EXPECT_EQ(got.imageType, want.imageType);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.pixelDepth, want.pixelDepth);
    EXPECT_EQ(got.descriptor, want.descriptor);
    EXPECT_EQ(got.xOrigin, want.xOrigin);
    EXPECT_EQ(got.yOrigin, want.yOrigin);
    EXPECT_EQ(got.colorMapFirst, want.colorMapFirst);
    EXPECT_EQ(got.colorMapLength, want.colorMapLength);
    EXPECT_EQ(got.colorMapEntrySize, want.colorMapEntrySize);
    // The lengths come from the model, as the image holds bare pointers. With no ID the range is
    // empty.
    EXPECT_EQ(Bytes(got.imageId, got.imageId + want.id.size()), want.id);
    EXPECT_EQ(Bytes(got.colorMap, got.colorMap + want.map.size()), want.map);
    EXPECT_EQ(Bytes(got.pixels, got.pixels + want.pixels.size()), want.pixels);
  }
  // Runs after failed reads as well, so it has to cope with an image filled only in part and leave
  // pixels null.
  TgaFree(&got);
  EXPECT_EQ(got.pixels, nullptr);

  std::vector<uint32_t> wantPixels;
  int w = 0, h = 0;
  // Can be false even when the codes above were 0, for instance when a pixel index lies past the
  // colour map.
  bool wantOk = flatref::Load(file, wantPixels, w, h);
  CImage32 image;
  f = StreamOf(file);
  ASSERT_EQ(LoadTgaStream(image, f), wantOk);
  fclose(f);
  if (wantOk) {
    ASSERT_EQ(image.Width(), w);
    ASSERT_EQ(image.Height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(image.GetPixel(x, y), wantPixels[size_t(y) * w + x]) << x << ", " << y;
  }
}

TEST(FlatFormatsReference, TgaReaderMatchesTheModelOnRandomAndMutatedFiles) {
  std::mt19937 rng(53);
  for (int i = 0; i < kTgaReadCases; ++i) {
    flatref::Tga t = RandomTga(rng);
    Bytes file = flatref::Rle(t.imageType) && rng() % 2 ? FreeRleFile(rng, t) : flatref::Write(t);
    // One file in three stays as generated; the others are damaged in one way.
    if (i % 3) file = Mutate(rng, file);
    SCOPED_TRACE(testing::Message() << "case " << i);
    ExpectSameRead(file);
    // A fatal assertion leaves only ExpectSameRead, so without this the loop would run on.
    if (HasFatalFailure()) return;
  }
}

// The reader refuses run-length data too short for the image before it
// allocates the pixels; the shortest complete stream (runs of 128) still
// reads, and one byte less does not.
TEST(FlatFormatsReference, TgaShortestCompleteRunLengthStreamReads) {
  for (int depth : {8, 32}) {
    flatref::Tga t;
    t.imageType = depth == 8 ? 11 : 10;
    // 256 x 3 is 768 pixels, exactly six runs of 128, two to a row.
    t.width = 256;
    t.height = 3;
    t.pixelDepth = depth;
    t.pixels.resize(256 * 3 * depth / 8);
    Bytes file = flatref::Write(t);
    // With no ID and no map the header is all that stays. Six packets then make the file 18 + 6 *
    // 2 = 30 bytes at depth 8 and 18 + 6 * 5 = 48 at depth 32.
    file.resize(18);
    for (int packet = 0; packet < 6; ++packet) {
      file.push_back(0xFF);
      for (int i = 0; i < depth / 8; ++i) file.push_back(uint8_t(packet * 40 + i));
    }
    SCOPED_TRACE(depth);
    ExpectSameRead(file);
    TgaImage image{};
    FILE* f = StreamOf(file);
    EXPECT_EQ(TgaReadImage(&image, f), kTgaOk);
    fclose(f);
    TgaFree(&image);
    // One byte less leaves 11 or 29 bytes of packets where 12 or 30 are the least possible.
    file.pop_back();
    f = StreamOf(file);
    EXPECT_EQ(TgaReadImage(&image, f), kTgaShortRead);
    fclose(f);
  }
}

// A side the 16-bit header field cannot hold is refused, not wrapped.
TEST(FlatFormatsReference, TgaSaveRefusesSidesOverTheFieldsRange) {
  TempDir dir;
  CImage32 wide(65536, 1);
  wide.Fill(0xFF102030);
  EXPECT_FALSE(SaveTgaFile(&wide, dir / "w.tga"));
  // A refused save must not leave an empty or partial file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  // The largest side 16 bits can hold. It is above the 32760 that flatref::Read accepts, so only
  // the saving is checked, not reading back.
  CImage32 widest(65535, 1);
  widest.Fill(0xFF102030);
  EXPECT_TRUE(SaveTgaFile(&widest, dir / "w.tga"));
}

TEST(FlatFormatsReference, TgaWriterMatchesTheModel) {
  TempDir dir;
  std::mt19937 rng(54);
  for (int i = 0; i < kTgaWriteCases; ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    flatref::Tga t = RandomTga(rng);
    TgaImage img{};
    img.idLength = t.idLength;
    img.colorMapType = t.colorMapType;
    img.imageType = t.imageType;
    img.colorMapFirst = t.colorMapFirst;
    img.colorMapLength = t.colorMapLength;
    img.colorMapEntrySize = t.colorMapEntrySize;
    img.xOrigin = t.xOrigin;
    img.yOrigin = t.yOrigin;
    img.width = t.width;
    img.height = t.height;
    img.pixelDepth = t.pixelDepth;
    img.descriptor = t.descriptor;
    // The image only borrows the vectors of t, so t must outlive it and TgaFree must not be called
    // on it.
    img.imageId = t.id.data();
    img.colorMap = t.map.data();
    img.pixels = t.pixels.data();
    FILE* f = tmpfile();
    ASSERT_EQ(TgaWriteImage(f, &img), 0);
    // Writing leaves the position at the end, so it is the file's length. The rewind is also what
    // C requires between writing and reading one stream.
    Bytes got(ftell(f));
    rewind(f);
    ASSERT_EQ(fread(got.data(), 1, got.size(), f), got.size());
    fclose(f);
    ASSERT_EQ(got, flatref::Write(t));

    // The 32-bit adapter: top-down rows as held, each row packed.
    int w = t.width, h = t.height;
    CImage32 src(w, h);
    Bytes px = RandomPixels(rng, size_t(w) * h, 4, 1 + rng() % 5);
    // Copies the pixels as one block, which counts on rows following each other without gaps.
    std::memcpy(src.Pixels(), px.data(), px.size());
    ASSERT_TRUE(SaveTgaFile(&src, dir / "s.tga"));
    ASSERT_EQ(TempDir::ReadBytes(dir / "s.tga"), flatref::SaveRle32(src.Pixels(), w, h));
    CImage32 back;
    ASSERT_TRUE(LoadTgaFile(back, dir / "s.tga"));
    // 32-bit pixels come back bit for bit, alpha included.
    ASSERT_EQ(std::memcmp(back.Pixels(), src.Pixels(), px.size()), 0);
  }
}

}  // namespace
}  // namespace gesk
