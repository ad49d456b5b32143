#include "fileio/BmpRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "fileio/BmpWrite.h"
#include "fileio/FileTools.h"
#include "fileio/ImageImport.h"
#include "platform/Platform.h"
#include "support/DibBuilder.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using Bytes = std::vector<uint8_t>;

// A BMP file of a hand-made bitmap: the file header, the header and table,
// `gap` bytes, then the rows (or the run-length data), and the horizontal
// resolution in pixels per metre.
Bytes BmpFile(const TTestDib& layout, size_t gap = 0, uint32_t pixelsPerMetre = 0) {
  TTestDib head = layout;
  head.rows.clear();
  Bytes bitmap = BuildTestDib(head);
  StoreLE32(bitmap.data() + 24, pixelsPerMetre);
  const size_t rowsAt = 14 + bitmap.size() + gap;
  bitmap.resize(bitmap.size() + gap, 0xEE);
  for (const auto& row : layout.rows) bitmap.insert(bitmap.end(), row.begin(), row.end());
  Bytes file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  StoreLE32(file.data() + 2, uint32_t(14 + bitmap.size()));
  StoreLE32(file.data() + 10, uint32_t(rowsAt));
  file.insert(file.end(), bitmap.begin(), bitmap.end());
  return file;
}

std::string Written(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  TempDir::Write(dir / name, std::string(bytes.begin(), bytes.end()));
  return dir / name;
}

const std::vector<uint32_t> kFour = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

std::vector<uint32_t> GreyRamp() {
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = i * 0x010101u;
  return p;
}

// ImageMagick's files, with its default headers (108 and 124 bytes) and as
// BMP3: LoadBmpFile takes each as ImageMagick decodes it, alpha 255; the
// probe sends the uncompressed 1-, 8- and 24-bit ones to the readers that
// keep their depth, and those agree with ImageMagick too.
TEST(LoadBmpFile, ReadsImageMagicksFilesAsItDecodesThem) {
  ASSERT_TOOL("convert");
  int files = 0;
  for (const std::string& path : CorpusFiles("bmp", "magick-")) {
    const std::string name = NameOf(path);
    SCOPED_TRACE(name);
    std::vector<uint32_t> expected = MagickDecoded(path);
    for (uint32_t& p : expected) p |= 0xFF000000u;
    CImage32 image;
    ASSERT_TRUE(LoadBmpFile(image, path));
    EXPECT_EQ(PixelsOf(image), expected);
    KeepReadForReview(path, image);

    int bits = 0, dpi = -1;
    bool compressed = false, coloured = false;
    const bool probed = ProbeBmpFile(path, bits, compressed, coloured);
    EXPECT_EQ(probed, (bits == 1 || bits == 8 || bits == 24) && !compressed) << bits;
    EXPECT_EQ(compressed, name.find("rle") != std::string::npos || bits == 32);
    EXPECT_EQ(coloured, name.find("colour") != std::string::npos);
    if (!probed) continue;
    if (bits == 8 && !coloured) {
      CImageTile8 tiles;
      ASSERT_TRUE(ReadBmp8Tile8(&tiles, path, dpi, nullptr));
      std::vector<uint32_t> densities;
      for (uint32_t p : expected) densities.push_back(255 - (p & 255));
      EXPECT_EQ(PixelsOf(tiles), densities);
    } else if (bits == 1) {
      CImageTile1 tiles;
      ASSERT_TRUE(ReadBmp1Tile1(&tiles, path, dpi, nullptr));
      std::vector<uint32_t> ink;
      for (uint32_t p : expected) ink.push_back(p == 0xFF000000u);
      EXPECT_EQ(PixelsOf(tiles), ink);
    } else {
      CImageTile32 tiles;
      ASSERT_TRUE(bits == 24 ? ReadBmp24Tile32(&tiles, path, dpi, nullptr)
                             : ReadBmp8Tile32(&tiles, path, dpi, nullptr));
      EXPECT_EQ(PixelsOf(tiles), expected);
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

// The layouts ImageMagick does not write by default, made by hand and
// compared with its decoding: rows stored top-down, a gap before the rows,
// colour masks in a larger header, and runs with deltas, absolute stretches
// and early line ends.
TEST(LoadBmpFile, ReadsOtherLayoutsAsImageMagickDecodesThem) {
  ASSERT_TOOL("convert");
  TempDir dir;
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"top-down", BmpFile(TTestDib(3, -2, 24).Rows({{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0},
                                                     {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}}))},
      {"gap", BmpFile(TTestDib(5, 2, 8)
                          .Palette(GreyRamp())
                          .Rows({{0, 50, 100, 150, 0, 0, 0, 0}, {200, 250, 255, 1, 2, 0, 0, 0}}),
                      37)},
      {"v4 masks", BmpFile(TTestDib(2, 1, 32)
                               .HeaderSize(108)
                               .Compression(3)
                               .Masks({0xFF0000, 0xFF00, 0xFF})
                               .Rows({{1, 2, 3, 0, 4, 5, 6, 0}}))},
      {"rle8", BmpFile(TTestDib(7, 3, 8).Palette(kFour).Compression(1).Rows({{
                   3, 1, 0, 0,              // three of 1, end of line
                   0, 2, 2, 1,              // two right, one up
                   2, 2, 0, 3, 3, 0, 1, 0,  // two of 2, then 3, 0, 1 and a pad byte
                   0, 1,                    // end of bitmap
               }}))},
      {"rle4", BmpFile(TTestDib(9, 3, 4).Palette(kFour).Compression(2).Rows({{
                   5, 0x12, 0,    0,              // 1, 2, 1, 2, 1, end of line
                   0, 5,    0x30, 0x12, 0x30, 0,  // absolute 3, 0, 1, 2, 3 and a pad byte
                   0, 0,                          // end of line
                   0, 2,    4,    0,              // four right
                   3, 0x23, 0,    1,              // 2, 3, 2, end of bitmap
               }}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Written(dir, "hand.bmp", c.file);
    std::vector<uint32_t> expected = MagickDecoded(path);
    ASSERT_FALSE(expected.empty());
    for (uint32_t& p : expected) p |= 0xFF000000u;  // alpha is not read
    CImage32 image;
    ASSERT_TRUE(LoadBmpFile(image, path));
    EXPECT_EQ(PixelsOf(image), expected);
  }
}

// Layouts ImageMagick decodes otherwise or not at all.
TEST(LoadBmpFile, SixteenBitsTheCoreHeaderAndLongPalettes) {
  TempDir dir;
  CImage32 image;
  // 5-6-5 by masks, then plain 5-5-5.
  ASSERT_TRUE(LoadBmpFile(image, Written(dir, "a.bmp",
                                         BmpFile(TTestDib(2, 1, 16)
                                                     .Compression(3)
                                                     .Masks({0xF800, 0x07E0, 0x1F})
                                                     .Rows({{0x00, 0xF8, 0x1F, 0x00}})))));
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFFF80000, 0xFF0000F8}));
  ASSERT_TRUE(LoadBmpFile(
      image, Written(dir, "b.bmp", BmpFile(TTestDib(1, 1, 16).Rows({{0xE0, 0x03, 0, 0}})))));
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFF00F800}));
  // The 12-byte header: 16-bit sizes and a table of 3-byte entries.
  Bytes core = {
      'B',  'M',  0,    0,    0,    0,    0, 0, 0, 0, 14 + 12 + 6, 0, 0,
      0,    12,   0,    0,    0,    2,    0, 1, 0, 1, 0,           1, 0,  // 2 x 1, one plane, 1 bit
      0x10, 0x20, 0x30, 0xF0, 0xE0, 0xD0,                                 // two entries
      0x40, 0,    0,    0};
  ASSERT_TRUE(LoadBmpFile(image, Written(dir, "c.bmp", core)));
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFF302010, 0xFFD0E0F0}));
  // 300 entries: the first 256 are kept.
  std::vector<uint32_t> many = GreyRamp();
  many.resize(300, 0x123456);
  ASSERT_TRUE(LoadBmpFile(
      image,
      Written(dir, "d.bmp", BmpFile(TTestDib(4, 1, 8).Palette(many).Rows({{0, 100, 200, 255}})))));
  EXPECT_EQ(PixelsOf(image),
            (std::vector<uint32_t>{0xFF000000, 0xFF646464, 0xFFC8C8C8, 0xFFFFFFFF}));
}

// Our own files come back as they were written, through the probe and the
// readers of the open path.
TEST(ReadBmpTiles, ReadBackWhatTheWritersWrite) {
  TempDir dir;
  CImageTile32 colour;
  FillTiles(colour, 131, 3, [](int x, int y) { return 0xFF000000u | uint32_t(x * 977 + y * 31); });
  CImageTile8 grey;
  FillTiles(grey, 130, 2, [](int x, int y) { return uint8_t(x * 3 + y); });
  CImageTile1 ink;
  FillTiles(ink, 133, 2, [](int x, int y) { return uint8_t((x * 5 + y) % 3 == 0); });
  ASSERT_TRUE(WriteBmpTile32(colour, dir / "c.bmp", 600, nullptr));
  ASSERT_TRUE(WriteBmpTile8(grey, dir / "g.bmp", 600, nullptr));
  ASSERT_TRUE(WriteBmpTile1(ink, dir / "i.bmp", 300, nullptr));

  int bits = 0, dpi = 0;
  bool compressed = true, coloured = true;
  ASSERT_TRUE(ProbeBmpFile(dir / "c.bmp", bits, compressed, coloured));
  EXPECT_EQ(bits, 24);
  EXPECT_FALSE(compressed);
  CImageTile32 colourBack;
  ASSERT_TRUE(ReadBmp24Tile32(&colourBack, dir / "c.bmp", dpi, nullptr));
  EXPECT_EQ(PixelsOf(colourBack), PixelsOf(colour));
  EXPECT_EQ(dpi, 600);

  ASSERT_TRUE(ProbeBmpFile(dir / "g.bmp", bits, compressed, coloured));
  EXPECT_EQ(bits, 8);
  EXPECT_FALSE(coloured);
  CImageTile8 greyBack;
  ASSERT_TRUE(ReadBmp8Tile8(&greyBack, dir / "g.bmp", dpi, nullptr));
  EXPECT_EQ(PixelsOf(greyBack), PixelsOf(grey));

  ASSERT_TRUE(ProbeBmpFile(dir / "i.bmp", bits, compressed, coloured));
  EXPECT_EQ(bits, 1);
  CImageTile1 inkBack;
  ASSERT_TRUE(ReadBmp1Tile1(&inkBack, dir / "i.bmp", dpi, nullptr));
  EXPECT_EQ(PixelsOf(inkBack), PixelsOf(ink));
  EXPECT_EQ(dpi, 300);
  // No bit beyond the width is set in the last tile byte.
  EXPECT_EQ(inkBack.GetTile(1, 0)->GetByteAt(0, 0) & 0xE0, 0);
}

TEST(ReadBmp1Tile1, BothPaletteOrdersGiveTheSameInk) {
  const Bytes blackFirst =
      BmpFile(TTestDib(10, 1, 1).Palette({0, 0xFFFFFF}).Rows({{0x7F, 0x80, 0, 0}}));
  const Bytes whiteFirst =
      BmpFile(TTestDib(10, 1, 1).Palette({0xFFFFFF, 0}).Rows({{0x80, 0x40, 0, 0}}));
  for (const Bytes* file : {&blackFirst, &whiteFirst}) {
    CImageTile1 ink;
    int dpi = 0;
    ASSERT_TRUE(ReadBmp1Tile1(&ink, *file, dpi, nullptr));
    EXPECT_EQ(PixelsOf(ink), (std::vector<uint32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  }
}

TEST(ReadBmpTiles, ResolutionIsTheHorizontalPixelsPerMetre) {
  for (auto [ppm, dpi] : {std::pair{2835u, 72}, {0u, 0}, {23622u, 600}, {0x80000000u, 0}}) {
    const Bytes file = BmpFile(TTestDib(1, 1, 24).Rows({{1, 2, 3, 0}}), 0, ppm);
    CImageTile32 tiles;
    int got = -1;
    ASSERT_TRUE(ReadBmp24Tile32(&tiles, file, got, nullptr));
    EXPECT_EQ(got, dpi) << ppm;
  }
}

// An 8-bit palette is coloured when any entry's red, green and blue
// differ; the palette follows the header's own size and its entry count.
TEST(ProbeBmpFile, TellsGreyFromColouredPalettes) {
  std::vector<uint32_t> palette = GreyRamp();
  struct Case {
    const char* name;
    TTestDib dib;
    bool coloured;
  };
  std::vector<uint32_t> almost = palette;
  almost[200] = 0x0A0A0B;  // red 10, green 10, blue 11
  std::vector<uint32_t> tail = palette;
  tail[3] = 0x0A0A0B;
  const Case cases[] = {
      {"grey", TTestDib(4, 1, 8).Palette(palette).Rows({{0, 0, 0, 0}}), false},
      {"10, 10, 11", TTestDib(4, 1, 8).Palette(almost).Rows({{0, 0, 0, 0}}), true},
      {"after a 124-byte header",
       TTestDib(4, 1, 8).HeaderSize(124).Palette(almost).Rows({{0, 0, 0, 0}}), true},
      // Only the entries the file says it uses count.
      {"unused entry", TTestDib(4, 1, 8).Palette(tail).ColorsUsed(3).Rows({{0, 0, 0, 0}}), false},
  };
  for (const Case& c : cases) {
    Bytes file = BmpFile(c.dib);
    int bits = 0;
    bool compressed = true, coloured = !c.coloured;
    EXPECT_TRUE(ProbeBmpBytes(file, bits, compressed, coloured)) << c.name;
    EXPECT_EQ(coloured, c.coloured) << c.name;
  }
}

TEST(ReadBmpTiles, RefuseBrokenFilesAndOtherDepths) {
  const Bytes good = BmpFile(TTestDib(3, 2, 8).Palette(kFour).Rows({{0, 1, 2, 0}, {3, 2, 1, 0}}));
  auto changed = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"short rows", Bytes(good.begin(), good.end() - 1)},
      {"short palette", Bytes(good.begin(), good.begin() + 60)},
      {"not BM", changed(0, 'C')},
      {"rows inside the header", changed(10, 20)},
      {"run-length", changed(14 + 16, 1)},
      {"40000 wide", BmpFile(TTestDib(40000, 1, 1).Palette({0, 0xFFFFFF}).Rows({Bytes(5000)}))},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    CImageTile32 tiles32;
    CImageTile8 tiles8;
    CImage32 image;
    int dpi = 0, bits = 0;
    bool compressed = false, coloured = false;
    EXPECT_FALSE(ProbeBmpBytes(c.file, bits, compressed, coloured)) << c.name;
    EXPECT_FALSE(ReadBmp8Tile32(&tiles32, c.file, dpi, nullptr)) << c.name;
    EXPECT_FALSE(ReadBmp8Tile8(&tiles8, c.file, dpi, nullptr)) << c.name;
    EXPECT_EQ(LoadBmpBytes(image, c.file), std::string(c.name) == "run-length") << c.name;
  }
  // Each reader takes its own bit count only.
  CImageTile32 tiles32;
  CImageTile1 tiles1;
  int dpi = 0;
  EXPECT_TRUE(ReadBmp8Tile32(&tiles32, good, dpi, nullptr));
  EXPECT_FALSE(ReadBmp24Tile32(&tiles32, good, dpi, nullptr));
  EXPECT_FALSE(ReadBmp1Tile1(&tiles1, good, dpi, nullptr));
  EXPECT_FALSE(ReadBmp8Tile32(nullptr, good, dpi, nullptr));
  for (const char* file :
       {"bad-truncated-rows.bmp", "bad-truncated-palette.bmp", "bad-truncated-rle.bmp"}) {
    CImage32 image;
    EXPECT_FALSE(LoadBmpFile(image, std::string("../fuzz/corpus/bmp/") + file)) << file;
  }
}

// A target that cannot be had.
class CNoMemoryImage : public CImage32 {
 public:
  bool Resize(int, int) override { return false; }
};

TEST(LoadBmpFile, TellsWhenTheImageDoesNotFitInMemory) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  TempDir dir;
  const std::string path = Written(
      dir, "big.bmp", BmpFile(TTestDib(1024, 512, 8).Palette(kFour).Rows({Bytes(1024 * 512)})));
  CNoMemoryImage image;
  EXPECT_FALSE(LoadBmpFile(image, path));
  ASSERT_EQ(platform.messageBox.Calls().size(), 1u);
  EXPECT_EQ(platform.messageBox.Calls()[0].text, "Not enough memory\n\n2 MB");
  EXPECT_EQ(platform.messageBox.Calls()[0].icon, kMessageIconWarning);
}

}  // namespace
}  // namespace gesk
